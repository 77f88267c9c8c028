/*
 * Turns the words of a command line into a single run of one command and returns its exit code.
 * Ausfuehren reads the options that stand before the command, looks the command's name up in a
 * constant table that pairs it with a handler and a help text, and passes the handler the
 * remaining words in an Argumente. Argumente marks the words it has handed out in genommen_, so
 * options have to be asked for before positionen, which rejects an option still unmarked. A wrong
 * call is thrown as Bedienfehler, also from within a handler, and becomes a message and kBedienung
 * at the end of Ausfuehren; an operation that fails is reported through Fehlschlag instead.
 */
#include "Werkzeug.h"

#include "Befehle.h"
#include "link/Portzugriff.h"
#include "terminal/Terminal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace qxr::werkzeug {

namespace {

// Kept by hand beside kBefehle: nothing derives one from the other, so a new or changed command
// has to be entered in both.
constexpr std::string_view kUebersicht =
    "qxr-tool: der Service des qxr-Terminals von der Kommandozeile\n"
    "\n"
    "Aufruf: qxr-tool [--port COMn|GERAET] [-q] [-v] BEFEHL ...\n"
    "\n"
    "Befehle:\n"
    "  ports                                   Schnittstellen, die das Terminal anbietet\n"
    "  identify [--json]                       Geraetedaten (Seite 'Geraet')\n"
    "  params read -o DATEI.qxp [--info TEXT]  Parametersatz vom Umrichter in eine Datei\n"
    "  params write DATEI.qxp [--marked-only] [--force]\n"
    "                                          Parameter aus einer Datei zum Umrichter\n"
    "  params diff A B [--json]                Parametersaetze vergleichen (Datei oder 'device')\n"
    "  import DATEI.ap -o DATEI.qxp            qzl-Parameter als Parameterdatei\n"
    "  trip fetch -o DATEI.qxw                 aufgezeichnete Messdaten abrufen\n"
    "  trip record --dir ORDNER [--faulty-only] [--for SEKUNDEN]\n"
    "                                          Fahrten automatisch aufzeichnen\n"
    "  trip plot DATEI.qxw -o BILD.png|BILD.svg [--x2] [--size BxH] [--from DATENSATZ]\n"
    "                                          Diagramm als Bild\n"
    "  trip csv DATEI.qxw -o DATEI.csv         Messwerte als CSV-Tabelle\n"
    "  events read [--deleted] -o DATEI.qxe    Ereignislog auslesen\n"
    "  events clear                            Ereignislog im Umrichter loeschen\n"
    "  events show DATEI.qxe [--json]          Ereignisse einer Datei dekodiert\n"
    "  backup --ports COM9,COM10,... --dir ORDNER\n"
    "                                          mehrere Umrichter zugleich sichern\n"
    "  report ORDNER -o BERICHT.pdf            Servicebericht eines Besuchsordners\n"
    "\n"
    "Optionen:\n"
    "  --port COMn|GERAET  Schnittstelle wie im Terminal (COM9), ein Geraetepfad oder\n"
    "                      ein Umrichter im Netz (rfc2217://RECHNER:PORT, tcp://RECHNER:PORT)\n"
    "  --visit-dir ORDNER  Basis der Besuchsordner (sonst QXR_BESUCHE oder\n"
    "                      \"qxr-Besuche\" im Dokumente-Ordner): Sicherung vor jeder\n"
    "                      Aenderung, Besuchsprotokoll\n"
    "  -q, --quiet         keine Fortschrittsanzeige, keine Info-Meldungen\n"
    "  -v, --verbose       die Zeilen der Seite 'Protokoll' auf der Fehlerausgabe\n"
    "  -h, --help          Hilfe; \"qxr-tool BEFEHL --help\" zu einem Befehl\n"
    "\n"
    "Ende: 0 erfolgreich, 1 Fehler am Geraet oder an einer Datei (params diff:\n"
    "Unterschiede), 2 falscher Aufruf.\n";

// One row of the command table. A row is found by comparing its whole name, so a two-word name
// needs exactly one blank between the words, as Ausfuehren joins them.
struct Befehl {
    std::string_view name; // "params read"
    // Its return value becomes the result of Ausfuehren unchanged.
    int (*ausfuehren)(Aufruf&);
    // Written as it stands, so it brings its own final line break.
    std::string_view hilfe;
};

// The order here is the order in which "params --help" lists its subcommands. Names have to be
// unique: the lookup runs to the end of the table, so of two equal names the later row would win.
constexpr Befehl kBefehle[] = {
    {"ports", BefehlPorts,
     "Aufruf: qxr-tool ports\n"
     "Die Schnittstellen, die das Terminal im Feld \"Schnittstelle:\" anbietet, je mit\n"
     "ihrem Geraetepfad.\n"},
    {"identify", BefehlIdentify,
     "Aufruf: qxr-tool --port COMn identify [--json]\n"
     "Verbindungspruefung und Identifikation; die zehn Zeilen der Seite 'Geraet'.\n"
     "  --json  ein JSON-Objekt, ein Schluessel je Zeile\n"},
    {"params read", BefehlParamsRead,
     "Aufruf: qxr-tool --port COMn params read -o DATEI.qxp [--info TEXT]\n"
     "       qxr-tool params read --ports LISTE|--ports-from DATEI --dir ORDNER [--json]\n"
     "\"Parameter vom Umrichter holen\", dann \"Parameter in Datei schreiben\".\n"
     "  -o, --output DATEI  die Parameterdatei (wird ersetzt)\n"
     "  --info TEXT         die Notiz der Seite 'Info' in der Datei\n"
     "  --ports, --ports-from, --dir, --json  mehrere Umrichter zugleich wie bei backup,\n"
     "                      je Geraet ORDNER/<Geraete-Nr>/Parameter.qxp\n"},
    {"params write", BefehlParamsWrite,
     "Aufruf: qxr-tool --port COMn params write DATEI.qxp [--marked-only] [--force]\n"
     "Liest den Parametersatz des Umrichters, uebernimmt die Zeilen der Datei\n"
     "(\"Alle Daten aus Datei uebernehmen\") und schickt den Datensatz zum Umrichter.\n"
     "  --marked-only  nur die markierten Zeilen (\"Markierte Daten uebernehmen\",\n"
     "                 \"Markierte Daten z.Umrichter schicken\")\n"
     "  --force        auch wenn der Geraetetyp der Datei ein anderer ist\n"},
    {"params diff", BefehlParamsDiff,
     "Aufruf: qxr-tool [--port COMn] params diff A B [--json]\n"
     "A und B: je eine Parameterdatei oder 'device' (der Umrichter an --port).\n"
     "Listet jeden Parameter, dessen Wert sich unterscheidet. Ende 0: gleich,\n"
     "1: verschieden.\n"
     "  --json  die Unterschiede als JSON\n"},
    {"import", BefehlImport,
     "Aufruf: qxr-tool import DATEI.ap -o DATEI.qxp\n"
     "Die Zeilen von \"Import qzl-Parameter\" als Parameterdatei.\n"
     "  -o, --output DATEI  die Parameterdatei (wird ersetzt)\n"},
    {"trip fetch", BefehlTripFetch,
     "Aufruf: qxr-tool --port COMn trip fetch -o DATEI.qxw\n"
     "\"Aufgezeichnete Messdaten abrufen\", dann \"Messwerte in Datei speichern\".\n"
     "  -o, --output DATEI  die Fahrtaufzeichnung (wird ersetzt)\n"},
    {"trip record", BefehlTripRecord,
     "Aufruf: qxr-tool --port COMn trip record --dir ORDNER [--faulty-only] [--for SEKUNDEN]\n"
     "\"Fahrten automatisch aufzeichnen\": jede Fahrt in eine Datei im Ordner, mit den\n"
     "Namen des Terminals. Ende nach SEKUNDEN oder mit Strg+C.\n"
     "  --dir ORDNER    Zielverzeichnis (muss bestehen)\n"
     "  --faulty-only   nur Fehlerfahrten\n"
     "  --for SEKUNDEN  so lange aufzeichnen\n"},
    {"trip plot", BefehlTripPlot,
     "Aufruf: qxr-tool trip plot DATEI.qxw -o BILD.png|BILD.svg [--x2] [--size BxH] [--from DATENSATZ]\n"
     "Das Diagramm der Seite 'Diagramm' zur Fahrtaufzeichnung als Bild.\n"
     "  -o, --output BILD   PNG oder SVG, nach der Endung\n"
     "  --x2                \"X * 2\"\n"
     "  --size BxH          Groesse der Zeichenflaeche in Pixeln (784x343 wie im Fenster)\n"
     "  --from DATENSATZ    erster gezeigter Datensatz (1)\n"},
    {"trip csv", BefehlTripCsv,
     "Aufruf: qxr-tool trip csv DATEI.qxw -o DATEI.csv\n"
     "Die Messwerte als Tabelle: eine Zeile je Datensatz, Kopf mit Kanal und Einheit,\n"
     "Werte wie im Raster mit \".\" als Dezimaltrenner (RFC 4180, UTF-8).\n"
     "  -o, --output DATEI  die Tabelle (wird ersetzt)\n"},
    {"events read", BefehlEventsRead,
     "Aufruf: qxr-tool --port COMn events read [--deleted] -o DATEI.qxe\n"
     "       qxr-tool events read [--deleted] --ports LISTE|--ports-from DATEI --dir ORDNER [--json]\n"
     "\"Eintraege auslesen\", dann \"Ereignislog in Datei schreiben\".\n"
     "  --deleted           \"Eintraege auslesen (auch geloeschte)\"\n"
     "  -o, --output DATEI  das Ereignislog (wird ersetzt)\n"
     "  --ports, --ports-from, --dir, --json  mehrere Umrichter zugleich wie bei backup,\n"
     "                      je Geraet ORDNER/<Geraete-Nr>/Ereignislog.qxe\n"},
    {"events clear", BefehlEventsClear,
     "Aufruf: qxr-tool --port COMn events clear [--force]\n"
     "\"Eintraege loeschen\": liest das Ereignislog, legt es im Besuchsordner ab und\n"
     "loescht es dann im Umrichter.\n"
     "  --force  auch loeschen, wenn das Ereignislog nicht gesichert werden konnte\n"},
    {"events show", BefehlEventsShow,
     "Aufruf: qxr-tool events show DATEI.qxe [--json]\n"
     "Die Eintraege einer Ereignislog-Datei dekodiert, wie das Fenster sie zeigt.\n"
     "  --json  als JSON\n"},
    {"backup", BefehlBackup,
     "Aufruf: qxr-tool backup --ports COM9,COM10,... --dir ORDNER [--json]\n"
     "Fuer jede Schnittstelle zugleich: Identifikation, Parametersatz, Ereignislog und\n"
     "aufgezeichnete Messdaten nach ORDNER/<Geraete-Nr>/. Ein Geraet, das versagt,\n"
     "haelt die anderen nicht auf; am Ende eine Tabelle (Geraete-Nr, was geholt wurde,\n"
     "Dauer, erster Fehler); Rueckgabe 1, wenn eines versagte.\n"
     "  --ports LISTE       COM-Namen, Geraetepfade oder Netzwerk-Schnittstellen\n"
     "                      (rfc2217://RECHNER:PORT, tcp://RECHNER:PORT), durch Kommas\n"
     "  --ports-from DATEI  die Schnittstellen aus einer Datei, eine je Zeile, # Kommentar\n"
     "  --dir ORDNER        Zielordner (wird angelegt)\n"
     "  --json              die Tabelle als JSON\n"},
    {"report", BefehlReport,
     "Aufruf: qxr-tool report ORDNER -o BERICHT.pdf\n"
     "Der Servicebericht eines Besuchsordners als PDF, wie \"Servicebericht speichern\"\n"
     "im Terminal: Geraet, Aenderungen, Parametersatz, Ereignislog, Fahrten. Die\n"
     "Tabelle jeder Fahrt (CSV) wird neben ihre Datei geschrieben.\n"
     "  -o, --output DATEI  der Bericht (wird ersetzt)\n"},
};

// Whether the words ask for help. The search runs over the raw words, before an Argumente exists,
// so help is given even when required options are absent.
bool hilfeGefragt(const std::vector<std::string>& argumente)
{
    for (const std::string& a : argumente) {
        // Behind "--" words are plain arguments, so a file named "--help" can still be passed.
        if (a == "--")
            return false;
        if (a == "-h" || a == "--help")
            return true;
    }
    return false;
}

// A lone "-" and an empty word are not options, whereas "--" is one by this test. Before the
// command "--" therefore ends as an unknown option; behind it, Argumente treats it as the
// separator.
bool istOption(std::string_view a)
{
    return a.size() > 1 && a[0] == '-';
}

} // namespace

// --- Options ---

Argumente::Argumente(std::string befehl, std::vector<std::string> argumente)
    : befehl_(std::move(befehl)), argumente_(std::move(argumente)), genommen_(argumente_.size(), false)
{
    // The index of the first "--", or the number of words if there is none. Options are looked for
    // only below it. genommen_ got its size from argumente_, which therefore has to be declared
    // before it in the class.
    ende_ =
        static_cast<std::size_t>(std::find(argumente_.begin(), argumente_.end(), "--") - argumente_.begin());
    // The separator is marked as taken so that positionen does not return it. A second "--" stays
    // unmarked and counts as an ordinary argument.
    if (ende_ < argumente_.size())
        genommen_[ende_] = true;
}

// Finds the value of an option written as "--size 784x343" or "--size=784x343"; the short form
// takes its value only as a separate word. The search goes on after a hit, so a repeated option is
// marked each time and the last value wins. Without a hit the result is nullopt, which differs
// from the empty string that "--size=" gives.
std::optional<std::string> Argumente::wert(std::string_view name, std::string_view kurz)
{
    std::optional<std::string> ergebnis;
    for (std::size_t i = 0; i < ende_; ++i) {
        if (genommen_[i])
            continue;
        const std::string& a = argumente_[i];
        if (a == name || (!kurz.empty() && a == kurz)) {
            // The value has to lie before the separator: in "-o -- x" the option has none,
            // although words follow.
            if (i + 1 >= ende_)
                throw Bedienfehler(std::string(name) + " braucht einen Wert");
            // Option and value are marked together; an unmarked value would turn up again as a
            // positional argument.
            genommen_[i] = genommen_[i + 1] = true;
            ergebnis = argumente_[i + 1];
            ++i;
        } else if (a.size() > name.size() && a.compare(0, name.size(), name) == 0 && a[name.size()] == '=') {
            // The '=' has to follow the name directly, which keeps "--ports=COM9" from matching
            // "--port": at index 6 stands 's'. For "--size=800x600" the value begins at index 6 +
            // 1 = 7.
            genommen_[i] = true;
            ergebnis = a.substr(name.size() + 1);
        }
    }
    return ergebnis;
}

std::string Argumente::pflicht(std::string_view name, std::string_view kurz, std::string_view was)
{
    auto w = wert(name, kurz);
    if (!w)
        throw Bedienfehler(befehl_ + " braucht " + std::string(name) + " " + std::string(was));
    if (w->empty())
        throw Bedienfehler(std::string(name) + ": leerer Wert");
    return *w;
}

// True if the switch occurs at least once; repeats are marked too, so they do no harm later in
// positionen.
bool Argumente::schalter(std::string_view name, std::string_view kurz)
{
    bool gesetzt = false;
    for (std::size_t i = 0; i < ende_; ++i) {
        // A word already handed out, such as the value of an option read earlier, is not taken for
        // a switch.
        if (genommen_[i])
            continue;
        const std::string& a = argumente_[i];
        if (a == name || (!kurz.empty() && a == kurz)) {
            genommen_[i] = true;
            gesetzt = true;
        } else if (a.size() > name.size() && a.compare(0, name.size(), name) == 0 && a[name.size()] == '=') {
            // Left alone, "--json=1" would only show up in positionen as an unknown option; here
            // the message can say what is wrong with it.
            throw Bedienfehler(std::string(name) + " nimmt keinen Wert");
        }
    }
    return gesetzt;
}

// Returns the words nobody has taken, in their order. It has to come after all calls of wert and
// schalter, because an option not yet asked for looks the same as an unknown one. The bounds are
// inclusive, so a caller that demands at least one may use element 0 without a check, as
// BefehlTripPlot does.
std::vector<std::string> Argumente::positionen(std::size_t mindestens, std::size_t hoechstens,
                                               std::string_view was)
{
    std::vector<std::string> p;
    for (std::size_t i = 0; i < argumente_.size(); ++i) {
        if (genommen_[i])
            continue;
        // Only words before the separator are tested, so "-- -fahrt.qxw" names a file that begins
        // with a dash.
        if (i < ende_ && istOption(argumente_[i]))
            throw Bedienfehler(befehl_ + ": unbekannte Option " + argumente_[i]);
        p.push_back(argumente_[i]);
    }
    if (p.size() < mindestens)
        throw Bedienfehler(befehl_ + " braucht " + std::string(was));
    // p[hoechstens] is the first word too many and exists because the size is larger: with a limit
    // of 1 and the words a and b, the message names b.
    if (p.size() > hoechstens)
        throw Bedienfehler(befehl_ + ": zu viele Argumente ab \"" + p[hoechstens] + "\"");
    return p;
}

// Tells a device path from a COM name and fills either geraet or com. The parameter option serves
// the error message only, so that it names the option the text came from.
Portwahl PortwahlAus(std::string_view text, std::string_view option)
{
    Portwahl w;
    w.art = Portwahl::Art::Eine;
    w.anzeige = std::string(text);
    const bool pfad = text.find('/') != std::string_view::npos || text.find('\\') != std::string_view::npos;
    if (pfad) {
        w.geraet = std::string(text);
        return w;
    }
    // Only ASCII letters are raised, independent of the locale, so "com9" is accepted as "COM9".
    std::string gross(text);
    for (char& c : gross)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    // The number is written out again and compared with the input, so only the plain spelling
    // passes: "COM09" or "COM9x" can equal no "COM" + n. Zero is refused as well.
    const unsigned n = Portzugriff::PortNummerAusText(gross);
    if (gross.rfind("COM", 0) != 0 || n == 0 || gross != "COM" + std::to_string(n))
        throw Bedienfehler(std::string(option) + ": \"" + std::string(text) +
                           "\" ist weder COMn (1 bis 255) noch ein Geraetepfad");
    w.com = n;
    // Messages then show the name in capitals, however it was typed.
    w.anzeige = gross;
    return w;
}

// For handlers that cannot work without a port. Ausfuehren passes the text of --port on unparsed;
// its form is checked here.
Portwahl PortNoetig(const Aufruf& aufruf)
{
    if (!aufruf.port)
        throw Bedienfehler(aufruf.argumente.befehl() + " braucht --port COMn oder --port GERAET");
    return PortwahlAus(*aufruf.port, "--port");
}

// Returns the code so that a handler can report and end in one statement. The text has to be UTF-8
// already; texts of the core go through aufKonsole first.
int Fehlschlag(Aufruf& aufruf, std::string_view text)
{
    aufruf.ausgabe.fehler << "Fehler: " << text << '\n';
    return kFehler;
}

// Returns the text as a complete JSON string, quotation marks included. Bytes from 0x80 up are
// copied unchanged, so the result is valid JSON only if the input is valid UTF-8.
std::string JsonText(std::string_view utf8)
{
    std::string s = "\"";
    for (char c : utf8) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and fall under the
        // test for control characters below.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            s += '\\';
            s += c;
        } else if (c == '\n') {
            s += "\\n";
        } else if (c == '\r') {
            s += "\\r";
        } else if (c == '\t') {
            s += "\\t";
        } else if (u < 0x20) {
            char e[8];
            std::snprintf(e, sizeof e, "\\u%04x", u);
            s += e;
        } else {
            s += c;
        }
    }
    s += '"';
    return s;
}

// --- The run ---

int Ausfuehren(const std::vector<std::string>& argumente, Ausgabe& ausgabe, Statistik* statistik)
{
    Einstellungen einstellungen;
    std::optional<std::string> port;
    std::optional<std::string> besuche;
    // The first word not yet consumed. It moves on through the options, the command's one or two
    // words and then marks the start of the rest.
    std::size_t i = 0;
    // The handler runs inside this block too, so what it throws gets a message and an exit code
    // here.
    try {
        // Options before the command.
        for (; i < argumente.size() && istOption(argumente[i]); ++i) {
            const std::string& a = argumente[i];
            if (a == "-h" || a == "--help") {
                ausgabe.aus << kUebersicht;
                return kErfolg;
            }
            if (a == "--version") {
                ausgabe.aus << "qxr-tool " << kBedienprogrammVersion << '\n';
                return kErfolg;
            }
            if (a == "-q" || a == "--quiet") {
                einstellungen.still = true;
            } else if (a == "-v" || a == "--verbose") {
                einstellungen.ausfuehrlich = true;
            } else if (a == "--port") {
                if (i + 1 >= argumente.size())
                    throw Bedienfehler("--port braucht einen Wert");
                port = argumente[++i];
            } else if (a.rfind("--port=", 0) == 0) {
                // 7 is the length of "--port=", and 12 below that of "--visit-dir=".
                port = a.substr(7);
            } else if (a == "--visit-dir") {
                if (i + 1 >= argumente.size())
                    throw Bedienfehler("--visit-dir braucht einen Wert");
                besuche = argumente[++i];
            } else if (a.rfind("--visit-dir=", 0) == 0) {
                besuche = a.substr(12);
            } else {
                throw Bedienfehler("unbekannte Option " + a);
            }
        }
        if (i >= argumente.size())
            throw Bedienfehler("BEFEHL fehlt (qxr-tool --help)");

        // The command: one word, or two for params, trip and events.
        std::string name = argumente[i++];
        // These three words are never commands by themselves. A two-word command with another
        // first word has to be added here, otherwise only its first word would be looked up.
        if (name == "params" || name == "trip" || name == "events") {
            if (i >= argumente.size() || istOption(argumente[i])) {
                // Just the one word after the group is examined: "trip --help" gives help, "trip
                // -q --help" reports a missing subcommand.
                if (i < argumente.size() && hilfeGefragt({argumente[i]})) {
                    // The blank added to the name limits the match to this group's two-word
                    // commands.
                    for (const Befehl& b : kBefehle)
                        if (b.name.rfind(name + " ", 0) == 0)
                            ausgabe.aus << b.hilfe << '\n';
                    return kErfolg;
                }
                throw Bedienfehler(name + ": Unterbefehl fehlt (qxr-tool " + name + " --help)");
            }
            name += " " + argumente[i++];
        }
        const Befehl* befehl = nullptr;
        for (const Befehl& b : kBefehle)
            if (b.name == name)
                befehl = &b;
        if (!befehl)
            throw Bedienfehler("unbekannter Befehl \"" + name + "\" (qxr-tool --help)");

        std::vector<std::string> rest(argumente.begin() + static_cast<long>(i), argumente.end());
        // Has to come before rest is moved into args, and before options are checked, so that a
        // faulty call can still show its help.
        if (hilfeGefragt(rest)) {
            ausgabe.aus << befehl->hilfe;
            return kErfolg;
        }
        Argumente args(name, std::move(rest));
        // The options of every command may also follow it.
        if (auto p = args.wert("--port"))
            port = *p;
        // As with the port, a value given after the command replaces one given before it.
        if (auto b = args.wert("--visit-dir"))
            besuche = *b;
        // An empty path means that no visit is kept, so an empty value is refused rather than
        // quietly switching the backups off. The test comes before the environment is asked, which
        // therefore cannot cover up the mistake.
        if (besuche && besuche->empty())
            throw Bedienfehler("--visit-dir: leerer Wert");
        // The option goes before the variable, and the variable before the default. A variable
        // that is set but empty counts as not set.
        if (!besuche)
            if (const char* umgebung = std::getenv("QXR_BESUCHE"); umgebung && *umgebung)
                besuche = umgebung;
        // From a u8string the path reads the bytes as UTF-8 on each system; from a std::string
        // Windows would read them in its ANSI code page and garble umlauts.
        if (besuche)
            einstellungen.besuche = std::filesystem::path(std::u8string(besuche->begin(), besuche->end()));
        else
            einstellungen.besuche = BesuchsVorgabe();
        // The switches can only turn something on, so a -q before the command stays in force.
        // Asking here also marks them, and the handler's positionen does not reject them.
        if (args.schalter("--quiet", "-q"))
            einstellungen.still = true;
        if (args.schalter("--verbose", "-v"))
            einstellungen.ausfuehrlich = true;
        // May be null; Sitzung then adds up nothing.
        einstellungen.statistik = statistik;
        Aufruf aufruf{args, ausgabe, einstellungen, port};
        return befehl->ausfuehren(aufruf);
    } catch (const Bedienfehler& f) {
        // Handlers throw this as well, for instance BefehlTripPlot for a --size out of range, so a
        // wrong value gets the same code as an unknown option.
        ausgabe.fehler << "qxr-tool: " << f.what() << '\n';
        return kBedienung;
    } catch (const std::exception& f) {
        // What the system refused (a thread, memory): no command goes on.
        ausgabe.fehler << "Fehler: " << f.what() << '\n';
        return kFehler;
    }
}

} // namespace qxr::werkzeug
