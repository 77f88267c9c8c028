/*
 * Reads a visit folder with a full Terminal core whose platform and windows are silent
 * substitutes. A file is loaded by running the menu handler a user would click: StillesFenster
 * hands it the path as if chosen in a dialog and keeps the error text. Lesen takes the log, the
 * parameter sets, the event logs and the trips in this order and collects load failures in the
 * result instead of stopping. All loads share one core, so a result has to be copied out before
 * the next load replaces it.
 */
#include "besuch/Besuchsakte.h"

#include "besuch/Servicebesuch.h"
#include "conversion/Zeichensatz.h"
#include "dictionary/CodeTexte.h"
#include "measurement/MesswertCsv.h"
#include "platform/Datei.h"
#include "platform/Registry.h"
#include "platform/VirtualClock.h"
#include "terminal/Terminal.h"

#include <algorithm>
#include <map>

namespace qxr {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kProtokollMaxBytes = 16u * 1024u * 1024u;

// Goes through UTF-8 to Windows-1252, the form of the report's texts. The result is for showing
// and comparing names, not for opening the file again.
std::string pfadText(const fs::path& p)
{
    const std::u8string u = p.u8string();
    return utf8NachCp1252(std::string(u.begin(), u.end()));
}

// A port that never opens: the core reads files, it talks to no device.
class KeinPort : public SerialPort {
public:
    bool open(const std::string&) override { return false; }
    bool isOpen() const override { return false; }
    bool configure(uint32_t) override { return false; }
    bool write(const uint8_t*, size_t) override { return false; }
    uint32_t clearErrors(size_t& wartend) override
    {
        wartend = 0;
        return 0;
    }
    long read(uint8_t*, size_t) override { return -1; }
    void close() override {}
};

class OhnePorts : public Plattform {
public:
    bool osVersion(OsVersion&) override { return false; }
    bool deviceMapOnly() const override { return true; }
    const Registry& registry() override { return leer_; }
    std::string portDevice(unsigned) override { return {}; }
    SerialPort& port() override { return port_; }
    std::unique_ptr<SerialPort> newPort() override { return std::make_unique<KeinPort>(); }

private:
    MemoryRegistry leer_;
    KeinPort port_;
};

class StillesFenster : public Meldungsfenster,
                       public Hauptfenster,
                       public Empfangswaechter,
                       public Dateidialoge {
public:
    void Meldung(std::string_view titel, std::string_view text) override
    {
        // The first error since the last clear wins; later errors and messages with another title
        // are dropped.
        if (titel == "Fehler" && fehler.empty())
            fehler = text;
    }
    void ProzessMsgIni(std::string_view) override {}
    void ProzessMsgAkt(int) override {}
    void TabControl1ChangeAuto(int) override {}
    void MenuInitFreigeben(bool) override {}
    void SetCaption(std::string_view) override {}
    void an(SerialPort&, std::function<void()>) override {}
    void aus() override {}
    std::optional<fs::path> DateiOeffnen(std::string_view, std::string_view, std::string_view,
                                         std::string_view) override
    {
        // The path is given out once. A second dialog in the same handler gets nothing, as if the
        // user had cancelled, and no old path is left for the next load.
        return std::exchange(naechste, std::nullopt);
    }
    std::optional<fs::path> DateiSpeichern(std::string_view, std::string_view, std::string_view,
                                           std::string_view) override
    {
        return std::exchange(naechste, std::nullopt);
    }

    std::optional<fs::path> naechste;
    std::string fehler;
};

// The folder's files of one kind, by name (names carry their time).
std::vector<fs::path> dateienMit(const fs::path& ordner, std::string_view anfang, std::string_view endung)
{
    std::vector<fs::path> out;
    std::error_code f;
    // With the error code passed in, a folder that cannot be opened gives an empty list instead of
    // an exception.
    for (const auto& e : fs::directory_iterator(ordner, f)) {
        std::error_code g;
        const std::string name = pfadText(e.path().filename());
        // rfind at position 0 tests for the prefix, and an empty one matches any name. The name
        // must be longer than the ending, so a file that consists of the ending alone is left out.
        if (e.is_regular_file(g) && name.rfind(anfang, 0) == 0 && name.size() > endung.size() &&
            name.compare(name.size() - endung.size(), endung.size(), endung) == 0)
            out.push_back(e.path());
    }
    // Lesen depends on the ascending order: it takes front() as the set before the first change
    // and back() as the substitute for a missing present set.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// Members are built in the order of their declaration: umgebung needs the clock, the window and
// the platform, and kern needs umgebung, so this order must stay. The single StillesFenster fills
// the roles of message window, main window, receive watcher and file dialogs.
struct Besuchsakte::Innen {
    VirtualClock uhr;
    StillesFenster fenster;
    OhnePorts plattform;
    Umgebung umgebung{uhr, fenster, fenster, plattform, fenster, &fenster};
    Terminal kern{umgebung};

    Innen() { kern.FormCreate(); }

    // A file as its menu item reads it; false with the message it gave.
    bool laden(void (Terminal::*menue)(), const fs::path& pfad, std::string& grund)
    {
        // The handlers return nothing, so success is judged by the absence of an error message. A
        // text left from the load before would make this one look failed.
        fenster.fehler.clear();
        fenster.naechste = pfad;
        (kern.*menue)();
        if (fenster.fehler.empty())
            return true;
        grund = pfadText(pfad.filename()) + ": " + fenster.fehler;
        return false;
    }

    // The set a parameter file holds, as the grid shows it after "Alle
    // Daten aus Datei uebernehmen" into an empty grid.
    bool satz(const fs::path& pfad, std::map<int, Berichtsdaten::Parameter>& zeilen, bool jetzt,
              std::string& grund)
    {
        // Lesen calls this twice on the same grid; without emptying it, cells of the safety copy
        // could pass for values of the present set.
        kern.Parameter.ZeilenLeeren();
        if (!laden(&Terminal::MenuItemParLesenClick, pfad, grund))
            return false;
        kern.MenuItem_DatenUebernehmenClick();
        const StringGrid& g = kern.Parameter.StringGrid_Par;
        // Rows count from 1 and parameters from 0, so row 4 holds parameter 3.
        for (int r = 1; r <= par::kAnzahl; ++r) {
            const std::string name(OhneBlanksAmEnde(g.Cells(par::kName, r)));
            const std::string wert = g.Cells(par::kWert, r);
            // Unused rows make no entry, so the map holds only parameters found in at least one of
            // the two files.
            if (name.empty() && wert.empty())
                continue;
            // Finds the entry of the earlier call or creates one. The two calls fill vorher and
            // jetzt of the same parameter, and name and unit come from the later file.
            Berichtsdaten::Parameter& p = zeilen[r - 1];
            p.nummer = r - 1;
            p.name = name;
            p.einheit = OhneBlanksAmEnde(g.Cells(par::kEinheit, r));
            (jetzt ? p.jetzt : p.vorher) = wert;
        }
        return true;
    }
};

Besuchsakte::Besuchsakte() : innen_(std::make_unique<Innen>()) {}
// Defined here because unique_ptr needs the complete type Innen to delete it, and the header only
// declares it.
Besuchsakte::~Besuchsakte() = default;

// This is the same core that Lesen and FahrtLaden load into, so what a caller sees in it changes
// with their next call.
Terminal& Besuchsakte::kern()
{
    return innen_->kern;
}

bool Besuchsakte::FahrtLaden(const fs::path& pfad, std::string& grund)
{
    return innen_->laden(&Terminal::MenuItem_MesswerteLadenClick, pfad, grund);
}

Berichtsdaten Besuchsakte::Lesen(const fs::path& ordner)
{
    Berichtsdaten d;
    Innen& in = *innen_;
    Terminal& t = in.kern;
    d.tag = pfadText(ordner.filename());
    d.geraet = pfadText(ordner.parent_path().filename());

    // The visit log.
    if (const DateiGelesen log = DateiLesen(ordner / kBesuchsprotokollDatei, kProtokollMaxBytes); log.ok)
        for (const std::string& z : TextZeilen(log.inhalt)) {
            // A line that does not parse is kept as plain text, while a line of blanks only is
            // dropped.
            if (auto e = BesuchseintragLesen(z))
                d.eintraege.push_back(*e);
            else if (z.find_first_not_of(' ') != std::string::npos)
                d.andereZeilen.push_back(z);
        }

    // The set before the first change and the set now.
    std::map<int, Berichtsdaten::Parameter> zeilen;
    const auto sicherungen = dateienMit(ordner, kSicherungPraefix, kParDateiEndung);
    fs::path jetzt = ordner / (std::string(kParametersatzName) + std::string(kParDateiEndung));
    std::error_code f;
    // Without a file of the present set the last safety copy takes its place. If there is only one
    // copy, both sides come from the same file and no value differs. With no copy either, the path
    // stays empty and the step is skipped.
    if (!fs::exists(jetzt, f))
        jetzt = sicherungen.empty() ? fs::path() : sicherungen.back();
    std::string grund;
    if (!sicherungen.empty()) {
        if (in.satz(sicherungen.front(), zeilen, false, grund))
            d.sicherungDatei = pfadText(sicherungen.front().filename());
        else
            d.fehler.push_back(grund);
    }
    if (!jetzt.empty()) {
        if (in.satz(jetzt, zeilen, true, grund)) {
            d.parameterDatei = pfadText(jetzt.filename());
            d.identifikation = t.Parameter2.Lines();
            const auto a = std::find(d.identifikation.begin(), d.identifikation.end(), kTagGeraet);
            const auto e = std::find(d.identifikation.begin(), d.identifikation.end(), kTagGeraetEnde);
            // Keeps the lines between the two tags, without the tags. A missing start tag gives
            // nothing, since a is then the end; a missing end tag keeps everything after the
            // start. The new vector is complete before the assignment, so the iterators into the
            // old one are still valid while it is built.
            d.identifikation = a < e ? std::vector<std::string>(a + 1, e) : std::vector<std::string>();
        } else {
            d.fehler.push_back(grund);
        }
    }
    // A logged parameter counts as changed even if it was set back, as with 24,0 to 31,5 and back
    // to 24,0. The count check keeps the index operator from creating an empty row for a number
    // that neither file holds.
    for (const Besuchseintrag& e : d.eintraege)
        if (const int n = BesuchseintragParameter(e); n >= 0 && zeilen.count(n))
            zeilen[n].geaendert = true;
    for (auto& [n, p] : zeilen) {
        // Without a loaded safety copy every vorher is empty, and a comparison would mark each
        // parameter that has a value.
        if (!d.sicherungDatei.empty() && p.vorher != p.jetzt)
            p.geaendert = true;
        d.parameter.push_back(p);
    }

    // Event logs, each with its entries' texts.
    for (const fs::path& pfad : dateienMit(ordner, "", kEreignisDateiEndung)) {
        if (!in.laden(&Terminal::EreignislogLadenClick, pfad, grund)) {
            d.fehler.push_back(grund);
            continue;
        }
        Berichtsdaten::Ereignislog log{pfadText(pfad.filename()), {}};
        const Ereignisanzeige& a = t.Ereignisse;
        const StringGrid& g = a.StringGrid_Ereignis;
        int nr = 0;
        for (int r = 1; r <= a.EreignisAnzahl; ++r) {
            // Rows without a status are skipped and not counted: if only rows 1 and 3 are filled,
            // the report numbers them 1 and 2.
            if (g.Cells(Ereignisanzeige::kStatus, r).empty())
                continue;
            // The long text is derived from the entry's error word, not from the short text in the
            // kFehler column.
            const auto errStat = Text2Ganzzahl(g.Cells(Ereignisanzeige::wortSpalte(eintragwort::Fehler), r));
            log.eintraege.push_back(
                {std::to_string(++nr), g.Cells(Ereignisanzeige::kDatum, r),
                 g.Cells(Ereignisanzeige::kZeit, r),
                 std::string(OhneBlanksAmEnde(g.Cells(Ereignisanzeige::kFehler, r))),
                 std::string(Fehlercode2Text(ErrStat2Fehlercode(static_cast<uint16_t>(errStat.wert))))});
        }
        d.ereignislogs.push_back(std::move(log));
    }

    // Trips, each with its table beside.
    for (const fs::path& pfad : dateienMit(ordner, "", kFahrtDateiEndung)) {
        if (!FahrtLaden(pfad, grund)) {
            d.fehler.push_back(grund);
            continue;
        }
        fs::path csv = pfad;
        csv.replace_extension(std::string(kCsvEndung));
        // The table is written from the buffer FahrtLaden has just filled, so this must come
        // before the next trip is loaded. If writing fails, the trip stays in the report and the
        // failure is listed beside it.
        if (const DateiGeschrieben w = MesswerteCsvSpeichern(csv, t.Aufzeichnung); !w.ok)
            d.fehler.push_back(pfadText(csv.filename()) + ": Konnte Datei nicht schreiben: " + w.grund);
        d.fahrten.push_back(
            {pfad, pfadText(pfad.filename()), pfadText(csv.filename()), t.Aufzeichnung.MesswertAnzahl});
    }
    return d;
}

} // namespace qxr
