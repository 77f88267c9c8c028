// The inverter's exact words beside a parameter file: written from the
// words behind the grid, read back whole or refused whole.
#include "parameters/Rohwerte.h"

#include "parameters/ParameterHilfen.h"

#include <gtest/gtest.h>
#include <string>

using namespace qxr;

namespace {

// A set as a read leaves it: parameter 14 with the word 123, which its
// display form shows as 1,2 (like 120); parameter 123 hidden.
std::string geschrieben()
{
    test::TerminalUmgebung u;
    Parametersatz& p = u.t().Parameter;
    for (int n = 0; n < par::kAnzahl; ++n) {
        // Parameter 123 gets 0x0100 where the others have 0x8100; it is the one that must come out
        // as "P123=-" and be read back without a value.
        const uint16_t a = n == 14 ? 0x8991 : n == 123 ? 0x0100 : 0x8100;
        test::parameterZeile(p.StringGrid_Par, n, static_cast<uint16_t>(n == 14 ? 123 : n), a);
        // Grid row n + 1 belongs to parameter n. The exact word is kept beside the cell because
        // the text "1,2" alone would lead back to 120.
        p.WortHinterlegen(n + 1, static_cast<uint16_t>(n == 14 ? 123 : n));
    }
    return RohwerteText(p);
}

TEST(Rohwerte, TheWordsBehindTheGridComeBackExactly)
{
    const std::string text = geschrieben();
    // 12 characters for the tag line and 22 for the line of parameter 0 make the 34.
    EXPECT_EQ(text.substr(0, 34), "<Rohwerte>\r\nP0=0x0000 Atr=0x8100\r\n");
    // 0x007B is 123; a text built from the display would have 0x0078 here. The leading line end
    // ties the match to the start of a line.
    EXPECT_NE(text.find("\r\nP14=0x007B Atr=0x8991\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nP123=-\r\n"), std::string::npos);
    Rohwertsatz satz;
    std::string grund;
    ASSERT_TRUE(RohwerteLesen(text, satz, grund)) << grund;
    ASSERT_TRUE(satz[14].has_value());
    EXPECT_EQ(satz[14]->wort, 123);
    EXPECT_EQ(satz[14]->attribut, 0x8991);
    EXPECT_FALSE(satz[123].has_value());
    EXPECT_EQ(satz[127]->wort, 127);
}

TEST(Rohwerte, AFileThatIsNotWholeIsRefusedWhole)
{
    const std::string gut = geschrieben();
    // Changes the first occurrence in a fresh copy of the good text. The text sought must occur,
    // otherwise replace() throws std::out_of_range.
    const auto ersetzt = [&](const std::string& alt, const std::string& neu) {
        std::string t = gut;
        t.replace(t.find(alt), alt.size(), neu);
        return t;
    };
    struct Fall {
        const char* was;
        std::string text;
        std::string grund;
    };
    const Fall faelle[] = {
        {"empty", "", "keine Rohwerte-Datei"},
        {"a parameter file", "<Geraet>\r\n</Geraet>\r\n", "keine Rohwerte-Datei"},
        {"cut in a line", gut.substr(0, gut.size() / 2), "Rohwerte-Datei unvollstaendig"},
        {"without its end", gut.substr(0, gut.find("</Rohwerte>")), "Rohwerte-Datei unvollstaendig"},
        {"the last line end missing", gut.substr(0, gut.size() - 2), "Rohwerte-Datei unvollstaendig"},
        {"a line missing", ersetzt("P7=0x0007 Atr=0x8100\r\n", ""), "Rohwerte-Datei unvollstaendig"},
        {"out of order", ersetzt("P7=", "P8="), "Rohwerte-Datei: Zeile 9 ist keine Zeile fuer Parameter 7"},
        {"a word of three digits", ersetzt("P7=0x0007", "P7=0x007"),
         "Rohwerte-Datei: Zeile 9 ist keine Zeile fuer Parameter 7"},
        {"a word that is no number", ersetzt("P7=0x0007", "P7=0x00G7"),
         "Rohwerte-Datei: Zeile 9 ist keine Zeile fuer Parameter 7"},
        {"NUL bytes", ersetzt("Atr=0x8100\r\nP8", std::string("Atr=0x8100\0\0\r\nP8", 16)),
         "Rohwerte-Datei: Zeile 9 ist keine Zeile fuer Parameter 7"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        Rohwertsatz satz;
        // A value held beforehand shows whether a refused file has touched the caller's set.
        satz[3] = Rohwert{1, 2};
        std::string grund;
        EXPECT_FALSE(RohwerteLesen(f.text, satz, grund));
        EXPECT_EQ(grund, f.grund);
        ASSERT_TRUE(satz[3].has_value()) << "what was held is kept";
        EXPECT_EQ(satz[3]->wort, 1);
    }
}

} // namespace
