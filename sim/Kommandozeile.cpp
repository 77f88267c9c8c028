/*
 * Turns the program's argument list into a filled option structure, or into a German error text
 * for the first argument that does not fit. Three tables in werteAus cover switches, bounded
 * integers and texts; options with a format of their own go through a chain of branches. The small
 * parsers before it check the whole input and report failure by returning false, and werteAus then
 * words the message. Results go straight into the caller's structure while the loop runs, so after
 * a failure the options read earlier stay set, and a repeated option keeps its last value.
 */
#include "Kommandozeile.h"

#include <charconv>
#include <functional>
#include <map>

namespace qxr::sim {

namespace {

// Accepts a decimal number only if it fills the whole string. from_chars takes a minus sign but no
// plus sign and no leading blanks. The content of wert counts only when true is returned: "12a"
// stores 12 and still fails.
bool zahl(std::string_view s, long long& wert)
{
    if (s.empty())
        return false;
    auto [ende, ec] = std::from_chars(s.data(), s.data() + s.size(), wert);
    // ec catches text without digits and numbers too large for long long; the end pointer catches
    // trailing characters.
    return ec == std::errc() && ende == s.data() + s.size();
}

// Gives the value of one hexadecimal digit in either case, so 'b' and 'B' both give 11. On any
// other character w is left unset, and callers must not read it.
bool hexziffer(char c, int& w)
{
    if (c >= '0' && c <= '9')
        w = c - '0';
    else if (c >= 'a' && c <= 'f')
        w = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        w = c - 'A' + 10;
    else
        return false;
    return true;
}

// "01.72": two digits, a point, two digits.
bool versionOk(std::string_view v)
{
    // The length test in the return line runs first, so the five index accesses stay inside the
    // string. Only the form counts: "99.99" passes as well.
    auto d = [](char c) { return c >= '0' && c <= '9'; };
    return v.size() == 5 && d(v[0]) && d(v[1]) && v[2] == '.' && d(v[3]) && d(v[4]);
}

// Reads a date from fixed columns, which is why the length and the separators are checked before
// the parts are cut out. d is written only after every check has passed, so a rejected date leaves
// the caller's value as it was.
bool datumLesen(std::string_view s, Datum& d)
{
    // YYYY-MM-DD hh:mm (or with a 'T' between)
    if (s.size() != 16 || s[4] != '-' || s[7] != '-' || (s[10] != ' ' && s[10] != 'T') || s[13] != ':')
        return false;
    // The parts are read in base 10, so a leading zero does no harm: in "2013-05-17 08:15" the
    // columns from 5 give "05" and mo becomes 5, and "08" gives 8.
    long long j, mo, t, h, mi;
    if (!zahl(s.substr(0, 4), j) || !zahl(s.substr(5, 2), mo) || !zahl(s.substr(8, 2), t) ||
        !zahl(s.substr(11, 2), h) || !zahl(s.substr(14, 2), mi))
        return false;
    // The event log stores the year in four bits from 2008 on.
    if (j < 2008 || j > 2023 || mo < 1 || mo > 12 || t < 1 || t > 31 || h > 23 || mi > 59)
        return false;
    d = {static_cast<int>(j), static_cast<int>(mo), static_cast<int>(t), static_cast<int>(h),
         static_cast<int>(mi)};
    return true;
}

} // namespace

// Decodes the escapes a text option may contain: two backslashes stand for one, and \xHH for the
// byte with that value. Everything else is copied unchanged. When it returns false, bytes holds
// what was decoded before the bad escape.
bool entschluessele(std::string_view text, std::string& bytes)
{
    bytes.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes.push_back(text[i]);
            continue;
        }
        // Both backslashes are consumed here, so the text \\x41 gives the four characters \x41 and
        // not the letter A.
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            bytes.push_back('\\');
            ++i;
            continue;
        }
        int hi, lo;
        // Needs three more characters after the backslash, so a cut-off \x4 at the end falls
        // through to the failure below. For \x41, hi is 4 and lo is 1, which gives 65; i moves on
        // by 3 and the loop adds the last step.
        if (i + 3 < text.size() && text[i + 1] == 'x' && hexziffer(text[i + 2], hi) &&
            hexziffer(text[i + 3], lo)) {
            bytes.push_back(static_cast<char>(hi * 16 + lo));
            i += 3;
            continue;
        }
        // A backslash that starts neither form is an error, which also covers a single one at the
        // end of the text.
        return false;
    }
    return true;
}

// Works through the arguments from left to right and stops at the first error. fehler is written
// only in that case, so it has meaning only when false is returned.
bool werteAus(const std::vector<std::string>& argumente, Programmoptionen& o, std::string& fehler)
{
    Geraeteoptionen& g = o.geraet;
    Stoerungen& s = o.stoerungen;

    using Schalter = std::function<void()>;
    // Options without a value. The lambdas write through references to o, and --init-permitted and
    // --init-refused set the same field, so the later one on the command line decides.
    const std::map<std::string, Schalter, std::less<>> schalter = {
        {"-v", [&] { o.ausfuehrlich = true; }},
        {"--verbose", [&] { o.ausfuehrlich = true; }},
        {"-h", [&] { o.hilfe = true; }},
        {"--help", [&] { o.hilfe = true; }},
        {"--no-pacing", [&] { g.takt = false; }},
        {"--program-version-bytes", [&] { g.prgVersionAlsText = false; }},
        {"--dsp-text", [&] { g.dspVersionAlsText = true; }},
        {"--init-permitted", [&] { g.initErlaubt = true; }},
        {"--init-refused", [&] { g.initErlaubt = false; }},
        {"--no-trips", [&] { g.fahrten = false; }},
        {"--silent", [&] { s.stumm = true; }},
        {"--writes-only", [&] { s.nurSchreiben = true; }},
    };

    // Target field of a numeric option with its limits, both inclusive. The limits have to fit in
    // int, because the value is narrowed to int after the check.
    struct Zahlwert {
        int* ziel;
        long long min, max;
    };
    // A new integer option needs only a line here: the lookup, the range check and the error text
    // with both limits all work from this table. The help text repeats some of the ranges by hand.
    const std::map<std::string, Zahlwert, std::less<>> zahlen = {
        {"--com", {&o.com, 1, 255}},
        {"--burst-us", {&o.schubUs, 0, 16000}},
        {"--faulty-every", {&g.fehlerfahrtAlle, 0, 1000}},
        {"--floors", {&g.stockwerke, 2, 12}},
        {"--floor-height", {&g.stockwerkHoeheMm, 2000, 5000}},
        {"--events", {&g.ereignisse, 0, 64}},
        {"--deleted-events", {&g.geloeschteEreignisse, 0, 64}},
        {"--response-delay-us", {&g.antwortVerzugUs, 0, 300000}},
        {"--filler-every", {&g.fuellsatzAlle, 0, 100000}},
        {"--drop-every", {&s.verwerfenJedeK, 0, 1000000}},
        {"--bad-checksum-every", {&s.pruefsummeJedeK, 0, 1000000}},
        {"--garbage", {&s.muellBytes, 0, 16}},
        {"--split", {&s.stueckBytes, 0, 81}},
        {"--split-gap", {&s.stueckLueckeMs, 0, 10000}},
        {"--late", {&s.verspaetungMs, 0, 60000}},
        {"--late-max", {&s.verspaetungMaxMs, 0, 60000}},
        {"--mute-from", {&s.stummAbParameter, 0, 127}},
        {"--hangup-after", {&s.auflegenNachAntworten, 0, 1000000}},
        {"--filler-before-every", {&s.fuellsatzVorJederKten, 0, 1000000}},
    };

    // These values pass through entschluessele and may therefore contain arbitrary bytes,
    // including zero.
    const std::map<std::string, std::string*, std::less<>> texte = {
        {"--device-type", &g.geraeteTyp},  {"--device-number", &g.geraeteNr},
        {"--special-number", &g.soNummer}, {"--operator", &g.betreiber},
        {"--installation", &g.anlage},     {"--commission", &g.kommission},
        {"--dsp-id", &g.dspKennung},
    };

    for (size_t i = 0; i < argumente.size(); ++i) {
        std::string name = argumente[i];
        std::string wert;
        bool mitWert = false;
        // Splits --name=value at the first '=', so the value itself may contain more of them. Only
        // names with two dashes are split: "-v=1" stays whole and is reported as an unknown
        // option.
        if (const auto gleich = name.find('='); name.rfind("--", 0) == 0 && gleich != std::string::npos) {
            wert = name.substr(gleich + 1);
            name.resize(gleich);
            mitWert = true;
        }
        if (auto it = schalter.find(name); it != schalter.end()) {
            // "--silent=1" is refused here instead of being taken as the plain switch.
            if (mitWert) {
                fehler = "Option " + name + " erwartet keinen Wert";
                return false;
            }
            it->second();
            continue;
        }
        // Checked before a value is fetched, so a misspelt option at the end of the line is
        // reported as unknown and not as lacking a value. Each name in this list needs its branch
        // below; without one, its value would be consumed and dropped without a message.
        const bool bekannt =
            zahlen.count(name) || texte.count(name) || name == "--ports-dir" || name == "--program-version" ||
            name == "--dsp-version" || name == "--ee-version" || name == "--date" || name == "--seed" ||
            name == "--idle-ms" || name == "--recording-pause" || name == "--state-file" || name == "--trace";
        if (!bekannt) {
            fehler = "Unbekannte Option: " + name;
            return false;
        }
        if (!mitWert) {
            if (i + 1 >= argumente.size()) {
                fehler = "Option " + name + " erwartet einen Wert";
                return false;
            }
            // Takes the next argument whatever it looks like, and the advanced i keeps the loop
            // from reading it again as an option. "--com --verbose" therefore fails as a bad
            // number.
            wert = argumente[++i];
        }
        if (auto it = zahlen.find(name); it != zahlen.end()) {
            long long w;
            // w is compared only after zahl has succeeded, since it has no initial value.
            if (!zahl(wert, w) || w < it->second.min || w > it->second.max) {
                fehler = "Option " + name + " erwartet eine Zahl von " + std::to_string(it->second.min) +
                         " bis " + std::to_string(it->second.max);
                return false;
            }
            *it->second.ziel = static_cast<int>(w);
        } else if (auto tx = texte.find(name); tx != texte.end()) {
            // Decodes directly into the option's field, so a bad escape leaves the part before it
            // there.
            if (!entschluessele(wert, *tx->second)) {
                fehler = "Option " + name + ": ungueltige Zeichenfolge (\\xHH oder \\\\ erwartet)";
                return false;
            }
        } else if (name == "--ports-dir") {
            // An empty value can come from "--ports-dir=". Whether the directory exists is not
            // checked here.
            if (wert.empty()) {
                fehler = "Option --ports-dir erwartet ein Verzeichnis";
                return false;
            }
            o.portsDir = wert;
        } else if (name == "--state-file" || name == "--trace") {
            if (wert.empty()) {
                fehler = "Option " + name + " erwartet einen Dateinamen";
                return false;
            }
            (name == "--state-file" ? o.zustandDatei : o.protokollDatei) = wert;
        } else if (name == "--program-version" || name == "--dsp-version") {
            if (!versionOk(wert)) {
                fehler = "Option " + name + " erwartet die Form 01.72";
                return false;
            }
            (name == "--program-version" ? g.prgVersion : g.dspVersion) = wert;
        } else if (name == "--ee-version") {
            // four bytes in hexadecimal, e.g. 03:01.20:07
            int teile[8];
            size_t k = 0;
            // The length must be tested before the loop: 11 characters are 8 digits and 3
            // separators, so k never runs past the end of teile.
            bool ok = wert.size() == 11;
            for (size_t p = 0; ok && p < wert.size(); ++p) {
                // Positions 2, 5 and 8 hold separators, and either character is accepted at each
                // of them.
                if (p % 3 == 2)
                    ok = wert[p] == ':' || wert[p] == '.';
                else
                    ok = hexziffer(wert[p], teile[k++]);
            }
            if (!ok) {
                fehler = "Option --ee-version erwartet vier Bytes hexadezimal, z.B. 03:01.20:07";
                return false;
            }
            // Joins the digits in pairs: 03:01.20:07 fills teile with 0,3,0,1,2,0,0,7 and gives
            // the bytes 3, 1, 32 and 7.
            for (size_t b = 0; b < 4; ++b)
                g.eeVersion[b] = static_cast<uint8_t>(teile[2 * b] * 16 + teile[2 * b + 1]);
        } else if (name == "--date") {
            if (!datumLesen(wert, g.startDatum)) {
                fehler = "Option --date erwartet JJJJ-MM-TT hh:mm zwischen 2008 und 2023";
                return false;
            }
        } else if (name == "--seed") {
            long long w;
            // The upper limit is the largest 32-bit value, so the cast below loses nothing. It
            // would not fit in int, which is why the seed is not in the number table.
            if (!zahl(wert, w) || w < 0 || w > 0xFFFFFFFFll) {
                fehler = "Option --seed erwartet eine Zahl von 0 bis 4294967295";
                return false;
            }
            g.seed = static_cast<uint32_t>(w);
        } else if (name == "--idle-ms") {
            const auto doppelpunkt = wert.find(':');
            long long lo, hi;
            // The test for a missing colon has to come first. Without it, npos + 1 would wrap to 0
            // and "5000" would be read as 5000:5000. A second colon fails too, because zahl then
            // meets it inside the right-hand part.
            if (doppelpunkt == std::string::npos ||
                !zahl(std::string_view(wert).substr(0, doppelpunkt), lo) ||
                !zahl(std::string_view(wert).substr(doppelpunkt + 1), hi) || lo < 1500 || hi < lo ||
                hi > 3600000) {
                fehler = "Option --idle-ms erwartet MIN:MAX in ms (MIN ab 1500, MAX nicht kleiner)";
                return false;
            }
            // Both limits are stored together once the pair is valid, so the minimum never exceeds
            // the maximum; equal values are allowed.
            g.pauseMinMs = static_cast<int>(lo);
            g.pauseMaxMs = static_cast<int>(hi);
        } else if (name == "--recording-pause") {
            const auto doppelpunkt = wert.find(':');
            long long n, ms;
            // Same form and same order of tests as for --idle-ms, but the two numbers are
            // independent and each has its own range.
            if (doppelpunkt == std::string::npos || !zahl(std::string_view(wert).substr(0, doppelpunkt), n) ||
                !zahl(std::string_view(wert).substr(doppelpunkt + 1), ms) || n < 1 || n > 100000 || ms < 1 ||
                ms > 60000) {
                fehler = "Option --recording-pause erwartet N:MS (N von 1 bis 100000, MS von 1 bis 60000)";
                return false;
            }
            s.aufzeichnungPauseNach = static_cast<int>(n);
            s.aufzeichnungPauseMs = static_cast<int>(ms);
        }
    }
    return true;
}

std::string hilfetext()
{
    return R"(Aufruf: qxr-sim [Optionen]

Simulierter Umrichter an einem Pseudo-Terminal. Das Programm meldet sich als
COMn im Port-Verzeichnis des Terminals an und laeuft, bis es unterbrochen wird.
Sobald es bereit ist, schreibt es eine Zeile
  bereit COMn <Geraetepfad> <Link>
auf die Standardausgabe.

Anschluss:
  --com N                  COM-Nummer (1..255), Vorgabe 9
  --ports-dir DIR          Port-Verzeichnis (Vorgabe: $XDG_CONFIG_HOME/qxr-terminal/ports
                           bzw. ~/.config/qxr-terminal/ports)
  -v, --verbose            Anfragen und Antworten hexadezimal auf stderr
  --no-pacing              Antworten ohne Leitungstakt (sonst 11520 Bytes/s)
  --response-delay-us N    Bearbeitungszeit vor jeder Antwort
  --burst-us N             Bytes gebuendelt ans Pseudo-Terminal, hoechstens alle N us
                           (0..16000, wie ein USB-Adapter), Vorgabe 0: Byte fuer Byte

Geraet (Texte duerfen \xHH und \\ enthalten):
  --device-type TEXT       Geraetetyp
  --program-version 01.72  Programmversion; bis 01.66 ein Geraet der aelteren Art
  --program-version-bytes  Programmversion in Byteform statt als Text
  --dsp-version 02.15      DSP-Version
  --dsp-id XY              DSP-Kennung (zwei Zeichen, Byteform)
  --dsp-text               DSP-Version als Text statt in Byteform
  --ee-version 03:01.20:07 EEPROM-Version
  --device-number TEXT     Geraete-Nr
  --special-number TEXT    So-Nummer
  --operator TEXT          Betreiber
  --installation TEXT      Anlage
  --commission TEXT        Kommission
  --init-permitted         Initialisierung erlaubt (Vorgabe)
  --init-refused           Initialisierung gesperrt

Aufzug:
  --no-trips               keine Fahrten
  --faulty-every N         jede N-te Fahrt endet mit Fehler (0: nie), Vorgabe 5
  --idle-ms MIN:MAX        Pause zwischen Fahrten, Vorgabe 4000:10000
  --floors N               Stockwerke, Vorgabe 8
  --floor-height MM        Stockwerkshoehe, Vorgabe 3200
  --events N               Ereignis-Eintraege beim Start, Vorgabe 6
  --deleted-events N       davon aeltere, bereits geloeschte, Vorgabe 3
  --date "JJJJ-MM-TT hh:mm" Uhr des Geraets beim Start, Vorgabe 2013-05-17 08:15
  --filler-every N         ein '='-Satz nach jedem N-ten Dauermesswert (0: nie), Vorgabe 50
  --seed N                 Startwert des Zufalls

Stoerungen:
  --drop-every K           jede K-te Antwort entfaellt
  --bad-checksum-every K   jede K-te Antwort mit falscher Pruefsumme
  --garbage N              1..N Muellbytes vor jedem Satz
  --split N                Saetze in Stuecken zu N Bytes ...
  --split-gap MS           ... mit dieser Luecke dazwischen
  --late MS                jede Antwort um MS verspaetet (ueber 333: zu spaet)
  --late-max MS            mit --late: jede Antwort um eine zufaellige Zeit bis MS verspaetet
  --writes-only            --late, --late-max und --mute-from nur fuer Parameterschreiben
  --mute-from N            keine Antwort auf Parameter ab Nummer N
  --hangup-after N         nach N Antworten auflegen (Programm endet)
  --filler-before-every K  ein '='-Satz vor jeder K-ten Antwort
  --silent                 keine Antwort und kein Messwert, auf keine Anfrage
  --recording-pause N:MS   gespeicherte Aufzeichnung: MS ms Pause nach dem N-ten Satz

Fuer Pruefprogramme:
  --state-file DATEI       beim Ende schreiben, was das Geraet haelt (Parameter,
                           Texte, Ereignisspeicher, gespeicherte Aufzeichnung)
  --trace DATEI            das Protokoll von -v in DATEI statt auf stderr
)";
}

} // namespace qxr::sim
