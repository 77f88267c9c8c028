/*
 * Writes parameter words from the grid to the inverter through two exchanges, one for the set or
 * the marked rows and one for the single value just edited. Before the first frame both paths want
 * an open port, the drive's set kept by the visit, and the word inside the inverter's own range.
 * If the kept set or the ranges are missing, the call hands itself over as a callback and later
 * runs again from the top. Both exchanges share the send buffer: answers are compared with it, and
 * the confirming and failing steps read number and word back from it, so it may be refilled only
 * after those steps are done.
 */
#include "parameters/ParameterSenden.h"

#include "conversion/Zeichensatz.h"
#include "terminal/Terminal.h"

#include <string>
#include <vector>

namespace qxr {

namespace {

// Granted afresh to each further row of a set write, so one slow row does not use up the
// repetitions of the next.
constexpr int16_t kWiederholungen = 2;
constexpr uint16_t kSatzAttribut = 0; // a set write sends no attribute

// 300 is 0x012C: 0x2C goes to pos and 0x01 to pos + 1. The caller sees to it that both bytes lie
// inside the buffer.
void wortSetzen(uint8_t* puffer, size_t pos, uint16_t wort)
{
    puffer[pos] = static_cast<uint8_t>(wort & 0xFF);
    puffer[pos + 1] = static_cast<uint8_t>(wort >> 8);
}

// Reverse of wortSetzen: 0x2C, 0x01 gives 0x2C | 0x01 << 8 = 300. The shift binds tighter than the
// "|", and both bytes are widened to int first, so the high byte is not lost.
uint16_t wortAn(const uint8_t* puffer, size_t pos)
{
    return static_cast<uint16_t>(puffer[pos] | puffer[pos + 1] << 8);
}

constexpr std::string_view kAusserhalb = "Werte ausserhalb des Bereichs des Umrichters, nichts gesendet";
// A protocol line for each row outside, before the summary.
constexpr std::string_view kAusserhalbZeile = "Ausserhalb des Bereichs: ";
constexpr size_t kNummernInDerMeldung = 6;
constexpr std::string_view kBereichUnbekannt = "Bereiche des Umrichters nicht gelesen, nichts gesendet";

// "P1 Polpaarzahl: 14025 (1 bis 12)", in the inverter's own display form.
std::string bereichsZeile(const Parametersatz& p, int n, uint16_t wert, const Geraetebereich& b)
{
    // Wert2Text may give an empty text for a word it cannot show; the raw form then stands in, so
    // the line never has a gap where a number belongs.
    const auto text = [&](uint16_t w) {
        std::string t = Wert2Text(w, b.attribut);
        return t.empty() ? Roh2Text(w, b.attribut, 0) : t;
    };
    // Appended piece by piece: GCC 12 at -O3 takes "P" + to_string(n) for
    // an overlapping copy (-Wrestrict).
    std::string zeile = "P";
    zeile += std::to_string(n);
    zeile += ' ';
    // Row 0 of the grid holds the titles, so parameter n stands in row n + 1.
    zeile += OhneBlanksAmEnde(p.StringGrid_Par.Cells(par::kName, n + 1));
    zeile += ": " + text(wert) + " (" + text(b.minimal) + " bis " + text(b.maximal) + ")";
    return zeile;
}

// A row that failed the range check; nummer is the parameter number, one less than its grid row.
struct Ausserhalb {
    int nummer;
    std::string zeile; // as bereichsZeile gives it
};

// The message window holds some four short lines: one row with its value
// and range, or the first numbers of many.
std::string meldungAusserhalb(const std::vector<Ausserhalb>& a)
{
    // The caller passes at least one row; an empty list would give a message without numbers.
    if (a.size() == 1)
        return "Nichts gesendet: " + a.front().zeile;
    std::string text = "Nichts gesendet, ausserhalb des Bereichs des Umrichters: ";
    // With 8 rows outside, the first six numbers are listed and the rest becomes " und 2 weitere";
    // with exactly six nothing is appended.
    for (size_t i = 0; i < a.size() && i < kNummernInDerMeldung; ++i)
        text += (i ? ", P" : "P") + std::to_string(a[i].nummer);
    if (a.size() > kNummernInDerMeldung)
        text += " und " + std::to_string(a.size() - kNummernInDerMeldung) + " weitere";
    return text + " (Protokoll)";
}

} // namespace

// The callbacks capture this, which ties them to this one object; copying is deleted in the class
// for that reason to hold. Both exchanges use the same fremdeAntwort, and differ in what follows a
// confirmation or the last unanswered repetition.
ParameterSenden::ParameterSenden(Terminal& terminal)
    : t_(terminal),
      satz_(terminal.Verkehr, terminal.IdleTimer_ParametersatzTx, kSatzSchritt,
            {.uebergehen = [this] { return fremdeAntwort(); },
             .auswerten = [this](const Austausch::Rahmen&, int) { satzAntwort(); },
             .wiederholt = "Daten gesendet",
             .aufgeben =
                 [this] {
                     t_.Verkehr.SatzSoll = 0;
                     // nichtBestaetigt also shows the message, so it is called once and its text
                     // is passed on to both reports below.
                     const std::string grund = nichtBestaetigt();
                     // The send buffer still holds the row that was not confirmed, which is how
                     // the report knows where the set write stopped.
                     const uint8_t* s = t_.Verkehr.SendeDatensatz.data();
                     const int n = wortAn(s, parSchreiben::PosNummer);
                     t_.Besuch.SatzzeileNichtBestaetigt(n, wortAn(s, parSchreiben::PosWert), grund);
                     t_.Besuch.SatzBeendet(befehl(), "abgebrochen bei P" + std::to_string(n) + ": " + grund);
                 }}),
      einzel_(terminal.Verkehr, terminal.IdleTimer_ParameterChanged, kEinzelSchritt,
              {.uebergehen = [this] { return fremdeAntwort(); },
               .auswerten =
                   [this](const Austausch::Rahmen&, int) {
                       t_.Protokoll.Add("Parameter abgespeichert");
                       // Only a confirmed write clears the mark; after a failure the row keeps the
                       // mark it had and can be sent again with the marked rows.
                       markeLoeschen();
                       t_.Verkehr.SatzSoll = 0;
                       const uint8_t* s = t_.Verkehr.SendeDatensatz.data();
                       t_.Besuch.ParameterGeschrieben(wortAn(s, parSchreiben::PosNummer),
                                                      wortAn(s, parSchreiben::PosWert), true);
                   },
               .wiederholt = {},
               .aufgeben =
                   [this] {
                       const std::string grund = nichtBestaetigt();
                       t_.Verkehr.SatzSoll = 0;
                       const uint8_t* s = t_.Verkehr.SendeDatensatz.data();
                       t_.Besuch.ParameterGeschrieben(wortAn(s, parSchreiben::PosNummer),
                                                      wortAn(s, parSchreiben::PosWert), false, grund);
                   }})
{
}

// Returns true for a frame to be passed over while the wait goes on. With P5 = 100 sent, an answer
// P5 = 100 returns false and counts as the confirmation; P5 = 90 is passed over but remembered in
// abweichend_; P4 = 100 is passed over and only logged.
bool ParameterSenden::fremdeAntwort()
{
    const Datensatzverkehr& v = t_.Verkehr;
    const uint8_t* a = v.AntwortDatensatz.data();
    const int laenge = a[Datensatz::PosLaenge];
    // Checked before any other field is used, since a frame this short need not hold them.
    if (laenge < Datensatz::LaengeMin)
        return false; // the step reports it and asks again
    const uint8_t* s = v.SendeDatensatz.data();
    const uint16_t nummer = wortAn(s, parSchreiben::PosNummer);
    const uint16_t wert = wortAn(s, parSchreiben::PosWert);
    // The length test has to come before number and value are read: a shorter frame would leave
    // them to whatever the buffer held before.
    if (a[Datensatz::PosTyp] != Satztyp::ParameterSchreiben || laenge < parSchreiben::Laenge) {
        t_.Protokoll.Add("Antwort vom Typ " + std::to_string(a[Datensatz::PosTyp]) +
                         " bestaetigt kein Schreiben - uebergangen");
        return true;
    }
    const uint16_t antwortNummer = wortAn(a, parSchreiben::PosNummer);
    const uint16_t antwortWert = wortAn(a, parSchreiben::PosWert);
    if (antwortNummer == nummer && antwortWert == wert)
        return false;
    // Remembered, not yet reported: a matching answer may still follow and confirm the write. The
    // value matters only once the repetitions are used up.
    if (antwortNummer == nummer)
        abweichend_ = antwortWert;
    t_.Protokoll.Add("Antwort zu Parameter " + std::to_string(antwortNummer) +
                     " Val: " + std::to_string(antwortWert) + " passt nicht zu Parameter " +
                     std::to_string(nummer) + " Val: " + std::to_string(wert) + " - uebergangen");
    return true;
}

// Tells silence from refusal, shows the matching message and returns the reason for the visit's
// report. It reads number and word from the send buffer, so it must run before the next request is
// filled in.
std::string ParameterSenden::nichtBestaetigt()
{
    // Tests whether a value is present, not whether it is zero: an inverter that reports 0 instead
    // of the word sent did answer.
    if (!abweichend_) {
        t_.Msg_KeineAntwort();
        return "Keine Antwort vom Umrichter";
    }
    // The inverter answered, with another value: it did not take this one.
    const uint8_t* s = t_.Verkehr.SendeDatensatz.data();
    std::string text = "Parameter " + std::to_string(wortAn(s, parSchreiben::PosNummer)) +
                       " nicht uebernommen: Umrichter meldet Val: " + std::to_string(*abweichend_) +
                       " statt " + std::to_string(wortAn(s, parSchreiben::PosWert));
    t_.Protokoll.Add(text);
    t_.Meldung("Fehler", text);
    return text;
}

// Derived from SendeModus, which ParameterSatzTx sets at its start and the whole set write then
// relies on.
std::string_view ParameterSenden::befehl() const
{
    return SendeModus == ' ' ? "Datensatz zum Umrichter schicken" : "Markierte Daten z.Umrichter schicken";
}

// Compares the type noted when lines were taken over from a file with that of the connected
// inverter. If either is unknown, or both are equal, there is nothing to compare and the result is
// empty.
std::string ParameterSenden::GeraeteFrage() const
{
    const std::string& datei = t_.Parameter.UebernahmeGeraeteTyp;
    const std::string geraet = GeraeteTypAnzeige(t_.Geraetedaten);
    if (datei.empty() || geraet.empty() || datei == geraet)
        return {};
    return "Die uebernommenen Parameter stammen aus einer Datei eines anderen Geraetetyps.\n"
           "Geraetetyp der Datei: " +
           datei + "\nGeraetetyp des Umrichters: " + geraet + "\nTrotzdem senden?";
}

// The question belongs here and not in ParameterSatzTx, because that method is run again after a
// backup or a read of the ranges and would then ask a second time.
void ParameterSenden::MenuItem_SendenClick(char zeichen)
{
    // Without an open port ParameterSatzTx says so; there is nothing to ask.
    if (t_.Port.PortOffen) {
        const std::string frage = GeraeteFrage();
        Rueckfrage* r = t_.rueckfrage();
        // Only an explicit no stops the write; without a Rueckfrage nobody can be asked and it
        // goes on.
        if (!frage.empty() && r && !r->JaNeinFragen("Anderer Geraetetyp", frage)) {
            t_.Protokoll.Add("Senden abgebrochen: Parameter eines anderen Geraetetyps");
            return;
        }
    }
    ParameterSatzTx(zeichen);
}

// zeile is the grid row, from 1. wert is meaningful only when the result is true: an unmarked row
// leaves it untouched, and a cell that does not parse may still have changed it.
bool ParameterSenden::zuSenden(int zeile, uint16_t& wert) const
{
    // In any mode but ' ' the mark decides first, so the value of an unmarked row is not even
    // parsed.
    if (SendeModus != ' ' && t_.Parameter.StringGrid_Par.Cells(par::kMarke, zeile) != par::kMarkiert)
        return false;
    const auto w = t_.Parameter.SendeWert(zeile);
    wert = w.wert;
    return w.ok;
}

// Fills number, attribute and word only. Type and length are given to senden, and a caller that
// reuses the frame must renew the checksum itself, as satzAntwort does.
void ParameterSenden::anfrageFuellen(int n, uint16_t attribut, uint16_t wert)
{
    // A differing value belongs to one request; left standing, it would be blamed on the next
    // parameter if that one got no answer.
    abweichend_.reset();
    uint8_t* s = t_.Verkehr.SendeDatensatz.data();
    wortSetzen(s, parSchreiben::PosNummer, static_cast<uint16_t>(n));
    wortSetzen(s, parSchreiben::PosAttribut, attribut);
    wortSetzen(s, parSchreiben::PosWert, wert);
}

// position is the parameter number: parameter 0 is logged as "Zeile: 1 Adr: 0".
void ParameterSenden::zeileAnkuendigen(int position, uint16_t wert)
{
    t_.Protokoll.Add("Zeile: " + std::to_string(position + 1) + " Adr: " + std::to_string(position) +
                     " Val: " + std::to_string(wert));
}

// Takes the parameter from the send buffer, so it must run before anfrageFuellen puts the next one
// there.
void ParameterSenden::markeLoeschen()
{
    const int n = wortAn(t_.Verkehr.SendeDatensatz.data(), parSchreiben::PosNummer);
    t_.Parameter.StringGrid_Par.SetCells(par::kMarke, n + 1, par::kNichtMarkiert);
}

// Sends only the first row that qualifies; satzAntwort sends the others, one for each
// confirmation. May be entered several times for one click, as the backup and the read of the
// ranges both call it again when they are done.
void ParameterSenden::ParameterSatzTx(char zeichen)
{
    SendeModus = zeichen;
    Datensatzverkehr& v = t_.Verkehr;
    if (!v.PortBereit()) {
        t_.Msg_PortNichtGeoeffnet();
        return;
    }
    t_.ProzessMsgIni("Parameter schreiben");

    // The first row to send ends the loop in every branch. Because backup and range check sit
    // inside it, neither is started when there is nothing to send.
    for (int i = 0; i < parSchreiben::SatzZeilen; ++i) {
        uint16_t w = 0;
        if (!zuSenden(i + 1, w))
            continue;
        // In a visit the drive's set is kept before the first change.
        if (!t_.Besuch.Gesichert()) {
            // The mode is captured by value, since this call returns before the backup is done and
            // the callback starts over with it.
            t_.Besuch.VorAenderung([this, zeichen] { ParameterSatzTx(zeichen); });
            return;
        }
        bool unbekannt = false;
        // Covers all selected rows, not just this one, so a bad value further down stops the write
        // before the first row has gone out. If the ranges are known, the check has already
        // reported the rows outside and a plain return is enough.
        if (!bereicheGeprueft(unbekannt)) {
            if (unbekannt && bereicheGelesen_)
                t_.Meldung("Fehler", kBereichUnbekannt);
            else if (unbekannt)
                t_.Lesen.BereicheLesen([this, zeichen] { satzNachLesen(zeichen); });
            return;
        }
        zeileAnkuendigen(i, w);
        anfrageFuellen(i, kSatzAttribut, w);
        t_.Besuch.SatzBeginnt();
        // The counter starts at the row really sent. If the first marked parameter is 4, it
        // becomes 4 and the confirmation moves it on to 5.
        if (satz_.senden(parSchreiben::SatzZeilen, parSchreiben::Laenge, Satztyp::ParameterSchreiben,
                         Subcode::Keiner))
            v.SatzZaehler = static_cast<int16_t>(i);
        return;
    }
    // Reached when no row was both selected and readable as a value.
    t_.Protokoll.Add("Keine markierten Parameter enthalten!");
    t_.Meldung("Info", "Keine markierten Parameter enthalten!");
}

// Callback of the read that ParameterSatzTx starts when ranges are missing; the flag tells the
// repeated call that this read has already taken place.
void ParameterSenden::satzNachLesen(char zeichen)
{
    // Should the read not have kept every range, nothing goes out and no
    // second read starts.
    bereicheGelesen_ = true;
    ParameterSatzTx(zeichen);
    // Holds for this one call only, so that a later click may start a read again.
    bereicheGelesen_ = false;
}

// Result and unbekannt together give three outcomes: true to send; false with unbekannt set, where
// the caller has to get the ranges and no message was given; false without it, where the message
// is already out.
bool ParameterSenden::bereicheGeprueft(bool& unbekannt)
{
    unbekannt = false;
    const Parametersatz& p = t_.Parameter;
    std::vector<Ausserhalb> ausserhalb;
    for (int i = 0; i < parSchreiben::SatzZeilen; ++i) {
        uint16_t w = 0;
        if (!zuSenden(i + 1, w))
            continue;
        const Geraetebereich* b = p.Bereich(t_.Port.Verbindung, i);
        // Ends at once and drops the rows collected so far: the check is run afresh after the
        // read, and a partial list would mislead.
        if (!b) {
            unbekannt = true;
            return false;
        }
        if (!WertImBereich(w, b->attribut, b->minimal, b->maximal))
            ausserhalb.push_back({i, bereichsZeile(p, i, w, *b)});
    }
    if (ausserhalb.empty())
        return true;
    // Every row goes into the protocol; the message window holds a few
    // short lines.
    for (const Ausserhalb& a : ausserhalb)
        t_.Protokoll.Add(std::string(kAusserhalbZeile) + a.zeile);
    t_.Protokoll.Add(std::string(kAusserhalb) + " (" + std::to_string(ausserhalb.size()) + ")");
    t_.Meldung("Fehler", meldungAusserhalb(ausserhalb));
    return false;
}

// Successful end of a set write, reached when the counter has passed the last row or no selected
// row is left after it.
void ParameterSenden::satzBeenden()
{
    t_.Verkehr.SatzSoll = 0;
    const std::string_view text =
        SendeModus == ' ' ? "Alle Parameter uebertragen" : "Alle markierten Parameter uebertragen";
    t_.Protokoll.Add(text);
    t_.Meldung("Info", text);
    t_.Besuch.SatzBeendet(befehl(), text);
}

void ParameterSenden::IdleTimer_ParametersatzTxTimer()
{
    satz_.schritt();
}

// Finishes the confirmed row and puts the next into the same frame. Clearing the mark and
// reporting the row come first because both need the number still in the send buffer.
void ParameterSenden::satzAntwort()
{
    Datensatzverkehr& v = t_.Verkehr;
    t_.Protokoll.Add("  OK von Umrichter");
    markeLoeschen();
    const uint8_t* s = v.SendeDatensatz.data();
    t_.Besuch.SatzzeileBestaetigt(wortAn(s, parSchreiben::PosNummer), wortAn(s, parSchreiben::PosWert));
    ++v.SatzZaehler;
    if (v.SatzZaehler >= v.SatzSoll) {
        t_.Parameter.ParameterChangedOff();
        satzBeenden();
        return;
    }
    uint16_t w = 0;
    // Skips rows that are unmarked or do not parse. With P2 and P7 marked, the counter stands at 3
    // after P2 is confirmed and runs on to 7, which is grid row 8.
    while (v.SatzZaehler < v.SatzSoll && v.SatzZaehler < parSchreiben::SatzZeilen) {
        if (zuSenden(v.SatzZaehler + 1, w))
            break;
        ++v.SatzZaehler;
    }
    // The loop ends either at a row to send or past the last one; in the second case w holds
    // nothing to send.
    if (v.SatzZaehler >= v.SatzSoll || v.SatzZaehler >= parSchreiben::SatzZeilen) {
        satzBeenden();
        return;
    }
    zeileAnkuendigen(v.SatzZaehler, w);
    t_.ProzessMsgAkt(v.SatzZaehler);
    anfrageFuellen(v.SatzZaehler, kSatzAttribut, w);
    // Number and word have changed since the frame was last sent, so the old checksum no longer
    // fits.
    v.PruefsummeSetzen();
    v.Wiederholungen = kWiederholungen;
    // The next row as a repetition of the same request: the write keeps
    // the line. A refused write is repeated by the time-out like a lost one.
    if (v.DatensatzWiederholen())
        t_.Protokoll.Add("  Daten uebertragen");
    // Waits whether or not the frame went out, since it is the time-out that brings the
    // repetition.
    satz_.warten();
}

// Runs again from the top after a backup or a read of the ranges, with the same three values
// captured in the callback. The attribute goes out as given, unlike in a set write, where it is 0.
void ParameterSenden::ParameterUebetragen(int n, uint16_t attribut, uint16_t wert)
{
    Parametersatz& p = t_.Parameter;
    // The automatic save must come before the changed flag is set, as the flag is what tells the
    // first change from later ones.
    if (!p.ParameterChanged())
        p.ParAutoSichern();
    p.ParameterChangedOnn();

    Datensatzverkehr& v = t_.Verkehr;
    anfrageFuellen(n, attribut, wert);
    if (!v.PortBereit()) {
        // Kept marked for "Markierte Daten z.Umrichter schicken".
        p.StringGrid_Par.SetCells(par::kMarke, n + 1, par::kMarkiert);
        return;
    }
    // In a visit the drive's set is kept before the first change; the row
    // stays marked until the write is confirmed.
    if (!t_.Besuch.Gesichert()) {
        t_.Besuch.VorAenderung([this, n, attribut, wert] { ParameterUebetragen(n, attribut, wert); });
        return;
    }
    // Ranges are kept for one connection; after a reconnect the old ones no longer count and the
    // set is read first.
    const Geraetebereich* b = p.Bereich(t_.Port.Verbindung, n);
    if (!b) {
        // The row stays marked until the write is confirmed.
        t_.Lesen.BereicheLesen([this, n, attribut, wert] {
            // Tested before the repeated call: if the read left this range unknown, calling again
            // would start one read after another.
            if (t_.Parameter.Bereich(t_.Port.Verbindung, n))
                ParameterUebetragen(n, attribut, wert);
            else
                t_.Meldung("Fehler", kBereichUnbekannt);
        });
        return;
    }
    if (!WertImBereich(wert, b->attribut, b->minimal, b->maximal)) {
        // The protocol gets the full line with value and range, while the window shows just the
        // short text.
        t_.Protokoll.Add(std::string(kAusserhalbZeile) + bereichsZeile(p, n, wert, *b));
        t_.Meldung("Fehler", "Bereichsfehler!");
        return;
    }
    einzel_.senden(0, parSchreiben::Laenge, Satztyp::ParameterSchreiben, Subcode::Keiner);
}

void ParameterSenden::IdleTimer_ParameterChangedTimer()
{
    einzel_.schritt();
}

} // namespace qxr
