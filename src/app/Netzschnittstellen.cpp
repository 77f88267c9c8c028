/*
 * Overlays the user's network ports on the system's registry and port lookup, so that code reading
 * the device map finds both kinds in one place. The list in Netzplattform is the only store; the
 * registry view holds a reference to it and shows a change at once. Addresses are compared without
 * regard to case, and setzen and hinzufuegen keep each number and address unique, which the
 * lookups rely on when they return the first match.
 */
#include "app/Netzschnittstellen.h"

#include "link/Portzugriff.h"
#include "platform/DeviceMap.h"
#include "platform/NetworkPort.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace qxr::ui {

namespace {

constexpr unsigned kHoechsteNummer = 255;

// The casts matter: std::tolower is undefined for a negative char, which a byte above 127 can be.
bool gleich(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool istTabelle(std::string_view key)
{
    return gleich(key, DeviceMap::kKey);
}

std::string comName(unsigned n)
{
    return "COM" + std::to_string(n);
}

} // namespace

// The system's registry with the network ports appended to the device
// map; a system value under a network port's number is left out.
class Netzplattform::Geraetetabelle : public Registry {
public:
    explicit Geraetetabelle(const std::vector<Netzschnittstelle>& liste) : liste_(liste) {}
    // Has to be called before any query, since the methods use system_ unchecked; registry() does
    // so every time it hands out the table.
    void system(const Registry& r) { system_ = &r; }

    bool openKey(std::string_view key) const override
    {
        // The device map counts as present once there is a network port, even if the system has no
        // such key.
        return system_->openKey(key) || (istTabelle(key) && !liste_.empty());
    }
    std::vector<std::string> valueNames(std::string_view key) const override
    {
        std::vector<std::string> namen;
        for (std::string& n : system_->valueNames(key))
            if (!istTabelle(key) || !verdeckt(n))
                namen.push_back(std::move(n));
        if (istTabelle(key))
            for (const Netzschnittstelle& e : liste_)
                namen.push_back(e.name);
        return namen;
    }
    std::vector<std::string> subKeyNames(std::string_view key) const override
    {
        return system_->subKeyNames(key);
    }
    std::optional<ValueType> valueType(std::string_view key, std::string_view name) const override
    {
        if (eigener(key, name))
            return ValueType::String;
        return system_->valueType(key, name);
    }
    std::optional<std::string> readString(std::string_view key, std::string_view name) const override
    {
        if (const Netzschnittstelle* e = eigener(key, name))
            return comName(e->com);
        return system_->readString(key, name);
    }
    std::optional<std::vector<uint8_t>> readBinary(std::string_view key, std::string_view name) const override
    {
        if (eigener(key, name))
            return std::nullopt;
        return system_->readBinary(key, name);
    }

private:
    const Netzschnittstelle* eigener(std::string_view key, std::string_view name) const
    {
        if (!istTabelle(key))
            return nullptr;
        for (const Netzschnittstelle& e : liste_)
            if (gleich(e.name, name))
                return &e;
        return nullptr;
    }
    // A system value goes when its data names a number in the list: "COM7" is left out while a
    // network port has number 7. A value that cannot be read as text stays.
    bool verdeckt(const std::string& wert) const
    {
        const auto daten = system_->readString(DeviceMap::kKey, wert);
        if (!daten)
            return false;
        const unsigned n = Portzugriff::PortNummerAusText(*daten);
        return std::any_of(liste_.begin(), liste_.end(),
                           [n](const Netzschnittstelle& e) { return e.com == n; });
    }

    const std::vector<Netzschnittstelle>& liste_;
    const Registry* system_ = nullptr;
};

Netzplattform::Netzplattform(std::unique_ptr<Plattform> system)
    : system_(std::move(system)), tabelle_(std::make_unique<Geraetetabelle>(liste_))
{
}

Netzplattform::~Netzplattform() = default;

const Registry& Netzplattform::registry()
{
    tabelle_->system(system_->registry());
    return *tabelle_;
}

std::string Netzplattform::portDevice(unsigned n)
{
    if (const Netzschnittstelle* e = finde(n))
        return e->name;
    return system_->portDevice(n);
}

const Netzschnittstelle* Netzplattform::finde(unsigned com) const
{
    for (const Netzschnittstelle& e : liste_)
        if (e.com == com)
            return &e;
    return nullptr;
}

unsigned Netzplattform::nummer(const std::string& name) const
{
    for (const Netzschnittstelle& e : liste_)
        if (gleich(e.name, name))
            return e.com;
    return 0;
}

void Netzplattform::setzen(const std::vector<Netzschnittstelle>& liste)
{
    liste_.clear();
    // Each entry is checked against those already taken over, so of two with one number or address
    // the first stays.
    for (const Netzschnittstelle& e : liste)
        if (e.com >= 1 && e.com <= kHoechsteNummer && NetworkPort::adresse(e.name) && !finde(e.com) &&
            nummer(e.name) == 0)
            liste_.push_back(e);
}

unsigned Netzplattform::hinzufuegen(const std::string& name)
{
    if (!NetworkPort::adresse(name) || nummer(name) != 0)
        return 0;
    // Read from the system itself, not through tabelle_, which leaves out system ports whose
    // number a network port has; the numbers in liste_ are added separately.
    std::set<unsigned> belegt;
    const Registry& system = system_->registry();
    for (const std::string& wert : system.valueNames(DeviceMap::kKey))
        if (const auto daten = system.readString(DeviceMap::kKey, wert))
            belegt.insert(Portzugriff::PortNummerAusText(*daten));
    for (const Netzschnittstelle& e : liste_)
        belegt.insert(e.com);
    // Ends at 0 without wrapping, since 0 fails the test before n could go lower. With 255 and 254
    // in use the port gets 253.
    for (unsigned n = kHoechsteNummer; n >= 1; --n)
        if (!belegt.count(n)) {
            liste_.push_back({n, name});
            return n;
        }
    return 0;
}

bool Netzplattform::entfernen(unsigned com)
{
    return std::erase_if(liste_, [com](const Netzschnittstelle& e) { return e.com == com; }) > 0;
}

std::string Netzplattform::adresse(const std::string& host, const std::string& port, bool telnet,
                                   std::string& fehler)
{
    fehler.clear();
    if (host.empty()) {
        fehler = "Bitte den Rechner angeben (Name oder IP-Adresse).";
        return {};
    }
    if (std::any_of(host.begin(), host.end(),
                    [](char c) { return std::isspace(static_cast<unsigned char>(c)); })) {
        fehler = "Der Rechner darf keine Leerzeichen enthalten.";
        return {};
    }
    if (host.find_first_of("/?@") != std::string::npos) {
        fehler = "Der Rechner darf kein /, ? oder @ enthalten.";
        return {};
    }
    // At most five digits are accepted. A longer text may wrap nummer, but ziffern is false from
    // the start then and the value goes unused.
    unsigned long nummer = 0;
    bool ziffern = !port.empty() && port.size() <= 5;
    for (char c : port) {
        if (c < '0' || c > '9')
            ziffern = false;
        else
            nummer = nummer * 10 + static_cast<unsigned long>(c - '0');
    }
    if (!ziffern || nummer < 1 || nummer > 65535) {
        fehler = "Der Port muss eine Zahl von 1 bis 65535 sein.";
        return {};
    }
    // An IPv6 address goes in brackets, or its colons would end the host.
    const bool klammern = host.find(':') != std::string::npos && host.front() != '[';
    std::string name = std::string(telnet ? "rfc2217://" : "tcp://") + (klammern ? "[" + host + "]" : host) +
                       ":" + std::to_string(nummer);
    // The last check uses the same parser as setzen and hinzufuegen, so a name returned here also
    // passes their test for a network port.
    if (!NetworkPort::adresse(name)) {
        fehler = "Der Rechner " + host + " ist keine gueltige Adresse.";
        return {};
    }
    return name;
}

} // namespace qxr::ui
