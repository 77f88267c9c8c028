// Sending a set taken over from a file of another device type asks first.
#include "parameters/ParameterHilfen.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace qxr;
using test::parameterZeile;

namespace {

// The inverter's answer to the read of parameter n: attribute 0x8100, value n.
std::vector<uint8_t> leseAntwort(uint16_t n)
{
    // The data part comes to 40 bytes: four words, six blanks, five words and sixteen letters.
    // Both texts have a fixed width and no terminator, so a changed length would shift what
    // follows.
    std::vector<uint8_t> d;
    auto wort = [&d](uint16_t w) {
        d.push_back(static_cast<uint8_t>(w & 0xFF));
        d.push_back(static_cast<uint8_t>(w >> 8));
    };
    wort(n);
    wort(0x8100);
    wort(n);
    wort(0);
    d.insert(d.end(), 6, ' ');
    for (uint16_t w : {0, 0xFFFF, 0, 0, 0})
        wort(w);
    d.insert(d.end(), 16, 'P');
    return test::geraeteRahmen(0x83, 0x00, d);
}

// Starts each test with an open port and a grid filled for every parameter, then plays the two
// sides against each other: geraet() sets the type of the connected inverter, dateiUebernehmen()
// that of the file. A test sets both before it triggers sending.
class GeraeteFrage : public ::testing::Test {
protected:
    void SetUp() override
    {
        u.mitOffenemPort();
        test::bereicheOffen(u.t());
        for (int n = 0; n < par::kAnzahl; ++n)
            parameterZeile(g(), n, static_cast<uint16_t>(n), 0x8100);
    }

    StringGrid& g() { return u.t().Parameter.StringGrid_Par; }

    // The connected inverter as the identification left it.
    void geraet(const std::string& typ) { u.t().Geraetedaten[Geraetetexte::kGeraeteTyp] = typ; }

    // A file with this device section (none when typ is empty), its one
    // parameter line taken over.
    void dateiUebernehmen(const std::string& typ)
    {
        // The parameter line is second from last with or without the device section: index 4 of 6
        // lines, or index 1 of 3. That is why start and end are both size minus 2, a range of one
        // line.
        std::vector<std::string> z;
        if (!typ.empty())
            z = {"<Geraet>", "Geraetetyp: " + typ, "</Geraet>"};
        z.push_back("<Parameter>");
        z.push_back("   Parameter       : P_____5 =      77");
        z.push_back("</Parameter>");
        u.t().Parameter2.SetLines(z);
        u.t().Parameter.DateiZeilen = static_cast<int32_t>(z.size());
        u.t().Parameter.ParameterAnfang = static_cast<int32_t>(z.size()) - 2;
        u.t().Parameter.ParameterEnde = static_cast<int32_t>(z.size()) - 2;
        u.t().MenuItem_DatenUebernehmenClick();
    }

    size_t gesendet() { return test::quittieren(u).size(); }

    test::TerminalUmgebung u;
};

TEST_F(GeraeteFrage, AnotherTypeAsksAndNeinSendsNothing)
{
    // The padding and the text behind it do not belong to the type: the question names just
    // QXR-40.
    geraet("QXR-40  ABCDEFGH");
    dateiUebernehmen("QXR-25  ");

    u.t().MenuItem_TxDtMarkClick();

    // No answer was prepared for the question, and that counts as a no.
    ASSERT_EQ(u.rueckfrage.fragen.size(), 1u);
    EXPECT_EQ(u.rueckfrage.fragen[0],
              "Anderer Geraetetyp: Die uebernommenen Parameter stammen aus einer Datei eines "
              "anderen Geraetetyps.\nGeraetetyp der Datei: QXR-25\nGeraetetyp des "
              "Umrichters: QXR-40\nTrotzdem senden?");
    EXPECT_TRUE(u.port.abholen().empty());
    EXPECT_EQ(u.protokoll().back(), "Senden abgebrochen: Parameter eines anderen Geraetetyps");
    // Parameter 5 stands in row 6, because row 0 is the header.
    EXPECT_EQ(g().Cells(par::kMarke, 6), "1"); // still to be sent

    // Sending the whole set asks again; the earlier no is not remembered.
    u.t().MenuItem_TxDsAlClick();
    EXPECT_EQ(u.rueckfrage.fragen.size(), 2u);
    EXPECT_TRUE(u.port.abholen().empty());
}

TEST_F(GeraeteFrage, JaSendsAsBefore)
{
    geraet("QXR-40");
    dateiUebernehmen("QXR-25");
    u.rueckfrage.antworten = {true};

    u.t().MenuItem_TxDtMarkClick();

    EXPECT_EQ(u.rueckfrage.fragen.size(), 1u);
    EXPECT_EQ(gesendet(), 1u);
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Info: Alle markierten Parameter uebertragen");
}

TEST_F(GeraeteFrage, NoQuestionWhenTheTypesAgreeOrEitherIsUnknown)
{
    struct Fall {
        const char* name;
        std::string geraet;
        std::string datei;
    };
    // In the first case the texts differ behind the blanks, yet the types agree.
    for (const Fall& f : {Fall{"same type", "QXR-40  xyz", "QXR-40  "},
                          Fall{"no identification", "", "QXR-25"}, Fall{"no device section", "QXR-40", ""}}) {
        SCOPED_TRACE(f.name);
        // A file without a device section leaves the remembered type alone. Without this reset the
        // third case would still carry QXR-25 from the second, meet the inverter's QXR-40 and
        // raise a question.
        u.t().Parameter.UebernahmeGeraeteTyp.clear();
        geraet(f.geraet);
        dateiUebernehmen(f.datei);
        u.t().MenuItem_TxDtMarkClick();
        EXPECT_TRUE(u.rueckfrage.fragen.empty());
        EXPECT_EQ(gesendet(), 1u);
    }
}

TEST_F(GeraeteFrage, ReadingTheSetFromTheInverterForgetsTheFile)
{
    geraet("QXR-40");
    dateiUebernehmen("QXR-25");
    EXPECT_EQ(u.t().Parameter.UebernahmeGeraeteTyp, "QXR-25");
    // A later file without a device section does not make it unknown.
    dateiUebernehmen("");
    EXPECT_EQ(u.t().Parameter.UebernahmeGeraeteTyp, "QXR-25");

    u.t().MenuItem_ParRxAlClick();
    // One answer for each parameter, in ascending order, completes the read. After that the grid
    // holds the inverter's own values, so the type of the file no longer applies.
    for (int n = 0; n < par::kAnzahl; ++n)
        u.empfangen(leseAntwort(static_cast<uint16_t>(n)));
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Info: Parametersatz geladen");
    EXPECT_EQ(u.t().Parameter.UebernahmeGeraeteTyp, "");
}

TEST_F(GeraeteFrage, WithoutAPortTheMissingPortIsSaidWithoutAQuestion)
{
    geraet("QXR-40");
    dateiUebernehmen("QXR-25");
    // The port goes away only after the take-over, so the types still differ. The missing port is
    // reported first, and no question comes up.
    ASSERT_TRUE(u.portWaehlen("OFFLINE"));

    u.t().MenuItem_TxDtMarkClick();

    EXPECT_TRUE(u.rueckfrage.fragen.empty());
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Port nicht geoeffnet!");
}

} // namespace
