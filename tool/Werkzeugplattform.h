#pragma once

#include "platform/Plattform.h"
#include "platform/Registry.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qxr::werkzeug {

// Which ports a terminal core of qxr-tool is offered.
struct Portwahl {
    enum class Art {
        Keine, // none: file commands, nothing is probed
        Alle,  // every port the terminal would list
        Eine,  // the one port the command names
    };
    Art art = Art::Keine;
    unsigned com = 0;    // Eine: its COM number
    std::string geraet;  // Eine by device path: what to open; empty for a COM name
    std::string anzeige; // as the user wrote it
};

// The system's platform as one terminal core of qxr-tool sees it: the port
// search finds only the port the command names (nothing else is probed,
// and several cores can work side by side), a device path gets a COM
// number of its own, and the bytes that pass the port are counted.
class Werkzeugplattform : public Plattform {
public:
    Werkzeugplattform(std::unique_ptr<Plattform> system, Portwahl wahl);
    ~Werkzeugplattform() override;

    bool osVersion(OsVersion& version) override { return system_->osVersion(version); }
    bool deviceMapOnly() const override;
    const Registry& registry() override;
    std::string portDevice(unsigned n) override;
    SerialPort& port() override;
    std::unique_ptr<SerialPort> newPort() override { return system_->newPort(); }
    // Local time is read under one lock: cores on several threads.
    Datum heute() override;
    Zeitpunkt jetzt() override;

    const Portwahl& wahl() const { return wahl_; }
    // The COM name the port box lists for the chosen port; empty for none.
    std::string comName() const;
    // What has come on the port, read ahead of the core and held (at most
    // `hoechstens` bytes): the core's next read takes it first, with the
    // line flags met meanwhile. Open, close and discarding forget it.
    const std::vector<uint8_t>& vorauslesen(size_t hoechstens);
    // Bytes written to and read from the port.
    std::uint64_t gesendet() const { return gesendet_; }
    std::uint64_t empfangen() const { return empfangen_; }

    // The COM number a device path is listed under when no port link or
    // kernel device names it.
    static constexpr unsigned kEigeneNummer = 255;

private:
    class ZaehlPort;

    std::unique_ptr<Plattform> system_;
    Portwahl wahl_;
    MemoryRegistry gefiltert_;
    std::unique_ptr<ZaehlPort> port_;
    std::atomic<std::uint64_t> gesendet_{0};
    std::atomic<std::uint64_t> empfangen_{0};
};

} // namespace qxr::werkzeug
