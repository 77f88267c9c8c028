// Commands that talk to an inverter: each runs the terminal core's own
// menu handlers against the port and waits until their state machines end.
#include "Befehle.h"
#include "Geraetearbeit.h"
#include "Pfade.h"
#include "conversion/Zeichensatz.h"
#include "link/Portzugriff.h"
#include "parameters/Rohwerte.h"

#include <chrono>
#include <limits>
#include <map>

namespace qxr::werkzeug {

namespace {

// Only the space character is cut, so tabs stay, and a text made of blanks alone comes back empty.
std::string ohneBlanksAmEnde(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

} // namespace

int BefehlPorts(Aufruf& a)
{
    a.argumente.positionen(0, 0, "");
    Portwahl alle;
    alle.art = Portwahl::Art::Alle;
    Sitzung s(alle, a.ausgabe, a.einstellungen);
    // The session is started but not connected: the port list is all that is wanted here, so no
    // inverter has to answer.
    s.starten();
    int gefunden = 0;
    for (const std::string& item : s.t().ComboBoxPort.Items()) {
        const unsigned n = Portzugriff::PortNummerAusText(item);
        if (n == 0)
            continue; // "OFFLINE"
        std::string name = aufKonsole(item);
        // Pads to at least 7 characters so that the device column lines up: "COM3" gets three
        // blanks, while a longer name keeps its full length.
        name.resize(std::max<std::size_t>(name.size(), 7), ' ');
        a.ausgabe.aus << name << ' ' << s.plattform().portDevice(n) << '\n';
        ++gefunden;
    }
    // An empty list is still a success, and the note goes to the error stream so that the output
    // holds port lines only.
    if (gefunden == 0 && !a.einstellungen.still)
        a.ausgabe.fehler << "Keine Schnittstelle gefunden\n";
    return kErfolg;
}

int BefehlIdentify(Aufruf& a)
{
    const bool json = a.argumente.schalter("--json");
    a.argumente.positionen(0, 0, "");
    Sitzung s(PortNoetig(a), a.ausgabe, a.einstellungen);
    if (!s.verbinden())
        return Fehlschlag(a, s.fehler());
    const auto& zeilen = s.t().System.Lines();
    if (!json) {
        for (const std::string& z : zeilen)
            a.ausgabe.aus << aufKonsole(z) << '\n';
        return kErfolg;
    }
    // One key per line: the label before the first ":", the text after it.
    a.ausgabe.aus << "{\n";
    for (std::size_t i = 0; i < zeilen.size(); ++i) {
        const std::string z = aufKonsole(zeilen[i]);
        // Only the first colon splits, so the text may hold more of them: "Zeit: 12:30" gives the
        // key "Zeit" and the value "12:30".
        const std::size_t doppelpunkt = z.find(':');
        // A line without a colon still needs a key and gets its position counted from 1: the third
        // line becomes "Zeile 3" with its whole text as the value.
        std::string schluessel = doppelpunkt == std::string::npos
                                     ? "Zeile " + std::to_string(i + 1)
                                     : ohneBlanksAmEnde(z.substr(0, doppelpunkt));
        std::string wert = doppelpunkt == std::string::npos ? z : z.substr(doppelpunkt + 1);
        if (!wert.empty() && wert.front() == ' ')
            wert.erase(0, 1);
        // JSON allows no comma after the last pair, hence the look ahead; with no lines at all the
        // braces alone remain a valid object.
        a.ausgabe.aus << "  " << JsonText(schluessel) << ": " << JsonText(ohneBlanksAmEnde(wert))
                      << (i + 1 < zeilen.size() ? ",\n" : "\n");
    }
    a.ausgabe.aus << "}\n";
    return kErfolg;
}

int BefehlParamsRead(Aufruf& a)
{
    std::vector<Portwahl> flotte;
    // A fleet run branches off before --output is asked for and before a single port is chosen.
    // The three flags select the parameters, the events and the deleted events.
    if (FlotteGefragt(a.argumente, flotte))
        return FlotteAbrufen(a, flotte, true, false, false);
    const std::filesystem::path ziel = PfadAus(a.argumente.pflicht("--output", "-o", "DATEI.qxp"));
    const auto info = a.argumente.wert("--info");
    a.argumente.positionen(0, 0, "");
    Sitzung s(PortNoetig(a), a.ausgabe, a.einstellungen);
    if (!s.verbinden())
        return Fehlschlag(a, s.fehler());
    // The command line is UTF-8 while the terminal's texts are Windows-1252, so the text is
    // converted on the way in; it has to be set before the file is saved below.
    if (info)
        s.t().Info.SetText(utf8NachCp1252(*info));
    // The order matters: when the read fails, the second call is skipped and no file is written
    // from a partly filled set.
    if (!ParametersatzLesen(s) || !ParameterdateiSchreiben(s, ziel))
        return Fehlschlag(a, s.fehler());
    return kErfolg;
}

int BefehlParamsWrite(Aufruf& a)
{
    const bool markierte = a.argumente.schalter("--marked-only");
    const bool trotzdem = a.argumente.schalter("--force");
    const std::filesystem::path datei =
        PfadAus(a.argumente.positionen(1, 1, "eine Parameterdatei (DATEI.qxp)")[0]);
    const Portwahl port = PortNoetig(a);
    {
        // A file that is no whole parameter file stops before the device is
        // asked anything.
        Einstellungen still = a.einstellungen;
        // The same file is loaded again into the real session further down, so this trial run is
        // kept quiet to avoid saying things twice.
        still.still = true;
        // This session gets a default port choice and is never connected. Its block ends it before
        // the session that talks to the inverter is built.
        Sitzung pruefung(Portwahl{}, a.ausgabe, still);
        pruefung.starten();
        if (!ParameterdateiLaden(pruefung, datei))
            return Fehlschlag(a, pruefung.fehler());
    }
    std::optional<Rohwertsatz> roh;
    // Also done before connecting: a raw word file that is there but not whole ends the command
    // while the inverter is still untouched.
    if (std::string grund; !RohwerteBeiDatei(datei, roh, grund))
        return Fehlschlag(a, grund + "; nichts gesendet");
    Sitzung s(port, a.ausgabe, a.einstellungen);
    if (!s.verbinden())
        return Fehlschlag(a, s.fehler());
    Terminal& t = s.t();
    // The file into this session's memo, from which its lines are taken.
    if (!ParameterdateiLaden(s, datei))
        return Fehlschlag(a, s.fehler());
    // The file's type is looked for in its device section only, the inverter's on the whole page,
    // which is why the last argument differs.
    const std::string dateiTyp = GeraetetypAusZeilen(t.Parameter2.Lines(), true);
    const std::string geraetTyp = GeraetetypAusZeilen(t.System.Lines(), false);
    // A type missing on either side proves no mismatch, so the write is refused only when both are
    // known and differ. The comparison is exact, apart from the trailing blanks already cut.
    if (!trotzdem && !dateiTyp.empty() && !geraetTyp.empty() && dateiTyp != geraetTyp)
        return Fehlschlag(a, "Geraetetyp der Datei (" + aufKonsole(dateiTyp) +
                                 ") passt nicht zum Umrichter (" + aufKonsole(geraetTyp) +
                                 "); nichts gesendet (--force sendet trotzdem)");

    // The device's own set, so that the lines change values only.
    if (!ParametersatzLesen(s))
        return Fehlschlag(a, s.fehler());
    // This copy has to be taken after the read and before the file's lines go into the grid. Taken
    // later, it would hold the file's words, and the comparison below would never find a
    // difference.
    const Worte geraet = WorteDesSatzes(t.Parameter);
    // The same switch is used twice: here for the lines taken from the file, and in
    // ParametersatzSenden() for the rows sent.
    if (markierte)
        t.MenuItem_DatenSelUbnClick();
    else
        t.MenuItem_DatenUebernehmenClick();
    // With the raw words at hand the grid gets the exact values and needs no warning. Without
    // them, rows whose text cannot carry the inverter's word are named, and the write goes on all
    // the same.
    if (roh)
        RohwerteHinterlegen(t.Parameter, *roh);
    else
        for (const std::string& z : NichtGetrageneWorte(t.Parameter, geraet))
            if (!a.einstellungen.still)
                a.ausgabe.fehler << "Warnung: " << aufKonsole(z) << '\n';
    if (!ParametersatzSenden(s, markierte))
        return Fehlschlag(a, s.fehler());
    return kErfolg;
}

int BefehlTripFetch(Aufruf& a)
{
    const std::filesystem::path ziel = PfadAus(a.argumente.pflicht("--output", "-o", "DATEI.qxw"));
    a.argumente.positionen(0, 0, "");
    Sitzung s(PortNoetig(a), a.ausgabe, a.einstellungen);
    if (!s.verbinden())
        return Fehlschlag(a, s.fehler());
    // A recording that may be cut is kept all the same, and said to be so.
    const bool ganz = MessdatenAbrufen(s);
    // MessdatenAbrufen() returns false for a cut recording as well as for a plain failure; this
    // flag tells the two apart, and only the cut one goes on to be saved.
    const bool abgeschnitten = s.t().Aufzeichnung.AbrufAbgeschnitten;
    if (!ganz && !abgeschnitten)
        return Fehlschlag(a, s.fehler());
    // Copied now because saving the file checks for failures again and may replace the session's
    // error text.
    const std::string warnung = s.fehler();
    if (!FahrtdateiSchreiben(s, ziel))
        return Fehlschlag(a, s.fehler());
    if (abgeschnitten) {
        a.ausgabe.fehler << "Warnung: " << warnung
                         << " Gespeichert als unvollstaendige Aufzeichnung: " << PfadText(ziel) << '\n';
        // The file exists, but the exit code still reports a failure so that a calling script does
        // not take the recording for a whole one.
        return kFehler;
    }
    return kErfolg;
}

int BefehlEventsRead(Aufruf& a)
{
    const bool geloeschte = a.argumente.schalter("--deleted");
    std::vector<Portwahl> flotte;
    if (FlotteGefragt(a.argumente, flotte))
        return FlotteAbrufen(a, flotte, false, true, geloeschte);
    const std::filesystem::path ziel = PfadAus(a.argumente.pflicht("--output", "-o", "DATEI.qxe"));
    a.argumente.positionen(0, 0, "");
    Sitzung s(PortNoetig(a), a.ausgabe, a.einstellungen);
    // The chain stops at the first step that fails, so nothing is saved after a failed read and
    // fehler() belongs to that step.
    if (!s.verbinden() || !EreignisseLesen(s, geloeschte) || !EreignisdateiSchreiben(s, ziel))
        return Fehlschlag(a, s.fehler());
    return kErfolg;
}

int BefehlEventsClear(Aufruf& a)
{
    const bool trotzdem = a.argumente.schalter("--force");
    a.argumente.positionen(0, 0, "");
    Sitzung s(PortNoetig(a), a.ausgabe, a.einstellungen);
    if (!s.verbinden())
        return Fehlschlag(a, s.fehler());
    Terminal& t = s.t();
    // The log is read and kept in the visit folder first; --force is the
    // second yes the window asks for when that fails.
    t.Besuch.LoeschenOhneSicherung = trotzdem;
    // The mark must come before the click: letzteSeitMarke() below must see what the click brought
    // and not a message left over from connecting.
    s.markieren();
    t.MenuItem_EreignlogLoeschenClick();
    // The click only sets the query going; its state machine needs this loop to advance, and the
    // time limit ends the wait if the inverter falls silent.
    s.laufenBis([&] { return !t.EreignisAbfrage.Laeuft(); }, Sitzung::kHoechstensMs);
    // This refusal is looked for ahead of the general failure check so that the hint about --force
    // can be added. Searching at position 0 makes it a prefix test, so the reason that follows in
    // the message may vary.
    for (const Meldungseintrag& m : s.meldungen().verlauf)
        if (m.text.rfind("Ereignislog nicht geloescht", 0) == 0)
            return Fehlschlag(a, aufKonsole(m.text) + " (--force loescht trotzdem)");
    if (s.fehlerUebernehmen())
        return Fehlschlag(a, s.fehler());
    // Success needs the exact confirmation as the last message; a timeout without one, or a
    // different text, ends in failure.
    const auto m = s.letzteSeitMarke();
    if (!m || m->text != "Ereignisspeicher geloescht!")
        return Fehlschlag(a, "Keine Antwort vom Umrichter");
    return kErfolg;
}

} // namespace qxr::werkzeug

namespace qxr::werkzeug {

namespace {

// The trip files in a folder with the time each was last written.
std::map<std::filesystem::path, std::filesystem::file_time_type>
fahrtdateien(const std::filesystem::path& ordner)
{
    std::map<std::filesystem::path, std::filesystem::file_time_type> dateien;
    // With an error code the iterator does not throw on a missing or unreadable folder, and the
    // map simply stays empty.
    std::error_code fehler;
    for (const auto& e : std::filesystem::directory_iterator(ordner, fehler)) {
        std::error_code f;
        // The ending is compared exactly, so a file ending in ".QXW" is not counted.
        if (e.is_regular_file(f) && e.path().extension() == ".qxw")
            dateien[e.path()] = e.last_write_time(f);
    }
    return dateien;
}

// Returns a duration above 0 and up to 366 days, or throws a usage error. "1.5" is accepted; "10s"
// is refused because the number ends after 2 of its 3 characters.
double sekundenAus(const std::string& text)
{
    std::size_t ende = 0;
    double s = 0;
    try {
        s = std::stod(text, &ende);
    } catch (const std::exception&) {
        ende = 0;
    }
    // An empty text passes the length test, as 0 equals 0, but fails on the value 0. Writing the
    // test as !(s > 0) also refuses "nan", which compares false with everything.
    if (ende != text.size() || !(s > 0) || s > 366.0 * 24 * 3600)
        throw Bedienfehler("--for: \"" + text + "\" ist keine Dauer in Sekunden");
    return s;
}

} // namespace

int BefehlTripRecord(Aufruf& a)
{
    const std::filesystem::path ordner = PfadAus(a.argumente.pflicht("--dir", "", "ORDNER"));
    const bool nurFehler = a.argumente.schalter("--faulty-only");
    const auto dauer = a.argumente.wert("--for");
    // Zero means no time limit here. sekundenAus() never returns 0, so a given duration cannot
    // turn into an endless run by accident.
    const double sekunden = dauer ? sekundenAus(*dauer) : 0;
    a.argumente.positionen(0, 0, "");
    Sitzung s(PortNoetig(a), a.ausgabe, a.einstellungen);
    if (!s.verbinden())
        return Fehlschlag(a, s.fehler());
    Terminal& t = s.t();
    Fahrtaufzeichnung& aufz = t.Aufzeichnung;

    // Names and times from before the recording, to be compared with those after it: files from
    // earlier runs are left out, while one overwritten under its old name is still listed.
    const auto vorher = fahrtdateien(ordner);
    Fahrtenauswahl auswahl;
    auswahl.verzeichnis = ordner;
    auswahl.alleFahrten = !nurFehler;
    // The answers for the recording dialog are laid down in advance; the menu click further down
    // then uses the folder and the choice of trips from here.
    s.aufzeichnung().auswahl = auswahl;
    int fahrten = 0;
    // Called while the menu click below is still running, so the locals captured by reference are
    // alive for as long as the loop needs them.
    s.aufzeichnung().waehrend = [&] {
        // The recording dialog stays open for the time asked, or until
        // Ctrl+C; the timers and the receive loop run meanwhile.
        unterbrechungAbfangen();
        s.fortschritt().start("Fahrten automatisch aufzeichnen", 0, "Fahrten");
        const auto beginn = std::chrono::steady_clock::now();
        bool fahrt = aufz.FahrtAktiv;
        s.laufenBis(
            [&] {
                // A trip is counted when it ends, on the change from active to inactive. One
                // already under way at the start counts once it ends; one still active when the
                // loop stops is not in this number.
                if (fahrt && !aufz.FahrtAktiv)
                    s.fortschritt().stand(++fahrten);
                fahrt = aufz.FahrtAktiv;
                // Checked on each pass of the loop; without --for only Ctrl+C counts here. The
                // steady clock keeps the duration right even if the system time is set meanwhile.
                return unterbrochen() ||
                       (sekunden > 0 &&
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - beginn).count() >=
                            sekunden);
            },
            sekunden > 0 ? static_cast<int>(sekunden * 1000) + 1000 : std::numeric_limits<int>::max());
        s.fortschritt().ende();
    };
    s.markieren();
    t.MenuItem_MesswerteAutoSpeichernClick();
    // Files that could not be written were reported; the recording went on.
    const auto fehler = s.fehlerSeitMarke();

    const auto nachher = fahrtdateien(ordner);
    int neu = 0;
    for (const auto& [pfad, zeit] : nachher) {
        const auto alt = vorher.find(pfad);
        // New name or changed time: either one marks a file as written during this run.
        if (alt == vorher.end() || alt->second != zeit) {
            a.ausgabe.aus << PfadText(pfad) << '\n';
            ++neu;
        }
    }
    // Tested only after the list is printed, so the trips that were saved are still named when
    // another one failed.
    if (fehler)
        return Fehlschlag(a, aufKonsole(fehler->text));
    if (!a.einstellungen.still)
        a.ausgabe.fehler << neu << (neu == 1 ? " Fahrt" : " Fahrten") << " aufgezeichnet\n";
    return kErfolg;
}

} // namespace qxr::werkzeug
