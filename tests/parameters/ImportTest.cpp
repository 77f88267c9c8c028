/*
 * Checks how a binary parameter image becomes text lines, first from bytes in memory and then from
 * files. Two builders fill images of 512 and 256 bytes with a repeatable pattern and put known
 * values at the addresses whose lines are compared later. ImportAuswerten chooses the table by the
 * number of bytes and returns the lines, the range markers and an error text. ImportDateiLesen
 * fetches the bytes, and ImportDatei is held to the same results for a path. The file tests work
 * in a temporary folder of their own.
 */
#include "parameters/Import.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace qxr {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The umlaut is the single byte 0xFC, not UTF-8, and has to come through unchanged in the comment
// line.
constexpr std::string_view kName = "C:\\Anlagen\\Gr\xFCn.ap";

// Low byte first, negative values in two's complement: -125 becomes 0xFF83, stored as 0x83 and
// 0xFF. An address beyond the image throws through at().
void setzeWort(Bytes& bild, std::size_t adresse, int wert)
{
    const auto w = static_cast<std::uint16_t>(wert);
    bild.at(adresse) = static_cast<std::uint8_t>(w & 0xFF);
    bild.at(adresse + 1) = static_cast<std::uint8_t>(w >> 8);
}

void setzeText(Bytes& bild, std::size_t adresse, std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        bild.at(adresse + i) = static_cast<std::uint8_t>(text[i]);
}

// An image with a byte pattern everywhere and known values where the
// lines below look.
Bytes bild512()
{
    Bytes b(512);
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<std::uint8_t>(i * 37 + 11);
    setzeWort(b, 492, 55);   // P_Nenn, tenths rounded
    setzeWort(b, 192, 1);    // Kalibriermodus, 1 and 2 exchanged
    // Image bits and parameter bits are numbered differently: bit 0 is set here, and still the
    // line for B0P103 expects 0.
    b[172] = 0x21;           // Invert.* bits 0 and 5
    setzeWort(b, 344, -125); // Lm, one decimal
    // This word is read twice. Alone it gives 10000 m; as the low half under the -2 of the next
    // word it gives -2 * 65536 + 10000 = -121072 mm.
    setzeWort(b, 96, 10000); // Lernfahrtstrecke and the low word of Lernfahrt
    setzeWort(b, 98, -2);
    // The explicit length keeps the zero byte, which a view made from the plain literal would cut
    // off.
    setzeText(b, 212, std::string_view("SN 4711\0", 8));
    setzeWort(b, 114, -1600); // Kabinengeschwind.
    return b;
}

Bytes bild256()
{
    Bytes b(256);
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<std::uint8_t>(i * 53 + 5);
    // The word covers bytes 127 and 128, so it cannot be fetched as an aligned 16-bit value.
    setzeWort(b, 127, 1234); // Rs at an odd address
    setzeWort(b, 91, 57);    // Ueberdrehzahl, tenths rounded
    b[207] = 0x04;           // Invert.* bits: only bit 2
    // The literal is split because C, D, E and F are hex digits and would otherwise be taken into
    // the escape before them.
    setzeText(b, 99,
              "AB\xE4\x80"
              "CDEF");
    return b;
}

// Lines whose code routes to a parameter: what a take-over reads.
int zeilenMitCode(const std::vector<std::string>& zeilen)
{
    int n = 0;
    for (std::size_t i = 1; i < zeilen.size(); ++i) {
        // Three blanks, a name of 16 characters and a colon with a blank put the code at column
        // 21. Lines without a parameter have a blank there.
        const char c = zeilen[i].at(21);
        n += (c == 'P' || c == 'B') ? 1 : 0;
    }
    return n;
}

void pruefeZeilenform(const std::vector<std::string>& zeilen)
{
    for (std::size_t i = 1; i < zeilen.size(); ++i) {
        const std::string& z = zeilen[i];
        SCOPED_TRACE(z);
        // Has to be fatal: on a shorter line substr could throw and size() - 6 could wrap around.
        // 35 is the 29 columns up to the equals sign plus the 6 at the end.
        ASSERT_GE(z.size(), 35u);
        EXPECT_EQ(z.substr(0, 3), "   ");
        EXPECT_EQ(z.substr(19, 2), ": ");
        EXPECT_EQ(z.substr(27, 2), " =");
        // Counted from the end, as the value may vary in width: a blank and a unit padded to five
        // characters close each line.
        EXPECT_EQ(z[z.size() - 6], ' ');
    }
}

TEST(Import, Bild512GibtKommentarUndEineZeileJeEintrag)
{
    const Bytes b = bild512();
    const ImportErgebnis e = ImportAuswerten(kName, b);
    ASSERT_TRUE(e.memoErsetzen);
    EXPECT_TRUE(e.fehler.empty());
    ASSERT_EQ(e.zeilen.size(), 121u);
    EXPECT_EQ(e.DateiZeilen, 121);
    EXPECT_EQ(e.ParameterAnfang, 0);
    EXPECT_EQ(e.ParameterEnde, 120);
    EXPECT_EQ(e.zeilen[0], "// C:\\Anlagen\\Gr\xFCn.ap");
    pruefeZeilenform(e.zeilen);
    // 62 lines for whole parameters and four for single bits of parameter 103.
    EXPECT_EQ(zeilenMitCode(e.zeilen), 66);

    // The numbers are indices into the lines, with the comment at 0. P_Nenn holds 55 tenths, so
    // 5.5 is rounded up to 6.
    const std::vector<std::pair<int, std::string>> stichproben = {
        {1, "   P_Nenn          : P____0 =       6 kW   "},
        {14, "   Kabinengeschwind: P___22 =   -1600 mm/s "},
        {19, "   Lernfahrtstrecke: P___27 =   10000 m    "},
        {23, "   Kalibriermodus  : P___31 =       2      "},
        {59, "   Invert.Tuerrel. : B5P103 =       1      "},
        {60, "   Invert.Tacho    : B0P103 =       0      "},
        {77, "   Lernfahrt       :        = -121072 mm   "},
        {87, "   Lm              :        =   -12.5 mH   "},
        {119, "   Seriennummer    :        =" + std::string("SN 4711\0", 8) + "      "},
    };
    for (const auto& [i, erwartet] : stichproben)
        EXPECT_EQ(e.zeilen[static_cast<std::size_t>(i)], erwartet) << i;
}

TEST(Import, Bild256NutztDieKleineTabelle)
{
    const Bytes b = bild256();
    const ImportErgebnis e = ImportAuswerten(kName, b);
    ASSERT_TRUE(e.memoErsetzen);
    EXPECT_TRUE(e.fehler.empty());
    ASSERT_EQ(e.zeilen.size(), 79u);
    EXPECT_EQ(e.DateiZeilen, 79);
    EXPECT_EQ(e.ParameterEnde, 78);
    pruefeZeilenform(e.zeilen);
    // 28 lines for whole parameters and three for bits of parameter 103.
    EXPECT_EQ(zeilenMitCode(e.zeilen), 31);

    // Image bit 2 arrives as B1P103, and 57 tenths round to 6. In the serial number 0xE4 turns
    // into a blank while 0x80 stays.
    const std::vector<std::pair<int, std::string>> stichproben = {
        {1, "   Rs              : P____7 =    1234 mOhm "},
        {27, "   Invert.Tuerrel. : B5P103 =       0      "},
        {29, "   Invert.Richtung : B1P103 =       1      "},
        {30, "   Ueberdrehzahl   :        =       6 %    "},
        {77, "   Seriennummer    :        =AB \x80"
             "CDEF      "},
    };
    for (const auto& [i, erwartet] : stichproben)
        EXPECT_EQ(e.zeilen[static_cast<std::size_t>(i)], erwartet) << i;
}

TEST(Import, AndereGroessen)
{
    const Bytes b512 = bild512();
    Bytes b600 = b512;
    b600.resize(600, 0xEE);
    const ImportErgebnis lang = ImportAuswerten(kName, b600);
    EXPECT_EQ(lang.zeilen, ImportAuswerten(kName, b512).zeilen);
    EXPECT_TRUE(lang.fehler.empty());

    // The sizes lie around the two valid ones. 257 bytes do not pass as a 256-byte image with a
    // tail, whereas 600 bytes do count as a 512-byte one.
    for (std::size_t n : {1u, 255u, 257u, 300u, 511u}) {
        const ImportErgebnis e = ImportAuswerten(kName, Bytes(n, 0x41));
        SCOPED_TRACE(n);
        ASSERT_TRUE(e.memoErsetzen);
        EXPECT_EQ(e.zeilen, std::vector<std::string>{"// C:\\Anlagen\\Gr\xFCn.ap"});
        EXPECT_EQ(e.fehler, "Datei ist keine qzl-Parameterdatei!");
        EXPECT_EQ(e.DateiZeilen, 1);
        EXPECT_EQ(e.ParameterAnfang, 0);
        EXPECT_EQ(e.ParameterEnde, 0);
    }

    // No bytes at all is a different case from too few: the memo keeps its text and the error is
    // the one for a file that cannot be opened.
    const ImportErgebnis leer = ImportAuswerten(kName, Bytes{});
    EXPECT_FALSE(leer.memoErsetzen);
    EXPECT_TRUE(leer.zeilen.empty());
    EXPECT_EQ(leer.fehler, "Konnte Datei nicht oeffnen!");
    EXPECT_EQ(leer.DateiZeilen, 0);
    EXPECT_EQ(leer.ParameterAnfang, 0);
    EXPECT_EQ(leer.ParameterEnde, 0);
}

class ImportDateiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ordner_ =
            std::filesystem::temp_directory_path() / ("qxr_import_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(ordner_);
    }
    void TearDown() override { std::filesystem::remove_all(ordner_); }

    std::filesystem::path datei(const std::string& name, const Bytes& inhalt)
    {
        const auto pfad = ordner_ / name;
        // The temporary stream closes at the end of the statement, so the bytes are on file before
        // the path is returned.
        std::ofstream(pfad, std::ios::binary)
            .write(reinterpret_cast<const char*>(inhalt.data()), static_cast<std::streamsize>(inhalt.size()));
        return pfad;
    }

    std::filesystem::path ordner_;
};

TEST_F(ImportDateiTest, LiestHoechstens512Bytes)
{
    Bytes b600 = bild512();
    b600.resize(600, 0xEE);
    ImportPuffer puffer{};
    EXPECT_EQ(ImportDateiLesen(datei("lang.ap4", b600), puffer), 512);
    EXPECT_TRUE(std::equal(puffer.begin(), puffer.end(), b600.begin()));
    // The same buffer is used again, so only the returned count tells how many of its bytes belong
    // to this file.
    EXPECT_EQ(ImportDateiLesen(datei("kurz.ap", Bytes(300, 1)), puffer), 300);
    EXPECT_EQ(ImportDateiLesen(datei("leer.ap", {}), puffer), 0);
    // -1 for a missing file stays distinct from 0 for an empty one at this level; ImportDatei
    // reports both with the same text.
    EXPECT_EQ(ImportDateiLesen(ordner_ / "fehlt.ap", puffer), -1);
}

TEST_F(ImportDateiTest, ArtFolgtDerGelesenenAnzahl)
{
    struct Fall {
        std::string datei;
        Bytes inhalt;
        std::size_t zeilen;
        bool memoErsetzen;
        std::string_view fehler;
    };
    Bytes b600 = bild512();
    b600.resize(600, 0xEE);
    // The extensions are mixed on purpose: the number of bytes read decides, not the name.
    const std::vector<Fall> faelle = {
        {"neu.ap4", bild512(), 121, true, ""},
        {"alt.ap", bild256(), 79, true, ""},
        {"lang.bin", b600, 121, true, ""},
        {"halb.ap", Bytes(300, 0x41), 1, true, "Datei ist keine qzl-Parameterdatei!"},
        {"leer.ap", {}, 0, false, "Konnte Datei nicht oeffnen!"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.datei);
        const auto pfad = datei(f.datei, f.inhalt);
        const ImportErgebnis e = ImportDatei(pfad, pfad.string());
        EXPECT_EQ(e.memoErsetzen, f.memoErsetzen);
        EXPECT_EQ(e.zeilen.size(), f.zeilen);
        EXPECT_EQ(e.DateiZeilen, static_cast<int>(f.zeilen));
        EXPECT_EQ(e.fehler, f.fehler);
        if (!e.zeilen.empty()) {
            EXPECT_EQ(e.zeilen[0], "// " + pfad.string());
        }
    }
    // The comment line takes its text from the second argument, not from the path, so passing x to
    // both makes the results comparable.
    EXPECT_EQ(ImportDatei(datei("lang2.ap", b600), "x").zeilen, ImportAuswerten("x", bild512()).zeilen);
}

TEST_F(ImportDateiTest, NichtLesbarWieNichtGeoeffnet)
{
    // The second path is the folder itself: it exists but yields no bytes, and has to end like the
    // missing file.
    for (const auto& pfad : {ordner_ / "fehlt.ap", ordner_}) {
        const ImportErgebnis e = ImportDatei(pfad, pfad.string());
        EXPECT_FALSE(e.memoErsetzen) << pfad;
        EXPECT_EQ(e.fehler, "Konnte Datei nicht oeffnen!") << pfad;
        EXPECT_EQ(e.DateiZeilen, 0);
        EXPECT_EQ(e.ParameterEnde, 0);
    }
}

} // namespace
} // namespace qxr
