// A marked write against qxr-sim on a real pseudo-terminal whose answers
// to writes come 400 to 900 ms late, drawn for each, so that the answers
// to one write arrive while the next waits: the write ends with every
// parameter on the device equal to the grid, or with "Keine Antwort vom
// Umrichter" and every row it did not confirm still marked.
#include "Parametersatz.h"
#include "Zustand.h"
#include "e2e/E2e.h"
#include "parameters/Parametersatz.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace qxr;
using namespace qxr::test;

namespace {

// Parameters spread over the set; the last ones lie beyond 120.
constexpr int kParameter[] = {1, 3, 14, 22, 34, 55, 70, 96, 103, 117, 120, 121};

std::string dateiLesen(const std::string& pfad)
{
    std::ifstream f(pfad, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

struct Fall {
    const char* name;
    std::vector<std::string> optionen;
    bool mussGelingen;
};

struct SpaetesSchreiben : ::testing::TestWithParam<Fall> {
    std::string verzeichnis;
    void SetUp() override
    {
        std::string muster = (std::filesystem::temp_directory_path() / "qxr-schreiben-XXXXXX").string();
        ASSERT_NE(mkdtemp(muster.data()), nullptr);
        verzeichnis = muster;
    }
    void TearDown() override
    {
        std::error_code fehler;
        std::filesystem::remove_all(verzeichnis, fehler);
    }
};

TEST_P(SpaetesSchreiben, EveryParameterAsTheGridSaysOrTheFailureWithTheRestMarked)
{
    const std::string zustand = verzeichnis + "/zustand";
    std::vector<std::string> optionen = {"--no-trips", "--state-file", zustand};
    optionen.insert(optionen.end(), GetParam().optionen.begin(), GetParam().optionen.end());
    SimProzess sim(optionen);
    ASSERT_TRUE(sim.bereit());
    E2eUmgebung e(sim.portsDir());
    ASSERT_TRUE(e.starten(sim.comName()));
    Terminal& t = e.t();
    ASSERT_TRUE(e.laufenBis(
        [&] {
            return !t.IdleTimer_Ack.enabled() && !t.IdleTimer_AckNrChk.enabled() &&
                   !t.IdleTimer_System.enabled();
        },
        5000));
    t.MenuItem_ParRxAlClick();
    ASSERT_TRUE(
        e.laufenBis([&] { return e.meldungen.letzteMeldung() == "Info: Parametersatz geladen"; }, 10000));

    // A value within each parameter's range that the device does not hold.
    Parametersatz& p = t.Parameter;
    StringGrid& g = p.StringGrid_Par;
    for (int n : kParameter) {
        const int r = n + 1;
        const uint16_t a = p.Attribut(r);
        const uint16_t min = p.ZellenWert(par::kMinimal, r).wert;
        const uint16_t max = p.ZellenWert(par::kMaximal, r).wert;
        g.SetCells(par::kWert, r, Wert2Text(p.SendeWert(r).wert == min ? max : min, a));
        g.SetCells(par::kMarke, r, par::kMarkiert);
    }
    const int vorher = e.meldungen.meldungen();
    t.MenuItem_TxDtMarkClick();
    ASSERT_TRUE(e.laufenBis([&] { return e.meldungen.meldungen() > vorher; }, 50000));
    e.laufenBis([] { return false; }, 2000); // late answers that were still on their way

    ASSERT_TRUE(sim.beenden());
    sim::Geraetezustand z;
    ASSERT_TRUE(sim::zustandLesen(dateiLesen(zustand), z));
    const std::string ende = e.meldungen.letzteMeldung();
    const bool erfolg = ende == "Info: Alle markierten Parameter uebertragen";
    if (!erfolg) {
        EXPECT_EQ(ende, "Fehler: Keine Antwort vom Umrichter");
    }
    EXPECT_EQ(erfolg, GetParam().mussGelingen) << ende;
    for (int n : kParameter) {
        SCOPED_TRACE(n);
        const int r = n + 1;
        const uint16_t gesendet = p.SendeWert(r).wert;
        const uint16_t geraet = z.parameter[static_cast<size_t>(n)];
        if (g.Cells(par::kMarke, r) == par::kNichtMarkiert) {
            EXPECT_EQ(geraet, gesendet) << "confirmed but not held";
        } else {
            EXPECT_FALSE(erfolg) << "still marked after success";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    e2e, SpaetesSchreiben,
    ::testing::Values(Fall{"Spaet400bis900", {"--late", "400", "--late-max", "900", "--writes-only"}, true},
                      Fall{"Spaet400bis900_StummAb120",
                           {"--late", "400", "--late-max", "900", "--writes-only", "--mute-from", "120"},
                           false}),
    [](const auto& i) { return std::string(i.param.name); });

} // namespace
