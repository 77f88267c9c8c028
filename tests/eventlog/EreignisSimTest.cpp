// The event log of the simulated inverter through its in-process link,
// paced at 115200 baud, in virtual time.
#include "device/SimGeraet.h"
#include "dictionary/CodeTexte.h"
#include "eventlog/EreignisHilfen.h"

#include <gtest/gtest.h>

using namespace qxr;
using test::MitSimulator;

namespace {

using Zeilen = std::vector<std::string>;

struct EreignisSim : MitSimulator {
    StringGrid& g() { return t().Ereignisse.StringGrid_Ereignis; }
    sim::Ereignisspeicher& log() { return geraet->umrichter.ereignisse(); }

    void verbinden(const sim::Geraeteoptionen& o = optionen(), const sim::Stoerungen& s = {})
    {
        anschliessen(o, s);
        ASSERT_TRUE(u.portWaehlen("COM1"));
        ASSERT_TRUE(ruhig());
        u.meldungen.verlauf.clear();
        t().Protokoll.Clear();
        vorher_ = anfragen().size();
    }
    // Runs a menu item until its exchange has ended; the last message.
    std::string ausfuehren(void (Terminal::*handler)(), int64_t ms = 3000)
    {
        (t().*handler)();
        EXPECT_TRUE(u.uhr.advanceUntil([&] { return !t().EreignisAbfrage.Laeuft(); }, ms));
        u.uhr.advance(100); // nothing more follows
        return u.meldungen.letzteMeldung();
    }
    // Type and sub-code of the requests since the last call.
    std::vector<std::string> neueAnfragen()
    {
        const auto alle = anfrageArten();
        std::vector<std::string> out(alle.begin() + static_cast<long>(vorher_), alle.end());
        vorher_ = alle.size();
        return out;
    }
    // Row r as the device's entry must show it: status in hexadecimal,
    // date and time from their bits, the rest as the grid's formats.
    void zeileWieImGeraet(int r, const sim::Ereigniseintrag& e)
    {
        const auto& w = e.worte;
        char status[8], datum[16], zeit[8];
        std::snprintf(status, sizeof status, "0x%04X", w[0]);
        std::snprintf(datum, sizeof datum, "20%02d.%02d.%02d", (w[5] >> 12) + 8, (w[5] >> 8) & 15,
                      w[1] >> 11);
        std::snprintf(zeit, sizeof zeit, "%02d:%02d", (w[1] >> 6) & 31, w[1] & 63);
        EXPECT_EQ(g().Cells(1, r), std::string(Fehlercode2KurzText(static_cast<uint8_t>(w[4] >> 8)))) << r;
        EXPECT_EQ(g().Cells(2, r), datum) << r;
        EXPECT_EQ(g().Cells(3, r), zeit) << r;
        EXPECT_EQ(g().Cells(4, r), status) << r;
        for (int i = 2; i < 16; ++i)
            EXPECT_EQ(g().Cells(i + 3, r),
                      Wert2Text(w[static_cast<size_t>(i)], MesswertFormat[static_cast<size_t>(i)]))
                << r << " word " << i;
    }

    size_t vorher_ = 0;
};

TEST_F(EreignisSim, StatusEntriesAndAllEntriesOfTheDevice)
{
    verbinden();
    EXPECT_EQ(ausfuehren(&Terminal::MenuItem_EreignlogStatusClick),
              "Ereignislog-Status: Anzahl Ereignis-Eintraege=  6");
    EXPECT_EQ(neueAnfragen(), (Zeilen{"D0 00"}));

    const int64_t start = u.uhr.now();
    EXPECT_EQ(ausfuehren(&Terminal::MenuItem_EreignlogEintraegeClick),
              "Ereignislog-Info: Alle Ereigniseintraege uebertragen");
    // 7 requests of 5 and answers of 37 bytes at 11,520 bytes/s: 26 ms.
    EXPECT_LE(u.uhr.now() - 100 - start, 30);
    EXPECT_EQ(neueAnfragen(), (Zeilen{"D1 00", "D3 00", "D3 00", "D3 00", "D3 00", "D3 00", "D3 00"}));
    ASSERT_EQ(t().Ereignisse.EreignisAnzahl, 7) << "six entries and the end answer";
    for (int k = 0; k < 6; ++k)
        zeileWieImGeraet(k + 1, *log().eintrag(k, false));
    EXPECT_EQ(g().Cells(4, 7), "0x0000");
    EXPECT_EQ(g().Cells(2, 7), "2008.00.00");

    EXPECT_EQ(ausfuehren(&Terminal::MenuItem_EreignlogAlleClick),
              "Ereignislog-Info: Alle Ereigniseintraege uebertragen");
    EXPECT_EQ(neueAnfragen().size(), 10u);
    ASSERT_EQ(t().Ereignisse.EreignisAnzahl, 10) << "nine entries, three of them deleted, and the end";
    for (int k = 0; k < 9; ++k)
        zeileWieImGeraet(k + 1, *log().eintrag(k, true));
    EXPECT_EQ(u.zeilenAnzahl("Ereignis-Abfrage wiederholt!"), 0);
    EXPECT_EQ(u.hauptfenster.seite, 5);
}

TEST_F(EreignisSim, ClearedEntriesAreGoneButStillReadWithTheDeletedOnes)
{
    verbinden();
    EXPECT_EQ(ausfuehren(&Terminal::MenuItem_EreignlogLoeschenClick),
              "Ereignislog-Info: Ereignisspeicher geloescht!");
    EXPECT_EQ(log().anzahl(), 0);
    EXPECT_EQ(ausfuehren(&Terminal::MenuItem_EreignlogStatusClick),
              "Ereignislog-Status: Anzahl Ereignis-Eintraege=  0");
    EXPECT_EQ(ausfuehren(&Terminal::MenuItem_EreignlogEintraegeClick),
              "Ereignislog-Info: Keine Ereigniseintraege vorhanden");
    EXPECT_EQ(t().Ereignisse.EreignisAnzahl, 1) << "the end answer's row";
    EXPECT_EQ(ausfuehren(&Terminal::MenuItem_EreignlogAlleClick),
              "Ereignislog-Info: Alle Ereigniseintraege uebertragen");
    EXPECT_EQ(t().Ereignisse.EreignisAnzahl, 10);
}

TEST_F(EreignisSim, AfterAnEEPROMInitialisationTheDeviceReportsTheReset)
{
    verbinden();
    for (auto handler : {&Terminal::MenuItem_PrgEinClick, &Terminal::MenuItem_EEInitClick}) {
        (t().*handler)();
        ASSERT_TRUE(u.uhr.advanceUntil([&] { return !t().IdleTimer_EEPROM.enabled(); }, 2000));
    }
    ASSERT_EQ(t().System.Lines().back(), "EEPROM-Initialisiert!");
    neueAnfragen();
    u.meldungen.verlauf.clear();

    EXPECT_EQ(ausfuehren(&Terminal::MenuItem_EreignlogEintraegeClick),
              "Ereignislog-Info: Ereignisspeicher resetet!");
    EXPECT_EQ(neueAnfragen(), (Zeilen{"D1 00"})) << "no entry is asked for after the reset";
    EXPECT_EQ(u.meldungen.meldungen(), 1);
    EXPECT_EQ(ausfuehren(&Terminal::MenuItem_EreignlogEintraegeClick),
              "Ereignislog-Info: Keine Ereigniseintraege vorhanden");
}

// The device takes a repeated request for the next entry as a request for
// the one after: the entry whose answer was lost is skipped. The query sees
// the gap in the numbers and starts over from the first entry, so what it
// reports loaded is the whole log, each entry once.
TEST_F(EreignisSim, ALostEntryMakesTheQueryStartOver)
{
    verbinden();
    // Answer 15 is lost: the fourth of the walk, entry 3.
    sim::Stoerungen s;
    s.verwerfenJedeK = 15;
    geraet->umrichter.setStoerungen(s);
    EXPECT_EQ(ausfuehren(&Terminal::MenuItem_EreignlogAlleClick),
              "Ereignislog-Info: Alle Ereigniseintraege uebertragen");
    EXPECT_EQ(neueAnfragen(), (Zeilen{"D9 00", "DB 00", "DB 00", "DB 00", "DB 00", "D9 00", "DB 00", "DB 00",
                                      "DB 00", "DB 00", "DB 00", "DB 00", "DB 00", "DB 00", "DB 00"}));
    EXPECT_EQ(u.zeilenAnzahl("Ereigniseintrag fehlt - Abfrage von vorn"), 1);
    ASSERT_EQ(t().Ereignisse.EreignisAnzahl, 10);
    for (int r = 1; r < 10; ++r)
        zeileWieImGeraet(r, *log().eintrag(r - 1, true));
    EXPECT_EQ(g().Cells(4, 10), "0x0000");
}

// Every third answer lost: no walk gets through the ten answers of the log.
// After starting over twice the query gives up; what it shows is the
// device's first entries, in order, none twice.
TEST_F(EreignisSim, ALogThatNeverArrivesWholeIsNoSuccess)
{
    verbinden();
    sim::Stoerungen s;
    s.verwerfenJedeK = 3;
    geraet->umrichter.setStoerungen(s);
    EXPECT_EQ(ausfuehren(&Terminal::MenuItem_EreignlogAlleClick, 10000),
              "Fehler: Keine Antwort vom Umrichter");
    EXPECT_EQ(u.zeilenAnzahl("Ereigniseintrag fehlt - Abfrage von vorn"), 2);
    const int zeilen = t().Ereignisse.EreignisAnzahl;
    ASSERT_LT(zeilen, 10);
    for (int r = 1; r <= zeilen; ++r)
        zeileWieImGeraet(r, *log().eintrag(r - 1, true));
}

TEST_F(EreignisSim, ASilentDeviceIsAskedThreeTimes)
{
    verbinden();
    sim::Stoerungen s;
    s.verwerfenJedeK = 1;
    geraet->umrichter.setStoerungen(s);
    const int64_t start = u.uhr.now();
    EXPECT_EQ(ausfuehren(&Terminal::MenuItem_EreignlogEintraegeClick), "Fehler: Keine Antwort vom Umrichter");
    EXPECT_EQ(neueAnfragen(), (Zeilen{"D1 00", "D1 00", "D1 00"}));
    EXPECT_EQ(u.zeilenAnzahl("Ereignis-Abfrage wiederholt!"), 2);
    EXPECT_GE(u.uhr.now() - 100 - start, 999);
}

} // namespace
