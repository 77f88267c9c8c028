// The simulated inverter hangs up: the user is told once, the port box goes
// "OFFLINE", nothing runs on, a recording keeps what it took, and choosing
// the port again reconnects.
#include "device/SimGeraet.h"
#include "measurement/MessHilfen.h"

#include <gtest/gtest.h>

using namespace qxr;
using test::MitSimulator;

namespace {

using Zeilen = std::vector<std::string>;

constexpr const char* kVerloren = "Fehler: Verbindung zu COM1 verloren";
constexpr int kSeiteDiagramm = 4;

struct Auflegen : MitSimulator {
    static sim::Stoerungen nachAntworten(int n)
    {
        sim::Stoerungen s;
        s.auflegenNachAntworten = n;
        return s;
    }
    int verlustMeldungen() const
    {
        int n = 0;
        for (const auto& e : u.meldungen.verlauf)
            n += e.art == "Meldung" && e.titel + ": " + e.text == kVerloren;
        return n;
    }
    void erwarteOffline()
    {
        EXPECT_EQ(verlustMeldungen(), 1);
        EXPECT_EQ(u.zeilenAnzahl("COM1 Verbindung verloren"), 1);
        EXPECT_EQ(u.zeileIndex("OFFLINE", u.zeileIndex("COM1 Verbindung verloren")),
                  u.zeileIndex("COM1 Verbindung verloren") + 1);
        EXPECT_EQ(t().ComboBoxPort.Text(), "OFFLINE");
        EXPECT_FALSE(t().Port.PortOffen);
        EXPECT_FALSE(geraet->port.isOpen());
        EXPECT_FALSE(u.hauptfenster.menuInit);
    }
};

TEST_F(Auflegen, DuringTheIdentificationTheUserIsToldOnceAndNothingRunsOn)
{
    anschliessen(optionen(), nachAntworten(3));
    u.portWaehlen("COM1");
    ASSERT_TRUE(ruhig());
    u.uhr.advance(3000);

    erwarteOffline();
    EXPECT_EQ(u.meldungen.letzteMeldung(), kVerloren) << "no later message replaces it";
    EXPECT_EQ(u.zeilenAnzahl("Keine Antwort vom Umrichter"), 0);
    const size_t gesendet = geraet->port.gesendet().size();
    u.uhr.advance(3000);
    EXPECT_EQ(geraet->port.gesendet().size(), gesendet);

    // The adapter is back: choosing the port again connects.
    anschliessen();
    u.meldungen.verlauf.clear();
    ASSERT_TRUE(u.portWaehlen("COM1"));
    ASSERT_TRUE(ruhig());
    EXPECT_TRUE(t().Port.PortOffen);
    EXPECT_EQ(u.meldungen.verlauf.front().text, "Verbindung OK");
    EXPECT_EQ(t().Geraetedaten.GeraeteNr(), "11-04711        ");
}

TEST_F(Auflegen, ARecordingStopsKeepingWhatItTook)
{
    anschliessen();
    u.portWaehlen("COM1");
    ASSERT_TRUE(ruhig());
    Fahrtaufzeichnung& a = t().Aufzeichnung;
    t().MenuItem_MesswertFensterLoeschenClick();

    int vorher = 0;
    int beimVerlust = 0;
    u.aufzeichnung.waehrendAufzeichnung = [&] {
        u.uhr.advance(1000);
        vorher = a.MesswertAnzahl;
        // The technician asks for the event log meanwhile; the device hangs
        // up after that answer.
        geraet->umrichter.setStoerungen(nachAntworten(1));
        t().MenuItem_EreignlogStatusClick();
        u.uhr.advance(200);
        EXPECT_EQ(u.aufzeichnung.beendet, 1) << "the recording dialog is closed";
        EXPECT_EQ(verlustMeldungen(), 1);
        beimVerlust = a.MesswertAnzahl;
        u.uhr.advance(2000); // until the user's dialog returns
    };
    t().MenuItem_MessdatenAufzeichnenClick();

    erwarteOffline();
    EXPECT_GT(vorher, 20);
    EXPECT_GE(beimVerlust, vorher);
    EXPECT_FALSE(a.MessungAktiv);
    EXPECT_EQ(a.MesswertAnzahl, beimVerlust) << "nothing lost, nothing added";
    EXPECT_FALSE(t().Messwerte.StringGrid_Mess.Cells(1, beimVerlust).empty()) << "the grid shows them";
    EXPECT_EQ(u.hauptfenster.seite, kSeiteDiagramm);
    EXPECT_EQ(u.meldungen.letzteMeldung(), kVerloren);
}

// No dialog is open while the stored recording is fetched: the fetch ends
// at once rather than after its silence.
TEST(Verbindungsverlust, AFetchOfTheStoredRecordingEndsAtOnceKeepingItsRecords)
{
    test::TerminalUmgebung u;
    u.mitOffenemPort();
    Fahrtaufzeichnung& a = u.t().Aufzeichnung;
    u.t().MenuItem_MesswerteGespeichertReqClick();
    ASSERT_TRUE(a.MessungAktiv);
    for (int nr = 1; nr <= 5; ++nr)
        u.empfangen(test::messRahmen(test::worte(nr)));
    u.port.trennen();
    u.uhr.advance(20);
    EXPECT_FALSE(a.MessungAktiv);
    EXPECT_EQ(a.MesswertAnzahl, 5);
    EXPECT_EQ(a.MesswertPuffer[5][0], 500);
    EXPECT_EQ(u.meldungen.letzteMeldung(), kVerloren);
    EXPECT_EQ(u.t().ComboBoxPort.Text(), "OFFLINE");
    EXPECT_FALSE(u.t().IdleTimer_MesswertTimeOut.enabled());
}

} // namespace
