// "Unterschiede zur Datei markieren": which lines of Parameter2 get marked,
// which lose their mark, and what the list of differences says.
#include "parameters/ParameterHilfen.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace qxr;
using test::parameterZeile;

namespace {

using Zeilen = std::vector<std::string>;

// A line as "Parameter in Datei schreiben" writes it, unmarked.
std::string dateiZeile(int n, int wert, const std::string& atr = "0x8102")
{
    char zeile[128];
    std::snprintf(zeile, sizeof zeile, "   Parameter       : P%s%d =%8d  kW      Atr=%s",
                  n < 10 ? "_____" : "____", n, wert, atr.c_str());
    return zeile;
}

std::string markiert(std::string zeile)
{
    zeile[1] = '*';
    return zeile;
}

class Vergleich : public ::testing::Test {
protected:
    void SetUp() override
    {
        u.t().FormCreate();
        u.hauptfenster.seite = 0;
    }

    Parametersatz& p() { return u.t().Parameter; }
    StringGrid& g() { return p().StringGrid_Par; }

    // Parameter2 holds a file with these lines in its parameter section.
    void datei(const Zeilen& parameter)
    {
        Zeilen z = {"<Geraet>", "Geraetetyp: QXR-40  ", "</Geraet>", "<Parameter>"};
        z.insert(z.end(), parameter.begin(), parameter.end());
        z.push_back("</Parameter>");
        u.t().Parameter2.SetLines(z);
        p().DateiZeilen = static_cast<int32_t>(z.size());
        p().ParameterAnfang = 4;
        p().ParameterEnde = static_cast<int32_t>(z.size()) - 2;
    }
    const std::string& memo(int parameterZeile) { return u.t().Parameter2.Zeile(4 + parameterZeile); }

    test::TerminalUmgebung u;
};

TEST_F(Vergleich, MarksTheDifferingLinesUnmarksTheEqualOnesAndListsTheDifferences)
{
    parameterZeile(g(), 0, 1230, 0x8102, 0, 10000, "P_Nenn          "); // 12,30
    parameterZeile(g(), 1, 500, 0x8102);
    parameterZeile(g(), 2, 7, 0x8102);
    g().SetCells(par::kEinheit, 2, "kW    ");
    g().SetCells(par::kWert, 3, "12,3"); // parameter 2 in another notation: the word 1230
    datei({
        dateiZeile(0, 1230),           // equal
        markiert(dateiZeile(1, 400)),  // differs, already marked
        markiert(dateiZeile(2, 1230)), // equal in another notation, was marked
        dateiZeile(3, 99),             // no row in the grid
        markiert(dateiZeile(4, 99)),   // no row, keeps its mark
        dateiZeile(1, 501),            // the same parameter again, differing too
    });

    u.t().MenuItem_UnterschiedeMarkierenClick();

    EXPECT_EQ(memo(0), dateiZeile(0, 1230));
    EXPECT_EQ(memo(1), markiert(dateiZeile(1, 400)));
    EXPECT_EQ(memo(2), dateiZeile(2, 1230));
    EXPECT_EQ(memo(3), dateiZeile(3, 99));
    EXPECT_EQ(memo(4), markiert(dateiZeile(4, 99)));
    EXPECT_EQ(memo(5), markiert(dateiZeile(1, 501)));

    EXPECT_EQ(u.unterschiede.gezeigt, 1);
    EXPECT_EQ(u.unterschiede.ueberschrift, "2 Parameter unterschiedlich");
    ASSERT_EQ(u.unterschiede.liste.size(), 2u);
    const Parameterunterschied& d = u.unterschiede.liste[0];
    EXPECT_EQ(d.nummer, 1);
    EXPECT_EQ(d.zeile, 5);
    EXPECT_EQ(d.name, "Parameter");
    EXPECT_EQ(d.wertGeraet, "5,00");
    EXPECT_EQ(d.wertDatei, "4,00");
    EXPECT_EQ(d.einheit, "kW");
    EXPECT_EQ(u.unterschiede.liste[1].wertDatei, "5,01");
    EXPECT_EQ(u.hauptfenster.seitenwechsel, std::vector<int>{1});
    EXPECT_EQ(u.t().Protokoll.Lines().back(), "2 Parameter unterschiedlich");
    // Comparing changes nothing in the grid.
    EXPECT_EQ(g().Cells(par::kMarke, 2), "0");
    EXPECT_EQ(g().Cells(par::kWert, 2), "5,00");
}

TEST_F(Vergleich, TakeOverOfTheMarkedLinesThenTakesExactlyTheDifferences)
{
    for (int n = 0; n < 4; ++n)
        parameterZeile(g(), n, static_cast<uint16_t>(100 * n), 0x8102);
    datei({markiert(dateiZeile(0, 0)), dateiZeile(1, 150), markiert(dateiZeile(2, 200)), dateiZeile(3, 333)});

    u.t().MenuItem_UnterschiedeMarkierenClick();
    u.t().MenuItem_DatenSelUbnClick();

    EXPECT_EQ(g().Cells(par::kWert, 2), "1,50");
    EXPECT_EQ(g().Cells(par::kWert, 4), "3,33");
    for (int r : {1, 3})
        EXPECT_EQ(g().Cells(par::kMarke, r), "0") << r;
    for (int r : {2, 4})
        EXPECT_EQ(g().Cells(par::kMarke, r), "1") << r;
    // A second comparison finds the set and the file alike.
    u.t().MenuItem_UnterschiedeMarkierenClick();
    EXPECT_EQ(u.unterschiede.ueberschrift, "Keine Unterschiede");
    EXPECT_TRUE(u.unterschiede.liste.empty());
}

TEST_F(Vergleich, BitLinesCompareTheirBitOnly)
{
    parameterZeile(g(), 103, 0x0020, 0xA100);
    datei({"   Invert.Tuerrel.: B5P103 =       1 ", "   Invert.Tacho   : B0P103 =       1 ",
           "   Zu weit        : BZP103 =       1 "});

    u.t().MenuItem_UnterschiedeMarkierenClick();

    EXPECT_EQ(memo(0)[1], ' ');
    EXPECT_EQ(memo(1)[1], '*');
    EXPECT_EQ(memo(2)[1], ' '); // a bit the word does not have
    ASSERT_EQ(u.unterschiede.liste.size(), 1u);
    EXPECT_EQ(u.unterschiede.liste[0].wertGeraet, "Bit 0 = 0");
    EXPECT_EQ(u.unterschiede.liste[0].wertDatei, "Bit 0 = 1");
}

TEST_F(Vergleich, MarksOnlyInsideTheSectionAndWhereTheLayoutHasRoomForOne)
{
    parameterZeile(g(), 0, 100, 0x8102);
    datei({"*  Vorne markiert  : P_____0 =     100", "*  Vorne, anders    : P_____0 =     200",
           "XY Ohne Platz     : P_____0 =     300"});
    // A parameter line before the section is none of the file's parameters.
    u.t().Parameter2.Put(2, "   Davor          : P_____0 =     999");

    u.t().MenuItem_UnterschiedeMarkierenClick();

    EXPECT_EQ(memo(0), "   Vorne markiert  : P_____0 =     100"); // equal: that mark goes too
    EXPECT_EQ(memo(1), "*  Vorne, anders    : P_____0 =     200");
    EXPECT_EQ(memo(2), "XY Ohne Platz     : P_____0 =     300"); // listed, but cannot be marked
    EXPECT_EQ(u.t().Parameter2.Zeile(2), "   Davor          : P_____0 =     999");
    EXPECT_EQ(u.unterschiede.liste.size(), 2u);
}

TEST_F(Vergleich, WithoutAFileOrAGridNothingIsMarked)
{
    u.t().MenuItem_UnterschiedeMarkierenClick();
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Info: Keine Parameterdatei geladen");
    EXPECT_EQ(u.unterschiede.gezeigt, 0);

    datei({markiert(dateiZeile(0, 5)), dateiZeile(1, 6)});
    u.t().MenuItem_UnterschiedeMarkierenClick(); // empty grid: no row to compare with
    EXPECT_EQ(memo(0), markiert(dateiZeile(0, 5)));
    EXPECT_EQ(memo(1), dateiZeile(1, 6));
    EXPECT_EQ(u.unterschiede.ueberschrift, "Keine Unterschiede");
}

TEST(GeraeteTyp, FromTheDeviceSectionOfAFileOnly)
{
    Memo m;
    m.SetLines({"<geraet>", "Bedienprogramm-Version: V01.26", "Geraetetyp: QXR-40  ", "</Geraet>"});
    EXPECT_EQ(GeraeteTypAusDatei(m), "QXR-40");
    m.SetLines({"Geraetetyp: QXR-40", "<Parameter>"});
    EXPECT_EQ(GeraeteTypAusDatei(m), "");
    m.SetLines({"<Geraet>", "</Geraet>", "Geraetetyp: QXR-40"});
    EXPECT_EQ(GeraeteTypAusDatei(m), "");

    Geraetetexte g;
    EXPECT_EQ(GeraeteTypAnzeige(g), "");
    g[Geraetetexte::kGeraeteTyp] = std::string("QXR-40\x01 ABCDEFGH", 16);
    EXPECT_EQ(GeraeteTypAnzeige(g), "QXR-40"); // eight characters, the control byte a blank
}

} // namespace
