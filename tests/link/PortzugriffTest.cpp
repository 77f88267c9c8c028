/*
 * Drives the link's port access from the port box down to a fake port, with the clock moved by
 * hand. A choice in the box opens, keeps or closes the port, and the tests read the outcome from
 * three places: the port's state, the log lines and the messages shown to the user. The name
 * parser and the failure messages are checked from tables. The reading tests start with an open
 * port and cover line errors, partial reads, write limits and a device that vanishes while the
 * receive loop runs.
 */
#include "link/Rahmen.h"
#include "support/FakeLeitung.h"

#include <gtest/gtest.h>

using namespace qxr;

namespace {

using Bytes = std::vector<uint8_t>;
using Zeilen = std::vector<std::string>;

TEST(PortNummerAusText, TakesTheTrailingNumberUpTo255)
{
    struct Fall {
        const char* text;
        int n;
    };
    // The digits after the last non-digit count, so X1Y2 gives 2 and COM007 gives 7. 0 stands for
    // no port: it is the answer without trailing digits, for COM0 itself and for a number above
    // 255. COM256 must not wrap to a small number, and the twenty digits of the last entry must
    // not overflow into a valid one.
    const Fall faelle[] = {
        {"COM3", 3},     {"COM12", 12},
        {"OFFLINE", 0},  {"COM300", 0},
        {"COM255", 255}, {"COM256", 0},
        {"COM", 0},      {"Bluetooth", 0},
        {"", 0},         {"COM0", 0},
        {"COM007", 7},   {"X1Y2", 2},
        {"12", 12},      {"COM99999999999999999999", 0},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(Portzugriff::PortNummerAusText(f.text), f.n) << f.text;
}

struct Portwahl : ::testing::Test {
    test::LeitungsUmgebung u;
    Leitung& l = u.l();
    Portzugriff& p = l.Port;

    void SetUp() override
    {
        // COM2 has to be entered before the start, because the start runs the search that fills
        // the box. COM1 is already there from the environment. The log is cleared at the end so
        // that the tests can compare it whole, with their own lines alone.
        u.plattform.portEintragen(2, "fake:COM2");
        u.starten();
        ASSERT_EQ(l.ComboBoxPort.Items(), (Zeilen{"OFFLINE", "COM1", "COM2"}));
        l.Protokoll.Clear();
    }
};

TEST_F(Portwahl, OpensTheChosenPortAt115200AndLogsIt)
{
    // These three are set to values other than the expected ones first; otherwise the checks for 0
    // and false below would pass even if opening reset nothing.
    u.nutzer.menuInit = true;
    l.Verkehr.SatzSoll = 128;
    l.Verkehr.SatzZaehler = 17;
    ASSERT_TRUE(u.portWaehlen("COM1"));
    EXPECT_TRUE(u.port.offen);
    EXPECT_EQ(u.port.geraet, "fake:COM1");
    EXPECT_EQ(u.port.baud, 115200u);
    EXPECT_TRUE(p.PortOffen);
    EXPECT_EQ(p.PortNummer, 1);
    EXPECT_EQ(p.PortHandle, &u.port);
    EXPECT_EQ(l.Verkehr.SatzSoll, 0);
    EXPECT_EQ(l.Verkehr.SatzZaehler, 0);
    EXPECT_FALSE(u.nutzer.menuInit);
    EXPECT_EQ(u.protokoll(), (Zeilen{"COM1 geoeffnet", "Daten gesendet", "Anfrage an qxr"}))
        << "the connection check follows";
}

TEST_F(Portwahl, ASettingTheDriverRefusesStillCountsAsOpen)
{
    // The port opens but rejects its settings. That is not treated as a failed open, so the usual
    // line still comes first in the log.
    u.port.konfigurierenOk = false;
    u.portWaehlen("COM1");
    EXPECT_TRUE(p.PortOffen);
    EXPECT_EQ(u.protokoll().front(), "COM1 geoeffnet");
}

TEST_F(Portwahl, TheSamePortAgainStaysOpenWithTheLoopStopped)
{
    u.portWaehlen("COM1");
    // The receive loop is switched on by hand so that its stop can be seen. Choosing the same port
    // again neither closes nor reopens it and logs nothing, but the loop is off afterwards.
    l.Verkehr.IdleTimer_RxEnable();
    l.Protokoll.Clear();
    u.portWaehlen("COM1");
    EXPECT_EQ(u.port.oeffnungen, 1);
    EXPECT_EQ(u.port.schliessungen, 0);
    EXPECT_TRUE(p.PortOffen);
    EXPECT_FALSE(l.IdleTimer_Rx.enabled());
    EXPECT_TRUE(u.protokoll().empty());
}

TEST_F(Portwahl, OfflineClosesAnOpenPort)
{
    u.portWaehlen("COM1");
    l.Protokoll.Clear();
    u.portWaehlen("OFFLINE");
    EXPECT_FALSE(u.port.offen);
    EXPECT_FALSE(p.PortOffen);
    EXPECT_EQ(p.PortNummer, 0);
    // Number, handle and flag go back together: closed means PortNummer 0, a null PortHandle and
    // PortOffen false.
    EXPECT_EQ(p.PortHandle, nullptr);
    EXPECT_EQ(u.protokoll(), Zeilen{"OFFLINE"});
}

TEST_F(Portwahl, AnotherPortClosesTheFirst)
{
    u.portWaehlen("COM1");
    u.portWaehlen("COM2");
    // The fake has a single port object for both names, so one close together with the new device
    // name shows that COM1 was let go and COM2 took its place.
    EXPECT_EQ(u.port.schliessungen, 1);
    EXPECT_EQ(u.port.geraet, "fake:COM2");
    EXPECT_EQ(p.PortNummer, 2);
    EXPECT_EQ(u.zeilenAnzahl("COM1 geoeffnet"), 1);
    EXPECT_GT(u.zeileIndex("COM2 geoeffnet"), u.zeileIndex("COM1 geoeffnet"));
}

TEST_F(Portwahl, APortHeldElsewhereFailsAndChoosingItAgainRetries)
{
    u.plattform.belegt.insert("fake:COM1");
    u.portWaehlen("COM1");
    EXPECT_FALSE(p.PortOffen);
    // A failed open leaves the number at 0, not at 1. The second choice of COM1 below is therefore
    // a new attempt and not the case of the same port staying open.
    EXPECT_EQ(p.PortNummer, 0);
    EXPECT_EQ(u.protokoll(), Zeilen{"COM1 konnte nicht geoeffnet werden"});

    u.plattform.belegt.clear();
    u.portWaehlen("COM1");
    EXPECT_TRUE(p.PortOffen);
    EXPECT_EQ(p.PortNummer, 1);
    EXPECT_EQ(u.zeilenAnzahl("COM1 geoeffnet"), 1);
}

TEST(Portwahlfehler, AFailedOpenKeepsItsLineAndTellsWhyInAMessage)
{
    struct Fall {
        const char* wie;
        // Brings about the fault. It runs after the start, when COM1 is already in the box; set
        // earlier, the search would have dropped the port and it could not be chosen.
        std::function<void(test::LeitungsUmgebung&)> stoeren;
        const char* meldung; // Windows-1252
    };
    const Fall faelle[] = {
        {"no permission, the device's group", [](auto& u) { u.plattform.ohneRecht["fake:COM1"] = "dialout"; },
         "Keine Berechtigung f\xFCr COM1. Der Benutzer muss zur Gruppe \x84"
         "dialout\x93 geh\xF6ren und sich danach neu anmelden."},
        {"no permission, no group would help", [](auto& u) { u.plattform.ohneRecht["fake:COM1"] = ""; },
         "Keine Berechtigung f\xFCr COM1. Der Benutzer braucht Lese- und Schreibrecht auf das Ger\xE4t."},
        {"held by a program the system names",
         [](auto& u) {
             u.plattform.belegt.insert("fake:COM1");
             u.plattform.belegtVon["fake:COM1"] = "minicom (PID 4711)";
         },
         "COM1 wird von einem anderen Programm benutzt: minicom (PID 4711)."},
        {"held by a program the system hides", [](auto& u) { u.plattform.belegt.insert("fake:COM1"); },
         "COM1 wird von einem anderen Programm benutzt."},
        {"device gone", [](auto& u) { u.plattform.fehlend.insert("fake:COM1"); },
         "Das Ger\xE4t von COM1 ist nicht vorhanden (Adapter abgezogen?)."},
        {"no longer listed", [](auto& u) { u.plattform.geraete.erase(1); },
         "Das Ger\xE4t von COM1 ist nicht vorhanden (Adapter abgezogen?)."},
        {"a port that tells no reason",
         [](auto& u) {
             // Refuses the open without the platform's own faults. With warumNicht empty there is
             // no reason to tell, so the message ends after the plain statement; the next case
             // supplies words, and they follow a colon.
             u.port.oeffenbar = [](const std::string&) { return false; };
             u.port.warumNicht = nullptr;
         },
         "COM1 konnte nicht ge\xF6"
         "ffnet werden."},
        {"a reason the system gives in words",
         [](auto& u) {
             u.port.oeffenbar = [](const std::string&) { return false; };
             u.port.warumNicht = [](const std::string&) {
                 return OpenFailure{OpenFailure::Reason::Unknown, "Ein-/Ausgabefehler"};
             };
         },
         "COM1 konnte nicht ge\xF6"
         "ffnet werden: Ein-/Ausgabefehler."},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.wie);
        // A fresh environment for each case, so that a fault set for one does not reach the next.
        test::LeitungsUmgebung v;
        v.starten();
        f.stoeren(v);
        v.Protokoll.Clear();
        ASSERT_TRUE(v.portWaehlen("COM1"));
        // The log line is the same for each cause; the cause shows in the message alone.
        EXPECT_EQ(v.protokoll(), Zeilen{"COM1 konnte nicht geoeffnet werden"});
        EXPECT_EQ(v.nutzer.verlauf, Zeilen{std::string("Fehler: ") + f.meldung});
        EXPECT_FALSE(v.l().Port.PortOffen);
        EXPECT_EQ(v.l().Port.PortNummer, 0);
    }
}

TEST_F(Portwahl, AnOpenThatWorksTellsNothing)
{
    u.portWaehlen("COM1");
    EXPECT_TRUE(u.nutzer.verlauf.empty());
}

struct Lesen : ::testing::Test {
    test::LeitungsUmgebung u;
    Leitung& l = u.l();
    uint8_t puffer[128]{};

    void SetUp() override { u.mitOffenemPort(); }
};

TEST_F(Lesen, ASingleLineErrorFlagIsLoggedAndTheBytesWait)
{
    // Each value has exactly one bit set and is matched as a whole. The log shows it in decimal,
    // so 0x8000 becomes " Fehler 32768".
    const uint32_t einzeln[] = {0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x0100,
                                0x0200, 0x0400, 0x0800, 0x1000, 0x8000};
    for (uint32_t flag : einzeln) {
        l.Protokoll.Clear();
        u.port.empfangen({1, 2, 3});
        u.port.fehlerMelden(flag);
        // The read that meets the flag returns 0 although three bytes are waiting. It also uses
        // the flag up, so the next read gets the bytes, and the following round starts with an
        // empty line.
        EXPECT_EQ(l.Port.PortLesen(puffer, sizeof puffer), 0) << flag;
        EXPECT_EQ(u.protokoll(), Zeilen{" Fehler " + std::to_string(flag)});
        EXPECT_EQ(l.Port.PortLesen(puffer, sizeof puffer), 3) << "the next read takes them";
    }
}

TEST_F(Lesen, SeveralFlagsAtOnceOrAnUnlistedOneDoNotStopTheRead)
{
    // Two listed flags together make a value that matches none of them: 0x0004 and 0x0008 give
    // 0x000C. 0x0020 is a single bit but not in the list above. In these cases the read goes on
    // and logs nothing.
    for (uint32_t flags : {0x0004u | 0x0008u, 0x0001u | 0x0010u, 0x0020u}) {
        l.Protokoll.Clear();
        u.port.empfangen({9, 8});
        u.port.fehlerMelden(flags);
        EXPECT_EQ(l.Port.PortLesen(puffer, sizeof puffer), 2) << flags;
        EXPECT_TRUE(u.protokoll().empty());
    }
}

TEST_F(Lesen, TakesNoMoreThanTheRoomAndLeavesTheRest)
{
    // Ten bytes against room for four: the first read takes 1 to 4, the second the remaining six,
    // the third finds nothing and returns 0.
    u.port.empfangen({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    EXPECT_EQ(l.Port.PortLesen(puffer, 4), 4);
    EXPECT_EQ(Bytes(puffer, puffer + 4), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(l.Port.PortLesen(puffer, sizeof puffer), 6);
    EXPECT_EQ(Bytes(puffer, puffer + 6), (Bytes{5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(l.Port.PortLesen(puffer, sizeof puffer), 0);
}

TEST_F(Lesen, WithoutAPortNothingIsReadOrWritten)
{
    u.portWaehlen("OFFLINE");
    // The bytes are put into the fake after the port was closed, so the 0 below comes from the
    // closed port and not from an empty line.
    u.port.empfangen({1, 2});
    EXPECT_EQ(l.Port.PortLesen(puffer, sizeof puffer), 0);
    const uint8_t b[] = {1};
    EXPECT_FALSE(l.Port.PortSchreiben(b, 1));
}

TEST_F(Lesen, WritesOnlyOneTo255Bytes)
{
    // One byte more than the limit. Lengths 0 and 256 are refused with nothing sent, not even a
    // part; 255 goes out whole.
    const Bytes gross(256, 0x55);
    EXPECT_FALSE(l.Port.PortSchreiben(gross.data(), 0));
    EXPECT_FALSE(l.Port.PortSchreiben(gross.data(), 256));
    EXPECT_TRUE(u.port.abholen().empty());
    EXPECT_TRUE(l.Port.PortSchreiben(gross.data(), 255));
    EXPECT_EQ(u.port.abholen().size(), 255u);
}

TEST_F(Lesen, AVanishedDeviceIsReportedOnceAndThePortGoesOffline)
{
    l.Verkehr.IdleTimer_RxEnable();
    u.port.trennen();
    // The loss is handled in two steps. Here the receive loop notices it, logs one line and gives
    // up watching the descriptor; the port is still to be closed.
    u.uhr.advance(10);
    EXPECT_EQ(u.protokoll(), Zeilen{"COM1 Verbindung verloren"});
    EXPECT_FALSE(u.waechter.aktiv) << "its descriptor is no longer watched";

    // The second step comes with the next tick: the message, the box back on OFFLINE and the port
    // closed.
    u.uhr.advance(1);
    EXPECT_EQ(u.protokoll(), (Zeilen{"COM1 Verbindung verloren", "OFFLINE"}));
    EXPECT_EQ(u.nutzer.verlauf, Zeilen{"Fehler: Verbindung zu COM1 verloren"});
    EXPECT_EQ(u.nutzer.verbindungVerloren, 1);
    EXPECT_EQ(l.ComboBoxPort.Text(), "OFFLINE");
    EXPECT_FALSE(l.Port.PortOffen);
    EXPECT_EQ(l.Port.PortNummer, 0);
    EXPECT_FALSE(u.port.offen);
    EXPECT_FALSE(l.IdleTimer_Rx.enabled());

    u.uhr.advance(1000);
    EXPECT_EQ(u.nutzer.meldungen(), 1) << "once";
    EXPECT_EQ(l.Port.PortLesen(puffer, sizeof puffer), 0);

    // Choosing it again once it is back opens it anew.
    u.portWaehlen("COM1");
    // The log held nothing but the loss line after the first step, so this one line belongs to the
    // new opening.
    EXPECT_EQ(u.zeilenAnzahl("COM1 geoeffnet"), 1);
    EXPECT_TRUE(l.Port.PortOffen);
    l.Verkehr.IdleTimer_RxEnable();
    EXPECT_TRUE(u.waechter.aktiv);
}

} // namespace
