// The trip buffer as a CSV table: header, values as the grid shows them
// with "." as separator, quoting, and the save.
#include "measurement/MesswertCsv.h"

#include "measurement/MessHilfen.h"

#include <gtest/gtest.h>

namespace qxr {
namespace {

// Checks the CSV table from the single field up to the menu item. Small hand-made buffers go
// through MesswerteCsv and are compared with the full text, header included; the later tests fill
// the terminal's own trip buffer, by a direct append or by loading a file, and compare what lands
// on disk. The header constant is shared, so a changed title or unit shows up in several tests at
// once.
const std::string kKopf =
    "\xEF\xBB\xBFNr,Status,Start,Kommando,Startkom.,Err/Stat,Ausg\xC3\xA4nge,Zeit [s],Strecke [m],v_Ref "
    "[m/s],"
    "v_Ist [m/s],Drehzahl [rpm],Moment [%],U_Mot [V],I_Mot [A],U_Netz [V],U_ZK [V],s_Mot [Hz],cos(Phi),"
    "Bremsweg [m],Halteweg [m],Restweg [m],Korrektur [m],Temperatur [C],24,25,26,27,28,29,30\r\n";

// Row 0 is filled with a blank record so that record n sits at index n, as in the trip buffer; the
// count passed to MesswerteCsv leaves that row out.
std::vector<MesswertSatz> puffer(std::initializer_list<MesswertSatz> saetze)
{
    std::vector<MesswertSatz> p(1); // row 0 is never used
    p.insert(p.end(), saetze);
    return p;
}

TEST(MesswertCsv, HeaderNamesEveryChannelWithItsUnit)
{
    EXPECT_EQ(MesswerteCsv(puffer({}), 0), kKopf);
}

TEST(MesswertCsv, ValuesAsTheGridShowsThemWithAPoint)
{
    MesswertSatz s{};
    s[0] = 0x0081;                       // status: bits in hexadecimal
    s[4] = 0x4113;                       // Err/Stat
    // 0xFFF6 is 65526 unsigned and -10 signed; with one decimal it becomes -1.0. The same raw
    // value in s[12] stays 65526, so the pair shows that the sign depends on the channel.
    s[6] = 0xFFF6;                       // Zeit -1,0 s
    s[8] = 1600;                         // v_Ref 1,600 m/s
    s[9] = static_cast<uint16_t>(-1200); // v_Ist -1,200 m/s
    s[12] = 0xFFF6;                      // U_Mot unsigned: 65526
    s[13] = 245;                         // I_Mot 24,5 A
    s[17] = 84;                          // cos(Phi) 0,84
    s[29] = static_cast<uint16_t>(-7);   // channel 30, signed without decimals
    MesswertSatz t{};
    // The second record is zero but for its status: zeros must keep their channel's decimals, as
    // in 0.0 or 0.000.
    t[0] = 0xFFFF;
    const std::string csv = MesswerteCsv(puffer({s, t}), 2);
    EXPECT_EQ(
        csv, kKopf + "1,0x0081,0x0000,0x0000,0x0000,0x4113,0x0000,-1.0,0.000,1.600,-1.200,0,0,65526,24.5,0,0,"
                     "0.0,0.84,0.000,0.000,0.000,0.000,0.0,0,0,0,0,0,0,-7\r\n"
                     "2,0xFFFF,0x0000,0x0000,0x0000,0x0000,0x0000,0.0,0.000,0.000,0.000,0,0,0,0.0,0,0,"
                     "0.0,0.00,0.000,0.000,0.000,0.000,0.0,0,0,0,0,0,0,0\r\n");
}

TEST(MesswertCsv, TheCountNeverReachesBeyondTheBuffer)
{
    const auto p = puffer({MesswertSatz{}});
    // p has two rows, the unused one and record 1, so a count of 5 must stop after record 1. A
    // negative count gives the header alone.
    EXPECT_EQ(MesswerteCsv(p, 5), MesswerteCsv(p, 1));
    EXPECT_EQ(MesswerteCsv(p, -3), kKopf);
}

TEST(MesswertCsv, FieldsAreQuotedOnlyWhenTheyMustBe)
{
    struct Fall {
        std::string_view text, feld;
    };
    // A comma, a quote or a line break brings the quotes, and a quote inside is doubled. A line
    // feed without a carriage return is enough, and an empty text stays empty.
    for (const Fall& f : {Fall{"v_Ref", "v_Ref"}, Fall{"", ""}, Fall{"a,b", "\"a,b\""},
                          Fall{"sagt \"ja\"", "\"sagt \"\"ja\"\"\""},
                          Fall{"zwei\r\nZeilen", "\"zwei\r\nZeilen\""}, Fall{"nur\n", "\"nur\n\""}})
        EXPECT_EQ(CsvFeld(f.text), f.feld) << f.text;
}

TEST(MesswertCsv, SavedFromTheTripBufferAllOrNothing)
{
    test::TerminalUmgebung u;
    Terminal& t = u.t();
    t.FormCreate();
    MesswertSatz s{};
    s[8] = 1600;
    t.Aufzeichnung.ZeileAnfuegen() = s;
    test::TempOrdner ordner;
    const auto pfad = ordner.pfad / "fahrt.csv";
    // The file exists beforehand, so the save must replace its content and not append to it.
    test::dateiSchreiben(pfad, "alt");

    ASSERT_TRUE(MesswerteCsvSpeichern(pfad, t.Aufzeichnung).ok);
    EXPECT_EQ(test::dateiLesen(pfad), MesswerteCsv(t.Aufzeichnung));
    // Looks for the line of record 1 after the header; the comparison above would also hold if
    // both tables were empty.
    EXPECT_NE(test::dateiLesen(pfad).find("\r\n1,"), std::string::npos);

    // A folder that is not there: the reason, and nothing written.
    const auto fehler = MesswerteCsvSpeichern(ordner.pfad / "fehlt" / "fahrt.csv", t.Aufzeichnung);
    EXPECT_FALSE(fehler.ok);
    EXPECT_FALSE(fehler.grund.empty());
    EXPECT_FALSE(std::filesystem::exists(ordner.pfad / "fehlt"));
}

// The menu item writes the table qxr-tool's "trip csv" writes for the same
// file, under the name the user chose; the shared file number stays.
TEST(MesswertCsv, TheMenuItemSavesTheToolsTableOfALoadedTrip)
{
    test::TerminalUmgebung u;
    Terminal& t = u.t();
    t.FormCreate();
    test::TempOrdner ordner;

    // With no records the user gets the message and no file dialog is opened.
    t.MenuItem_MesswerteCsvSpeichernClick();
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Info: Keine Messwerte vorhanden");
    EXPECT_TRUE(u.dialoge.anfragen.empty());

    // The answer is set before the click, because the dialog asks for it during the call.
    u.dialoge.waehlt(std::filesystem::path(QXR_MESS_TESTDATEN) / "golden.qxw");
    t.MenuItem_MesswerteLadenClick();
    ASSERT_GT(t.Aufzeichnung.MesswertAnzahl, 0);
    u.dialoge.waehlt(ordner.pfad / "fahrt.csv");
    t.MenuItem_MesswerteCsvSpeichernClick();

    ASSERT_EQ(u.dialoge.anfragen.size(), 2u);
    // Request 0 was the dialog for loading, so the save is request 1.
    const auto& a = u.dialoge.anfragen[1];
    EXPECT_EQ(a.art, "Speichern");
    EXPECT_EQ(a.titel, "Messwerte als CSV speichern");
    EXPECT_EQ(a.filter, "csv|*.csv|(alle)|*.*");
    EXPECT_EQ(a.endung, ".csv");
    EXPECT_EQ(a.vorschlag.substr(0, 4), "qxr-");
    // The proposed name already carries 0001 while DateiNummer is still 0 after the save.
    EXPECT_EQ(a.vorschlag.substr(a.vorschlag.size() - 6), "--0001");
    EXPECT_EQ(t.Dateien.DateiNummer, 0);
    EXPECT_EQ(
        test::dateiLesen(ordner.pfad / "fahrt.csv"),
        test::dateiLesen(std::filesystem::path(QXR_MESS_TESTDATEN) / ".." / "tool" / "daten" / "fahrt.csv"));

    // A failed write must reach the user; rfind with position 0 tests only the start of the
    // message, since the reason after it may vary.
    u.dialoge.waehlt(ordner.pfad / "fehlt" / "fahrt.csv");
    t.MenuItem_MesswerteCsvSpeichernClick();
    EXPECT_EQ(u.meldungen.letzteMeldung().rfind("Fehler: Konnte Datei nicht schreiben: ", 0), 0u);
}

} // namespace
} // namespace qxr
