// A device that goes away while its port is open: one protocol line, the
// port box back at "OFFLINE", one message, and nothing running on after.
#include "support/FakeLeitung.h"

#include <gtest/gtest.h>

using namespace qxr;

namespace {

using Zeilen = std::vector<std::string>;

// COM1 and COM2.
struct Verlustumgebung {
    test::LeitungsUmgebung u;
    Leitung& l = u.l();

    // COM2 has to be known before APortChosenBeforeTheReactionIsLeftAlone can switch to it.
    Verlustumgebung() { u.plattform.portEintragen(2, "fake:COM2"); }

    // Counts over the whole log, so it needs a log that still holds the loss and a clock already
    // advanced past the reaction.
    void erwarteVerlustGemeldet()
    {
        EXPECT_EQ(u.zeilenAnzahl("COM1 Verbindung verloren"), 1);
        const int verloren = u.zeileIndex("COM1 Verbindung verloren");
        // The search starts at the loss line, because the connection check case picks OFFLINE by
        // hand before the loss.
        EXPECT_GT(u.zeileIndex("OFFLINE", verloren), verloren);
        EXPECT_EQ(u.protokoll().back(), "OFFLINE") << "nothing after";
        EXPECT_EQ(u.zeilenAnzahl("Keine Antwort vom Umrichter"), 0);
        EXPECT_EQ(u.nutzer.verlauf, Zeilen{"Fehler: Verbindung zu COM1 verloren"});
        EXPECT_EQ(u.nutzer.verbindungVerloren, 1);
        EXPECT_EQ(l.ComboBoxPort.Text(), "OFFLINE");
        EXPECT_FALSE(l.Port.PortOffen);
        EXPECT_EQ(l.Port.PortNummer, 0);
        EXPECT_FALSE(u.port.offen);
        EXPECT_FALSE(u.waechter.aktiv);
    }
};

// The environment is a base of its own, so that the table test can build a fresh one for each case
// without this fixture.
struct Verlust : ::testing::Test, Verlustumgebung {};

TEST(Verbindungsverlust, WhereverTheLossIsFoundItEndsEveryExchangeAndIsToldOnce)
{
    struct Fall {
        const char* wo;
        std::function<void(Verlustumgebung&)> vorher; // COM1 open, the device still there
        bool sendet = false;                          // the exchange sends after the loss
    };
    const Fall faelle[] = {
        {"the receive loop, idle", [](Verlustumgebung& f) { f.l.Verkehr.IdleTimer_RxEnable(); }},
        {"the connection check's own read",
         [](Verlustumgebung& f) {
             f.u.portWaehlen("OFFLINE");
             f.u.portWaehlen("COM1");
         }},
        {"the read before a new request", [](Verlustumgebung&) {}, true},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.wo);
        Verlustumgebung f;
        f.u.mitOffenemPort();
        fall.vorher(f);

        // An exchange that gives up with a message of its own, as the
        // features do.
        IdleTimer zeit(f.u.uhr, "IdleTimer_Test");
        int aufgegeben = 0;
        // Declared after f, so the exchange and its timer are destroyed before the clock and the
        // Verkehr they were built on.
        Austausch test(f.l.Verkehr, zeit, "Test",
                       {.auswerten = [](const Austausch::Rahmen&, int) {},
                        .aufgeben =
                            [&] {
                                ++aufgegeben;
                                f.l.Msg_KeineAntwort();
                            }});
        f.u.port.trennen();
        if (fall.sendet) {
            // The request counts as sent although the device is gone: the loss shows in the log
            // and the message, not in this result.
            EXPECT_TRUE(test.senden(0, 4, Satztyp::GeraeteTyp, Subcode::Keiner));
        }
        // Long enough for a time-out left running to fall due and show up in aufgegeben or as a
        // line after OFFLINE.
        f.u.uhr.advance(3000);

        f.erwarteVerlustGemeldet();
        EXPECT_EQ(aufgegeben, 0) << "the lost line ended the exchange";
        EXPECT_FALSE(f.l.IdleTimer_Ack.enabled());
    }
}

TEST_F(Verlust, ChoosingThePortAgainReconnects)
{
    u.mitOffenemPort();
    l.Verkehr.IdleTimer_RxEnable();
    u.port.trennen();
    u.uhr.advance(20);
    erwarteVerlustGemeldet();

    // Cleared only after the loss was checked, so that the exact comparison below sees nothing but
    // the lines of the reconnect.
    l.Protokoll.Clear();
    ASSERT_TRUE(u.portWaehlen("COM1"));
    EXPECT_TRUE(l.Port.PortOffen);
    EXPECT_TRUE(u.port.offen);
    EXPECT_EQ(u.protokoll(), (Zeilen{"COM1 geoeffnet", "Daten gesendet", "Anfrage an qxr"}));
}

TEST_F(Verlust, APortChosenBeforeTheReactionIsLeftAlone)
{
    u.mitOffenemPort();
    l.Verkehr.IdleTimer_RxEnable();
    u.port.trennen();
    // The loss is handled in two steps: after 10 ms it is only logged, while the port box and the
    // message follow later, within the 20 ms the test above waits. Advancing further here would
    // let the reaction run before COM2 is picked.
    u.uhr.advance(10);
    ASSERT_EQ(u.protokoll(), Zeilen{"COM1 Verbindung verloren"});
    // The user picks COM2 within the same millisecond.
    u.portWaehlen("COM2");
    // Gives the pending reaction to the loss of COM1 time to run; it must neither close COM2 nor
    // tell the user.
    u.uhr.advance(100);
    EXPECT_TRUE(l.Port.PortOffen);
    EXPECT_EQ(l.Port.PortNummer, 2);
    EXPECT_EQ(l.ComboBoxPort.Text(), "COM2");
    EXPECT_TRUE(u.nutzer.verlauf.empty());
    EXPECT_EQ(u.nutzer.verbindungVerloren, 0);
}

TEST_F(Verlust, OfflineIsNoLoss)
{
    u.mitOffenemPort();
    l.Verkehr.IdleTimer_RxEnable();
    // Going offline has to come before the device is unplugged, otherwise the running receive loop
    // could find a real loss.
    u.portWaehlen("OFFLINE");
    u.port.trennen();
    u.uhr.advance(1000);
    EXPECT_TRUE(u.nutzer.verlauf.empty());
    EXPECT_EQ(u.zeilenAnzahl("COM1 Verbindung verloren"), 0);
}

} // namespace
