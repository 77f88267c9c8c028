#pragma once

#include "platform/Plattform.h"
#include "platform/Registry.h"

#include <memory>
#include <string>
#include <vector>

namespace qxr::ui {

// A port on a device server the user added to the window: the port box
// lists and opens it under a COM number of its own, as it does a local
// port; the address is what is opened.
struct Netzschnittstelle {
    unsigned com = 0;
    std::string name; // "rfc2217://HOST:PORT" or "tcp://HOST:PORT"
    bool operator==(const Netzschnittstelle&) const = default;
};

// The system's platform with the user's network ports in its device map,
// after the system's own ports. A number the system lists too belongs to
// the network port: the user gave it to that one.
class Netzplattform : public Plattform {
public:
    explicit Netzplattform(std::unique_ptr<Plattform> system);
    ~Netzplattform() override;

    const std::vector<Netzschnittstelle>& liste() const { return liste_; }
    // The list as remembered; an entry that names no network port, or
    // repeats a number or an address, is dropped.
    void setzen(const std::vector<Netzschnittstelle>& liste);
    // Adds the port under the highest number from 255 down that neither
    // the system nor another network port uses; 0 when the address is
    // listed already, names no network port or no number is free.
    unsigned hinzufuegen(const std::string& name);
    // False when no network port has that number.
    bool entfernen(unsigned com);
    // The number of a listed address; 0 when it is not listed.
    unsigned nummer(const std::string& name) const;

    // "rfc2217://HOST:PORT" (telnet) or "tcp://HOST:PORT" from the dialog's
    // fields; empty with the reason in fehler when they do not make one.
    static std::string adresse(const std::string& host, const std::string& port, bool telnet,
                               std::string& fehler);

    bool osVersion(OsVersion& version) override { return system_->osVersion(version); }
    bool deviceMapOnly() const override { return system_->deviceMapOnly(); }
    const Registry& registry() override;
    std::string portDevice(unsigned n) override;
    SerialPort& port() override { return system_->port(); }
    std::unique_ptr<SerialPort> newPort() override { return system_->newPort(); }
    Datum heute() override { return system_->heute(); }
    Zeitpunkt jetzt() override { return system_->jetzt(); }

private:
    class Geraetetabelle;

    const Netzschnittstelle* finde(unsigned com) const;

    std::unique_ptr<Plattform> system_;
    std::vector<Netzschnittstelle> liste_;
    std::unique_ptr<Geraetetabelle> tabelle_;
};

} // namespace qxr::ui
