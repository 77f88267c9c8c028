// Automatic trip recording: trips detected in the stream, one file per
// trip kept, every trip or faulty trips only.
#include "dictionary/CodeTexte.h"
#include "measurement/MessHilfen.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>

namespace qxr {
namespace {

namespace fs = std::filesystem;
using test::messRahmen;

// Bits of the status word, word 0 of a record: 0x0080 says that a trip is running, 0x0002 that
// there is an error.
constexpr uint16_t kFaehrt = 0x0080;
constexpr uint16_t kFehlerDSP = 0x0002;

struct AutoAufzeichnung : ::testing::Test {
    test::TerminalUmgebung u;
    Terminal& t = u.t();
    Fahrtaufzeichnung& a = t.Aufzeichnung;
    test::TempOrdner ordner;
    int nr = 0; // word 6 of each record counts the records sent

    void SetUp() override
    {
        u.mitOffenemPort();
        t.Geraetedaten[Geraetetexte::kGeraeteNr] = "4711            ";
    }

    // Sends one record whose other words are zero. The high byte of errStat is the error code: the
    // default 0x0034 has code 0, while 0x410F has code 0x41.
    void satz(uint16_t status, uint16_t errStat = 0x0034)
    {
        std::vector<uint16_t> w(30, 0);
        w[0] = status;
        w[4] = errStat;
        w[6] = static_cast<uint16_t>(++nr);
        u.empfangen(messRahmen(w));
    }
    void saetze(int n, uint16_t status, uint16_t errStat = 0x0034)
    {
        for (int i = 0; i < n; ++i)
            satz(status, errStat);
    }
    // Starts with these settings; während runs while the recording dialog is open.
    void starten(bool alle, std::function<void()> waehrend, fs::path verzeichnis = {})
    {
        // The choice must be queued before the click, because the settings dialog takes it from
        // there. With nothing queued the dialog counts as cancelled.
        u.aufzeichnung.auswahlen.push_back(
            Fahrtenauswahl{verzeichnis.empty() ? ordner.pfad : verzeichnis, alle});
        u.aufzeichnung.waehrendAufzeichnung = std::move(waehrend);
        t.MenuItem_MesswerteAutoSpeichernClick();
    }
    std::vector<fs::path> dateien() const
    {
        std::vector<fs::path> d;
        for (const auto& e : fs::directory_iterator(ordner.pfad))
            d.push_back(e.path());
        // A directory lists its entries in no fixed order. The names differ in their time stamp,
        // so sorting puts the trips in order of time.
        std::sort(d.begin(), d.end());
        return d;
    }
    static std::vector<std::string> zeilen(const fs::path& p)
    {
        Memo m;
        m.SetText(test::dateiLesen(p));
        return m.Lines();
    }
    // Word 6 of the data line: which record sent it.
    static int satzNummer(const std::string& zeile)
    {
        // The line starts with its row number, so word 6 is field 7, counted from 0. The loop's
        // condition does the reading, and the last field read stays in feld.
        std::istringstream s(zeile);
        std::string feld;
        for (int i = 0; i <= 7 && s >> feld; ++i) {
        }
        return std::stoi(feld);
    }
};

// A trip ends with the 51st record without the running bit: 50 count down, the next finds the
// count exhausted. The first file thus holds 1 + 20 + 51 = 72 records, numbers 700 to 771, and
// none of the waiting records before its start.
TEST_F(AutoAufzeichnung, EveryTripGoesIntoItsOwnFile)
{
    starten(true, [&] {
        EXPECT_TRUE(a.AutoAufzeichnung);
        EXPECT_TRUE(a.MessungAktiv);
        EXPECT_TRUE(a.MessungDauer);
        saetze(699, 0x0040); // waiting: only fills the buffer
        EXPECT_EQ(a.MesswertAnzahl, 699);
        satz(kFaehrt | 0x3400); // trip start at row 700
        EXPECT_EQ(a.MesswertAnzahl, 1) << "the buffer starts again with the trip";
        EXPECT_EQ(a.FahrtZeitstempel, "2013.05.17--08:15:42");
        saetze(20, kFaehrt | 0x3400);
        saetze(50, 0x0140); // the countdown
        EXPECT_TRUE(dateien().empty());
        satz(0x0140, 0x0034); // exhausted: the trip ends here
        EXPECT_EQ(dateien().size(), 1u);
        saetze(30, 0x0040);
        u.uhr.advance(6000);
        saetze(5, kFaehrt);
        saetze(51, 0x0040);
    });

    const auto d = dateien();
    ASSERT_EQ(d.size(), 2u);
    // The time stamp is that of the trip's start, with dots for the colons in the file name. The
    // second trip starts 6000 ms later, hence 08.15.48.
    EXPECT_EQ(d[0].filename(), "4711            --2013.05.17--08.15.42.qxw");
    EXPECT_EQ(d[1].filename(), "4711            --2013.05.17--08.15.48.qxw");

    const auto z = zeilen(d[0]);
    ASSERT_EQ(z.size(), 3u + 1 + 20 + 51);
    EXPECT_EQ(z[0], "// Autom.Fahrtaufzeichnung 2013.05.17--08:15:42");
    EXPECT_EQ(z[1], "// Geraete-Nummer: 4711            ");
    EXPECT_EQ(z[2], "// Fahrtfehler: " + std::string(48, ' '));
    EXPECT_EQ(z[3].substr(0, 16), "       1  0x3480");
    EXPECT_EQ(satzNummer(z[3]), 700);
    EXPECT_EQ(satzNummer(z.back()), 771);
    EXPECT_EQ(z.back().substr(0, 8), "      72");
    EXPECT_EQ(zeilen(d[1]).size(), 3u + 5 + 51);
    // Read raw because zeilen() drops the line ends: 47 characters, then CR LF.
    EXPECT_EQ(test::dateiLesen(d[0]).substr(0, 49), "// Autom.Fahrtaufzeichnung 2013.05.17--08:15:42\r\n");

    // Closing the dialog stopped the recording; a manual recording now
    // detects no trips.
    EXPECT_FALSE(a.AutoAufzeichnung);
    u.aufzeichnung.waehrendAufzeichnung = [&] {
        saetze(2, kFaehrt);
        saetze(60, 0x0040);
    };
    t.MenuItem_MessdatenAufzeichnenClick();
    EXPECT_EQ(dateien().size(), 2u);
    // Without trip detection the two running records do not set the buffer back to row 1, so it
    // grows from 56 to 118 records.
    EXPECT_EQ(a.MesswertAnzahl, 5 + 51 + 62) << "appended to the last trip";
}

// With alle false, the error bit of the record that ends the trip decides, not those before it.
// The first trip has the bit in records 2 to 6 but not in its last one, so no file is written; the
// second still has it at the end.
TEST_F(AutoAufzeichnung, FaultyTripsAreJudgedByTheirLastRecord)
{
    starten(false, [&] {
        // An error during the trip that is gone 51 records after its end.
        satz(kFaehrt);
        saetze(5, kFaehrt | kFehlerDSP, 0x4700);
        saetze(51, 0x0040);
        EXPECT_FALSE(a.FahrtAktiv);
        EXPECT_TRUE(dateien().empty());
        // The error flag still set when the countdown ends.
        u.uhr.advance(60000);
        satz(kFaehrt);
        saetze(50, 0x0200 | kFehlerDSP, 0x4500);
        // The error text comes from this last record too: code 0x41, not the 0x45 of the 50
        // records before.
        satz(0x0200 | kFehlerDSP, 0x410F);
    });
    const auto d = dateien();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].filename(), "4711            --2013.05.17--08.16.42.qxw");
    const auto z = zeilen(d[0]);
    EXPECT_EQ(z[2], "// Fahrtfehler: " + std::string(Fehlercode2Text(0x41)));
    EXPECT_EQ(z[2], "// Fahrtfehler: Netzspannung ist zu klein                       ");
    EXPECT_EQ(z.size(), 3u + 52);
}

// Running records pause the countdown. The 30 and 20 idle records use up its 50, the 5 between
// them are not counted but stay in the file, and one more idle record ends the trip: 1 + 30 + 5 +
// 21 = 57.
TEST_F(AutoAufzeichnung, ATripRunningAgainDuringTheCountdownDoesNotRestartIt)
{
    starten(true, [&] {
        satz(kFaehrt);
        saetze(30, 0x0040);
        saetze(5, kFaehrt);
        saetze(20, 0x0040);
        EXPECT_TRUE(dateien().empty());
        satz(0x0040);
    });
    const auto d = dateien();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(zeilen(d[0]).size(), 3u + 1 + 30 + 5 + 21);
}

TEST_F(AutoAufzeichnung, StartClearsTheWindowAndRenewsTheStream)
{
    t.Verkehr.IdleTimer_RxEnable();
    saetze(3, 0x0040);
    test::FakeDiagramm dia;
    a.DiagrammAnbinden(&dia);
    u.port.abholen();
    int vorher = -1;
    std::vector<std::vector<uint8_t>> gesendet;
    starten(false, [&] {
        // Read while the dialog is open but before a new record is sent, so 0 shows that the start
        // itself cleared the three earlier records. The 64 records that follow bring one renewal,
        // even with no trip running.
        vorher = a.MesswertAnzahl;
        gesendet = test::anfragen(u.port.abholen());
        saetze(64, 0x0040);
    });
    EXPECT_EQ(vorher, 0);
    ASSERT_EQ(gesendet.size(), 1u);
    EXPECT_EQ(gesendet[0][3], 0x97);
    EXPECT_EQ(gesendet[0][5], 0x8C);
    EXPECT_EQ(u.aufzeichnung.positionIncs, 1);
    EXPECT_EQ(dia.aufrufe, (std::vector<std::string>{"Leeren", "Auffrischen"}));
}

// The folder is checked after the choices are stored and before anything is cleared or sent. The
// settings are therefore remembered, while the three records held stay and no request goes out.
TEST_F(AutoAufzeichnung, AMissingFolderStartsNothing)
{
    t.Verkehr.IdleTimer_RxEnable();
    saetze(3, 0x0040);
    u.port.abholen();
    starten(
        true, [] { ADD_FAILURE() << "no recording dialog"; }, ordner.pfad / "fehlt");
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Verzeichnis existiert nicht");
    EXPECT_EQ(a.AutoVerzeichnis, ordner.pfad / "fehlt");
    EXPECT_TRUE(a.AlleFahrtenMerker);
    EXPECT_FALSE(a.AutoAufzeichnung);
    EXPECT_FALSE(a.MessungAktiv);
    EXPECT_EQ(a.MesswertAnzahl, 3);
    EXPECT_TRUE(u.port.abholen().empty());

    // "Abbrechen": nothing at all.
    u.meldungen.verlauf.clear();
    t.MenuItem_MesswerteAutoSpeichernClick();
    EXPECT_EQ(u.aufzeichnung.einstellungenGezeigt, 2);
    EXPECT_EQ(u.meldungen.meldungen(), 0);
    EXPECT_EQ(u.aufzeichnung.aufzeichnungGezeigt, 0);
}

TEST_F(AutoAufzeichnung, AFileThatCannotBeWrittenIsReportedAndRecordingGoesOn)
{
    starten(true, [&] {
        // Removed after the start, since a missing folder would be refused there. The write then
        // fails at the trip's end, and the next trip needs the folder back to get its file.
        fs::remove_all(ordner.pfad);
        satz(kFaehrt);
        saetze(51, 0x0040);
        // Compares the beginning alone, because the reason that follows depends on the system.
        EXPECT_EQ(u.meldungen.letzteMeldung().rfind("Fehler: Konnte Datei nicht schreiben: ", 0), 0u)
            << u.meldungen.letzteMeldung();
        EXPECT_TRUE(a.AutoAufzeichnung);
        fs::create_directories(ordner.pfad);
        u.uhr.advance(5000);
        satz(kFaehrt);
        saetze(51, 0x0040);
    });
    EXPECT_EQ(dateien().size(), 1u);
}

// A full buffer ends a manual recording but not an automatic one. Records beyond row 31999 are
// dropped while the detection of the trip and its countdown go on, so the next trip starts at row
// 1 again.
TEST_F(AutoAufzeichnung, ATripLongerThanTheBufferIsWrittenWithTheRecordsThatFit)
{
    starten(true, [&] {
        satz(0x0040);
        satz(kFaehrt); // record 2 starts the trip at row 1
        saetze(32100 - 1, kFaehrt);
        EXPECT_EQ(a.MesswertAnzahl, Fahrtaufzeichnung::kMesswertMax);
        saetze(51, 0x0040);
        EXPECT_FALSE(a.FahrtAktiv) << "the trip's end is found beyond the buffer";
        // The next trip is recorded as ever.
        u.uhr.advance(5000);
        satz(kFaehrt);
        saetze(51, 0x0040);
    });
    const auto d = dateien();
    ASSERT_EQ(d.size(), 2u);
    const auto lang = zeilen(d[0]);
    ASSERT_EQ(lang.size(), 3u + 31999);
    EXPECT_EQ(satzNummer(lang[3]), 2);
    EXPECT_EQ(satzNummer(lang.back()), 2 + 31998) << "the records that fit, in order";
    EXPECT_EQ(lang.back().substr(0, 8), "   31999");
    // 32100 records of the trip and 51 after it: 152 did not fit.
    EXPECT_EQ(
        u.zeilenAnzahl("Fahrt 2013.05.17--08:15:42 laenger als der Messwertspeicher: 152 Messwerte nicht "
                       "in der Datei"),
        1);
    const auto kurz = zeilen(d[1]);
    ASSERT_EQ(kurz.size(), 3u + 52);
    EXPECT_EQ(satzNummer(kurz[3]), 2 + 32100 + 51);
    // The shortfall is told in the log, not by a message box.
    EXPECT_EQ(u.meldungen.meldungen(), 0);
}

// Holds every file back until the test lets it go to the disk, as a slow
// disk would; results come back only then.
struct LangsamerSchreiber : Dateischreiber {
    struct Auftrag {
        fs::path pfad;
        std::string inhalt;
        Fertig fertig;
    };
    void schreiben(fs::path pfad, std::string inhalt, Fertig fertig) override
    {
        // The text is moved into the job, which then owns it, so rows written to the buffer later
        // cannot change it.
        auftraege.push_back({std::move(pfad), std::move(inhalt), std::move(fertig)});
    }
    // The oldest file written (or failing as given).
    void einen(std::optional<std::string> fehler = std::nullopt)
    {
        // The job leaves the list before its fertig runs, so a callback that queues another file
        // finds the list in order. The list must not be empty here.
        Auftrag a = std::move(auftraege.front());
        auftraege.erase(auftraege.begin());
        DateiGeschrieben d;
        // A given reason plays a failed write: no file is made, and the reason in grund is what
        // the program reports.
        if (fehler)
            d.grund = *fehler;
        else
            d = DateiSchreiben(a.pfad, a.inhalt);
        a.fertig(d);
    }
    std::vector<Auftrag> auftraege;
};

// The second trip reuses rows 1 to 55 while the first file still waits. That file can be right
// only if its text was made when its trip ended, not when the disk got to it.
TEST_F(AutoAufzeichnung, RecordsKeepComingWhileATripFileIsOnItsWayToTheDisk)
{
    LangsamerSchreiber schreiber;
    u.umgebung.dateischreiber = &schreiber;
    starten(true, [&] {
        satz(kFaehrt);
        saetze(51, 0x0040);
        ASSERT_EQ(schreiber.auftraege.size(), 1u);
        EXPECT_TRUE(dateien().empty()) << "not yet on the disk";
        // The next trip fills the buffer from row 1 again meanwhile.
        u.uhr.advance(3000);
        saetze(10, 0x0040);
        satz(kFaehrt);
        saetze(3, kFaehrt);
        saetze(51, 0x0040);
        EXPECT_EQ(a.MesswertAnzahl, 1 + 3 + 51);
        // An ASSERT leaves just this lambda, not the whole test. It guards the two einen() calls
        // below, which need a queued job each.
        ASSERT_EQ(schreiber.auftraege.size(), 2u);
        EXPECT_EQ(u.meldungen.meldungen(), 0);

        schreiber.einen();
        schreiber.einen("Datentraeger voll");
        EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Konnte Datei nicht schreiben: Datentraeger voll");
        EXPECT_TRUE(a.AutoAufzeichnung) << "recording goes on";
    });
    const auto d = dateien();
    ASSERT_EQ(d.size(), 1u);
    // The file holds its own trip, as it was when the trip ended.
    const auto z = zeilen(d[0]);
    ASSERT_EQ(z.size(), 3u + 52);
    EXPECT_EQ(satzNummer(z[3]), 1);
    EXPECT_EQ(satzNummer(z.back()), 52);
}

} // namespace
} // namespace qxr
