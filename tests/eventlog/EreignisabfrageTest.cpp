// The event log requests against a scripted port: every request and answer
// at the byte level, in virtual time.
#include "eventlog/EreignisHilfen.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

using namespace qxr;

namespace {

using Bytes = std::vector<uint8_t>;
using test::eintragRahmen;
using test::ereignisAnfrage;
using test::geraeteRahmen;

constexpr uint8_t D0 = 0xD0, D1 = 0xD1, D2 = 0xD2, D3 = 0xD3, D4 = 0xD4, D5 = 0xD5, D9 = 0xD9, DB = 0xDB;

struct Ereignisabfrage : ::testing::Test {
    test::TerminalUmgebung u;
    Terminal& t = u.t();
    StringGrid& g = t.Ereignisse.StringGrid_Ereignis;

    void SetUp() override
    {
        u.mitOffenemPort();
        u.hauptfenster.seite = 1;
    }

    // Rows an earlier query left in the grid.
    void alteZeilen(int n)
    {
        for (int r = 1; r <= n; ++r) {
            ASSERT_TRUE(t.Ereignisse.ZeileAnfuegen());
            for (int s = 0; s < g.ColCount(); ++s)
                g.SetCells(s, r, "alt");
        }
    }
    // The device answers entry k of the made-up log.
    void eintrag(uint8_t typ, uint8_t nummer, int k = -1)
    {
        u.empfangen(eintragRahmen(typ, nummer, test::beispielEintrag(k < 0 ? nummer : k)));
    }
    // The entries query has entry 0; the request for the next is out.
    void ersterEintrag()
    {
        t.MenuItem_EreignlogEintraegeClick();
        EXPECT_EQ(u.port.abholen(), ereignisAnfrage(D1));
        eintrag(D1, 0);
        EXPECT_EQ(u.port.abholen(), ereignisAnfrage(D3));
    }
    // Entries 0..n-1 of the made-up log, each once and in order.
    void alleEintraege(int n)
    {
        ASSERT_EQ(t.Ereignisse.EreignisAnzahl, n);
        for (int r = 1; r <= n; ++r)
            EXPECT_EQ(status(r), statusVon(r - 1)) << r;
    }
    std::string status(int r) const { return g.Cells(4, r); }
    std::string statusVon(int k) const
    {
        char text[8];
        std::snprintf(text, sizeof text, "0x%04X", test::beispielEintrag(k)[0]);
        return text;
    }
};

TEST_F(Ereignisabfrage, EachMenuItemSendsItsRequestAndWaitsForTheAnswer)
{
    struct Fall {
        void (Terminal::*handler)();
        uint8_t typ;
        int16_t soll;
    };
    const Fall faelle[] = {
        {&Terminal::MenuItem_EreignlogStatusClick, D0, 0},
        {&Terminal::MenuItem_EreignlogEintraegeClick, D1, 64},
        {&Terminal::MenuItem_EreignlogAlleClick, D9, 64},
        {&Terminal::MenuItem_EreignlogLoeschenClick, D4, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.typ);
        t.IdleTimer_Rx.stop();
        (t.*f.handler)();
        EXPECT_EQ(u.port.abholen(), ereignisAnfrage(f.typ));
        EXPECT_EQ(t.Verkehr.SatzSoll, f.soll);
        EXPECT_EQ(t.Verkehr.Wiederholungen, 2);
        EXPECT_TRUE(t.Verkehr.AntwortHandler == "IdleTimer_EreignisAbfrageTimer");
        EXPECT_TRUE(t.IdleTimer_Rx.enabled());
        EXPECT_TRUE(t.IdleTimer_EreignisAbfrage.enabled());
        EXPECT_EQ(t.IdleTimer_EreignisAbfrage.interval(), 333);
    }
}

TEST_F(Ereignisabfrage, TheStatusAnswerShowsTheNumberOfEntriesRightAligned)
{
    struct Fall {
        uint8_t anzahl;
        const char* text;
    };
    for (const Fall& f : {Fall{7, "  7"}, Fall{0, "  0"}, Fall{42, " 42"}, Fall{255, "255"}}) {
        t.MenuItem_EreignlogStatusClick();
        u.port.abholen();
        u.empfangen(geraeteRahmen(D0, 0, {f.anzahl}));
        EXPECT_EQ(u.meldungen.letzteMeldung(),
                  std::string("Ereignislog-Status: Anzahl Ereignis-Eintraege=") + f.text);
        EXPECT_FALSE(t.IdleTimer_EreignisAbfrage.enabled());
        EXPECT_EQ(t.Verkehr.SatzSoll, 0);
    }
    const int meldungen = u.meldungen.meldungen();
    u.uhr.advance(2000);
    EXPECT_TRUE(u.port.abholen().empty()) << "nothing repeated, nothing asked next";
    EXPECT_EQ(u.meldungen.meldungen(), meldungen);
    EXPECT_EQ(u.hauptfenster.seite, 5);
}

TEST_F(Ereignisabfrage, ThreeEntriesAreReadOneByOneAndTheEndAnswerHasItsRowToo)
{
    alteZeilen(60);
    ASSERT_EQ(g.RowCount(), 61);
    t.MenuItem_EreignlogEintraegeClick();
    EXPECT_EQ(u.port.abholen(), ereignisAnfrage(D1));
    eintrag(D1, 0);
    EXPECT_EQ(g.RowCount(), 51) << "the first answer clears the window";
    EXPECT_EQ(g.Cells(1, 2), "");
    EXPECT_EQ(g.Cells(4, 0), "Status") << "the titles stay";
    EXPECT_EQ(u.port.abholen(), ereignisAnfrage(D3));
    eintrag(D3, 1);
    EXPECT_EQ(u.port.abholen(), ereignisAnfrage(D3));
    eintrag(D3, 2);
    EXPECT_EQ(u.port.abholen(), ereignisAnfrage(D3));
    EXPECT_EQ(u.meldungen.meldungen(), 0);
    eintrag(D3, 65, 3);

    EXPECT_EQ(u.meldungen.letzteMeldung(), "Ereignislog-Info: Alle Ereigniseintraege uebertragen");
    EXPECT_EQ(t.Ereignisse.EreignisAnzahl, 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(status(k + 1), statusVon(k)) << k;
    EXPECT_EQ(g.Cells(4, 5), "");
    EXPECT_FALSE(t.IdleTimer_EreignisAbfrage.enabled());
    u.uhr.advance(2000);
    EXPECT_TRUE(u.port.abholen().empty());
    EXPECT_EQ(u.meldungen.meldungen(), 1);
    EXPECT_EQ(u.hauptfenster.seite, 5);
}

TEST_F(Ereignisabfrage, TheQueryWithDeletedEntriesAsksForTheNextWithItsOwnType)
{
    t.MenuItem_EreignlogAlleClick();
    EXPECT_EQ(u.port.abholen(), ereignisAnfrage(D9));
    eintrag(D1, 0);
    EXPECT_EQ(u.port.abholen(), ereignisAnfrage(DB));
    eintrag(D2, 1); // a deleted entry
    EXPECT_EQ(u.port.abholen(), ereignisAnfrage(DB));
    eintrag(D3, 65, 2);
    EXPECT_TRUE(u.port.abholen().empty());
    EXPECT_EQ(t.Ereignisse.EreignisAnzahl, 3);
    EXPECT_EQ(status(2), statusVon(1));
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Ereignislog-Info: Alle Ereigniseintraege uebertragen");
}

TEST_F(Ereignisabfrage, TheEntryNumberDecidesRowAndEndOfAFirstAnswer)
{
    struct Fall {
        uint8_t nummer;
        bool zeile;
    };
    // 65 and above end the query; above 193 the answer carries no entry.
    for (const Fall& f :
         {Fall{65, true}, Fall{0x80, true}, Fall{193, true}, Fall{194, false}, Fall{255, false}}) {
        SCOPED_TRACE(int(f.nummer));
        alteZeilen(3);
        t.MenuItem_EreignlogEintraegeClick();
        u.port.abholen();
        eintrag(D1, f.nummer, 0);
        EXPECT_EQ(t.Ereignisse.EreignisAnzahl, f.zeile ? 1 : 0);
        EXPECT_EQ(status(1), f.zeile ? statusVon(0) : "");
        EXPECT_EQ(u.meldungen.letzteMeldung(), "Ereignislog-Info: Keine Ereigniseintraege vorhanden");
        EXPECT_TRUE(u.port.abholen().empty());
        EXPECT_FALSE(t.IdleTimer_EreignisAbfrage.enabled());
    }
}

TEST_F(Ereignisabfrage, ClearingAndResetAreReported)
{
    t.MenuItem_EreignlogLoeschenClick();
    EXPECT_EQ(u.port.abholen(), ereignisAnfrage(D4));
    u.empfangen(geraeteRahmen(D4, 0));
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Ereignislog-Info: Ereignisspeicher geloescht!");

    // After an EEPROM initialisation the device answers the next request
    // with its reset, number 65 in byte 4: the message stays the last one.
    alteZeilen(2);
    for (auto handler :
         {&Terminal::MenuItem_EreignlogStatusClick, &Terminal::MenuItem_EreignlogEintraegeClick,
          &Terminal::MenuItem_EreignlogAlleClick}) {
        u.meldungen.verlauf.clear();
        (t.*handler)();
        u.port.abholen();
        u.empfangen(geraeteRahmen(D5, 65));
        EXPECT_EQ(u.meldungen.letzteMeldung(), "Ereignislog-Info: Ereignisspeicher resetet!");
        EXPECT_EQ(u.meldungen.meldungen(), 1);
        EXPECT_FALSE(t.IdleTimer_EreignisAbfrage.enabled());
        u.uhr.advance(1000);
        EXPECT_TRUE(u.port.abholen().empty());
    }
    EXPECT_EQ(t.Ereignisse.EreignisAnzahl, 2) << "a reset is no entry";
}

TEST_F(Ereignisabfrage, AMissingAnswerIsAskedForTwiceMoreThenTheQueryGivesUp)
{
    ersterEintrag();

    u.uhr.advance(332);
    EXPECT_TRUE(u.port.abholen().empty());
    u.uhr.advance(1);
    EXPECT_EQ(u.port.abholen(), ereignisAnfrage(D3)) << "the same request, unchanged";
    EXPECT_EQ(u.zeilenAnzahl("Ereignis-Abfrage wiederholt!"), 1);
    u.uhr.advance(333);
    EXPECT_EQ(u.port.abholen(), ereignisAnfrage(D3));
    EXPECT_EQ(u.zeilenAnzahl("Ereignis-Abfrage wiederholt!"), 2);
    EXPECT_EQ(u.meldungen.meldungen(), 0);
    u.uhr.advance(333);
    EXPECT_TRUE(u.port.abholen().empty());
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Keine Antwort vom Umrichter");
    EXPECT_EQ(u.zeilenAnzahl("Keine Antwort vom Geraet"), 3);
    EXPECT_EQ(t.Verkehr.SatzSoll, 0);
    EXPECT_EQ(t.Ereignisse.EreignisAnzahl, 1) << "rows read stay";
    EXPECT_EQ(status(1), statusVon(0));
    u.uhr.advance(2000);
    EXPECT_TRUE(u.port.abholen().empty());
    EXPECT_EQ(u.meldungen.meldungen(), 1);
}

TEST_F(Ereignisabfrage, AnAnswerAfterARepetitionGoesOnWithTheQuery)
{
    t.MenuItem_EreignlogEintraegeClick();
    u.port.abholen();
    u.uhr.advance(333);
    EXPECT_EQ(u.port.abholen(), ereignisAnfrage(D1));
    eintrag(D1, 0);
    EXPECT_EQ(u.port.abholen(), ereignisAnfrage(D3));
    EXPECT_EQ(t.Verkehr.Wiederholungen, 2) << "each next request has its own retries";
    eintrag(D3, 65, 1);
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Ereignislog-Info: Alle Ereigniseintraege uebertragen");
}

TEST_F(Ereignisabfrage, SixtyFourAnswersEndTheQueryWithoutAWord)
{
    t.MenuItem_EreignlogEintraegeClick();
    u.port.abholen();
    for (int k = 0; k < 64; ++k) {
        eintrag(k == 0 ? D1 : D3, static_cast<uint8_t>(k));
        EXPECT_EQ(u.port.abholen(), k < 63 ? ereignisAnfrage(D3) : Bytes{}) << k;
    }
    EXPECT_EQ(t.Ereignisse.EreignisAnzahl, 64);
    EXPECT_EQ(g.RowCount(), 65) << "rows are added as entries arrive";
    EXPECT_EQ(status(64), statusVon(63));
    EXPECT_EQ(u.meldungen.meldungen(), 0);
    EXPECT_FALSE(t.IdleTimer_EreignisAbfrage.enabled());
}

TEST_F(Ereignisabfrage, WithoutAPortNothingIsSentAndNothingWaits)
{
    ASSERT_TRUE(u.portWaehlen("OFFLINE"));
    u.meldungen.verlauf.clear();
    t.MenuItem_EreignlogEintraegeClick();
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Port nicht geoeffnet!");
    EXPECT_FALSE(t.IdleTimer_EreignisAbfrage.enabled());
    EXPECT_FALSE(t.Verkehr.AntwortHandler == "IdleTimer_EreignisAbfrageTimer");
    u.uhr.advance(2000);
    EXPECT_EQ(u.meldungen.meldungen(), 1);
}

TEST_F(Ereignisabfrage, AFrameThatIsNoEntryDoesNotDisturbAnEntriesQuery)
{
    ersterEintrag();
    u.uhr.advance(200);
    // A late answer of an earlier request: neither an entry nor its end.
    u.empfangen(geraeteRahmen(0x83, 0, Bytes(40, 0)));
    u.empfangen(geraeteRahmen(D0, 0, {9}));
    EXPECT_TRUE(u.port.abholen().empty());
    EXPECT_EQ(u.meldungen.meldungen(), 0);
    EXPECT_EQ(t.Ereignisse.EreignisAnzahl, 1);
    // The time-out runs as it was: the repetition comes 333 ms after the
    // request, not after the stray frames.
    u.uhr.advance(132);
    EXPECT_TRUE(u.port.abholen().empty());
    u.uhr.advance(1);
    EXPECT_EQ(u.port.abholen(), ereignisAnfrage(D3));
}

// The device takes a repeated request for the next entry as one for the
// entry after. An answer that shows it went past an entry (a higher number,
// or the end while the answer to the first request is still missing) makes
// the query start over; a late copy of an entry it has is passed over. The
// end carries no number: the query waits for the missing answer as long as
// a request with its repetitions would, and then starts over.
TEST_F(Ereignisabfrage, ASkippedEntryMakesTheQueryStartOverALateCopyIsPassedOver)
{
    struct Fall {
        const char* name;
        uint8_t nummer; // answer to the repeated request for entry 1
        int warten;     // ms until the query starts over
    };
    for (const Fall& f : {Fall{"entry 2 instead of 1", 2, 0}, Fall{"the end instead of entry 1", 65, 999}}) {
        SCOPED_TRACE(f.name);
        u.meldungen.verlauf.clear();
        t.Protokoll.Clear();
        ersterEintrag();
        u.uhr.advance(333);
        EXPECT_EQ(u.port.abholen(), ereignisAnfrage(D3));
        eintrag(D3, f.nummer, 2);
        if (f.warten > 0) {
            u.uhr.advance(f.warten - 1);
            EXPECT_TRUE(u.port.abholen().empty()) << "no repetition while answers are due";
            EXPECT_EQ(u.meldungen.meldungen(), 0);
            u.uhr.advance(1);
        }
        EXPECT_EQ(u.port.abholen(), ereignisAnfrage(D1)) << "from the first entry again";
        EXPECT_EQ(u.zeilenAnzahl("Ereigniseintrag fehlt - Abfrage von vorn"), 1);
        EXPECT_EQ(u.meldungen.meldungen(), 0);
        // A late copy of entry 0 from the first walk, then the new walk.
        eintrag(D1, 0);
        EXPECT_EQ(u.port.abholen(), ereignisAnfrage(D3));
        eintrag(D1, 0);
        EXPECT_TRUE(u.port.abholen().empty()) << "a copy of an entry the walk has";
        for (uint8_t k = 1; k <= 2; ++k) {
            eintrag(D3, k);
            EXPECT_EQ(u.port.abholen(), ereignisAnfrage(D3));
        }
        eintrag(D3, 65, 3);
        EXPECT_EQ(u.meldungen.letzteMeldung(), "Ereignislog-Info: Alle Ereigniseintraege uebertragen");
        alleEintraege(4);
    }
}

// A device that answers after the time-out: every request goes out twice
// and each copy moves it on. The end carries no number, so it is believed
// only once every request of the walk has had its answer; an answer thrown
// away on the way (here entry 2's) makes the walk start over instead of
// reporting a log one entry short.
TEST_F(Ereignisabfrage, AnEndIsBelievedOnlyWhenNoAnswerOfTheWalkIsMissing)
{
    for (bool verloren : {true, false}) {
        SCOPED_TRACE(verloren ? "entry 2 lost" : "every answer comes");
        u.meldungen.verlauf.clear();
        t.Protokoll.Clear();
        t.MenuItem_EreignlogEintraegeClick();
        u.port.abholen();
        u.uhr.advance(333);
        EXPECT_EQ(u.port.abholen(), ereignisAnfrage(D1));
        eintrag(D1, 0);
        EXPECT_EQ(u.port.abholen(), ereignisAnfrage(D3));
        eintrag(D1, 0); // the repetition's answer
        u.uhr.advance(333);
        EXPECT_EQ(u.port.abholen(), ereignisAnfrage(D3));
        eintrag(D3, 1);
        EXPECT_EQ(u.port.abholen(), ereignisAnfrage(D3));
        if (!verloren) {
            eintrag(D3, 2); // the repetition's answer: the device went on
            EXPECT_EQ(u.port.abholen(), ereignisAnfrage(D3));
        }
        eintrag(D3, 65, 3);
        EXPECT_EQ(u.meldungen.meldungen(), 0) << "an answer is still due";
        EXPECT_TRUE(t.IdleTimer_EreignisAbfrage.enabled());
        if (verloren) {
            u.uhr.advance(999);
            EXPECT_EQ(u.port.abholen(), ereignisAnfrage(D1));
            EXPECT_EQ(u.zeilenAnzahl("Ereigniseintrag fehlt - Abfrage von vorn"), 1);
            for (uint8_t k = 0; k <= 2; ++k) {
                eintrag(k == 0 ? D1 : D3, k);
                EXPECT_EQ(u.port.abholen(), ereignisAnfrage(D3));
            }
        }
        eintrag(D3, 65, 3);
        EXPECT_EQ(u.meldungen.letzteMeldung(), "Ereignislog-Info: Alle Ereigniseintraege uebertragen");
        EXPECT_EQ(u.meldungen.meldungen(), 1);
        alleEintraege(4);
        EXPECT_FALSE(t.IdleTimer_EreignisAbfrage.enabled());
        EXPECT_TRUE(u.port.abholen().empty());
    }
}

// The answer a repetition brought lands while the program works on the one
// before: the next-entry request leaves it on the line, where the walk takes
// it by its number, instead of throwing it away and starting over.
TEST_F(Ereignisabfrage, TheNextEntryRequestLeavesTheWalksOwnAnswersOnTheLine)
{
    ersterEintrag();
    u.uhr.advance(333);
    EXPECT_EQ(u.port.abholen(), ereignisAnfrage(D3));
    u.port.nachLesen = [this] {
        u.port.nachLesen = nullptr;
        const Bytes zwei = eintragRahmen(D3, 2, test::beispielEintrag(2));
        u.port.eingang.insert(u.port.eingang.end(), zwei.begin(), zwei.end());
    };
    eintrag(D3, 1);
    EXPECT_EQ(u.port.abholen(), ereignisAnfrage(D3));
    u.uhr.advance(20);
    EXPECT_EQ(t.Ereignisse.EreignisAnzahl, 3) << "entry 2 taken from the line";
    EXPECT_EQ(u.port.abholen(), ereignisAnfrage(D3));
    eintrag(D3, 65, 3);
    eintrag(D3, 65, 3);
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Ereignislog-Info: Alle Ereigniseintraege uebertragen");
    EXPECT_EQ(u.zeilenAnzahl("Ereigniseintrag fehlt - Abfrage von vorn"), 0);
    EXPECT_EQ(t.Ereignisse.EreignisAnzahl, 4);
    EXPECT_TRUE(u.port.abholen().empty());
}

// After starting over, what comes before the new walk's first entry is the
// old walk's: an entry other than 0 and an end are passed over, neither
// starting over again nor reporting an empty log.
TEST_F(Ereignisabfrage, TheOldWalksLateAnswersDoNotDisturbTheNewWalk)
{
    ersterEintrag();
    eintrag(D3, 2);
    EXPECT_EQ(u.port.abholen(), ereignisAnfrage(D1));
    eintrag(D3, 3);
    eintrag(D3, 65, 4);
    EXPECT_TRUE(u.port.abholen().empty());
    EXPECT_EQ(u.meldungen.meldungen(), 0);
    for (uint8_t k = 0; k <= 3; ++k) {
        eintrag(k == 0 ? D1 : D3, k);
        EXPECT_EQ(u.port.abholen(), ereignisAnfrage(D3));
    }
    eintrag(D3, 65, 4);
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Ereignislog-Info: Alle Ereigniseintraege uebertragen");
    EXPECT_EQ(u.zeilenAnzahl("Ereigniseintrag fehlt - Abfrage von vorn"), 1);
    EXPECT_EQ(t.Ereignisse.EreignisAnzahl, 5);
}

// Starting over twice is all: the third skipped entry ends the query.
TEST_F(Ereignisabfrage, AQueryStartsOverTwiceAtMost)
{
    t.MenuItem_EreignlogEintraegeClick();
    u.port.abholen();
    for (int walk = 0; walk < 3; ++walk) {
        eintrag(D1, 0);
        EXPECT_EQ(u.port.abholen(), ereignisAnfrage(D3));
        eintrag(D3, 2);
        EXPECT_EQ(u.port.abholen(), walk < 2 ? ereignisAnfrage(D1) : Bytes{}) << walk;
    }
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Keine Antwort vom Umrichter");
    EXPECT_FALSE(t.IdleTimer_EreignisAbfrage.enabled());
    EXPECT_EQ(t.Ereignisse.EreignisAnzahl, 1);
    EXPECT_EQ(status(1), statusVon(0));
}

// Status and clearing take only their own answer: another request's late
// answer neither ends them silently nor counts as done.
TEST_F(Ereignisabfrage, StatusAndClearingWaitForTheirOwnAnswer)
{
    for (auto [handler, typ, text] : {std::tuple{&Terminal::MenuItem_EreignlogStatusClick, D0,
                                                 "Ereignislog-Status: Anzahl Ereignis-Eintraege=  9"},
                                      std::tuple{&Terminal::MenuItem_EreignlogLoeschenClick, D4,
                                                 "Ereignislog-Info: Ereignisspeicher geloescht!"}}) {
        u.meldungen.verlauf.clear();
        (t.*handler)();
        u.port.abholen();
        u.empfangen(geraeteRahmen(0x66, 0, Bytes(8, 0)));
        u.empfangen(geraeteRahmen(typ == D0 ? D4 : D0, 0, {9}));
        EXPECT_TRUE(t.IdleTimer_EreignisAbfrage.enabled());
        EXPECT_EQ(u.meldungen.meldungen(), 0);
        u.empfangen(geraeteRahmen(typ, 0, {9}));
        EXPECT_EQ(u.meldungen.letzteMeldung(), text);
        EXPECT_FALSE(t.IdleTimer_EreignisAbfrage.enabled());
    }
}

TEST_F(Ereignisabfrage, ALaterRequestEndsTheQueryWithoutRepeatingTheOtherRequest)
{
    ersterEintrag();
    // "Messdaten abfragen" installs no step of its own and its answer is a
    // measurement record, which never reaches the event step.
    t.MenuItem_MessdatenRdClick();
    const Bytes messanfrage = u.port.abholen();
    ASSERT_EQ(messanfrage.size(), 6u);
    u.uhr.advance(2000);
    EXPECT_TRUE(u.port.abholen().empty()) << "no repetition of the measurement request";
    EXPECT_EQ(u.meldungen.meldungen(), 0);
    EXPECT_EQ(u.zeilenAnzahl("Ereignis-Abfrage wiederholt!"), 0);
    EXPECT_FALSE(t.IdleTimer_EreignisAbfrage.enabled());
}

TEST_F(Ereignisabfrage, AnswersAfterTheEndChangeNothing)
{
    t.MenuItem_EreignlogStatusClick();
    u.port.abholen();
    u.empfangen(geraeteRahmen(D0, 0, {3}));
    u.empfangen(geraeteRahmen(D0, 0, {4}));
    EXPECT_EQ(u.meldungen.meldungen(), 1);
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Ereignislog-Status: Anzahl Ereignis-Eintraege=  3");

    t.MenuItem_EreignlogEintraegeClick();
    u.port.abholen();
    eintrag(D1, 65, 0);
    eintrag(D3, 1);
    EXPECT_EQ(t.Ereignisse.EreignisAnzahl, 1);
    EXPECT_TRUE(u.port.abholen().empty());
    EXPECT_EQ(u.meldungen.meldungen(), 2);
}

TEST_F(Ereignisabfrage, AShortEntryAnswerLeavesTheWordsItLacksAtZero)
{
    t.MenuItem_EreignlogEintraegeClick();
    u.port.abholen();
    eintrag(D1, 0);
    // Words 0..3 only: the rest of the buffer still holds entry 0.
    Bytes kurz{0x81, 0x0C, 0xC5, 0x4C, 0x60, 0x05, 0x20, 0x05};
    u.empfangen(geraeteRahmen(D3, 1, kurz));
    ASSERT_EQ(t.Ereignisse.EreignisAnzahl, 2);
    EXPECT_EQ(g.Cells(4, 2), "0x0C81");
    EXPECT_EQ(g.Cells(5, 2), "0x0560");
    EXPECT_EQ(g.Cells(7, 2), "0x0000");
    EXPECT_EQ(g.Cells(2, 2), "2008.00.09") << "no year or month in a missing word";
    EXPECT_EQ(g.Cells(1, 2), std::string(16, ' '));
    for (int s = 9; s <= 18; ++s)
        EXPECT_EQ(g.Cells(s, 2), s == 9 || s == 16 ? "0,0" : (s >= 10 && s <= 12 ? "0,000" : "0")) << s;
}

} // namespace
