#pragma once

#include "platform/Plattform.h"
#include "platform/Registry.h"
#include "platform/SerialPort.h"
#include "platform/VirtualClock.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qxr::test {

// A scriptable serial port: queue the bytes it will read and the line error
// flags it will report, see what was written, make the device vanish.
class FakeSerialPort : public SerialPort {
public:
    bool open(const std::string& geraet) override;
    bool isOpen() const override { return offen; }
    bool configure(uint32_t baud) override;
    bool write(const uint8_t* daten, size_t n) override;
    uint32_t clearErrors(size_t& wartend) override;
    long read(uint8_t* ziel, size_t n) override;
    void close() override;
    bool verloren() const override { return weg; }
    OpenFailure lastOpenFailure() const override { return letzterFehler; }

    // Bytes that arrive from the device.
    void empfangen(const std::vector<uint8_t>& bytes);
    void empfangen(std::initializer_list<uint8_t> bytes) { empfangen(std::vector<uint8_t>(bytes)); }
    // Flags the next clearErrors reports (and clears).
    void fehlerMelden(uint32_t flags) { fehler |= flags; }
    // The device goes away (adapter pulled).
    void trennen() { weg = true; }
    // Every byte written since the last call, then forgets them.
    std::vector<uint8_t> abholen();

    // Runs after a read that took bytes: what the device sends while the
    // program works on what it read.
    std::function<void()> nachLesen;
    // Which devices open; all when unset.
    std::function<bool(const std::string&)> oeffenbar;
    // Why a device does not open; Unknown when unset.
    std::function<OpenFailure(const std::string&)> warumNicht;
    OpenFailure letzterFehler{OpenFailure::Reason::None, {}};

    bool offen = false;
    bool weg = false;
    std::string geraet;
    uint32_t baud = 0;
    bool konfigurierenOk = true;
    bool schreibenOk = true;
    int oeffnungen = 0;
    int schliessungen = 0;
    std::deque<uint8_t> eingang;
    uint32_t fehler = 0;
    std::vector<uint8_t> gesendet;
    int lesevorgaenge = 0;
};

// The platform in tests: a fake OS version, a registry to fill, COM numbers
// mapped to fake devices and the scriptable port.
class FakePlattform : public Plattform {
public:
    explicit FakePlattform(SerialPort& port) : port_(&port) {}

    bool osVersion(OsVersion& v) override;
    bool deviceMapOnly() const override { return nurGeraetetabelle; }
    const Registry& registry() override { return reg; }
    std::string portDevice(unsigned n) override;
    SerialPort& port() override { return *port_; }
    std::unique_ptr<SerialPort> newPort() override;
    Datum heute() override { return datum; }
    // datum at uhrzeit, plus the virtual time gone by when uhr is set.
    Zeitpunkt jetzt() override;

    // Lists COMn in the device map with the given device behind it.
    void portEintragen(unsigned n, const std::string& geraet);
    // Whether a device opens: it is there, the user may use it and no other
    // program holds it.
    bool oeffenbar(const std::string& geraet) const;
    // Why it does not: missing, no permission (with the group of ohneRecht),
    // or held (by the program of belegtVon, when named).
    OpenFailure warumNicht(const std::string& geraet) const;
    // Drives another port instead (the in-process simulator link).
    void portErsetzen(SerialPort& port) { port_ = &port; }

    OsVersion version{5, 1, 2600, 2, "Service Pack 3"};
    bool versionOk = true;
    bool nurGeraetetabelle = false;
    MemoryRegistry reg;
    std::map<unsigned, std::string> geraete;      // COM n -> device
    std::set<std::string> fehlend;                // listed, but not there
    std::set<std::string> belegt;                 // held by another program
    std::map<std::string, std::string> belegtVon; // held: by which program ("minicom (PID 4711)")
    std::map<std::string, std::string> ohneRecht; // not the user's: the group that may use it
    int proben = 0;                               // probe ports handed out
    Datum datum{2013, 5, 17};                     // what heute() tells
    Zeitpunkt uhrzeit{{}, 8, 15, 42};             // the time of day jetzt() starts from
    const VirtualClock* uhr = nullptr;

private:
    SerialPort* port_;
};

// Records the watch on the port; melden() stands for bytes arriving.
class FakeEmpfangswaechter : public Empfangswaechter {
public:
    void an(SerialPort& port, std::function<void()> melder) override;
    void aus() override;
    // Runs the receive loop as an arrival would, when armed.
    void melden();
    bool ersetztTakt() const override { return sieht; }

    bool aktiv = false;
    SerialPort* port = nullptr;
    int angeschaltet = 0;
    int ausgeschaltet = 0;
    // Passes the watch on (to the simulator link's own).
    Empfangswaechter* weiter = nullptr;
    // Claims to see every arrival (as PollLoop on a descriptor).
    bool sieht = false;

private:
    std::function<void()> melder_;
};

} // namespace qxr::test
