#include "Werkzeugplattform.h"

#include "link/Portzugriff.h"

#include <mutex>

namespace qxr::werkzeug {

namespace {

// The key the port search reads the ports from.
constexpr std::string_view kGeraetetabelle = "\\hardware\\devicemap\\serialcomm";

std::mutex zeitSperre;

} // namespace

class Werkzeugplattform::ZaehlPort : public SerialPort {
public:
    ZaehlPort(SerialPort& innen, std::atomic<std::uint64_t>& gesendet, std::atomic<std::uint64_t>& empfangen)
        : innen_(innen), gesendet_(gesendet), empfangen_(empfangen)
    {
    }
    bool open(const std::string& geraet) override { return innen_.open(geraet); }
    bool isOpen() const override { return innen_.isOpen(); }
    bool configure(uint32_t baud) override { return innen_.configure(baud); }
    bool write(const uint8_t* daten, size_t n) override
    {
        const bool ok = innen_.write(daten, n);
        if (ok)
            gesendet_ += n;
        return ok;
    }
    uint32_t clearErrors(size_t& wartend) override { return innen_.clearErrors(wartend); }
    long read(uint8_t* ziel, size_t n) override
    {
        const long gelesen = innen_.read(ziel, n);
        if (gelesen > 0)
            empfangen_ += static_cast<std::uint64_t>(gelesen);
        return gelesen;
    }
    void close() override { innen_.close(); }
    int descriptor() const override { return innen_.descriptor(); }
    void* empfangsEreignis() override { return innen_.empfangsEreignis(); }
    bool verloren() const override { return innen_.verloren(); }
    OpenFailure lastOpenFailure() const override { return innen_.lastOpenFailure(); }

private:
    SerialPort& innen_;
    std::atomic<std::uint64_t>& gesendet_;
    std::atomic<std::uint64_t>& empfangen_;
};

Werkzeugplattform::Werkzeugplattform(std::unique_ptr<Plattform> system, Portwahl wahl)
    : system_(std::move(system)), wahl_(std::move(wahl))
{
    port_ = std::make_unique<ZaehlPort>(system_->port(), gesendet_, empfangen_);
    if (wahl_.art == Portwahl::Art::Eine && !wahl_.geraet.empty() && wahl_.com == 0) {
        // The number the system lists the device under, if it does.
        wahl_.com = kEigeneNummer;
        const Registry& system = system_->registry();
        for (const std::string& wert : system.valueNames(kGeraetetabelle)) {
            const auto daten = system.readString(kGeraetetabelle, wert);
            const unsigned n = daten ? Portzugriff::PortNummerAusText(*daten) : 0;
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
    gefiltert_.clear();
    if (wahl_.art == Portwahl::Art::Keine)
        return gefiltert_;
    gefiltert_.addKey(kGeraetetabelle);
    const std::string name = comName();
    if (!wahl_.geraet.empty()) {
        gefiltert_.setString(kGeraetetabelle, wahl_.geraet, name);
        return gefiltert_;
    }
    const Registry& system = system_->registry();
    for (const std::string& wert : system.valueNames(kGeraetetabelle)) {
        const auto daten = system.readString(kGeraetetabelle, wert);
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
