// Trip recording files: saving through the save dialog, reading back
// through Memo_Temp, and what a damaged or foreign file does.
#include "measurement/MessHilfen.h"

#include <gtest/gtest.h>
#include <random>

namespace qxr {
namespace {

namespace fs = std::filesystem;

const fs::path kGolden = fs::path(QXR_MESS_TESTDATEN) / "golden.qxw";

struct Fahrtdateien : ::testing::Test {
    test::TerminalUmgebung u;
    Terminal& t = u.t();
    Fahrtaufzeichnung& a = t.Aufzeichnung;
    StringGrid& g = t.Messwerte.StringGrid_Mess;
    test::FakeDiagramm dia;
    test::TempOrdner ordner;

    void SetUp() override
    {
        // Runs before the diagram is bound, so dia.aufrufe starts empty whatever the start does.
        t.FormCreate();
        a.DiagrammAnbinden(&dia);
        u.hauptfenster.seite = 1;
    }

    // Puts records into the buffer without a file. The count goes to 0 first because ZeileAnfuegen
    // appends after the last row held.
    void halten(const std::vector<MesswertSatz>& saetze)
    {
        a.MesswertAnzahl = 0;
        for (const auto& s : saetze)
            a.ZeileAnfuegen() = s;
    }
    // Row 0 holds no record, so the copy runs from row 1 to row MesswertAnzahl.
    std::vector<MesswertSatz> gehalten() const
    {
        return {a.MesswertPuffer.begin() + 1, a.MesswertPuffer.begin() + 1 + a.MesswertAnzahl};
    }
    void laden(const fs::path& p)
    {
        // The answer has to be queued before the click, as the dialog opens and returns within it.
        u.dialoge.waehlt(p);
        t.MenuItem_MesswerteLadenClick();
    }
    fs::path datei(std::string_view name, std::string_view inhalt)
    {
        const fs::path p = ordner.pfad / name;
        test::dateiSchreiben(p, inhalt);
        return p;
    }
};

// The words include the ends of the signed and unsigned ranges: 0x7FFF, 0x8000 and 0xFFFF. As a
// signed word 0xFB50 is 64336 - 65536 = -1200, which the grid shows as "-1,200".
const std::vector<MesswertSatz> kGoldeneSaetze = {
    {0x0081, 0x3045, 0x0560, 0x0560, 0x0034, 0x0043, 125, 3200, 1600, 0xFB50,
     1450,   0xFFEC, 380,    245,    400,    65535,  17,  84,   1900, 30,
     0,      0xFFF1, 452,    0,      0,      0,      0,   0,    0,    0x8000},
    {0x1C80, 0x3045, 0x0560, 0x0560, 0x0000, 0x0053, 126, 3232, 1632, 1630, 1480, 35, 381, 250, 401,
     541,    18,     85,     1900,   30,     5000,   0,   452,  1,    2,    3,    4,  5,   6,   7},
    {0x0207, 0x0000, 0xFFFF, 0x0000, 0x4A0F, 0x0002, 0xFFFF, 0x7FFF, 0x8000, 0x0001,
     0x8001, 0x7FFF, 0,      0xFFFF, 1,      2,      0xFFFF, 0x8000, 1,      2,
     3,      4,      0xFFFF, 0xFFFF, 0x8000, 0x7FFF, 0,      0,      0,      1},
};

TEST_F(Fahrtdateien, TheBufferIsSavedAsTheGoldenFile)
{
    t.Geraetedaten[Geraetetexte::kGeraeteNr] = "4711            ";
    halten(kGoldeneSaetze);
    const fs::path ziel = ordner.pfad / "fahrt.qxw";
    u.dialoge.waehlt(ziel);
    t.MenuItem_MesswerteSpeichernClick();

    ASSERT_EQ(u.dialoge.anfragen.size(), 1u);
    const auto& anfrage = u.dialoge.anfragen[0];
    EXPECT_EQ(anfrage.art, "Speichern");
    EXPECT_EQ(anfrage.titel, "Fahrtaufzeichnung sichern");
    EXPECT_EQ(anfrage.filter, "qxw|*.qxw|(alle)|*.*");
    EXPECT_EQ(anfrage.endung, ".qxw");
    // The twelve blanks that pad the device number become underscores in the proposed name, though
    // the file's comment line keeps the number as it is.
    EXPECT_EQ(anfrage.vorschlag, "4711____________--0001");
    EXPECT_EQ(test::dateiLesen(ziel), test::dateiLesen(kGolden));
    EXPECT_EQ(u.meldungen.meldungen(), 0);
}

// The slash and the blank become underscores. A cancelled dialog must not use up a number, so the
// second proposal is 0001 again; saving under a name that ends in --0041 then moves the number to
// 41.
TEST_F(Fahrtdateien, TheProposedNameAndTheFileNumber)
{
    t.Geraetedaten[Geraetetexte::kGeraeteNr] = "A/B 1";
    u.dialoge.bricht();
    t.MenuItem_MesswerteSpeichernClick();
    EXPECT_EQ(u.dialoge.anfragen.back().vorschlag, "A_B_1--0001");
    EXPECT_EQ(t.Dateien.DateiNummer, 0) << "a cancelled dialog gives the number back";
    EXPECT_TRUE(fs::is_empty(ordner.pfad));

    // With no device number the proposal falls back to "qxr-" and the day.
    t.Geraetedaten[Geraetetexte::kGeraeteNr] = "";
    u.dialoge.waehlt(ordner.pfad / "x--0041.qxw");
    t.MenuItem_MesswerteSpeichernClick();
    EXPECT_EQ(u.dialoge.anfragen.back().vorschlag, "qxr-20130517--0001");
    EXPECT_EQ(t.Dateien.DateiNummer, 41) << "taken from the chosen name";
    // An empty buffer gives the two comment lines only.
    EXPECT_EQ(test::dateiLesen(ordner.pfad / "x--0041.qxw"),
              "// Fahrtaufzeichnung 17.05.2013, 08:15:42\r\n// Geraete-Nummer: \r\n");
}

TEST_F(Fahrtdateien, TheGoldenFileLoadsIntoBufferGridAndDiagram)
{
    // Loading has to replace what is held, not append to it: the count must go from 500 to 3.
    a.MesswertAnzahl = 500; // an earlier recording
    laden(kGolden);
    EXPECT_EQ(u.dialoge.anfragen.back().art, "Oeffnen");
    EXPECT_EQ(u.dialoge.anfragen.back().titel, "Fahrtaufzeichnung laden");
    EXPECT_EQ(u.dialoge.anfragen.back().filter, "qxw|*.qxw|(alle)|*.*");
    EXPECT_EQ(gehalten(), kGoldeneSaetze);
    EXPECT_EQ(g.RowCount(), 128);
    EXPECT_EQ(g.Cells(1, 1), "0x0081");
    EXPECT_EQ(g.Cells(10, 1), "-1,200");
    EXPECT_EQ(g.Cells(16, 1), "65535");
    EXPECT_EQ(g.Cells(30, 3), "1");
    EXPECT_EQ(g.Cells(1, 4), "");
    // The memo keeps the file's lines: two comment lines and three records.
    EXPECT_EQ(t.Memo_Temp.Count(), 5);
    // Loading clears the diagram and builds it anew, where the finish step of a recording calls
    // "Auffrischen".
    EXPECT_EQ(dia.aufrufe, (std::vector<std::string>{"Leeren", "Erstellen"}));
    EXPECT_EQ(u.hauptfenster.seite, 4);

    u.hauptfenster.seite = 3;
    laden(kGolden);
    EXPECT_EQ(u.hauptfenster.seite, 3) << "the grid in front stays";
}

TEST_F(Fahrtdateien, SavedAndLoadedAgainGivesTheSameWordsAndTexts)
{
    // The standard fixes the sequence mt19937 gives for a seed, so the same words come on each run
    // and a failure can be repeated.
    std::mt19937 z(7);
    std::vector<MesswertSatz> saetze(300);
    for (auto& s : saetze)
        for (auto& w : s)
            w = static_cast<uint16_t>(z());
    halten(saetze);
    t.MenuItem_MessdatenAufzStoppenClick(); // the grid shows the buffer
    std::vector<std::string> texte;
    for (int r = 1; r <= 300; ++r)
        for (int s = 1; s <= 30; ++s)
            texte.push_back(g.Cells(s, r));

    const fs::path p = ordner.pfad / "rund.qxw";
    u.dialoge.waehlt(p);
    t.MenuItem_MesswerteSpeichernClick();
    t.MenuItem_MesswertFensterLoeschenClick();
    laden(p);

    EXPECT_EQ(gehalten(), saetze);
    std::vector<std::string> geladen;
    for (int r = 1; r <= 300; ++r)
        for (int s = 1; s <= 30; ++s)
            geladen.push_back(g.Cells(s, r));
    EXPECT_EQ(geladen, texte);
    // After loading, the grid's size comes from the lines of the file, comments included: 2 + 300
    // + 16 = 318, where the finish step gives 316 for the same records.
    EXPECT_EQ(g.RowCount(), 302 + 16);
}

// The first field marks a line as a record but does not choose its row: the lines that begin with
// 0x0010, 5, -7 and 9 go to rows 1 to 4. CR LF, a lone LF and a lone CR each end a line.
TEST_F(Fahrtdateien, OnlyLinesThatStartWithANumberAreRecords)
{
    std::string text =
        "// Autom.Fahrtaufzeichnung 2013.05.17--08:15:42\r\n"
        "// Geraete-Nummer: 4711\r\n"
        "// Fahrtfehler: \r\n"
        "\r\n"
        "Zeile ohne Zahl 1 2 3\r\n"
        "0x0010 0x0081 $10 -1200 7\r\n" // hex first field; "$" hex; signed
        "5\t0x00FF\tkaputt\t12\n"       // tabs and LF; an unreadable field is 0
        "  -7 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 32\r"
        "9\r\n"
        "// a last line without a line end that is no record\r\nEnde";
    laden(datei("auto.qxw", text));
    ASSERT_EQ(a.MesswertAnzahl, 4);
    MesswertSatz erste{};
    erste[0] = 0x0081;
    erste[1] = 0x10;
    erste[2] = static_cast<uint16_t>(-1200);
    erste[3] = 7;
    EXPECT_EQ(a.MesswertPuffer[1], erste);
    EXPECT_EQ(g.Cells(2, 1), "0x0010");
    EXPECT_EQ(g.Cells(3, 1), "0xFB50");
    EXPECT_EQ(g.Cells(4, 1), "0x0007");
    // Word 4 is 0 in the buffer, yet its cell stays blank because the line had no such field. The
    // unreadable field of the second record does get a text, 0x0000.
    EXPECT_EQ(g.Cells(5, 1), "") << "no field, no text";
    MesswertSatz zweite{};
    zweite[0] = 0xFF;
    zweite[2] = 12;
    EXPECT_EQ(a.MesswertPuffer[2], zweite);
    EXPECT_EQ(g.Cells(2, 2), "0x0000");
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(a.MesswertPuffer[3][static_cast<size_t>(i)], i + 1) << "fields beyond 31 are ignored";
    EXPECT_EQ(g.Cells(30, 3), "30");
    // The line "9" has a row number and nothing else: it still counts as a record, with zero
    // words.
    EXPECT_EQ(a.MesswertPuffer[4], MesswertSatz{});
}

TEST_F(Fahrtdateien, ATruncatedOrForeignFileIsRefusedAndTheRecordingStays)
{
    const std::string golden = test::dateiLesen(kGolden);
    std::string binaer;
    std::mt19937 z(3);
    for (int i = 0; i < 20000; ++i)
        binaer += static_cast<char>(z());
    const std::string kopf = "// Fahrtaufzeichnung 17.05.2013, 08:15:42\r\n// Geraete-Nummer: 4711\r\n";
    struct Fall {
        const char* was;
        std::string text;
        const char* meldung;
    };
    // Each case must be refused before buffer or diagram is touched. A cut shows as a last record
    // line without its line end; taking 3 bytes off removes just the final "1" and CR LF. The
    // loose "Ende" in the test above passes because it is no record line.
    const Fall faelle[] = {
        {"cut inside the third record", golden.substr(0, golden.size() - 120),
         "Fehler: Fahrtaufzeichnung ist unvollstaendig: die letzte Zeile ist abgeschnitten!"},
        {"cut before the last word", golden.substr(0, golden.size() - 3),
         "Fehler: Fahrtaufzeichnung ist unvollstaendig: die letzte Zeile ist abgeschnitten!"},
        {"cut inside the first line", golden.substr(0, 10), "Fehler: Datei ist keine Fahrtaufzeichnung!"},
        {"the comment lines only", kopf, "Fehler: Fahrtaufzeichnung enthaelt keine Messwerte!"},
        {"records without the comment line", golden.substr(golden.find("       1  0x")),
         "Fehler: Datei ist keine Fahrtaufzeichnung!"},
        {"bytes of every value", binaer, "Fehler: Datei ist keine Fahrtaufzeichnung!"},
        {"zero bytes", std::string(4096, '\0'), "Fehler: Datei ist keine Fahrtaufzeichnung!"},
        {"a parameter file", "<Geraet>\r\nP0 12\r\n</Geraet>\r\n",
         "Fehler: Datei ist keine Fahrtaufzeichnung!"},
        {"nothing at all", "", "Fehler: Datei ist leer!"},
        {"blank lines", "\r\n  \r\n\t\n", "Fehler: Datei ist leer!"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        halten(kGoldeneSaetze);
        u.meldungen.verlauf.clear();
        laden(datei("fremd.qxw", f.text));
        EXPECT_EQ(u.meldungen.letzteMeldung(), f.meldung);
        EXPECT_EQ(u.meldungen.meldungen(), 1);
        // back() on an empty log would be undefined, hence the ASSERT. The log line is the message
        // without its "Fehler: ", which is eight characters long.
        ASSERT_FALSE(u.protokoll().empty());
        EXPECT_EQ(u.protokoll().back(), std::string(f.meldung).substr(8));
        EXPECT_EQ(gehalten(), kGoldeneSaetze) << "the trip held stays";
        EXPECT_TRUE(dia.aufrufe.empty());
    }
    // Cut where a line ends, the file is the shorter trip it then holds.
    laden(datei("kurz.qxw", golden.substr(0, golden.rfind("       3  0x"))));
    // The row number is padded to eight columns, so the search text begins where the third
    // record's line begins. The cut keeps the line end of record 2, and the file counts as
    // complete.
    EXPECT_EQ(gehalten(), std::vector<MesswertSatz>(kGoldeneSaetze.begin(), kGoldeneSaetze.begin() + 2));
}

TEST_F(Fahrtdateien, AFileThatCannotBeReadLeavesTheRecordingHeld)
{
    halten(kGoldeneSaetze);
    // The second path is the folder itself: it exists but cannot be read as a file, and gets the
    // same message as the missing one.
    for (const fs::path& p : {ordner.pfad / "fehlt.qxw", ordner.pfad}) {
        u.meldungen.verlauf.clear();
        laden(p);
        EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Konnte Datei nicht oeffnen!");
        EXPECT_EQ(gehalten(), kGoldeneSaetze);
        EXPECT_TRUE(dia.aufrufe.empty());
    }
    // Larger than any trip file: refused before anything changes.
    const fs::path gross = ordner.pfad / "gross.qxw";
    // One byte over the limit. A file of exactly kFahrtDateiMaxBytes passes this check, as the
    // line break cases of the next test show.
    fs::resize_file(datei("gross.qxw", "1 2 3\r\n"), kFahrtDateiMaxBytes + 1);
    laden(gross);
    // The text is in Latin-1, one byte per letter: \xDF is the sharp s, \xFC the u umlaut.
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Datei ist zu gro\xDF f\xFCr eine Fahrtaufzeichnung!");
    EXPECT_EQ(gehalten(), kGoldeneSaetze);

    // Cancelled: nothing happens.
    u.dialoge.bricht();
    t.MenuItem_MesswerteLadenClick();
    EXPECT_EQ(gehalten(), kGoldeneSaetze);
    EXPECT_TRUE(dia.aufrufe.empty());
}

// A file may have 31999 records and three comment lines, 32002 lines together. The first load is
// exactly that long and must still succeed.
TEST_F(Fahrtdateien, AFullTripWithItsHeaderLoadsAndMoreLinesAreRefused)
{
    auto datenzeilen = [](int n) {
        std::string text;
        for (int i = 1; i <= n; ++i)
            text += std::to_string(i) + " " + std::to_string(i) + " 7\r\n";
        return text;
    };
    const std::string kopf = "// Autom.Fahrtaufzeichnung 2013.05.17--08:15:42\r\n// Geraete-Nummer: 4711\r\n"
                             "// Fahrtfehler: \r\n";
    laden(datei("voll.qxw", kopf + datenzeilen(31999)));
    ASSERT_EQ(a.MesswertAnzahl, 31999);
    EXPECT_EQ(a.MesswertPuffer[31999][0], 31999);
    // The grid's size is capped at the buffer's: 32002 lines give 31999 + 16 = 32015 rows, not
    // 32018.
    EXPECT_EQ(g.RowCount(), 32015);
    EXPECT_EQ(g.Cells(1, 31999), "0x7CFF");
    EXPECT_EQ(g.Cells(3, 31999), "") << "the line had no third word";
    EXPECT_EQ(u.meldungen.meldungen(), 0);
    const std::vector<MesswertSatz> voll = gehalten();
    // The successful load has left its calls in the list, which must be empty for the checks in
    // the loop.
    dia.aufrufe.clear();

    const std::string zuViele =
        "Fehler: Datei hat mehr Zeilen, als eine Fahrtaufzeichnung fasst (31999 Messwerte)!";
    struct Fall {
        const char* was;
        std::string text;
    };
    // The first case has 32003 lines, one too many. The second has fewer than 32002 lines but
    // 32000 records; it also lacks the comment line, yet is refused for its length, so the count
    // is checked before the header. The last two are as large as the size limit permits and hold
    // nothing but blank lines: they too are refused as too long, not as empty.
    const std::vector<Fall> faelle = {
        {"one line more than a trip and its header", kopf + "// mehr\r\n" + datenzeilen(31999)},
        {"one record more than the buffer holds", datenzeilen(32000)},
        {"line breaks only", std::string(kFahrtDateiMaxBytes, '\n')},
        {"carriage returns only", std::string(kFahrtDateiMaxBytes, '\r')},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        u.meldungen.verlauf.clear();
        laden(datei("lang.qxw", f.text));
        EXPECT_EQ(u.meldungen.letzteMeldung(), zuViele);
        EXPECT_EQ(gehalten(), voll) << "the trip held stays";
        EXPECT_EQ(g.Cells(1, 31999), "0x7CFF");
        EXPECT_TRUE(dia.aufrufe.empty());
    }
}

} // namespace
} // namespace qxr
