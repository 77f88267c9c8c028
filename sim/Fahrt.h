#pragma once

#include "Messwertsatz.h"
#include "Optionen.h"
#include "Parametersatz.h"

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace qxr::sim {

// The lift and its drive: trips between floors with idle time between them,
// a jerk-limited reference speed, the actual speed following it, and the
// motor, mains and DC-link quantities that go with it. Now and then a trip
// ends in a fault. The drive runs in steps of 1 ms; the device samples it.
//
// Travel parameters (speeds, ramps, brake times, loads) are read from the
// parameter set at each trip start, so a technician who changes them sees
// the next trip change.
class Fahrtsimulator {
public:
    static constexpr int AufzeichnungsIntervallMs = 20;
    static constexpr int AufzeichnungMax = 4000; // records kept of the last trip
    static constexpr int Vorlauf = 10;           // records before a trip start ...
    static constexpr int Nachlauf = 50;          // ... and after its end

    using Fehlermelder = std::function<void(const Messwertsatz& satz, int64_t zeitMs)>;

    // Runs one trip before time 0, so that a recording is stored from the start.
    Fahrtsimulator(const Parametersatz& parameter, const Geraeteoptionen& optionen);

    // Moves the drive on to the whole millisecond at or before tUs.
    void laufeBis(int64_t tUs);
    int64_t zeitMs() const { return ms_ - ms0_; }

    // The record of the current state.
    Messwertsatz messwerte() const;
    // The stored recording: the last completed trip, one record every 20 ms.
    const std::vector<Messwertsatz>& aufzeichnung() const { return aufzeichnung_; }

    bool fahrtLaeuft() const { return phase_ != Phase::Ruhe; }
    int fahrten() const { return fahrten_; }
    void setFehlermelder(Fehlermelder melder) { fehlermelder_ = std::move(melder); }

    // Speed-distance helper: the distance a jerk-limited ramp from speed
    // von to speed bis takes (both ≥ 0).
    static double rampenweg(double von, double bis, double beschleunigung, double ruck);

private:
    enum class Phase { Ruhe, Anlauf, Fahrt, Annaeherung, Anhalten, Halten, Notstopp };

    struct Kurve {
        double v0 = 0.05, v1 = 1.0, v2 = 1.6;
        double a1 = 0.7, d1 = 0.7, a2 = 0.8, d2 = 0.8, dv0 = 0.3, notRampe = 2.0;
        double ruckAnfahrt = 1.0, ruckHalt = 1.0;
        double schleichweg = 0.12, korrPunkt = 0.25, tuerzone = 0.15, freigabeTuer = 0.3;
        int bremseLoesenMs = 400, bremseinfallMs = 300, startverzMs = 100, haltezeitMs = 200;
        double rpmProMps = 906.25, nMotor = 1450, iNenn = 24.0, uNenn = 400, nennlast = 630;
        double tempWarnung = 70.0, uzkChopper = 680;
        uint16_t invert = 0;
    };

    void schritt();
    void planeNaechsteFahrt(int64_t abMs);
    void starteFahrt(bool fehlerErlaubt);
    void beendeFahrt();
    void loeseFehlerAus();
    void fuehre(double vZiel, double aMax, double ruck);
    void liesKurve();
    void aufzeichnen();
    double moment() const;
    double strom() const;
    double rest() const { return ziel_ - pos_; }
    uint32_t zufall(uint32_t von, uint32_t bis);
    double rauschen(int kanal) const;

    const Parametersatz& par_;
    Geraeteoptionen opt_;
    std::mt19937 rng_;
    Fehlermelder fehlermelder_;
    Kurve k_;

    int64_t ms_ = 0;  // internal time
    int64_t ms0_ = 0; // internal time of the public time 0
    Phase phase_ = Phase::Ruhe;
    int64_t phaseStart_ = 0;
    int64_t naechsterStart_ = 0;
    int64_t fahrtStart_ = 0;
    int64_t fahrtEnde_ = 0;
    int fahrten_ = 0;
    bool vorgeschichte_ = true;

    // trip plan
    int stockwerk_ = 0, zielStockwerk_ = 0;
    int richtung_ = 1;
    double vFahrt_ = 0, last_ = 0, ziel_ = 0, fehlerBei_ = 0, korrektur_ = 0;
    bool fehlerGeplant_ = false;
    uint8_t fehlerPlanCode_ = 0;
    uint16_t fehlerPlanBits_ = 0;
    bool korrigiert_ = false;

    // drive state; speeds in m/s, upwards positive
    double v_ = 0, a_ = 0, vIst_ = 0, pos_ = 0;
    double magnetisierung_ = 0;
    bool schuetz_ = false, bremseOffen_ = false;
    double temp_ = 34.0;
    uint16_t kommando_ = 0, startKommando_ = 0, startStatus_ = 0, stufe_ = 0;
    int64_t korrBitBis_ = 0, spitzeBis_ = 0, uzkSpitzeBis_ = 0, netzEinbruchBis_ = 0;
    int64_t stillstandSeit_ = -1;

    // fault
    bool fehlerAktiv_ = false;
    uint8_t fehlercode_ = 0;
    uint16_t fehlerBits_ = 0;

    // recording
    std::vector<Messwertsatz> vorlauf_;
    size_t vorlaufPos_ = 0;
    std::vector<Messwertsatz> aufnahme_;
    std::vector<Messwertsatz> aufzeichnung_;
    bool nimmtAuf_ = false;
    int nachlaufRest_ = 0;
};

} // namespace qxr::sim
