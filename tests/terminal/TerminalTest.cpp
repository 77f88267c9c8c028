/*
 * Checks the state FormCreate leaves behind, the fixed error texts, and what the terminal does
 * when the link delivers measurement frames or the window closes. The tests run in virtual time on
 * fakes, so a timer moves only when the test advances the clock. Plain tests begin before
 * FormCreate and call it themselves where they need it; those on the fixture begin with COM1
 * already open.
 */
#include "link/Rahmen.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

using namespace qxr;

namespace {

TEST(Terminal, StartsOfflineWithInitialisationMenuDisabled)
{
    test::TerminalUmgebung u;
    // Menu and Info start in the opposite state, so the checks below pass only if FormCreate
    // itself resets them.
    u.hauptfenster.menuInit = true;
    u.t().Info.Add("alt");
    u.t().FormCreate();
    EXPECT_FALSE(u.hauptfenster.menuInit);
    EXPECT_EQ(u.t().Info.Count(), 0);
    ASSERT_FALSE(u.t().ComboBoxPort.Items().empty());
    EXPECT_EQ(u.t().ComboBoxPort.Items().front(), "OFFLINE");
    EXPECT_EQ(u.t().ComboBoxPort.Text(), "OFFLINE");
    ASSERT_FALSE(u.protokoll().empty());
    EXPECT_EQ(u.protokoll().back(), "OFFLINE");
}

TEST(Terminal, EveryIdleTimerIsOffAfterStartWithItsInterval)
{
    test::TerminalUmgebung u;
    // One timer already runs, so FormCreate has to stop it and cannot rely on timers being off
    // from the start.
    u.t().IdleTimer_Ack.start();
    u.t().FormCreate();
    Terminal& t = u.t();
    struct Erwartet {
        IdleTimer* timer;
        const char* name;
        int ms;
    };
    const Erwartet timer[] = {
        {&t.IdleTimer_Rx, "IdleTimer_Rx", 10},
        {&t.IdleTimer_Ack, "IdleTimer_Ack", 333},
        {&t.IdleTimer_AckNrChk, "IdleTimer_AckNrChk", 333},
        {&t.IdleTimer_System, "IdleTimer_System", 333},
        {&t.IdleTimer_EEPROM, "IdleTimer_EEPROM", 333},
        {&t.IdleTimer_ParameterRx, "IdleTimer_ParameterRx", 333},
        {&t.IdleTimer_ParametersatzTx, "IdleTimer_ParametersatzTx", 333},
        {&t.IdleTimer_ParameterChanged, "IdleTimer_ParameterChanged", 333},
        {&t.IdleTimer_EreignisAbfrage, "IdleTimer_EreignisAbfrage", 333},
        {&t.IdleTimer_MesswertTimeOut, "IdleTimer_MesswertTimeOut", 333},
    };
    for (const auto& e : timer) {
        EXPECT_EQ(e.timer->name(), e.name);
        EXPECT_EQ(e.timer->interval(), e.ms) << e.name;
        EXPECT_FALSE(e.timer->enabled()) << e.name;
    }
    // Nothing is scheduled on the virtual clock either.
    EXPECT_EQ(u.uhr.nextDue(), -1);
}

TEST(Terminal, MessageHelpersUseTheFixedTexts)
{
    test::TerminalUmgebung u;
    u.t().Msg_PortNichtGeoeffnet();
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Port nicht geoeffnet!");
    u.t().Msg_KeineAntwort();
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Keine Antwort vom Umrichter");
}

// The terminal's share of what the link reports ---------------------------

struct TerminalMitPort : ::testing::Test {
    test::TerminalUmgebung u;
    // Bound while the fixture is constructed, so u must stay declared before it.
    Terminal& t = u.t();
    void SetUp() override { u.mitOffenemPort(); }
};

TEST_F(TerminalMitPort, MeasurementFramesKeepAFetchTransferAliveOnly)
{
    const std::vector<uint8_t> kMesswert =
        test::geraeteRahmen(Satztyp::Messwert, 0x00, std::vector<uint8_t>(60, 0x21));
    // Arms the watch; without it u.empfangen() would only queue the bytes.
    t.Verkehr.IdleTimer_RxEnable();
    int abgelaufen = 0;
    // Stops itself, so that one expiry counts once however far the clock then runs.
    t.IdleTimer_MesswertTimeOut.setOnTimer([&] {
        t.IdleTimer_MesswertTimeOut.stop();
        ++abgelaufen;
    });
    struct Fall {
        bool aktiv;
        bool dauer;
        bool verlaengert;
    };
    // The frame arrives 300 ms into a 333 ms timeout. If it extends the wait, the expiry moves to
    // 633: none at 400, one at 700. Otherwise it expires at 333 and the count is already 1 at 400.
    // Only an active measurement that is not a continuous one (MessungDauer) is extended.
    for (const Fall& f : {Fall{true, false, true}, Fall{true, true, false}, Fall{false, false, false}}) {
        SCOPED_TRACE(std::to_string(f.aktiv) + "/" + std::to_string(f.dauer));
        abgelaufen = 0;
        t.Aufzeichnung.MessungAktiv = f.aktiv;
        t.Aufzeichnung.MessungDauer = f.dauer;
        t.IdleTimer_MesswertTimeOut.arm(333);
        u.uhr.advance(300);
        u.empfangen(kMesswert);
        u.uhr.advance(100);
        EXPECT_EQ(abgelaufen, f.verlaengert ? 0 : 1);
        u.uhr.advance(300);
        EXPECT_EQ(abgelaufen, 1);
        EXPECT_EQ(t.IdleTimer_MesswertTimeOut.interval(), 333);
    }
}

TEST_F(TerminalMitPort, ClosingTheWindowClosesTheOpenPortOnce)
{
    t.MenuItemBeendenClick(); // closes the port, then the window closes
    EXPECT_EQ(u.port.schliessungen, 1);
    EXPECT_FALSE(u.port.offen);
    t.FormClose();
    EXPECT_EQ(u.port.schliessungen, 1);
}

} // namespace
