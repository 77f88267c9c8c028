// A fleet: "backup", and "params read" / "events read" for several ports.
// Several inverters at once, each on a thread of its own with a terminal
// core, an event loop and a port of its own; nothing of one core is
// touched by another thread. Only the output and the choice of folder
// names are shared.
#include "Befehle.h"
#include "Geraetearbeit.h"
#include "Pfade.h"
#include "measurement/Fahrtdatei.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace qxr::werkzeug {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kParameterDatei = "Parameter.qxp";
constexpr std::string_view kEreignisDatei = "Ereignislog.qxe";
constexpr std::string_view kFahrtDatei = "Fahrtaufzeichnung.qxw";

// What to fetch from each device. All threads read the same object, so it must not change while
// they run; geloeschte has an effect only together with ereignisse.
struct Flottenauftrag {
    bool parameter = false;
    bool ereignisse = false;
    bool messdaten = false;
    bool geloeschte = false; // the event log with its deleted entries
};

// One row of the final table. Only the device's own thread writes it after the start, and flotte
// reads it after the join, so it needs no lock. A count stays -1 until its file is written, which
// keeps "not read" apart from an empty log with 0 entries.
struct Ergebnis {
    std::string port;
    std::string geraeteNr;
    std::string ordner;
    int parameter = -1; // -1: not read
    int ereignisse = -1;
    int messwerte = -1;
    double sekunden = 0; // from the start to the end of its work
    std::string fehler;  // first failure
};

// The state the device threads share. One mutex guards both the progress lines and the set of
// folder names taken so far.
class Gemeinsam {
public:
    Gemeinsam(Ausgabe& ausgabe, bool still) : ausgabe_(ausgabe), still_(still) {}

    void zeile(const std::string& text)
    {
        if (still_)
            return;
        // The lock spans text, line end and flush, so lines from two devices cannot mix.
        const std::lock_guard<std::mutex> sperre(sperre_);
        ausgabe_.fehler << text << '\n';
        ausgabe_.fehler.flush();
    }
    // A folder of its own for each device: a device number met twice in
    // one run gets the port's name added.
    std::string ordnerBelegen(const std::string& name, const std::string& port)
    {
        const std::lock_guard<std::mutex> sperre(sperre_);
        std::string ordner = name;
        // insert reports false in second when the name is taken. If "4711" is already there, the
        // device on COM9 gets "4711--COM9", and one on /dev/ttyUSB0 gets "4711--_dev_ttyUSB0".
        if (!belegt_.insert(ordner).second) {
            // A path or a network address: one folder, no slashes or colons.
            std::string teil = port;
            std::replace_if(
                teil.begin(), teil.end(),
                [](char c) { return std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos; },
                '_');
            ordner = name + "--" + teil;
            belegt_.insert(ordner);
        }
        return ordner;
    }

private:
    Ausgabe& ausgabe_;
    bool still_;
    std::mutex sperre_;
    std::set<std::string> belegt_;
};

// The device number as a folder name: what the trip files make of it,
// without the blanks that fill the slot (a folder name cannot end in one
// on Windows).
std::string ordnerName(const std::string& geraeteNr, const std::string& port)
{
    // The tail is cut off by length alone, without comparing it. This relies on AutoDateiname
    // ending its result with "--" and the file ending when its second argument is empty.
    std::string name = Fahrtdatei::AutoDateiname(geraeteNr, "");
    const std::string rest = std::string("--") + std::string(kFahrtDateiEndung);
    if (name.size() >= rest.size())
        name.resize(name.size() - rest.size());
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    // "." and ".." would lead out of the folder.
    if (name.find_first_not_of('.') == std::string::npos)
        std::replace(name.begin(), name.end(), '.', '_');
    return name.empty() ? port : name;
}

fs::path pfadAus(const std::string& cp1252)
{
    const std::string utf8 = aufKonsole(cp1252);
    // The char8_t string makes fs::path take the bytes as UTF-8 instead of the platform's own
    // narrow encoding.
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// The work of one thread, from connecting to the last file. A failed connection or folder ends it
// at once, while a failed parameter set or event log still lets the later parts run. Results go
// into e and progress through gemeinsam.
void sichern(const Portwahl& wahl, Ausgabe& ausgabe, const Einstellungen& einstellungen, const fs::path& ziel,
             Gemeinsam& gemeinsam, const Flottenauftrag& auftrag, Ergebnis& e)
{
    const auto start = std::chrono::steady_clock::now();
    // The destructor stores the duration on every way out, early returns included. uhr is declared
    // before the session and so destroyed after it, which means the time includes closing the
    // session.
    struct Uhr {
        std::chrono::steady_clock::time_point start;
        Ergebnis& e;
        ~Uhr()
        {
            e.sekunden = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    } uhr{start, e};
    // A copy, because the caller's settings are shared by all threads.
    Einstellungen still = einstellungen;
    // The threads' lines would run into each other: each device reports
    // through the shared lines only.
    still.still = true;
    still.ausfuehrlich = false;
    Sitzung s(wahl, ausgabe, still);
    const auto melden = [&](const std::string& text) { gemeinsam.zeile(e.port + ": " + text); };
    // The row keeps the first failure, but each one is reported. If parameters and event log both
    // fail, e.fehler begins with "Parameter" and two lines are printed.
    const auto fehlschlag = [&](const std::string& schritt) {
        if (e.fehler.empty())
            e.fehler = schritt + ": " + s.fehler();
        melden("Fehler: " + schritt + ": " + s.fehler());
    };

    if (!s.verbinden()) {
        e.fehler = s.fehler();
        melden("Fehler: " + s.fehler());
        return;
    }
    Terminal& t = s.t();
    e.geraeteNr = aufKonsole(t.Geraetedaten.GeraeteNr());
    while (!e.geraeteNr.empty() && e.geraeteNr.back() == ' ')
        e.geraeteNr.pop_back();
    // The name is claimed only after connecting, so a port without an answer takes none and its
    // ordner stays empty, shown as null in JSON.
    e.ordner = gemeinsam.ordnerBelegen(ordnerName(t.Geraetedaten.GeraeteNr(), e.port), e.port);
    const fs::path ordner = ziel / pfadAus(e.ordner);
    std::error_code fehler;
    fs::create_directories(ordner, fehler);
    if (fehler) {
        e.fehler = "Ordner " + PfadText(ordner) + ": " + fehler.message();
        melden("Fehler: " + e.fehler);
        return;
    }
    melden("identifiziert, Geraete-Nr " + e.geraeteNr);

    if (auftrag.parameter) {
        // The steps depend on their order: the raw values go to the same path as the parameter
        // file written just before. The count is set only when all three succeed, hence always the
        // full kAnzahl.
        if (ParametersatzLesen(s) && ParameterdateiSchreiben(s, ordner / kParameterDatei) &&
            RohwerteSchreiben(s, ordner / kParameterDatei)) {
            e.parameter = par::kAnzahl;
            melden(std::string(kParameterDatei) + " geschrieben");
        } else {
            fehlschlag("Parameter");
        }
    }
    if (auftrag.ereignisse) {
        if (EreignisseLesen(s, auftrag.geloeschte) && EreignisdateiSchreiben(s, ordner / kEreignisDatei)) {
            e.ereignisse = t.Ereignisse.EreignisAnzahl;
            melden(std::string(kEreignisDatei) + " geschrieben");
        } else {
            fehlschlag("Ereignislog");
        }
    }
    if (!auftrag.messdaten)
        return;
    // A recording that may be cut is kept, and the device's row fails.
    const bool messdaten = MessdatenAbrufen(s);
    const bool abgeschnitten = t.Aufzeichnung.AbrufAbgeschnitten;
    // Taken before the trip file is written, so that a later change of the session's error cannot
    // lose the reason for the cut.
    const std::string warnung = s.fehler();
    if ((messdaten || abgeschnitten) && FahrtdateiSchreiben(s, ordner / kFahrtDatei)) {
        e.messwerte = t.Aufzeichnung.MesswertAnzahl;
        if (abgeschnitten) {
            // fehlschlag reads its text from the session, so the combined message has to be put
            // there first. The row then shows a count of values and still fails.
            s.setzeFehler(warnung +
                          " Gespeichert als unvollstaendige Aufzeichnung: " + std::string(kFahrtDatei));
            fehlschlag("Messdaten");
        } else {
            melden(std::string(kFahrtDatei) + " geschrieben");
        }
    } else {
        fehlschlag("Messdaten");
    }
}

// Empty pieces are dropped: "COM9,,COM10," gives two names. Blanks are not trimmed here, unlike in
// the lines of a port file.
std::vector<std::string> teilen(const std::string& liste)
{
    std::vector<std::string> teile;
    std::stringstream ein(liste);
    std::string teil;
    while (std::getline(ein, teil, ','))
        if (!teil.empty())
            teile.push_back(teil);
    return teile;
}

// Turns the -1 of a part that was not read into "-"; 0 stays "0".
std::string zahl(int n)
{
    return n < 0 ? "-" : std::to_string(n);
}

// Pads but never cuts, and adds one blank so that a text filling its column stays apart from the
// next: "Port" with n = 12 gives 13 characters.
std::string breit(std::string text, std::size_t n)
{
    if (text.size() < n)
        text.resize(n, ' ');
    return text + " ";
}

// One decimal with a comma for the table, 12.34 becoming "12,3 s". The JSON output formats its
// seconds separately.
std::string dauer(double sekunden)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", sekunden);
    std::string t = text;
    std::replace(t.begin(), t.end(), '.', ',');
    return t;
}

std::string jsonZahl(int n)
{
    return n < 0 ? "null" : std::to_string(n);
}

std::string jsonText(const std::string& text)
{
    return text.empty() ? "null" : JsonText(text);
}

// The ports of --ports (commas) and --ports-from (one a line, "#" starts a
// comment), in that order; a port named twice is bad usage.
std::vector<Portwahl> portliste(const std::optional<std::string>& liste,
                                const std::optional<std::string>& datei)
{
    std::vector<std::string> namen;
    if (liste)
        namen = teilen(*liste);
    if (datei) {
        std::ifstream ein(fs::path(std::u8string(datei->begin(), datei->end())));
        if (!ein)
            throw Bedienfehler("--ports-from: " + *datei + " kann nicht gelesen werden");
        std::string zeile;
        while (std::getline(ein, zeile)) {
            const std::size_t kommentar = zeile.find('#');
            if (kommentar != std::string::npos)
                zeile.erase(kommentar);
            // The carriage return counts as a blank, so files with Windows line ends work. "COM9 #
            // Halle 2" is first cut to "COM9 " and then trimmed to "COM9"; a line with only a
            // comment is skipped.
            const std::size_t anfang = zeile.find_first_not_of(" \t\r");
            if (anfang == std::string::npos)
                continue;
            const std::size_t ende = zeile.find_last_not_of(" \t\r");
            namen.push_back(zeile.substr(anfang, ende - anfang + 1));
        }
    }
    std::vector<Portwahl> ports;
    for (const std::string& p : namen) {
        // Duplicates are found by the display name after parsing, not by the text as typed, and
        // across both sources. Each entry gets a thread that opens its port, so the same port must
        // not appear twice.
        Portwahl w = PortwahlAus(p, "--ports");
        for (const Portwahl& v : ports)
            if (v.anzeige == w.anzeige)
                throw Bedienfehler("--ports: " + w.anzeige + " steht zweimal in der Liste");
        ports.push_back(std::move(w));
    }
    if (ports.empty())
        throw Bedienfehler("--ports: keine Schnittstelle angegeben");
    return ports;
}

// Runs one thread per port, waits for all of them and prints a single result. The exit code is
// kErfolg only when no row holds a failure, in the table as in JSON.
int flotte(Aufruf& a, const std::vector<Portwahl>& ports, const std::string& ziel,
           const Flottenauftrag& auftrag, bool json)
{
    std::error_code fehler;
    // Done before any thread starts, so an unusable target folder ends the command without opening
    // a port.
    fs::create_directories(PfadAus(ziel), fehler);
    if (fehler || !fs::is_directory(PfadAus(ziel)))
        return Fehlschlag(a, "Ordner " + ziel + " kann nicht angelegt werden");

    Gemeinsam gemeinsam(a.ausgabe, a.einstellungen.still);
    // Sized in full beforehand: the threads hold references to the elements, and growing the
    // vector would move them.
    std::vector<Ergebnis> ergebnisse(ports.size());
    std::vector<std::thread> faeden;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        // Must be set before the thread starts, because sichern reads e.port and owns the row from
        // then on.
        ergebnisse[i].port = ports[i].anzeige;
        // std::thread copies its arguments, so shared objects need ref or cref. They live in this
        // function or its caller and must outlast the joins below; the target path is a copy for
        // each thread.
        faeden.emplace_back(sichern, std::cref(ports[i]), std::ref(a.ausgabe), std::cref(a.einstellungen),
                            PfadAus(ziel), std::ref(gemeinsam), std::cref(auftrag), std::ref(ergebnisse[i]));
    }
    // Nothing is printed to standard output until all are done, so the rows follow the order of
    // ports and not the order of finishing.
    for (std::thread& f : faeden)
        f.join();

    std::ostream& aus = a.ausgabe.aus;
    const bool alle =
        std::all_of(ergebnisse.begin(), ergebnisse.end(), [](const Ergebnis& e) { return e.fehler.empty(); });
    if (json) {
        aus << "[\n";
        for (std::size_t i = 0; i < ergebnisse.size(); ++i) {
            const Ergebnis& e = ergebnisse[i];
            char sekunden[32];
            std::snprintf(sekunden, sizeof sekunden, "%.3f", e.sekunden);
            aus << "  {\"port\": " << JsonText(e.port) << ", \"geraeteNr\": " << jsonText(e.geraeteNr)
                << ", \"ordner\": "
                << (e.ordner.empty() ? std::string("null")
                                     : JsonText(PfadText(PfadAus(ziel) / pfadAus(e.ordner))))
                << ", \"parameter\": " << jsonZahl(e.parameter)
                << ", \"ereignisse\": " << jsonZahl(e.ereignisse)
                << ", \"messwerte\": " << jsonZahl(e.messwerte) << ", \"sekunden\": " << sekunden
                << ", \"ok\": " << (e.fehler.empty() ? "true" : "false")
                << ", \"fehler\": " << jsonText(e.fehler) << "}"
                << (i + 1 < ergebnisse.size() ? ",\n" : "\n");
        }
        aus << "]\n";
        return alle ? kErfolg : kFehler;
    }
    // 12 is the least width; a longer port name, such as a device path, widens the column for all
    // rows.
    std::size_t portBreite = 12;
    for (const Ergebnis& e : ergebnisse)
        portBreite = std::max(portBreite, e.port.size());
    aus << breit("Port", portBreite) << breit("Geraete-Nr", 16) << breit("Parameter", 9)
        << breit("Ereignisse", 10) << breit("Messwerte", 9) << breit("Dauer", 8) << "Ergebnis\n";
    for (const Ergebnis& e : ergebnisse) {
        // A failed row shows its error in place of the folder, even if some of its files were
        // written.
        aus << breit(e.port, portBreite) << breit(e.geraeteNr, 16) << breit(zahl(e.parameter), 9)
            << breit(zahl(e.ereignisse), 10) << breit(zahl(e.messwerte), 9) << breit(dauer(e.sekunden), 8)
            << (e.fehler.empty() ? "OK " + PfadText(PfadAus(ziel) / pfadAus(e.ordner)) : e.fehler) << '\n';
    }
    return alle ? kErfolg : kFehler;
}

} // namespace

bool FlotteGefragt(Argumente& argumente, std::vector<Portwahl>& ports)
{
    // Both options are taken before the test, so the later check of the positional arguments does
    // not meet one of them as unknown.
    const auto liste = argumente.wert("--ports");
    const auto datei = argumente.wert("--ports-from");
    if (!liste && !datei)
        return false;
    ports = portliste(liste, datei);
    return true;
}

// Serves the read commands for several ports. Trip data is never fetched here, as messdaten keeps
// its default of false.
int FlotteAbrufen(Aufruf& a, const std::vector<Portwahl>& ports, bool parameter, bool ereignisse,
                  bool geloeschte)
{
    if (a.port)
        throw Bedienfehler("--port und --ports schliessen einander aus");
    const std::string ziel = a.argumente.pflicht("--dir", "", "ORDNER");
    const bool json = a.argumente.schalter("--json");
    // Has to follow the last option taken, since it treats an option nobody took as bad usage.
    // With 0 and 0 it allows no positional argument.
    a.argumente.positionen(0, 0, "");
    Flottenauftrag auftrag;
    auftrag.parameter = parameter;
    auftrag.ereignisse = ereignisse;
    auftrag.geloeschte = geloeschte;
    return flotte(a, ports, ziel, auftrag, json);
}

int BefehlBackup(Aufruf& a)
{
    std::vector<Portwahl> ports;
    if (!FlotteGefragt(a.argumente, ports))
        throw Bedienfehler("backup braucht --ports COM9,COM10,... oder --ports-from DATEI");
    const std::string ziel = a.argumente.pflicht("--dir", "", "ORDNER");
    const bool json = a.argumente.schalter("--json");
    a.argumente.positionen(0, 0, "");
    Flottenauftrag auftrag;
    // geloeschte stays false, so a backup reads the event log without the deleted entries.
    auftrag.parameter = auftrag.ereignisse = auftrag.messdaten = true;
    return flotte(a, ports, ziel, auftrag, json);
}

} // namespace qxr::werkzeug
