/*
 * Checks how bytes from the device become text for display: single bytes, buffers, two-digit hex
 * and the version texts of the two answers. PrgVersionText and DspVersionText read a frame laid
 * out by rahmen; VersionsNummer then picks the number out of such a text, and StatusAnfrageBekannt
 * decides from the text which status request is used. The two halves are tested apart, the second
 * with texts of the shape the first produces.
 */
#include "device/Textanzeige.h"

#include "device/Antworten.h"
#include "device/Geraeteidentifikation.h"

#include <gtest/gtest.h>

using namespace qxr;
using test::Bytes;

namespace {

TEST(Anzeige, ShowsOnly0x20To0x80AndBlanksTheRest)
{
    struct Fall {
        uint8_t b;
        char zeichen;
    };
    // The upper edge lies between 0x80, which is shown, and 0x81, which is not. At the lower edge
    // 0x1F and 0x20 both give a blank. 0x7F passes although it is a control character.
    const Fall faelle[] = {
        {0x00, ' '},    {0x09, ' '},    {0x1F, ' '}, {0x20, ' '}, {0x41, 'A'}, {0x7E, '~'},
        {0x7F, '\x7F'}, {0x80, '\x80'}, {0x81, ' '}, {0xC4, ' '}, {0xFF, ' '},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(Anzeigezeichen(f.b), f.zeichen) << int(f.b);
    // Bytes that cannot be shown are replaced, not dropped, so four bytes stay four characters.
    const Bytes b{'a', 0x0D, 'b', 0xE4};
    EXPECT_EQ(Anzeigetext(b.data(), b.size()), "a b ");
}

TEST(Anzeige, ByteHexIsTwoUpperCaseDigits)
{
    EXPECT_EQ(ByteHex(0x0A), "0A");
    EXPECT_EQ(ByteHex(0x00), "00");
    EXPECT_EQ(ByteHex(0xFF), "FF");
    EXPECT_EQ(ByteHex(0xB7), "B7");
}

// An answer frame with bytes 5.. as given, zero beyond.
Bytes rahmen(uint8_t typ, uint8_t sub, Bytes daten)
{
    // The data starts at byte 5 of 128, so daten may have at most 123 bytes.
    Bytes r(128, 0);
    r[3] = typ;
    r[4] = sub;
    std::copy(daten.begin(), daten.end(), r.begin() + 5);
    return r;
}

TEST(Versionstexte, ByteAndTextFormsOfBothAnswers)
{
    struct Fall {
        const char* name;
        Bytes rahmen;
        std::string prg;
        std::string dsp;
    };
    // Byte 4 selects the form. In the first row bytes 5 to 8 give "V12:01.66:03" in hex, while the
    // DSP text shows bytes 5 and 6 as letters, here blanks, and ends with 200 in decimal. With 'A'
    // in byte 4 the text is the eight characters from byte 5, so "xy" is cut off.
    const Fall faelle[] = {
        {"byte form", rahmen(0xF1, 0x20, {0x12, 0x01, 0x66, 0x03, 0x00, 200}), "V12:01.66:03",
         "D  :66.03:200"},
        {"byte form, DSP letters", rahmen(0xF2, 0x20, {'Q', 'X', 0x02, 0x15, 0x00, 7}), "V51:58.02:15",
         "DQX:02.15:7"},
        {"control bytes in the DSP letters", rahmen(0xF2, 0x00, {0x07, 0xE9, 0xAB, 0xCD, 0x00, 0}),
         "V07:E9.AB:CD", "D  :AB.CD:0"},
        {"text form", rahmen(0xF1, 'A', {'P', 'R', 'G', '0', '1', '.', '7', '2', 'x', 'y'}), "PRG01.72",
         "PRG01.72"},
        {"text form with odd bytes", rahmen(0xF2, 'A', {'V', 0x01, '1', '.', 0xB2, 0x80, ' ', 'z'}),
         "V 1. \x80 z", "V 1. \x80 z"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(Geraeteidentifikation::PrgVersionText(f.rahmen.data()), f.prg);
        EXPECT_EQ(Geraeteidentifikation::DspVersionText(f.rahmen.data()), f.dsp);
    }
}

TEST(Versionsvergleich, TheNumberAgainst0166DecidesTheStatusRequest)
{
    struct Fall {
        const char* version;
        const char* nummer;
        bool neu; // status request 0x65
    };
    // 01.66 itself still counts as old; only a higher number gives true. In "x9.99.00" the first 9
    // has no second digit before its dot, so the match is 99.00.
    const Fall faelle[] = {
        // the form built from bytes: byte 6 "." byte 7
        {"V12:01.66:03", "01.66", false},
        {"V12:01.67:03", "01.67", true},
        {"V12:01.65:FF", "01.65", false},
        {"VFF:00.99:FF", "00.99", false},
        {"V00:02.00:00", "02.00", true},
        {"V12:01.6A:03", "01.6A", true}, // hexadecimal digits count above decimal ones
        // the device's text: its first "NN.NN"
        {"PRG01.66", "01.66", false},
        {"PRG01.72", "01.72", true},
        {"V1.2 01.50", "01.50", false},
        {"01.70 0.1", "01.70", true},
        {"x9.99.00", "99.00", true},
        // no number: asked the newer way
        {"", "", true},
        {"PRG1.66", "", true},
        {"V12:01", "", true},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(Geraeteidentifikation::VersionsNummer(f.version), f.nummer) << f.version;
        EXPECT_EQ(Geraeteidentifikation::StatusAnfrageBekannt(f.version), f.neu) << f.version;
    }
}

} // namespace
