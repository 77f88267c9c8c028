/*
 * Checks how a 16-bit word becomes display text and how typed text becomes a word again, both
 * steered by an attribute word. Tables of fixed cases pin single results, among them the 32-bit
 * number that exists before the cut to 16 bits and the strict parsers for prefixed numbers. One
 * test then sends all 65536 words through Wert2Text and back through Text2Wert and compares them
 * with a value worked out separately. The tests share no state and can run in any order.
 */
#include "conversion/Wandlung.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace qxr;

namespace {

TEST(Wert2Text, ShowsEachForm)
{
    struct Fall {
        uint16_t wert;
        uint16_t attribut;
        const char* text;
    };
    // The shift comes first, then the comma. Attribute 0x8091 has bit 7 set (divide), exponent 1
    // in bits 6..4 and one decimal in bits 3..0: 1234 / 10 = 123, shown as 12,3. With 0x8011 bit 7
    // is clear, so 12 * 10 = 120 is shown as 12,0. Bit 11 makes the word signed: 0xFFFB is -5
    // under 0x8900 but 65531 under 0x8000.
    const Fall faelle[] = {
        {1234, 0x8102, "12,34"},
        {0xFFFB, 0x8902, "-0,05"},
        {0xFFFB, 0x8000, "65531"},
        {0xFFFB, 0x8900, "-5"},
        {0x1234, 0x0902, ""}, // bit 15 clear
        {0x00AC, 0xA100, "0x00AC"},
        {5, 0x9300, "0b0000000000000101"},
        {0xFFFF, 0xB100, "65535"},
        {0xFFFF, 0xB902, "65535"}, // plain integer ignores sign, shift and decimals
        {1234, 0x8091, "12,3"},
        {7, 0x8091, "0,0"},
        {12, 0x8011, "12,0"},
        {5, 0x8102, "0,05"},
        {12, 0x8102, "0,12"},
        {static_cast<uint16_t>(-1234), 0x8902, "-12,34"},
        {5, 0x8020, "500"},
        {static_cast<uint16_t>(-5), 0x8990, "-0"}, // every digit shifted out of a negative number
        {static_cast<uint16_t>(-5), 0x8991, "-0,0"},
        {static_cast<uint16_t>(-1234), 0x89A0, "-12"},
        {0, 0x8032, "00,00"}, // zeros appended before the comma is placed
        {65535, 0x800F, "0,000000000065535"},
        {0x8102, 0xC102, "330,26"}, // bit 14 is not interpreted
    };
    for (const auto& f : faelle)
        EXPECT_EQ(Wert2Text(f.wert, f.attribut), f.text) << std::hex << f.wert << " " << f.attribut;
}

TEST(Text2Wert, ParsesCellTexts)
{
    struct Fall {
        const char* text;
        uint16_t attribut;
        bool ok;
        uint16_t wert;
    };
    // Reading undoes the display in reverse order: the decimals are applied first, then the shift
    // is taken back. "12,3" under 0x8091 gives 123 and, as showing divided by 10, then 1230. "500"
    // under 0x8020 is divided by 100 and gives 5; "5" would leave nothing and is refused. Large
    // numbers keep their low 16 bits: 70000 - 65536 = 4464.
    const Fall faelle[] = {
        {"12,34", 0x8102, true, 1234},
        {"12.34", 0x8102, true, 1234},
        {"12,345", 0x8102, true, 1234}, // extra decimals are cut, not rounded
        {"5", 0x8102, true, 500},
        {"  12,3  ", 0x8102, true, 1230},
        {"-0,05", 0x8902, true, 0xFFFB},
        {"0x1F", 0x8102, true, 31}, // a prefixed number is not scaled
        {"0h1F", 0x8102, true, 31},
        {"0H1f", 0x8102, true, 31},
        {"0X1F", 0x8102, true, 31},
        {"0b101", 0x8102, true, 5},
        {"0B101", 0x8102, true, 5},
        {"0o17", 0x8102, true, 15},
        {"0x123456789", 0x8100, true, 0x6789}, // too long for the general conversion, wraps in 32 bits
        {"$1F", 0x8100, true, 31},
        {"x1F", 0x8100, true, 31},
        {"%101", 0x8100, true, 5},
        {"&17", 0x8100, true, 15},
        {"-1", 0x8100, true, 0xFFFF}, // no signedness check here
        {"70000", 0x8100, true, 4464},
        {"70000", 0x8900, true, 4464},
        {"12,3", 0x8091, true, 1230},
        {"12,0", 0x8011, true, 12},
        {"500", 0x8020, true, 5},
        {"5", 0x8020, false, 0}, // every digit shifted away
        {"2147483647", 0x8100, true, 0xFFFF},
        {"-2147483648", 0x8100, true, 0},
        {"abc", 0x8102, false, 0},
        {"", 0x8102, false, 0},
        {"   ", 0x8102, false, 0},
        {"0x", 0x8100, false, 0},
        {"0x  ", 0x8100, false, 0},
        {"0xG1", 0x8100, false, 0},
        {"2147483648", 0x8100, false, 0},
        {"-2147483649", 0x8100, false, 0},
        {"99999999999", 0x8100, false, 0},
        {"1,2,3", 0x8102, false, 0},
        {"- 5", 0x8100, false, 0},
        {"12 3", 0x8100, false, 0},
    };
    for (const auto& f : faelle) {
        auto r = Text2Wert(f.text, f.attribut);
        EXPECT_EQ(r.ok, f.ok) << '"' << f.text << "\" " << std::hex << f.attribut;
        // The value is compared for refused texts too, so a failure has to leave wert at 0.
        EXPECT_EQ(r.wert, f.wert) << '"' << f.text << "\" " << std::hex << f.attribut;
    }
}

// The number before the cut to 16 bits, which the range check of an edit
// needs: Text2Wert keeps only its low 16 bits.
TEST(Text2Zahl, KeepsTheWholeNumberBeforeTheCut)
{
    struct Fall {
        const char* text;
        uint16_t attribut;
        bool ok;
        int32_t zahl;
        bool roh;
    };
    // roh marks a number typed as the bare word: 0xFFFB stays 65531 under the signed attribute
    // 0x8900 instead of becoming -5. 655,36 with two decimals gives 65536, one more than a word
    // holds, and must arrive here uncut.
    const Fall faelle[] = {
        {"70000", 0x8100, true, 70000, false},
        {"-1", 0x8100, true, -1, false},
        {"655,36", 0x8102, true, 65536, false},
        {"-327,69", 0x8902, true, -32769, false},
        {"12,345", 0x8102, true, 1234, false},
        {"12,0", 0x8011, true, 12, false},      // word 12 is shown as 12,0
        {"0xFFFB", 0x8900, true, 0xFFFB, true}, // a prefixed text is the word itself
        {"0b101", 0x8102, true, 5, true},
        {"0x80000000", 0xA100, true, INT32_MIN, true},
        {"99999999999", 0x8100, false, 0, false},
        {"abc", 0x8100, false, 0, false},
    };
    for (const auto& f : faelle) {
        const auto z = Text2Zahl(f.text, f.attribut);
        ASSERT_EQ(z.ok, f.ok) << f.text;
        if (!f.ok)
            continue;
        EXPECT_EQ(z.zahl, f.zahl) << f.text;
        EXPECT_EQ(z.roh, f.roh) << f.text;
        EXPECT_EQ(Text2Wert(f.text, f.attribut).wert, static_cast<uint16_t>(f.zahl)) << f.text;
    }
}

TEST(Text2Ganzzahl, AcceptsSignRadixAndDigitsOnly)
{
    struct Fall {
        const char* text;
        bool ok;
        int32_t wert;
    };
    // Blanks and tabs may lead but not follow. A decimal number has to fit int32_t, while a hex
    // number may fill all 32 bits as a pattern, so $FFFFFFFF is -1 and the 33 bits of $100000000
    // are refused instead of wrapped. 0h is no mark here, although Text2Wert accepts it.
    const Fall faelle[] = {
        {"12", true, 12},
        {" \t12", true, 12},
        {"+12", true, 12},
        {"-12", true, -12},
        {"000000000000000000012", true, 12},
        {"$1f", true, 31},
        {"-$10", true, -16},
        {"0X1F", true, 31},
        {"0x1f", true, 31},
        {"X10", true, 16},
        {"%101", true, 5},
        {"&17", true, 15},
        {"$FFFFFFFF", true, -1},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"", false, 0},
        {"+", false, 0},
        {"-", false, 0},
        {"$", false, 0},
        {"0x", false, 0},
        {"%", false, 0},
        {"&", false, 0},
        {"12 ", false, 0},
        {"1a", false, 0},
        {"%2", false, 0},
        {"&8", false, 0},
        {"$100000000", false, 0},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"0h1F", false, 0},
    };
    for (const auto& f : faelle) {
        auto r = Text2Ganzzahl(f.text);
        EXPECT_EQ(r.ok, f.ok) << '"' << f.text << '"';
        EXPECT_EQ(r.wert, f.wert) << '"' << f.text << '"';
    }
}

TEST(PrefixConversions, NeedTheirMarkAndDigits)
{
    struct Fall {
        Ergebnis<uint32_t> (*wandlung)(std::string_view);
        const char* text;
        bool ok;
        uint32_t wert;
    };
    // Digits beyond 32 bits drop out at the top: 0x123456789 becomes 0x23456789, where
    // Text2Ganzzahl refuses a number that long.
    const Fall faelle[] = {
        {Hex2Wert, "0x1F", true, 31},
        {Hex2Wert, "0h1f", true, 31},
        {Hex2Wert, "0H1F", true, 31},
        {Hex2Wert, "0X1F", false, 0}, // upper-case X is not its mark
        {Hex2Wert, "0x", false, 0},
        {Hex2Wert, "0x1G", false, 0},
        {Hex2Wert, "1x1F", false, 0},
        {Hex2Wert, "0x 1", false, 0},
        {Hex2Wert, "0xFFFFFFFF", true, 0xFFFFFFFF},
        {Hex2Wert, "0x123456789", true, 0x23456789},
        {Bin2Wert, "0b101", true, 5},
        {Bin2Wert, "0B11", true, 3},
        {Bin2Wert, "0b2", false, 0},
        {Bin2Wert, "0x1", false, 0},
        {Okt2Wert, "0o17", true, 15},
        {Okt2Wert, "0O7", true, 7},
        {Okt2Wert, "0o8", false, 0},
        {Okt2Wert, "0o", false, 0},
    };
    for (const auto& f : faelle) {
        auto r = f.wandlung(f.text);
        EXPECT_EQ(r.ok, f.ok) << f.text;
        EXPECT_EQ(r.wert, f.wert) << f.text;
    }
}

TEST(Ziffer2Wert, DigitsAndLettersOnly)
{
    // An int counter reaches 256 and ends the loop; an 8-bit one would wrap. Casting to char gives
    // negative values from 128 on where char is signed, and those must yield 255 like any other
    // non-digit.
    for (int c = 0; c < 256; ++c) {
        int erwartet = 255;
        if (c >= '0' && c <= '9')
            erwartet = c - '0';
        else if (c >= 'A' && c <= 'Z')
            erwartet = c - 'A' + 10;
        else if (c >= 'a' && c <= 'z')
            erwartet = c - 'a' + 10;
        EXPECT_EQ(Ziffer2Wert(static_cast<char>(c)), erwartet) << c;
    }
    EXPECT_EQ(Ziffer2Wert('Z'), 35);
    EXPECT_EQ(Ziffer2Wert('a'), 10);
}

TEST(WortTexte, HexBinaryAttributeAndRaw)
{
    EXPECT_EQ(Wort2Hex(0x00AC), "00AC");
    EXPECT_EQ(Wort2Hex(0xBEEF), "BEEF");
    EXPECT_EQ(Wort2Bin(0x8005), "1000000000000101");
    EXPECT_EQ(Attribut2Text(0x8102), "0x8102");
    EXPECT_EQ(Attribut2Text(0), "0x0000");

    // The third argument is a minimum width, filled with blanks on the left: -5 takes two of eight
    // places.
    EXPECT_EQ(Roh2Text(0xFFFB, 0x8900, 8), "      -5");
    EXPECT_EQ(Roh2Text(0xFFFB, 0x8100, 6), " 65531");
    EXPECT_EQ(Roh2Text(1234, 0x8102, 6), "  1234"); // no decimals
    EXPECT_EQ(Roh2Text(65535, 0x8100, 3), "65535"); // never cut
}

TEST(WertImBereich, ComparesSignedOnlyWhenTheAttributeSaysSo)
{
    EXPECT_FALSE(WertImBereich(0xFFFF, 0x8900, 0, 100));
    EXPECT_TRUE(WertImBereich(0xFFFF, 0x8100, 0, 0xFFFF));
    // 0xFFFB is -5 and lies within -100..100 when signed. Unsigned, the same limits read
    // 65436..100, a range no word can meet.
    EXPECT_TRUE(WertImBereich(0xFFFB, 0x8900, static_cast<uint16_t>(-100), 100));
    EXPECT_FALSE(WertImBereich(0xFFFB, 0x8100, static_cast<uint16_t>(-100), 100));
    EXPECT_TRUE(WertImBereich(100, 0x8100, 0, 100));
    EXPECT_FALSE(WertImBereich(101, 0x8100, 0, 100));
}

// Every word under attributes of every form, shift and decimal count: the
// shown text reads back as the word, except where a dividing shift dropped
// digits; there it reads back as the word cut to a multiple of 10^e.
TEST(Wandlung, RoundTripOfEveryWord)
{
    // The fixed entries cover hex, binary and plain integer, some with shift and decimal bits set
    // that these forms must ignore. The loops below add 32 decimal attributes without a shift and
    // 84 with one, so 124 attributes are tried in all.
    std::vector<uint16_t> attribute = {0xA100, 0xA8F7, 0x9300, 0x9FFF, 0xB100, 0xB800, 0xF100};
    for (uint16_t vz : {0x0000, 0x0800}) {
        for (uint16_t d = 0; d <= 15; ++d)
            attribute.push_back(static_cast<uint16_t>(0x8000 | vz | d));
        for (uint16_t e = 1; e <= 7; ++e)
            for (uint16_t teilen : {0x00, 0x80})
                for (uint16_t d : {uint16_t{0}, e, uint16_t{15}})
                    attribute.push_back(static_cast<uint16_t>(0x8000 | vz | teilen | (e << 4) | d));
    }
    attribute.push_back(0xC702); // bits 14 and 10..8 are carried along

    for (uint16_t a : attribute) {
        const int form = a & 0x3000;
        const int e = (a >> 4) & 7;
        const bool teilen = form == 0 && (a & 0x80) && e > 0;
        int zehnHochE = 1;
        for (int i = 0; i < e; ++i)
            zehnHochE *= 10;
        int fehler = 0;
        // A uint16_t counter would wrap from 0xFFFF to 0 and the loop would not end.
        for (uint32_t w = 0; w <= 0xFFFF; ++w) {
            const auto wort = static_cast<uint16_t>(w);
            uint16_t erwartet = wort;
            if (teilen) {
                // The word has to be read with its sign before the division, because C++ cuts
                // toward zero: -1234 with e = 2 gives -12 and then -1200, while the unsigned 64302
                // would give 64300.
                const int zahl = (a & 0x0800) ? static_cast<int16_t>(wort) : static_cast<int>(wort);
                erwartet = static_cast<uint16_t>(zahl / zehnHochE * zehnHochE);
            }
            const auto r = Text2Wert(Wert2Text(wort, a), a);
            if (!r.ok || r.wert != erwartet) {
                // Prints the first three failures of an attribute, as a broken one could fail for
                // 65536 words. fehler still counts them all for the check below.
                if (++fehler <= 3)
                    ADD_FAILURE() << "attribute 0x" << std::hex << a << " word 0x" << w << " text \""
                                  << Wert2Text(wort, a) << "\" gave 0x" << r.wert;
            }
        }
        EXPECT_EQ(fehler, 0) << "attribute 0x" << std::hex << a;
    }
}

TEST(Wandlung, HiddenWordsDoNotReadBack)
{
    // Bit 15 is clear in all four, whatever the form bits say, so the word must not come back from
    // the shown text.
    for (uint16_t a : {0x0000, 0x0102, 0x2100, 0x7FFF})
        EXPECT_FALSE(Text2Wert(Wert2Text(1234, a), a).ok) << a;
}

} // namespace
