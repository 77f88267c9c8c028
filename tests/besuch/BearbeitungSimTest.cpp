// A parameter file prepared without a drive: opened into the grid, edited
// with the limits and display forms its lines carry (refused as a drive's
// set would refuse), saved, read back equal, compared with another file.
#include "device/SimGeraet.h"
#include "parameters/ParameterDatei.h"
#include "parameters/Rohwerte.h"
#include "platform/Datei.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace qxr;
using test::MitSimulator;

namespace {

namespace fs = std::filesystem;

// P3 "I_Nenn", 1,0 to 200,0 A.
constexpr int kZeile = 4;

struct Bearbeitung : MitSimulator {
    void TestBody() override {}

    // A set read from the drive and saved as "Parameter in Datei schreiben".
    fs::path gelesenGespeichert(const std::string& name)
    {
        anschliessen();
        EXPECT_TRUE(u.portWaehlen("COM1"));
        EXPECT_TRUE(ruhig());
        t().MenuItem_ParRxAlClick();
        EXPECT_TRUE(u.uhr.advanceUntil([&] { return !t().Lesen.Laeuft(); }, 5000));
        const fs::path pfad = fs::temp_directory_path() / name;
        u.dialoge.waehlt(pfad);
        t().MenuItem_ParSichernClick();
        return pfad;
    }
};

// Types text into the value cell of row r as a user would; the message it
// gave, empty for none.
std::string tippen(Terminal& t, test::FakeMeldungen& m, int r, const std::string& text)
{
    const size_t vorher = m.verlauf.size();
    t.Editieren.StringGrid_ParGetEditText(r);
    t.Editieren.StringGrid_ParKeyPress(par::kWert, r, text.front());
    t.Parameter.StringGrid_Par.SetCells(par::kWert, r, text);
    t.Editieren.StringGrid_ParEditingDone(r, true);
    return m.verlauf.size() > vorher ? m.letzteMeldung() : std::string();
}

std::vector<std::string> gitter(const Terminal& t)
{
    std::vector<std::string> z;
    for (int r = 1; r <= par::kAnzahl; ++r)
        for (int s = par::kName; s <= par::kAttribut; ++s)
            z.push_back(t.Parameter.StringGrid_Par.Cells(s, r));
    return z;
}

TEST(Bearbeitung, AFileEditedWithoutADriveIsSavedAndReadBackEqual)
{
    Bearbeitung live;
    live.SetUp();
    const fs::path datei = live.gelesenGespeichert("qxr-bearbeitung-a.qxp");
    const fs::path neu = fs::temp_directory_path() / "qxr-bearbeitung-b.qxp";

    test::TerminalUmgebung offline;
    offline.umgebung.unterschiedsfenster = &offline.unterschiede;
    Terminal& t = offline.t();
    t.FormCreate();
    ASSERT_FALSE(t.Port.PortOffen);
    offline.dialoge.waehlt(datei);
    t.MenuItem_ParameterdateiBearbeitenClick();
    EXPECT_EQ(gitter(t), gitter(live.t()));
    EXPECT_EQ(t.Parameter.StringGrid_Par.Cells(par::kMarke, kZeile), "0");

    // Refused as on the drive, with the same message; the last is taken.
    struct Fall {
        const char* text;
        const char* meldung;
    };
    for (const Fall f : {Fall{"abc", "Fehler: Eingabefehler!"}, Fall{"6555,5", "Fehler: Bereichsfehler!"},
                         Fall{"0,5", "Fehler: Bereichsfehler!"}, Fall{"200,1", "Fehler: Bereichsfehler!"},
                         Fall{"-1", "Fehler: Bereichsfehler!"}, Fall{"31,5", ""}}) {
        SCOPED_TRACE(f.text);
        const std::string amGeraet = tippen(live.t(), live.u.meldungen, kZeile, f.text);
        EXPECT_EQ(amGeraet, f.meldung);
        EXPECT_EQ(tippen(t, offline.meldungen, kZeile, f.text), amGeraet);
        EXPECT_EQ(t.Parameter.StringGrid_Par.Cells(par::kWert, kZeile),
                  live.t().Parameter.StringGrid_Par.Cells(par::kWert, kZeile));
    }
    EXPECT_EQ(t.Parameter.StringGrid_Par.Cells(par::kWert, kZeile), "31,5");
    EXPECT_EQ(t.Parameter.StringGrid_Par.Cells(par::kMarke, kZeile), "1");

    offline.dialoge.waehlt(neu);
    t.MenuItem_BearbeiteteDateiSpeichernClick();
    const auto zeilenA = TextZeilen(DateiLesen(datei, 1 << 20).inhalt);
    const auto zeilenB = TextZeilen(DateiLesen(neu, 1 << 20).inhalt);
    ASSERT_EQ(zeilenA.size(), zeilenB.size());
    // The device section comes from the file, not from the empty page.
    size_t verschieden = 0;
    for (size_t i = 0; i < zeilenA.size(); ++i)
        verschieden += zeilenA[i] != zeilenB[i];
    EXPECT_EQ(verschieden, 1u);

    // Read back: the grid as it was saved.
    test::TerminalUmgebung wieder;
    wieder.t().FormCreate();
    wieder.dialoge.waehlt(neu);
    wieder.t().MenuItem_ParameterdateiBearbeitenClick();
    EXPECT_EQ(gitter(wieder.t()), gitter(t));

    // Compared with the file it came from: one difference.
    offline.dialoge.waehlt(datei);
    t.MenuItemParLesenClick();
    t.MenuItem_UnterschiedeMarkierenClick();
    ASSERT_EQ(offline.unterschiede.liste.size(), 1u);
    EXPECT_EQ(offline.unterschiede.liste[0].nummer, kZeile - 1);
    EXPECT_EQ(offline.unterschiede.liste[0].wertGeraet, "31,5");

    live.TearDown();
    std::error_code f;
    for (const fs::path& p : {datei, neu, RohwertePfad(neu)})
        fs::remove(p, f);
}

TEST(Bearbeitung, OnlyAWholeFileIsOpenedAndNothingHeldIsDroppedUnasked)
{
    test::TerminalUmgebung u;
    u.umgebung.rueckfrage = &u.rueckfrage;
    Terminal& t = u.t();
    t.FormCreate();
    const fs::path abgeschnitten = fs::temp_directory_path() / "qxr-bearbeitung-cut.qxp";
    ASSERT_TRUE(DateiSchreiben(abgeschnitten, "<Geraet>\r\n</Geraet>\r\n<Info>\r\n</Info>\r\n<Parameter>\r\n"
                                              "   P_Nenn          : P_____0 =     550  kW      \r\n")
                    .ok);
    t.Parameter.StringGrid_Par.SetCells(par::kWert, kZeile, "12,0");
    t.Parameter.StringGrid_Par.SetCells(par::kMarke, kZeile, "1");
    u.dialoge.waehlt(abgeschnitten);
    t.MenuItem_ParameterdateiBearbeitenClick();
    EXPECT_EQ(u.meldungen.letzteMeldung(),
              "Fehler: Nichts uebernommen. Parameterdatei ist unvollstaendig: \"</Parameter>\" fehlt!");
    EXPECT_EQ(t.Parameter.StringGrid_Par.Cells(par::kWert, kZeile), "12,0");

    // A whole file; the user keeps the marked value.
    ASSERT_TRUE(DateiSchreiben(abgeschnitten, "   P_Nenn          : P_____0 =     550  kW      \r\n").ok);
    u.rueckfrage.antworten = {false};
    u.dialoge.waehlt(abgeschnitten);
    t.MenuItem_ParameterdateiBearbeitenClick();
    EXPECT_EQ(u.rueckfrage.fragen.size(), 1u);
    EXPECT_EQ(t.Parameter.StringGrid_Par.Cells(par::kWert, kZeile), "12,0");
    EXPECT_TRUE(t.Parameterdatei.Bearbeitet().empty());
    t.MenuItem_BearbeiteteDateiSpeichernClick();
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Info: Keine Parameterdatei in Bearbeitung");
    std::error_code f;
    fs::remove(abgeschnitten, f);
}

} // namespace
