#pragma once

#include "measurement/Messwert.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qxr {

class Messwertdiagramm;
class Terminal;

// The trip buffer and the ways of filling it: the intake of every 'M' frame
// the receive loop cuts (it leaves the frame in MesswertDatensatz first),
// manual recording, automatic recording of trips into files, and the fetch
// of the recording the inverter holds.
class Fahrtaufzeichnung {
public:
    // Rows 1..kMesswertMax hold data; row 0 is never used.
    static constexpr uint16_t kMesswertMax = 31999;
    // The continuous-sending request is renewed every so many frames.
    static constexpr uint16_t kErneuerung = 64;
    // Records taken after a trip's end before its file is written.
    static constexpr int16_t kNachlauf = 50;
    // The device sends a record every 20 ms (the diagram's time base).
    static constexpr int kSatzAbstandMs = 20;

    explicit Fahrtaufzeichnung(Terminal& t);
    Fahrtaufzeichnung(const Fahrtaufzeichnung&) = delete;
    Fahrtaufzeichnung& operator=(const Fahrtaufzeichnung&) = delete;

    // The trip buffer, sized once.
    std::vector<MesswertSatz> MesswertPuffer;
    uint16_t MesswertAnzahl = 0; // rows in use, 0 = empty

    bool MessungAktiv = false;    // a recording or a fetch of the stored recording runs
    bool MessungDauer = false;    // continuous sending was asked for
    uint16_t MesswertZaehler = 0; // measurement frames since the last start
    bool AutoAufzeichnung = false;
    bool FahrtAktiv = false;      // automatic recording is inside a trip
    int16_t FahrtNachlauf = 0;    // records still to take after the trip's end
    std::string FahrtZeitstempel; // "yyyy.mm.dd--hh:nn:ss" of the trip's start
    std::filesystem::path AutoVerzeichnis;
    bool AlleFahrtenMerker = false; // every trip, or only faulty ones
    // Records of the running trip that found the buffer full.
    uint32_t FahrtAbgeschnitten = 0;

    // A fetch of the stored recording runs: it ends after 333 ms without a
    // measurement frame.
    bool AbrufLaeuft() const { return MessungAktiv && !MessungDauer; }
    // The last fetch ended while its last record still showed a trip under
    // way: the stored recording may be cut. Set when the fetch ends.
    bool AbrufAbgeschnitten = false;
    // The status word shows a trip under way (the rule for a cut fetch).
    static bool FahrtUnterwegs(uint16_t status);

    bool Voll() const { return MesswertAnzahl >= kMesswertMax; }
    // The next row of the buffer, emptied: MesswertAnzahl raised, at most to
    // kMesswertMax (whose row a caller that does not ask Voll() first
    // overwrites).
    MesswertSatz& ZeileAnfuegen();
    // Start of the program: no recording, an empty buffer.
    void ZustandLoeschen();
    void PufferLeeren() { MesswertAnzahl = 0; }

    void MesswertAufnahme();

    void MenuItem_MessdatenAufzeichnenClick();
    void MenuItem_MessdatenAufzStoppenClick();
    void MenuItem_MesswerteAutoSpeichernClick();
    void MenuItem_MesswerteGespeichertReqClick();
    void MenuItem_MesswertFensterLoeschenClick();
    void IdleTimer_MesswertTimeOutTimer();

    // The diagram that draws the buffer; none until the diagram view binds.
    void DiagrammAnbinden(Messwertdiagramm* diagramm) { diagramm_ = diagramm; }
    void DiagrammLeeren();
    void DiagrammAuffrischen();
    void DiagrammErstellen();

private:
    // Request 0x97 with data byte b5; true when it went out.
    bool messdatenAnfordern(uint8_t b5, bool verwerfen = true);
    // The record as the next row; false when the buffer is full.
    bool speichern(const MesswertSatz& satz);
    // A manual recording filled the buffer: it ends, and says so.
    void aufzeichnungVoll();
    // A record outside a recording found the buffer full.
    void nichtGespeichert();
    void fahrtSchritt(const MesswertSatz& satz, bool gespeichert);
    // After a stop or the end of a fetch: diagram and grid from the buffer.
    void abschluss();
    // The fetch's time-out: true when the line, read now, is silent.
    bool abrufStill();
    // A fetch that ended in silence: was it cut?
    void abrufPruefen();

    Terminal& t_;
    Messwertdiagramm* diagramm_ = nullptr;
    bool vollGemeldet_ = false; // since the buffer last had room
    uint32_t abrufSaetze_ = 0;  // records the running fetch brought
    uint16_t abrufStatus_ = 0;  // status word of the last of them
    uint64_t abrufGelesen_ = 0; // bytes read when the time-out was last armed
};

} // namespace qxr
