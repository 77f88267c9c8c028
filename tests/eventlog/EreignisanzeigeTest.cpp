// The texts of the event grid and the decoded view of one of its rows.
#include "eventlog/EreignisHilfen.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace qxr;

namespace {

using Zeilen = std::vector<std::string>;

// An entry from the day a heat sink ran hot: 9 March 2012, 19:05.
const EreignisEintrag kHeiss = {
    0x0C81, // Fehler-PIC, Fahrt gestartet, Konstantfahrt
    0x4CC5, // day 9, 19:05
    0x0560, 0x0520,
    0x4A00, // Temperatur IGBT
    0x43C1, // 2012, March; outputs 0, 6, 7
    125,    3200,   1600, 0xFB50, 1450, 0xFFEC, 380, 245, 400, 65535,
};

// Fixture for the grid and its decoded view. No port is opened here; entries are put into the grid
// directly instead of arriving as answers.
struct Ereignisgrid : ::testing::Test {
    test::TerminalUmgebung u;
    // Each reference below is bound through the member declared before it, so the order of these
    // four declarations must stay.
    Terminal& t = u.t();
    Ereignisanzeige& a = t.Ereignisse;
    StringGrid& g = a.StringGrid_Ereignis;

    void SetUp() override { t.FormCreate(); }

    // Appending comes first because EintragSchreiben is given no row: the entry goes into the row
    // just counted. If appending fails, the ASSERT leaves only this helper; the write is skipped
    // and the calling test runs on.
    void anfuegen(const EreignisEintrag& e)
    {
        ASSERT_TRUE(a.ZeileAnfuegen());
        a.EintragSchreiben(e);
    }
    // The texts of row r without the fixed column 0, so element s - 1 of the result is column s of
    // the grid.
    Zeilen zeile(int r) const
    {
        Zeilen z;
        for (int s = 1; s < g.ColCount(); ++s)
            z.push_back(g.Cells(s, r));
        return z;
    }
};

TEST_F(Ereignisgrid, TheGridStartsWithItsTitlesAndFiftyEmptyRows)
{
    // Column 0 is the fixed one, which leaves 18 columns of text; row 0 holds the titles, which
    // leaves 50 rows for entries.
    EXPECT_EQ(g.ColCount(), 19);
    EXPECT_EQ(g.RowCount(), 51);
    EXPECT_EQ(a.EreignisAnzahl, 0);
    // "Zeit" stands twice: column 3 is the time of day, column 9 the travel time. The a-umlaut is
    // the single byte E4, not a UTF-8 sequence.
    const Zeilen titel = {"Fehler",   "Datum",       "Zeit",  "Status",  "Kommando", "Startkom.",
                          "Err/Stat", "Ausg\xE4nge", "Zeit",  "Strecke", "v_Ref",    "v_Ist",
                          "Drehzahl", "Moment",      "U_Mot", "I_Mot",   "U_Netz",   "U_ZK"};
    EXPECT_EQ(zeile(0), titel);
}

TEST_F(Ereignisgrid, AnEntryBecomesItsRowOfTexts)
{
    anfuegen(kHeiss);
    // Signed and unsigned words are told apart: 0xFB50 is -1200 and shows as -1,200 with three
    // decimals, 0xFFEC shows as -20, but 0xFFFF in the last word stays 65535. 125 and 245 get one
    // decimal.
    const Zeilen erwartet = {"Temperatur IGBT ",
                             "2012.03.09",
                             "19:05",
                             "0x0C81",
                             "0x0560",
                             "0x0520",
                             "0x4A00",
                             "0x43C1",
                             "12,5",
                             "3,200",
                             "1,600",
                             "-1,200",
                             "1450",
                             "-20",
                             "380",
                             "24,5",
                             "400",
                             "65535"};
    EXPECT_EQ(zeile(1), erwartet);
    EXPECT_EQ(g.Cells(0, 1), "") << "the fixed column shows the row number by itself";
}

TEST_F(Ereignisgrid, DateAndTimeHaveTwoDigitsEach)
{
    struct Fall {
        uint16_t zeit;
        uint16_t ausgaenge;
        const char* datum;
        const char* uhrzeit;
    };
    // The time word holds day, hour and minute in 5, 5 and 6 bits: 0x4CC5 gives 9, 19 and 5. The
    // high byte of the outputs word holds the year since 2008 and the month: 0x43 gives 4 + 8 = 12
    // and 3. Values no calendar has, such as month 15 or minute 63, are shown as they are.
    const Fall faelle[] = {
        {0x4CC5, 0x4300, "2012.03.09", "19:05"}, // bytes 8, 7 = 4C C5; byte 16 = 43
        {0x0000, 0x0000, "2008.00.00", "00:00"},
        {0xFFFF, 0xFFFF, "2023.15.31", "31:63"}, // every field at its largest
        {0x0841, 0xF1FF, "2023.01.01", "01:01"},
        {0x5A8A, 0x5C00, "2013.12.11", "10:10"},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(EreignisDatum2Text(f.zeit, f.ausgaenge), f.datum) << std::hex << f.zeit;
        EXPECT_EQ(EreignisZeit2Text(f.zeit), f.uhrzeit) << std::hex << f.zeit;
    }
}

TEST_F(Ereignisgrid, TheErrorColumnHoldsSixteenCharactersForEveryCode)
{
    struct Fall {
        uint8_t code;
        const char* text;
    };
    for (const Fall& f :
         {Fall{0x00, "                "}, Fall{0x11, "PIC nicht bereit"}, Fall{0x40, "Leistungsteil   "},
          Fall{0x2A, "Fehler 0x2A     "}, Fall{0x80, "Fehler 0x80     "}, Fall{0xFF, "Fehler 0xFF     "}}) {
        EreignisEintrag e = kHeiss;
        // The code is the high byte of the word; the 0x13 in the low byte must not show in the
        // text.
        e[eintragwort::Fehler] = static_cast<uint16_t>(f.code << 8 | 0x13);
        anfuegen(e);
        EXPECT_EQ(g.Cells(1, a.EreignisAnzahl), f.text) << int(f.code);
    }
}

TEST_F(Ereignisgrid, ClearingTheWindowEmptiesEveryRowButKeepsTheTitles)
{
    u.hauptfenster.seite = 1;
    // Ten entries more than the 50 empty rows, so that clearing has to shrink the grid as well as
    // empty it.
    for (int k = 0; k < 60; ++k)
        anfuegen(kHeiss);
    EXPECT_EQ(g.RowCount(), 61);
    t.MenuItem_EreignislogFensterClrClick();
    EXPECT_EQ(u.hauptfenster.seite, 5);
    EXPECT_EQ(g.RowCount(), 51);
    EXPECT_EQ(a.EreignisAnzahl, 0);
    for (int r = 1; r < g.RowCount(); ++r)
        for (int s = 0; s < g.ColCount(); ++s)
            ASSERT_EQ(g.Cells(s, r), "") << s << "/" << r;
    EXPECT_EQ(g.Cells(1, 0), "Fehler");
    anfuegen(kHeiss);
    EXPECT_EQ(g.Cells(4, 1), "0x0C81") << "the next entry goes into row 1";
}

TEST_F(Ereignisgrid, TheDecodedViewNamesEveryWordOfTheRow)
{
    anfuegen(kHeiss);
    anfuegen(kHeiss);
    // The second of two equal entries is chosen, so only the caption tells which row was decoded.
    a.Row = 2;
    a.StringGrid_EreignisDblClick();
    // Values are right-aligned to eight characters before their unit; the words from status to
    // outputs become the names of their set bits.
    const Zeilen erwartet = {
        "Fehler: Temperatur des Leistungsteiles zu gross         ",
        "Datum : 2012.03.09   19:05",
        "",
        "Status     : Fehler-PIC; Fahrt gestartet; Konstantfahrt    ",
        "Kommando   : Freigabe; Richtung_Auf; v0; v2; ",
        "Start-Komm.: Freigabe; v0; v2; ",
        "Ausgaenge  : Schuetz-Relais; Brems-Relais; Tuer-Relais; ",
        "",
        "Fahrzeit   :    12,5 s   ",
        "Fahrstrecke:   3,200 m   ",
        "v_Ref      :   1,600 m/s ",
        "v_Ist      :  -1,200 m/s ",
        "n_Mot      :    1450 rpm ",
        "Moment     :     -20 %   ",
        "U_Mot      :     380 V   ",
        "I_Mot      :    24,5 A   ",
        "U_Netz     :     400 V   ",
        "U_ZK       :   65535 V   ",
    };
    EXPECT_EQ(t.EreignisDekodiert.Lines(), erwartet);
    EXPECT_EQ(u.dekodierfenster.captions, Zeilen{"Ereignis: 2"});
}

TEST_F(Ereignisgrid, TheDecodedViewReadsTheCellsAsTheyStand)
{
    // Rows read from a file hold whatever the file held: decimal words,
    // unreadable texts (as 0), long values (not cut).
    ASSERT_TRUE(a.ZeileAnfuegen());
    // Decimal 129 is 0x81, the status of kHeiss without its 0x0C00, so "Konstantfahrt" is missing
    // below. "kaputt" counts as 0 and names no bits. The empty distance leaves eight blanks, and
    // the nine digits of v_Ref push their unit one place to the right.
    const Zeilen zellen = {
        "k.Antwort v.PIC ", "2013.05.17", "08:15", "129", "0x0020", "kaputt", "0x1200", "1", "1,0", "",
        "123456789",        "0",          "0",     "0",   "0",      "0",      "0",      "0"};
    for (int s = 1; s <= 18; ++s)
        g.SetCells(s, 1, zellen[static_cast<size_t>(s - 1)]);
    a.Row = 1;
    a.StringGrid_EreignisDblClick();
    const Zeilen& m = t.EreignisDekodiert.Lines();
    // Must stop the test on a wrong size, since the lines below index into m.
    ASSERT_EQ(m.size(), 18u);
    EXPECT_EQ(m[0], "Fehler: keine Antwort vom Steuerprozessor (PIC)         ");
    EXPECT_EQ(m[1], "Datum : 2013.05.17   08:15");
    EXPECT_EQ(m[3], "Status     : Fehler-PIC; Fahrt gestartet;    ");
    EXPECT_EQ(m[4], "Kommando   : Freigabe; ");
    EXPECT_EQ(m[5], "Start-Komm.: ");
    EXPECT_EQ(m[6], "Ausgaenge  : Schuetz-Relais; ");
    EXPECT_EQ(m[8], "Fahrzeit   :     1,0 s   ");
    EXPECT_EQ(m[9], "Fahrstrecke:         m   ");
    EXPECT_EQ(m[10], "v_Ref      :123456789 m/s ");
}

TEST_F(Ereignisgrid, RowsWithoutAnEntryShowNothing)
{
    anfuegen(kHeiss);
    ASSERT_TRUE(a.ZeileAnfuegen());
    g.SetCells(1, 2, "Geraetetyp: QXR-4011 11kW"); // a text row of a file
    // A marker line: if it is still there alone, the view was neither filled nor cleared.
    t.EreignisDekodiert.Add("vorher");
    // In turn the titles, the text row, two rows never filled, the first row past the end of the
    // 51, and a negative row.
    for (int r : {0, 2, 3, 50, 51, -1}) {
        a.Row = r;
        a.StringGrid_EreignisDblClick();
        EXPECT_EQ(t.EreignisDekodiert.Lines(), Zeilen{"vorher"}) << r;
    }
    EXPECT_TRUE(u.dekodierfenster.captions.empty());
}

TEST_F(Ereignisgrid, EnterShowsTheDecodedViewOtherKeysDoNot)
{
    anfuegen(kHeiss);
    a.Row = 1;
    // Line feed (10) is among the keys that do nothing; only carriage return (13) counts as Enter.
    for (char taste : {'a', ' ', char(27), char(10)}) {
        a.StringGrid_EreignisKeyPress(taste);
        EXPECT_TRUE(u.dekodierfenster.captions.empty()) << int(taste);
    }
    char enter = 13;
    a.StringGrid_EreignisKeyPress(enter);
    EXPECT_EQ(u.dekodierfenster.captions, Zeilen{"Ereignis: 1"});
    EXPECT_EQ(t.EreignisDekodiert.Count(), 18);
}

TEST_F(Ereignisgrid, TheGridCountsAtMostWhatItsCounterHolds)
{
    // Fills the grid to its limit, one row per pass; the first 50 use the empty rows that are
    // already there.
    for (int r = 1; r <= Ereignisanzeige::kZeilenMax; ++r)
        ASSERT_TRUE(a.ZeileAnfuegen());
    EXPECT_EQ(a.EreignisAnzahl, 65535);
    // One row more is refused and the count stays at 65535; a 16-bit counter would otherwise wrap
    // to 0.
    EXPECT_FALSE(a.ZeileAnfuegen());
    EXPECT_EQ(a.EreignisAnzahl, 65535);
    // The title row comes on top of the 65535 counted ones.
    EXPECT_EQ(g.RowCount(), 65536);
}

} // namespace
