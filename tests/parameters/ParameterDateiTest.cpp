/*
 * Checks how a parameter set travels between the grid and a file on disk: rows written as text
 * lines, the parameter section found by its tags, a file read back and its lines taken over. The
 * fixture clicks the handlers of a Terminal as a user would, while fakes answer the dialogs and
 * record messages and page switches. Reading has two stages: the file first lands in Parameter2
 * with the range ParameterAnfang to ParameterEnde, and the grid changes only when the take-over
 * handler runs. The failure tests therefore look at both the lines shown and the cells of the
 * grid.
 */
#include "parameters/ParameterDatei.h"

#include "parameters/Parametersatz.h"
#include "support/Fakes.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace fs = std::filesystem;

namespace qxr {
namespace {

using Zeilen = std::vector<std::string>;

const fs::path kTestdaten = QXR_PARAMETER_TESTDATEN;

std::string lesen(const fs::path& p)
{
    // Binary mode keeps CR LF as two bytes on Windows too, so the comparisons see exactly what is
    // on disk.
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

void schreiben(const fs::path& p, std::string_view bytes)
{
    // Written with an explicit length, so a zero byte inside the text does not end it. The
    // temporary stream closes at the end of the statement, so the file is complete before a test
    // reads it.
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class ParameterDateiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two random numbers give each test a folder of its own, so tests running at the same time
        // do not see each other's files. The count of directory entries in the failed save test
        // relies on this.
        std::random_device z;
        ordner = fs::temp_directory_path() / ("qxr-pardatei-" + std::to_string(z()) + std::to_string(z()));
        fs::create_directories(ordner);
        u.t().FormCreate();
        u.hauptfenster.seite = 0; // so that a switch to the parameter page shows
    }
    void TearDown() override { fs::remove_all(ordner); }

    Terminal& t() { return u.t(); }
    Parametersatz& p() { return t().Parameter; }
    StringGrid& g() { return p().StringGrid_Par; }
    // The column comes first, then the row, as in Cells.
    const std::string& zelle(int spalte, int zeile) { return g().Cells(spalte, zeile); }

    // A row as a read from the inverter leaves it.
    void gelesen(int n, const std::string& name, uint16_t wert, const std::string& einheit, uint16_t a,
                 uint16_t min = 0, uint16_t max = 0xFFFF, uint16_t def = 0)
    {
        // Parameter n sits in grid row n + 1, so P_0 is row 1 and the last one, P_127, is row 128.
        const int r = n + 1;
        g().SetCells(par::kMarke, r, "0");
        g().SetCells(par::kName, r, name);
        // The cells hold formatted text, not the raw word: with attribute 0x8102 the word 550
        // appears with two decimals as "5,50". The file line has to get back to 550 from that
        // text.
        g().SetCells(par::kWert, r, Wert2Text(wert, a));
        g().SetCells(par::kEinheit, r, einheit);
        g().SetCells(par::kMinimal, r, Wert2Text(min, a));
        g().SetCells(par::kMaximal, r, Wert2Text(max, a));
        g().SetCells(par::kDefault, r, Wert2Text(def, a));
        g().SetCells(par::kAttribut, r, Attribut2Text(a));
    }

    // The small set of the golden file: five rows, the rest never filled.
    void kleinerSatz()
    {
        gelesen(0, "P_Nenn          ", 550, "kW    ", 0x8102, 0, 65535, 100);
        // Negative numbers are stored as 16-bit words: -125 becomes 0xFF83. The signed attribute
        // 0x8901 is what turns the word back into a negative number.
        gelesen(1, "Drehzahl-Offset ", static_cast<uint16_t>(-125), "U/min ", 0x8901,
                static_cast<uint16_t>(-1000), 1000, 0);
        gelesen(2, "Invertierungen  ", 0x0021, "      ", 0xA100);
        // Names are padded to 16 bytes and units to 6. The umlauts and the micro sign are single
        // bytes here, so a conversion to UTF-8 would change both the widths and the golden file.
        gelesen(3, "Erregerflu\xDF     ", 300, "\xB5Vs   ", 0xB100, 0, 999, 250);
        gelesen(4, "Freigaben       ", 5, "      ", 0x9100);
        t().System.SetLines(
            {"Bedienprogramm-Version: V01.26", "Geraetetyp: QXR-400 ", "Geraete-Nr: 4711            "});
        // The proposed file name takes the device number from here and not from the System lines
        // above, so it has to be set as well.
        t().Geraetedaten[Geraetetexte::kGeraeteNr] = "4711            ";
        // The literal is split after \xDF because the following e is a hex digit and would
        // otherwise become part of the escape.
        t().Info.SetLines({"Anlage Gr\xFCnstra\xDF"
                           "e 5",
                           "", "\xC4nderung: Motor getauscht, 450 \x80"});
    }

    // Copies the text of each cell, row by row, so that a test can compare the whole grid before
    // and after an action and notice a change in a column it did not think of.
    std::vector<Zeilen> gitter()
    {
        std::vector<Zeilen> alle;
        for (int r = 0; r < g().RowCount(); ++r) {
            Zeilen z;
            for (int s = 0; s < g().ColCount(); ++s)
                z.push_back(zelle(s, r));
            alle.push_back(z);
        }
        return alle;
    }

    void speichernAls(const fs::path& pfad)
    {
        // The answer has to be in place before the click, because the handler asks for the path
        // while it runs.
        u.dialoge.waehlt(pfad);
        t().MenuItem_ParSichernClick();
    }
    void lesenAus(const fs::path& pfad)
    {
        u.dialoge.waehlt(pfad);
        t().MenuItemParLesenClick();
    }

    test::TerminalUmgebung u;
    fs::path ordner;
};

TEST_F(ParameterDateiTest, LineOfARow)
{
    gelesen(0, "P_Nenn          ", 550, "kW    ", 0x8102, 0, 65535, 100);
    // Written out from its description, field by field.
    const std::string nenn = "   " + std::string("P_Nenn") + std::string(10, ' ') + ": P" + "_____" + "0" +
                             " =" + std::string(5, ' ') + "550" + "  " + "kW" + std::string(4, ' ') +
                             "  Atr=" + "0x8102" + "  Min=" + std::string(5, ' ') + "0" + "  Max=" + " " +
                             "65535" + "  Def=" + std::string(3, ' ') + "100";
    // The argument is the grid row, while the code in the line is the parameter number: row 1
    // gives P_____0. The number is filled with underscores to six places, the value is
    // right-aligned in eight, and the limits and the default in six.
    EXPECT_EQ(t().Parameterdatei.ParameterSatz2String(1), nenn);

    // Signed when the attribute says so; raw words, no shift, no decimals.
    gelesen(9, "Offset          ", static_cast<uint16_t>(-5), "mm    ", 0x8922, static_cast<uint16_t>(-30000),
            30000, static_cast<uint16_t>(-1));
    // The sign is part of the width: -5 gets six spaces in front to fill eight places, and -30000
    // fills its six exactly. The default word 0xFFFF is printed as -1 because the attribute is
    // signed.
    EXPECT_EQ(
        t().Parameterdatei.ParameterSatz2String(10),
        "   Offset          : P_____9 =      -5  mm      Atr=0x8922  Min=-30000  Max= 30000  Def=    -1");

    // A row never filled, and the width of the code for each number size.
    const std::pair<int, const char*> leer[] = {{1, ": P_____1 ="},
                                                {10, ": P____10 ="},
                                                {99, ": P____99 ="},
                                                {100, ": P___100 ="},
                                                {127, ": P___127 ="}};
    // An empty name or unit is not padded, so these lines are shorter than those of filled rows,
    // while the numbers keep their widths and print as 0. Each code still has six places behind
    // the P, from _____1 to ___127.
    for (const auto& [n, code] : leer)
        EXPECT_EQ(t().Parameterdatei.ParameterSatz2String(n + 1), std::string("   ") + code +
                                                                      "       0    Atr=0x0000  Min=     0"
                                                                      "  Max=     0  Def=     0")
            << n;
}

TEST_F(ParameterDateiTest, WrittenFileIsTheGoldenFile)
{
    kleinerSatz();
    // A marked row and the changed state are set up first, so that a save which cleared either of
    // them would be caught below.
    g().SetCells(par::kMarke, 3, "1");
    p().ParameterChangedOnn();
    const auto vorher = gitter();

    speichernAls(ordner / "klein.qxp");

    ASSERT_EQ(u.dialoge.anfragen.size(), 1u);
    const auto& a = u.dialoge.anfragen[0];
    EXPECT_EQ(a.art, "Speichern");
    EXPECT_EQ(a.titel, "Parameter speichern");
    EXPECT_EQ(a.filter, "qxp; qxm|*.qxp; *.qxm|(alle)|*.*");
    // The 12 trailing spaces of the 16-character device number become underscores; then come two
    // hyphens and a four-digit file number.
    EXPECT_EQ(a.vorschlag, "4711____________--0001");
    EXPECT_EQ(a.endung, ".qxp");

    // Compared byte for byte, so spacing, line ends and the single-byte umlauts all count.
    EXPECT_EQ(lesen(ordner / "klein.qxp"), lesen(kTestdaten / "klein.qxp"));
    EXPECT_EQ(u.meldungen.meldungen(), 0);
    // Saving changes nothing else.
    EXPECT_EQ(gitter(), vorher);
    EXPECT_TRUE(p().ParameterChanged());
    // Saving must not fill the list that belongs to reading.
    EXPECT_EQ(t().Parameter2.Count(), 0);
}

TEST_F(ParameterDateiTest, EmptyMemosGiveNoLines)
{
    speichernAls(ordner / "leer.qxp");
    const std::string text = lesen(ordner / "leer.qxp");
    // The 45 characters are the four tag lines with their CR LF (10 + 11 + 8 + 9 = 38) and the
    // first 7 of the next tag. An empty memo thus leaves its two tags with no blank line between
    // them.
    EXPECT_EQ(text.substr(0, 45), "<Geraet>\r\n</Geraet>\r\n<Info>\r\n</Info>\r\n<Parame");
    EXPECT_EQ(text.substr(text.size() - 14), "</Parameter>\r\n");
    // Four tags, 128 lines, the closing tag.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4 + 1 + 128 + 1);
}

TEST_F(ParameterDateiTest, ProposedNamesAcrossSaves)
{
    // No device number, 17 May 2013; saved as proposed.
    speichernAls(ordner / "qxr-20130517--0001.qxp");
    EXPECT_EQ(u.dialoge.anfragen.back().vorschlag, "qxr-20130517--0001");
    // The counter holds the number of the last file saved, and the next proposal is one higher.
    EXPECT_EQ(t().Dateien.DateiNummer, 1);

    // Two cancels: the number shown next is the same.
    u.dialoge.bricht();
    t().MenuItem_ParSichernClick();
    u.dialoge.bricht();
    t().MenuItem_ParSichernClick();
    // Entry 0 belongs to the save above, entries 1 and 2 to the two cancels. The counter moves on
    // a save, not when a name is merely proposed.
    EXPECT_EQ(u.dialoge.anfragen[1].vorschlag, "qxr-20130517--0002");
    EXPECT_EQ(u.dialoge.anfragen[2].vorschlag, "qxr-20130517--0002");

    // Renamed by the user.
    speichernAls(ordner / "anlage--0042.qxp");
    EXPECT_EQ(u.dialoge.anfragen[3].vorschlag, "qxr-20130517--0002");
    EXPECT_TRUE(fs::exists(ordner / "anlage--0042.qxp"));

    t().Geraetedaten[Geraetetexte::kGeraeteNr] = "4711" + std::string(12, ' ');
    u.dialoge.bricht();
    t().MenuItem_ParSichernClick();
    // The number is taken from the name the user chose: 0042 was saved, so 0043 follows, although
    // 0002 had been proposed. The new device number changes only the front part and does not
    // restart the count.
    EXPECT_EQ(u.dialoge.anfragen[4].vorschlag, "4711____________--0043");
    EXPECT_FALSE(fs::exists(ordner / "qxr-20130517--0002.qxp"));
}

TEST_F(ParameterDateiTest, AFailedSaveSaysWhyAndKeepsTheOldFile)
{
    kleinerSatz();
    speichernAls(ordner / "fehlt" / "satz.qxp");
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Konnte Datei nicht schreiben: Ordner nicht gefunden");
    // A missing folder is reported, not created on the way.
    EXPECT_FALSE(fs::exists(ordner / "fehlt"));

#ifndef _WIN32
    // The disk fills up halfway through (a file size limit stands in).
    schreiben(ordner / "alt.qxp", "der alte Satz");
    rlimit alt{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &alt), 0);
    rlimit eng = alt;
    // Only the soft limit is lowered, so it can be raised again afterwards. Even a set of empty
    // rows needs 128 lines of 74 bytes, over 9000 in total, so the write is sure to hit 4096
    // partway.
    eng.rlim_cur = 4096;
    // By default SIGXFSZ ends the process. Ignored, the write fails with an error instead, which
    // the program can then report.
    auto* vorher = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &eng), 0);
    speichernAls(ordner / "alt.qxp");
    ::setrlimit(RLIMIT_FSIZE, &alt);
    std::signal(SIGXFSZ, vorher);

    EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Konnte Datei nicht schreiben: Datei zu gro\xDF");
    // The old set survives in full, so the target must not be emptied or overwritten before the
    // new content has been written successfully.
    EXPECT_EQ(lesen(ordner / "alt.qxp"), "der alte Satz");
    // The old file is the only entry left: a half-written helper file would be counted here.
    EXPECT_EQ(std::distance(fs::directory_iterator(ordner), {}), 1);
#endif
}

TEST(ParameterAbschnitt, FoundByTheTagsIgnoringCase)
{
    struct Fall {
        Zeilen zeilen;
        int32_t dateiZeilen, anfang, ende;
    };
    const Fall faelle[] = {
        {{"<Geraet>", "</Geraet>", "<Parameter>", "a", "b", "</Parameter>", "x"}, 7, 3, 4},
        {{"<parameter>", "a", "</PARAMETER>"}, 3, 1, 1},
        {{"<pArAmEtEr>", "a", "</Parameter>"}, 3, 1, 1},
        {{"a", "b", "</Parameter>"}, 3, 0, 1},                          // no start: from line 0
        {{"<Parameter>", "a", "b"}, 3, 1, 2},                           // no end: to the last line
        {{"</Parameter>", "a", "<Parameter>", "b"}, 4, 3, 3},           // end before start: to the last line
        {{"<Parameter>", "</Parameter>"}, 2, 1, 0},                     // an empty section
        {{"<Parameter> ", " <Parameter>", "a"}, 3, 0, 2},               // only whole lines count
        {{"<Parameter>", "<Parameter>", "a", "</Parameter>"}, 4, 1, 2}, // the first tag counts
        {{"<\xC4rameter>"}, 1, 0, 0},
        {{}, 0, 0, -1},
    };
    for (const Fall& f : faelle) {
        const ParameterAbschnitt a = AbschnittSuchen(f.zeilen);
        // The list without lines has no first element to name the case by, hence the check.
        SCOPED_TRACE(f.zeilen.empty() ? std::string("(leer)") : f.zeilen[0]);
        EXPECT_EQ(a.DateiZeilen, f.dateiZeilen);
        EXPECT_EQ(a.ParameterAnfang, f.anfang);
        EXPECT_EQ(a.ParameterEnde, f.ende);
    }
}

TEST_F(ParameterDateiTest, ReadingTakesTheBytesAsTheyAre)
{
    t().System.SetLines({"Geraetetyp: A"});
    t().Info.SetLines({"Notiz"});
    // CR LF, a lone LF and a lone CR are mixed on purpose: each ends exactly one line, and CR LF
    // must not produce an empty line in between.
    std::string text = "<geraet>\r\nGeraete-Nr: 1\r\n</geraet>\n<info>\rGr\xFC\xDF"
                       "e\x80\r\n</info>\r\n<parameter>\r\n   N\xE4me: P_0 = 5  kW\r\n";
    // The length of 20 is given because the constructor would otherwise stop at the zero byte and
    // drop the rest of the line.
    text += std::string("   Null: P_1 = 1 \0 x", 20);
    text += "\r\n</parameter>\r\n";
    schreiben(ordner / "satz.qxp", text);

    lesenAus(ordner / "satz.qxp");

    ASSERT_EQ(u.dialoge.anfragen.size(), 1u);
    const auto& a = u.dialoge.anfragen[0];
    EXPECT_EQ(a.art, "Oeffnen");
    EXPECT_EQ(a.titel, "Parameter laden");
    EXPECT_EQ(a.filter, "qxp; qxm|*.qxp; *.qxm|(alle)|*.*");
    EXPECT_EQ(a.endung, ".qxp");

    const Zeilen erwartet = {"<geraet>",
                             "Geraete-Nr: 1",
                             "</geraet>",
                             "<info>",
                             "Gr\xFC\xDF"
                             "e\x80",
                             "</info>",
                             "<parameter>",
                             "   N\xE4me: P_0 = 5  kW",
                             std::string("   Null: P_1 = 1 \0 x", 20),
                             "</parameter>"};
    EXPECT_EQ(t().Parameter2.Lines(), erwartet);
    EXPECT_EQ(p().DateiZeilen, 10);
    EXPECT_EQ(p().ParameterAnfang, 7);
    EXPECT_EQ(p().ParameterEnde, 8);
    EXPECT_EQ(u.hauptfenster.seitenwechsel, std::vector<int>{1});
    // The device and note sections are only shown.
    EXPECT_EQ(t().System.Lines(), Zeilen{"Geraetetyp: A"});
    EXPECT_EQ(t().Info.Lines(), Zeilen{"Notiz"});
    EXPECT_EQ(u.meldungen.meldungen(), 0);

    t().MenuItem_DatenUebernehmenClick();
    // The take-over pads the name to 16 bytes again, the form a read from the inverter leaves.
    EXPECT_EQ(zelle(par::kName, 1), "N\xE4me            ");
    EXPECT_EQ(zelle(par::kWert, 1), "5");
    // The value is found although a zero byte follows it in the line.
    EXPECT_EQ(zelle(par::kWert, 2), "1");
}

TEST_F(ParameterDateiTest, CancelledReadingChangesNothing)
{
    // Lines from an earlier read are put in place so that clearing them by mistake would show.
    t().Parameter2.SetLines({"   a: P_0 = 1"});
    p().DateiZeilen = 1;
    u.dialoge.bricht();
    t().MenuItemParLesenClick();
    EXPECT_EQ(t().Parameter2.Lines(), Zeilen{"   a: P_0 = 1"});
    EXPECT_EQ(p().DateiZeilen, 1);
    EXPECT_TRUE(u.hauptfenster.seitenwechsel.empty());
    EXPECT_EQ(u.meldungen.meldungen(), 0);
}

TEST_F(ParameterDateiTest, AFileThatCannotBeReadLeavesNoSection)
{
    fs::create_directories(ordner / "ordner.qxp");
    // One path does not exist, the other is a folder with a matching name. Both have to end in the
    // same message.
    for (const fs::path& pfad : {ordner / "fehlt.qxp", ordner / "ordner.qxp"}) {
        // A complete section is loaded again for each path. If it survived the failed read, the
        // take-over below would put its value 1 into the grid.
        t().Parameter2.SetLines({"<Parameter>", "   a: P_0 = 1", "</Parameter>"});
        p().DateiZeilen = 3;
        p().ParameterAnfang = 1;
        p().ParameterEnde = 1;
        lesenAus(pfad);
        EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Konnte Datei nicht oeffnen!") << pfad;
        EXPECT_EQ(t().Parameter2.Count(), 0);
        EXPECT_EQ(p().DateiZeilen, 0);
        t().MenuItem_DatenUebernehmenClick();
        EXPECT_EQ(zelle(par::kWert, 1), "") << pfad;
    }
}

TEST_F(ParameterDateiTest, AFileFarTooLargeIsRefusedAndNothingChanges)
{
    std::string gross(kParDateiMaxBytes + 1, ' ');
    // A line feed every 82 bytes gives the text ordinary line lengths, so only its size can be the
    // reason for the refusal.
    for (size_t i = 80; i < gross.size(); i += 82)
        gross[i] = '\n';
    gross.replace(0, 13, "   a: P_0 = 2");
    schreiben(ordner / "gross.qxp", gross);
    t().Parameter2.SetLines({"<Parameter>", "   a: P_0 = 1", "</Parameter>"});
    p().DateiZeilen = 3;
    p().ParameterAnfang = 1;
    p().ParameterEnde = 1;

    lesenAus(ordner / "gross.qxp");
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Datei ist zu gro\xDF f\xFCr eine Parameterdatei!");
    // Unlike a file that cannot be opened, one that is too large leaves the lines and the range of
    // the previous read in place.
    EXPECT_EQ(t().Parameter2.Count(), 3);
    EXPECT_EQ(p().DateiZeilen, 3);
    EXPECT_EQ(p().ParameterAnfang, 1);

    // Just at the limit is still read.
    gross.pop_back();
    schreiben(ordner / "gross.qxp", gross);
    lesenAus(ordner / "gross.qxp");
    // The + 1 is for the text behind the last line feed, which counts as a line too.
    EXPECT_EQ(p().DateiZeilen, static_cast<int32_t>(std::count(gross.begin(), gross.end(), '\n') + 1));
}

TEST_F(ParameterDateiTest, JunkAndTruncatedFilesAreNeverTakenOver)
{
    // A saved set cut off anywhere before its end tag is shown, but none of
    // its lines is taken over: the grid keeps what it held.
    for (int n = 0; n < 128; ++n)
        gelesen(n, "Name            ", static_cast<uint16_t>(n * 3), "      ", 0x8100);
    speichernAls(ordner / "ganz.qxp");
    const std::string ganz = lesen(ordner / "ganz.qxp");
    // The grid now holds n * 5 and the file n * 3, so a line taken over by mistake changes a cell
    // for any n but 0.
    for (int n = 0; n < 128; ++n)
        gelesen(n, "Name            ", static_cast<uint16_t>(n * 5), "      ", 0x8100);
    const auto vorher = gitter();
    const size_t endeTag = ganz.find("</Parameter>") + std::string("</Parameter>").size();
    const size_t geraetTag = std::string("<Geraet>\r\n").size();
    std::mt19937 zufall(20130517);
    for (int runde = 0; runde < 40; ++runde) {
        // The cut keeps at least the first line and loses at least the last character of the end
        // tag. The fixed seed repeats the same cuts in each run.
        const size_t schnitt = geraetTag + zufall() % (endeTag - geraetTag);
        SCOPED_TRACE(schnitt);
        schreiben(ordner / "teil.qxp", ganz.substr(0, schnitt));
        u.meldungen.verlauf.clear();
        lesenAus(ordner / "teil.qxp");
        t().MenuItem_DatenUebernehmenClick();
        t().MenuItem_DatenSelUbnClick();
        // Reading and the two take-overs are three actions, and three errors are expected in
        // total.
        ASSERT_EQ(u.meldungen.meldungen(), 3);
        for (const auto& m : u.meldungen.verlauf)
            EXPECT_EQ(m.titel, "Fehler");
        ASSERT_EQ(gitter(), vorher);
    }
    // Whole up to its end tag, it is taken over.
    schreiben(ordner / "teil.qxp", ganz.substr(0, endeTag));
    lesenAus(ordner / "teil.qxp");
    t().MenuItem_DatenUebernehmenClick();
    for (int n = 0; n < 128; ++n)
        ASSERT_EQ(zelle(par::kWert, n + 1), std::to_string(n * 3)) << n;

    // Bytes of any kind, lines of any length: refused, the lines shown
    // before stay, nothing is taken over.
    for (int n = 0; n < 128; ++n)
        gelesen(n, "Name            ", static_cast<uint16_t>(n * 5), "      ", 0x8100);
    t().Parameter2.SetLines({"   a: P_7 = 9"});
    p().DateiZeilen = 1;
    p().ParameterAnfang = 0;
    p().ParameterEnde = 0;
    for (int runde = 0; runde < 40; ++runde) {
        // Lengths run from 0 to 19999, so an empty file is possible as well.
        std::string junk(zufall() % 20000, '\0');
        for (char& c : junk)
            c = static_cast<char>(zufall() % 256);
        if (runde % 4 == 0)
            junk = "<Parameter>\r\n" + std::string(100000, 'P') + "=" + junk;
        schreiben(ordner / "junk.qxp", junk);
        u.meldungen.verlauf.clear();
        // Taken anew in each round, because every fourth round replaces the lines shown. Rounds 1
        // to 3 must keep what round 0 left.
        const Zeilen gezeigt = t().Parameter2.Lines();
        const int32_t ende = p().ParameterEnde;
        lesenAus(ordner / "junk.qxp");
        ASSERT_EQ(u.meldungen.meldungen(), 1);
        EXPECT_EQ(u.meldungen.verlauf[0].titel, "Fehler");
        if (runde % 4 != 0) {
            EXPECT_TRUE(t().Parameter2.Lines() == gezeigt) << "what was shown stays";
            EXPECT_EQ(p().ParameterEnde, ende);
            continue;
        }
        // A start tag without its end: shown, never taken over.
        p().Parameter2DblClick(p().ParameterAnfang);
        t().MenuItem_DatenSelUbnClick();
        t().MenuItem_DatenUebernehmenClick();
        // The error from reading plus two more from the attempts to take the lines over.
        EXPECT_EQ(u.meldungen.meldungen(), 3);
        for (int n = 0; n < 128; ++n)
            ASSERT_EQ(zelle(par::kWert, n + 1), std::to_string(n * 5)) << n;
    }
}

// Save a set as the inverter delivers it, read the file back and take all
// over into the unchanged grid.
TEST_F(ParameterDateiTest, RoundTripKeepsEveryValue)
{
    // Signed and unsigned, hexadecimal, decimal and shifted forms take turns over the rows, along
    // with a row whose attribute is 0.
    const uint16_t attribute[] = {0x8102, 0x8901, 0xA100, 0x9100, 0xB100, 0x8000, 0x8922,
                                  0x80A1, 0x8931, 0xB900, 0x8B12, 0x0000, 0x8104, 0xA900};
    std::mt19937 zufall(4711);
    for (int n = 0; n < par::kAnzahl; ++n) {
        const uint16_t a = attribute[static_cast<size_t>(n) % std::size(attribute)];
        // The first three rows get the edge words 0, 0xFFFF and 0x8000; the rest are random but
        // repeat from run to run because of the fixed seed.
        const auto w = static_cast<uint16_t>(n < 3 ? (n == 0 ? 0 : n == 1 ? 0xFFFF : 0x8000) : zufall());
        std::string name = "Par " + std::to_string(n) + " \xE4\xF6\xFC\xDF";
        name.resize(16, ' ');
        gelesen(n, name, w, "\xB5m/s  ", a, static_cast<uint16_t>(zufall()), static_cast<uint16_t>(zufall()),
                static_cast<uint16_t>(zufall()));
        const int r = n + 1;
        // The three history cells get different texts, so a shift in the wrong direction or by two
        // places would be noticed.
        g().SetCells(par::kWertM1, r, "m1-" + std::to_string(n));
        g().SetCells(par::kWertM2, r, "m2-" + std::to_string(n));
        g().SetCells(par::kWertM3, r, "m3-" + std::to_string(n));
    }
    t().System.SetLines({"Bedienprogramm-Version: V01.26", "Geraete-Nr: 4711            "});
    const auto vorher = gitter();

    speichernAls(ordner / "satz.qxp");
    lesenAus(ordner / "satz.qxp");
    EXPECT_EQ(p().ParameterEnde - p().ParameterAnfang + 1, par::kAnzahl);
    t().MenuItem_DatenUebernehmenClick();

    const auto nachher = gitter();
    for (int r = 1; r <= par::kAnzahl; ++r) {
        SCOPED_TRACE(r);
        auto erwartet = vorher[static_cast<size_t>(r)];
        // The value read is the same as before, so only the mark and the history differ: the value
        // moves to M1, M1 to M2, M2 to M3, and the old M3 drops out. The other columns must come
        // back from the file as they were.
        erwartet[par::kMarke] = "1";
        erwartet[par::kWertM3] = vorher[static_cast<size_t>(r)][par::kWertM2];
        erwartet[par::kWertM2] = vorher[static_cast<size_t>(r)][par::kWertM1];
        erwartet[par::kWertM1] = vorher[static_cast<size_t>(r)][par::kWert];
        ASSERT_EQ(nachher[static_cast<size_t>(r)], erwartet);
    }
    EXPECT_TRUE(p().ParameterChanged());
    EXPECT_EQ(u.meldungen.meldungen(), 0);
}

} // namespace
} // namespace qxr
