// qxr-tool end to end: the program itself against qxr-sim on a
// pseudo-terminal, one case per command with the file or output it must
// give, and what bad usage, a missing device and a silent one give.
#include "Werkzeuglauf.h"
#include "conversion/Zeichensatz.h"
#include "e2e/E2e.h"
#include "platform/PosixSerialPort.h"

#include <gtest/gtest.h>
#include <unistd.h>

#ifdef QXR_TOOL_PLOT
#include <QGuiApplication>
#include <QImage>
#endif

#include <functional>
#include <regex>

using namespace qxr;
using namespace qxr::test;
namespace fs = std::filesystem;

namespace {

// The tables use bare names such as sim.qxp, so the runs that need them pass this folder to
// werkzeug as its third argument. It must have no trailing slash, because einsetzen takes
// parent_path() of it twice to reach {TESTS}.
const fs::path kDaten = QXR_WERKZEUG_DATEN;

// Placeholders in arguments and expected files: {DIR} the case's own
// folder, {DATEN} the test data, {TESTS} the test folder (the golden files
// of the terminal's own tests).
std::string einsetzen(std::string text, const fs::path& ordner)
{
    // Only the first pair spells out its type, and the braced list takes its element type from it.
    // An unknown placeholder is left in the text as it stands.
    for (const auto& [platzhalter, wert] : {std::pair<std::string, std::string>{"{DIR}", ordner.string()},
                                            {"{DATEN}", kDaten.string()},
                                            {"{TESTS}", kDaten.parent_path().parent_path().string()}}) {
        // The search starts again at the front after each replacement, so a placeholder that
        // occurs twice is filled twice. This ends only as long as a value does not contain its own
        // placeholder.
        for (std::size_t p; (p = text.find(platzhalter)) != std::string::npos;)
            text.replace(p, platzhalter.size(), wert);
    }
    return text;
}

// Cuts at "\n" only, so a "\r" stays at the end of its line. "a\n\nb\n" gives "a", "" and "b":
// empty lines count, but a final newline adds no extra one. Empty text gives no lines.
std::vector<std::string> zeilen(const std::string& text)
{
    std::vector<std::string> z;
    std::size_t anfang = 0;
    while (anfang < text.size()) {
        std::size_t ende = text.find('\n', anfang);
        // A last line without a newline runs to the end of the text. anfang then becomes size + 1,
        // which ends the loop.
        if (ende == std::string::npos)
            ende = text.size();
        z.push_back(text.substr(anfang, ende - anfang));
        anfang = ende + 1;
    }
    return z;
}

// The terminal core in the e2e harness against the same device: what the
// window would have written, for comparison with the tool's file.
struct Terminalseite {
    explicit Terminalseite(const Portverzeichnis& ports) : e(ports.ports().string())
    {
        // Saves from the menu get their path from this fake dialog, which speichern fills before
        // it clicks.
        e.umgebung.dateidialoge = &dialoge;
    }
    // Starts the core on COM9, so the caller must have entered port 9 in its Portverzeichnis
    // first. Returns false if the start fails or the link does not settle within the limit.
    bool verbunden()
    {
        if (!e.starten("COM9"))
            return false;
        Terminal& t = e.t();
        return e.laufenBis(
            [&] {
                // All three timers must be disabled in the same check. It is not enough that each
                // was off at some moment.
                return !t.IdleTimer_Ack.enabled() && !t.IdleTimer_AckNrChk.enabled() &&
                       !t.IdleTimer_System.enabled();
            },
            10000);
    }
    // Runs a menu item until its message (or the end of the given
    // condition), then saves through the given save item.
    bool klicken(void (Terminal::*menue)(), const std::function<bool()>& fertig)
    {
        // The count is taken before the click, so a message that appears during the click itself
        // also ends the wait. With 2 messages before, the third one is the signal. If a condition
        // is given, it alone decides and messages do not matter.
        const int vorher = e.meldungen.meldungen();
        (e.t().*menue)();
        return e.laufenBis([&] { return fertig ? fertig() : e.meldungen.meldungen() > vorher; }, 30000);
    }
    // The path has to be set before the click, because the dialog is answered while the menu
    // handler runs. Nothing is returned, so a failed save shows only when the files are compared.
    void speichern(void (Terminal::*menue)(), const fs::path& pfad)
    {
        dialoge.waehlt(pfad);
        (e.t().*menue)();
    }
    E2eUmgebung e;
    FakeDateidialoge dialoge;
};

// What a case compares.
enum class Vergleich {
    // The row names no output file; the exit code and the two output streams are all that is
    // checked.
    Keiner,
    Gleich,         // the file equals the expected one byte by byte
    OhneErsteZeile, // ... apart from its first line (a time stamp)
    Bild,           // pixels of a picture, with a tolerance
    Svg,            // an SVG picture that holds the expected text
};

// The terminal's own files for the case, made with the core against the
// device before the tool runs.
enum class Vorher {
    Nichts,
    ParameterDatei, // "Parameter vom Umrichter holen", then saved (Info note set)
    FahrtDatei,     // "Aufgezeichnete Messdaten abrufen", then saved
    EreignisDatei,  // "Eintraege auslesen", then saved
    AlleEreignisse, // "Eintraege auslesen (auch geloeschte)", then saved
};

// One row of the table that drives the parameterised test. Text fields that do not apply must be
// "" and not a null pointer, since the test looks at their first character. vorher has a default
// and comes last so that rows can leave it off.
struct Fall {
    const char* name;
    std::vector<std::string> argumente;
    bool geraet;          // a qxr-sim as COM9 (--no-trips)
    int ende;             // exit code
    // Compared as a whole, byte by byte. With "" standard output is not looked at, so such a row
    // says nothing about whether the tool printed something.
    const char* ausgabe;  // golden file of standard output in {DATEN}, or ""
    // Only has to occur somewhere in standard error. With "" the stream is not checked, not even
    // for rows that pass -q.
    const char* fehler;   // text standard error holds, or ""
    const char* datei;    // the file the command writes, or ""
    // For Vergleich::Svg this is no path but the text that the picture must contain.
    const char* erwartet; // the file it must equal
    Vergleich vergleich;
    Vorher vorher = Vorher::Nichts;
};

// gtest finds this function through the namespace of Fall and uses it in its reports. Without it a
// failed case would be shown as a dump of the struct's bytes.
void PrintTo(const Fall& f, std::ostream* os)
{
    *os << f.name;
}

// The names become gtest test names, so they must be unique and consist of letters, digits and
// underscores. The prefix trip_plot also has a meaning: the test treats those rows differently in
// a build without QXR_TOOL_PLOT.
const Fall kFaelle[] = {
    {"identify",
     {"--port", "COM9", "identify"},
     true,
     0,
     "identify.txt",
     "Info: Verbindung OK",
     "",
     "",
     Vergleich::Keiner},
    {"identify_json",
     {"-q", "--port", "COM9", "identify", "--json"},
     true,
     0,
     "identify.json",
     "",
     "",
     "",
     Vergleich::Keiner},
    {"params_read",
     {"--port", "COM9", "params", "read", "-o", "{DIR}/satz.qxp", "--info",
      "Wartung: Bremse gepr\xC3\xBC"
      "ft"},
     true,
     0,
     "",
     "Info: Parametersatz geladen",
     "{DIR}/satz.qxp",
     "{DIR}/terminal.qxp",
     Vergleich::Gleich,
     Vorher::ParameterDatei},
    {"params_read_ist_der_satz_des_simulators",
     {"-q", "--port", "COM9", "params", "read", "--output={DIR}/satz.qxp"},
     true,
     0,
     "",
     "",
     "{DIR}/satz.qxp",
     "{DATEN}/sim.qxp",
     Vergleich::Gleich},
    {"params_diff",
     {"params", "diff", "sim.qxp", "anders.qxp"},
     false,
     1,
     "diff.txt",
     "",
     "",
     "",
     Vergleich::Keiner},
    {"params_diff_json",
     {"params", "diff", "sim.qxp", "anders.qxp", "--json"},
     false,
     1,
     "diff.json",
     "",
     "",
     "",
     Vergleich::Keiner},
    {"params_diff_gleich",
     {"params", "diff", "sim.qxp", "sim.qxp"},
     false,
     0,
     "gleich.txt",
     "",
     "",
     "",
     Vergleich::Keiner},
    {"params_diff_woerter_nicht_schreibweisen",
     {"params", "diff", "sim.qxp", "wenige.qxp"},
     false,
     1,
     "wenige.txt",
     "",
     "",
     "",
     Vergleich::Keiner},
    {"params_diff_geraet",
     {"-q", "--port", "COM9", "params", "diff", "device", "anders.qxp"},
     true,
     1,
     "diff-geraet.txt",
     "",
     "",
     "",
     Vergleich::Keiner},
    {"import",
     {"import", "alt.ap", "-o", "{DIR}/import.qxp"},
     false,
     0,
     "",
     "",
     "{DIR}/import.qxp",
     "{DATEN}/import.qxp",
     Vergleich::Gleich},
    {"import_kein_abbild",
     {"import", "identify.txt", "-o", "{DIR}/import.qxp"},
     false,
     1,
     "",
     "Fehler: identify.txt: Datei ist keine qzl-Parameterdatei!",
     "",
     "",
     Vergleich::Keiner},
    {"trip_fetch",
     {"--port", "COM9", "trip", "fetch", "-o", "{DIR}/fahrt.qxw"},
     true,
     0,
     "",
     "Messdaten abrufen",
     "{DIR}/fahrt.qxw",
     "{DIR}/terminal.qxw",
     Vergleich::OhneErsteZeile,
     Vorher::FahrtDatei},
    {"trip_csv",
     {"trip", "csv", "{TESTS}/measurement/golden.qxw", "-o", "{DIR}/fahrt.csv"},
     false,
     0,
     "",
     "",
     "{DIR}/fahrt.csv",
     "{DATEN}/fahrt.csv",
     Vergleich::Gleich},
    {"trip_plot_png",
     {"trip", "plot", "fahrt-sim.qxw", "-o", "{DIR}/diagramm.png", "--size", "320x200"},
     false,
     0,
     "",
     "",
     "{DIR}/diagramm.png",
     "{DATEN}/diagramm.png",
     Vergleich::Bild},
    {"trip_plot_x2_ab",
     {"trip", "plot", "fahrt-sim.qxw", "-o", "{DIR}/diagramm.png", "--x2", "--from", "100"},
     false,
     0,
     "",
     "",
     "{DIR}/diagramm.png",
     "{DATEN}/diagramm-x2.png",
     Vergleich::Bild},
    {"trip_plot_svg",
     {"trip", "plot", "fahrt-sim.qxw", "--output={DIR}/diagramm.svg"},
     false,
     0,
     "",
     "",
     "{DIR}/diagramm.svg",
     ">Schuetz-Cntrl<",
     Vergleich::Svg},
    {"events_read",
     {"--port", "COM9", "events", "read", "-o", "{DIR}/log.qxe"},
     true,
     0,
     "",
     "Ereignislog-Info: Alle Ereigniseintraege uebertragen",
     "{DIR}/log.qxe",
     "{DIR}/terminal.qxe",
     Vergleich::Gleich,
     Vorher::EreignisDatei},
    {"events_read_deleted",
     {"-q", "--port", "COM9", "events", "read", "--deleted", "-o", "{DIR}/log.qxe"},
     true,
     0,
     "",
     "",
     "{DIR}/log.qxe",
     "{DIR}/terminal.qxe",
     Vergleich::Gleich,
     Vorher::AlleEreignisse},
    {"events_clear",
     {"--port", "COM9", "events", "clear"},
     true,
     0,
     "",
     "Ereignislog-Info: Ereignisspeicher geloescht!",
     "",
     "",
     Vergleich::Keiner},
    {"events_show",
     {"events", "show", "{TESTS}/eventlog/golden.qxe"},
     false,
     0,
     "ereignisse.txt",
     "",
     "",
     "",
     Vergleich::Keiner},
    {"events_show_json",
     {"events", "show", "{TESTS}/eventlog/golden.qxe", "--json"},
     false,
     0,
     "ereignisse.json",
     "",
     "",
     "",
     Vergleich::Keiner},
    // A missing device, a silent one and missing files.
    {"port_fehlt",
     {"--port", "COM42", "identify"},
     false,
     1,
     "",
     "Fehler: COM42: Schnittstelle nicht gefunden",
     "",
     "",
     Vergleich::Keiner},
    {"datei_fehlt",
     {"trip", "csv", "nichtda.qxw", "-o", "{DIR}/x.csv"},
     false,
     1,
     "",
     "Fehler: nichtda.qxw: Konnte Datei nicht oeffnen!",
     "",
     "",
     Vergleich::Keiner},
    {"ziel_unschreibbar",
     {"trip", "csv", "{TESTS}/measurement/golden.qxw", "-o", "{DIR}/fehlt/x.csv"},
     false,
     1,
     "",
     "Fehler: Konnte Datei nicht schreiben: ",
     "",
     "",
     Vergleich::Keiner},
};

// gtest makes a new fixture for each row, so each case has its own simulator, port list and
// folder, and no case sees what another one changed on the device.
class Befehle : public ::testing::TestWithParam<Fall> {
protected:
    void SetUp() override
    {
        const Fall& f = GetParam();
        // Rows without a device leave the port list empty. port_fehlt builds on that: COM42 must
        // not be found.
        if (!f.geraet)
            return;
        sim = std::make_unique<SimProzess>(std::vector<std::string>{"--no-trips"});
        // If this fails, gtest skips the test body but still calls TearDown.
        ASSERT_TRUE(sim->bereit());
        // The number must stay 9, since both the table rows and Terminalseite::verbunden ask for
        // COM9.
        ports.eintragen(9, sim->geraet());
    }
    void TearDown() override
    {
        // Rows without a device never started a simulator, so there may be nothing to stop.
        if (sim) {
            EXPECT_TRUE(sim->beenden());
        }
    }

    // Makes the reference file by driving the terminal core against the simulator that the tool
    // talks to afterwards. It returns void because the ASSERT macros need that. They leave only
    // this function, so the caller has to ask HasFatalFailure() itself.
    void terminalDateien(Vorher vorher)
    {
        if (vorher == Vorher::Nichts)
            return;
        Terminalseite s(ports);
        ASSERT_TRUE(s.verbunden());
        Terminal& t = s.e.t();
        switch (vorher) {
        case Vorher::ParameterDatei:
            // The text must match --info in the params_read row, because the two files are
            // compared byte by byte. The core gets it in code page 1252, where the two bytes C3 BC
            // become the single byte FC. The literal is split because "f" is a hex digit and would
            // otherwise be read as part of the escape \xBC.
            t.Info.SetText(utf8NachCp1252("Wartung: Bremse gepr\xC3\xBC"
                                          "ft"));
            // No condition is given, so the wait ends at the first new message. The next line
            // makes sure that it was the one for success and not an error.
            ASSERT_TRUE(s.klicken(&Terminal::MenuItem_ParRxAlClick, nullptr));
            ASSERT_EQ(s.e.meldungen.letzteMeldung(), "Info: Parametersatz geladen");
            s.speichern(&Terminal::MenuItem_ParSichernClick, ordner.pfad / "terminal.qxp");
            break;
        case Vorher::FahrtDatei:
            // Waits for the fetch to stop instead of for a message. That would also hold if no
            // fetch had started, which is why the number of values is checked next.
            ASSERT_TRUE(s.klicken(&Terminal::MenuItem_MesswerteGespeichertReqClick,
                                  [&] { return !t.Aufzeichnung.AbrufLaeuft(); }));
            // At least 101 values must have arrived, so that the later comparison is not made
            // between two nearly empty files.
            ASSERT_GT(t.Aufzeichnung.MesswertAnzahl, 100);
            s.speichern(&Terminal::MenuItem_MesswerteSpeichernClick, ordner.pfad / "terminal.qxw");
            break;
        case Vorher::EreignisDatei:
        case Vorher::AlleEreignisse:
            // Both kinds of log share the wait and the save; only the menu item that starts the
            // reading differs.
            ASSERT_TRUE(s.klicken(vorher == Vorher::EreignisDatei
                                      ? &Terminal::MenuItem_EreignlogEintraegeClick
                                      : &Terminal::MenuItem_EreignlogAlleClick,
                                  [&] { return !t.EreignisAbfrage.Laeuft(); }));
            s.speichern(&Terminal::MenuItem_EreignlogSpeichernClick, ordner.pfad / "terminal.qxe");
            break;
        // Already handled by the early return; listed so that the switch names every enumerator.
        case Vorher::Nichts:
            break;
        }
        t.FormClose(); // the tool opens the port next
    }

    // A pointer, because the simulator is started only for rows that ask for a device.
    std::unique_ptr<SimProzess> sim;
    Portverzeichnis ports;
    // Stands for {DIR}. The terminal's file and the tool's file lie here side by side, so their
    // names must differ: terminal.qxp and satz.qxp, for example.
    Ordner ordner;
};

#ifdef QXR_TOOL_PLOT
// Pixels that differ by more than a shade; the fonts of two machines may
// set a few text pixels differently.
int bildUnterschiede(const fs::path& a, const fs::path& b)
{
    // Returns the number of differing pixels, or -1 if a picture cannot be read or the sizes
    // differ. The size check must come first, as the loops use the measures of x for both
    // pictures.
    QImage x(QString::fromStdString(a.string())), y(QString::fromStdString(b.string()));
    if (x.isNull() || y.isNull() || x.size() != y.size())
        return -1;
    int n = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            // One channel is enough to count the pixel, and a pixel counts once. Red 100 against
            // 148 differs by 48 and still passes; 100 against 149 is counted.
            if (std::abs(qRed(p) - qRed(q)) > 48 || std::abs(qGreen(p) - qGreen(q)) > 48 ||
                std::abs(qBlue(p) - qBlue(q)) > 48)
                ++n;
        }
    return n;
}
#endif

// Makes the terminal's file if the row asks for one, runs the tool, then checks exit code,
// standard output, standard error and finally the file. Most checks are EXPECTs, so one run shows
// several deviations at once.
TEST_P(Befehle, GibtDieDateiOderAusgabeDesTerminals)
{
    const Fall& f = GetParam();
#ifndef QXR_TOOL_PLOT
    // rfind with position 0 tests for a prefix. In this build all trip_plot rows run the same
    // command and expect the same refusal, whatever arguments they list.
    if (std::string_view(f.name).rfind("trip_plot", 0) == 0) {
        // Built without Qt GUI: the command says so.
        const Lauf ohne =
            werkzeug({"trip", "plot", "fahrt-sim.qxw", "-o", (ordner.pfad / "x.png").string()}, {}, kDaten);
        EXPECT_EQ(ohne.ende, 1);
        EXPECT_NE(ohne.fehler.find("ohne Qt GUI gebaut"), std::string::npos) << ohne.fehler;
        return;
    }
#endif
    // Has to come before the tool runs: both sides use the same port, and the terminal gives it up
    // at the end of this call.
    terminalDateien(f.vorher);
    // A failed ASSERT in terminalDateien returns only from there. Without this check the tool
    // would run and be compared with a reference file that may not exist.
    if (HasFatalFailure())
        return;
    std::vector<std::string> args;
    for (const std::string& a : f.argumente)
        args.push_back(einsetzen(a, ordner.pfad));
    // The picture's marks are written with the locale's separator.
    const Lauf lauf = werkzeug(args, {ports.umgebung(), "LC_ALL=C", "LANG=C"}, kDaten);
    EXPECT_EQ(lauf.ende, f.ende) << lauf.fehler;
    if (*f.ausgabe) {
        EXPECT_EQ(lauf.aus, dateiInhalt(kDaten / f.ausgabe));
    }
    if (*f.fehler) {
        EXPECT_NE(lauf.fehler.find(f.fehler), std::string::npos) << lauf.fehler;
    }
    // Rows that write no file are done here, among them those that expect the command to fail.
    if (!*f.datei)
        return;
    const fs::path datei = einsetzen(f.datei, ordner.pfad);
    const fs::path erwartet = einsetzen(f.erwartet, ordner.pfad);
    // Stops here, so that a missing file is reported as such and not as a difference in content.
    ASSERT_TRUE(fs::exists(datei));
    switch (f.vergleich) {
    case Vergleich::Svg: {
        const std::string svg = dateiInhalt(datei);
        EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
        EXPECT_NE(svg.find("<svg "), std::string::npos);
        // Uses f.erwartet as written, because for this kind it is text and not a path. The angle
        // brackets in ">Schuetz-Cntrl<" tie it to the complete content of an element.
        EXPECT_NE(svg.find(f.erwartet), std::string::npos);
        break;
    }
    case Vergleich::Gleich:
        EXPECT_EQ(dateiInhalt(datei), dateiInhalt(erwartet));
        break;
    case Vergleich::OhneErsteZeile: {
        const auto z = zeilen(dateiInhalt(datei)), e = zeilen(dateiInhalt(erwartet));
        // Two empty files would otherwise count as equal, and z[0] below needs a line to exist.
        ASSERT_GT(z.size(), 3u);
        // Must hold before std::equal, which is given no end for e and would read past it if e
        // were shorter.
        ASSERT_EQ(z.size(), e.size());
        // The first 21 characters are the fixed heading including its space. What follows may
        // differ, since terminal and tool fetch the data one after the other.
        EXPECT_EQ(z[0].substr(0, 21), e[0].substr(0, 21)); // "// Fahrtaufzeichnung "
        EXPECT_TRUE(std::equal(z.begin() + 1, z.end(), e.begin() + 1));
        break;
    }
    case Vergleich::Bild:
#ifdef QXR_TOOL_PLOT
        // 64 pixels may differ. For the 320x200 picture that is 64 of 64000, or 0.1 percent.
        EXPECT_LE(bildUnterschiede(datei, erwartet), 64) << "-1: sizes differ or unreadable";
        // The value -1 for unreadable or unequal pictures would pass the upper limit above; this
        // lower limit catches it.
        EXPECT_GE(bildUnterschiede(datei, erwartet), 0);
#endif
        // In a build without QXR_TOOL_PLOT the picture rows do not get this far, since they have
        // returned at the top of the test.
        break;
    case Vergleich::Keiner:
        break;
    }
}

// The generator uses the row's name, so a case appears as identify or trip_csv instead of a bare
// index.
INSTANTIATE_TEST_SUITE_P(WerkzeugE2e, Befehle, ::testing::ValuesIn(kFaelle),
                         [](const ::testing::TestParamInfo<Fall>& i) { return std::string(i.param.name); });

// --- Bad usage: the message names the option, the exit code is 2 ---

struct Bedienung {
    std::vector<std::string> argumente;
    // A part of the expected message, long enough to show which option or command is meant.
    const char* meldung;
};

// Exit code 2 stands for wrong usage, while a port or file that is missing gives 1, as in kFaelle.
// The runs get no port list, and files such as a.qxp need not exist: the arguments alone must lead
// to the refusal.
TEST(WerkzeugE2eBedienung, FalscherAufrufNenntDieOption)
{
    // Where an option value has parts, the message quotes the offending part: "--size 10x10" is
    // refused with "10", and the list "COM9,drucker" with "drucker".
    const Bedienung faelle[] = {
        {{}, "BEFEHL fehlt"},
        {{"--frage"}, "unbekannte Option --frage"},
        {{"tanzen"}, "unbekannter Befehl \"tanzen\""},
        {{"params"}, "params: Unterbefehl fehlt"},
        {{"params", "lesen"}, "unbekannter Befehl \"params lesen\""},
        {{"identify"}, "identify braucht --port"},
        {{"--port", "LPT1", "identify"}, "--port: \"LPT1\" ist weder COMn"},
        {{"--port", "COM0", "identify"}, "--port: \"COM0\""},
        {{"--port", "COM256", "identify"}, "--port: \"COM256\""},
        {{"--port"}, "--port braucht einen Wert"},
        {{"--port", "COM9", "params", "read"}, "params read braucht --output"},
        {{"--port", "COM9", "params", "read", "-o"}, "--output braucht einen Wert"},
        {{"--port", "COM9", "params", "read", "-o", "x.qxp", "--schnell"}, "unbekannte Option --schnell"},
        {{"--port", "COM9", "params", "write"}, "params write braucht eine Parameterdatei"},
        {{"params", "diff", "a.qxp"}, "params diff braucht zwei Parametersaetze"},
        {{"params", "diff", "device", "a.qxp"}, "params diff braucht --port"},
        {{"import", "x.ap"}, "import braucht --output"},
        {{"trip", "plot", "f.qxw", "-o", "f.jpg"}, "-o: \"f.jpg\" endet weder auf .png noch auf .svg"},
        {{"trip", "plot", "f.qxw", "-o", "f.png", "--size", "gross"},
         "--size: \"gross\" ist nicht BREITExHOEHE"},
        {{"trip", "plot", "f.qxw", "-o", "f.png", "--size", "10x10"}, "--size: \"10\" ist keine Zahl von 64"},
        {{"trip", "plot", "f.qxw", "-o", "f.png", "--from", "0"}, "--from: \"0\" ist keine Zahl von 1"},
        {{"--port", "COM9", "trip", "record", "--dir", "d", "--for", "bald"},
         "--for: \"bald\" ist keine Dauer"},
        {{"--port", "COM9", "trip", "record"}, "trip record braucht --dir"},
        {{"--port", "COM9", "events", "read", "--deleted=ja", "-o", "x"}, "--deleted nimmt keinen Wert"},
        {{"events", "show"}, "events show braucht eine Ereignislog-Datei"},
        {{"--port", "COM9", "events", "clear", "jetzt"}, "events clear: zu viele Argumente ab \"jetzt\""},
        {{"backup", "--dir", "d"}, "backup braucht --ports"},
        {{"backup", "--ports", "COM9,COM9", "--dir", "d"}, "--ports: COM9 steht zweimal in der Liste"},
        {{"backup", "--ports", "COM9,drucker", "--dir", "d"}, "--ports: \"drucker\" ist weder COMn"},
        {{"report", "ordner"}, "report braucht --output"},
        {{"report", "-o", "b.pdf"}, "report braucht einen Besuchsordner"},
        {{"--visit-dir"}, "--visit-dir braucht einen Wert"},
        {{"--visit-dir=", "--port", "COM9", "identify"}, "--visit-dir: leerer Wert"},
    };
    for (const Bedienung& b : faelle) {
        const Lauf lauf = werkzeug(b.argumente);
        // The call is put together as text for the failure messages, since all rows run in one
        // loop and the message alone would not tell which one failed.
        std::string aufruf;
        for (const auto& a : b.argumente)
            aufruf += a + " ";
        EXPECT_EQ(lauf.ende, 2) << aufruf;
        // The message must begin with the program's name; anything printed before it fails the
        // check.
        EXPECT_EQ(lauf.fehler.rfind("qxr-tool: ", 0), 0u) << aufruf << lauf.fehler;
        EXPECT_NE(lauf.fehler.find(b.meldung), std::string::npos) << aufruf << "\n" << lauf.fehler;
        // Standard output stays empty, so a caller that redirects it never finds the error text
        // among the data.
        EXPECT_EQ(lauf.aus, "") << aufruf;
    }
}

// The two lists in this test hold the same commands; a new command has to be added to both.
TEST(WerkzeugE2eBedienung, JederBefehlHatEineHilfe)
{
    const std::vector<std::vector<std::string>> befehle = {
        {"ports"},          {"identify"},        {"params", "read"}, {"params", "write"}, {"params", "diff"},
        {"import"},         {"trip", "fetch"},   {"trip", "record"}, {"trip", "plot"},    {"trip", "csv"},
        {"events", "read"}, {"events", "clear"}, {"events", "show"}, {"backup"},          {"report"},
    };
    // Taken by value, because --help is appended and the list is const.
    for (auto b : befehle) {
        // Help must win over the check for required options: "identify" without --port ends with
        // 2, but "identify --help" must end with 0.
        b.push_back("--help");
        const Lauf lauf = werkzeug(b);
        EXPECT_EQ(lauf.ende, 0) << b[0];
        EXPECT_EQ(lauf.aus.rfind("Aufruf: qxr-tool", 0), 0u) << b[0] << lauf.aus;
    }
    const Lauf uebersicht = werkzeug({"--help"});
    EXPECT_EQ(uebersicht.ende, 0);
    // The two spaces in front tie the match to an indented entry of the list. Without them "ports"
    // would also be found inside "--ports".
    for (const char* b : {"ports", "identify", "params read", "params write", "params diff", "import",
                          "trip fetch", "trip record", "trip plot", "trip csv", "events read", "events clear",
                          "events show", "backup", "report"})
        EXPECT_NE(uebersicht.aus.find(std::string("  ") + b), std::string::npos) << b;
}

// --- Commands that take several steps or several devices ---

struct Geraet : ::testing::Test {
    // Runs before each test, so each one starts with a new simulator. Within a test it keeps
    // running across several calls of the tool, which lets a later call read back what an earlier
    // one wrote.
    void SetUp() override
    {
        sim = std::make_unique<SimProzess>(std::vector<std::string>{"--no-trips"});
        ASSERT_TRUE(sim->bereit());
        ports.eintragen(9, sim->geraet());
    }
    // sim can be used without a null check: SetUp creates it before its first ASSERT, and TearDown
    // runs even if that one fails.
    void TearDown() override { EXPECT_TRUE(sim->beenden()); }
    Lauf tool(std::vector<std::string> args) { return werkzeug(args, {ports.umgebung()}, kDaten); }
    // The set's file with lines replaced ("P____34 =    1600" by another).
    fs::path satz(const std::string& name, const std::vector<std::pair<std::string, std::string>>& ersatz)
    {
        // Starts from sim.qxp each time, so changes from an earlier call do not add up.
        std::string text = dateiInhalt(kDaten / "sim.qxp");
        for (const auto& [alt, neu] : ersatz) {
            const std::size_t p = text.find(alt);
            // EXPECT instead of ASSERT, because the function returns a value. The old text must
            // match including its padding, and only its first occurrence is replaced.
            EXPECT_NE(p, std::string::npos) << alt;
            if (p != std::string::npos)
                text.replace(p, alt.size(), neu);
        }
        dateiAnlegen(ordner.pfad / name, text);
        return ordner.pfad / name;
    }
    std::unique_ptr<SimProzess> sim;
    Portverzeichnis ports;
    Ordner ordner;
};

TEST_F(Geraet, ParamsWriteSchicktDieDateiUndDerUmrichterHaeltSie)
{
    const fs::path datei = satz(
        "neu.qxp", {{"P____34 =    1600", "P____34 =    1500"}, {"P_____2 =     400", "P_____2 =     380"}});
    const Lauf lauf = tool({"--port", "COM9", "params", "write", datei.string()});
    EXPECT_EQ(lauf.ende, 0) << lauf.fehler;
    EXPECT_NE(lauf.fehler.find("Info: Alle Parameter uebertragen"), std::string::npos) << lauf.fehler;
    // A separate process reads the parameters from the device again, so the comparison shows what
    // the device holds and not what the write believed it had sent.
    const Lauf vergleich = tool({"-q", "--port", "COM9", "params", "diff", "device", datei.string()});
    EXPECT_EQ(vergleich.ende, 0) << vergleich.aus << vergleich.fehler;
    EXPECT_EQ(vergleich.aus, "Keine Unterschiede\n");
}

// Both values differ from the device, but only P34 may arrive. Afterwards the file and the device
// must still differ in P2, and in nothing else.
TEST_F(Geraet, ParamsWriteMarkedOnlySchicktNurDieMarkiertenZeilen)
{
    // P34 marked ("*" as the second character), P2 changed but not marked.
    const fs::path datei = satz(
        "markiert.qxp", {{"   Geschw. v2      : P____34 =    1600", " * Geschw. v2      : P____34 =    1500"},
                         {"P_____2 =     400", "P_____2 =     380"}});
    const Lauf lauf = tool({"--port", "COM9", "params", "write", datei.string(), "--marked-only"});
    EXPECT_EQ(lauf.ende, 0) << lauf.fehler;
    EXPECT_NE(lauf.fehler.find("Info: Alle markierten Parameter uebertragen"), std::string::npos)
        << lauf.fehler;
    const Lauf vergleich = tool({"-q", "--port", "COM9", "params", "diff", "device", datei.string()});
    // P34 is now 1500 on both sides and drops out of the list. P2 is 380 in the file and still 400
    // in the device, so exactly one difference remains and the exit code is 1.
    EXPECT_EQ(vergleich.ende, 1);
    EXPECT_NE(vergleich.aus.find("U_Nenn"), std::string::npos) << vergleich.aus;
    EXPECT_EQ(vergleich.aus.find("Geschw. v2"), std::string::npos) << vergleich.aus;
    EXPECT_NE(vergleich.aus.find("1 Parameter unterschiedlich"), std::string::npos) << vergleich.aus;
}

TEST_F(Geraet, ParamsWriteVerweigertEinenAnderenGeraetetyp)
{
    // P34 is changed along with the device type so that a write that went through would be
    // noticed: the device would then hold 1500 where sim.qxp has 1600.
    const fs::path datei = satz("fremd.qxp", {{"Geraetetyp: QXR-4011", "Geraetetyp: QXR-4015"},
                                              {"P____34 =    1600", "P____34 =    1500"}});
    const Lauf lauf = tool({"--port", "COM9", "params", "write", datei.string()});
    EXPECT_EQ(lauf.ende, 1);
    EXPECT_NE(
        lauf.fehler.find("Fehler: Geraetetyp der Datei (QXR-4015) passt nicht zum Umrichter (QXR-4011)"),
        std::string::npos)
        << lauf.fehler;
    EXPECT_NE(lauf.fehler.find("--force"), std::string::npos);
    // Nothing was sent.
    EXPECT_EQ(tool({"-q", "--port", "COM9", "params", "diff", "device", "sim.qxp"}).ende, 0);

    const Lauf trotzdem = tool({"-q", "--port", "COM9", "params", "write", datei.string(), "--force"});
    EXPECT_EQ(trotzdem.ende, 0) << trotzdem.fehler;
    // The file still names the other device type, yet the result is 0: the comparison goes by the
    // parameters.
    EXPECT_EQ(tool({"-q", "--port", "COM9", "params", "diff", "device", datei.string()}).ende, 0);
}

// P14 "Totzeitkomp." shows the word 123 as 1,2, like 120: a parameter file
// cannot carry it, the backup's .rohwerte can, and a write from the backup
// puts back that very word.
TEST_F(Geraet, BackupUndParamsWriteStellenDasExakteWortWiederHer)
{
    // Reads the raw word of P14 by way of a new backup, the only route here that shows it exactly.
    // Each call needs a folder name of its own, so that it does not read the file of an earlier
    // backup.
    const auto wortImGeraet = [&](const std::string& name) {
        const fs::path ziel = ordner.pfad / name;
        const Lauf l = tool({"-q", "backup", "--ports", "COM9", "--dir", ziel.string()});
        EXPECT_EQ(l.ende, 0) << l.aus << l.fehler;
        const std::string roh = dateiInhalt(ziel / "11-04711" / "Parameter.rohwerte");
        // The line break in front ties the match to the start of a line, so P114= is not taken for
        // P14=. The pattern is 6 characters long, and so is the word behind it, for example
        // 0x007B.
        const std::size_t p = roh.find("\r\nP14=");
        // "?" equals no word, so a missing line fails the comparison in the test instead of
        // throwing here.
        return p == std::string::npos ? std::string("?") : roh.substr(p + 6, 6);
    };
    ASSERT_EQ(tool({"-q", "--port", "COM9", "params", "write",
                    satz("123.qxp", {{"P____14 =     120", "P____14 =     123"}}).string()})
                  .ende,
              0);
    // 0x7B is 7 * 16 + 11 = 123.
    ASSERT_EQ(wortImGeraet("erste"), "0x007B"); // the line's word went out as it stands
    const fs::path sicherung = ordner.pfad / "erste" / "11-04711" / "Parameter.qxp";
    EXPECT_NE(dateiInhalt(sicherung).find("P____14 =     120"), std::string::npos);

    // Puts another value, 50 or 0x32, into the device first. Otherwise the 123 would still be
    // there and the write from the backup would prove nothing.
    ASSERT_EQ(tool({"-q", "--port", "COM9", "params", "write",
                    satz("50.qxp", {{"P____14 =     120", "P____14 =      50"}}).string()})
                  .ende,
              0);
    ASSERT_EQ(wortImGeraet("zweite"), "0x0032");
    // No option names the raw values: the write takes them from Parameter.rohwerte, which lies
    // beside Parameter.qxp.
    const Lauf zurueck = tool({"-q", "--port", "COM9", "params", "write", sicherung.string()});
    EXPECT_EQ(zurueck.ende, 0) << zurueck.fehler;
    EXPECT_EQ(wortImGeraet("dritte"), "0x007B");

    // The same file without its .rohwerte: the write says what it cannot
    // carry, and sends what the file says.
    const fs::path allein = ordner.pfad / "allein.qxp";
    // Only the parameter file is copied, into a folder that has no .rohwerte for it.
    fs::copy_file(sicherung, allein);
    // Without -q, so that the warning can appear. The device still holds 123 from the step before,
    // and the warning names that word.
    const Lauf ohne = tool({"--port", "COM9", "params", "write", allein.string()});
    EXPECT_EQ(ohne.ende, 0) << ohne.fehler;
    EXPECT_NE(ohne.fehler.find("Warnung: P14 Totzeitkomp.: die Datei traegt nur 1,2 (Wort 120), der "
                               "Umrichter hielt das Wort 123"),
              std::string::npos)
        << ohne.fehler;
    // 0x78 is 120, the word that the file itself carries.
    EXPECT_EQ(wortImGeraet("vierte"), "0x0078");

    // A .rohwerte cut short stops the write before anything is sent.
    const std::string roh = dateiInhalt(sicherung.parent_path() / "Parameter.rohwerte");
    // The base name must be that of allein.qxp, as this is how the write finds the raw values.
    // Half of the content is enough to make the file incomplete.
    dateiAnlegen(ordner.pfad / "allein.rohwerte", roh.substr(0, roh.size() / 2));
    const Lauf kaputt = tool({"--port", "COM9", "params", "write", allein.string()});
    EXPECT_EQ(kaputt.ende, 1);
    EXPECT_NE(kaputt.fehler.find("Rohwerte-Datei unvollstaendig; nichts gesendet"), std::string::npos)
        << kaputt.fehler;
}

TEST_F(Geraet, EventsClearLeertDasLog)
{
    ASSERT_EQ(tool({"-q", "--port", "COM9", "events", "clear"}).ende, 0);
    const Lauf lauf = tool({"--port", "COM9", "events", "read", "-o", (ordner.pfad / "leer.qxe").string()});
    // An empty log is a valid result: the command says so and still ends with 0.
    EXPECT_EQ(lauf.ende, 0) << lauf.fehler;
    EXPECT_NE(lauf.fehler.find("Keine Ereigniseintraege vorhanden"), std::string::npos) << lauf.fehler;
}

TEST_F(Geraet, PortsNenntDenSimulatorMitSeinemGeraet)
{
    const Lauf lauf = tool({"ports"});
    EXPECT_EQ(lauf.ende, 0);
    const auto z = zeilen(lauf.aus);
    // A whole line must match: the name, filled up to 8 characters, then the device path.
    EXPECT_NE(std::find(z.begin(), z.end(), "COM9    " + sim->geraet()), z.end()) << lauf.aus;
}

TEST_F(Geraet, EinGeraetepfadGehtWieEinComName)
{
    // Calls werkzeug directly instead of tool(), so no port list is passed and the path has to
    // work on its own.
    const Lauf lauf = werkzeug({"-q", "--port", sim->geraet(), "identify"}, {}, kDaten);
    EXPECT_EQ(lauf.ende, 0) << lauf.fehler;
    EXPECT_EQ(lauf.aus, dateiInhalt(kDaten / "identify.txt"));
}

TEST_F(Geraet, EinBelegterPortNenntDasProgrammDasIhnHaelt)
{
    // The test process itself holds the port, so the message must name its own PID. halter has to
    // stay open until the tool has ended.
    PosixSerialPort halter;
    ASSERT_TRUE(halter.open(sim->geraet()));
    const Lauf lauf = tool({"--port", "COM9", "identify"});
    EXPECT_EQ(lauf.ende, 1);
    EXPECT_NE(lauf.fehler.find("Fehler: COM9 wird von einem anderen Programm benutzt: "), std::string::npos)
        << lauf.fehler;
    EXPECT_NE(lauf.fehler.find("(PID " + std::to_string(::getpid()) + ")."), std::string::npos)
        << lauf.fehler;
    EXPECT_EQ(lauf.aus, "");
}

TEST(WerkzeugE2eStumm, EinStummesGeraetGibtDieMeldungDesTerminals)
{
    // Does without the fixture, because this simulator needs other options. It must report ready
    // even though it does not answer, so that the port opens and only the reply is missing.
    SimProzess sim({"--no-trips", "--drop-every", "1"});
    ASSERT_TRUE(sim.bereit());
    Portverzeichnis ports;
    ports.eintragen(9, sim.geraet());
    const Lauf lauf = werkzeug({"--port", "COM9", "identify"}, {ports.umgebung()});
    EXPECT_EQ(lauf.ende, 1);
    EXPECT_NE(lauf.fehler.find("Fehler: Keine Antwort vom Umrichter"), std::string::npos) << lauf.fehler;
    EXPECT_EQ(lauf.aus, "");
    EXPECT_TRUE(sim.beenden());
}

TEST(WerkzeugE2eAufzeichnung, TripRecordSchreibtJedeFahrtMitDemNamenDesTerminals)
{
    SimProzess sim(
        {"--idle-ms", "1500:1600", "--faulty-every", "2", "--floors", "2", "--floor-height", "2000"});
    ASSERT_TRUE(sim.bereit());
    Portverzeichnis ports;
    ports.eintragen(9, sim.geraet());
    Ordner ordner;
    const Lauf lauf =
        werkzeug({"--port", "COM9", "trip", "record", "--dir", ordner.pfad.string(), "--for", "12"},
                 {ports.umgebung()});
    EXPECT_EQ(lauf.ende, 0) << lauf.fehler;
    int dateien = 0;
    // The device number is padded with blanks to 16 characters, followed by date and time.
    // regex_match covers the whole name, so a file of another kind left in the folder fails the
    // test as well.
    const std::regex name(R"(11-04711        --\d{4}\.\d\d\.\d\d--\d\d\.\d\d\.\d\d\.qxw)");
    for (const auto& e : fs::directory_iterator(ordner.pfad)) {
        ++dateien;
        EXPECT_TRUE(std::regex_match(e.path().filename().string(), name)) << e.path();
        const auto z = zeilen(dateiInhalt(e.path()));
        ASSERT_GT(z.size(), 53u);
        EXPECT_EQ(z[0].rfind("// Autom.Fahrtaufzeichnung ", 0), 0u);
        // Only the heading is checked, since the text behind it may be empty for a trip without a
        // fault.
        EXPECT_EQ(z[2].rfind("// Fahrtfehler: ", 0), 0u);
        // Listed on standard output.
        EXPECT_NE(lauf.aus.find(e.path().filename().string()), std::string::npos);
    }
    // How many trips fit into the recording depends on timing, so only one is required. Without
    // this check an empty folder would pass the loop.
    EXPECT_GE(dateien, 1);
    // One trip gives "1 Fahrt ", three give "3 Fahrten ". The space at the end keeps the singular
    // from matching the plural.
    EXPECT_NE(lauf.fehler.find(std::to_string(dateien) + (dateien == 1 ? " Fahrt " : " Fahrten ")),
              std::string::npos)
        << lauf.fehler;
    EXPECT_TRUE(sim.beenden());
}

TEST(WerkzeugE2eAufzeichnung, FaultyOnlyBehaeltNurFehlerfahrten)
{
    // Every second trip ends in a fault: the others leave no file.
    SimProzess sim(
        {"--idle-ms", "1500:1600", "--faulty-every", "2", "--floors", "2", "--floor-height", "2000"});
    ASSERT_TRUE(sim.bereit());
    Portverzeichnis ports;
    ports.eintragen(9, sim.geraet());
    Ordner ordner;
    const Lauf lauf = werkzeug({"-q", "--port", "COM9", "trip", "record", "--dir", ordner.pfad.string(),
                                "--faulty-only", "--for", "14"},
                               {ports.umgebung()});
    EXPECT_EQ(lauf.ende, 0) << lauf.fehler;
    int dateien = 0;
    for (const auto& e : fs::directory_iterator(ordner.pfad)) {
        ++dateien;
        const auto z = zeilen(dateiInhalt(e.path()));
        // The third line is read next, so it has to exist.
        ASSERT_GT(z.size(), 3u);
        // Skips the 16 characters of the heading and keeps the fault text. substr throws if the
        // line is shorter than that.
        const std::string fehler = z[2].substr(std::string("// Fahrtfehler: ").size());
        // A "\r" counts as blank here, because zeilen leaves it at the end of the line. With
        // nothing but blanks the trip had no fault and should not have left a file.
        EXPECT_NE(fehler.find_first_not_of(" \r"), std::string::npos) << e.path() << ": " << z[2];
    }
    EXPECT_GE(dateien, 1); // the second trip is a faulty one
    EXPECT_TRUE(sim.beenden());
}

TEST(WerkzeugE2eBackup, DreiGeraeteZugleichEinesStumm)
{
    SimProzess a({"--no-trips"}, 9);
    SimProzess b({"--no-trips", "--device-number", "22-0815"}, 10);
    SimProzess stumm({"--no-trips", "--drop-every", "1"}, 11);
    ASSERT_TRUE(a.bereit() && b.bereit() && stumm.bereit());
    Portverzeichnis ports;
    ports.eintragen(9, a.geraet());
    ports.eintragen(10, b.geraet());
    ports.eintragen(11, stumm.geraet());
    Ordner ziel;

    const Lauf lauf =
        werkzeug({"backup", "--ports", "COM9,COM10,COM11", "--dir", ziel.pfad.string()}, {ports.umgebung()});
    // One failed device is enough for exit code 1, although the other two are saved completely.
    EXPECT_EQ(lauf.ende, 1) << lauf.fehler;
    const auto z = zeilen(lauf.aus);
    // One heading and one line for each port, in the order of --ports.
    ASSERT_EQ(z.size(), 4u) << lauf.aus;
    EXPECT_EQ(z[0].rfind("Port", 0), 0u);
    // The columns that may vary from run to run are left open as digits. There is no $ at the end,
    // so text may follow the OK.
    EXPECT_TRUE(std::regex_search(z[1], std::regex(R"(^COM9 +11-04711 +128 +7 +\d+ +\d+,\d s +OK )")))
        << z[1];
    EXPECT_TRUE(std::regex_search(z[2], std::regex(R"(^COM10 +22-0815 +128 +7 +\d+ +\d+,\d s +OK )")))
        << z[2];
    // A device that did not answer has dashes instead of its number and counts, and the reason in
    // place of OK. The $ makes sure that nothing follows.
    EXPECT_TRUE(
        std::regex_search(z[3], std::regex(R"(^COM11 +- +- +- +\d+,\d s +Keine Antwort vom Umrichter$)")))
        << z[3];

    for (const char* nr : {"11-04711", "22-0815"}) {
        for (const char* datei : {"Parameter.qxp", "Ereignislog.qxe", "Fahrtaufzeichnung.qxw"})
            EXPECT_TRUE(fs::is_regular_file(ziel.pfad / nr / datei)) << nr << "/" << datei;
    }
    // Each file is the device's: its number in the parameter file's device section.
    EXPECT_NE(dateiInhalt(ziel.pfad / "22-0815" / "Parameter.qxp").find("Geraete-Nr: 22-0815"),
              std::string::npos);
    // Exactly the two folders of the devices that answered; the silent one leaves none behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(ziel.pfad), fs::directory_iterator()), 2);
    for (SimProzess* s : {&a, &b, &stumm})
        EXPECT_TRUE(s->beenden());
}

} // namespace

#ifdef QXR_TOOL_PLOT
// Qt's application object has to exist while the tests run, which is why this build brings its own
// main. Qt gets made-up arguments and gtest the real ones, so neither trips over the other's
// options.
int main(int argc, char** argv)
{
    // Pictures are compared through Qt's image reader.
    static int qtArgc = 3;
    // The offscreen platform lets the tests run without a display. Qt expects writable char*,
    // hence arrays instead of literals.
    static char name[] = "test", schalter[] = "-platform", plattform[] = "offscreen";
    static char* qtArgv[] = {name, schalter, plattform, nullptr};
    // Qt keeps references to the argument count and list, so both must outlive app; being static,
    // they do.
    QGuiApplication app(qtArgc, qtArgv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
#endif
