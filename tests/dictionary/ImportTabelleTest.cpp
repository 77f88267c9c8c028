/*
 * Checks the two import tables, one for 512-byte and one for 256-byte images, and the conversion
 * of image bytes into value texts. The first half reads the tables only as data: where each code
 * routes to, which bytes and kinds the entries use, and selected entries field by field. The
 * second half calls ImportWertText(), first with small entries made up by wert() and wort(), then
 * with real table entries over a prepared image. Those last tests address entries by index, so
 * they depend on the order of the tables.
 */
#include "dictionary/ImportTabelle.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qxr {
namespace {

// Parameter and bit (-1 for none) a code routes to; nothing for six blanks.
struct Ziel {
    int parameter;
    int bit;
};

// Takes a six-character code apart: "B5P103" is bit 5 of parameter 103, "P___21" is parameter 21
// with no bit. Checks use EXPECT because ASSERT needs a function returning void; after a failed
// check the parsing goes on.
std::optional<Ziel> zielVon(std::string_view code)
{
    if (code == "      ")
        return std::nullopt;
    int bit = -1;
    std::size_t i = 0;
    if (code[0] == 'B') {
        bit = code[1] - '0';
        i = 2;
    }
    EXPECT_EQ(code[i], 'P') << code;
    ++i;
    // Underscores only fill the number up to its width, so "P____0" still gives parameter 0.
    while (i < code.size() && code[i] == '_')
        ++i;
    int n = 0;
    for (; i < code.size(); ++i) {
        EXPECT_TRUE(code[i] >= '0' && code[i] <= '9') << code;
        n = n * 10 + (code[i] - '0');
    }
    return Ziel{n, bit};
}

// Sum over one table: rows that have a target, the distinct parameters among them, and the bits
// used per parameter. A parameter written as a whole has no entry in the bit map.
struct Ziele {
    int zeilen = 0;
    std::set<int> parameter;
    std::map<int, std::set<int>> bits;
};

template <std::size_t N> Ziele zieleVon(const std::array<ImportEintrag, N>& tabelle)
{
    Ziele z;
    for (const auto& e : tabelle) {
        SCOPED_TRACE(std::string(e.Name.text()));
        if (const auto ziel = zielVon(e.Code.text())) {
            ++z.zeilen;
            EXPECT_GE(ziel->parameter, 0);
            // Parameter numbers must fit in 0 to 127.
            EXPECT_LE(ziel->parameter, 127);
            z.parameter.insert(ziel->parameter);
            if (ziel->bit >= 0)
                z.bits[ziel->parameter].insert(ziel->bit);
        }
    }
    return z;
}

TEST(ImportTabelle, ZieleAufDemAktuellenUmrichter)
{
    const Ziele z512 = zieleVon(ImportTabelle512);
    // The three figures belong together: four rows share parameter 103 through different bits, so
    // 66 rows reach 66 - 3 = 63 parameters and no other parameter is hit twice. In the smaller
    // table three rows share it: 31 - 2 = 29.
    EXPECT_EQ(z512.zeilen, 66);
    EXPECT_EQ(z512.parameter.size(), 63u);
    EXPECT_EQ(z512.bits, (std::map<int, std::set<int>>{{103, {0, 1, 3, 5}}}));

    const Ziele z256 = zieleVon(ImportTabelle256);
    EXPECT_EQ(z256.zeilen, 31);
    EXPECT_EQ(z256.parameter.size(), 29u);
    EXPECT_EQ(z256.bits, (std::map<int, std::set<int>>{{103, {0, 1, 5}}}));
}

// Bytes a kind reads, as the image layout is documented.
int bytesDerArt(int art, bool bild256, int attribut)
{
    // Kind 15 carries its length in the low byte of the attribute, so 0x0010 means 16 bytes. Kind
    // 14 reads a word only in the 256-byte image. Kinds from 2 to 13 without a case of their own
    // read a word; unknown kinds count as 0 bytes.
    switch (art) {
    case 1:
    case 12:
        return 1;
    case 4:
        return 4;
    case 14:
        return bild256 ? 2 : 0;
    case 15:
        return attribut & 0xFF;
    default:
        return art >= 2 && art <= 13 ? 2 : 0;
    }
}

// Finds the last image byte the table touches and the set of kinds it uses. Both are compared
// exactly, so an entry that moves the end of the used range or brings in a new kind has to be
// entered in the test too.
template <std::size_t N>
void pruefeLage(const std::array<ImportEintrag, N>& tabelle, bool bild256, int hoechstesByte,
                const std::set<int>& arten)
{
    int hoechstes = -1;
    std::set<int> gefunden;
    for (const auto& e : tabelle) {
        gefunden.insert(e.Art);
        ASSERT_GE(e.Adresse, 0) << e.Name.text();
        const int n = bytesDerArt(e.Art, bild256, e.Attribut);
        // Entries that read nothing don't count towards the end. A word at address 492 occupies
        // 492 and 493, which is the 493 expected for the large table.
        if (n > 0)
            hoechstes = std::max(hoechstes, e.Adresse + n - 1);
    }
    EXPECT_EQ(hoechstes, hoechstesByte);
    EXPECT_EQ(gefunden, arten);
}

TEST(ImportTabelle, EintraegeLiegenImBildUndNutzenIhreArten)
{
    pruefeLage(ImportTabelle512, false, 493, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15});
    pruefeLage(ImportTabelle256, true, 214, {1, 2, 3, 12, 14, 15});
}

TEST(ImportTabelle, AusgewaehlteEintraege)
{
    // Holds a reference, so the comparison reads the table entry itself.
    struct Fall {
        const ImportEintrag& e;
        std::string_view name;
        int adresse;
        unsigned attribut;
        int art;
        std::string_view einheit;
        std::string_view code;
    };
    // Names are 16 characters wide, units 5 and codes 6, blanks included. The name with \xDF is
    // split into two literals because the following "a" would otherwise be read as another hex
    // digit. For kind 12 the low byte of the attribute is the bit number: 0x9307 reads bit 7.
    const std::vector<Fall> faelle = {
        {ImportTabelle512[0], "P_Nenn          ", 492, 0x8102, 5, "kW   ", "P____0"},
        {ImportTabelle512[12], "J-Motor/Antrieb ", 394, 0x8103, 9, "kgm^2", "P___21"},
        {ImportTabelle512[16], "u-Getriebe      ", 110, 0x8101, 11, ": 1  ", "P___25"},
        {ImportTabelle512[43],
         "Flu\xDF"
         "anhebung f=0",
         406, 0x8900, 3, "%    ", "P___73"},
        {ImportTabelle512[45], "Kv            gl", 452, 0x8900, 3, "%    ", "P___81"},
        {ImportTabelle512[58], "Invert.Tuerrel. ", 172, 0x9300, 12, "     ", "B5P103"},
        {ImportTabelle512[65], "Freigabe Tuer   ", 50, 0x8900, 3, "mm/s ", "P__107"},
        {ImportTabelle512[66], "Beschleunig. v3 ", 80, 0x8900, 3, "mm/s2", "      "},
        {ImportTabelle512[93], "Stop Startzeit  ", 176, 0x9307, 12, "     ", "      "},
        {ImportTabelle512[119], "Anlage          ", 224, 0x0010, 15, "     ", "      "},
        {ImportTabelle256[0], "Rs              ", 127, 0x8900, 3, "mOhm ", "P____7"},
        {ImportTabelle256[29], "Ueberdrehzahl   ", 91, 0x8900, 14, "%    ", "      "},
        {ImportTabelle256[70], "Anfahrt Verrund.", 52, 0x8900, 3, "*0,1%", "      "},
        {ImportTabelle256[77], "Anlage Text     ", 111, 0x000E, 15, "     ", "      "},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(std::string(f.name));
        EXPECT_EQ(f.e.Name.text(), f.name);
        EXPECT_EQ(f.e.Adresse, f.adresse);
        EXPECT_EQ(f.e.Attribut, f.attribut);
        EXPECT_EQ(f.e.Art, f.art);
        EXPECT_EQ(f.e.Einheit.text(), f.einheit);
        EXPECT_EQ(f.e.Code.text(), f.code);
    }
}

// A single entry at address 0 of the given bytes.
std::string wert(std::uint8_t art, std::vector<std::uint8_t> bytes, std::uint16_t attribut = 0x8900,
                 ImportBild layout = ImportBild::Bytes512)
{
    const ImportEintrag e{"X", 0, attribut, art, "", "      "};
    return ImportWertText(e, bytes, layout);
}

// Low byte first, as the image stores words: 1234 = 0x04D2 becomes D2 04. The cast keeps the bit
// pattern, so both -1 and 0xFFFF give FF FF.
std::vector<std::uint8_t> wort(int v)
{
    const auto w = static_cast<std::uint16_t>(v);
    return {static_cast<std::uint8_t>(w & 0xFF), static_cast<std::uint8_t>(w >> 8)};
}

TEST(ImportWert, ArtenWandelnDenWert)
{
    struct Fall {
        const char* name;
        std::string ist;
        std::string erwartet;
    };
    // Numbers are right-aligned to 8 characters, and longer ones are kept whole. Rounded tenths go
    // away from zero at the half: 55 gives 6, -55 gives -6, -54 gives -5, and -4 gives 0 without a
    // sign. With a decimal point -5 keeps its sign as -0.5. In texts 0x81 and 0xFF turn into
    // blanks while 0x00 and 0x80 stay, so the expected string needs an explicit length. An unknown
    // kind, or an entry reaching past the last byte, gives an empty text.
    const std::vector<Fall> faelle = {
        {"byte", wert(ImportArt::Byte, {0xFF, 0xFF}), "     255"},
        {"wort", wert(ImportArt::Wort, wort(0xFFFF)), "   65535"},
        {"int16", wert(ImportArt::Ganzzahl, wort(-1)), "      -1"},
        {"int16 art 6", wert(ImportArt::Ganzzahl6, wort(-32768)), "  -32768"},
        {"int16 art 8", wert(ImportArt::Ganzzahl8, wort(32767)), "   32767"},
        {"int16 art 9", wert(ImportArt::Ganzzahl9, wort(0)), "       0"},
        {"int16 art 11", wert(ImportArt::Ganzzahl11, wort(1234)), "    1234"},
        {"int32 nicht gekuerzt", wert(ImportArt::Ganzzahl32, {0x00, 0x00, 0x00, 0x80}), "-2147483648"},
        {"int32", wert(ImportArt::Ganzzahl32, {0x78, 0x56, 0x34, 0x12}), "305419896"},
        {"zehntel 57", wert(ImportArt::ZehntelGerundet, wort(57)), "       6"},
        {"zehntel -57", wert(ImportArt::ZehntelGerundet, wort(-57)), "      -6"},
        {"zehntel 55", wert(ImportArt::ZehntelGerundet, wort(55)), "       6"},
        {"zehntel -55", wert(ImportArt::ZehntelGerundet, wort(-55)), "      -6"},
        {"zehntel 54", wert(ImportArt::ZehntelGerundet, wort(54)), "       5"},
        {"zehntel -54", wert(ImportArt::ZehntelGerundet, wort(-54)), "      -5"},
        {"zehntel -4", wert(ImportArt::ZehntelGerundet, wort(-4)), "       0"},
        {"mal zehn -3", wert(ImportArt::MalZehn, wort(-3)), "     -30"},
        {"mal zehn min", wert(ImportArt::MalZehn, wort(-32768)), " -327680"},
        {"komma -125", wert(ImportArt::Zehntel, wort(-125)), "   -12.5"},
        {"komma 123", wert(ImportArt::Zehntel, wort(123)), "    12.3"},
        {"komma -5", wert(ImportArt::Zehntel, wort(-5)), "    -0.5"},
        {"komma 0", wert(ImportArt::Zehntel, wort(0)), "     0.0"},
        {"komma min", wert(ImportArt::Zehntel, wort(-32768)), " -3276.8"},
        {"tausch 1", wert(ImportArt::EinsZweiGetauscht, wort(1)), "       2"},
        {"tausch 2", wert(ImportArt::EinsZweiGetauscht, wort(2)), "       1"},
        {"tausch 3", wert(ImportArt::EinsZweiGetauscht, wort(3)), "       3"},
        {"tausch -1", wert(ImportArt::EinsZweiGetauscht, wort(-1)), "      -1"},
        {"art 14 im 512er", wert(ImportArt::Bild256Zehntel, wort(57)), ""},
        {"art 14 im 256er", wert(ImportArt::Bild256Zehntel, wort(-57), 0x8900, ImportBild::Bytes256),
         "      -6"},
        {"text", wert(ImportArt::Text, {'A', 0x00, 0x80, 0x81, 0xFF, 'z', 'q'}, 0x0006),
         std::string("A\0\x80  z", 6)},
        {"blanks", wert(ImportArt::Leerzeichen, {}, 0x0005), "     "},
        {"blanks nur low byte", wert(ImportArt::Leerzeichen, {}, 0xFF03), "   "},
        {"art 0", wert(0, wort(5)), ""},
        {"art 17", wert(17, wort(5)), ""},
        {"ausserhalb", wert(ImportArt::Ganzzahl32, {1, 2, 3}), ""},
        {"text ausserhalb", wert(ImportArt::Text, {'A', 'B'}, 0x0003), ""},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(f.ist, f.erwartet) << f.name;
}

TEST(ImportWert, OhneAdresseKeinWert)
{
    // A negative address means no value, whatever the kind. That holds even for the blanks below,
    // which read no image byte. The image is filled with 7 so that a wrong read would give a
    // visible number.
    const ImportEintrag e{"X", -1, 0x8900, ImportArt::Ganzzahl, "", "P____1"};
    const std::vector<std::uint8_t> bild(512, 7);
    EXPECT_EQ(ImportWertText(e, bild, ImportBild::Bytes512), "");
    const ImportEintrag leer{"X", -1, 0x0004, ImportArt::Leerzeichen, "", "      "};
    EXPECT_EQ(ImportWertText(leer, bild, ImportBild::Bytes512), "");
}

TEST(ImportWert, BitsTeilenSichEinByte)
{
    std::vector<std::uint8_t> bild(512, 0);
    bild[176] = 0x85; // bits 0, 2 and 7
    bild[172] = 0x01;
    // Pairs of table index and expected text. Entries 58 and 61 both read bit 0 of byte 172, so
    // one set bit gives 1 twice.
    const std::vector<std::pair<int, std::string>> faelle = {
        {90, "       1"}, {91, "       0"}, {92, "       1"}, {93, "       1"}, // byte 176: bits 0, 1, 2, 7
        {58, "       1"}, {61, "       1"}, {59, "       0"}, {60, "       0"}, // byte 172: bits 0, 0, 1, 2
    };
    for (const auto& [i, erwartet] : faelle)
        EXPECT_EQ(ImportWertText(ImportTabelle512[i], bild, ImportBild::Bytes512), erwartet) << i;
}

TEST(ImportWert, WortUndDoppelwortUeberDenselbenBytes)
{
    std::vector<std::uint8_t> bild(512, 0);
    // The four bytes are read twice. As words they are 0x2710 = 10000 and 0xFFFE = 65534,
    // unsigned; as one signed double word, low word first, they are 0xFFFE2710 = -121072.
    bild[96] = 0x10;
    bild[97] = 0x27;
    bild[98] = 0xFE;
    bild[99] = 0xFF;
    EXPECT_EQ(ImportWertText(ImportTabelle512[18], bild, ImportBild::Bytes512), "   10000");
    EXPECT_EQ(ImportWertText(ImportTabelle512[76], bild, ImportBild::Bytes512), " -121072");
    EXPECT_EQ(ImportWertText(ImportTabelle512[19], bild, ImportBild::Bytes512), "   65534");
}

} // namespace
} // namespace qxr
