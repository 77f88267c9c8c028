/*
 * Checks how parameter lines from the memo Parameter2 get into the rows of StringGrid_Par, either
 * the whole section or only its marked lines. Most tests fill rows with gelesen() and the memo
 * with memo(), trigger a menu handler and compare cells, where parameter n sits in row n + 1. The
 * section is given by DateiZeilen, ParameterAnfang and ParameterEnde, which FormCreate() sets to
 * zero, so it has to run before memo(). The tests after the fixture's own cover setting and
 * removing marks, the grid's layout and the state after a start.
 */
#include "parameters/Parametersatz.h"
#include "support/Fakes.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace qxr;

namespace {

// The numbers in a line are raw words, and the attribute places the comma: under 0x8102 the word
// 550 shows as 5,50 and 65535 as 655,35.
const std::string kNennZeile =
    "   P_Nenn          : P_____0 =     550  kW      Atr=0x8102  Min=     0  Max= 65535  Def=   100";

class Uebernahme : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Sets the section markers to zero, so it must come before any call of memo().
        u.t().FormCreate();
        u.hauptfenster.seite = 0; // so that a switch to the parameter page shows
    }

    Parametersatz& p() { return u.t().Parameter; }
    StringGrid& g() { return p().StringGrid_Par; }
    // Column first, then row; row 0 holds the titles.
    const std::string& zelle(int spalte, int zeile) { return g().Cells(spalte, zeile); }

    // Parameter2 holds these lines, all of them the parameter section.
    void memo(const std::vector<std::string>& zeilen)
    {
        u.t().Parameter2.SetLines(zeilen);
        p().DateiZeilen = static_cast<int32_t>(zeilen.size());
        // Both markers are line indices counted from 0, and the end is included: two lines give 0
        // and 1, no lines give 0 and -1.
        p().ParameterAnfang = 0;
        p().ParameterEnde = static_cast<int32_t>(zeilen.size()) - 1;
    }

    // A row as a read from the inverter leaves it.
    void gelesen(int n, const std::string& name, uint16_t wert, const std::string& einheit, uint16_t a,
                 uint16_t min = 0, uint16_t max = 0xFFFF, uint16_t def = 0)
    {
        const int r = n + 1;
        g().SetCells(par::kName, r, name);
        // Cells hold display text, not words: 123 under 0x8101 becomes "12,3". The limits and the
        // default go through the same attribute.
        g().SetCells(par::kWert, r, Wert2Text(wert, a));
        g().SetCells(par::kEinheit, r, einheit);
        g().SetCells(par::kMinimal, r, Wert2Text(min, a));
        g().SetCells(par::kMaximal, r, Wert2Text(max, a));
        g().SetCells(par::kDefault, r, Wert2Text(def, a));
        g().SetCells(par::kAttribut, r, Attribut2Text(a));
        // Starting from "0" lets a test see which rows a takeover has marked. The three older
        // values stay as they were.
        g().SetCells(par::kMarke, r, "0");
    }

    // Returns copies of all the cells, so a row captured before a takeover can be compared with
    // the same row after it.
    std::vector<std::string> zeilenVon(int zeile)
    {
        std::vector<std::string> z;
        for (int s = 0; s < par::kSpalten; ++s)
            z.push_back(zelle(s, zeile));
        return z;
    }

    test::TerminalUmgebung u;
};

TEST_F(Uebernahme, FileLineIntoAnEmptyGridFillsTheWholeRow)
{
    // The three leading blanks give way to " * ", so the mark lands in the second character and
    // the rest keeps its columns.
    memo({"<Parameter>", " * " + kNennZeile.substr(3), "</Parameter>"});
    // Narrows the section that memo() has set, so that the two tag lines lie outside it.
    p().ParameterAnfang = 1;
    p().ParameterEnde = 1;
    u.t().MenuItem_DatenUebernehmenClick();

    const std::vector<std::string> erwartet = {"",       "1",    "P_Nenn          ", "5,50", "kW    ", "0,00",
                                               "655,35", "1,00", "0x8102",           "",     "",       ""};
    EXPECT_EQ(zeilenVon(1), erwartet);
    EXPECT_EQ(u.t().Parameter2.Zeile(1), kNennZeile); // its mark is gone
    EXPECT_EQ(u.hauptfenster.seitenwechsel, std::vector<int>{1});
    // A one-line section does not count as a change of the set.
    EXPECT_FALSE(p().ParameterChanged());
}

TEST_F(Uebernahme, IntoARowReadFromTheInverterOnlyTheValueChanges)
{
    // One decimal in the grid against two in the line: the word 550 must become "55,0" here, not
    // "5,50".
    gelesen(0, "Nennleistung    ", 123, "kW    ", 0x8101, 0, 1000, 100);
    const auto vorher = zeilenVon(1);
    // The second line makes the section longer than one line; with a single line the set would not
    // count as changed.
    memo({kNennZeile, "   Zweite: P_____1 = 1"});
    u.t().MenuItem_DatenUebernehmenClick();

    auto erwartet = vorher;
    erwartet[par::kWert] = "55,0"; // the grid's attribute, not the line's
    erwartet[par::kMarke] = "1";
    // The replaced value moves into the first of the older-value columns.
    erwartet[par::kWertM1] = "12,3";
    EXPECT_EQ(zeilenVon(1), erwartet);
    EXPECT_TRUE(p().ParameterChanged());
}

TEST_F(Uebernahme, BitLinesSetOrClearOneBit)
{
    struct Fall {
        uint16_t vorher;
        int wert;
        const char* nachher;
    };
    // B5 addresses bit 5, which is 0x0020. A 1 turns 0x0001 into 0x0021 and a 0 turns 0x0021 back
    // into 0x0001, while bit 0 stays. The 7 counts as set like a 1 and does not spill into other
    // bits.
    const Fall faelle[] = {
        {0x0001, 1, "0x0021"}, {0x0001, 0, "0x0001"}, {0x0021, 0, "0x0001"}, {0x0021, 7, "0x0021"}};
    for (const auto& f : faelle) {
        // Refilled for each case, so that neither the value nor the mark of the case before
        // carries over.
        gelesen(103, "Invertierungen  ", f.vorher, "      ", 0xA100);
        memo({"   Invert.Tuerrel.: B5P103 =       " + std::to_string(f.wert) + " "});
        u.t().MenuItem_DatenUebernehmenClick();
        EXPECT_EQ(zelle(par::kWert, 104), f.nachher) << f.vorher << " " << f.wert;
        EXPECT_EQ(zelle(par::kName, 104), "Invertierungen  ");
        // The mark is set even when the bit already had the wanted state, as in the second and
        // third uses of an unchanged word.
        EXPECT_EQ(zelle(par::kMarke, 104), "1");
    }
}

TEST_F(Uebernahme, RowsWithoutAttributeGetTheDefaults)
{
    // None of these rows has an attribute yet and no line brings one, so the form of the value
    // depends on the line alone.
    memo({"   Bit: B5P10 = 1 ", "   Minus: P___11 = -5 V", "   Plus: P___12 = 5 V", "   Gross: BZP13 = 1"});
    g().SetCells(par::kName, 11, "alt");
    u.t().MenuItem_DatenUebernehmenClick();

    // Bit line: hexadecimal, the name stays, the unit comes from the line.
    EXPECT_EQ(zelle(par::kWert, 11), "0x0020");
    EXPECT_EQ(zelle(par::kName, 11), "alt");
    EXPECT_EQ(zelle(par::kEinheit, 11), "      ");
    EXPECT_EQ(zelle(par::kAttribut, 11), "");
    // Negative value: signed integer; no "Atr" item, so no attribute cell.
    EXPECT_EQ(zelle(par::kWert, 12), "-5");
    // Names are padded to 16 characters and units to 6, so comparisons must include the trailing
    // blanks.
    EXPECT_EQ(zelle(par::kName, 12), "Minus           ");
    EXPECT_EQ(zelle(par::kEinheit, 12), "V     ");
    EXPECT_EQ(zelle(par::kAttribut, 12), "");
    EXPECT_EQ(zelle(par::kWert, 13), "5");
    // Bit "Z" (35) lies outside the word: the word is left as it was.
    EXPECT_EQ(zelle(par::kWert, 14), "0x0000");
    // Row 14 is marked as well, although its bit was out of range and its word stayed 0.
    for (int r : {11, 12, 13, 14})
        EXPECT_EQ(zelle(par::kMarke, r), "1") << r;
}

TEST_F(Uebernahme, MissingLimitsLeaveTheirCells)
{
    g().SetCells(par::kMinimal, 6, "alt");
    g().SetCells(par::kDefault, 6, "alt");
    // Attribute 0x8901 means signed with one decimal here: -12 becomes "-1,2" and 200 becomes
    // "20,0". Min and Def are left out on purpose, and "alt" shows that their cells are not
    // cleared.
    memo({"   Teil: P____5 =     -12  mm      Atr=0x8901  Max=   200"});
    u.t().MenuItem_DatenUebernehmenClick();
    EXPECT_EQ(zelle(par::kWert, 6), "-1,2");
    EXPECT_EQ(zelle(par::kMinimal, 6), "alt");
    EXPECT_EQ(zelle(par::kMaximal, 6), "20,0");
    EXPECT_EQ(zelle(par::kDefault, 6), "alt");
    EXPECT_EQ(zelle(par::kAttribut, 6), "0x8901");
}

TEST_F(Uebernahme, ARowNeverFilledComesBackEmptyButWithItsAttribute)
{
    // Under attribute 0x0000 the word 0 is shown as an empty cell, yet the line still counts as
    // taken and sets the row's mark.
    memo({"                   : P____9 =       0          Atr=0x0000  Min=     0  Max=     0  Def=     0"});
    u.t().MenuItem_DatenUebernehmenClick();
    EXPECT_EQ(zelle(par::kWert, 10), "");
    EXPECT_EQ(zelle(par::kAttribut, 10), "0x0000");
    EXPECT_EQ(zelle(par::kMarke, 10), "1");
}

TEST_F(Uebernahme, TwoLinesForOneParameterBothCountTheLaterWins)
{
    gelesen(2, "Drei            ", 7, "      ", 0x8100);
    // Lines are taken in memo order and each one shifts the older values by a column: after the
    // first, 7 is in M1; after the second, 1 is in M1 and 7 in M2.
    memo({"   Drei: P_2 = 1", "   Drei: P_2 = 2"});
    u.t().MenuItem_DatenUebernehmenClick();
    EXPECT_EQ(zelle(par::kWert, 3), "2");
    EXPECT_EQ(zelle(par::kWertM1, 3), "1");
    EXPECT_EQ(zelle(par::kWertM2, 3), "7");
    EXPECT_EQ(zelle(par::kWertM3, 3), "");
}

TEST_F(Uebernahme, MarkedOnlyTakesTheMarkedLines)
{
    for (int n : {0, 1, 2, 3})
        gelesen(n, "P               ", 0, "      ", 0x8100);
    // A star counts in the first character, or in the second after a blank. In the last line it
    // follows "<", so that line is not taken.
    memo({" * a: P_0 = 10", "   b: P_1 = 11", "*  c: P_2 = 12", "<*d: P_3 = 13"});
    u.t().MenuItem_DatenSelUbnClick();
    EXPECT_EQ(zelle(par::kWert, 1), "10");
    EXPECT_EQ(zelle(par::kWert, 2), "0");
    EXPECT_EQ(zelle(par::kWert, 3), "12");
    EXPECT_EQ(zelle(par::kWert, 4), "0");
    EXPECT_EQ(zelle(par::kMarke, 2), "0");
    EXPECT_EQ(u.t().Parameter2.Zeile(0), "   a: P_0 = 10");
    EXPECT_EQ(u.t().Parameter2.Zeile(2), "*  c: P_2 = 12"); // only a mark in character 2 is removed
    EXPECT_EQ(u.t().Parameter2.Zeile(3), "<*d: P_3 = 13");
}

TEST_F(Uebernahme, NothingMarkedChangesNothingButThePage)
{
    for (int n : {0, 1})
        gelesen(n, "P               ", 3, "      ", 0x8100);
    memo({"   a: P_0 = 10", "   b: P_1 = 11"});
    u.t().MenuItem_DatenSelUbnClick();
    EXPECT_EQ(zelle(par::kWert, 1), "3");
    EXPECT_EQ(zelle(par::kWert, 2), "3");
    // Still empty, so the 3 was not merely written over itself, which would have shifted it into
    // this column.
    EXPECT_EQ(zelle(par::kWertM1, 1), "");
    EXPECT_EQ(u.hauptfenster.seitenwechsel, std::vector<int>{1});
}

TEST_F(Uebernahme, EmptyMemoOnlySwitchesThePage)
{
    u.t().MenuItem_DatenUebernehmenClick();
    EXPECT_FALSE(p().ParameterChanged());
    EXPECT_EQ(u.hauptfenster.seitenwechsel, std::vector<int>{1});
    // Empty rather than "0": no row has been touched at all.
    for (int r = 1; r <= par::kAnzahl; ++r)
        ASSERT_EQ(zelle(par::kMarke, r), "") << r;
}

TEST_F(Uebernahme, LinesItCannotReadAreSkippedAndKeepTheirMark)
{
    // In turn: a number above the highest, 127; one too large for 32 bits; no P; no equals sign;
    // an unmarked stub; a mark with nothing behind it; and a good line with a trailing remark, the
    // only one to be taken.
    memo({" * x: P_128 = 1", " * x: P_99999999999 = 1", " * x: Q_5 = 1", " * ohne Gleichheitszeichen P_5",
          "P0=", " *", " * x: P_5 = 1 // ok"});
    u.t().MenuItem_DatenSelUbnClick();
    EXPECT_EQ(u.t().Parameter2.Zeile(0), " * x: P_128 = 1");
    EXPECT_EQ(u.t().Parameter2.Zeile(3), " * ohne Gleichheitszeichen P_5");
    EXPECT_EQ(u.t().Parameter2.Zeile(6), "   x: P_5 = 1 // ok");
    int markiert = 0;
    // Adds one for each marked row. A total of 1 proves that no unreadable line ended up in some
    // other row.
    for (int r = 1; r <= par::kAnzahl; ++r)
        markiert += zelle(par::kMarke, r) == "1";
    EXPECT_EQ(markiert, 1);
    EXPECT_EQ(zelle(par::kWert, 6), "1");
}

TEST_F(Uebernahme, SectionMarkersBeyondTheMemoAreHarmless)
{
    memo({"   a: P_0 = 10"});
    for (auto [anfang, ende] : {std::pair{-5, 3}, {0, INT32_MAX}, {INT32_MIN, INT32_MAX}, {7, 2}}) {
        p().ParameterAnfang = anfang;
        p().ParameterEnde = ende;
        u.t().MenuItem_DatenUebernehmenClick();
    }
    EXPECT_EQ(zelle(par::kWert, 1), "10");
}

TEST_F(Uebernahme, JunkNeverCrashes)
{
    // The fixed seed gives the same sequence on each run, so a crash can be repeated.
    std::mt19937 zufall(20130517);
    // Pieces of real lines carry the junk further into the parsing than random bytes alone would.
    // The NUL needs the count constructor, because a literal "\0" would give an empty string.
    const std::string bausteine[] = {"P",  "_",  "B",    "=",    ":", "//",  " ",    "*",
                                     "-",  "0x", "Atr=", "Min=", "9", "127", "\xFF", std::string(1, '\0'),
                                     "\r", "<",  "Z"};
    for (int runde = 0; runde < 300; ++runde) {
        std::vector<std::string> zeilen;
        for (int z = 0; z < 20; ++z) {
            std::string zeile;
            // 0 to 29 pieces; 0 leaves an empty line.
            const int teile = static_cast<int>(zufall() % 30);
            for (int t = 0; t < teile; ++t) {
                if (zufall() % 3 == 0)
                    zeile += static_cast<char>(zufall() % 256);
                else
                    zeile += bausteine[zufall() % std::size(bausteine)];
            }
            zeilen.push_back(zeile);
        }
        memo(zeilen);
        // Grid and older values are not reset between rounds, so later rounds also meet whatever
        // earlier ones left in the cells.
        u.t().MenuItem_DatenUebernehmenClick();
        u.t().MenuItem_DatenSelUbnClick();
    }
    SUCCEED();
}

TEST(Parameter2Marken, ToggleOnlyInsideALoadedSection)
{
    test::TerminalUmgebung u;
    Parametersatz& p = u.t().Parameter;
    u.t().Parameter2.SetLines({"<Parameter>", "   a: P_0 = 1", "x!b", "</Parameter>"});

    // DateiZeilen is still 0 at this point, which blocks the toggle although the line exists.
    p.Parameter2ZeileToggle(1); // nothing loaded
    EXPECT_EQ(u.t().Parameter2.Zeile(1), "   a: P_0 = 1");

    p.DateiZeilen = 4;
    p.ParameterAnfang = 1;
    p.ParameterEnde = 2;
    p.Parameter2DblClick(0); // the tag line lies outside
    EXPECT_EQ(u.t().Parameter2.Zeile(0), "<Parameter>");
    // A double click and the blank key both toggle, so the mark set here is removed again by the
    // key below; another key such as 'x' changes nothing.
    p.Parameter2DblClick(1);
    EXPECT_EQ(u.t().Parameter2.Zeile(1), " * a: P_0 = 1");
    p.Parameter2KeyPress('x', 1);
    EXPECT_EQ(u.t().Parameter2.Zeile(1), " * a: P_0 = 1");
    p.Parameter2KeyPress(' ', 1);
    EXPECT_EQ(u.t().Parameter2.Zeile(1), "   a: P_0 = 1");
    p.Parameter2ZeileToggle(2); // neither blank nor "*"
    EXPECT_EQ(u.t().Parameter2.Zeile(2), "x!b");
    p.Parameter2ZeileToggle(3);
    EXPECT_EQ(u.t().Parameter2.Zeile(3), "</Parameter>");

    // Removing a mark is bound to the memo only, whereas toggling is bound to the section as well.
    u.t().Parameter2.Put(3, " * x");
    p.Parameter2ZeileMarkOff(3); // outside the section, inside the memo
    EXPECT_EQ(u.t().Parameter2.Zeile(3), "   x");
    // 4 is one past the last line and -1 one before the first; neither may add a line.
    p.Parameter2ZeileMarkOff(4);
    p.Parameter2ZeileMarkOff(-1);
    EXPECT_EQ(u.t().Parameter2.Count(), 4);
}

TEST(Parametersatz, MarkAllAndNoneCoverEveryRow)
{
    test::TerminalUmgebung u;
    StringGrid& g = u.t().Parameter.StringGrid_Par;
    u.t().MenuItem_MarkResClick();
    u.t().MenuItem_MarkiereClick();
    for (int r = 1; r <= par::kAnzahl; ++r)
        ASSERT_EQ(g.Cells(par::kMarke, r), "1") << r;
    // The title of the mark column must survive, so marking has to start at row 1.
    EXPECT_EQ(g.Cells(par::kMarke, 0), "*");
    u.t().MenuItem_MarkResClick();
    for (int r = 1; r <= par::kAnzahl; ++r)
        ASSERT_EQ(g.Cells(par::kMarke, r), "0") << r;
}

TEST(Parametersatz, GridLayoutAndRowNumbers)
{
    test::TerminalUmgebung u;
    Parametersatz& p = u.t().Parameter;
    StringGrid& g = p.StringGrid_Par;
    EXPECT_EQ(g.ColCount(), 12);
    // One title row and 128 parameters, numbered 0 to 127.
    EXPECT_EQ(g.RowCount(), 129);
    const char* titel[] = {"",        "*",       "Bezeichnung", "Wert",    "Einheit", "Minimal",
                           "Maximal", "Default", "Attribut",    "Wert_M1", "Wert_M2", "Wert_M3"};
    for (int s = 0; s < 12; ++s)
        EXPECT_EQ(g.Cells(s, 0), titel[s]);
    // The titles alone do not count as content.
    EXPECT_FALSE(p.InhaltGeschrieben());

    // An empty attribute cell is reported as not ok and still reads as 0, so callers can tell it
    // from a real 0 only by ok.
    EXPECT_FALSE(p.ZeilenAttribut(1).ok);
    EXPECT_EQ(p.Attribut(1), 0);
    g.SetCells(par::kAttribut, 1, "0x8902");
    g.SetCells(par::kWert, 1, "-0,05");
    g.SetCells(par::kMinimal, 1, "abc");
    EXPECT_TRUE(p.InhaltGeschrieben());
    EXPECT_TRUE(p.ZeilenAttribut(1).ok);
    EXPECT_EQ(p.Attribut(1), 0x8902);
    // Two decimals make "-0,05" the number -5, kept as a 16-bit word: 65536 - 5 = 0xFFFB.
    EXPECT_EQ(p.ZellenWert(par::kWert, 1).wert, 0xFFFB);
    EXPECT_FALSE(p.ZellenWert(par::kMinimal, 1).ok);
    g.SetCells(par::kAttribut, 1, "8902"); // not "0x..."
    EXPECT_EQ(p.Attribut(1), 0);
    EXPECT_EQ(p.ZellenWert(par::kWert, 1).wert, 0); // no decimals under attribute 0: ",05" is cut
}

TEST(Parametersatz, StartClearsTheChangedStateAndTheMarkers)
{
    test::TerminalUmgebung u;
    Parametersatz& p = u.t().Parameter;
    // Everything that FormCreate() has to clear is first given a value other than its start value.
    p.ParameterChangedOnn();
    p.DateiZeilen = 3;
    p.ParameterAnfang = 1;
    p.ParameterEnde = 2;
    u.t().FormCreate();
    EXPECT_FALSE(p.ParameterChanged());
    EXPECT_EQ(p.DateiZeilen, 0);
    EXPECT_EQ(p.ParameterAnfang, 0);
    EXPECT_EQ(p.ParameterEnde, 0);
}

} // namespace
