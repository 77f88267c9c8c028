#include "Sitzung.h"

#include "conversion/Zeichensatz.h"
#include "link/Datensatz.h"
#include "link/Oeffnungsfehler.h"

#include <algorithm>

namespace qxr::werkzeug {

namespace {

// The connection check waits 333 ms for its answer and repeats twice; the
// identification is ten exchanges. Far more than both together.
constexpr int kVerbindenMs = 30 * 1000;
// How often the tool looks whether the check's answer has come.
constexpr int kBlickMs = 2;
// Lines the 'Geraet' page holds after a complete identification.
constexpr int kIdentifikationsZeilen = 10;

} // namespace

bool ganzeAntwort(const std::vector<uint8_t>& gekommen)
{
    // As the check takes it: from the first start byte, checked.
    const auto start = std::find(gekommen.begin(), gekommen.end(), Datensatz::StartGeraet);
    const size_t vorhanden = static_cast<size_t>(gekommen.end() - start);
    return vorhanden > Datensatz::PosLaenge && start[Datensatz::PosLaenge] >= Datensatz::LaengeMin &&
           PruefsummeGueltig(&*start, vorhanden);
}

std::string aufKonsole(std::string_view cp1252)
{
    // Bytes from a file or a device may hold anything; a control byte would
    // act on the terminal. They are shown as blanks, as the window shows
    // them, so columns stay where they were.
    std::string sichtbar(cp1252);
    for (char& c : sichtbar) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
            c = ' ';
    }
    return cp1252NachUtf8(sichtbar);
}

// --- Windows ---

void Werkzeugmeldungen::Meldung(std::string_view titel, std::string_view text)
{
    if (fortschritt && fortschritt->laeuft()) {
        // "Info" ends a transfer that went through.
        if (titel != "Fehler" && erwartet > 0)
            fortschritt->stand(erwartet);
        fortschritt->ende();
    }
    verlauf.push_back({std::string(titel), std::string(text)});
    if (gezeigt)
        gezeigt(verlauf.back());
}

void Werkzeugmeldungen::ProzessMsgIni(std::string_view titel)
{
    aufrufe_ = 0;
    if (fortschritt)
        fortschritt->start(aufKonsole(titel), erwartet, einheit);
}

void Werkzeugmeldungen::ProzessMsgAkt(int position)
{
    // The bar stands at the items done so far.
    ++aufrufe_;
    if (fortschritt)
        fortschritt->stand(aufrufeZaehlen ? aufrufe_ : position);
}

std::optional<std::filesystem::path> Werkzeugdialoge::antwort()
{
    auto pfad = std::move(naechste_);
    naechste_.reset();
    return pfad;
}

std::optional<std::filesystem::path> Werkzeugdialoge::DateiOeffnen(std::string_view, std::string_view,
                                                                   std::string_view, std::string_view)
{
    return antwort();
}

std::optional<std::filesystem::path> Werkzeugdialoge::DateiSpeichern(std::string_view, std::string_view,
                                                                     std::string_view, std::string_view)
{
    // The name stands on the command line as the user wants it: no
    // extension added, an existing file replaced.
    return antwort();
}

// --- Session ---

Sitzung::Sitzung(Portwahl wahl, Ausgabe& ausgabe, const Einstellungen& einstellungen)
    : wahl_(wahl), ausgabe_(ausgabe), einstellungen_(einstellungen),
      fortschritt_(ausgabe.fehler, ausgabe.fehlerTerminal, einstellungen.still), schleife_(neueSchleife()),
      plattform_(std::make_unique<Werkzeugplattform>(neuePlattform(), std::move(wahl)))
{
    meldungen_.fortschritt = &fortschritt_;
    if (!einstellungen_.still)
        meldungen_.gezeigt = [this](const Meldungseintrag& m) {
            if (m.titel != "Fehler")
                ausgabe_.fehler << aufKonsole(m.titel) << ": " << aufKonsole(m.text) << '\n';
        };
    umgebung_ =
        std::make_unique<Umgebung>(Umgebung{*schleife_, meldungen_, hauptfenster_, *plattform_, *schleife_,
                                            &dialoge_, nullptr, nullptr, &aufzeichnung_, nullptr});
    if (!einstellungen_.besuche.empty()) {
        besuch_.basis = einstellungen_.besuche;
        umgebung_->besuchsablage = &besuch_;
    }
    terminal_ = std::make_unique<Terminal>(*umgebung_);
    if (einstellungen_.ausfuehrlich)
        protokollVerbindung_ =
            terminal_->Protokoll.geaendert.verbinden([this](Memo::Aenderung art, int zeile) {
                if (art == Memo::Aenderung::Angefuegt)
                    ausgabe_.fehler << "  " << aufKonsole(terminal_->Protokoll.Zeile(zeile)) << '\n';
            });
}

Sitzung::~Sitzung()
{
    fortschritt_.ende();
    if (einstellungen_.statistik) {
        einstellungen_.statistik->gesendet += plattform_->gesendet();
        einstellungen_.statistik->empfangen += plattform_->empfangen();
    }
    if (protokollVerbindung_ >= 0)
        terminal_->Protokoll.geaendert.trennen(protokollVerbindung_);
    // Closing the window closes the port.
    terminal_->FormClose();
    terminal_.reset();
}

void Sitzung::starten()
{
    terminal_->FormCreate();
}

bool Sitzung::laufenBis(const std::function<bool()>& bedingung, int ms)
{
    return schleife_->laufenBis(bedingung, ms);
}

void Sitzung::ruhe()
{
    Terminal& t = *terminal_;
    // The check reads its answer when its time-out expires, a third of a
    // second that every command would wait; the tool lets it read as soon
    // as what came holds the answer the read would find.
    IdleTimer blick(*schleife_, "AntwortBlick");
    blick.setOnTimer([&] {
        if (t.IdleTimer_Ack.enabled() && ganzeAntwort(plattform_->vorauslesen(Datensatz::DirektLesenMax)))
            t.IdleTimer_Ack.expire();
    });
    blick.arm(kBlickMs);
    laufenBis(
        [&] {
            return !t.IdleTimer_Ack.enabled() && !t.IdleTimer_AckNrChk.enabled() &&
                   !t.IdleTimer_System.enabled();
        },
        kVerbindenMs);
}

bool Sitzung::verbinden()
{
    Terminal& t = *terminal_;
    starten();
    const std::string com = plattform_->comName();
    const auto& items = t.ComboBoxPort.Items();
    const auto it = std::find(items.begin(), items.end(), com);
    if (it == items.end()) {
        // The search traced why: not there, or held by another program.
        // Where every COM number names a device (Windows) only an open
        // tells which; the port says why it failed.
        const std::string geraet = plattform_->portDevice(plattform_->wahl().com);
        OpenFailure grund{OpenFailure::Reason::Gone, {}};
        if (!geraet.empty()) {
            auto probe = plattform_->newPort();
            grund = probe->open(geraet) ? OpenFailure{OpenFailure::Reason::Unknown, {}}
                                        : probe->lastOpenFailure();
            probe->close();
        }
        if (grund.reason == OpenFailure::Reason::Gone)
            fehler_ = wahl_.anzeige + ": Schnittstelle nicht gefunden";
        else if (grund.reason == OpenFailure::Reason::Unknown && grund.detail.empty())
            fehler_ = wahl_.anzeige + " konnte nicht geoeffnet werden";
        else
            fehler_ = aufKonsole(OeffnungsfehlerMeldung(utf8NachCp1252(wahl_.anzeige), grund));
        return false;
    }
    markieren();
    t.ComboBoxPort.SetItemIndex(static_cast<int>(it - items.begin()));
    t.ComboBoxPortChange();
    if (!t.Port.PortOffen) {
        // A network port says why (host unknown, connection refused).
        const OpenFailure grund = plattform_->port().lastOpenFailure();
        if (grund.reason == OpenFailure::Reason::Unknown && !grund.detail.empty())
            fehler_ = aufKonsole(OeffnungsfehlerMeldung(utf8NachCp1252(wahl_.anzeige), grund));
        else
            fehler_ = wahl_.anzeige + " konnte nicht geoeffnet werden";
        return false;
    }
    ruhe();
    if (fehlerUebernehmen())
        return false;
    if (t.System.Count() < kIdentifikationsZeilen) {
        fehler_ = "Keine Antwort vom Geraet: Geraetedaten unvollstaendig";
        return false;
    }
    return true;
}

std::optional<Meldungseintrag> Sitzung::fehlerSeitMarke() const
{
    for (std::size_t i = marke_; i < meldungen_.verlauf.size(); ++i)
        if (meldungen_.verlauf[i].titel == "Fehler")
            return meldungen_.verlauf[i];
    return std::nullopt;
}

std::optional<Meldungseintrag> Sitzung::letzteSeitMarke() const
{
    if (meldungen_.verlauf.size() <= marke_)
        return std::nullopt;
    return meldungen_.verlauf.back();
}

bool Sitzung::fehlerUebernehmen()
{
    const auto f = fehlerSeitMarke();
    if (!f)
        return false;
    fehler_ = aufKonsole(f->text);
    return true;
}

} // namespace qxr::werkzeug
