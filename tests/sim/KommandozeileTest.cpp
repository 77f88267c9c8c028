/*
 * Checks how command line arguments turn into Programmoptionen, which message a bad argument
 * produces, where the port directory lies and how a Portlink treats the link comN in it. The first
 * two tests are tables whose rows each go through werteAus with a fresh options object, so no row
 * sees the settings of another. The link tests work with real symlinks in a directory of their own
 * below the temp directory, which the Linkverzeichnis fixture clears before and after each test.
 */
#include "Kommandozeile.h"

#include "Portverzeichnis.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace qxr::sim {
namespace {

namespace fs = std::filesystem;

// One accepted command line, without the program name, and a predicate on the result. The
// predicate gives one verdict for the row, so a failure prints the arguments but not the field
// that differs.
struct Fall {
    std::vector<std::string> argumente;
    std::function<bool(const Programmoptionen&)> passt;
};

TEST(Kommandozeile, OptionsMapOntoTheDeviceAndItsFaults)
{
    // Values may follow as the next argument or after an equals sign, and the rows use both forms.
    // The device number row passes its escapes as plain text; werteAus has to turn them into the
    // four bytes 'X', 0x07, 0xFC and a backslash, and the explicit length 4 fixes that size.
    const Fall faelle[] = {
        {{},
         [](const auto& o) {
             // An empty argument list is valid, and this row pins the defaults.
             return o.com == 9 && o.geraet.takt && !o.ausfuehrlich && o.portsDir.empty() && o.schubUs == 0;
         }},
        {{"--com", "12"}, [](const auto& o) { return o.com == 12; }},
        {{"--com=3", "-v"}, [](const auto& o) { return o.com == 3 && o.ausfuehrlich; }},
        {{"--ports-dir", "/tmp/p"}, [](const auto& o) { return o.portsDir == "/tmp/p"; }},
        {{"--no-pacing"}, [](const auto& o) { return !o.geraet.takt; }},
        {{"--burst-us", "4000"}, [](const auto& o) { return o.schubUs == 4000 && o.geraet.takt; }},
        {{"--program-version", "01.60", "--program-version-bytes"},
         [](const auto& o) { return o.geraet.prgVersion == "01.60" && !o.geraet.prgVersionAlsText; }},
        {{"--dsp-version=03.01", "--dsp-text", "--dsp-id", "AB"},
         [](const auto& o) {
             return o.geraet.dspVersion == "03.01" && o.geraet.dspVersionAlsText &&
                    o.geraet.dspKennung == "AB";
         }},
        {{"--ee-version", "0A:0B.0C:FF"},
         [](const auto& o) {
             // The four bytes keep the order in which they are written, whichever separator stands
             // between them; FF covers the top of the byte range.
             return o.geraet.eeVersion == std::array<uint8_t, 4>{0x0A, 0x0B, 0x0C, 0xFF};
         }},
        {{"--device-number", "X\\x07\\xFC\\\\"},
         [](const auto& o) { return o.geraet.geraeteNr == std::string("X\x07\xFC\\", 4); }},
        {{"--operator", "A", "--installation", "B", "--commission", "C", "--special-number", "D",
          "--device-type", "E"},
         [](const auto& o) {
             const auto& g = o.geraet;
             return g.betreiber == "A" && g.anlage == "B" && g.kommission == "C" && g.soNummer == "D" &&
                    g.geraeteTyp == "E";
         }},
        {{"--init-refused"}, [](const auto& o) { return !o.geraet.initErlaubt; }},
        {{"--no-trips", "--faulty-every", "2", "--idle-ms", "2000:3000", "--floors", "4", "--floor-height",
          "2800"},
         [](const auto& o) {
             // The pair after --idle-ms is split at the colon into minimum and maximum.
             const auto& g = o.geraet;
             return !g.fahrten && g.fehlerfahrtAlle == 2 && g.pauseMinMs == 2000 && g.pauseMaxMs == 3000 &&
                    g.stockwerke == 4 && g.stockwerkHoeheMm == 2800;
         }},
        {{"--events", "0", "--deleted-events", "5", "--date", "2012-03-09 19:05", "--seed", "77"},
         [](const auto& o) {
             // Zero events is a legitimate value and must not be taken for a missing one. The date
             // parts are decimal despite leading zeros: 09 is 9.
             const auto& g = o.geraet;
             return g.ereignisse == 0 && g.geloeschteEreignisse == 5 && g.startDatum.jahr == 2012 &&
                    g.startDatum.monat == 3 && g.startDatum.tag == 9 && g.startDatum.stunde == 19 &&
                    g.startDatum.minute == 5 && g.seed == 77;
         }},
        {{"--drop-every", "3", "--bad-checksum-every", "4", "--garbage", "5", "--split", "10", "--split-gap",
          "7", "--late", "400", "--mute-from", "40", "--hangup-after", "9", "--filler-before-every", "2"},
         [](const auto& o) {
             // The numbers all differ, so a value that lands in the wrong field makes the row
             // fail.
             const auto& s = o.stoerungen;
             return s.verwerfenJedeK == 3 && s.pruefsummeJedeK == 4 && s.muellBytes == 5 &&
                    s.stueckBytes == 10 && s.stueckLueckeMs == 7 && s.verspaetungMs == 400 &&
                    s.stummAbParameter == 40 && s.auflegenNachAntworten == 9 && s.fuellsatzVorJederKten == 2;
         }},
        {{"--recording-pause", "150:400"},
         [](const auto& o) {
             // The first number says after how many, the second for how many milliseconds;
             // swapping them would give 400 and 150.
             return o.stoerungen.aufzeichnungPauseNach == 150 && o.stoerungen.aufzeichnungPauseMs == 400;
         }},
        {{"--silent", "--state-file", "z.txt", "--trace=t.txt"},
         [](const auto& o) {
             return o.stoerungen.stumm && o.zustandDatei == "z.txt" && o.protokollDatei == "t.txt";
         }},
        {{"-h"}, [](const auto& o) { return o.hilfe; }},
    };
    for (const Fall& f : faelle) {
        Programmoptionen o;
        std::string fehler;
        // A rejected command line leaves nothing meaningful for the predicate, so the test stops
        // here; a failed predicate below lets the remaining rows run.
        ASSERT_TRUE(werteAus(f.argumente, o, fehler)) << fehler;
        EXPECT_TRUE(f.passt(o)) << ::testing::PrintToString(f.argumente);
    }
}

TEST(Kommandozeile, BadArgumentsAreNamed)
{
    // The numeric rows sit just outside the limits: 0 and 256 around 1 to 255, 16001 above 16000.
    // "9x" shows that trailing characters are not ignored, and 5000:4000 has two acceptable
    // numbers in the wrong order. The last year for --date, 2023, is 2008 + 15, the largest offset
    // the four year bits of a log entry can hold.
    const std::vector<std::pair<std::vector<std::string>, std::string>> faelle = {
        {{"--bogus"}, "Unbekannte Option: --bogus"},
        {{"--com"}, "Option --com erwartet einen Wert"},
        {{"--com", "0"}, "Option --com erwartet eine Zahl von 1 bis 255"},
        {{"--com", "256"}, "Option --com erwartet eine Zahl von 1 bis 255"},
        {{"--com", "9x"}, "Option --com erwartet eine Zahl von 1 bis 255"},
        {{"--no-pacing=1"}, "Option --no-pacing erwartet keinen Wert"},
        {{"--burst-us", "16001"}, "Option --burst-us erwartet eine Zahl von 0 bis 16000"},
        {{"--program-version", "1.72"}, "Option --program-version erwartet die Form 01.72"},
        {{"--date", "2030-01-01 00:00"}, "Option --date erwartet JJJJ-MM-TT hh:mm zwischen 2008 und 2023"},
        {{"--operator", "a\\q"}, "Option --operator: ungueltige Zeichenfolge (\\xHH oder \\\\ erwartet)"},
        {{"--ee-version", "1:2.3:4"},
         "Option --ee-version erwartet vier Bytes hexadezimal, z.B. 03:01.20:07"},
        {{"--state-file", ""}, "Option --state-file erwartet einen Dateinamen"},
        {{"--idle-ms", "5000:4000"},
         "Option --idle-ms erwartet MIN:MAX in ms (MIN ab 1500, MAX nicht kleiner)"},
        {{"--recording-pause", "400"},
         "Option --recording-pause erwartet N:MS (N von 1 bis 100000, MS von 1 bis 60000)"},
        {{"--recording-pause", "0:400"},
         "Option --recording-pause erwartet N:MS (N von 1 bis 100000, MS von 1 bis 60000)"},
    };
    for (const auto& [argumente, meldung] : faelle) {
        Programmoptionen o;
        // A new string per row, so a message from the previous row cannot pass for this one.
        std::string fehler;
        EXPECT_FALSE(werteAus(argumente, o, fehler));
        EXPECT_EQ(fehler, meldung);
    }
}

TEST(Portverzeichnis, FollowsTheTerminalsConvention)
{
    // An explicit directory wins over both others, which are given here as well to prove it.
    EXPECT_EQ(portVerzeichnis("/x/y", "/cfg", "/home/u"), fs::path("/x/y"));
    EXPECT_EQ(portVerzeichnis("", "/cfg", "/home/u"), fs::path("/cfg/qxr-terminal/ports"));
    EXPECT_EQ(portVerzeichnis("", "", "/home/u"), fs::path("/home/u/.config/qxr-terminal/ports"));
    // A relative configuration directory is ignored in favour of the home directory, as the XDG
    // base directory rules demand.
    EXPECT_EQ(portVerzeichnis("", "relativ", "/home/u"), fs::path("/home/u/.config/qxr-terminal/ports"));
    // Null is accepted for both directories; with nothing to build on, the result is an empty
    // path.
    EXPECT_EQ(portVerzeichnis("", nullptr, nullptr), fs::path());
}

struct Linkverzeichnis : ::testing::Test {
    Linkverzeichnis()
    {
        // The process id keeps test runs in parallel apart. The directory itself is not created
        // here, so anlegen has to create it in tests that do not do so themselves.
        dir = fs::temp_directory_path() / ("qxr-sim-test-" + std::to_string(::getpid())) / "ports";
        fs::remove_all(dir.parent_path());
    }
    // Runs after a failed ASSERT too, and after the Portlink objects local to the test are gone.
    ~Linkverzeichnis() override { fs::remove_all(dir.parent_path()); }
    fs::path dir;
};

TEST_F(Linkverzeichnis, LinkIsCreatedAndRemovedAgain)
{
    const fs::path geraet = dir.parent_path() / "pts7";
    std::string fehler;
    {
        // The inner scope ends the link's lifetime, so its destructor does the removal that is
        // checked afterwards.
        Portlink link;
        ASSERT_TRUE(link.anlegen(dir, 9, geraet.string(), fehler)) << fehler;
        EXPECT_EQ(link.pfad(), dir / "com9");
        EXPECT_EQ(fs::read_symlink(dir / "com9"), geraet);
    }
    // symlink_status looks at the link itself. A plain exists follows the link, and as pts7 is
    // never created it would report false even if com9 were still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "com9")));
}

TEST_F(Linkverzeichnis, LiveLinkIsRefusedStaleLinkReplaced)
{
    fs::create_directories(dir);
    const fs::path lebend = dir.parent_path() / "pts3";
    // Creates the file com5 points to, which makes that link a live one.
    std::ofstream(lebend).put('x');
    fs::create_symlink(lebend, dir / "com5");
    // Nothing named "weg" is ever created, so com6 dangles and counts as stale.
    fs::create_symlink(dir.parent_path() / "weg", dir / "com6");

    std::string fehler;
    Portlink a, b;
    EXPECT_FALSE(a.anlegen(dir, 5, "/dev/pts/9", fehler));
    EXPECT_NE(fehler.find("COM5 ist bereits belegt"), std::string::npos) << fehler;
    // A refusal must leave the existing link exactly as it was.
    EXPECT_EQ(fs::read_symlink(dir / "com5"), lebend);
    ASSERT_TRUE(b.anlegen(dir, 6, "/dev/pts/9", fehler)) << fehler;
    EXPECT_EQ(fs::read_symlink(dir / "com6"), "/dev/pts/9");
}

TEST_F(Linkverzeichnis, LinkTakenOverByAnotherProgramIsLeftAlone)
{
    std::string fehler;
    Portlink link;
    ASSERT_TRUE(link.anlegen(dir, 2, "/dev/pts/1", fehler));
    // Plays the other program: same name, different target.
    fs::remove(dir / "com2");
    fs::create_symlink("/dev/pts/2", dir / "com2");
    // The name com2 still matches, so entfernen has to compare the target with its own before
    // deleting.
    link.entfernen();
    EXPECT_EQ(fs::read_symlink(dir / "com2"), "/dev/pts/2");
}

} // namespace
} // namespace qxr::sim
