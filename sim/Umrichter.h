#pragma once

#include "Ereignisspeicher.h"
#include "Fahrt.h"
#include "Optionen.h"
#include "Parametersatz.h"
#include "Rahmen.h"
#include "Sendeleitung.h"
#include "Zustand.h"

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace qxr::sim {

// The simulated inverter: takes the bytes the terminal sends, keeps the
// device's state and answers on its transmit line. Time is virtual, in
// microseconds, and only moves forward: the caller says when request bytes
// arrived and up to when it wants the device's bytes.
class Umrichter {
public:
    // One line of the device's trace: a request taken in ('>') or a frame
    // put out ('<'), with a note on what happened to it.
    struct Protokolleintrag {
        char richtung;
        const uint8_t* rahmen;
        size_t n;
        int64_t zeitUs;
        std::string_view vermerk; // empty, or e.g. "Pruefsummenfehler", "verworfen"
    };
    using Protokoll = std::function<void(const Protokolleintrag&)>;

    explicit Umrichter(const Geraeteoptionen& optionen = {}, const Stoerungen& stoerungen = {});

    // Request bytes (any chunking) that had fully arrived at tUs.
    void empfange(const uint8_t* daten, size_t n, int64_t tUs);
    // Runs the device up to tUs.
    void laufeBis(int64_t tUs);
    // Bytes that have arrived at the terminal's end by tUs, in order; the
    // count taken. The arrival time of the last one is letzteAnkunftUs().
    size_t ausgabe(int64_t tUs, uint8_t* ziel, size_t max);
    int64_t letzteAnkunftUs() const { return letzteAnkunftUs_; }
    // When the next byte could arrive (a stream record may be due then);
    // -1 when the device will send nothing unless asked.
    int64_t naechsteAusgabeUs() const;
    // When the device hangs up (fault injection); -1 while it does not.
    int64_t auflegezeitUs() const { return auflegezeitUs_; }

    void setStoerungen(const Stoerungen& s);
    const Stoerungen& stoerungen() const { return stoerungen_; }
    void setProtokoll(Protokoll p) { protokoll_ = std::move(p); }

    // State, for tests and the program's trace.
    const Geraeteoptionen& optionen() const { return opt_; }
    Parametersatz& parameter() { return parameter_; }
    Ereignisspeicher& ereignisse() { return ereignisse_; }
    Fahrtsimulator& fahrt() { return fahrt_; }
    bool initModus() const { return initModus_; }
    bool alteVersion() const { return alteVersion_; }
    // The 16 bytes the device holds under a text code ('G', 'V', 'N', 'K', 'A', 'C').
    std::string text(uint8_t code) const;
    int antworten() const { return antworten_; }
    // Everything a harness compares: parameters, texts, event log, the
    // stored recording.
    Geraetezustand zustand() const;

private:
    void bearbeite(const uint8_t* r, size_t n, int64_t t);
    void parameterAnfrage(const uint8_t* r, int L, int64_t t);
    void messAnfrage(const uint8_t* r, int L, int64_t t);
    void ereignisAnfrage(uint8_t typ, int64_t t);
    void initAnfrage(uint8_t typ, uint8_t unterkode, const uint8_t* r, int L, int64_t t);
    void identAnfrage(const uint8_t* r, int L, int64_t t);
    void statusAnfrage(int64_t t);

    Antwortrahmen parameterAntwort(uint8_t typ, int n) const;
    Antwortrahmen messAntwort(const Messwertsatz& satz, uint8_t unterkode) const;
    // Answers a request, with the faults that apply to answers.
    void antworte(Antwortrahmen& a, int64_t t);
    // Stream frames (not answers): only the line's own faults apply.
    void sendeStrom(Antwortrahmen a, int64_t t, std::string_view vermerk = {});
    void trace(char richtung, const uint8_t* r, size_t n, int64_t t, std::string_view vermerk);
    int textIndex(uint8_t code) const;

    Geraeteoptionen opt_;
    Stoerungen stoerungen_;
    Parametersatz parameter_;
    Fahrtsimulator fahrt_;
    Ereignisspeicher ereignisse_;
    Sendeleitung leitung_;
    std::minstd_rand spaetZufall_{1}; // answer delays between --late and --late-max
    Anfrageleser leser_;
    Protokoll protokoll_;

    int64_t jetztUs_ = 0;
    int64_t letzteAnfrageUs_ = 0;
    int64_t letzteAnkunftUs_ = 0;
    int64_t auflegezeitUs_ = -1;
    bool alteVersion_ = false;
    bool initModus_ = false;
    bool ereignisReset_ = false;
    int antworten_ = 0;

    std::array<std::string, 6> texte_; // G V N K A C

    // continuous measurement records
    bool dauerAktiv_ = false;
    int64_t dauerNaechsteUs_ = 0;
    int dauerRest_ = 0;
    uint64_t dauerZaehler_ = 0;

    // the stored recording on its way out
    bool aufzAktiv_ = false;
    int64_t aufzStartUs_ = 0;
    size_t aufzIndex_ = 0;
    std::vector<Messwertsatz> aufzSaetze_;
    int64_t aufzPauseUs_ = 0; // kept after the record last put on the line (fault mode)

    // event log walks
    int cursorLebend_ = 0;
    int cursorAlle_ = 0;
};

} // namespace qxr::sim
