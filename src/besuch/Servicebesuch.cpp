/*
 * Keeps the record of a service visit: a copy of the parameter set before the first change, the
 * event log before it is cleared, a log line for what was done, and the report. VorAenderung and
 * VorEreignisLoeschen receive the action as a callback and decide when, or whether, it runs. The
 * outcome comes back through methods such as ParameterGeschrieben, which hand their entry to
 * eintragen, where the log file is written. Without a base folder the actions run at once and
 * leave no entry.
 */
#include "besuch/Servicebesuch.h"

#include "conversion/Zeichensatz.h"
#include "parameters/ParameterDatei.h"
#include "parameters/ParameterLesen.h"
#include "parameters/Rohwerte.h"
#include "platform/Datei.h"
#include "terminal/Terminal.h"

#include <cstdio>
#include <functional>
#include <system_error>

namespace qxr {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSicherungTitel = "Sicherung vor der Aenderung";
constexpr std::string_view kSicherungFrage =
    "Vor der ersten Aenderung an diesem Umrichter wird sein Parametersatz gelesen und im "
    "Besuchsordner gesichert.\nJetzt lesen und danach die Aenderung senden?";
constexpr std::string_view kSicherungLesen = "Sicherung: Parametersatz wird vor der Aenderung gelesen";
constexpr std::string_view kAbgebrochen =
    "Aenderung abgebrochen: ohne Sicherung des Parametersatzes nichts gesendet";
constexpr std::string_view kNichtGelesen =
    "Parametersatz nicht gesichert (keine Antwort vom Umrichter): nichts geaendert";
constexpr std::string_view kLogTitel = "Ereignislog nicht gesichert";
constexpr std::string_view kDatumsformat = "%04d-%02d-%02d";
// A visit's log grows by a line a change; far below this.
constexpr std::size_t kProtokollMaxBytes = 16u * 1024u * 1024u;

// The counterpart of pfadText. Going through u8string makes the path read the bytes as UTF-8,
// whatever narrow encoding the platform uses.
fs::path pfadAus(std::string_view cp1252)
{
    const std::string utf8 = cp1252NachUtf8(cp1252);
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string pfadText(const fs::path& p)
{
    const std::u8string u = p.u8string();
    return utf8NachCp1252(std::string(u.begin(), u.end()));
}

// The device number as a folder name: without the blanks that fill its
// slot, and without what no file name may hold (a device must not lead the
// files out of the base folder).
std::string geraeteOrdner(std::string_view geraeteNr)
{
    std::string name(OhneBlanksAmEnde(geraeteNr));
    for (char& c : name) {
        // Compared as unsigned, because with a signed char a letter such as 0xFC would be
        // negative, count as a control character and be replaced.
        const auto b = static_cast<unsigned char>(c);
        if (b < ' ' || b == 0x7F || (b >= 0x80 && b <= 0x9F) ||
            std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos)
            c = '_';
    }
    // "." and ".." mean the folder itself and its parent. ".." becomes "__" here, and a name of
    // underscores only is then replaced by kOhneGeraetenummer.
    if (name.find_first_not_of('.') == std::string::npos)
        for (char& c : name)
            c = '_';
    return name.empty() || name.find_first_not_of('_') == std::string::npos ? std::string(kOhneGeraetenummer)
                                                                            : name;
}

// stamm + endung, or with "-2", "-3", ... where that file is there: a
// kept file is never replaced.
std::string freierName(const fs::path& ordner, const std::string& stamm, std::string_view endung)
{
    std::error_code f;
    std::string name = stamm;
    // An error while looking counts as "not there" and ends the search.
    for (int k = 2; fs::exists(ordner / (name + std::string(endung)), f); ++k)
        name = stamm + "-" + std::to_string(k);
    return name;
}

} // namespace

Servicebesuch::Servicebesuch(Terminal& t) : t_(t) {}

bool Servicebesuch::Aktiv() const
{
    Besuchsablage* a = t_.besuchsablage();
    return a && !a->Basisordner().empty();
}

bool Servicebesuch::geraetBekannt() const
{
    // Either one is enough; a device with a type but no number gets the folder kOhneGeraetenummer.
    return !t_.Geraetedaten.GeraeteTyp().empty() || !t_.Geraetedaten.GeraeteNr().empty();
}

fs::path Servicebesuch::Ordner() const
{
    Besuchsablage* a = t_.besuchsablage();
    if (!a)
        return {};
    // The folder is worked out anew at each call from today's date and the present device number.
    // After midnight or with another device it is a different one, which is why protokollLaden and
    // gehaltenesAblegen compare it with the folder they used last.
    const Datum d = t_.plattform().heute();
    char datum[16];
    // data() can serve as a C string here because the view covers a whole literal, which ends in a
    // zero byte.
    std::snprintf(datum, sizeof datum, kDatumsformat.data(), d.jahr % 10000, d.monat % 100, d.tag % 100);
    return a->Basisordner() / pfadAus(geraeteOrdner(t_.Geraetedaten.GeraeteNr())) / datum;
}

namespace {

// The folder with its parents; false with the reason.
bool ordnerMachen(const fs::path& ordner, std::string& grund)
{
    std::error_code f;
    fs::create_directories(ordner, f);
    // create_directories also returns false when the folder is already there, so the error code
    // and the folder itself are checked instead of its return value.
    if (!f && fs::is_directory(ordner, f))
        return true;
    grund = "Besuchsordner kann nicht angelegt werden: " + pfadText(ordner) + ": " +
            (f ? DateiFehlerGrund(f.value()) : std::string("kein Ordner"));
    return false;
}

} // namespace

// Reports a failure itself, in the protocol and as a message, so callers just stop. The path is
// set in either case.
bool Servicebesuch::ordnerAnlegen(fs::path& ordner)
{
    ordner = Ordner();
    std::string grund;
    if (ordnerMachen(ordner, grund))
        return true;
    t_.Protokoll.Add(grund);
    t_.Meldung("Fehler", grund);
    return false;
}

std::string Servicebesuch::zeitName() const
{
    const Zeitpunkt z = t_.plattform().jetzt();
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%02d", z.stunde % 100, z.minute % 100, z.sekunde % 100);
    return text;
}

// --- Before a change ----------------------------------------------------------

bool Servicebesuch::Gesichert() const
{
    // Also true where there is nothing to protect, with no base folder or a closed port.
    // gesichert_ holds the connection of the last copy, so once Verbindung has another value a new
    // copy is due.
    return !Aktiv() || !t_.Port.PortOffen || gesichert_ == t_.Port.Verbindung;
}

// Runs aendern at once if a copy exists, otherwise after the copy is written. If the user
// declines, the read fails or the copy cannot be written, aendern is dropped. The parameter read
// reports through callbacks, so this may return before the change has run; whatever depends on the
// change belongs into aendern.
void Servicebesuch::VorAenderung(std::function<void()> aendern)
{
    if (Gesichert()) {
        aendern();
        return;
    }
    // The set was already read over this connection, so it can be written without a question and
    // without another read.
    if (t_.Parameter.SatzGelesen(t_.Port.Verbindung)) {
        if (sicherungSchreiben())
            aendern();
        return;
    }
    // Without a Rueckfrage object nobody can be asked, and the read starts straight away.
    if (Rueckfrage* r = t_.rueckfrage(); r && !r->JaNeinFragen(kSicherungTitel, kSicherungFrage)) {
        t_.Protokoll.Add(kAbgebrochen);
        return;
    }
    // Both callbacks use this object, so it must live until the read has ended.
    t_.Lesen.BereicheLesen(
        [this, aendern = std::move(aendern)] {
            if (sicherungSchreiben())
                aendern();
        },
        [this] {
            t_.Protokoll.Add(kNichtGelesen);
            t_.Meldung("Fehler", kNichtGelesen);
        },
        kSicherungLesen);
}

// Writes the set as two files of the same name, one in the form of the parameter file and one with
// the raw values. It works from the values held for the present connection, not from the visible
// grid, which may contain edits that were not sent.
bool Servicebesuch::SatzAblegen(const fs::path& ordner, std::string_view name, std::string& grund)
{
    const Parametersatz& p = t_.Parameter;
    const uint32_t v = t_.Port.Verbindung;
    if (!p.SatzGelesen(v)) {
        grund = "Parametersatz des Umrichters nicht gelesen";
        return false;
    }
    // The set as a read leaves the grid, so the file is the one "Parameter
    // in Datei schreiben" would write after that read.
    StringGrid gitter(par::kSpalten, par::kZeilen);
    Rohwertsatz roh;
    for (int n = 0; n < par::kAnzahl; ++n) {
        // Dereferenced without a test: this relies on SatzGelesen(v) meaning that each parameter
        // of the connection is held.
        const Geraeteparameter& g = *p.GeraeteparameterVon(v, n);
        ParameterZeileSetzen(gitter, n + 1, g);
        roh[static_cast<size_t>(n)] = Rohwert{g.wert, g.bereich.attribut};
    }
    const fs::path qxp = ordner / (std::string(name) + std::string(kParDateiEndung));
    const fs::path rohwerte = ordner / (std::string(name) + std::string(kRohwerteEndung));
    DateiGeschrieben d =
        DateiZeilenSchreiben(qxp, ParameterDateiZeilen(t_.System.Lines(), t_.Info.Lines(), gitter), "\r\n");
    // The raw values follow only if the first file was written. If they fail, the first file stays
    // in the folder, but the result is still false.
    if (d.ok)
        d = DateiSchreiben(rohwerte, RohwerteText(roh));
    if (!d.ok)
        grund = d.grund;
    return d.ok;
}

bool Servicebesuch::sicherungSchreiben()
{
    fs::path ordner;
    if (!ordnerAnlegen(ordner))
        return false;
    // At 08:15:42 the name is the prefix and "081542"; a second copy in the same second gets "-2".
    const std::string name = freierName(ordner, std::string(kSicherungPraefix) + zeitName(), kParDateiEndung);
    std::string grund;
    if (!SatzAblegen(ordner, name, grund)) {
        const std::string text = "Parametersatz nicht gesichert: " + grund + " - nichts geaendert";
        t_.Protokoll.Add(text);
        t_.Meldung("Fehler", text);
        return false;
    }
    // Set only after both files are written. After a failure it keeps its old value, so the next
    // change tries to make the copy again.
    gesichert_ = t_.Port.Verbindung;
    t_.Protokoll.Add("Parametersatz gesichert: " + pfadText(ordner / (name + std::string(kParDateiEndung))));
    eintragen({{},
               {},
               std::string(besuchsart::Sicherung),
               name + std::string(kParDateiEndung),
               {},
               {},
               std::to_string(par::kAnzahl) + " Parameter"});
    // Stores the present set as well, so the folder has both sides for the report's comparison
    // from the start.
    aktuellAblegen();
    return true;
}

// Writes under one fixed name, so the file follows the present state, while each safety copy gets
// a name of its own. Until the set has been read over this connection there is nothing to write.
void Servicebesuch::aktuellAblegen()
{
    if (!Aktiv() || !t_.Parameter.SatzGelesen(t_.Port.Verbindung))
        return;
    fs::path ordner;
    std::string grund;
    if (ordnerAnlegen(ordner) && !SatzAblegen(ordner, kParametersatzName, grund))
        t_.Protokoll.Add("Parametersatz nicht abgelegt: " + grund);
}

void Servicebesuch::SatzVeraltet()
{
    t_.Parameter.BereicheVergessen();
}

// --- The event log before clearing ----------------------------------------------

void Servicebesuch::VorEreignisLoeschen(std::function<void()> loeschen)
{
    if (!Aktiv() || !t_.Port.PortOffen) {
        loeschen();
        return;
    }
    // Stored before the query starts, because EreignisleseEnde does nothing while loeschen_ is
    // empty. From here the clearing waits for EreignisleseEnde or EreignisleseAbgeloest.
    loeschen_ = std::move(loeschen);
    t_.Protokoll.Add("Ereignislog wird vor dem Loeschen gelesen und gesichert");
    t_.EreignisAbfrage.EintraegeFuerSicherung();
}

void Servicebesuch::EreignisleseEnde(bool vollstaendig)
{
    // No clearing waits for this read, so its end needs no action.
    if (!loeschen_)
        return;
    if (!vollstaendig) {
        ohneEreignislogLoeschen("Das Ereignislog konnte nicht gelesen werden");
        return;
    }
    // The reason goes into the second question, not into a message of its own.
    const fs::path ordner = Ordner();
    if (std::string grund; !ordnerMachen(ordner, grund)) {
        t_.Protokoll.Add(grund);
        ohneEreignislogLoeschen("Der Besuchsordner kann nicht angelegt werden");
        return;
    }
    const std::string name =
        freierName(ordner, std::string(kEreignislogPraefix) + zeitName(), kEreignisDateiEndung) +
        std::string(kEreignisDateiEndung);
    if (!t_.Ereignisdateien.Speichern(ordner / name)) {
        ohneEreignislogLoeschen("Das Ereignislog konnte nicht gespeichert werden");
        return;
    }
    int eintraege = 0;
    const Ereignisanzeige& e = t_.Ereignisse;
    // Only rows with a status hold an entry; the log line gives their number, not that of all
    // rows.
    for (int r = 1; r <= e.EreignisAnzahl; ++r)
        if (!e.StringGrid_Ereignis.Cells(Ereignisanzeige::kStatus, r).empty())
            ++eintraege;
    t_.Protokoll.Add("Ereignislog gesichert: " + pfadText(ordner / name));
    abgelegtIn_ = ordner;
    // Remembered so that gehaltenesAblegen does not store the same event log a second time when a
    // report is made.
    ereignisseAbgelegt_ = ereignisseFingerabdruck();
    eintragen({{},
               {},
               std::string(besuchsart::Ereignislog),
               name,
               {},
               {},
               std::to_string(eintraege) + " Zeilen mit Eintrag, vor dem Loeschen"});
    // Taken out of the member before the call: loeschen may start another clearing, which must
    // find loeschen_ free, and a std::function that was moved from is not certain to be empty.
    auto loeschen = std::move(loeschen_);
    loeschen_ = nullptr;
    loeschen();
}

void Servicebesuch::EreignisleseAbgeloest()
{
    if (!loeschen_)
        return;
    // The clearing is dropped, not postponed; the user has to ask for it again.
    loeschen_ = nullptr;
    t_.Protokoll.Add("Ereignislog nicht geloescht: eine andere Anfrage kam dazwischen");
}

void Servicebesuch::ohneEreignislogLoeschen(std::string_view grund)
{
    auto loeschen = std::move(loeschen_);
    loeschen_ = nullptr;
    const std::string frage = std::string(grund) +
                              ".\nOhne Sicherung sind die Eintraege nach dem Loeschen verloren.\n"
                              "Trotzdem loeschen?";
    Rueckfrage* r = t_.rueckfrage();
    // LoeschenOhneSicherung answers the question with yes in advance. Without it, a missing
    // Rueckfrage counts as no, the opposite of VorAenderung, because here the entries would be
    // lost without a copy.
    const bool ja = LoeschenOhneSicherung || (r && r->JaNeinFragen(kLogTitel, frage));
    if (!ja) {
        const std::string text = "Ereignislog nicht geloescht: " + std::string(grund);
        t_.Protokoll.Add(text);
        t_.Meldung("Fehler", text);
        return;
    }
    t_.Protokoll.Add("Ereignislog wird ohne Sicherung geloescht: " + std::string(grund));
    eintragen({{},
               {},
               std::string(besuchsart::Ereignislog),
               "ohne Sicherung",
               {},
               {},
               std::string(grund) + "; trotzdem geloescht"});
    loeschen();
}

// --- What changed ---------------------------------------------------------------

std::string Servicebesuch::wertText(int n, uint16_t wert) const
{
    // Attribute and unit come from the values held for this connection; without them the grid's
    // row n + 1 has to serve.
    const Geraeteparameter* p = t_.Parameter.GeraeteparameterVon(t_.Port.Verbindung, n);
    const uint16_t a = p ? p->bereich.attribut : t_.Parameter.Attribut(n + 1);
    std::string text = Wert2Text(wert, a);
    // Where Wert2Text gives no text, the raw form is used, so the log does not show an empty
    // value.
    if (text.empty())
        text = Roh2Text(wert, a, 0);
    const std::string_view einheit = OhneBlanksAmEnde(
        p ? std::string_view(p->einheit) : t_.Parameter.StringGrid_Par.Cells(par::kEinheit, n + 1));
    // "24,0" with the unit "A" becomes "24,0 A"; a value without a unit gets no trailing blank.
    if (!einheit.empty())
        text += " " + std::string(einheit);
    return text;
}

std::string Servicebesuch::parameterName(int n) const
{
    // The result must start with "P" and the number, as in "P3 I_Nenn", because
    // BesuchseintragParameter reads the number back from it.
    const Geraeteparameter* p = t_.Parameter.GeraeteparameterVon(t_.Port.Verbindung, n);
    const std::string_view name = OhneBlanksAmEnde(p ? std::string_view(p->name)
                                                     : t_.Parameter.StringGrid_Par.Cells(par::kName, n + 1));
    // Appended piece by piece: GCC 12 at -O3 sees an overlapping copy in
    // "P" + std::to_string(n).
    std::string text = "P";
    text += std::to_string(n);
    if (!name.empty()) {
        text += ' ';
        text += name;
    }
    return text;
}

void Servicebesuch::ParameterGeschrieben(int n, uint16_t wert, bool bestaetigt, std::string_view grund)
{
    if (!Aktiv())
        return;
    const Geraeteparameter* p = t_.Parameter.GeraeteparameterVon(t_.Port.Verbindung, n);
    std::string ergebnis(bestaetigt ? kBestaetigt : kNichtBestaetigt);
    if (!bestaetigt && !grund.empty())
        ergebnis += ": " + std::string(grund);
    // The old value is taken from what is held for this connection; "?" means that none is known.
    eintragen({{},
               {},
               std::string(besuchsart::Parameter),
               parameterName(n),
               p ? wertText(n, p->wert) : "?",
               wertText(n, wert),
               ergebnis});
    if (bestaetigt) {
        // Comes after the entry, which still needs the old value for vorher, and before
        // aktuellAblegen, which writes the held values. An unconfirmed write leaves the held value
        // as it was.
        t_.Parameter.GeraetewertBestaetigt(t_.Port.Verbindung, n, wert);
        aktuellAblegen();
    }
}

// Starts the counters for the rows that follow; SatzBeendet puts them into its entry and resets
// them.
void Servicebesuch::SatzBeginnt()
{
    satzBestaetigt_ = 0;
    satzGeaendert_ = 0;
}

void Servicebesuch::SatzzeileBestaetigt(int n, uint16_t wert)
{
    if (!Aktiv())
        return;
    ++satzBestaetigt_;
    const Geraeteparameter* p = t_.Parameter.GeraeteparameterVon(t_.Port.Verbindung, n);
    // Rows sent back as the drive held them change nothing: they are
    // counted, not listed.
    if (p && p->wert == wert)
        return;
    ++satzGeaendert_;
    eintragen({{},
               {},
               std::string(besuchsart::Parameter),
               parameterName(n),
               p ? wertText(n, p->wert) : "?",
               wertText(n, wert),
               std::string(kBestaetigt)});
    // As in ParameterGeschrieben, this follows the entry because it replaces the old value. The
    // file is not written per row; SatzBeendet does that once for the whole set.
    t_.Parameter.GeraetewertBestaetigt(t_.Port.Verbindung, n, wert);
}

void Servicebesuch::SatzzeileNichtBestaetigt(int n, uint16_t wert, std::string_view grund)
{
    if (!Aktiv())
        return;
    const Geraeteparameter* p = t_.Parameter.GeraeteparameterVon(t_.Port.Verbindung, n);
    // The drive was to get the value it already holds, so a missing confirmation changes nothing
    // worth listing.
    if (p && p->wert == wert)
        return;
    eintragen({{},
               {},
               std::string(besuchsart::Parameter),
               parameterName(n),
               p ? wertText(n, p->wert) : "?",
               wertText(n, wert),
               std::string(kNichtBestaetigt) + ": " + std::string(grund)});
}

void Servicebesuch::SatzBeendet(std::string_view befehl, std::string_view ergebnis)
{
    if (!Aktiv())
        return;
    // With three rows confirmed and one of them holding a new value, the entry ends in "(3
    // bestaetigt, 1 geaendert)".
    eintragen({{},
               {},
               std::string(besuchsart::Datensatz),
               std::string(befehl),
               {},
               {},
               std::string(ergebnis) + " (" + std::to_string(satzBestaetigt_) + " bestaetigt, " +
                   std::to_string(satzGeaendert_) + " geaendert)"});
    aktuellAblegen();
    SatzBeginnt();
}

void Servicebesuch::Befehl(std::string_view art, std::string_view befehl, std::string_view antwort,
                           std::string_view vorher, std::string_view nachher)
{
    if (!Aktiv())
        return;
    eintragen({{},
               {},
               std::string(art),
               std::string(befehl),
               std::string(vorher),
               std::string(nachher),
               std::string(antwort)});
}

// --- The visit log ----------------------------------------------------------------

void Servicebesuch::protokollLaden(const fs::path& ordner)
{
    // The text in memory belongs to protokollOrdner_ and is read again only when the folder
    // changes. MenuItem_BesuchsprotokollClick clears that member to force a fresh read.
    if (ordner == protokollOrdner_)
        return;
    protokollOrdner_ = ordner;
    const DateiGelesen d = DateiLesen(ordner / kBesuchsprotokollDatei, kProtokollMaxBytes);
    // A log that cannot be read, such as one that does not exist yet, gives an empty text, so
    // lines of the former folder do not stay.
    Besuchsprotokoll.SetText(d.ok ? std::string_view(d.inhalt) : std::string_view());
}

// Fills in the time and the writer itself, which is why callers leave the first two fields empty.
void Servicebesuch::eintragen(Besuchseintrag e)
{
    Besuchsablage* a = t_.besuchsablage();
    if (!a)
        return;
    e.zeit = BesuchsZeit(t_.plattform().jetzt());
    e.wer = std::string(a->Wer());
    const std::string zeile = BesuchseintragZeile(e);
    // What is written down has happened already: the message says that the
    // line is missing, not that the change failed.
    const fs::path ordner = Ordner();
    if (std::string grund; !ordnerMachen(ordner, grund)) {
        const std::string text = "Besuchsprotokoll nicht geschrieben: " + grund;
        t_.Protokoll.Add(text);
        t_.Meldung("Fehler", text);
        return;
    }
    // Loaded before the line goes into the file. A load afterwards would already contain the line,
    // and Add would show it twice.
    protokollLaden(ordner);
    Besuchsprotokoll.Add(zeile);
    // Appended to what the file holds: qxr-tool may have written to it.
    const fs::path datei = ordner / kBesuchsprotokollDatei;
    const DateiGelesen bisher = DateiLesen(datei, kProtokollMaxBytes);
    std::string inhalt = bisher.ok ? bisher.inhalt : std::string();
    // A last line without a line end, as an editor may leave it, would otherwise run together with
    // the new entry.
    if (!inhalt.empty() && inhalt.back() != '\n')
        inhalt += "\r\n";
    inhalt += zeile + "\r\n";
    if (const DateiGeschrieben d = DateiSchreiben(datei, inhalt); !d.ok) {
        const std::string text = "Besuchsprotokoll nicht geschrieben: " + d.grund;
        t_.Protokoll.Add(text);
        t_.Meldung("Fehler", text);
    }
}

void Servicebesuch::MenuItem_BesuchsprotokollClick()
{
    Besuchsablage* a = t_.besuchsablage();
    if (!Aktiv() || !a) {
        t_.Meldung("Info", "Kein Besuchsordner festgelegt");
        return;
    }
    // Read again: qxr-tool may have written to it meanwhile.
    protokollOrdner_.clear();
    protokollLaden(Ordner());
    a->ProtokollZeigen();
}

void Servicebesuch::MenuItem_BesuchsordnerClick()
{
    Besuchsablage* a = t_.besuchsablage();
    if (!a)
        return;
    a->BasisordnerWaehlen();
    t_.Protokoll.Add("Besuchsordner: " + pfadText(a->Basisordner()));
}

// --- The report -----------------------------------------------------------------

std::size_t Servicebesuch::ereignisseFingerabdruck() const
{
    // 0 is kept for "no entries", which gehaltenesAblegen takes as nothing to store. The values
    // serve only for comparison within one run, since std::hash may give others in the next.
    const Ereignisanzeige& e = t_.Ereignisse;
    std::string text;
    for (int r = 1; r <= e.EreignisAnzahl; ++r)
        text += Ereignisdatei::EreignisZeile(e.StringGrid_Ereignis, r) + "\n";
    return text.empty() ? 0 : std::hash<std::string>{}(text);
}

std::size_t Servicebesuch::fahrtFingerabdruck() const
{
    const Fahrtaufzeichnung& a = t_.Aufzeichnung;
    if (a.MesswertAnzahl == 0)
        return 0;
    std::string text;
    // Values are stored from index 1 on, so the last one is at MesswertAnzahl itself.
    for (int r = 1; r <= a.MesswertAnzahl; ++r)
        text += Fahrtdatei::Datenzeile(r, a.MesswertPuffer[static_cast<size_t>(r)]);
    return std::hash<std::string>{}(text);
}

void Servicebesuch::gehaltenesAblegen(const fs::path& ordner)
{
    // In another folder nothing has been stored yet, so both fingerprints are forgotten and what
    // is held is written there too.
    if (abgelegtIn_ != ordner) {
        abgelegtIn_ = ordner;
        ereignisseAbgelegt_ = fahrtAbgelegt_ = 0;
    }
    if (const std::size_t e = ereignisseFingerabdruck(); e != 0 && e != ereignisseAbgelegt_) {
        const std::string name =
            freierName(ordner, std::string(kEreignislogPraefix) + zeitName(), kEreignisDateiEndung) +
            std::string(kEreignisDateiEndung);
        // Noted only after a successful write, so a failed one is tried again with the next
        // report.
        if (t_.Ereignisdateien.Speichern(ordner / name))
            ereignisseAbgelegt_ = e;
    }
    // The same rule for the trip: reports made one after the other store it once, and a changed
    // recording gets a new file.
    if (const std::size_t f = fahrtFingerabdruck(); f != 0 && f != fahrtAbgelegt_) {
        const std::string name =
            freierName(ordner, std::string(kFahrtPraefix) + zeitName(), kFahrtDateiEndung) +
            std::string(kFahrtDateiEndung);
        if (t_.Fahrtdateien.Speichern(ordner / name))
            fahrtAbgelegt_ = f;
    }
}

void Servicebesuch::MenuItem_ServiceberichtSpeichernClick()
{
    Besuchsablage* a = t_.besuchsablage();
    if (!Aktiv() || !a) {
        t_.Meldung("Fehler", "Kein Besuchsordner festgelegt: kein Servicebericht");
        return;
    }
    if (!geraetBekannt()) {
        t_.Meldung("Fehler", "Kein Geraet identifiziert: kein Besuchsordner, kein Servicebericht");
        return;
    }
    fs::path ordner;
    if (!ordnerAnlegen(ordner))
        return;
    // The report is made from the folder alone, as qxr-tool makes it.
    aktuellAblegen();
    // Puts the event log and the trip that are only in memory into the folder, since the report
    // would not show them otherwise.
    gehaltenesAblegen(ordner);

    const Datum d = t_.plattform().heute();
    const std::string vorschlag =
        pfadText(ordner / pfadAus("Servicebericht-" + geraeteOrdner(t_.Geraetedaten.GeraeteNr()) + "-" +
                                  DatumText(d) + std::string(kServiceberichtEndung)));
    const auto pfad = t_.dateidialoge().DateiSpeichern(kServiceberichtTitel, kServiceberichtFilter, vorschlag,
                                                       kServiceberichtEndung);
    // On cancel the files stored above stay in the folder; only the report is missing.
    if (!pfad)
        return;
    const DateiGeschrieben g = a->BerichtSchreiben(ordner, *pfad);
    if (!g.ok) {
        t_.Meldung("Fehler", "Konnte Datei nicht schreiben: " + g.grund);
        return;
    }
    // Logged after the report is written, so a report does not list itself, but a later one from
    // the same folder does.
    eintragen({{}, {}, std::string(besuchsart::Bericht), pfadText(pfad->filename()), {}, {}, "gespeichert"});
    t_.Meldung("Info", "Servicebericht gespeichert: " + pfadText(pfad->filename()));
}

} // namespace qxr
