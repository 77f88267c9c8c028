/*
 * Builds the list of serial ports under COM numbers and publishes it in a registry key. scan()
 * collects links and kernel devices apart, numbers them from their names alone, sorts each group
 * and puts the links first; fill() writes such a list into the registry. Nothing is kept between
 * calls, so a device plugged in later shows up with the next scan(). A link and a device may carry
 * the same number, and both stay in the list.
 */
#include "platform/DeviceMap.h"

#include "platform/NetworkPort.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace qxr {

namespace {

struct Familie {
    std::string_view praefix;
    unsigned erste; // COM number of index 0; 32 numbers each
};

// Each range starts 32 above the one before, so no two families share a number; the last one ends
// at 193 + 31 = 224, within the limit of 255.
constexpr Familie kFamilien[] = {
    {"ttyS", 1},     {"ttyUSB", 33},  {"ttyACM", 65}, {"ttyAMA", 97},
    {"ttyTHS", 129}, {"ttymxc", 161}, {"ttySC", 193},
};
constexpr unsigned kJeFamilie = 32;
constexpr unsigned kHoechsteNummer = 255;

// Decimal value of a non-empty all-digit text up to 3 digits; -1 otherwise.
int kleineZahl(std::string_view s)
{
    if (s.empty() || s.size() > 3)
        return -1;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// A serial-core port without a UART behind it reports type 0.
bool ohneHardware(const fs::path& sysEintrag)
{
    std::ifstream f(sysEintrag / "type");
    // Without a type file the port counts as real; so does one whose type is no number, as the
    // read then fails.
    if (!f)
        return false;
    int typ = -1;
    f >> typ;
    return f && typ == 0;
}

} // namespace

std::string DeviceMap::defaultPortLinks()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg)
        return (fs::path(xdg) / "qxr-terminal" / "ports").string();
    const char* home = std::getenv("HOME");
    if (home && *home)
        return (fs::path(home) / ".config" / "qxr-terminal" / "ports").string();
    return {};
}

unsigned DeviceMap::comNumber(std::string_view name)
{
    for (const Familie& f : kFamilien) {
        if (name.substr(0, f.praefix.size()) != f.praefix)
            continue;
        const int k = kleineZahl(name.substr(f.praefix.size()));
        // Goes on instead of giving up: "ttySC0" matches "ttyS" first and leaves "C0", which is no
        // number, and must still reach its own entry to become 193.
        if (k < 0 || static_cast<unsigned>(k) >= kJeFamilie)
            continue;
        const unsigned com = f.erste + static_cast<unsigned>(k);
        return com <= kHoechsteNummer ? com : 0;
    }
    return 0;
}

unsigned DeviceMap::linkNumber(std::string_view name)
{
    if (name.size() < 4)
        return 0;
    for (size_t i = 0; i < 3; ++i)
        if ((name[i] | 0x20) != "com"[i])
            return 0;
    const int n = kleineZahl(name.substr(3));
    // A leading zero is refused, so "com7" gives 7 but "com07" gives 0.
    return n >= 1 && n <= static_cast<int>(kHoechsteNummer) && name[3] != '0' ? static_cast<unsigned>(n) : 0;
}

std::vector<DeviceMap::Entry> DeviceMap::scan(const Paths& paths)
{
    std::vector<Entry> links;
    std::vector<Entry> geraete;
    std::error_code ec;

    if (!paths.portLinks.empty()) {
        for (fs::directory_iterator it(paths.portLinks, ec), ende; !ec && it != ende; it.increment(ec)) {
            const fs::path& link = it->path();
            const unsigned n = linkNumber(link.filename().string());
            if (n == 0 || !it->is_symlink(ec))
                continue;
            fs::path ziel = fs::read_symlink(link, ec);
            if (ec) {
                ec.clear();
                continue;
            }
            // A link may name a port on a device server; it is no path.
            if (NetworkPort::istNetzname(ziel.string())) {
                links.push_back({link.string(), ziel.string(), n});
                continue;
            }
            // A relative target counts from the link's own directory, not the working directory.
            // The path is tidied as text, so the device need not exist.
            if (ziel.is_relative())
                ziel = link.parent_path() / ziel;
            links.push_back({link.string(), ziel.lexically_normal().string(), n});
        }
        ec.clear();
    }

    for (fs::directory_iterator it(paths.sysClassTty, ec), ende; !ec && it != ende; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const unsigned n = comNumber(name);
        if (n == 0 || !fs::exists(it->path() / "device", ec) || ohneHardware(it->path())) {
            ec.clear();
            continue;
        }
        const std::string pfad = (fs::path(paths.dev) / name).string();
        geraete.push_back({pfad, pfad, n});
    }

    auto nachNummer = [](const Entry& a, const Entry& b) {
        // Equal numbers fall back to the name, so the order does not depend on the directory's.
        return a.com != b.com ? a.com < b.com : a.name < b.name;
    };
    std::sort(links.begin(), links.end(), nachNummer);
    std::sort(geraete.begin(), geraete.end(), nachNummer);
    links.insert(links.end(), geraete.begin(), geraete.end());
    return links;
}

void DeviceMap::fill(MemoryRegistry& registry, const std::vector<Entry>& entries)
{
    registry.clear();
    // Added even for an empty list, so that a reader finds a key without ports rather than no key.
    registry.addKey(kKey);
    for (const Entry& e : entries)
        registry.setString(kKey, e.name, "COM" + std::to_string(e.com));
}

} // namespace qxr
