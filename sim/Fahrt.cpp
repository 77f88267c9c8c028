/*
 * Simulates lift trips in steps of 1 ms and produces the measurement records a drive would report.
 * laufeBis calls schritt until the wanted time; schritt moves the trip through its phases, from
 * Ruhe over Anlauf, Fahrt, Annaeherung, Anhalten and Halten back to Ruhe, with Notstopp as the
 * branch after a fault. It first sets the reference speed, then lets actual speed, position,
 * current and temperature follow, and samples last. messwerte turns the state into a record
 * without changing it, for the recording as well as for the fault callback. Curve values are read
 * from the parameters at the start of a trip and hold until the next one.
 */
#include "Fahrt.h"

#include <algorithm>
#include <cmath>

namespace qxr::sim {

namespace {

constexpr double Dt = 0.001;           // s per step
constexpr double TauIst = 0.040;       // s, lag of the actual speed
constexpr double TempUmgebung = 28.0;  // C
constexpr double TauThermisch = 600.0; // s
constexpr double UNetzNenn = 400.0;    // V

struct Fehlerart {
    uint8_t code;
    uint16_t bits;
    bool beimVerzoegern; // shows while the car slows down
};

// starteFahrt draws evenly over the whole table, so a new row takes part without further changes.
// A fault that needs its own effect on the signals also needs a case in loeseFehlerAus or a place
// in schritt.
constexpr Fehlerart fehlerarten[] = {
    {Fehlercode::ZuLangsam, StatusBit::FehlerPIC, false},
    {Fehlercode::UeberstromExt, StatusBit::FehlerDSP, false},
    {Fehlercode::TemperaturIGBT, StatusBit::FehlerTemp, false},
    {Fehlercode::FreigabeWaehrendFahrt, StatusBit::FehlerPIC, false},
    {Fehlercode::Motorschuetz, StatusBit::FehlerPIC, false},
    {Fehlercode::UZKZuGross, StatusBit::FehlerDSP, true},
    {Fehlercode::Netzspannung, StatusBit::FehlerDSP, false},
    {Fehlercode::VerzKontrolle, StatusBit::FehlerPIC, true},
};

// Takes doubles, so integer parameters can be mixed with fractional limits.
double klemme(double x, double lo, double hi)
{
    return std::min(std::max(x, lo), hi);
}

// Rounds, saturates and stores signed values as two's complement: -1600 becomes 63936, and 40000
// stops at 32767.
uint16_t wort(double x)
{
    return static_cast<uint16_t>(static_cast<int16_t>(klemme(std::lround(x), -32768, 32767)));
}

// For quantities without a sign: negative values become 0 instead of wrapping to large numbers.
uint16_t wortU(double x)
{
    return static_cast<uint16_t>(klemme(std::lround(x), 0, 65535));
}

double vorzeichen(double x)
{
    return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0);
}

} // namespace

// Length of a ramp with limited jerk: mean speed times duration. From 0 to 1.6 m/s with 0.8 m/s²
// and 0.8 m/s³ it takes 2 + 1 = 3 s and 2.4 m. A change of 0.2 m/s is too small to reach full
// acceleration and takes 2 * sqrt(0.25) = 1 s. Speeds are passed as magnitudes, and acceleration
// and jerk must be above zero, which the limits in liesKurve ensure.
double Fahrtsimulator::rampenweg(double von, double bis, double beschleunigung, double ruck)
{
    const double dv = std::abs(von - bis);
    const double t = dv >= beschleunigung * beschleunigung / ruck
                         ? dv / beschleunigung + beschleunigung / ruck
                         : 2.0 * std::sqrt(dv / ruck);
    return (von + bis) / 2.0 * t;
}

Fahrtsimulator::Fahrtsimulator(const Parametersatz& parameter, const Geraeteoptionen& optionen)
    : par_(parameter), opt_(optionen), rng_(optionen.seed), vorlauf_(Vorlauf)
{
    // The pause has to hold the fault reset, which runs from 600 to 300 ms before the next start.
    opt_.pauseMinMs = std::max(opt_.pauseMinMs, 1500);
    opt_.pauseMaxMs = std::max(opt_.pauseMaxMs, opt_.pauseMinMs);
    opt_.stockwerke = std::clamp(opt_.stockwerke, 2, 12);
    opt_.stockwerkHoeheMm = std::clamp(opt_.stockwerkHoeheMm, 2000, 5000);
    // Distances are sent in mm in a signed 16-bit word, so the shaft stays within 30 m: 12 floors
    // of 5000 mm come down to 7.
    while ((opt_.stockwerke - 1) * opt_.stockwerkHoeheMm > 30000)
        --opt_.stockwerke;
    temp_ = 34.0;
    aufnahme_.reserve(AufzeichnungMax);
    aufzeichnung_.reserve(AufzeichnungMax);

    // The trip before time 0 is always a good one.
    naechsterStart_ = 300;
    // Ends when aufzeichnen has stored a complete recording with its run-out, so a recording
    // exists from time 0 on.
    while (aufzeichnung_.empty())
        schritt();
    vorgeschichte_ = false;
    // Simulated time at the caller's time 0; laufeBis adds it to each target.
    ms0_ = ms_;
    // Cancels the trip that the end of the first one has already planned.
    if (!opt_.fahrten)
        naechsterStart_ = INT64_MAX;
}

// Rounds down on both sides of zero: 1999 µs is 1 ms, -1 µs is -1 ms. A target that has already
// passed does nothing, as time never runs back.
void Fahrtsimulator::laufeBis(int64_t tUs)
{
    const int64_t zielMs = ms0_ + (tUs >= 0 ? tUs / 1000 : -((-tUs + 999) / 1000));
    while (ms_ < zielMs)
        schritt();
}

// Both ends are included, and bis must not be below von, or the divisor can become 0.
uint32_t Fahrtsimulator::zufall(uint32_t von, uint32_t bis)
{
    return von + static_cast<uint32_t>(rng_() % (bis - von + 1));
}

double Fahrtsimulator::rauschen(int kanal) const
{
    // Depends on time and channel only, so sampling never changes the trips.
    uint64_t x = static_cast<uint64_t>(ms_) * 0x9E3779B97F4A7C15ull ^
                 (static_cast<uint64_t>(kanal) + 1) * 0xC2B2AE3D27D4EB4Full ^ opt_.seed;
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    // The upper 53 bits fit a double exactly and are scaled to the range from -1 up to just below
    // 1.
    return static_cast<double>(x >> 11) * (2.0 / 9007199254740992.0) - 1.0;
}

// The lower limits keep the later divisors, such as accelerations, jerks, rated speed and rated
// current, away from zero.
void Fahrtsimulator::liesKurve()
{
    auto mm = [&](int n) { return par_.zahl(n) / 1000.0; };
    Kurve k;
    k.v0 = klemme(mm(Par::V0), 0.01, 0.3);
    // v1 and v2 are never below v0, because each trip slows down to v0 before it stops.
    k.v1 = klemme(mm(Par::V1), k.v0, 4.0);
    k.v2 = klemme(mm(Par::V2), k.v0, 6.0);
    k.a1 = klemme(mm(Par::BeschleunigungV1), 0.1, 2.0);
    k.d1 = klemme(mm(Par::VerzoegerungV1), 0.1, 2.0);
    k.a2 = klemme(mm(Par::BeschleunigungV2), 0.1, 2.0);
    k.d2 = klemme(mm(Par::VerzoegerungV2), 0.1, 2.0);
    k.dv0 = klemme(mm(Par::VerzoegerungV0), 0.05, 2.0);
    k.notRampe = klemme(mm(Par::RampeNotstopp), 0.5, 5.0);
    k.ruckAnfahrt = klemme(mm(Par::RuckAnfahrt), 0.1, 5.0);
    k.ruckHalt = klemme(mm(Par::RuckHalt), 0.1, 5.0);
    k.schleichweg = klemme(mm(Par::Schleichweg), 0.0, 1.0);
    k.korrPunkt = klemme(mm(Par::TuerzoneKorrektur), 0.0, 1.0);
    k.tuerzone = klemme(mm(Par::Tuerzone), 0.0, 1.0);
    k.freigabeTuer = klemme(mm(Par::FreigabeTuer), 0.0, 1.0);
    k.bremseLoesenMs = std::clamp(par_.zahl(Par::BremseLoesen), 0, 3000);
    k.bremseinfallMs = std::clamp(par_.zahl(Par::Bremseinfall), 0, 3000);
    k.startverzMs = std::clamp(par_.zahl(Par::Startverzoegerung), 0, 2000);
    k.haltezeitMs = std::clamp(par_.zahl(Par::HaltezeitV0), 0, 2000);
    const double vNenn = klemme(mm(Par::Kabinengeschwindigkeit), 0.1, 6.0);
    k.nMotor = klemme(par_.zahl(Par::Motordrehzahl), 100, 4000);
    // With 1450 rpm at 1.6 m/s this is 906.25 rpm per m/s.
    k.rpmProMps = k.nMotor / vNenn;
    k.iNenn = klemme(par_.zahl(Par::INenn) / 10.0, 1.0, 200.0);
    k.uNenn = klemme(par_.zahl(Par::UNenn), 100, 480);
    k.nennlast = klemme(par_.zahl(Par::Nennlast), 100, 5000);
    k.tempWarnung = klemme(par_.zahl(Par::TempWarnung) / 10.0, 30.0, 100.0);
    k.uzkChopper = klemme(par_.zahl(Par::UZKChopper), 600, 800);
    k.invert = par_.wort(Par::Invertierungen);
    k_ = k;
}

void Fahrtsimulator::starteFahrt(bool fehlerErlaubt)
{
    // Has to come first: load, speed choice and fault position below are worked out from k_.
    liesKurve();
    if (!vorgeschichte_)
        ++fahrten_;
    // Draws again until the floor differs; this ends because the constructor guarantees at least
    // two floors.
    do
        zielStockwerk_ = static_cast<int>(zufall(0, static_cast<uint32_t>(opt_.stockwerke - 1)));
    while (zielStockwerk_ == stockwerk_);
    richtung_ = zielStockwerk_ > stockwerk_ ? 1 : -1;
    ziel_ = std::abs(zielStockwerk_ - stockwerk_) * opt_.stockwerkHoeheMm / 1000.0;
    last_ = zufall(0, static_cast<uint32_t>(k_.nennlast));

    // v2 when its ramps fit into the trip, else v1; a trip too short even for
    // that slows down before reaching v1, as the slowdown point comes first.
    const double platz = ziel_ - k_.schleichweg;
    // Takes v2 only if both ramps fit into 90 % of the way. With 1.6 m/s, v0 of 0.1 m/s, ramps of
    // 0.8 m/s² and jerks of 0.8 m/s³ they need 2.4 + 2.44 = 4.84 m. After a creep distance of 0.1
    // m, a 6 m trip offers 5.31 m and runs at v2, a 3 m trip offers 2.61 m and runs at v1.
    const bool v2passt =
        rampenweg(0, k_.v2, k_.a2, k_.ruckAnfahrt) + rampenweg(k_.v2, k_.v0, k_.d2, k_.ruckHalt) <
        0.9 * platz;
    vFahrt_ = v2passt ? k_.v2 : k_.v1;
    stufe_ = v2passt ? Stufe::V2 : Stufe::V1;
    const uint16_t vBit = v2passt ? KommandoBit::V2 : KommandoBit::V1;

    // Between -15 and +15 mm; it takes effect only at the correction point in schritt.
    korrektur_ = (static_cast<double>(zufall(0, 30)) - 15.0) / 1000.0;
    korrigiert_ = false;
    fehlerGeplant_ = fehlerErlaubt && opt_.fehlerfahrtAlle > 0 && fahrten_ % opt_.fehlerfahrtAlle == 0;
    if (fehlerGeplant_) {
        const Fehlerart& f = fehlerarten[zufall(0, static_cast<uint32_t>(std::size(fehlerarten) - 1))];
        fehlerPlanCode_ = f.code;
        fehlerPlanBits_ = f.bits;
        if (f.beimVerzoegern) {
            const bool schnell = vFahrt_ > k_.v0;
            // Half the slowdown ramp before the creep distance, so the fault falls into the middle
            // of the slowdown. In the 6 m example this is 6 - 0.1 - 1.22 = 4.68 m.
            fehlerBei_ =
                ziel_ - k_.schleichweg -
                (schnell ? 0.5 * rampenweg(vFahrt_, k_.v0, vFahrt_ == k_.v2 ? k_.d2 : k_.d1, k_.ruckHalt)
                         : 0.0);
        } else {
            fehlerBei_ = ziel_ * (0.25 + 0.5 * zufall(0, 1000) / 1000.0);
        }
        // Keeps the trigger off both ends of the trip, as schritt checks it only in Fahrt and
        // Annaeherung.
        fehlerBei_ = klemme(fehlerBei_, 0.1 * ziel_, 0.9 * ziel_);
        if (f.code == Fehlercode::TemperaturIGBT)
            temp_ = std::max(temp_, k_.tempWarnung + 12.0);
    }

    const uint16_t richtungKom = richtung_ > 0 ? KommandoBit::RichtungAuf : KommandoBit::RichtungAb;
    kommando_ = static_cast<uint16_t>(KommandoBit::Freigabe | richtungKom | vBit);
    // Kept as it was at the start, while kommando_ goes on changing during the trip.
    startKommando_ = kommando_;
    startStatus_ = static_cast<uint16_t>(StartBit::AnstParallel | StartBit::VModus |
                                         (richtung_ > 0 ? StartBit::RichtungAuf : StartBit::RichtungAb) |
                                         (stufe_ << StatusBit::StufeShift));
    v_ = a_ = vIst_ = pos_ = 0;
    schuetz_ = true;
    bremseOffen_ = false;
    magnetisierung_ = 0;
    // -1 means that no standstill has been seen yet; Notstopp notes the time here.
    stillstandSeit_ = -1;
    phase_ = Phase::Anlauf;
    phaseStart_ = ms_;
    fahrtStart_ = ms_;

    // The stored recording starts with the records just before the start.
    aufnahme_.clear();
    // vorlaufPos_ is the slot written next and therefore holds the oldest record. Starting there
    // gives the order of time: with 4 slots and position 1 it would be 1, 2, 3, 0.
    for (int i = 0; i < Vorlauf; ++i)
        aufnahme_.push_back(vorlauf_[(vorlaufPos_ + static_cast<size_t>(i)) % Vorlauf]);
    nimmtAuf_ = true;
    // -1 means that the trip is still running; beendeFahrt starts the countdown of the records
    // after it.
    nachlaufRest_ = -1;
}

void Fahrtsimulator::planeNaechsteFahrt(int64_t abMs)
{
    // The trip before time 0 plans a successor even with trips switched off. INT64_MAX is a time
    // ms_ does not reach.
    naechsterStart_ = opt_.fahrten || vorgeschichte_ ? abMs + zufall(static_cast<uint32_t>(opt_.pauseMinMs),
                                                                     static_cast<uint32_t>(opt_.pauseMaxMs))
                                                     : INT64_MAX;
}

void Fahrtsimulator::beendeFahrt()
{
    phase_ = Phase::Ruhe;
    phaseStart_ = ms_;
    kommando_ = 0;
    schuetz_ = false;
    bremseOffen_ = false;
    magnetisierung_ = 0;
    v_ = a_ = vIst_ = 0;
    stufe_ = Stufe::Keine;
    // Holds after an emergency stop too, so the next trip again begins at a whole floor. An active
    // fault stays set here and is reset in Ruhe.
    stockwerk_ = zielStockwerk_;
    fahrtEnde_ = ms_;
    nachlaufRest_ = Nachlauf;
    planeNaechsteFahrt(ms_);
}

void Fahrtsimulator::loeseFehlerAus()
{
    fehlerAktiv_ = true;
    fehlercode_ = fehlerPlanCode_;
    fehlerBits_ = fehlerPlanBits_;
    fehlerGeplant_ = false;
    // The disturbances are stored as end times, which strom and messwerte compare with ms_, so
    // they fade without further action.
    switch (fehlercode_) {
    case Fehlercode::UeberstromExt:
        spitzeBis_ = ms_ + 40;
        break;
    case Fehlercode::UZKZuGross:
        uzkSpitzeBis_ = ms_ + 60;
        break;
    case Fehlercode::Netzspannung:
        netzEinbruchBis_ = ms_ + 500;
        break;
    case Fehlercode::FreigabeWaehrendFahrt:
        kommando_ &= static_cast<uint16_t>(~KommandoBit::Freigabe);
        break;
    case Fehlercode::Motorschuetz:
        kommando_ &= static_cast<uint16_t>(~KommandoBit::Schuetzkontrolle);
        break;
    default:
        break;
    }
    // Pulses off, brake in: the car stops on the brake.
    phase_ = Phase::Notstopp;
    phaseStart_ = ms_;
    // Only the reference drops to 0 at once; vIst_ keeps its value and runs down in schritt.
    v_ = a_ = 0;
    bremseOffen_ = false;
    magnetisierung_ = 0;
    stufe_ = Stufe::Keine;
    // Called last, so that the record already shows the fault code, its status bits and the
    // disturbance.
    if (fehlermelder_ && !vorgeschichte_)
        fehlermelder_(messwerte(), zeitMs());
}

// Moves the reference speed one step towards vZiel, with acceleration limited to aMax and its
// change limited by ruck. Works in both directions, as vZiel is negative downwards.
void Fahrtsimulator::fuehre(double vZiel, double aMax, double ruck)
{
    const double dv = vZiel - v_;
    // Snaps to the exact target, so that schritt can compare with 0 to detect the end of the stop.
    if (std::abs(dv) < 1e-9 && std::abs(a_) <= ruck * Dt) {
        v_ = vZiel;
        a_ = 0;
        return;
    }
    const double s = dv > 0 ? 1.0 : -1.0;
    // The speed still gained if the acceleration were taken back from now on.
    const double nachlauf = a_ * std::abs(a_) / (2.0 * ruck);
    // Takes the acceleration back in time: at 0.8 m/s² and a jerk of 0.8 m/s³ another 0.4 m/s are
    // gained, so on the way to 1.6 m/s this begins at 1.2 m/s.
    if (s * (dv - nachlauf) <= 0) {
        a_ = std::abs(a_) <= ruck * Dt ? 0.0 : a_ - vorzeichen(a_) * ruck * Dt;
    } else {
        a_ += s * ruck * Dt;
        if (std::abs(a_) > aMax)
            a_ = s * aMax;
    }
    double vNeu = v_ + a_ * Dt;
    // Whatever the step size leaves over must not carry the speed past the target.
    if ((vZiel - vNeu) * s < 0) {
        vNeu = vZiel;
        a_ = 0;
    }
    v_ = vNeu;
}

void Fahrtsimulator::schritt()
{
    ++ms_;
    const int64_t t = ms_ - phaseStart_;
    const double r = richtung_;
    switch (phase_) {
    case Phase::Ruhe:
        // With the next start at 10000 ms, the reset bit is set at 9400 and leaves at 9700
        // together with the fault.
        if (fehlerAktiv_ && ms_ >= naechsterStart_ - 600) {
            // The control resets the fault before it sends the next trip.
            kommando_ |= KommandoBit::Reset;
            if (ms_ >= naechsterStart_ - 300) {
                fehlerAktiv_ = false;
                fehlercode_ = 0;
                fehlerBits_ = 0;
                kommando_ &= static_cast<uint16_t>(~KommandoBit::Reset);
            }
        }
        // Also waits for the run-out of the last recording, because starteFahrt clears the buffer
        // it is collected in.
        if (ms_ >= naechsterStart_ && nachlaufRest_ <= 0)
            starteFahrt(!vorgeschichte_);
        break;
    case Phase::Anlauf:
        if (t >= 60)
            kommando_ |= KommandoBit::Schuetzkontrolle;
        // Rises by 1/150 per step, so the motor is fully magnetised about 230 ms after the start.
        // The car sets off only when this and the brake times are both done.
        if (t >= 80)
            magnetisierung_ = std::min(1.0, magnetisierung_ + Dt / 0.15);
        if (t >= k_.bremseLoesenMs)
            bremseOffen_ = true;
        if (t >= k_.bremseLoesenMs + k_.startverzMs && magnetisierung_ >= 1.0) {
            phase_ = Phase::Fahrt;
            phaseStart_ = ms_;
        }
        break;
    case Phase::Fahrt: {
        // vFahrt_ is a copy of k_.v2 or k_.v1, so the exact comparison is enough to pick the
        // matching ramp.
        fuehre(r * vFahrt_, vFahrt_ == k_.v2 ? k_.a2 : k_.a1, k_.ruckAnfahrt);
        const double d = vFahrt_ == k_.v2 ? k_.d2 : k_.d1;
        // Besides the ramp itself, this counts the way covered while the present acceleration is
        // taken back: 1.2 m/s at 0.8 m/s² and a jerk of 0.8 m/s³ adds 1.2 m. The 60 s limit below
        // ends the phase in any case.
        const double noetig =
            rampenweg(std::abs(v_), k_.v0, d, k_.ruckHalt) + std::abs(v_) * std::abs(a_) / k_.ruckAnfahrt;
        if (rest() - k_.schleichweg <= noetig || t > 60000) {
            phase_ = Phase::Annaeherung;
            phaseStart_ = ms_;
            kommando_ =
                static_cast<uint16_t>((kommando_ & ~KommandoBit::Geschwindigkeiten) | KommandoBit::V0);
            stufe_ = Stufe::V0;
        }
        break;
    }
    case Phase::Annaeherung: {
        const double d = vFahrt_ == k_.v2 ? k_.d2 : k_.d1;
        fuehre(r * k_.v0, d, k_.ruckHalt);
        // Creeping at v0 until the stop ramp just reaches the floor.
        const bool kriecht = std::abs(v_) <= k_.v0 + 1e-9;
        // The actual speed lags by TauIst, which adds speed times 0.04 s to the way: 4 mm at 0.1
        // m/s.
        const double stopp = rampenweg(std::abs(v_), 0, k_.dv0, k_.ruckHalt) + std::abs(vIst_) * TauIst;
        // Without way left, or after 20 s, the stop begins even if v0 has not been reached.
        if ((kriecht && rest() <= stopp) || rest() <= 0 || t > 20000) {
            phase_ = Phase::Anhalten;
            phaseStart_ = ms_;
            kommando_ &= static_cast<uint16_t>(~KommandoBit::V0);
            stufe_ = Stufe::Keine;
        }
        break;
    }
    case Phase::Anhalten:
        fuehre(0, k_.dv0, k_.ruckHalt);
        if ((v_ == 0 && a_ == 0) || t > 10000) {
            v_ = a_ = 0;
            phase_ = Phase::Halten;
            phaseStart_ = ms_;
        }
        break;
    case Phase::Halten:
        // The motor stays magnetised while the brake falls in and is switched off only by
        // beendeFahrt.
        if (t >= k_.haltezeitMs)
            bremseOffen_ = false;
        if (t >= k_.haltezeitMs + k_.bremseinfallMs)
            beendeFahrt();
        break;
    case Phase::Notstopp:
        // The brake ramp below sets exactly 0, so the comparison holds; the trip ends after 150 ms
        // of standstill.
        if (vIst_ == 0) {
            if (stillstandSeit_ < 0)
                stillstandSeit_ = ms_;
            if (ms_ - stillstandSeit_ >= 150)
                beendeFahrt();
        }
        break;
    }

    // The car follows the reference through the speed controller; on the
    // brake alone it slows down at the emergency ramp.
    if (phase_ == Phase::Notstopp) {
        // Speed lost per step: at 1 m/s² a car at 1.6 m/s stops after 1.6 s.
        const double dv = k_.notRampe * Dt;
        vIst_ = std::abs(vIst_) <= dv ? 0.0 : vIst_ - vorzeichen(vIst_) * dv;
    } else if (bremseOffen_ && magnetisierung_ > 0) {
        // The car has to be visibly slow before this fault is reported, so the speed sags to 80 %
        // about 0.4 s of travel before the trigger, 0.64 m at 1.6 m/s.
        double soll = v_;
        if (fehlerGeplant_ && fehlerPlanCode_ == Fehlercode::ZuLangsam &&
            pos_ >= fehlerBei_ - 0.4 * std::abs(v_))
            soll *= 0.8;
        vIst_ += (soll - vIst_) * Dt / TauIst;
    } else {
        vIst_ = 0;
    }
    // Distance since the start, counted upwards in both directions.
    pos_ += std::abs(vIst_) * Dt;

    if (phase_ == Phase::Fahrt || phase_ == Phase::Annaeherung) {
        if (!korrigiert_ && rest() <= k_.korrPunkt) {
            // The correction magnet: the remaining distance is set right.
            ziel_ += korrektur_;
            korrigiert_ = true;
            korrBitBis_ = ms_ + 100;
            kommando_ |= KommandoBit::Korrektur;
        }
        // loeseFehlerAus clears fehlerGeplant_, so a planned fault strikes once.
        if (fehlerGeplant_ && pos_ >= fehlerBei_)
            loeseFehlerAus();
    }
    if (ms_ >= korrBitBis_)
        kommando_ &= static_cast<uint16_t>(~KommandoBit::Korrektur);

    const double i = strom();
    // Scaled so that continuous rated current settles 45 degrees above the surroundings, at 73 °C.
    const double kTherm = 45.0 / (k_.iNenn * k_.iNenn * TauThermisch);
    temp_ += (kTherm * i * i - (temp_ - TempUmgebung) / TauThermisch) * Dt;

    if (ms_ % AufzeichnungsIntervallMs == 0)
        aufzeichnen();
}

void Fahrtsimulator::aufzeichnen()
{
    const Messwertsatz satz = messwerte();
    // The ring is written between trips as well, so that the next start finds its records from
    // before.
    vorlauf_[vorlaufPos_] = satz;
    vorlaufPos_ = (vorlaufPos_ + 1) % Vorlauf;
    if (!nimmtAuf_)
        return;
    // A recording that is too long loses its end, not its beginning; the countdown goes on
    // regardless.
    if (aufnahme_.size() < AufzeichnungMax)
        aufnahme_.push_back(satz);
    if (nachlaufRest_ > 0 && --nachlaufRest_ == 0) {
        // aufzeichnung_ keeps the previous complete recording until this moment. Swapping also
        // keeps the reserved memory of both buffers.
        aufzeichnung_.swap(aufnahme_);
        aufnahme_.clear();
        nimmtAuf_ = false;
    }
}

double Fahrtsimulator::moment() const
{
    if (magnetisierung_ <= 0)
        return 0;
    // Percent of rated torque, upwards positive: the car side against the
    // counterweight (car plus half the rated load), plus what the ramp and
    // the friction ask for once the brake is open.
    double m = (last_ - 0.5 * k_.nennlast) / k_.nennlast * 45.0;
    // At full load the car side gives +22.5 %, empty -22.5 %, at half load 0. Accelerating upwards
    // at 0.8 m/s² adds 22.4 % for the ramp and 6 % for friction.
    if (bremseOffen_)
        m += 28.0 * a_ + 6.0 * vorzeichen(vIst_);
    return m * magnetisierung_;
}

double Fahrtsimulator::strom() const
{
    // Checked before anything else, because the fault has already set the magnetisation to 0 and
    // the peak would otherwise read as no current.
    if (ms_ < spitzeBis_)
        return 2.6 * k_.iNenn;
    const double im = 0.38 * k_.iNenn * magnetisierung_;
    const double iq = std::abs(moment()) / 100.0 * 0.92 * k_.iNenn;
    // Magnetising and torque current are at right angles: at 100 % torque, 0.38 and 0.92 give
    // 0.995 of the rated current.
    return std::sqrt(im * im + iq * iq);
}

Messwertsatz Fahrtsimulator::messwerte() const
{
    Messwertsatz s{};
    const bool faehrt = phase_ != Phase::Ruhe;
    const double r = richtung_;
    uint16_t status = faehrt ? StatusBit::FahrtGestartet : StatusBit::WarteKommando;
    if (fehlerAktiv_)
        status |= fehlerBits_;
    switch (phase_) {
    case Phase::Fahrt:
        // The product with the direction makes speeding up positive downwards too. Constant speed
        // is reported as both bits together.
        if (a_ * r > 1e-3)
            status |= StatusBit::Beschleunigen;
        else if (a_ * r < -1e-3)
            status |= StatusBit::Verzoegern;
        else
            status |= StatusBit::Beschleunigen | StatusBit::Verzoegern;
        break;
    case Phase::Annaeherung:
        status |= std::abs(v_) > k_.v0 + 1e-6 ? StatusBit::Verzoegern
                                              : (StatusBit::Beschleunigen | StatusBit::Verzoegern);
        break;
    case Phase::Anhalten:
        status |= StatusBit::FahrtBeenden | StatusBit::Verzoegern;
        break;
    case Phase::Halten:
        status |= StatusBit::FahrtBeenden;
        break;
    case Phase::Notstopp:
        status |= StatusBit::FahrtAbbrechen;
        break;
    default:
        break;
    }
    status |= static_cast<uint16_t>(stufe_ << StatusBit::StufeShift);
    s[Wort::Status] = status;
    s[Wort::Startstatus] = startStatus_ ? startStatus_ : (StartBit::AnstParallel | StartBit::VModus);
    s[Wort::Kommando] = kommando_;
    s[Wort::Startkommando] = startKommando_;

    uint8_t grund = Startstatus::Faehrt;
    // The order ranks the reasons: a fault outweighs standstill and is therefore still reported
    // during the pause, until the reset.
    if (fehlerAktiv_)
        grund = Startstatus::Fehlerabschaltung;
    else if (!faehrt)
        grund = Startstatus::KeinFahrbefehl;
    else if (phase_ == Phase::Anlauf && !bremseOffen_)
        grund = Startstatus::FahrschuetzEin;
    s[Wort::ErrStat] = static_cast<uint16_t>(fehlercode_ << 8 | grund);

    const bool tuer =
        !faehrt || ((phase_ == Phase::Annaeherung || phase_ == Phase::Anhalten || phase_ == Phase::Halten) &&
                    std::abs(vIst_) < k_.freigabeTuer && rest() < k_.tuerzone);
    uint16_t aus = 0;
    if (schuetz_)
        aus |= AusgangBit::Schuetz;
    if (!fehlerAktiv_)
        aus |= AusgangBit::OK;
    if (v_ != 0)
        aus |= AusgangBit::VRefGroesserNull;
    if (temp_ >= k_.tempWarnung)
        aus |= AusgangBit::TempWarnung;
    if (bremseOffen_)
        aus |= AusgangBit::Bremse;
    // The comparison acts as an exclusive or: the inversion parameter turns the relay state round.
    if (tuer != ((k_.invert & Invertierung::Tuerrelais) != 0))
        aus |= AusgangBit::Tuer;
    s[Wort::Ausgaenge] = aus;

    // Noise is added only while the car moves, so a standing car reads exactly 0.
    const double bewegt = std::abs(vIst_) > 1e-4 ? 1.0 : 0.0;
    const double vIstMess = vIst_ + bewegt * 0.002 * rauschen(1);
    // Turns round the sign of motor speed, torque and slip; the car's own speed keeps its
    // direction.
    const double drehsinn = (k_.invert & Invertierung::Richtung) ? -1.0 : 1.0;
    const double n = vIstMess * k_.rpmProMps * drehsinn;
    const double m = moment();
    const double i = strom() * (1.0 + 0.01 * rauschen(2));
    // In tenths of a second; after the trip the value stays at its final duration.
    s[Wort::Fahrzeit] = wort(((faehrt ? ms_ : fahrtEnde_) - fahrtStart_) / 100.0);
    s[Wort::Strecke] = wort(pos_ * 1000.0);
    s[Wort::VRef] = wort(v_ * 1000.0);
    s[Wort::VIst] = wort(vIstMess * 1000.0);
    s[Wort::Drehzahl] = wort(n);
    s[Wort::Moment] = wort(m * drehsinn);
    const double uMot = magnetisierung_ > 0
                            ? std::min(k_.uNenn, k_.uNenn * std::abs(n) / k_.nMotor + 18.0 * magnetisierung_ +
                                                     0.15 * std::abs(m))
                            : 0.0;
    s[Wort::UMot] = wortU(uMot);
    s[Wort::IMot] = wortU(i * 10.0);
    double uNetz = UNetzNenn + 2.0 * rauschen(3) - 0.2 * i;
    // Has to come before the DC link is worked out, so that the dip shows there too: 1.35 * 300 is
    // 405 V instead of 540 V.
    if (ms_ < netzEinbruchBis_)
        uNetz = 300.0 + 2.0 * rauschen(3);
    s[Wort::UNetz] = wortU(uNetz);
    const double leistung = m * vIst_; // %·m/s, positive while the motor drives
    double uzk = 1.35 * uNetz + 1.5 * rauschen(4);
    // Negative power means the motor feeds back and raises the voltage up to the chopper limit:
    // -30 % at 1.6 m/s adds 72 V. Driving lowers it slightly.
    uzk = leistung < 0 ? std::min(k_.uzkChopper, uzk - 1.5 * leistung) : uzk - 0.15 * leistung;
    // Set after the chopper limit, so that the peak can go beyond it.
    if (ms_ < uzkSpitzeBis_)
        uzk = 790.0;
    s[Wort::UZK] = wortU(uzk);
    s[Wort::Schlupf] = wort(m * 0.17 * drehsinn);
    s[Wort::CosPhi] = wort(magnetisierung_ > 0 ? 15.0 + 70.0 * std::min(1.0, std::abs(m) / 100.0) : 0.0);
    s[Wort::Bremsweg] = wort(faehrt ? rampenweg(std::abs(vIst_), 0, k_.d2, k_.ruckHalt) * 1000.0 : 0.0);
    s[Wort::Halteweg] = wort(rampenweg(k_.v0, 0, k_.dv0, k_.ruckHalt) * 1000.0);
    s[Wort::Restweg] = wort(faehrt ? rest() * 1000.0 : 0.0);
    // Reported from the correction point on; before it the word stays 0.
    s[Wort::Korrektur] = wort(korrigiert_ ? korrektur_ * 1000.0 : 0.0);
    s[Wort::Temperatur] = wort(temp_ * 10.0 + 0.5 * rauschen(5));
    return s;
}

} // namespace qxr::sim
