// The file column of the fault matrix in qxr-tool: every file of the
// column (tests/e2e/Dateimatrix.h) through every command that reads a file
// the user names. A cell ends with the command's true result and exit code
// 0, or with exit code 1, one "Fehler: " line on standard error, nothing on
// standard output and no output file. "params write" runs against qxr-sim,
// whose --state-file shows what the device holds at the end: a refused file
// leaves it untouched and unasked.
#include "Werkzeuglauf.h"
#include "Zustand.h"
#include "e2e/Dateimatrix.h"
#include "e2e/E2e.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>

using namespace qxr;
using namespace qxr::test;
using namespace qxr::test::dateimatrix;
namespace fs = std::filesystem;

namespace {

// Runs qxr-tool once for each pairing of a test file with a command and compares the run with what
// the file's own description predicts. Werkzeugzelle's test writes the file into its folder, sets
// the expectation in gelingt, runs the command and checks what a success must deliver. Refusals of
// all six commands then share one block of checks at the end. A separate test puts control bytes
// into an event log and a parameter set and passes the tool's output through konsolenrein.
const fs::path kDaten = QXR_WERKZEUG_DATEN;
const fs::path kTests = kDaten.parent_path().parent_path();

enum class Befehl { ParamsDiff, ParamsWrite, TripPlot, TripCsv, EventsShow, Import };

// The result becomes part of a gtest test name, so it has to stay distinct per command and limited
// to letters, digits and underscores.
const char* name(Befehl b)
{
    switch (b) {
    case Befehl::ParamsDiff:
        return "params_diff";
    case Befehl::ParamsWrite:
        return "params_write";
    case Befehl::TripPlot:
        return "trip_plot";
    case Befehl::TripCsv:
        return "trip_csv";
    case Befehl::EventsShow:
        return "events_show";
    case Befehl::Import:
        return "import";
    }
    return "";
}

struct Werkzeugzelle : ::testing::TestWithParam<std::tuple<Datei, Befehl>> {
    Ordner ordner;
};

// The device's word of parameter n in a state file's text.
int parameterwort(const sim::Geraetezustand& z, int n)
{
    // The index is not checked: a negative n would turn into a huge one in the cast.
    return z.parameter[static_cast<std::size_t>(n)];
}

TEST_P(Werkzeugzelle, EndsInTheTrueResultOrInOneFailureWithNothingWrittenOrSent)
{
    const auto& [d, befehl] = GetParam();
    const fs::path datei = ordner.pfad / "datei";
    // The written set differs from the device in one parameter. With the unchanged file, a
    // completed write and an untouched device would look the same in the state file.
    dateiAnlegen(datei, befehl == Befehl::ParamsWrite ? mitGeaendertemWert(d) : d.inhalt);
    const fs::path ziel = ordner.pfad / (befehl == Befehl::TripPlot ? "bild.png" : "ziel");

    // The expectation comes from the file's description, not from the run. It starts as false, so
    // a build without QXR_TOOL_PLOT expects "trip plot" to refuse every file.
    bool gelingt = false;
    Lauf lauf;
    switch (befehl) {
    case Befehl::ParamsDiff:
        gelingt = d.parameter == Parameterausgang::Ganz;
        lauf = werkzeug({"params", "diff", datei.string(), (kDaten / "sim.qxp").string()});
        if (gelingt) {
            EXPECT_EQ(lauf.aus, "Keine Unterschiede\n");
        }
        break;
    case Befehl::ParamsWrite: {
        gelingt = d.parameter == Parameterausgang::Ganz;
        const fs::path zustand = ordner.pfad / "zustand";
        sim::SimProzess sim({"--no-trips", "--state-file", zustand.string()});
        ASSERT_TRUE(sim.bereit());
        Portverzeichnis ports;
        ports.eintragen(9, sim.geraet());
        lauf = werkzeug({"--port", "COM9", "params", "write", datei.string()}, {ports.umgebung()});
        // The simulator has to end before its state file is read, as the checks below are about
        // what the device holds at the end.
        ASSERT_TRUE(sim.beenden());
        sim::Geraetezustand z;
        ASSERT_TRUE(sim::zustandLesen(dateiInhalt(zustand), z));
        if (gelingt) {
            EXPECT_EQ(parameterwort(z, kGeaenderterParameter), kGeaenderterWert);
        } else {
            // An unchanged value alone would also pass if the tool had talked to the device before
            // refusing the file; zero answers rules that out.
            EXPECT_EQ(z.antworten, 0) << "the device was asked nothing";
            EXPECT_EQ(parameterwort(z, kGeaenderterParameter), kGeraeteWert);
        }
        break;
    }
    case Befehl::TripPlot:
#ifdef QXR_TOOL_PLOT
        gelingt = d.fahrt;
#endif
        lauf = werkzeug({"trip", "plot", datei.string(), "-o", ziel.string(), "--size", "200x100"});
        if (gelingt) {
            // If the picture is missing, file_size throws, which gtest reports as a failure too.
            EXPECT_GT(fs::file_size(ziel), 0u);
        }
        break;
    case Befehl::TripCsv:
        gelingt = d.fahrt;
        lauf = werkzeug({"trip", "csv", datei.string(), "-o", ziel.string()});
        if (gelingt) {
            // One reference serves every file with a trip, so all of them must give the same CSV
            // byte for byte.
            EXPECT_EQ(dateiInhalt(ziel), dateiInhalt(kDaten / "fahrt.csv"));
        }
        break;
    case Befehl::EventsShow:
        gelingt = d.ereignis;
        lauf = werkzeug({"events", "show", datei.string()});
        if (gelingt) {
            EXPECT_EQ(lauf.aus, dateiInhalt(kDaten / "ereignisse.txt"));
        }
        break;
    case Befehl::Import:
        gelingt = importNimmt(d);
        lauf = werkzeug({"import", datei.string(), "-o", ziel.string()});
        if (gelingt) {
            const std::string text = dateiInhalt(ziel);
            EXPECT_NE(text.find("<Parameter>\r\n// "), std::string::npos);
            EXPECT_NE(text.find(" P____"), std::string::npos) << "a line a take-over reads";
        }
        break;
    }

    if (gelingt) {
        EXPECT_EQ(lauf.ende, 0) << lauf.fehler;
        return;
    }
    EXPECT_EQ(lauf.ende, 1) << lauf.aus << lauf.fehler;
    EXPECT_EQ(lauf.aus, "") << "nothing of a file it refused";
    // rfind from position 0 tests for a prefix: the text must begin with "Fehler: ", not just
    // contain it.
    EXPECT_EQ(lauf.fehler.rfind("Fehler: ", 0), 0u) << lauf.fehler;
    // Two messages count 2 and fail; a message without its closing newline counts 0 and fails as
    // well.
    EXPECT_EQ(std::count(lauf.fehler.begin(), lauf.fehler.end(), '\n'), 1) << "one reason: " << lauf.fehler;
    EXPECT_FALSE(fs::exists(ziel)) << "no output file";
}

INSTANTIATE_TEST_SUITE_P(
    Dateien, Werkzeugzelle,
    ::testing::Combine(::testing::ValuesIn(alleDateien(kTests)),
                       ::testing::Values(Befehl::ParamsDiff, Befehl::ParamsWrite, Befehl::TripPlot,
                                         Befehl::TripCsv, Befehl::EventsShow, Befehl::Import)),
    [](const auto& info) { return std::get<0>(info.param).name + "_" + name(std::get<1>(info.param)); });

// Texts of a file reach the console with their control bytes as blanks,
// as the window shows them; a byte Windows-1252 leaves undefined too.
bool konsolenrein(const std::string& utf8)
{
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and count as below 0x20
        // without the cast.
        const auto b = static_cast<unsigned char>(utf8[i]);
        // Newline is the one control byte let through; tab and carriage return fail.
        if ((b < 0x20 && b != '\n') || b == 0x7F)
            return false;
        // U+0080..U+009F
        if (b == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) <= 0x9F)
            return false;
    }
    return true;
}

TEST(WerkzeugE2eKonsole, ControlBytesOfAFileNeverReachTheConsole)
{
    Ordner ordner;
    // The length is given because the text begins with a zero byte; without it the string would be
    // empty.
    const std::string steuer = std::string("\0\x1B\x07\x08\x7F\x81\x9D\t\x0B\x0C", 10);
    std::string log = dateiInhalt(kTests / "eventlog" / "golden.qxe");
    const std::string notiz = "Alte Notiz: Anlage umgebaut";
    // The note must be in golden.qxe: if find returns npos, replace throws and the test fails.
    log.replace(log.find(notiz), notiz.size(), "Notiz " + steuer + "Ende");
    // Fifteen bytes replace fifteen: 4 for "Temp", 1 escape, 4 for "[31m", 4 for "IGBT", then 0x9D
    // and a blank.
    log.replace(log.find("Temperatur IGBT"), 15, "Temp\x1B[31mIGBT\x9D ");
    dateiAnlegen(ordner.pfad / "log.qxe", log);
    std::string satz = "   Na\x1B]0;x\x07me" + std::string("\0", 1) + ": P____34 =  1500  m\x1B/s\r\n";
    dateiAnlegen(ordner.pfad / "satz.qxp", satz);

    const std::vector<std::vector<std::string>> befehle = {
        {"events", "show", (ordner.pfad / "log.qxe").string()},
        {"events", "show", (ordner.pfad / "log.qxe").string(), "--json"},
        {"params", "diff", (ordner.pfad / "satz.qxp").string(), (kDaten / "sim.qxp").string()},
        {"params", "diff", (ordner.pfad / "satz.qxp").string(), (kDaten / "sim.qxp").string(), "--json"},
    };
    for (const auto& b : befehle) {
        const Lauf lauf = werkzeug(b);
        SCOPED_TRACE(b[0] + " " + b[1] + " " + b.back());
        EXPECT_NE(lauf.ende, -1);
        // Empty output would pass konsolenrein without proving anything.
        EXPECT_NE(lauf.aus, "");
        EXPECT_TRUE(konsolenrein(lauf.aus)) << lauf.aus;
        EXPECT_TRUE(konsolenrein(lauf.fehler)) << lauf.fehler;
    }
    // Blanks in their place: the columns stay where they were.
    const Lauf text = werkzeug({"events", "show", (ordner.pfad / "log.qxe").string()});
    // The ten bytes of steuer must give exactly ten blanks, so none is dropped and the tab is not
    // widened.
    EXPECT_NE(text.aus.find("Notiz " + std::string(10, ' ') + "Ende\n"), std::string::npos) << text.aus;
}

} // namespace
