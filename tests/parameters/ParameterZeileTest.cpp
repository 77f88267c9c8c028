/*
 * Checks the parsing of one parameter line, from the raw text to its mark, name, parameter number,
 * bit, value, unit and keyed limits. The helpers are run as a chain: the comment is cut off, the
 * rest is split at the colon, and number, value and unit are read from what follows it. The mark
 * is tested on the raw line and the name on the text before the split. Keyed items such as Atr or
 * Min are read by a separate helper that takes the whole line. The tests share only the two sample
 * lines.
 */
#include "parameters/ParameterZeile.h"

#include <gtest/gtest.h>
#include <string>

using namespace qxr;

namespace {

// The line a parameter file holds for parameter 0.
const std::string kDateiZeile =
    "   P_Nenn          : P_____0 =     550  kW      Atr=0x8102  Min=     0  Max= 65535  Def=   100";
// The line an import of an older file makes.
const std::string kImportZeile = "   P_Nenn          : P____0 =       6 kW   ";

TEST(ParameterZeile, ReadsEveryLayout)
{
    struct Fall {
        std::string zeile;
        bool markiert; // IstMarkiert(zeile, '*')
        bool ok;
        int nummer;
        // -1 stands for a line that names no bit.
        int bit;
        int wert;
        std::string name;    // NameFeld(OhneKommentar(zeile))
        std::string einheit; // EinheitFeld(NachDoppelpunkt(OhneKommentar(zeile)))
    };
    // The character before P gives the bit as a hex digit: B5P103 is parameter 103, bit 5, and
    // BAP103 is bit 10, while a blank there leaves -1. Number 128 is accepted but 99999999999
    // fails, so ok says the text could be read, not that the number lies in a given range. The
    // unit is cut to six characters ("abcdefgh" gives "abcdef").
    const Fall faelle[] = {
        {kDateiZeile, false, true, 0, -1, 550, "P_Nenn          ", "kW "},
        {" * P_Nenn          : P_____0 =     550  kW    ", true, true, 0, -1, 550, "P_Nenn          ", "kW "},
        {"*  P_Nenn: P_0 = 1", true, true, 0, -1, 1, "P_Nenn", ""},
        {"** x: P_1 = 1", true, true, 1, -1, 1, "x", ""},
        {"*x", false, false, 0, -1, 0, "", ""},
        {"<*Parameter>", false, false, 0, -1, 0, "", ""},
        {"<Parameter>", false, false, 0, -1, 0, "", ""},
        {kImportZeile, false, true, 0, -1, 6, "P_Nenn          ", "kW "},
        {"   Invert.Tuerrel.: B5P103 =       1 ", false, true, 103, 5, 1, "Invert.Tuerrel.", ""},
        {"   Bit: BAP103 = 0", false, true, 103, 10, 0, "Bit", ""},
        {"   Bit: B P103 = 1", false, true, 103, -1, 1, "Bit", ""},
        {"   Kein Bit: XP5 = 1", false, true, 5, -1, 1, "Kein Bit", ""},
        {"   Name: P5 = 7", false, true, 5, -1, 7, "Name", ""},
        {"   Name: P__________12 = 7", false, true, 12, -1, 7, "Name", ""},
        {"   Offset          : P____12 =      -5  mm    ", false, true, 12, -1, -5, "Offset          ",
         "mm "},
        {"   P_Nenn          : P_____0 =     550  kW  // Kommentar: P_9 = 1", false, true, 0, -1, 550,
         "P_Nenn          ", "kW "},
        {"   Spannung: P__20 = 12.5 V", false, true, 20, -1, 12, "Spannung", "V"},
        {"   Getriebe: P__21 =      31  1: 1     ", false, true, 21, -1, 31, "Getriebe", "1: 1 "},
        {"   Lang: P__22 = 5  abcdefgh", false, true, 22, -1, 5, "Lang", "abcdef"},
        {"   Weit: P__23 = 5     kW", false, true, 23, -1, 5, "Weit", "   kW"},
        {"P_Nenn: P_0 = 5", false, true, 0, -1, 5, "P_Nenn", ""},
        {"P0=5", false, true, 0, -1, 5, "", ""},
        {"   Ohne Gleich: P__5 5", false, false, 0, -1, 0, "Ohne Gleich", ""},
        {"   Ohne Code: X__5 = 3", false, false, 0, -1, 0, "Ohne Code", ""},
        {"   Ohne Nummer: P = 3", false, false, 0, -1, 0, "Ohne Nummer", ""},
        {"   Ohne Wert: P__5 =", false, false, 0, -1, 0, "Ohne Wert", ""},
        {"   Text: P__5 = abc", false, false, 0, -1, 0, "Text", ""},
        {"   Riesig: P_99999999999 = 1", false, false, 0, -1, 0, "Riesig", ""},
        {"   Nummer gross: P_128 = 1", false, true, 128, -1, 1, "Nummer gross", ""},
        {"", false, false, 0, -1, 0, "", ""},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.zeile);
        EXPECT_EQ(IstMarkiert(f.zeile, '*'), f.markiert);
        // The comment goes first so that a colon, code or text inside it cannot reach the name,
        // value or unit.
        const auto t2 = OhneKommentar(f.zeile);
        const auto t3 = NachDoppelpunkt(t2);
        const auto c = CodeUndWert(t3);
        EXPECT_EQ(c.ok, f.ok);
        // Rows that fail carry 0, -1 and 0 only as fillers; these are not compared.
        if (f.ok) {
            EXPECT_EQ(c.nummer, f.nummer);
            EXPECT_EQ(c.bit, f.bit);
            EXPECT_EQ(c.wert, f.wert);
        }
        // Compared for failed lines too: "Ohne Wert" still yields its name, so a name alone does
        // not prove a usable line.
        EXPECT_EQ(NameFeld(t2), f.name);
        EXPECT_EQ(EinheitFeld(t3), f.einheit);
    }
}

TEST(ParameterZeile, CommentAndColon)
{
    EXPECT_EQ(OhneKommentar("a: P_1 = 2 // x // y"), "a: P_1 = 2 ");
    EXPECT_EQ(OhneKommentar("// nur Kommentar"), "");
    EXPECT_EQ(OhneKommentar("kein Kommentar"), "kein Kommentar");
    // Only the first colon splits, which lets a unit such as "1: 1" survive.
    EXPECT_EQ(NachDoppelpunkt("a: b: c"), " b: c");
    // Without a colon the whole text comes back, which is how "P0=5" still yields number 0 and
    // value 5.
    EXPECT_EQ(NachDoppelpunkt("ohne"), "ohne");
}

TEST(ParameterZeile, MarkByFirstOrSecondCharacter)
{
    EXPECT_TRUE(IstMarkiert("*  x", '*'));
    // A mark in first place needs a blank as third character; here that is "x".
    EXPECT_FALSE(IstMarkiert("*xx", '*'));
    EXPECT_TRUE(IstMarkiert("*x x", '*')); // first character, blank third
    EXPECT_TRUE(IstMarkiert(" * x", '*'));
    // The mark is second and a blank third, as in " * x", yet the leading "<" rules it out.
    EXPECT_FALSE(IstMarkiert("<* x", '*'));
    EXPECT_TRUE(IstMarkiert("<  x", '<'));
    EXPECT_TRUE(IstMarkiert("#  x", '#'));
    EXPECT_FALSE(IstMarkiert("", '*'));
}

TEST(ParameterZeile, ItemsAfterTheColon)
{
    struct Fall {
        std::string text;
        const char* schluessel;
        bool ok;
        // Wide enough to keep 65535 and -5 apart from their 16-bit wraps.
        int32_t wert;
    };
    const Fall faelle[] = {
        {kDateiZeile, "Atr", true, 0x8102},
        {kDateiZeile, "Min", true, 0},
        {kDateiZeile, "Max", true, 65535},
        {kDateiZeile, "Def", true, 100},
        {kImportZeile, "Atr", false, 0},
        {"x: P_1 = 1  Atr=0h8102", "Atr", true, 0x8102},
        {"x: P_1 = 1  Atr=$8102", "Atr", true, 8102}, // "$" sorts below "*" and is skipped
        {"x: P_1 = 1  Min=    -5  Max=5", "Min", true, -5},
        {"x: P_1 = 1  Min=", "Min", false, 0},
        {"x: P_1 = 1  Min", "Min", false, 0},
        {"x: P_1 = 1  min=5", "Min", false, 0}, // case-sensitive
        {"x: P_1 = 1  Min=abc", "Min", false, 0},
        {"Atr=0x8102: P_1 = 1", "Atr", false, 0},  // only after the colon
        {"x: P_1 = 1  Def=12,5", "Def", true, 12}, // runs while characters sort at or above "0"
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.text + " / " + f.schluessel);
        const auto r = SchluesselWert(f.text, f.schluessel);
        // A stored 0 (Min in the first sample line) and a missing item both give wert 0; only ok
        // tells them apart.
        EXPECT_EQ(r.ok, f.ok);
        // Unlike the number and value above, this is compared on failure as well, so a failed
        // lookup has to return 0.
        EXPECT_EQ(r.wert, f.wert);
    }
}

} // namespace
