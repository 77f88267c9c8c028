#pragma once

#include "link/Datensatz.h"
#include "platform/SerialPort.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

namespace qxr {

class Leitung;

// The state-machine step that consumes the next answer frame. Every request
// installs its own; the name tells which one is installed.
struct Antwortschritt {
    std::string_view name; // a literal: the step's handler name
    std::function<void()> schritt;

    explicit operator bool() const { return static_cast<bool>(schritt); }
    // True when a step of this name is installed.
    bool operator==(std::string_view n) const { return schritt && name == n; }
};

// Requests and answers on the serial line: the send and answer buffers,
// the request bookkeeping, the sending operations and the receive loop
// that cuts the byte stream into checked frames and hands each to its
// consumer.
class Datensatzverkehr {
public:
    explicit Datensatzverkehr(Leitung& l);
    ~Datensatzverkehr();
    Datensatzverkehr(const Datensatzverkehr&) = delete;
    Datensatzverkehr& operator=(const Datensatzverkehr&) = delete;

    // The request being sent; it stays for retries and follow-ups. Callers
    // write data bytes 5..L before DatensatzTx.
    std::array<uint8_t, Datensatz::SendeGroesse> SendeDatensatz{};
    // The last frame that was not a measurement; byte 1 doubles as the
    // answer-present marker (AntwortLaenge).
    std::array<uint8_t, Datensatz::AntwortGroesse> AntwortDatensatz{};
    std::array<uint8_t, Datensatz::MesswertGroesse> MesswertDatensatz{};
    // Bytes read by the receive loop, not yet cut into frames.
    std::array<uint8_t, Datensatz::EmpfangsGroesse> EmpfangsPuffer{};
    int32_t EmpfangsAnzahl = 0;
    bool EmpfangSynchron = false; // EmpfangsPuffer starts with a start byte

    Antwortschritt AntwortHandler;
    int16_t Wiederholungen = 0;
    int16_t SatzSoll = 0;    // answer records the request expects in all
    int16_t SatzZaehler = 0; // answer records handled since DatensatzTx
    // Counts the requests started (DatensatzTx, DatensatzFolgeTx): the
    // exchange that sent the last one owns the line (Leitungsbesitz).
    uint32_t Anfragen = 0;
    // Counts the frames written to the line, repetitions included: each
    // owes one answer, which a step can count off against them.
    uint32_t Geschrieben = 0;

    // An answer time of the cable for the open port (see
    // Portzugriff::LaufzeitZuschlag).
    int Antwortzeit(int kabel) const;

    // Zeroes the request bookkeeping.
    void BuchhaltungNullen();

    bool PortBereit();
    // Starts a new request of L + 1 bytes; false (nothing sent) without a
    // port. verwerfen false keeps what waits on the line (a request that
    // renews a stream whose frames are arriving).
    bool DatensatzTx(uint16_t satzSoll, uint8_t laenge, uint8_t typ, uint8_t subcode, bool verwerfen = true);
    // The request in SendeDatensatz again, with a new type and sub-code.
    // verwerfen false keeps what waits on the line: for a step that tells
    // every answer by its contents, those are its own earlier answers.
    bool DatensatzFolgeTx(uint8_t typ, uint8_t subcode, bool verwerfen = true);
    bool DatensatzWiederholen();
    void PruefsummeSetzen();
    // frame holds vorhanden bytes.
    static bool PruefsummeOk(const uint8_t* rahmen, size_t vorhanden);
    // For n bytes read straight from the port into AntwortDatensatz.
    bool AntwortPruefen(int n);
    uint8_t AntwortLaenge();
    bool AntwortVorhanden(int n);
    // "n Bytes empfangen - Fehler in Datensatz".
    void FehlerInDatensatz(int n);
    void Protokollieren(std::string_view zeile);

    void IdleTimer_RxInit();
    void IdleTimer_RxEnable();
    void IdleTimer_RxDisable();
    void IdleTimer_RxTimer();
    // A pass of the receive loop at once, for a time-out that would judge
    // the line silent: bytes waiting in the driver are read and handed on
    // first. The bytes read; -1 when no pass can run now (one runs below
    // this call, in a step that waits in a nested event loop).
    int JetztLesen();
    // Every byte any pass has read since the program started: whether bytes
    // came meanwhile, whichever pass read them.
    uint64_t GelesenGesamt() const { return gelesenGesamt_; }

    // Arms the watch on the port exactly while the receive loop runs on a
    // usable port; the port calls it when it opens, closes or vanishes.
    void WaechterStellen();
    // Bytes the frame being cut still lacks, once its length byte is in;
    // 0 when no frame is begun or its length is not known yet.
    int FehlendeBytes() const;

private:
    bool senden();
    void wartendeVerwerfen();
    // After a pass the watch started: what it may sleep for.
    void waechterUnterrichten();
    void rahmenVerteilen(int laenge);
    void antwortUebergeben(int laenge);

    Leitung& l_;
    Empfangswaechter* waechter_ = nullptr; // while armed
    bool schleifeLaeuft_ = false;
    int gelesen_ = 0; // by the last pass
    uint64_t gelesenGesamt_ = 0;
};

} // namespace qxr
