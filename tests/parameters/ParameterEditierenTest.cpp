/*
 * Plays the events a grid sends while a user edits a parameter value, and checks what ends up in
 * the cell, the history, the messages and on the port. The order matters:
 * StringGrid_ParGetEditText takes the old text, StringGrid_ParKeyPress notes that something was
 * typed, and StringGrid_ParEditingDone checks the new text and either writes it at once or puts
 * the old one back. WertEditiert links these steps: without a counted key the last one does
 * nothing. An accepted value marks the row until the inverter confirms it.
 */
#include "parameters/ParameterHilfen.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace qxr;
using test::parameterZeile;
using test::Schreibvorgang;

namespace {

class Editieren : public ::testing::Test {
protected:
    void SetUp() override
    {
        u.mitOffenemPort();
        test::bereicheOffen(u.t());
    }

    ParameterEditieren& e() { return u.t().Editieren; }
    StringGrid& g() { return u.t().Parameter.StringGrid_Par; }
    const std::string& zelle(int spalte, int zeile) { return g().Cells(spalte, zeile); }

    // What the grid does when the user types text into the value cell of
    // row r and leaves it: editor opens, keys, the text lands, editing ends.
    void tippen(int r, const std::string& text)
    {
        e().StringGrid_ParGetEditText(r);
        for (char c : text)
            e().StringGrid_ParKeyPress(par::kWert, r, c);
        // Without any key the edit would not count as one, and an emptied cell would never be
        // checked.
        if (text.empty())
            e().StringGrid_ParKeyPress(par::kWert, r, '\b'); // cleared with backspace
        g().SetCells(par::kWert, r, text);
        // The second argument says that the grid is visible; with false the edit is left
        // unchecked.
        e().StringGrid_ParEditingDone(r, true);
    }

    // Fetching empties the port, so each call sees only the writes since the last one.
    std::vector<Schreibvorgang> geschrieben() { return test::schreibvorgaenge(u.port.abholen()); }

    test::TerminalUmgebung u;
};

struct Fall {
    const char* name;
    uint16_t attribut; // 0: the attribute cell stays empty
    uint16_t wert, minimal, maximal;
    const char* getippt;
    const char* meldung; // "" when accepted
    const char* zelle;   // value cell afterwards
    // Without a value, nothing may reach the port.
    std::optional<uint16_t> gesendet;
};

TEST_F(Editieren, ValueIsCheckedNormalisedAndWrittenAtOnce)
{
    // Words 500 and 1230 with attribute 0x8102 read "5,00" and "12,30". Surplus decimals are cut,
    // not rounded: 12,345 gives 1234. The limit 0xFF9C is -100 in a signed row, so -5 passes as
    // 0xFFFB and -101 does not. Cut to 16 bits, 70000 would become 4464, 655,36 would become 0 and
    // 0xFFFFFFFF would become 0xFFFF, all within their limits, so the range has to be checked on
    // the full number.
    const Fall faelle[] = {
        {"two decimals", 0x8102, 500, 0, 10000, "12,3", "", "12,30", 1230},
        {"decimals beyond the attribute are cut", 0x8102, 500, 0, 10000, "12,345", "", "12,34", 1234},
        {"point as separator", 0x8102, 500, 0, 10000, " 1.5 ", "", "1,50", 150},
        {"above maximum", 0x8102, 500, 0, 10000, "200", "Fehler: Bereichsfehler!", "5,00", std::nullopt},
        {"signed", 0x8900, 0, 0xFF9C, 100, "-5", "", "-5", 0xFFFB},
        {"signed below minimum", 0x8900, 0, 0xFF9C, 100, "-101", "Fehler: Bereichsfehler!", "0",
         std::nullopt},
        {"not a number", 0x8102, 500, 0, 10000, "abc", "Fehler: Eingabefehler!", "5,00", std::nullopt},
        {"empty", 0x8102, 500, 0, 10000, "", "Fehler: Eingabefehler!", "5,00", std::nullopt},
        {"hexadecimal word", 0xA100, 0x00AC, 0, 0xFFFF, "0xFFFB", "", "0xFFFB", 0xFFFB},
        {"shift", 0x8091, 1230, 0, 5000, "12,3", "", "12,3", 1230},
        // Without an attribute: unsigned integer, 0..65535.
        {"no attribute", 0, 0, 0, 0, "65535", "", "65535", 0xFFFF},
        // Numbers beyond the word would pass the limits cut to 16 bits.
        {"70000 unsigned", 0, 0, 0, 0, "70000", "Fehler: Bereichsfehler!", "", std::nullopt},
        {"-1 unsigned", 0x8100, 7, 0, 0xFFFF, "-1", "Fehler: Bereichsfehler!", "7", std::nullopt},
        {"32768 signed", 0x8900, 7, 0x8000, 0x7FFF, "32768", "Fehler: Bereichsfehler!", "7", std::nullopt},
        {"-32768 signed", 0x8900, 7, 0x8000, 0x7FFF, "-32768", "", "-32768", 0x8000},
        {"655,36 with two decimals", 0x8102, 7, 0, 0xFFFF, "655,36", "Fehler: Bereichsfehler!", "0,07",
         std::nullopt},
        {"prefixed word beyond 16 bits", 0xA100, 1, 0, 0xFFFF, "0x10000", "Fehler: Bereichsfehler!", "0x0001",
         std::nullopt},
        {"prefixed word of 32 bits", 0xA100, 1, 0, 0xFFFF, "0xFFFFFFFF", "Fehler: Bereichsfehler!", "0x0001",
         std::nullopt},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        u.meldungen.verlauf.clear();
        const int n = 9;
        const int r = n + 1;
        if (f.attribut) {
            parameterZeile(g(), n, f.wert, f.attribut, f.minimal, f.maximal);
        } else {
            // Filled first and emptied afterwards: all cases share row 10, and an accepted one
            // leaves a mark and history behind that must be gone before the next.
            parameterZeile(g(), n, 0, 0x8100);
            for (int s : {par::kWert, par::kMinimal, par::kMaximal, par::kAttribut})
                g().SetCells(s, r, "");
        }
        // Kept before the edit, because an accepted value pushes this text into M1.
        const std::string vorher = zelle(par::kWert, r);

        tippen(r, f.getippt);

        EXPECT_EQ(zelle(par::kWert, r), f.zelle);
        const auto w = geschrieben();
        if (f.gesendet) {
            EXPECT_EQ(u.meldungen.meldungen(), 0);
            ASSERT_EQ(w.size(), 1u);
            EXPECT_EQ(w[0].nummer, n);
            // A row without an attribute is still written, with 0xC100 in its place.
            EXPECT_EQ(w[0].attribut, f.attribut ? f.attribut : 0xC100);
            EXPECT_EQ(w[0].wert, *f.gesendet);
            EXPECT_EQ(zelle(par::kMarke, r), "1");
            EXPECT_EQ(zelle(par::kWertM1, r), vorher);
            EXPECT_EQ(e().EditZeile, -1);
        } else {
            EXPECT_EQ(u.meldungen.letzteMeldung(), f.meldung);
            EXPECT_TRUE(w.empty());
            // A refused value leaves no trace: no mark, no history, and the old text back in the
            // cell.
            EXPECT_EQ(zelle(par::kMarke, r), "0");
            EXPECT_EQ(zelle(par::kWertM1, r), "");
        }
        EXPECT_FALSE(e().WertEditiert);
    }
}

TEST_F(Editieren, UnparseableLimitsCountAsZero)
{
    parameterZeile(g(), 0, 0, 0x8900);
    g().SetCells(par::kMinimal, 1, "x");
    g().SetCells(par::kMaximal, 1, "100");
    // The minimum "x" counts as 0, so -5 is too low although the row is signed, while 5 lies
    // within 0 to 100.
    tippen(1, "-5");
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Bereichsfehler!");
    tippen(1, "5");
    EXPECT_EQ(geschrieben().size(), 1u);

    // An empty maximum is 0 as well, which leaves 0 as the only value allowed. This differs from a
    // row whose attribute is empty too, where the full range 0 to 65535 applies.
    g().SetCells(par::kMaximal, 1, "");
    tippen(1, "1");
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Bereichsfehler!");
    tippen(1, "0");
    EXPECT_EQ(geschrieben().size(), 1u);
}

TEST_F(Editieren, HistoryMovesOnlyWhileTheRowIsUnmarked)
{
    parameterZeile(g(), 4, 100, 0x8100);
    g().SetCells(par::kWertM1, 5, "m1");
    g().SetCells(par::kWertM2, 5, "m2");
    g().SetCells(par::kWertM3, 5, "m3");

    tippen(5, "200");
    EXPECT_EQ(zelle(par::kWertM1, 5), "100");
    EXPECT_EQ(zelle(par::kWertM2, 5), "m1");
    EXPECT_EQ(zelle(par::kWertM3, 5), "m2");
    // Still marked (not yet confirmed): the second edit keeps the history.
    tippen(5, "300");
    EXPECT_EQ(zelle(par::kWert, 5), "300");
    EXPECT_EQ(zelle(par::kWertM1, 5), "100");
    // The value 200 was sent but never confirmed, so it does not enter the history; M1 keeps 100,
    // the text from before the first edit.
    EXPECT_EQ(zelle(par::kWertM2, 5), "m1");
    const auto w = geschrieben();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[1].wert, 300);

    // Confirmed: the mark is gone, the next edit moves the history again.
    u.empfangen(test::quittung(4, 300));
    EXPECT_EQ(zelle(par::kMarke, 5), "0");
    tippen(5, "400");
    EXPECT_EQ(zelle(par::kWertM1, 5), "300");
    EXPECT_EQ(zelle(par::kWertM2, 5), "100");
    EXPECT_EQ(zelle(par::kWertM3, 5), "m1");
}

TEST_F(Editieren, EscapePutsTheOldTextBackAndNothingIsWritten)
{
    parameterZeile(g(), 2, 42, 0x8100);
    e().StringGrid_ParGetEditText(3);
    e().StringGrid_ParKeyPress(par::kWert, 3, '7');
    // The cell already holds the new text, so Escape has to restore 42 from the text taken when
    // the editor opened.
    g().SetCells(par::kWert, 3, "7"); // a grid that writes as the user types
    e().StringGrid_ParKeyPress(par::kWert, 3, ParameterEditieren::kEscape);
    EXPECT_EQ(zelle(par::kWert, 3), "42");
    EXPECT_FALSE(e().WertEditiert);
    // A grid still reports the end of editing after Escape; by then there must be nothing left to
    // check or send.
    e().StringGrid_ParEditingDone(3, true);
    EXPECT_TRUE(u.port.abholen().empty());
    EXPECT_EQ(zelle(par::kMarke, 3), "0");
    EXPECT_EQ(u.meldungen.meldungen(), 0);
}

TEST_F(Editieren, OnlyKeysInTheValueColumnOfAVisibleGridCount)
{
    parameterZeile(g(), 2, 42, 0x8100);

    // Typed in the name column: the value text changes only as a text.
    e().StringGrid_ParGetEditText(3);
    // A key in another column does not count as an edit of the value, so the 43 set below stays
    // without being checked or sent.
    e().StringGrid_ParKeyPress(par::kName, 3, 'x');
    g().SetCells(par::kWert, 3, "43");
    e().StringGrid_ParEditingDone(3, true);
    EXPECT_TRUE(u.port.abholen().empty());
    EXPECT_EQ(zelle(par::kWert, 3), "43");

    // The grid hidden (typing on the other page): nothing is checked.
    e().StringGrid_ParGetEditText(3);
    e().StringGrid_ParKeyPress(par::kWert, 3, '9');
    // 99999 does not fit into 16 bits and would raise a range error if it were checked.
    g().SetCells(par::kWert, 3, "99999");
    e().StringGrid_ParEditingDone(3, false);
    EXPECT_TRUE(u.port.abholen().empty());
    EXPECT_EQ(u.meldungen.meldungen(), 0);
    EXPECT_EQ(zelle(par::kWert, 3), "99999");
}

TEST(EditierenLeer, KeysBeforeTheGridWasWrittenAreIgnored)
{
    test::TerminalUmgebung u;
    u.mitOffenemPort();
    ParameterEditieren& e = u.t().Editieren;
    // No row has been filled here, so the key must not start an edit and the end of editing has
    // nothing to send.
    e.StringGrid_ParGetEditText(1);
    e.StringGrid_ParKeyPress(par::kWert, 1, '5');
    EXPECT_FALSE(e.WertEditiert);
    e.StringGrid_ParEditingDone(1, true);
    EXPECT_TRUE(u.port.abholen().empty());
    EXPECT_EQ(u.meldungen.meldungen(), 0);
}

TEST_F(Editieren, OldTextIsTakenAgainWhenTheProgramChangedTheCell)
{
    parameterZeile(g(), 2, 42, 0x8100);
    // Editor opened and closed without a key, then a read changes the row.
    e().StringGrid_ParGetEditText(3);
    e().StringGrid_ParEditingDone(3, true);
    // The old text taken above was 42. Opening the editor again has to fetch 55, or the refused
    // "abc" would bring back a value that is out of date.
    g().SetCells(par::kWert, 3, "55");
    tippen(3, "abc");
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Eingabefehler!");
    EXPECT_EQ(zelle(par::kWert, 3), "55");

    // While keys are pending the old text of the row stays.
    e().StringGrid_ParGetEditText(3);
    e().StringGrid_ParKeyPress(par::kWert, 3, '6');
    g().SetCells(par::kWert, 3, "6");
    // Opened a second time with a key pending, the cell already shows 6. Taking that as the old
    // text would lose the 55 that Escape or a refusal has to restore.
    e().StringGrid_ParGetEditText(3);
    EXPECT_EQ(e().AlterWert, "55");
}

TEST_F(Editieren, AcceptedEditSetsTheChangedState)
{
    parameterZeile(g(), 0, 1, 0x8100);
    // Switched off first, so that the state found afterwards can only come from the edit.
    u.t().Parameter.ParameterChangedOff();
    tippen(1, "2");
    EXPECT_TRUE(u.t().Parameter.ParameterChanged());
}

TEST(EditierenOhnePort, RowStaysMarkedAndNothingIsSent)
{
    test::TerminalUmgebung u;
    u.t().FormCreate();
    // Emptied so that only the lines caused by the edit are compared below.
    u.t().Protokoll.Clear();
    StringGrid& g = u.t().Parameter.StringGrid_Par;
    parameterZeile(g, 7, 10, 0x8100);
    ParameterEditieren& e = u.t().Editieren;
    e.StringGrid_ParGetEditText(8);
    e.StringGrid_ParKeyPress(par::kWert, 8, '1');
    g.SetCells(par::kWert, 8, "11");
    e.StringGrid_ParEditingDone(8, true);

    EXPECT_EQ(g.Cells(par::kWert, 8), "11");
    // The mark stays because no confirmation can arrive; the value is kept in the grid and not put
    // back.
    EXPECT_EQ(g.Cells(par::kMarke, 8), "1");
    EXPECT_EQ(u.protokoll(), std::vector<std::string>{"Port nicht geoeffnet !"});
    EXPECT_EQ(u.meldungen.meldungen(), 0);
    EXPECT_TRUE(u.port.gesendet.empty());
    EXPECT_TRUE(u.t().Parameter.ParameterChanged());
    // The request is prepared all the same.
    const auto& s = u.t().Verkehr.SendeDatensatz;
    // Two bytes each, low byte first: parameter number 7, attribute 0x8100 as 0x00 0x81, and value
    // 11.
    EXPECT_EQ(std::vector<uint8_t>(s.begin() + 5, s.begin() + 11),
              (std::vector<uint8_t>{7, 0, 0x00, 0x81, 11, 0}));
}

} // namespace
