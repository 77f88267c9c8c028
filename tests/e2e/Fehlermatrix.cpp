/*
 * Runs one cell of the fault matrix, that is one exchange between the terminal and the simulated
 * device under one fault, and then compares what both sides hold. The fault is set once in
 * stoerungen, and programmoptionen turns the same values into a command line, so both forms
 * describe the same device. zelleAusfuehren prepares the grid, opens the port, starts the
 * exchange, waits until its timers rest, ends the device and only then judges messages, grids and
 * requests. Completion is demanded only where the fault loses nothing; elsewhere a failure is
 * accepted if it is reported in the way of that exchange, and a success must match the device's
 * final state.
 */
#include "e2e/Fehlermatrix.h"

#include "Parametersatz.h"
#include "Umrichter.h"
#include "conversion/Wandlung.h"
#include "dictionary/CodeTexte.h"
#include "eventlog/Ereigniseintrag.h"
#include "link/Datensatz.h"
#include "measurement/Messwert.h"
#include "parameters/ParameterSenden.h"
#include "terminal/Terminal.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

namespace qxr::test::matrix {

namespace {

// Answers the device has sent when the identification is through: the
// connection check's and ten of the chain (the status answer the last).
constexpr int kAntwortenVorher = 11;
constexpr int kEinzelParameter = 3;
// The rows MarkiertSchreiben marks; the device must keep its earlier value for the other
// parameters.
const int kMarkierteParameter[] = {5, 9, 60, 100};
constexpr int kStummAb = 40;
constexpr int kSpaetStummAb = 120;
constexpr const char* kNeuerBetreiber = "Neuer Betreiber";
constexpr const char* kKeineAntwort = "Fehler: Keine Antwort vom Umrichter";
constexpr const char* kPortNichtGeoeffnet = "Fehler: Port nicht geoeffnet!";

const char* austauschName(Austausch a)
{
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // here when one is added. The "?" is left for a value outside the cases.
    switch (a) {
    case Austausch::Identifikation:
        return "Identifikation";
    case Austausch::ParameterLesen:
        return "ParameterLesen";
    case Austausch::SatzSchreiben:
        return "SatzSchreiben";
    case Austausch::EinzelSchreiben:
        return "EinzelSchreiben";
    case Austausch::MarkiertSchreiben:
        return "MarkiertSchreiben";
    case Austausch::EreignisseLesen:
        return "EreignisseLesen";
    case Austausch::EreignisseAlleLesen:
        return "EreignisseAlleLesen";
    case Austausch::EreignisseLoeschen:
        return "EreignisseLoeschen";
    case Austausch::AufzeichnungAbrufen:
        return "AufzeichnungAbrufen";
    case Austausch::TextSchreiben:
        return "TextSchreiben";
    }
    return "?";
}

const char* stoerungName(Stoerung s)
{
    switch (s) {
    case Stoerung::Verwerfen:
        return "Verwerfen";
    case Stoerung::Pruefsumme:
        return "Pruefsumme";
    case Stoerung::Muell:
        return "Muell";
    case Stoerung::Stuecke:
        return "Stuecke";
    case Stoerung::Fuellsatz:
        return "Fuellsatz";
    case Stoerung::Spaet200:
        return "Spaet200";
    case Stoerung::Spaet400:
        return "Spaet400";
    case Stoerung::StummAb:
        return "StummAb";
    case Stoerung::Auflegen:
        return "Auflegen";
    case Stoerung::Stumm:
        return "Stumm";
    case Stoerung::SpaetStreuung:
        return "SpaetStreuung";
    case Stoerung::SpaetStummAb:
        return "SpaetStummAb";
    }
    return "?";
}

// Exchanges of a single answer.
bool einzelAntwort(Austausch a)
{
    return a == Austausch::EinzelSchreiben || a == Austausch::EreignisseLoeschen ||
           a == Austausch::TextSchreiben;
}

// Started while the identification still waits for its status answer: the
// line changes hands, and the status answer arrives during the exchange,
// where it must neither confirm a write nor spend a repetition.
bool uebernimmtLeitung(Austausch a)
{
    // The default branch takes in Identifikation, which has no line to take over from itself, and
    // TextSchreiben, which zelleAusfuehren starts only after the identification has ended.
    switch (a) {
    case Austausch::SatzSchreiben:
    case Austausch::EinzelSchreiben:
    case Austausch::MarkiertSchreiben:
    case Austausch::ParameterLesen:
    case Austausch::EreignisseLesen:
    case Austausch::EreignisseAlleLesen:
    case Austausch::EreignisseLoeschen:
    case Austausch::AufzeichnungAbrufen:
        return true;
    default:
        return false;
    }
}

// Faults after which every exchange must complete: nothing is lost for good.
bool nichtsGehtVerloren(Stoerung s)
{
    // Spaet400 and SpaetStreuung only delay answers too, but they are left out: for them a
    // reported failure is as acceptable as a success.
    return s == Stoerung::Muell || s == Stoerung::Stuecke || s == Stoerung::Fuellsatz ||
           s == Stoerung::Spaet200;
}

// Request types an exchange sends.
std::set<uint8_t> eigeneTypen(Austausch a)
{
    // anfragenPruefen uses this set twice: to find the first request of the exchange, and to flag
    // a request of another kind after it. A type that an exchange newly sends has to be added
    // here, or its cells fail.
    switch (a) {
    case Austausch::Identifikation:
        return {Satztyp::ParameterLesen, Satztyp::TextLesen,     Satztyp::GeraeteTyp, Satztyp::PrgVersion,
                Satztyp::DspVersion,     Satztyp::StatusAnfrage, Satztyp::Messdaten};
    case Austausch::ParameterLesen:
        return {Satztyp::ParameterLesen};
    case Austausch::SatzSchreiben:
    case Austausch::EinzelSchreiben:
    case Austausch::MarkiertSchreiben:
        return {Satztyp::ParameterSchreiben};
    case Austausch::EreignisseLesen:
        return {Satztyp::EreignisLesen, Satztyp::EreignisFolge};
    case Austausch::EreignisseAlleLesen:
        return {Satztyp::EreignisAlleLesen, Satztyp::EreignisAlleFolge};
    case Austausch::EreignisseLoeschen:
        return {Satztyp::EreignisLoeschen};
    case Austausch::AufzeichnungAbrufen:
        return {Satztyp::MessdatenGespeichert};
    case Austausch::TextSchreiben:
        return {Satztyp::TextSchreiben};
    }
    return {};
}

const sim::Geraetezustand& anfangszustand()
{
    // The simulator is built once from the options the cells use, so this is the device's state
    // before any write. neuerWert and the checks of the write exchanges measure changes against
    // it.
    static const sim::Geraetezustand z = sim::Umrichter(geraeteoptionen()).zustand();
    return z;
}

// A value within the parameter's limits that the device does not hold.
uint16_t neuerWert(int n)
{
    const sim::Parameterbeschreibung& p = sim::Parametersatz::beschreibung(n);
    // With limits 0 and 6000, a held 1600 gives 0 and a held 0 gives 6000. The casts bring the
    // limits into the 16-bit form of the parameter words, where -5 becomes 65531. The result is
    // new only if the two limits differ.
    const auto minimal = static_cast<uint16_t>(p.minimal);
    return anfangszustand().parameter[static_cast<size_t>(n)] != minimal ? minimal
                                                                         : static_cast<uint16_t>(p.maximal);
}

// The device's ranges as a read of this connection keeps them: the writes
// check against them and need not read first.
void bereicheGelesen(Terminal& t)
{
    // The ranges are stored under the current connection, t.Port.Verbindung, so this has to run
    // after the port has been opened.
    for (int n = 0; n < par::kAnzahl; ++n) {
        const sim::Parameterbeschreibung& p = sim::Parametersatz::beschreibung(n);
        t.Parameter.BereichMerken(
            t.Port.Verbindung, n,
            {p.attribut, static_cast<uint16_t>(p.minimal), static_cast<uint16_t>(p.maximal)});
    }
}

bool schreibt(Austausch a)
{
    return a == Austausch::SatzSchreiben || a == Austausch::EinzelSchreiben ||
           a == Austausch::MarkiertSchreiben;
}

void zeileSetzen(Terminal& t, int n, uint16_t wert, std::string_view marke)
{
    // Parameter n stands in row n + 1, below the header row. The value is entered as text in the
    // format of its attribute, since the checks later read it back from the cell with ZellenWert.
    const sim::Parameterbeschreibung& p = sim::Parametersatz::beschreibung(n);
    StringGrid& g = t.Parameter.StringGrid_Par;
    g.SetCells(par::kWert, n + 1, Wert2Text(wert, p.attribut));
    g.SetCells(par::kAttribut, n + 1, Attribut2Text(p.attribut));
    g.SetCells(par::kMarke, n + 1, marke);
}

// Bytes 0x20..0x80 as they are, any other as a blank.
std::string gefiltert(std::string_view s)
{
    std::string out(s);
    for (char& c : out) {
        // The comparison needs the unsigned value: where char is signed, 0x80 is -128, would count
        // as less than 0x20 and would be blanked although it belongs to the kept range.
        const auto b = static_cast<uint8_t>(c);
        if (b < 0x20 || b > 0x80)
            c = ' ';
    }
    return out;
}

std::string hex2(uint8_t b)
{
    static constexpr char h[] = "0123456789ABCDEF";
    // 0x4B gives h[4] and h[11], thus "4B"; there are always two digits, so 7 gives "07".
    return {h[b >> 4], h[b & 15]};
}

// The device page after a complete identification of the cells' device.
std::vector<std::string> erwarteteGeraeteseite(const sim::Geraetezustand& z)
{
    // Text 'V' must hold at least 12 bytes, because bytes 8 to 11 go into the EE version line.
    // There 01 02 03 04 would read "V01:02.03:04".
    const std::string& ee = z.text('V');
    auto b = [&](size_t i) { return static_cast<uint8_t>(ee[i]); };
    return {
        "Bedienprogramm-Version: V01.26",
        "Geraetetyp: QXR-4011",
        "Geraete-Nr: " + gefiltert(z.text('G')),
        "Prg-Vers. : PRG01.72",
        "DSP-Vers. : DQX:02.15:7",
        "EE-Version: V" + hex2(b(8)) + ":" + hex2(b(9)) + "." + hex2(b(10)) + ":" + hex2(b(11)),
        "So-Nummer : " + gefiltert(z.text('N')),
        "Betreiber : " + gefiltert(z.text('K')),
        "Anlage    : " + gefiltert(z.text('A')),
        "Kommission: " + gefiltert(z.text('C')),
    };
}

// The grid row an entry gives.
std::vector<std::string> erwarteteEreigniszeile(const std::array<uint16_t, 16>& w)
{
    using namespace eintragwort;
    // The first four cells each have a format of their own; the words from Kommando on are
    // formatted by their index. The row number is not part of the result, in step with
    // ereigniszeile, which starts at column 1.
    std::vector<std::string> z = {std::string(Fehlercode2KurzText(ErrStat2Fehlercode(w[Fehler]))),
                                  EreignisDatum2Text(w[Zeit], w[Ausgaenge]), EreignisZeit2Text(w[Zeit]),
                                  "0x" + Wort2Hex(w[Status])};
    for (int i = Kommando; i < kEintragWorte; ++i)
        z.push_back(Messwert2Text(w[static_cast<size_t>(i)], i));
    return z;
}

std::vector<std::string> ereigniszeile(const StringGrid& g, int r)
{
    // Column 0 is left out. As the result has one element per remaining column, comparing it with
    // the expected row also checks the number of columns.
    std::vector<std::string> z;
    for (int s = 1; s < g.ColCount(); ++s)
        z.push_back(g.Cells(s, r));
    return z;
}

bool zeileWieImGeraet(const StringGrid& g, int n, const sim::Geraetezustand& z)
{
    const sim::Parameterbeschreibung& p = sim::Parametersatz::beschreibung(n);
    const int r = n + 1;
    // The grid holds names and units at a fixed width, so the description's text is filled up with
    // blanks, or cut, before the comparison.
    std::string name(p.name);
    name.resize(par::kNameLaenge, ' ');
    std::string einheit(p.einheit);
    einheit.resize(par::kEinheitLaenge, ' ');
    return g.Cells(par::kName, r) == name && g.Cells(par::kEinheit, r) == einheit &&
           g.Cells(par::kWert, r) == Wert2Text(z.parameter[static_cast<size_t>(n)], p.attribut) &&
           g.Cells(par::kMinimal, r) == Wert2Text(static_cast<uint16_t>(p.minimal), p.attribut) &&
           g.Cells(par::kMaximal, r) == Wert2Text(static_cast<uint16_t>(p.maximal), p.attribut) &&
           g.Cells(par::kDefault, r) == Wert2Text(static_cast<uint16_t>(p.vorgabe), p.attribut) &&
           g.Cells(par::kAttribut, r) == Attribut2Text(p.attribut) && g.Cells(par::kMarke, r) == "0" &&
           g.Cells(par::kWertM1, r).empty() && g.Cells(par::kWertM2, r).empty() &&
           g.Cells(par::kWertM3, r).empty();
}

bool zeileAlt(const StringGrid& g, int n)
{
    // A single cell that no longer reads "alt" makes the row count as touched. Together with
    // zeileWieImGeraet this tells an untouched row from one that was taken over only in part.
    for (int s = 1; s < par::kSpalten; ++s)
        if (g.Cells(s, n + 1) != "alt")
            return false;
    return true;
}

bool laeuft(Terminal& t, Austausch a)
{
    // An exchange runs as long as its timer is enabled; the identification passes through three
    // timers, and the fetch of the recording has a flag instead. zelleAusfuehren asks right after
    // the start, so the click must have set the timer or flag by then, or the wait would end at
    // once.
    switch (a) {
    case Austausch::Identifikation:
        return t.IdleTimer_Ack.enabled() || t.IdleTimer_AckNrChk.enabled() || t.IdleTimer_System.enabled();
    case Austausch::ParameterLesen:
        return t.IdleTimer_ParameterRx.enabled();
    case Austausch::SatzSchreiben:
    case Austausch::MarkiertSchreiben:
        return t.IdleTimer_ParametersatzTx.enabled();
    case Austausch::EinzelSchreiben:
        return t.IdleTimer_ParameterChanged.enabled();
    case Austausch::EreignisseLesen:
    case Austausch::EreignisseAlleLesen:
    case Austausch::EreignisseLoeschen:
        return t.IdleTimer_EreignisAbfrage.enabled();
    case Austausch::AufzeichnungAbrufen:
        return t.Aufzeichnung.MessungAktiv;
    case Austausch::TextSchreiben:
        return t.IdleTimer_EEPROM.enabled();
    }
    return false;
}

void vorbereiten(Lauf& l, Austausch a)
{
    Terminal& t = l.t;
    StringGrid& g = t.Parameter.StringGrid_Par;
    switch (a) {
    // The filler "alt" stands in each data cell, so that the check afterwards can tell which rows
    // the read has replaced.
    case Austausch::ParameterLesen:
        for (int r = 1; r <= par::kAnzahl; ++r)
            for (int s = 1; s < par::kSpalten; ++s)
                g.SetCells(s, r, "alt");
        break;
    case Austausch::SatzSchreiben:
        for (int n = 0; n < par::kAnzahl; ++n)
            zeileSetzen(t, n, neuerWert(n), par::kMarkiert);
        break;
    case Austausch::MarkiertSchreiben:
        // The first loop writes each row, the chosen ones included, without a mark. The chosen
        // rows must therefore be set after it, or their new value and mark would be lost.
        for (int n = 0; n < par::kAnzahl; ++n)
            zeileSetzen(t, n, anfangszustand().parameter[static_cast<size_t>(n)], par::kNichtMarkiert);
        for (int n : kMarkierteParameter)
            zeileSetzen(t, n, neuerWert(n), par::kMarkiert);
        break;
    case Austausch::EinzelSchreiben:
        zeileSetzen(t, kEinzelParameter, neuerWert(kEinzelParameter), par::kMarkiert);
        break;
    case Austausch::AufzeichnungAbrufen:
        // The check compares record 1 with the first one the device holds and takes the number of
        // records as the sign of completeness, so the window has to start empty.
        t.MenuItem_MesswertFensterLoeschenClick();
        break;
    default:
        break;
    }
}

void starten(Lauf& l, Austausch a)
{
    Terminal& t = l.t;
    switch (a) {
    // Nothing to start: opening the port sets the identification going.
    case Austausch::Identifikation:
        break;
    case Austausch::ParameterLesen:
        t.MenuItem_ParRxAlClick();
        break;
    case Austausch::SatzSchreiben:
        t.MenuItem_TxDsAlClick();
        break;
    case Austausch::MarkiertSchreiben:
        t.MenuItem_TxDtMarkClick();
        break;
    case Austausch::EinzelSchreiben:
        t.Senden.ParameterUebetragen(kEinzelParameter,
                                     sim::Parametersatz::beschreibung(kEinzelParameter).attribut,
                                     neuerWert(kEinzelParameter));
        break;
    case Austausch::EreignisseLesen:
        t.MenuItem_EreignlogEintraegeClick();
        break;
    case Austausch::EreignisseAlleLesen:
        t.MenuItem_EreignlogAlleClick();
        break;
    case Austausch::EreignisseLoeschen:
        t.MenuItem_EreignlogLoeschenClick();
        break;
    case Austausch::AufzeichnungAbrufen:
        t.MenuItem_MesswerteGespeichertReqClick();
        break;
    case Austausch::TextSchreiben:
        // The text has to be lined up before the click that asks for it.
        l.texteingabe.tippt(kNeuerBetreiber);
        t.MenuItem_WrBetrClick();
        break;
    }
}

std::string typHex(const Bytes& r)
{
    // A frame too short to hold a type byte is shown as "--" instead of being read past its end.
    return r.size() > Datensatz::PosTyp ? hex2(r[Datensatz::PosTyp]) : "--";
}

// The requests from the exchange's first on: only its own, none repeated
// more often than its two repetitions allow.
void anfragenPruefen(const Zelle& zelle, const std::vector<Bytes>& anfragen, size_t ab, bool erfolg)
{
    const std::set<uint8_t> eigene = eigeneTypen(zelle.austausch);
    auto eigen = [&](const Bytes& r) {
        return r.size() > Datensatz::PosTyp && eigene.count(r[Datensatz::PosTyp]);
    };
    // The count was taken when the exchange was started, so requests of the identification may
    // still follow it; they are skipped up to the first request of the exchange's own kind. The
    // min keeps the index in range if fewer requests were logged.
    size_t i = std::min(ab, anfragen.size());
    while (i < anfragen.size() && !eigen(anfragen[i]))
        ++i;
    // An exchange may end without having sent anything, for instance when the device hung up
    // before it began, but then it must not claim success.
    if (i == anfragen.size()) {
        EXPECT_FALSE(erfolg) << "success without a request";
        return;
    }
    // Appended piece by piece, counted by the frame's bytes as text: GCC 12
    // at -O3 takes "/" + a string for an overlapping copy and the byte
    // vectors' comparison in a map for a read of ~2^63 bytes.
    std::string folge;
    for (size_t k = i; k < anfragen.size(); ++k) {
        folge += typHex(anfragen[k]);
        // Byte 5 is added to the trace only for frames of at least six bytes; it helps to tell
        // apart requests of the same type.
        if (anfragen[k].size() > 5) {
            folge += '/';
            folge += hex2(anfragen[k][5]);
        }
        folge += ' ';
    }
    SCOPED_TRACE("Anfragen: " + folge);
    // A step repeats its own request twice at most; a request sent more
    // often was repeated by a step that did not own the line. The event
    // log asks for each next entry with the same frame: there only the
    // kinds count.
    const bool gleicheFolgeanfragen =
        zelle.austausch == Austausch::EreignisseLesen || zelle.austausch == Austausch::EreignisseAlleLesen;
    std::map<std::string, int> anzahl;
    for (size_t k = i; k < anfragen.size(); ++k) {
        const Bytes& r = anfragen[k];
        EXPECT_TRUE(eigen(r)) << "request " << typHex(r) << " by another exchange";
        // The whole frame is the key, so two requests of one type for different parameters are
        // counted apart. One request and its two repetitions make three; the fourth equal frame
        // fails.
        if (!gleicheFolgeanfragen) {
            EXPECT_LE(++anzahl[std::string(r.begin(), r.end())], 3)
                << "request " << typHex(r) << " sent more often than repeated";
        }
    }
    // The fetch is never repeated: a second request would make the device send its records again.
    // Thus exactly one request may stand from the first own one to the end of the list.
    if (zelle.austausch == Austausch::AufzeichnungAbrufen) {
        EXPECT_EQ(anfragen.size() - i, 1u);
    }
}

// Messages of the message window from index ab on, "Titel: Text".
std::vector<std::string> meldungenAb(const FakeMeldungen& m, size_t ab)
{
    std::vector<std::string> out;
    // The history also holds entries of other kinds, which are left out. The title "Info" with the
    // text "Parametersatz geladen" becomes "Info: Parametersatz geladen", the form the checks
    // compare with.
    for (size_t i = ab; i < m.verlauf.size(); ++i)
        if (m.verlauf[i].art == "Meldung")
            out.push_back(m.verlauf[i].titel + ": " + m.verlauf[i].text);
    return out;
}

std::string verbunden(const std::vector<std::string>& z)
{
    // The brackets keep an empty entry visible in a failure text.
    std::string s;
    for (const auto& x : z)
        s += "[" + x + "] ";
    return s;
}

std::vector<std::string> ab(const std::vector<std::string>& z, size_t i)
{
    // An index beyond the end gives an empty list, as can happen if the lines were cleared after
    // the index was noted.
    return {z.begin() + static_cast<long>(std::min(i, z.size())), z.end()};
}

} // namespace

void PrintTo(const Zelle& z, std::ostream* os)
{
    *os << name(z);
}

std::string name(const Zelle& z)
{
    // Gives names such as "SatzSchreiben_Spaet200", made of letters, digits and an underscore, as
    // googletest requires of parameter names.
    return std::string(austauschName(z.austausch)) + "_" + stoerungName(z.stoerung);
}

std::vector<Austausch> alleAustausche()
{
    // This list is kept by hand: a new exchange gets no cells until it is entered here, besides
    // the switches above.
    return {Austausch::Identifikation,      Austausch::ParameterLesen,     Austausch::SatzSchreiben,
            Austausch::EinzelSchreiben,     Austausch::MarkiertSchreiben,  Austausch::EreignisseLesen,
            Austausch::EreignisseAlleLesen, Austausch::EreignisseLoeschen, Austausch::AufzeichnungAbrufen,
            Austausch::TextSchreiben};
}

std::vector<Stoerung> alleStoerungen()
{
    return {Stoerung::Verwerfen, Stoerung::Pruefsumme, Stoerung::Muell,         Stoerung::Stuecke,
            Stoerung::Fuellsatz, Stoerung::Spaet200,   Stoerung::Spaet400,      Stoerung::StummAb,
            Stoerung::Auflegen,  Stoerung::Stumm,      Stoerung::SpaetStreuung, Stoerung::SpaetStummAb};
}

sim::Geraeteoptionen geraeteoptionen()
{
    // Both the expected initial state and the command line of the device are taken from this one
    // set of options. A setting changed here has to be passed on in programmoptionen as well, or
    // the two devices differ.
    sim::Geraeteoptionen g;
    g.fahrten = false;
    // A short trip between two floors: the stored recording stays short.
    g.stockwerke = 2;
    g.stockwerkHoeheMm = 2000;
    return g;
}

namespace {

int auflegenNach(Austausch a)
{
    // The device counts its answers from the opening of the port. With 11 answers before the
    // exchange, 5 cuts the identification itself, 11 leaves a single-answer exchange or the fetch
    // without its answer, and 11 + 3 = 14 lets a longer exchange get some way before the line
    // drops.
    if (a == Austausch::Identifikation)
        return 5; // in the middle of the chain
    if (a == Austausch::AufzeichnungAbrufen || einzelAntwort(a))
        return kAntwortenVorher; // before the exchange's own answer
    return kAntwortenVorher + 3;
}

} // namespace

sim::Stoerungen stoerungen(const Zelle& z)
{
    // Fields that a case does not set keep their defaults, which stand for no fault;
    // programmoptionen leaves out their options.
    sim::Stoerungen s;
    switch (z.stoerung) {
    case Stoerung::Verwerfen:
        s.verwerfenJedeK = 5;
        break;
    case Stoerung::Pruefsumme:
        s.pruefsummeJedeK = 6;
        break;
    case Stoerung::Muell:
        s.muellBytes = 8;
        break;
    case Stoerung::Stuecke:
        // Answers go out in pieces of 16 bytes with 2 ms between them, so a frame of 40 bytes
        // would come as 16, 16 and 8.
        s.stueckBytes = 16;
        s.stueckLueckeMs = 2;
        break;
    case Stoerung::Fuellsatz:
        s.fuellsatzVorJederKten = 2;
        break;
    case Stoerung::Spaet200:
        s.verspaetungMs = 200;
        break;
    case Stoerung::Spaet400:
        s.verspaetungMs = 400;
        break;
    case Stoerung::StummAb:
        s.stummAbParameter = kStummAb;
        break;
    case Stoerung::Auflegen:
        s.auflegenNachAntworten = auflegenNach(z.austausch);
        break;
    case Stoerung::Stumm:
        s.stumm = true;
        break;
    case Stoerung::SpaetStreuung:
        // The two values bound the delay: it varies between 400 and 900 ms instead of being the
        // same for each answer.
        s.verspaetungMs = 400;
        s.verspaetungMaxMs = 900;
        break;
    case Stoerung::SpaetStummAb:
        s.verspaetungMs = 400;
        s.stummAbParameter = kSpaetStummAb;
        break;
    }
    return s;
}

std::vector<std::string> programmoptionen(const Zelle& z)
{
    const sim::Geraeteoptionen g = geraeteoptionen();
    std::vector<std::string> o = {"--no-trips", "--floors", std::to_string(g.stockwerke), "--floor-height",
                                  std::to_string(g.stockwerkHoeheMm)};
    const sim::Stoerungen s = stoerungen(z);
    auto zahl = [&](const char* option, int wert) {
        // Zero means that the fault is off, so the option is left out. Stuecke gives "--split 16
        // --split-gap 2" and nothing for the other numbers.
        if (wert > 0) {
            o.push_back(option);
            o.push_back(std::to_string(wert));
        }
    };
    zahl("--drop-every", s.verwerfenJedeK);
    zahl("--bad-checksum-every", s.pruefsummeJedeK);
    zahl("--garbage", s.muellBytes);
    zahl("--split", s.stueckBytes);
    zahl("--split-gap", s.stueckLueckeMs);
    zahl("--late", s.verspaetungMs);
    zahl("--late-max", s.verspaetungMaxMs);
    zahl("--hangup-after", s.auflegenNachAntworten);
    zahl("--filler-before-every", s.fuellsatzVorJederKten);
    // Here 0 is a valid parameter number, so only a negative value means off; the helper above
    // would drop a device that is mute from parameter 0 on.
    if (s.stummAbParameter >= 0) {
        o.push_back("--mute-from");
        o.push_back(std::to_string(s.stummAbParameter));
    }
    if (s.stumm)
        o.push_back("--silent");
    return o;
}

bool anfrageVermerk(std::string_view vermerk)
{
    // A request that the device left unanswered or found damaged was sent all the same and counts
    // towards the repetitions. Lines with any other note are not counted.
    return vermerk.empty() || vermerk == "stumm" || vermerk == "Pruefsummenfehler";
}

std::vector<Bytes> anfragenAusProtokoll(const std::string& text)
{
    std::vector<Bytes> out;
    std::istringstream zeilen(text);
    std::string zeile;
    while (std::getline(zeilen, zeile)) {
        // Only lines with this mark carry a request; it is four characters long, and the bytes
        // begin right behind it.
        const size_t p = zeile.find("] > ");
        if (p == std::string::npos)
            continue;
        std::istringstream s(zeile.substr(p + 4));
        Bytes r;
        std::string wort;
        // Reading stops at the first word that is not two characters long or that opens a note. "]
        // > 01 A0  (stumm)" gives the bytes 01 and A0, as "(stumm)" has seven characters.
        while (s >> wort && wort.size() == 2 && wort[0] != '(')
            r.push_back(static_cast<uint8_t>(std::stoul(wort, nullptr, 16)));
        const size_t klammer = zeile.find("  (", p);
        // The note is the text between "  (" and the last closing bracket, so a note may itself
        // contain brackets. Three characters are skipped at its start, and a line without a note
        // gives an empty one.
        const std::string vermerk = klammer == std::string::npos
                                        ? std::string()
                                        : zeile.substr(klammer + 3, zeile.rfind(')') - klammer - 3);
        if (anfrageVermerk(vermerk))
            out.push_back(std::move(r));
    }
    return out;
}

// A failed ASSERT leaves only this function, so a caller that goes on afterwards has to ask
// googletest for a fatal failure first.
void zelleAusfuehren(Lauf& l, const Zelle& zelle)
{
    Terminal& t = l.t;
    const Austausch a = zelle.austausch;
    auto identLaeuft = [&] { return laeuft(t, Austausch::Identifikation); };
    auto nie = [] { return false; };

    // This comes before the port is opened, because the identification begins with the port and
    // the cell's timing would otherwise depend on how long the grid takes to fill.
    vorbereiten(l, a);
    // Noted before the port is chosen, so that the identification's cell also sees the message of
    // the connection check. The other exchanges note it anew below.
    size_t meldungenStart = l.meldungen.verlauf.size();
    ASSERT_TRUE(l.portWaehlen());
    if (schreibt(a))
        bereicheGelesen(t);
    size_t protokollStart = 0;
    size_t systemStart = 0;
    size_t anfragenStart = 0;
    if (a != Austausch::Identifikation) {
        if (uebernimmtLeitung(a)) {
            // Right after the status request went out (the fetch the issue
            // was found with), or once nothing runs.
            ASSERT_TRUE(l.laufenBis(
                [&] {
                    // The first condition ends the wait when the identification breaks off before
                    // its status request, as it does with a silent device.
                    return !identLaeuft() ||
                           (t.IdleTimer_System.enabled() &&
                            t.Verkehr.SendeDatensatz[Datensatz::PosTyp] == Satztyp::StatusAnfrage);
                },
                15000));
        } else {
            // Of the exchanges only TextSchreiben comes here; it starts on a line that nobody uses
            // any more.
            ASSERT_TRUE(l.laufenBis([&] { return !identLaeuft(); }, 15000));
            l.laufenBis(nie, 800); // what the identification still had coming has come
        }
        // The positions are noted directly before the start, with no run of the loop in between,
        // so whatever is added behind them belongs to the time of the exchange.
        meldungenStart = l.meldungen.verlauf.size();
        protokollStart = t.Protokoll.Lines().size();
        systemStart = t.System.Lines().size();
        anfragenStart = l.anfragenBisher();
        starten(l, a);
    }
    // The limit is wide because delays add up: 120 answers, one after the other and each 400 ms
    // late, take 48 s.
    ASSERT_TRUE(l.laufenBis([&] { return !laeuft(t, a); }, 120000)) << "the exchange did not end";
    // Late and repeated answers arrive after the end; they must change nothing.
    l.laufenBis(nie, 1000);

    sim::Geraetezustand z;
    std::vector<Bytes> anfragen;
    // The device's state is taken only now, after the last write and the late answers, so the
    // checks below compare with what it finally holds.
    ASSERT_TRUE(l.beenden(z, anfragen));

    const std::vector<std::string> meldungen = meldungenAb(l.meldungen, meldungenStart);
    const std::vector<std::string> protokoll = ab(t.Protokoll.Lines(), protokollStart);
    const std::vector<std::string> system = ab(t.System.Lines(), systemStart);
    SCOPED_TRACE("Meldungen: " + verbunden(meldungen));
    const StringGrid& g = t.Parameter.StringGrid_Par;
    const bool mussGelingen = nichtsGehtVerloren(zelle.stoerung);

    // A hang-up is seen at once: the program says so once and goes offline.
    // The exchange then ends with that message, or, when the device hung up
    // before it began, finds no port; no repetition can time out after it.
    auto istVerlust = [](const std::string& m) {
        // The port number between the two parts differs from run to run, so only the beginning and
        // the end are compared.
        return m.starts_with("Fehler: Verbindung zu COM") && m.ends_with(" verloren");
    };
    auto endeDurchVerlust = [&](const std::vector<std::string>& nachStart) {
        // The loss is counted over the whole run, not from the start of the exchange on, since the
        // device may have hung up before it. What came after the start may only be that message or
        // the refusal of a closed port.
        const std::vector<std::string> alle = meldungenAb(l.meldungen, 0);
        EXPECT_EQ(std::count_if(alle.begin(), alle.end(), istVerlust), 1) << verbunden(alle);
        for (const std::string& m : nachStart)
            if (!istVerlust(m)) {
                EXPECT_EQ(m, kPortNichtGeoeffnet);
            }
    };
    // The exchange's outcome: its success, or its failure message, or (for
    // the exchanges that end silently) nothing.
    bool erfolg = false;
    auto fehlschlag = [&](bool still) {
        // The hang-up is asked first because it changes the message of silent and speaking
        // exchanges alike. Otherwise a silent one must have said nothing, and a speaking one
        // exactly one message, that no answer came.
        if (zelle.stoerung == Stoerung::Auflegen) {
            endeDurchVerlust(meldungen);
        } else if (still) {
            EXPECT_TRUE(meldungen.empty());
        } else {
            EXPECT_EQ(meldungen, std::vector<std::string>{kKeineAntwort});
        }
    };
    auto ausgang = [&](const std::string& gelungen, bool stillerFehlschlag) {
        // Success is the success message alone. If it comes together with another message, the
        // case goes on to fehlschlag, whose expectations it cannot meet.
        if (meldungen == std::vector<std::string>{gelungen}) {
            erfolg = true;
            return;
        }
        fehlschlag(stillerFehlschlag);
    };

    switch (a) {
    case Austausch::Identifikation: {
        const std::vector<std::string> erwartet = erwarteteGeraeteseite(z);
        const std::vector<std::string> seite = t.System.Lines();
        // The page counts as complete by its number of lines. A shorter page is allowed, but its
        // lines must be the first ones of the expected page; the ASSERT also keeps the index below
        // within the list.
        erfolg = seite.size() == erwartet.size();
        ASSERT_LE(seite.size(), erwartet.size()) << verbunden(seite);
        for (size_t i = 0; i < seite.size(); ++i)
            EXPECT_EQ(seite[i], erwartet[i]);
        const auto& d = t.Geraetedaten;
        if (erfolg) {
            EXPECT_EQ(d.GeraeteNr(), z.text('G'));
            EXPECT_EQ(d.EEVersion(), z.text('V'));
            EXPECT_EQ(d.SoNummer(), z.text('N'));
            EXPECT_EQ(d.Betreiber(), z.text('K'));
            EXPECT_EQ(d.Anlage(), z.text('A'));
            EXPECT_EQ(d.Kommission(), z.text('C'));
        }
        // The connection check answers for itself.
        ASSERT_FALSE(meldungen.empty());
        // The first message is the answer of the connection check. If that failed, the whole
        // identification is judged as a failure; if it succeeded, an incomplete page adds no
        // message of its own, except for the loss of the connection.
        if (meldungen.front() != "Info: Verbindung OK") {
            fehlschlag(false);
        } else if (zelle.stoerung == Stoerung::Auflegen && !erfolg) {
            endeDurchVerlust({meldungen.begin() + 1, meldungen.end()});
        } else {
            EXPECT_EQ(meldungen.size(), 1u);
        }
        break;
    }
    case Austausch::ParameterLesen:
        ausgang("Info: Parametersatz geladen", false);
        for (int n = 0; n < par::kAnzahl; ++n) {
            // Even after a failure a row must be entirely the device's or entirely the old filler,
            // never a mixture.
            const bool neu = zeileWieImGeraet(g, n, z);
            if (erfolg) {
                EXPECT_TRUE(neu) << "row of parameter " << n << " not as the device holds it";
            } else {
                EXPECT_TRUE(neu || zeileAlt(g, n)) << "row of parameter " << n << " half new";
            }
        }
        break;
    case Austausch::SatzSchreiben:
    case Austausch::MarkiertSchreiben: {
        const bool satz = a == Austausch::SatzSchreiben;
        ausgang(satz ? "Info: Alle Parameter uebertragen" : "Info: Alle markierten Parameter uebertragen",
                false);
        std::set<int> gewaehlt;
        // vorbereiten marks each row, but the set covers only the first SatzZeilen; rows behind
        // them must leave the device unchanged.
        if (satz)
            for (int n = 0; n < parSchreiben::SatzZeilen; ++n)
                gewaehlt.insert(n);
        else
            gewaehlt.insert(std::begin(kMarkierteParameter), std::end(kMarkierteParameter));
        for (int n = 0; n < par::kAnzahl; ++n) {
            const auto w = t.Parameter.ZellenWert(par::kWert, n + 1);
            const uint16_t geraet = z.parameter[static_cast<size_t>(n)];
            const uint16_t vorher = anfangszustand().parameter[static_cast<size_t>(n)];
            // A row whose cell gives no valid value is not sent even if it was chosen, so the
            // device must still hold the earlier value there.
            const bool sendbar = gewaehlt.count(n) && w.ok;
            if (!sendbar) {
                EXPECT_EQ(geraet, vorher) << "parameter " << n << " written without being sent";
                continue;
            }
            // Acknowledged: the device holds it.
            if (g.Cells(par::kMarke, n + 1) == par::kNichtMarkiert) {
                EXPECT_EQ(geraet, w.wert) << "parameter " << n << " acknowledged but not held";
            } else {
                // A row that is still marked allows no statement about the device: the write may
                // have arrived and only its answer been lost. It only rules out success.
                EXPECT_FALSE(erfolg) << "parameter " << n << " still marked after success";
            }
        }
        break;
    }
    case Austausch::EinzelSchreiben: {
        // This exchange reports success by a line in the protocol, not by a message. The line may
        // come once at most, even if the write was repeated and answered twice.
        const int gespeichert =
            static_cast<int>(std::count(protokoll.begin(), protokoll.end(), "Parameter abgespeichert"));
        erfolg = gespeichert > 0;
        EXPECT_LE(gespeichert, 1);
        if (erfolg) {
            EXPECT_TRUE(meldungen.empty());
        } else {
            fehlschlag(false);
        }
        const std::string marke = g.Cells(par::kMarke, kEinzelParameter + 1);
        // The mark must go exactly when the write was confirmed; after a failure it stays, so that
        // the value still counts as not sent.
        EXPECT_EQ(marke, erfolg ? par::kNichtMarkiert : par::kMarkiert);
        if (erfolg) {
            EXPECT_EQ(z.parameter[kEinzelParameter], neuerWert(kEinzelParameter))
                << "acknowledged but not held";
        }
        break;
    }
    case Austausch::EreignisseLesen:
    case Austausch::EreignisseAlleLesen: {
        ausgang("Ereignislog-Info: Alle Ereigniseintraege uebertragen", false);
        // Deleted entries belong to the expected rows only when the whole log is read. With five
        // entries, two of them deleted, the plain read gives 3 rows plus the closing one, and the
        // full read 5 plus 1.
        std::vector<std::array<uint16_t, 16>> eintraege;
        for (const sim::Ereigniseintrag& e : z.ereignisse)
            if (!e.geloescht || a == Austausch::EreignisseAlleLesen)
                eintraege.push_back(e.worte);
        eintraege.push_back({}); // the answer that ends the log has its row too
        const auto& ea = t.Ereignisse;
        if (erfolg) {
            EXPECT_EQ(ea.EreignisAnzahl, eintraege.size());
        }
        // A read that broke off may have fewer rows, but those it has must be the first ones in
        // order. The ASSERT keeps the access to eintraege in range.
        ASSERT_LE(ea.EreignisAnzahl, eintraege.size());
        for (int r = 1; r <= ea.EreignisAnzahl; ++r)
            EXPECT_EQ(ereigniszeile(ea.StringGrid_Ereignis, r), erwarteteEreigniszeile(eintraege[r - 1U]))
                << "row " << r;
        break;
    }
    case Austausch::EreignisseLoeschen:
        ausgang("Ereignislog-Info: Ereignisspeicher geloescht!", false);
        // After a failure the entries are not checked, because the device may have deleted them
        // although its answer was lost.
        if (erfolg) {
            for (const sim::Ereigniseintrag& e : z.ereignisse)
                EXPECT_TRUE(e.geloescht);
        }
        break;
    case Austausch::AufzeichnungAbrufen: {
        const Fahrtaufzeichnung& f = t.Aufzeichnung;
        // Besides finding doubled records this keeps r - 1 within the device's recording; the
        // terminal's buffer counts from 1, the device's list from 0.
        ASSERT_LE(f.MesswertAnzahl, z.aufzeichnung.size()) << "records stored twice";
        for (size_t r = 1; r <= f.MesswertAnzahl; ++r)
            ASSERT_EQ(f.MesswertPuffer[r], z.aufzeichnung[r - 1]) << "row " << r;
        // The fetch ends without a success message, so it is judged by the number of records, and
        // a failure is silent too.
        erfolg = f.MesswertAnzahl == z.aufzeichnung.size();
        if (erfolg) {
            EXPECT_TRUE(meldungen.empty());
        } else {
            fehlschlag(true);
        }
        if (zelle.stoerung == Stoerung::Stumm) {
            EXPECT_EQ(f.MesswertAnzahl, 0);
        }
        break;
    }
    case Austausch::TextSchreiben: {
        // Success is this one line and no other since the start; any other content is treated as a
        // failure, where the list must be empty.
        erfolg = system == std::vector<std::string>{"Betreiber geschrieben"};
        if (erfolg) {
            EXPECT_TRUE(meldungen.empty());
        } else {
            fehlschlag(true);
            EXPECT_TRUE(system.empty()) << verbunden(system);
        }
        std::string neu = kNeuerBetreiber;
        // The device holds the text at 16 characters, so the 15 of "Neuer Betreiber" are compared
        // with one blank added.
        neu.resize(16, ' ');
        if (erfolg) {
            EXPECT_EQ(z.text('K'), neu) << "confirmed but not held";
        }
        break;
    }
    }

    ::testing::Test::RecordProperty("Ausgang", erfolg ? "vollstaendig" : "Fehlschlag");
    if (mussGelingen) {
        EXPECT_TRUE(erfolg) << "nothing was lost, yet the exchange did not complete";
    }
    if (zelle.stoerung == Stoerung::Stumm) {
        EXPECT_FALSE(erfolg);
    }
    // The requests come last because the outcome is needed: a success without a request of its own
    // is an error.
    anfragenPruefen(zelle, anfragen, anfragenStart, erfolg);
}

} // namespace qxr::test::matrix
