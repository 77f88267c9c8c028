// The port search on Windows: the registry's serial device map and a probe
// through the Win32 serial layer find the COM port that Wine maps to
// qxr-sim's pseudo-terminal.
#include "e2e/E2e.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace qxr;
using namespace qxr::test;

namespace {

using Zeilen = std::vector<std::string>;

// The line after the first that equals zeile; empty when there is none.
Zeilen danach(const Zeilen& z, const std::string& zeile, size_t anzahl)
{
    const auto it = std::find(z.begin(), z.end(), zeile);
    if (it == z.end() || static_cast<size_t>(z.end() - it) <= anzahl)
        return {};
    return Zeilen(it + 1, it + 1 + static_cast<std::ptrdiff_t>(anzahl));
}

TEST(E2eWin32Suche, TheSimulatorsPortIsFoundWithItsTraceLines)
{
    SimProzess sim;
    ASSERT_TRUE(sim.bereit());
    const std::string com = sim.comName();
    E2eUmgebung e(sim.portsDir());
    Terminal& t = e.t();
    t.FormCreate();

    OsVersion v;
    ASSERT_TRUE(e.plattform.osVersion(v));
    const Zeilen& z = e.protokoll();
    ASSERT_GE(z.size(), 4u);
    EXPECT_EQ(z[0], "OS:" + std::to_string(v.major) + ":" + std::to_string(v.minor) + ":" +
                        std::to_string(v.build) + ":2:" + v.servicePack);
    EXPECT_EQ(z[1], "");
    EXPECT_EQ(danach(z, "10:PortnameFound:" + com, 2), (Zeilen{"11:PortnameOK: " + com, ""}));
    // Every port the map names is traced, found or not.
    for (size_t i = 2; i + 1 < z.size(); ++i)
        if (z[i].rfind("10:PortnameFound:", 0) == 0) {
            const std::string name = z[i].substr(17);
            EXPECT_TRUE(z[i + 1] == "11:PortnameOK: " + name || z[i + 1] == "12:nicht verfuegbar: " + name)
                << z[i + 1];
        }
    EXPECT_EQ(z.back(), "OFFLINE");

    const Zeilen& items = t.ComboBoxPort.Items();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items[0], "OFFLINE");
    const auto it = std::find(items.begin(), items.end(), com);
    ASSERT_NE(it, items.end());
    EXPECT_EQ(t.ComboBoxPort.Hinweis(static_cast<int>(it - items.begin())), "\\\\.\\" + com);
    EXPECT_TRUE(sim.beenden());
}

TEST(E2eWin32Suche, ChoosingThePortOpensItAndTheInverterAnswers)
{
    SimProzess sim;
    ASSERT_TRUE(sim.bereit());
    E2eUmgebung e(sim.portsDir());
    ASSERT_TRUE(e.starten(sim.comName()));
    EXPECT_TRUE(e.imProtokoll(sim.comName() + " geoeffnet"));
    ASSERT_TRUE(e.laufenBis([&] { return e.imProtokoll("qxr-Antwort OK"); }, 5000));
    EXPECT_FALSE(e.imProtokoll("Keine Antwort vom Umrichter"));
    EXPECT_TRUE(sim.beenden());
}

} // namespace
