/*
 * Brings one long-lived terminal core back to a known state between fuzz inputs and writes its
 * state out as text, so that two runs of an input can be compared. The reset clears the core
 * first, then insists that nothing is scheduled any more, and only then replaces the clock and
 * empties the fakes. The dump reads the same core and fakes, one string per item, and the
 * comparison walks two such lists by position. State that an input can change therefore needs both
 * a place in the reset and a line in the dump: without the second, a leftover goes unnoticed.
 */
#include "fuzz/FuzzKern.h"

#include "support/FakeLeitung.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>

namespace qxr::test {

namespace {

// The reset zeroes rows with memset and the dump hashes them as raw bytes, which a row owning
// memory would not survive.
static_assert(std::is_trivially_copyable_v<MesswertSatz>);

// The order is fixed, so that the same line of two dumps speaks of the same timer. The pointers
// aim at the terminal's own timers and must not outlive it.
std::vector<const IdleTimer*> alleTimer(const Terminal& t)
{
    return {&t.IdleTimer_Rx,
            &t.IdleTimer_Ack,
            &t.IdleTimer_AckNrChk,
            &t.Link.IdleTimer_Verbindungsverlust,
            &t.IdleTimer_System,
            &t.IdleTimer_EEPROM,
            &t.IdleTimer_ParameterRx,
            &t.IdleTimer_ParametersatzTx,
            &t.IdleTimer_ParameterChanged,
            &t.IdleTimer_EreignisAbfrage,
            &t.IdleTimer_MesswertTimeOut};
}

// 64-bit FNV-1a: a large buffer in one line.
uint64_t streuwert(const void* daten, size_t n)
{
    // The standard offset basis; xor comes before the multiplication, whose product wraps at 64
    // bits. With n = 0 the basis itself comes back.
    uint64_t h = 0xcbf29ce484222325ull;
    const auto* b = static_cast<const uint8_t*>(daten);
    for (size_t i = 0; i < n; ++i)
        h = (h ^ b[i]) * 0x100000001b3ull;
    return h;
}

// Two digits per byte, high half first: 0x4D becomes "4D".
std::string hex(const uint8_t* daten, size_t n)
{
    static constexpr char kZiffern[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(2 * n);
    for (size_t i = 0; i < n; ++i) {
        s += kZiffern[daten[i] >> 4];
        s += kZiffern[daten[i] & 15];
    }
    return s;
}

// Each call joins its arguments, left to right, into one string and appends it to the caller's
// list, which has to outlive this object.
class Abdruck {
public:
    explicit Abdruck(std::vector<std::string>& aus) : aus_(aus) {}
    template <typename... Teile> void operator()(const Teile&... teile)
    {
        std::string z;
        (anhaengen(z, teile), ...);
        aus_.push_back(std::move(z));
    }
    // An empty memo adds no line; an extra line in one of two dumps shifts all that follow, so the
    // first difference is the one to read.
    void memo(const char* name, const Memo& m)
    {
        for (const std::string& z : m.Lines())
            (*this)(name, ": ", z);
    }
    // The size goes out first, so empty cells can be left out without becoming ambiguous. The text
    // "12" in column 2 of row 5 reads "name 2,5: 12".
    void gitter(const char* name, const StringGrid& g)
    {
        (*this)(name, " Zeilen ", g.RowCount(), " Spalten ", g.ColCount());
        for (int r = 0; r < g.RowCount(); ++r)
            for (int s = 0; s < g.ColCount(); ++s)
                if (const std::string& text = g.Cells(s, r); !text.empty())
                    (*this)(name, " ", s, ",", r, ": ", text);
    }

private:
    static void anhaengen(std::string& z, std::string_view s) { z += s; }
    // Needed for literals: without this overload they would match the template below better than
    // the string ones, and std::to_string takes no pointer.
    static void anhaengen(std::string& z, const char* s) { z += s; }
    static void anhaengen(std::string& z, const std::string& s) { z += s; }
    // A bool comes out as 0 or 1 and a uint8_t as its number, not as a character.
    template <typename Zahl> static void anhaengen(std::string& z, Zahl n) { z += std::to_string(n); }
    std::vector<std::string>& aus_;
};

} // namespace

// u is declared before t in the class, so it is complete when t is bound to its terminal.
FuzzKern::FuzzKern() : t(u.t()) {}

// Not virtual: a target with more to reset declares its own function of this name and calls this
// one from it. It also runs on a newly built object, so both sides of a Gegenprobe start from the
// same steps.
void FuzzKern::zuruecksetzen()
{
    // FormCreate stops the window's timers, closes the port and empties the
    // memos it owns, the device texts, the trip state and the link's
    // bookkeeping. Below: what it leaves.
    t.Link.IdleTimer_Verbindungsverlust.stop();
    t.FormCreate();

    Datensatzverkehr& v = t.Verkehr;
    // An input may end in the middle of an exchange. The waiting answer step and a half-received
    // frame must not meet the next input.
    v.AntwortHandler = {};
    v.SendeDatensatz.fill(0);
    v.AntwortDatensatz.fill(0);
    v.MesswertDatensatz.fill(0);
    v.EmpfangsPuffer.fill(0);
    v.EmpfangsAnzahl = 0;
    v.EmpfangSynchron = false;

    t.Memo_Temp.Clear();
    t.EreignisDekodiert.Clear();

    if (parameterGitterLeeren_)
        t.Parameter.StringGrid_Par.ZeilenLeeren(1);
    t.Parameter.ParameterChangedOff();
    t.Parameter.UebernahmeGeraeteTyp.clear();
    t.Dateien.DateiNummer = 0;

    // Grids shrink to their first size first: emptying rows costs per row.
    t.Messwerte.StringGrid_Mess.SetRowCount(Messwertanzeige::kZeilenAnfang);
    t.Messwerte.Row = 1;
    Fahrtaufzeichnung& a = t.Aufzeichnung;
    // The zeroing below counts rows from row 0: a target that filled rows 1 to 3 sets 4. std::min
    // cuts a count beyond the buffer, which groesse / 4 + 2 in the receive target can reach with a
    // long input.
    a.MenuItem_MesswertFensterLoeschenClick();
    // A trip file's line fills only the words it has fields for: the rest
    // of a row is what the buffer held.
    std::memset(a.MesswertPuffer.data(), 0,
                std::min(fahrtpufferZeilen_, a.MesswertPuffer.size()) * sizeof(MesswertSatz));
    a.MesswertZaehler = 0;
    a.FahrtNachlauf = 0;
    a.FahrtZeitstempel.clear();
    a.AutoVerzeichnis.clear();
    a.AlleFahrtenMerker = false;
    a.FahrtAbgeschnitten = 0;
    StringGrid& e = t.Ereignisse.StringGrid_Ereignis;
    // Down to one row and up again, so that the rows after the first are new ones instead of being
    // emptied one by one.
    e.SetRowCount(1);
    e.SetRowCount(Ereignisanzeige::kZeilenAnfang);
    t.Ereignisse.EreignisAnzahl = 0;
    t.Ereignisse.Row = 1;
    t.Diagramm.ToggleBox_DiaX2 = false;
    t.Diagramm.DiaAuswahlAlt = {};
    t.Diagramm.DiaOffsetAlt = 0;

    // With every timer stopped nothing is scheduled any more; the clock
    // starts again from 0 (replaced in place: the core keeps its reference).
    if (u.uhr.nextDue() >= 0 || u.waechter.aktiv) {
        // Tested before the clock is replaced: a new clock would hide a timer that was never
        // stopped.
        std::fputs("FuzzKern: ein Timer oder die Empfangswache laeuft nach dem Zuruecksetzen weiter\n",
                   stderr);
        std::abort();
    }
    // Between these two calls there is no clock, so nothing that reads it or schedules on it may
    // be put here.
    std::destroy_at(&u.uhr);
    std::construct_at(&u.uhr);

    // These are assigned whole, so a new field in one of them is reset without a change here. The
    // serial port below is reset field by field and needs a line for each.
    u.meldungen = {};
    u.hauptfenster = {};
    u.dialoge = {};
    u.dekodierfenster = {};
    u.aufzeichnung = {};
    u.texteingabe = {};
    u.diagrammkonfiguration = {};
    u.unterschiede = {};
    u.rueckfrage = {};
    u.diagrammbild = {};
    u.waechter = {};
    u.plattform.proben = 0;
    FakeSerialPort& p = u.port;
    p.nachLesen = nullptr;
    p.letzterFehler = {OpenFailure::Reason::None, {}};
    p.offen = false;
    p.weg = false;
    p.geraet.clear();
    p.baud = 0;
    p.konfigurierenOk = true;
    p.schreibenOk = true;
    p.oeffnungen = 0;
    p.schliessungen = 0;
    p.eingang.clear();
    p.fehler = 0;
    p.gesendet.clear();
    p.lesevorgaenge = 0;
}

void FuzzKern::mitOffenemPort()
{
    // The port is chosen first, since the call that opens it is given no name. A reset closes it
    // again, so this has to follow zuruecksetzen().
    portWaehlen(t.Link, "COM1");
    nurOffenerPort(t.Link, u.uhr, u.plattform, u.port);
}

void FuzzKern::abdruck(std::vector<std::string>& aus) const
{
    Abdruck z(aus);
    // t is a reference, so even a const method could change the core through it; this const alias
    // keeps the dump to reading.
    const Terminal& k = t;
    // The dump is taken before the reset, so a timer may still be running and the next due time
    // set.
    z("Uhr ", u.uhr.now(), " naechstes ", u.uhr.nextDue());
    for (const IdleTimer* timer : alleTimer(k))
        z(timer->name(), " ", timer->enabled() ? "an " : "aus ", timer->interval());

    z.memo("Protokoll", k.Protokoll);
    z.memo("Info", k.Info);
    z.memo("Parameter2", k.Parameter2);
    z.memo("System", k.System);
    z.memo("Memo_Temp", k.Memo_Temp);
    z.memo("EreignisDekodiert", k.EreignisDekodiert);
    for (const std::string& item : k.ComboBoxPort.Items())
        z("ComboBoxPort ", item);
    z("ComboBoxPort gewaehlt ", k.ComboBoxPort.ItemIndex());

    z("Port offen ", k.Port.PortOffen, " Nummer ", k.Port.PortNummer, " ", k.Port.PortGeraet());
    // The count goes out as it is, but is clamped before it serves as a length: a negative one
    // would turn into a huge size_t.
    const Datensatzverkehr& v = k.Verkehr;
    // Anfragen and Geschrieben count on over inputs: only their differences
    // to what an exchange noted mean anything.
    z("Empfang ", v.EmpfangsAnzahl, " synchron ", v.EmpfangSynchron, " ",
      hex(v.EmpfangsPuffer.data(), static_cast<size_t>(std::clamp<int32_t>(v.EmpfangsAnzahl, 0, 4096))));
    // Named by its text, as an address would say nothing to a reader; "-" means no step is
    // waiting.
    z("AntwortHandler ", v.AntwortHandler ? v.AntwortHandler.name : "-");
    z("Wiederholungen ", v.Wiederholungen, " SatzSoll ", v.SatzSoll, " SatzZaehler ", v.SatzZaehler);
    z("SendeDatensatz ", hex(v.SendeDatensatz.data(), v.SendeDatensatz.size()));
    z("AntwortDatensatz ", hex(v.AntwortDatensatz.data(), v.AntwortDatensatz.size()));
    z("MesswertDatensatz ", hex(v.MesswertDatensatz.data(), v.MesswertDatensatz.size()));
    for (const std::string& text : k.Geraetedaten.texte)
        z("Geraetedaten ", text);

    const Parametersatz& p = k.Parameter;
    z.gitter("StringGrid_Par", p.StringGrid_Par);
    z("ParameterChanged ", p.ParameterChanged(), " InhaltGeschrieben ", p.InhaltGeschrieben());
    z("DateiZeilen ", p.DateiZeilen, " Anfang ", p.ParameterAnfang, " Ende ", p.ParameterEnde);
    z("UebernahmeGeraeteTyp ", p.UebernahmeGeraeteTyp);
    z("DateiNummer ", k.Dateien.DateiNummer);

    const Fahrtaufzeichnung& a = k.Aufzeichnung;
    z("MesswertAnzahl ", a.MesswertAnzahl, " MessungAktiv ", a.MessungAktiv, " MessungDauer ", a.MessungDauer,
      " MesswertZaehler ", a.MesswertZaehler);
    z("AutoAufzeichnung ", a.AutoAufzeichnung, " FahrtAktiv ", a.FahrtAktiv, " FahrtNachlauf ",
      a.FahrtNachlauf, " FahrtZeitstempel ", a.FahrtZeitstempel, " AutoVerzeichnis ",
      a.AutoVerzeichnis.string(), " AlleFahrtenMerker ", a.AlleFahrtenMerker, " FahrtAbgeschnitten ",
      a.FahrtAbgeschnitten);
    // One hash in place of some 2 MB of rows: it tells that a row differs, not which. It covers
    // the whole buffer, so a target that names too few rows for the reset is found out too.
    z("MesswertPuffer ", streuwert(a.MesswertPuffer.data(), a.MesswertPuffer.size() * sizeof(MesswertSatz)));
    z.gitter("StringGrid_Mess", k.Messwerte.StringGrid_Mess);
    z("Messwerte Row ", k.Messwerte.Row);
    z.gitter("StringGrid_Ereignis", k.Ereignisse.StringGrid_Ereignis);
    z("EreignisAnzahl ", k.Ereignisse.EreignisAnzahl, " Row ", k.Ereignisse.Row);
    const Diagrammansicht& d = k.Diagramm;
    z("Diagramm ", d.ScrollBar_Diagramm.Max(), " ", d.ScrollBar_Diagramm.PageSize(), " ",
      d.ScrollBar_Diagramm.Position(), " X2 ", d.ToggleBox_DiaX2, " Auswahl ", d.DiaAuswahlAlt[0], " ",
      d.DiaAuswahlAlt[1], " ", d.DiaAuswahlAlt[2], " ", d.DiaAuswahlAlt[3], " Offset ", d.DiaOffsetAlt);

    for (const auto& m : u.meldungen.verlauf)
        z("Meldung ", m.art, " ", m.titel, ": ", m.text, " ", m.position);
    z("Hauptfenster Seite ", u.hauptfenster.seite, " Init ", u.hauptfenster.menuInit, " ",
      u.hauptfenster.caption);
    for (int s : u.hauptfenster.seitenwechsel)
        z("Seitenwechsel ", s);
    for (const auto& anfrage : u.dialoge.anfragen)
        z("Dialog ", anfrage.art, " ", anfrage.titel, " ", anfrage.filter, " ", anfrage.vorschlag, " ",
          anfrage.endung);
    z("Dialoge offen ", u.dialoge.antworten.size());
    for (const std::string& c : u.dekodierfenster.captions)
        z("TForm3 ", c);
    z("Aufzeichnungsdialoge ", u.aufzeichnung.einstellungenGezeigt, " ", u.aufzeichnung.aufzeichnungGezeigt,
      " ", u.aufzeichnung.positionIncs, " ", u.aufzeichnung.position, " ", u.aufzeichnung.beendet);
    for (const auto& anfrage : u.texteingabe.anfragen)
        z("Texteingabe ", anfrage.beschriftung, " ", anfrage.vorschlag);
    for (const std::string& f : u.rueckfrage.fragen)
        z("Rueckfrage ", f);
    z("Unterschiede ", u.unterschiede.gezeigt, " ", u.unterschiede.ueberschrift, " ",
      u.unterschiede.liste.size());
    z("Diagrammbild ", u.diagrammbild.groesseGefragt, " ", u.diagrammbild.bilder.size());
    const FakeSerialPort& s = u.port;
    z("Port ", s.offen, " weg ", s.weg, " ", s.geraet, " ", s.baud, " geoeffnet ", s.oeffnungen,
      " geschlossen ", s.schliessungen, " gelesen ", s.lesevorgaenge, " wartend ", s.eingang.size(),
      " Fehler ", s.fehler);
    z("Gesendet ", hex(s.gesendet.data(), s.gesendet.size()));
    z("Waechter ", u.waechter.aktiv, " ", u.waechter.angeschaltet, " ", u.waechter.ausgeschaltet, " Proben ",
      u.plattform.proben);
}

bool gegenprobeFaellig()
{
    // Read once per process. Unset, not a number, zero or negative all leave the check off.
    static const long alle = [] {
        const char* wert = std::getenv("QXR_FUZZ_GEGENPROBE");
        return wert ? std::strtol(wert, nullptr, 10) : 0L;
    }();
    static long zaehler = 0;
    // The test for alle > 0 comes first and keeps the modulo from dividing by zero. With 3, the
    // calls 3, 6, 9 and so on return true.
    return alle > 0 && ++zaehler % alle == 0;
}

void gegenprobeVergleichen(const std::vector<std::string>& langlebig, const std::vector<std::string>& frisch)
{
    if (langlebig == frisch)
        return;
    // Stops at the end of the shorter list, so one side may have no line to show. With 5 and 7
    // lines, the first 5 alike, it prints "(Ende)" against the sixth.
    const auto [l, f] = std::mismatch(langlebig.begin(), langlebig.end(), frisch.begin(), frisch.end());
    std::fprintf(
        stderr,
        "Gegenprobe: das Ziel endet anders als ein frisch gebautes, eine fruehere Eingabe wirkt nach\n"
        "  langlebig: %s\n  frisch:    %s\n",
        l == langlebig.end() ? "(Ende)" : l->c_str(), f == frisch.end() ? "(Ende)" : f->c_str());
    // libFuzzer keeps the input that met the leftover state, which need not be the one that left
    // it.
    std::abort();
}

} // namespace qxr::test
