#pragma once

#include "Fortschritt.h"
#include "Systemanschluss.h"
#include "Werkzeugplattform.h"
#include "terminal/Oberflaeche.h"
#include "terminal/Terminal.h"
#include "terminal/Umgebung.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace qxr::werkzeug {

// Where a command writes: results to aus, messages and progress to fehler.
struct Ausgabe {
    std::ostream& aus;
    std::ostream& fehler;
    bool fehlerTerminal = false;
};

// Bytes all sessions of a run exchanged with their ports (benchmarks).
struct Statistik {
    std::atomic<std::uint64_t> gesendet{0};
    std::atomic<std::uint64_t> empfangen{0};
};

// Options every command takes.
struct Einstellungen {
    bool still = false;        // -q: no progress, no "Info" messages
    bool ausfuehrlich = false; // -v: the protocol log's lines as they come
    Statistik* statistik = nullptr;
    // Where the visit folders lie (--visit-dir, QXR_BESUCHE or the
    // default); empty: no visit is kept.
    std::filesystem::path besuche;
};

// qxr-tool's visit folders: the base the command line chose.
class Werkzeugbesuch : public Besuchsablage {
public:
    std::filesystem::path Basisordner() override { return basis; }
    std::string_view Wer() const override { return "qxr-tool"; }
    std::filesystem::path basis;
};

// A message the terminal showed (texts as the core holds them,
// Windows-1252).
struct Meldungseintrag {
    std::string titel;
    std::string text;
};

// The terminal's windows in qxr-tool. The message window keeps every
// message and shows the progress bar as a progress line; the file dialogs
// answer with the file the command line names; the recording dialogs start
// the recording the command line asks for and keep it running as long as
// the command says.
class Werkzeugmeldungen : public Meldungsfenster {
public:
    void Meldung(std::string_view titel, std::string_view text) override;
    void ProzessMsgIni(std::string_view titel) override;
    void ProzessMsgAkt(int position) override;

    std::vector<Meldungseintrag> verlauf;
    std::function<void(const Meldungseintrag&)> gezeigt;
    Fortschritt* fortschritt = nullptr;
    // Items the next progress bar counts to, and what they are; with
    // aufrufeZaehlen the bar counts the steps reported, not their position.
    int erwartet = 0;
    std::string einheit;
    bool aufrufeZaehlen = false;

private:
    int aufrufe_ = 0;
};

class Werkzeughauptfenster : public Hauptfenster {
public:
    void TabControl1ChangeAuto(int seite) override { seite_ = seite; }
    void MenuInitFreigeben(bool) override {}
    void SetCaption(std::string_view) override {}
    int TabIndex() const override { return seite_; }

private:
    int seite_ = 0;
};

class Werkzeugdialoge : public Dateidialoge {
public:
    std::optional<std::filesystem::path> DateiOeffnen(std::string_view titel, std::string_view filter,
                                                      std::string_view vorschlag,
                                                      std::string_view endung) override;
    std::optional<std::filesystem::path> DateiSpeichern(std::string_view titel, std::string_view filter,
                                                        std::string_view vorschlag,
                                                        std::string_view endung) override;
    // The next dialog chooses this file; without one it is cancelled.
    void waehlt(std::filesystem::path pfad) { naechste_ = std::move(pfad); }

private:
    std::optional<std::filesystem::path> antwort();
    std::optional<std::filesystem::path> naechste_;
};

class Werkzeugaufzeichnung : public Aufzeichnungsdialoge {
public:
    std::optional<Fahrtenauswahl> FahrtenAufzeichnen() override { return auswahl; }
    void MesswerteAufzeichnen() override
    {
        if (waehrend)
            waehrend();
    }
    void PositionInc() override {}

    std::optional<Fahrtenauswahl> auswahl;
    // Runs while the recording dialog is open; its end closes it.
    std::function<void()> waehrend;
};

// One terminal core of qxr-tool with its surroundings: the system's
// platform for the ports the command chose, an event loop of its own and
// the tool's windows. Every exchange runs the core's own handlers and state
// machines; a command clicks menu items and waits for them to end.
class Sitzung {
public:
    Sitzung(Portwahl wahl, Ausgabe& ausgabe, const Einstellungen& einstellungen);
    ~Sitzung();
    Sitzung(const Sitzung&) = delete;
    Sitzung& operator=(const Sitzung&) = delete;

    Terminal& t() { return *terminal_; }
    Werkzeugplattform& plattform() { return *plattform_; }
    Werkzeugdialoge& dialoge() { return dialoge_; }
    Werkzeugaufzeichnung& aufzeichnung() { return aufzeichnung_; }
    Werkzeugmeldungen& meldungen() { return meldungen_; }
    Fortschritt& fortschritt() { return fortschritt_; }

    // The window's start-up (FormCreate); the port box lists the chosen
    // port, if any.
    void starten();
    // Start-up, the chosen port taken in the port box, the connection check
    // and the identification that follows it, until all of it has ended.
    // False when no inverter answered or it did not tell who it is; fehler()
    // says why.
    bool verbinden();

    bool laufenBis(const std::function<bool()>& bedingung, int ms);
    // Runs until none of the connection check and the identification runs.
    void ruhe();

    // From here on, messages count as new.
    void markieren() { marke_ = meldungen_.verlauf.size(); }
    // The first message titled "Fehler" since the mark.
    std::optional<Meldungseintrag> fehlerSeitMarke() const;
    std::optional<Meldungseintrag> letzteSeitMarke() const;

    // Why the last step failed, for the user (UTF-8).
    const std::string& fehler() const { return fehler_; }
    void setzeFehler(std::string text) { fehler_ = std::move(text); }
    // The failure message since the mark as the reason; true when there was one.
    bool fehlerUebernehmen();

    // Longest a single operation may take before it counts as hung.
    static constexpr int kHoechstensMs = 10 * 60 * 1000;

private:
    Portwahl wahl_;
    Ausgabe& ausgabe_;
    Einstellungen einstellungen_;
    Fortschritt fortschritt_;
    std::unique_ptr<Schleife> schleife_;
    std::unique_ptr<Werkzeugplattform> plattform_;
    Werkzeugmeldungen meldungen_;
    Werkzeughauptfenster hauptfenster_;
    Werkzeugdialoge dialoge_;
    Werkzeugaufzeichnung aufzeichnung_;
    Werkzeugbesuch besuch_;
    std::unique_ptr<Umgebung> umgebung_;
    std::unique_ptr<Terminal> terminal_;
    std::size_t marke_ = 0;
    std::string fehler_;
    int protokollVerbindung_ = -1;
};

// Text of the core (Windows-1252) for the console (UTF-8); control bytes
// and the bytes Windows-1252 leaves undefined become blanks.
std::string aufKonsole(std::string_view cp1252);
// Whether the bytes that came hold an answer the connection check accepts.
bool ganzeAntwort(const std::vector<uint8_t>& gekommen);

} // namespace qxr::werkzeug
