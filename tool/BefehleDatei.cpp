// Commands on files, and the comparison of parameter sets: a terminal core
// without a port reads the files with its own open commands.
#include "Befehle.h"
#include "Geraetearbeit.h"
#include "Pfade.h"
#include "dictionary/CodeTexte.h"
#include "eventlog/Ereignisanzeige.h"
#include "measurement/MesswertCsv.h"
#include "parameters/ParameterDatei.h"
#include "parameters/Parametersatz.h"

#include <algorithm>
#include <array>

namespace qxr::werkzeug {

namespace {

// The empty port choice for sessions that only work on files and are started without connecting.
Portwahl keinPort()
{
    return Portwahl{};
}

// Strips spaces at both ends, but no tabs or line ends. Only the view shrinks; the text is copied
// once at the end, and a text of blanks gives an empty string.
std::string ohneBlanks(std::string_view text)
{
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    return std::string(text);
}

// Left-aligned in a column of n characters (counted as characters, not
// bytes of UTF-8).
std::string spalte(const std::string& utf8, std::size_t n)
{
    // Continuation bytes of UTF-8 have the form 10xxxxxx and are left out, so "ü" with its two
    // bytes counts as one. A text that fills the column still gets one blank: 5 characters in a
    // column of 5 give 6.
    std::size_t zeichen = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80)
            ++zeichen;
    return zeichen >= n ? utf8 + " " : utf8 + std::string(n - zeichen, ' ');
}

// --- params diff ---

// One parameter as a set holds it: the row's texts and the word of its
// value under the row's attribute.
struct Zeile {
    bool vorhanden = false; // the row was filled (read, or taken over from a line)
    std::string name, wert, einheit;
    Ergebnis<uint16_t> wort;
};
using Satz = std::array<Zeile, par::kAnzahl>;

// Copies the grid into plain values, because satzHolen destroys the session and its grid on
// return. Grid row r becomes index r - 1, and this index from 0 is the number that params diff
// prints.
Satz satzAus(const Parametersatz& p)
{
    Satz satz;
    const StringGrid& g = p.StringGrid_Par;
    for (int r = 1; r <= par::kAnzahl; ++r) {
        Zeile& z = satz[static_cast<std::size_t>(r - 1)];
        // Attribute or value must hold something; a row with just a name or a unit counts as
        // absent and is left out of the comparison.
        z.vorhanden = !g.Cells(par::kAttribut, r).empty() || !g.Cells(par::kWert, r).empty();
        z.name = aufKonsole(ohneBlanks(g.Cells(par::kName, r)));
        z.wert = aufKonsole(g.Cells(par::kWert, r));
        z.einheit = aufKonsole(ohneBlanks(g.Cells(par::kEinheit, r)));
        z.wort = p.ZellenWert(par::kWert, r);
    }
    return satz;
}

// A set from a file ("Parameter aus Datei lesen", then "Alle Daten aus
// Datei uebernehmen" into an empty grid) or from the inverter.
bool satzHolen(Aufruf& a, const std::string& quelle, Satz& satz, std::string& fehler)
{
    // The word "device" is reserved for the inverter. A file of that name can still be given as
    // "./device".
    if (quelle == "device") {
        Sitzung s(PortNoetig(a), a.ausgabe, a.einstellungen);
        if (!s.verbinden() || !ParametersatzLesen(s)) {
            fehler = s.fehler();
            return false;
        }
        satz = satzAus(s.t().Parameter);
        return true;
    }
    Einstellungen still = a.einstellungen;
    // Only the session for a file is silenced; reading from the device keeps the caller's
    // settings.
    still.still = true;
    Sitzung s(keinPort(), a.ausgabe, still);
    s.starten();
    if (!ParameterdateiLaden(s, PfadAus(quelle))) {
        fehler = s.fehler();
        return false;
    }
    s.t().MenuItem_DatenUebernehmenClick();
    satz = satzAus(s.t().Parameter);
    return true;
}

// Equal when both words are the same, or neither value is a number (a
// parameter the inverter does not show). A parameter only one side holds
// (a file of a few lines) is not compared.
bool gleich(const Zeile& x, const Zeile& y)
{
    if (!x.vorhanden || !y.vorhanden)
        return true;
    // A number against a value that is none counts as different. After this line both flags agree,
    // so testing x alone is enough.
    if (x.wort.ok != y.wort.ok)
        return false;
    return !x.wort.ok || x.wort.wert == y.wort.wert;
}

} // namespace

// Differences end with kFehler, the same code as a failed read, so a caller learns from the exit
// code only whether the sets were read and found equal.
int BefehlParamsDiff(Aufruf& a)
{
    const bool json = a.argumente.schalter("--json");
    const auto quellen = a.argumente.positionen(2, 2, "zwei Parametersaetze A B (Datei oder 'device')");
    // Called only for its check: a missing port is bad usage before either source is read.
    // satzHolen asks for the port again when it needs it.
    if (quellen[0] == "device" || quellen[1] == "device")
        PortNoetig(a);
    Satz satzA, satzB;
    std::string fehler;
    // A is finished before B begins, so the two sessions never exist at the same time; with
    // "device" twice, the inverter is read twice in turn.
    if (!satzHolen(a, quellen[0], satzA, fehler) || !satzHolen(a, quellen[1], satzB, fehler))
        return Fehlschlag(a, fehler);

    std::vector<int> anders;
    for (int n = 0; n < par::kAnzahl; ++n)
        if (!gleich(satzA[static_cast<std::size_t>(n)], satzB[static_cast<std::size_t>(n)]))
            anders.push_back(n);

    std::ostream& aus = a.ausgabe.aus;
    // Rows in anders are present on both sides, since gleich passes over the others. B's name is
    // therefore used only where A's is empty, and the unit follows the same rule.
    const auto name = [&](int n) {
        const Zeile& x = satzA[static_cast<std::size_t>(n)];
        return x.vorhanden && !x.name.empty() ? x.name : satzB[static_cast<std::size_t>(n)].name;
    };
    const auto einheit = [&](int n) {
        const Zeile& x = satzA[static_cast<std::size_t>(n)];
        return x.vorhanden && !x.einheit.empty() ? x.einheit : satzB[static_cast<std::size_t>(n)].einheit;
    };
    if (json) {
        aus << "{\n  \"a\": " << JsonText(quellen[0]) << ",\n  \"b\": " << JsonText(quellen[1])
            << ",\n  \"gleich\": " << (anders.empty() ? "true" : "false") << ",\n  \"unterschiede\": [";
        for (std::size_t i = 0; i < anders.size(); ++i) {
            const int n = anders[i];
            aus << (i ? ",\n" : "\n") << "    {\"nummer\": " << n << ", \"name\": " << JsonText(name(n))
                << ", \"a\": " << JsonText(satzA[static_cast<std::size_t>(n)].wert)
                << ", \"b\": " << JsonText(satzB[static_cast<std::size_t>(n)].wert)
                << ", \"einheit\": " << JsonText(einheit(n)) << "}";
        }
        // Without differences the bracket closes on the same line, giving an empty array.
        aus << (anders.empty() ? "]\n}\n" : "\n  ]\n}\n");
        return anders.empty() ? kErfolg : kFehler;
    }
    if (anders.empty()) {
        aus << "Keine Unterschiede\n";
        return kErfolg;
    }
    aus << spalte("Nr.", 5) << spalte("Bezeichnung", 17) << spalte("A", 20) << spalte("B", 20) << "Einheit\n";
    for (int n : anders)
        aus << spalte(std::to_string(n), 5) << spalte(name(n), 17)
            << spalte(satzA[static_cast<std::size_t>(n)].wert, 20)
            << spalte(satzB[static_cast<std::size_t>(n)].wert, 20) << einheit(n) << '\n';
    aus << anders.size() << " Parameter unterschiedlich\n";
    return kFehler;
}

int BefehlImport(Aufruf& a)
{
    const std::filesystem::path ziel = PfadAus(a.argumente.pflicht("--output", "-o", "DATEI.qxp"));
    const std::string quelle = a.argumente.positionen(1, 1, "ein qzl-Parameterabbild (DATEI.ap)")[0];
    Sitzung s(keinPort(), a.ausgabe, a.einstellungen);
    s.starten();
    Terminal& t = s.t();
    // The choice of file is laid down before the click, because the import command takes no path
    // itself.
    s.dialoge().waehlt(PfadAus(quelle));
    s.markieren();
    t.MenuItem_ImportClick();
    if (s.fehlerUebernehmen())
        return Fehlschlag(a, quelle + ": " + s.fehler());
    // An import may report no error and still bring no parameter line; in that case no file is
    // written. One such line is enough to go on.
    const auto& zeilen = t.Parameter2.Lines();
    if (std::none_of(zeilen.begin(), zeilen.end(), [](const std::string& z) { return IstParameterzeile(z); }))
        return Fehlschlag(a, quelle + ": Datei ergibt keine Parameterzeile!");

    // The import's lines as the parameter section of a file: read back,
    // they are the lines the import put into Parameter2. No device, no note.
    Memo& m = t.Memo_Temp;
    m.Clear();
    // The order of the tags makes the file's layout: empty device and info sections, then the
    // parameter section, left open for the lines that follow.
    for (std::string_view tag : {kTagGeraet, kTagGeraetEnde, kTagInfo, kTagInfoEnde, kTagParameter})
        m.Add(tag);
    for (const std::string& z : t.Parameter2.Lines())
        m.Add(z);
    m.Add(kTagParameterEnde);
    s.markieren();
    if (!t.MemoTempSpeichern(ziel)) {
        // The save has already failed, so the return value does not matter; the call is there for
        // the text that s.fehler() gives next.
        s.fehlerUebernehmen();
        return Fehlschlag(a, s.fehler());
    }
    return kErfolg;
}

int BefehlTripCsv(Aufruf& a)
{
    const std::filesystem::path ziel = PfadAus(a.argumente.pflicht("--output", "-o", "DATEI.csv"));
    const std::string quelle = a.argumente.positionen(1, 1, "eine Fahrtaufzeichnung (DATEI.qxw)")[0];
    Sitzung s(keinPort(), a.ausgabe, a.einstellungen);
    s.starten();
    // The target is written only after the recording has loaded, so an unreadable source leaves an
    // existing CSV file as it was.
    if (!FahrtdateiLaden(s, PfadAus(quelle)))
        return Fehlschlag(a, s.fehler());
    const DateiGeschrieben d = MesswerteCsvSpeichern(ziel, s.t().Aufzeichnung);
    if (!d.ok)
        return Fehlschlag(a, "Konnte Datei nicht schreiben: " + aufKonsole(d.grund));
    return kErfolg;
}

// Walks through the rows of the loaded log and has the terminal decode each entry as a double
// click would. In JSON the text rows are collected and follow after the entries in an array of
// their own; otherwise they are printed where they stand.
int BefehlEventsShow(Aufruf& a)
{
    const bool json = a.argumente.schalter("--json");
    const std::string quelle = a.argumente.positionen(1, 1, "eine Ereignislog-Datei (DATEI.qxe)")[0];
    Sitzung s(keinPort(), a.ausgabe, a.einstellungen);
    s.starten();
    if (!EreignisdateiLaden(s, PfadAus(quelle)))
        return Fehlschlag(a, s.fehler());
    Terminal& t = s.t();
    Ereignisanzeige& e = t.Ereignisse;
    const StringGrid& g = e.StringGrid_Ereignis;

    // JSON keys: the column titles; the second "Zeit" (the trip time) by
    // its channel name.
    std::vector<std::string> schluessel;
    // Column 0 is left out, so the key of column c is at index c - 1.
    for (int c = 1; c < Ereignisanzeige::kSpalten; ++c) {
        std::string titel = aufKonsole(g.Cells(c, 0));
        if (std::find(schluessel.begin(), schluessel.end(), titel) != schluessel.end()) {
            // Maps the column to its channel: kErsteWortSpalte itself gives eintragwort::Kommando,
            // the next column the channel after it. Keys within an entry would otherwise repeat.
            const int kanal = c - Ereignisanzeige::kErsteWortSpalte + eintragwort::Kommando;
            titel = ohneBlanks(MesswertName[static_cast<std::size_t>(kanal)]);
        }
        schluessel.push_back(titel);
    }

    std::ostream& aus = a.ausgabe.aus;
    std::vector<std::string> texte;
    bool erster = true;
    if (json)
        aus << "{\n  \"eintraege\": [";
    for (int r = 1; r <= e.EreignisAnzahl; ++r) {
        // An empty status cell is what tells a text row from an entry.
        if (g.Cells(Ereignisanzeige::kStatus, r).empty()) {
            // A text row: the device's lines of the file.
            if (!json)
                aus << aufKonsole(g.Cells(Ereignisanzeige::kFehler, r)) << '\n';
            texte.push_back(aufKonsole(g.Cells(Ereignisanzeige::kFehler, r)));
            continue;
        }
        // The handler takes no argument and works on the selected row, so Row has to be set first.
        // The decoded lines are read by reference and belong to this row only until the next pass.
        e.Row = r;
        e.StringGrid_EreignisDblClick();
        const auto& zeilen = t.EreignisDekodiert.Lines();
        if (!json) {
            aus << "\nEreignis: " << r << '\n';
            for (const std::string& z : zeilen)
                aus << aufKonsole(z) << '\n';
            continue;
        }
        // The comma depends on erster and not on r, since text rows write nothing here: with text
        // in rows 1 and 2, the entry in row 3 is the first and gets none.
        aus << (erster ? "\n" : ",\n") << "    {\"zeile\": " << r;
        erster = false;
        for (int c = 1; c < Ereignisanzeige::kSpalten; ++c)
            aus << ", " << JsonText(schluessel[static_cast<std::size_t>(c - 1)]) << ": "
                << JsonText(aufKonsole(ohneBlanks(g.Cells(c, r))));
        aus << ", \"dekodiert\": [";
        for (std::size_t i = 0; i < zeilen.size(); ++i)
            aus << (i ? ", " : "") << JsonText(aufKonsole(zeilen[i]));
        aus << "]}";
    }
    if (json) {
        // If erster is still true, no entry was written and the array closes at once.
        aus << (erster ? "],\n" : "\n  ],\n") << "  \"texte\": [";
        for (std::size_t i = 0; i < texte.size(); ++i)
            aus << (i ? ", " : "") << JsonText(texte[i]);
        aus << "]\n}\n";
    }
    return kErfolg;
}

} // namespace qxr::werkzeug
