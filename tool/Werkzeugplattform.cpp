/*
 * Narrows a system platform down to the ports one core may use. The constructor wraps the system's
 * port in a counting one and settles the COM number; registry() and portDevice() then both answer
 * from that same number, so a port found in the device map can be resolved to its device. Received
 * bytes reach the core directly from the inner port, or by way of a store that vorauslesen() fills
 * and read() empties first.
 */
#include "Werkzeugplattform.h"

#include "link/Portzugriff.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace qxr::werkzeug {

namespace {

// The key the port search reads the ports from.
constexpr std::string_view kGeraetetabelle = "\\hardware\\devicemap\\serialcomm";

// Shared by all instances, because a mutex in each platform would not keep two cores apart.
std::mutex zeitSperre;

} // namespace

// Borrows the inner port and the counters, so the owner must keep them alive. The counters are
// atomic, but the store has no lock: reading ahead and the core's calls must not overlap.
class Werkzeugplattform::ZaehlPort : public SerialPort {
public:
    ZaehlPort(SerialPort& innen, std::atomic<std::uint64_t>& gesendet, std::atomic<std::uint64_t>& empfangen)
        : innen_(innen), gesendet_(gesendet), empfangen_(empfangen)
    {
    }
    bool open(const std::string& geraet) override
    {
        // Comes before the open, so bytes of the former connection are gone even if opening fails.
        vergessen();
        return innen_.open(geraet);
    }
    bool isOpen() const override { return innen_.isOpen(); }
    bool configure(uint32_t baud) override { return innen_.configure(baud); }
    bool write(const uint8_t* daten, size_t n) override
    {
        const bool ok = innen_.write(daten, n);
        if (ok)
            gesendet_ += n;
        return ok;
    }
    // The flags met while reading ahead belong to the bytes read ahead: the
    // core sees them with its next read, as it would have.
    uint32_t clearErrors(size_t& wartend) override
    {
        // The exchange hands the kept flags over once and clears them.
        const uint32_t fehler = innen_.clearErrors(wartend) | std::exchange(vorFehler_, 0u);
        // With 3 bytes held and 5 waiting inside, the core is told 8; otherwise it could miss the
        // held ones.
        wartend += vorrat_.size();
        return fehler;
    }
    long read(uint8_t* ziel, size_t n) override
    {
        // With 3 held and 10 wanted, 3 are copied and the inner port is asked for 7.
        const size_t alt = std::min(n, vorrat_.size());
        std::copy_n(vorrat_.begin(), alt, ziel);
        vorrat_.erase(vorrat_.begin(), vorrat_.begin() + static_cast<std::ptrdiff_t>(alt));
        if (alt == n)
            return static_cast<long>(alt);
        const long gelesen = innenLesen(ziel + alt, n - alt);
        // An inner failure is hidden once held bytes were delivered, as they have already left the
        // store and the core must learn their count.
        return alt > 0 ? static_cast<long>(alt) + std::max(gelesen, 0L) : gelesen;
    }
    void close() override
    {
        vergessen();
        innen_.close();
    }
    void discardInput() override
    {
        vergessen();
        innen_.discardInput();
    }
    int descriptor() const override { return innen_.descriptor(); }
    void* empfangsEreignis() override { return innen_.empfangsEreignis(); }
    bool verloren() const override { return innen_.verloren(); }
    OpenFailure lastOpenFailure() const override { return innen_.lastOpenFailure(); }
    std::string verlustGrund() const override { return innen_.verlustGrund(); }
    std::chrono::milliseconds rundlauf() const override { return innen_.rundlauf(); }

    const std::vector<uint8_t>& vorauslesen(size_t hoechstens)
    {
        size_t wartend = 0;
        vorFehler_ |= innen_.clearErrors(wartend);
        // The limit covers the whole store: 64 allowed with 60 held leaves 4. The comparison keeps
        // the unsigned subtraction from wrapping.
        const size_t platz = hoechstens > vorrat_.size() ? hoechstens - vorrat_.size() : 0;
        const size_t anzahl = std::min(wartend, platz);
        if (anzahl > 0) {
            const size_t alt = vorrat_.size();
            vorrat_.resize(alt + anzahl);
            const long gelesen = innenLesen(vorrat_.data() + alt, anzahl);
            // Cuts off the unfilled tail; a failed read counts as 0 and leaves the older bytes
            // intact.
            vorrat_.resize(alt + static_cast<size_t>(std::max(gelesen, 0L)));
        }
        return vorrat_;
    }

private:
    // Both reading paths pass here, so a byte is counted once, when it leaves the inner port, and
    // not again when taken from the store.
    long innenLesen(uint8_t* ziel, size_t n)
    {
        const long gelesen = innen_.read(ziel, n);
        if (gelesen > 0)
            empfangen_ += static_cast<std::uint64_t>(gelesen);
        return gelesen;
    }
    void vergessen()
    {
        vorrat_.clear();
        vorFehler_ = 0;
    }

    SerialPort& innen_;
    std::atomic<std::uint64_t>& gesendet_;
    std::atomic<std::uint64_t>& empfangen_;
    std::vector<uint8_t> vorrat_; // read ahead, not yet taken by the core
    uint32_t vorFehler_ = 0;
};

Werkzeugplattform::Werkzeugplattform(std::unique_ptr<Plattform> system, Portwahl wahl)
    : system_(std::move(system)), wahl_(std::move(wahl))
{
    // The counters are declared after port_ but already exist in the constructor's body. system_
    // is declared before it and so outlives the wrapper.
    port_ = std::make_unique<ZaehlPort>(system_->port(), gesendet_, empfangen_);
    if (wahl_.art == Portwahl::Art::Eine && !wahl_.geraet.empty() && wahl_.com == 0) {
        // The number the system lists the device under, if it does.
        wahl_.com = kEigeneNummer;
        const Registry& system = system_->registry();
        for (const std::string& wert : system.valueNames(kGeraetetabelle)) {
            const auto daten = system.readString(kGeraetetabelle, wert);
            const unsigned n = daten ? Portzugriff::PortNummerAusText(*daten) : 0;
            // If the matching entry yields 7, com becomes 7; without a usable number it stays 255.
            if (wert == wahl_.geraet && n != 0) {
                wahl_.com = n;
                break;
            }
        }
    }
}

Werkzeugplattform::~Werkzeugplattform() = default;

bool Werkzeugplattform::deviceMapOnly() const
{
    // A list of one port (or none) is the device map alone.
    return wahl_.art != Portwahl::Art::Alle || system_->deviceMapOnly();
}

std::string Werkzeugplattform::comName() const
{
    return wahl_.art == Portwahl::Art::Eine ? "COM" + std::to_string(wahl_.com) : std::string();
}

const Registry& Werkzeugplattform::registry()
{
    if (wahl_.art == Portwahl::Art::Alle)
        return system_->registry();
    // Rebuilt on each call in the same member, so a reference from an earlier call sees the new
    // content.
    gefiltert_.clear();
    if (wahl_.art == Portwahl::Art::Keine)
        return gefiltert_;
    gefiltert_.addKey(kGeraetetabelle);
    const std::string name = comName();
    if (!wahl_.geraet.empty()) {
        // Entered even if the system does not list the path; portDevice() leads the number back to
        // it.
        gefiltert_.setString(kGeraetetabelle, wahl_.geraet, name);
        return gefiltert_;
    }
    const Registry& system = system_->registry();
    for (const std::string& wert : system.valueNames(kGeraetetabelle)) {
        const auto daten = system.readString(kGeraetetabelle, wert);
        // The whole text must match, so COM3 does not let COM30 through.
        if (daten && *daten == name)
            gefiltert_.setString(kGeraetetabelle, wert, *daten);
    }
    return gefiltert_;
}

std::string Werkzeugplattform::portDevice(unsigned n)
{
    if (wahl_.art == Portwahl::Art::Keine)
        return {};
    if (wahl_.art == Portwahl::Art::Eine) {
        if (n != wahl_.com)
            return {};
        if (!wahl_.geraet.empty())
            return wahl_.geraet;
    }
    return system_->portDevice(n);
}

SerialPort& Werkzeugplattform::port()
{
    return *port_;
}

const std::vector<uint8_t>& Werkzeugplattform::vorauslesen(size_t hoechstens)
{
    return port_->vorauslesen(hoechstens);
}

Datum Werkzeugplattform::heute()
{
    const std::lock_guard<std::mutex> sperre(zeitSperre);
    return system_->heute();
}

Zeitpunkt Werkzeugplattform::jetzt()
{
    const std::lock_guard<std::mutex> sperre(zeitSperre);
    return system_->jetzt();
}

} // namespace qxr::werkzeug
