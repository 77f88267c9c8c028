/*
 * Joins the terminal core to a poll loop, fake windows and the ports of the platform, and opens a
 * port by its name in the port box. The members depend on each other in the order of their
 * declaration: the platform needs the directory, the environment the platform, and the terminal
 * the environment.
 */
#include "e2e/E2e.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace qxr::test {

#ifdef _WIN32

E2eUmgebung::E2eUmgebung(const std::string&)
    : umgebung{loop, meldungen, hauptfenster, plattform, loop}, terminal(std::make_unique<Terminal>(umgebung))
{
}

E2eUmgebung::~E2eUmgebung() = default;

#else

namespace {

std::string tempVerzeichnis()
{
    // mkdtemp replaces the X's in place, so muster then holds the real name.
    std::string muster = (std::filesystem::temp_directory_path() / "qxr-e2e-XXXXXX").string();
    if (!mkdtemp(muster.data()))
        return {};
    return muster;
}

DeviceMap::Paths pfade(const std::string& portsDir, const std::string& sysfs)
{
    DeviceMap::Paths p;
    p.sysClassTty = sysfs;
    p.portLinks = portsDir;
    return p;
}

} // namespace

E2eUmgebung::E2eUmgebung(const std::string& portsDir)
    : leererSysfs(tempVerzeichnis()),
      plattform(pfade(portsDir, leererSysfs)), umgebung{loop, meldungen, hauptfenster, plattform, loop},
      terminal(std::make_unique<Terminal>(umgebung))
{
}

E2eUmgebung::~E2eUmgebung()
{
    // The terminal goes first, while what it was built on still exists.
    terminal.reset();
    std::error_code fehler;
    // The error_code form does not throw, which a destructor must not do.
    std::filesystem::remove_all(leererSysfs, fehler);
}

#endif

bool E2eUmgebung::starten(const std::string& comName)
{
    terminal->FormCreate();
    const auto& items = terminal->ComboBoxPort.Items();
    const auto it = std::find(items.begin(), items.end(), comName);
    if (it == items.end())
        return false;
    terminal->ComboBoxPort.SetItemIndex(static_cast<int>(it - items.begin()));
    terminal->ComboBoxPortChange();
    return terminal->Port.PortOffen;
}

bool E2eUmgebung::imProtokoll(std::string_view zeile) const
{
    const auto& z = protokoll();
    return std::find(z.begin(), z.end(), zeile) != z.end();
}

} // namespace qxr::test
