// Event log files: writing the grid with the device lines, reading a file
// back into the grid, and what a damaged or foreign file does.
#include "measurement/MessHilfen.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

using namespace qxr;

namespace {

namespace fs = std::filesystem;
using Zeilen = std::vector<std::string>;

const fs::path kGolden = fs::path(QXR_EREIGNIS_TESTDATEN) / "golden.qxe";

// Raw words as the device sends them, signed values in two's complement: 0xFB50 is 64336 - 65536 =
// -1200, which the grid shows as -1,200 in column 12.
const EreignisEintrag kHeiss = {0x0C81, 0x4CC5, 0x0560, 0x0520, 0x4A00, 0x43C1, 125, 3200,
                                1600,   0xFB50, 1450,   0xFFEC, 380,    245,    400, 65535};
// The border values: 0x8000 and 0x7FFF are the smallest and the largest signed 16-bit numbers,
// 0xFFF6 is -10. The entry carries no error, so its error text is all blanks.
const EreignisEintrag kOhneFehler = {0x0000, 0x8A0F, 0x0000, 0x0000, 0x0013, 0x5500, 0xFFF6, 0,
                                     0x8000, 0x7FFF, 0x8000, 0,      0,      0xFFFF, 0,      0};

// Each reference reaches into the member above it (t into u, a into t, g into a), so the order of
// these declarations must stay.
struct Ereignisdateien : ::testing::Test {
    test::TerminalUmgebung u;
    Terminal& t = u.t();
    Ereignisanzeige& a = t.Ereignisse;
    StringGrid& g = a.StringGrid_Ereignis;
    test::TempOrdner ordner;

    // Starts on page 1, so that a switch to page 5 by loading or saving can be seen.
    void SetUp() override
    {
        t.FormCreate();
        u.hauptfenster.seite = 1;
    }

    // The grid and device page the golden file was written from.
    void goldenerStand()
    {
        t.System.SetLines(
            {"Bedienprogramm-Version: V01.26", "Geraetetyp: QXR-4011", "Geraete-Nr: 4711            "});
        // The number keeps its padding to 16 characters. The suggested file name shows these
        // blanks as underscores.
        t.Geraetedaten[Geraetetexte::kGeraeteNr] = "4711            ";
        // The entries are copied, so the third can be changed without touching kHeiss.
        for (EreignisEintrag e : {kHeiss, kOhneFehler, kHeiss}) {
            // Two rows stand already, so this is the third entry. Its error word 0x1100 gives the
            // text "PIC nicht bereit".
            if (a.EreignisAnzahl == 2)
                e[eintragwort::Fehler] = 0x1100;
            // The row must be appended first; EintragSchreiben then fills that newest row.
            ASSERT_TRUE(a.ZeileAnfuegen());
            a.EintragSchreiben(e);
        }
        // A fourth row with nothing but a text in column 1, to show that rows which are no entries
        // are kept too.
        ASSERT_TRUE(a.ZeileAnfuegen());
        g.SetCells(1, 4, "Alte Notiz: Anlage umgebaut");
    }
    // The answer is laid down before the click, because the click itself asks the dialog. Saving
    // works the same way.
    void laden(const fs::path& p)
    {
        u.dialoge.waehlt(p);
        t.EreignislogLadenClick();
    }
    void speichern(const fs::path& p)
    {
        u.dialoge.waehlt(p);
        t.MenuItem_EreignlogSpeichernClick();
    }
    fs::path datei(std::string_view name, std::string_view inhalt)
    {
        const fs::path p = ordner.pfad / name;
        test::dateiSchreiben(p, inhalt);
        return p;
    }
    // Takes the rows in use, without the heading row and column 0. Index 0 of a row is therefore
    // column 1, and rows can be compared wherever they stand in the grid.
    std::vector<Zeilen> zeilen() const
    {
        std::vector<Zeilen> out;
        for (int r = 1; r <= a.EreignisAnzahl; ++r) {
            Zeilen z;
            for (int s = 1; s < g.ColCount(); ++s)
                z.push_back(g.Cells(s, r));
            out.push_back(z);
        }
        return out;
    }
};

TEST_F(Ereignisdateien, TheGridIsSavedAsTheGoldenFile)
{
    goldenerStand();
    const fs::path ziel = ordner.pfad / "log.qxe";
    speichern(ziel);

    ASSERT_EQ(u.dialoge.anfragen.size(), 1u);
    const auto& anfrage = u.dialoge.anfragen[0];
    EXPECT_EQ(anfrage.art, "Speichern");
    EXPECT_EQ(anfrage.titel, "Ereignislog sichern");
    EXPECT_EQ(anfrage.filter, "qxe|*.qxe|(alle)|*.*");
    EXPECT_EQ(anfrage.endung, ".qxe");
    // The 16 characters of the device number, then the file number, one above the stored 0.
    EXPECT_EQ(anfrage.vorschlag, "4711____________--0001");
    EXPECT_EQ(test::dateiLesen(ziel), test::dateiLesen(kGolden));
    EXPECT_EQ(u.meldungen.meldungen(), 0);
    EXPECT_EQ(u.hauptfenster.seite, 5);
}

TEST_F(Ereignisdateien, TheFileNumberFollowsTheChosenNameAndComesBackOnCancel)
{
    // A cancelled dialog must not use up a number: DateiNummer is 0 again and the second
    // suggestion is 0001 like the first. After saving, the number is taken from the chosen name,
    // here 42.
    u.dialoge.bricht();
    t.MenuItem_EreignlogSpeichernClick();
    EXPECT_EQ(t.Dateien.DateiNummer, 0);
    speichern(ordner.pfad / "anlage--0042.qxe");
    EXPECT_EQ(t.Dateien.DateiNummer, 42);
    EXPECT_TRUE(fs::exists(ordner.pfad / "anlage--0042.qxe"));
    ASSERT_EQ(u.dialoge.anfragen.size(), 2u);
    // No device number is set in this test, so the name is built from a date instead.
    EXPECT_EQ(u.dialoge.anfragen[0].vorschlag, "qxr-20130517--0001");
    EXPECT_EQ(u.dialoge.anfragen[1].vorschlag, "qxr-20130517--0001");
}

TEST_F(Ereignisdateien, AFileReadBackGivesTheSameEntriesAfterTheDeviceLines)
{
    goldenerStand();
    const auto vorher = zeilen();
    const fs::path p = ordner.pfad / "log.qxe";
    speichern(p);
    // Empties the grid and leaves page 5, so that rows and page seen below can come from loading
    // alone.
    t.MenuItem_EreignislogFensterClrClick();
    u.hauptfenster.seite = 1;

    laden(p);
    EXPECT_EQ(u.hauptfenster.seite, 5);
    EXPECT_EQ(u.meldungen.meldungen(), 0);
    // Three device lines and the four rows of the grid.
    ASSERT_EQ(a.EreignisAnzahl, 7);
    const auto nachher = zeilen();
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(nachher[static_cast<size_t>(r)][0], t.System.Zeile(r)) << "a device line as a text row";
        for (int s = 1; s < 18; ++s)
            EXPECT_EQ(nachher[static_cast<size_t>(r)][static_cast<size_t>(s)], "");
    }
    auto erwartet = vorher;
    erwartet[1][0] = ""; // an all-blank error text comes back empty
    // The saved rows follow the three device lines, so saved row r is found at r + 3.
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(nachher[static_cast<size_t>(r + 3)], erwartet[static_cast<size_t>(r)]) << r;
    EXPECT_EQ(g.Cells(1, 6), "PIC nicht bereit");

    // Written again, the device lines stand in the log part as well.
    const fs::path p2 = ordner.pfad / "wieder.qxe";
    // Without device lines the <Geraet> part is empty, and the lines found in the log part can
    // come from the grid alone.
    t.System.Clear();
    speichern(p2);
    const std::string text = test::dateiLesen(p2);
    ASSERT_NE(text.find("<Geraet>\r\n</Geraet>\r\n<Ereignislog>\r\n"), std::string::npos);
    const size_t kopf = text.find("U_ZK >\r\n< ---");
    ASSERT_NE(kopf, std::string::npos);
    // "U_ZK >" and its line end are 8 characters, so the search starts in the dashed line below
    // the headings; the 2 steps over that line's end to the first row.
    const size_t daten = text.find("\r\n", kopf + 8) + 2;
    // The three lines take 32 + 22 + 30 = 84 characters with their line ends, the start of the
    // entry 6 more. The entry is numbered 4 because the text rows above it count as well.
    EXPECT_EQ(
        text.substr(daten, 90),
        "Bedienprogramm-Version: V01.26\r\nGeraetetyp: QXR-4011\r\nGeraete-Nr: 4711            \r\n   4: ");
    // And loading that file gives the rows of the first load.
    laden(p2);
    EXPECT_EQ(zeilen(), nachher);
}

TEST_F(Ereignisdateien, EntryLinesAreReadFieldByField)
{
    struct Fall {
        const char* zeile;
        Zeilen zellen; // columns 1..18 as far as given, the rest empty
    };
    // A line is an entry if its first word, less the last character, is a number. "12 : text"
    // passes with "1"; the rest, ": text", has an empty error text before the colon and "text" as
    // first field. "5" has nothing left and stays a text row. Blanks after the error text are
    // kept. The literal is split after \x01 because the escape would otherwise take the following
    // 0 as another hex digit.
    const Fall faelle[] = {
        // The number does not choose the row.
        {"  12: Netzspannung    : 2012.03.09  19:05  0x0001  a  b  c  d  1  2  3  4  5  6  7  8  9  10",
         {"Netzspannung    ", "2012.03.09", "19:05", "0x0001", "a", "b", "c", "d", "1", "2", "3", "4", "5",
          "6", "7", "8", "9", "10"}},
        // Too few fields leave the rest empty; more than 17 are ignored.
        {"1: x: 2012.03.09 07:05", {"x", "2012.03.09", "07:05"}},
        {"1: x: 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19",
         {"x", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17"}},
        // Fields are separated by any character up to the blank.
        {"7:\tFehler\t:\t2012.03.09\t07:05\x01"
         "0x1",
         {"Fehler\t", "2012.03.09", "07:05", "0x1"}},
        // Without a ":" the rest of the line is the error text.
        {"3: ohne Doppelpunkt", {"ohne Doppelpunkt"}},
        {"0x10: hex", {"hex"}},
        // Not a number before its last character: a text row.
        {"Geraetetyp: QXR-4011", {"Geraetetyp: QXR-4011"}},
        {"  Nr1: a: b", {"  Nr1: a: b"}},
        {"5", {"5"}},
        // "12" without its last character is a number all the same.
        {"12 : text", {"", "text"}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.zeile);
        t.MenuItem_EreignislogFensterClrClick();
        laden(datei("eine.qxe", std::string("<Ereignislog>\r\n") + f.zeile + "\r\n</Ereignislog>\r\n"));
        ASSERT_EQ(a.EreignisAnzahl, 1);
        Zeilen erwartet = f.zellen;
        // Fills up with empty strings, so cells that the line gives no value for are checked to be
        // empty.
        erwartet.resize(18);
        EXPECT_EQ(zeilen()[0], erwartet);
    }
}

TEST_F(Ereignisdateien, FrameLinesAndBlankLinesAreSkippedWhateverTheLineEnds)
{
    laden(datei(
        "enden.qxe",
        "<Ereignislog>\n<x\n\n   \r\n1: a: 2012.03.09\rText\r\n<y>\r\n \t \n2: b: 19:05\r</Ereignislog>"));
    // Rows come from "1: a: ...", "Text" and "2: b: ...". The lone \r after the date ends a line
    // just as \n and \r\n do, and "<x" is skipped without a closing bracket.
    ASSERT_EQ(a.EreignisAnzahl, 3);
    EXPECT_EQ(g.Cells(1, 1), "a");
    EXPECT_EQ(g.Cells(2, 1), "2012.03.09");
    EXPECT_EQ(g.Cells(1, 2), "Text");
    EXPECT_EQ(g.Cells(2, 3), "19:05");
    // The grid does not shrink below 50 rows and the heading.
    EXPECT_EQ(g.RowCount(), 51);
}

TEST_F(Ereignisdateien, LoadingReplacesWhatTheGridHeldAndGrowsItAsNeeded)
{
    // The mark "alt" in column 4 would show up below if loading left old cells standing.
    for (int r = 1; r <= 40; ++r) {
        ASSERT_TRUE(a.ZeileAnfuegen());
        g.SetCells(4, r, "alt");
    }
    std::string text = "<Ereignislog>\r\n";
    for (int r = 1; r <= 80; ++r)
        text += std::to_string(r) + ": E" + std::to_string(r) + ": 2012.03.09 19:05 0x0001\r\n";
    laden(datei("lang.qxe", text + "</Ereignislog>\r\n"));
    EXPECT_EQ(a.EreignisAnzahl, 80);
    // 80 rows and the heading row.
    EXPECT_EQ(g.RowCount(), 81);
    EXPECT_EQ(g.Cells(1, 80), "E80");
    for (int r = 1; r <= 80; ++r)
        ASSERT_EQ(g.Cells(4, r), "0x0001") << r;

    laden(datei("kurz.qxe", "<Ereignislog>\r\n1: a: b c d\r\n</Ereignislog>\r\n"));
    EXPECT_EQ(a.EreignisAnzahl, 1);
    // Back to the smallest size. Row 2 must be empty again, although the long file had put 0x0001
    // there.
    EXPECT_EQ(g.RowCount(), 51);
    EXPECT_EQ(g.Cells(4, 1), "d");
    EXPECT_EQ(g.Cells(4, 2), "");
}

TEST_F(Ereignisdateien, AFileThatCannotBeReadLeavesTheGridAsItWas)
{
    ASSERT_TRUE(a.ZeileAnfuegen());
    a.EintragSchreiben(kHeiss);
    const auto vorher = zeilen();
    struct Fall {
        fs::path pfad;
        const char* meldung;
    };
    // One byte more than the limit of 1 MiB.
    const fs::path gross = datei("gross.qxe", std::string(1024 * 1024 + 1, 'x'));
    const Fall faelle[] = {
        {ordner.pfad / "fehlt.qxe", "Fehler: Konnte Datei nicht oeffnen!"},
        {ordner.pfad, "Fehler: Konnte Datei nicht oeffnen!"},
        {gross, "Fehler: Datei ist zu gro\xDF f\xFCr ein Ereignislog!"},
    };
    for (const Fall& f : faelle) {
        // Cleared for each case, so that the message checked belongs to this load.
        u.meldungen.verlauf.clear();
        laden(f.pfad);
        EXPECT_EQ(u.meldungen.letzteMeldung(), f.meldung) << f.pfad;
        EXPECT_EQ(zeilen(), vorher) << f.pfad;
    }
    // Exactly at the limit is read.
    const std::string anfang = "<Ereignislog>\r\n", ende = "\r\n</Ereignislog>";
    // Fills the file to exactly 1048576 bytes: 15 for the opening line, 16 for the end and 1048545
    // for this one. It does not start with a number, so it lands whole in column 1.
    const std::string zeile(1024 * 1024 - anfang.size() - ende.size(), 'x');
    laden(datei("grenze.qxe", anfang + zeile + ende));
    EXPECT_EQ(a.EreignisAnzahl, 1);
    EXPECT_EQ(g.Cells(1, 1), zeile);

    // Cancelled: nothing happens but the page switch.
    u.dialoge.bricht();
    u.meldungen.verlauf.clear();
    t.EreignislogLadenClick();
    EXPECT_EQ(u.meldungen.meldungen(), 0);
    // The one row is still that of the file at the limit.
    EXPECT_EQ(a.EreignisAnzahl, 1);
    EXPECT_EQ(u.dialoge.anfragen.back().titel, "Ereignislog-Datei laden");
    EXPECT_EQ(u.dialoge.anfragen.back().filter, "qxe|*.qxe|(alle)|*.*");
    EXPECT_EQ(u.dialoge.anfragen.back().art, "Oeffnen");
}

TEST_F(Ereignisdateien, TruncatedAndForeignFilesAreRefusedAndTheGridStays)
{
    const std::string golden = test::dateiLesen(kGolden);
    // The whole file gives the rows that a cut behind the end line must give too.
    laden(kGolden);
    const auto ganz = zeilen();
    ASSERT_EQ(ganz.size(), 7u);
    t.MenuItem_EreignislogFensterClrClick();
    // A single entry stands in the grid while the cut files are loaded, so a refused file that
    // still changed something is noticed.
    ASSERT_TRUE(a.ZeileAnfuegen());
    a.EintragSchreiben(kHeiss);
    const auto vorher = zeilen();
    // Cut anywhere before its end line, the file is refused; from there on
    // it gives all its rows.
    const size_t endeZeile = golden.find("</Ereignislog>") + std::string("</Ereignislog>").size();
    // Tries every third length from 0 up.
    for (size_t n = 0; n <= golden.size(); n += 3) {
        SCOPED_TRACE(n);
        u.meldungen.verlauf.clear();
        laden(datei("gekuerzt.qxe", golden.substr(0, n)));
        // The line break after the end line may be missing.
        if (n >= endeZeile) {
            ASSERT_EQ(zeilen(), ganz);
            EXPECT_EQ(u.meldungen.meldungen(), 0);
            // A successful load has replaced the single entry. It is put back because the foreign
            // files below are compared with it again.
            t.MenuItem_EreignislogFensterClrClick();
            ASSERT_TRUE(a.ZeileAnfuegen());
            a.EintragSchreiben(kHeiss);
            continue;
        }
        ASSERT_EQ(u.meldungen.meldungen(), 1);
        // The message depends on how far the cut reaches: nothing at all, no complete
        // "<Ereignislog>", or an opening line without its end line.
        const std::string erwartet =
            n == 0 ? "Fehler: Datei ist leer!"
            : n < golden.find("<Ereignislog>") + std::string("<Ereignislog>").size()
                ? "Fehler: Datei ist kein Ereignislog!"
                : "Fehler: Ereignislog-Datei ist unvollstaendig: \"</Ereignislog>\" fehlt!";
        EXPECT_EQ(u.meldungen.letzteMeldung(), erwartet);
        ASSERT_EQ(zeilen(), vorher);
    }
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 zufall(7);
    for (int k = 0; k < 50; ++k) {
        // Lengths from 0 to 3999, so an empty file may occur as well.
        std::string fremd(static_cast<size_t>(zufall() % 4000), '\0');
        for (char& c : fremd)
            c = static_cast<char>(zufall());
        u.meldungen.verlauf.clear();
        laden(datei("fremd.bin", fremd));
        EXPECT_EQ(u.meldungen.meldungen(), 1);
        ASSERT_EQ(zeilen(), vorher);
    }
}

TEST_F(Ereignisdateien, AFileOfMoreRowsThanTheGridCountsIsReadUpToThatCount)
{
    std::string text = "<Ereignislog>\n";
    // Two bytes a line make about 140000 bytes, far below the size limit, so it is the row count
    // that stops the load.
    for (int r = 0; r < 70000; ++r)
        text += "x\n";
    laden(datei("viele.qxe", text + "</Ereignislog>\n"));
    // Unlike a damaged file this one is not refused: the first 65535 rows stay and the message
    // says so. RowCount is one more for the heading.
    EXPECT_EQ(a.EreignisAnzahl, 65535);
    EXPECT_EQ(g.RowCount(), 65536);
    EXPECT_EQ(u.meldungen.letzteMeldung(),
              "Fehler: Ereignislog-Datei hat mehr Zeilen, als das Fenster fasst: nur die "
              "ersten 65535 wurden geladen!");
}

} // namespace
