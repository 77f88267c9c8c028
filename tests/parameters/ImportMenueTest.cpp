#include "parameters/Import.h"
#include "parameters/Parametersatz.h"
#include "support/Fakes.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace qxr {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Zeilen = std::vector<std::string>;

constexpr int kBitParameter = 103;

void setzeWort(Bytes& bild, std::size_t adresse, int wert)
{
    const auto w = static_cast<std::uint16_t>(wert);
    bild.at(adresse) = static_cast<std::uint8_t>(w & 0xFF);
    bild.at(adresse + 1) = static_cast<std::uint8_t>(w >> 8);
}

// Images with a byte pattern everywhere and known words where the checks
// below look.
Bytes bild512()
{
    Bytes b(512);
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<std::uint8_t>(i * 37 + 11);
    setzeWort(b, 492, 55); // P_Nenn, tenths rounded
    setzeWort(b, 192, 1);  // Kalibriermodus, 1 and 2 exchanged
    b[172] = 0x21;         // the four bits of parameter 103
    return b;
}

Bytes bild256()
{
    Bytes b(256);
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<std::uint8_t>(i * 53 + 5);
    b[207] = 0x04;
    return b;
}

class ImportMenue : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device z;
        ordner = fs::temp_directory_path() / ("qxr-import-" + std::to_string(z()) + std::to_string(z()));
        fs::create_directories(ordner);
        u.t().FormCreate();
        u.hauptfenster.seite = 0;
    }
    void TearDown() override { fs::remove_all(ordner); }

    Terminal& t() { return u.t(); }
    Parametersatz& p() { return t().Parameter; }
    StringGrid& g() { return p().StringGrid_Par; }

    fs::path datei(const std::string& name, const Bytes& inhalt)
    {
        const fs::path pfad = ordner / fs::u8path(name);
        std::ofstream(pfad, std::ios::binary)
            .write(reinterpret_cast<const char*>(inhalt.data()), static_cast<std::streamsize>(inhalt.size()));
        return pfad;
    }
    void importieren(const fs::path& pfad)
    {
        u.dialoge.waehlt(pfad);
        t().MenuItem_ImportClick();
    }

    // All 128 rows as a read from the inverter leaves them, with the value
    // history set to texts that show how often it moved.
    void gitterGelesen()
    {
        for (int n = 0; n < par::kAnzahl; ++n) {
            const int r = n + 1;
            const uint16_t a = n == kBitParameter ? 0xA100 : 0x8100;
            const uint16_t w = n == kBitParameter ? 0x0040 : 7;
            g().SetCells(par::kMarke, r, "0");
            g().SetCells(par::kName, r, "Gelesen         ");
            g().SetCells(par::kWert, r, Wert2Text(w, a));
            g().SetCells(par::kEinheit, r, "      ");
            g().SetCells(par::kMinimal, r, Wert2Text(0, a));
            g().SetCells(par::kMaximal, r, Wert2Text(0xFFFF, a));
            g().SetCells(par::kDefault, r, Wert2Text(0, a));
            g().SetCells(par::kAttribut, r, Attribut2Text(a));
            g().SetCells(par::kWertM1, r, "alt1");
            g().SetCells(par::kWertM2, r, "alt2");
            g().SetCells(par::kWertM3, r, "alt3");
        }
    }
    // How often the value history of a row moved (3 for three or more).
    int verschoben(int r)
    {
        if (g().Cells(par::kWertM1, r) == "alt1")
            return 0;
        if (g().Cells(par::kWertM2, r) == "alt1")
            return 1;
        if (g().Cells(par::kWertM3, r) == "alt1")
            return 2;
        return 3;
    }
    struct Bilanz {
        int markiert = 0;
        int zuege = 0; // history moves over all rows but the bit parameter's
    };
    Bilanz bilanz()
    {
        Bilanz b;
        for (int r = 1; r <= par::kAnzahl; ++r) {
            b.markiert += g().Cells(par::kMarke, r) == "1";
            if (r != kBitParameter + 1) {
                EXPECT_LE(verschoben(r), 1) << r;
                b.zuege += verschoben(r);
            }
        }
        return b;
    }

    test::TerminalUmgebung u;
    fs::path ordner;
};

TEST_F(ImportMenue, CancelChangesNothing)
{
    t().Parameter2.SetLines({"bleibt"});
    u.dialoge.bricht();
    t().MenuItem_ImportClick();
    ASSERT_EQ(u.dialoge.anfragen.size(), 1u);
    EXPECT_EQ(u.dialoge.anfragen[0].art, "Oeffnen");
    EXPECT_EQ(u.dialoge.anfragen[0].titel, "qzl-Parameter importieren");
    EXPECT_EQ(u.dialoge.anfragen[0].filter, "ap; ap4|*.ap; *.ap4|(alle)|*.*");
    EXPECT_EQ(t().Parameter2.Lines(), Zeilen{"bleibt"});
    EXPECT_EQ(u.meldungen.meldungen(), 0);
}

TEST_F(ImportMenue, Image512TakenOverIntoAGridReadFromTheInverter)
{
    gitterGelesen();
    const fs::path pfad = datei("Gr\xC3\xBCn.ap", bild512());
    importieren(pfad);

    ASSERT_EQ(t().Parameter2.Count(), 121);
    EXPECT_EQ(t().Parameter2.Zeile(0), "// " + (ordner / "Gr").string() + "\xFCn.ap");
    EXPECT_EQ(p().DateiZeilen, 121);
    EXPECT_EQ(p().ParameterAnfang, 0);
    EXPECT_EQ(p().ParameterEnde, 120);
    EXPECT_EQ(u.meldungen.meldungen(), 0);
    EXPECT_TRUE(u.hauptfenster.seitenwechsel.empty()); // the import does not switch the page

    t().MenuItem_DatenUebernehmenClick();
    const Bilanz b = bilanz();
    EXPECT_EQ(b.markiert, 63);
    EXPECT_EQ(b.zuege, 62); // and four on parameter 103: 66 lines
    const int r103 = kBitParameter + 1;
    EXPECT_EQ(verschoben(r103), 3);
    // Four moves: the oldest history cell holds the value after the first
    // bit line (bit 5 set), the value before it has gone.
    EXPECT_EQ(g().Cells(par::kWertM3, r103), "0x0060");
    EXPECT_EQ(g().Cells(par::kMarke, r103), "1");

    EXPECT_EQ(g().Cells(par::kWert, 1), "6");  // P_Nenn 55 in tenths
    EXPECT_EQ(g().Cells(par::kWert, 32), "2"); // Kalibriermodus
    EXPECT_EQ(g().Cells(par::kName, 1), "Gelesen         ");
}

TEST_F(ImportMenue, Image256ReachesItsParameters)
{
    gitterGelesen();
    importieren(datei("alt.ap4", bild256()));
    ASSERT_EQ(t().Parameter2.Count(), 79);
    EXPECT_EQ(p().ParameterEnde, 78);
    t().MenuItem_DatenUebernehmenClick();
    const Bilanz b = bilanz();
    EXPECT_EQ(b.markiert, 29);
    EXPECT_EQ(b.zuege, 28); // and three bit lines on parameter 103: 31 lines
    // Exactly three moves: the oldest history cell holds the value read.
    EXPECT_EQ(g().Cells(par::kWertM3, kBitParameter + 1), "0x0040");
}

TEST_F(ImportMenue, FilesThatAreNoImage)
{
    // Too short for an image: only the comment line, with a message.
    importieren(datei("kurz.ap", Bytes(300, 0x41)));
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Datei ist keine qzl-Parameterdatei!");
    EXPECT_EQ(t().Parameter2.Lines(), Zeilen{"// " + (ordner / "kurz.ap").string()});
    EXPECT_EQ(p().DateiZeilen, 1);
    EXPECT_EQ(p().ParameterEnde, 0);

    // Longer than an image: read from its start.
    Bytes lang = bild512();
    lang.resize(600, 0xEE);
    importieren(datei("lang.ap", lang));
    EXPECT_EQ(t().Parameter2.Count(), 121);

    // Nothing to read: the memo keeps its text, the markers go to 0.
    fs::create_directories(ordner / "ordner.ap");
    for (const fs::path& pfad : {ordner / "fehlt.ap", datei("leer.ap", {}), ordner / "ordner.ap"}) {
        importieren(pfad);
        EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Konnte Datei nicht oeffnen!") << pfad;
        EXPECT_EQ(t().Parameter2.Count(), 121);
        EXPECT_EQ(p().DateiZeilen, 0);
        EXPECT_EQ(p().ParameterAnfang, 0);
        EXPECT_EQ(p().ParameterEnde, 0);
    }
}

} // namespace
} // namespace qxr
