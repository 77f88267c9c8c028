// A value edited in the grid goes to qxr-sim over a real pseudo-terminal,
// is confirmed, and the device gives it back when asked again.
#include "e2e/E2e.h"
#include "link/Datensatz.h"
#include "parameters/ParameterSenden.h"
#include "parameters/Parametersatz.h"

#include <gtest/gtest.h>
#include <string>

using namespace qxr;
using namespace qxr::test;

namespace {

constexpr uint8_t kParameterAnfrage = 6; // L of a read request

uint16_t wortAn(const std::array<uint8_t, Datensatz::AntwortGroesse>& a, size_t pos)
{
    return static_cast<uint16_t>(a[pos] | a[pos + 1] << 8);
}

// Asks the device for parameter n (record 0x83) and puts the answer into
// its grid row the way a read does: value, limits and attribute.
bool parameterHolen(E2eUmgebung& e, int n, uint16_t& wert)
{
    Terminal& t = e.t();
    Datensatzverkehr& v = t.Verkehr;
    bool da = false;
    v.SendeDatensatz[Datensatz::PosDaten] = static_cast<uint8_t>(n);
    v.SendeDatensatz[Datensatz::PosDaten + 1] = 0;
    if (!v.DatensatzTx(0, kParameterAnfrage, Satztyp::ParameterLesen, Subcode::Keiner))
        return false;
    v.IdleTimer_RxEnable();
    v.AntwortHandler = {"Test", [&] {
                            const auto& a = v.AntwortDatensatz;
                            if (a[Datensatz::PosLaenge] < 44 || wortAn(a, 5) != n)
                                return;
                            StringGrid& g = t.Parameter.StringGrid_Par;
                            const uint16_t attribut = wortAn(a, 7);
                            wert = wortAn(a, 9);
                            g.SetCells(par::kWert, n + 1, Wert2Text(wert, attribut));
                            g.SetCells(par::kMinimal, n + 1, Wert2Text(wortAn(a, 19), attribut));
                            g.SetCells(par::kMaximal, n + 1, Wert2Text(wortAn(a, 21), attribut));
                            g.SetCells(par::kAttribut, n + 1, Attribut2Text(attribut));
                            g.SetCells(par::kMarke, n + 1, "0");
                            da = true;
                        }};
    return e.laufenBis([&] { return da; }, 2000);
}

TEST(E2e, EditedValueIsStoredInTheDeviceAndReadBack)
{
    SimProzess sim({"--no-trips"});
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

    // P3 "I_Nenn", 0x8101: 24,0 A at delivery, 1,0 to 200,0.
    constexpr int n = 3;
    uint16_t wert = 0;
    ASSERT_TRUE(parameterHolen(e, n, wert));
    ASSERT_EQ(t.Parameter.StringGrid_Par.Cells(par::kWert, n + 1), "24,0");

    // Typed into the value cell: 31,5.
    const int meldungen = e.meldungen.meldungen();
    ParameterEditieren& ed = t.Editieren;
    ed.StringGrid_ParGetEditText(n + 1);
    for (char c : std::string("31,5"))
        ed.StringGrid_ParKeyPress(par::kWert, n + 1, c);
    t.Parameter.StringGrid_Par.SetCells(par::kWert, n + 1, "31,5");
    ed.StringGrid_ParEditingDone(n + 1, true);
    EXPECT_EQ(t.Parameter.StringGrid_Par.Cells(par::kMarke, n + 1), "1");

    ASSERT_TRUE(e.laufenBis([&] { return e.imProtokoll("Parameter abgespeichert"); }, 2000));
    EXPECT_EQ(t.Parameter.StringGrid_Par.Cells(par::kMarke, n + 1), "0");
    EXPECT_EQ(e.meldungen.meldungen(), meldungen);

    // Asked again, the device holds the new value.
    t.Parameter.StringGrid_Par.SetCells(par::kWert, n + 1, "");
    ASSERT_TRUE(parameterHolen(e, n, wert));
    EXPECT_EQ(wert, 315);
    EXPECT_EQ(t.Parameter.StringGrid_Par.Cells(par::kWert, n + 1), "31,5");

    // 6555,5 is 65555 tenths: cut to 16 bits it would pass as 1,9 A. It is
    // refused and never reaches the device.
    ed.StringGrid_ParGetEditText(n + 1);
    ed.StringGrid_ParKeyPress(par::kWert, n + 1, '6');
    t.Parameter.StringGrid_Par.SetCells(par::kWert, n + 1, "6555,5");
    ed.StringGrid_ParEditingDone(n + 1, true);
    EXPECT_EQ(e.meldungen.letzteMeldung(), "Fehler: Bereichsfehler!");
    EXPECT_EQ(t.Parameter.StringGrid_Par.Cells(par::kWert, n + 1), "31,5");
    ASSERT_TRUE(parameterHolen(e, n, wert));
    EXPECT_EQ(wert, 315);
    EXPECT_TRUE(sim.beenden());
}

} // namespace
