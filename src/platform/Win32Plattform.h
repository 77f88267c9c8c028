#pragma once

#include "platform/Plattform.h"
#include "platform/PortSwitch.h"
#include "platform/Win32Registry.h"
#include "platform/Win32SerialPort.h"

namespace qxr {

// The terminal's platform on Windows: the system's own version, registry
// and COM ports.
class Win32Plattform : public Plattform {
public:
    bool osVersion(OsVersion& version) override;
    // The version decides, as the system family has always had it.
    bool deviceMapOnly() const override { return false; }
    const Registry& registry() override { return registry_; }
    // "\\.\COMn" for n 1..255.
    std::string portDevice(unsigned n) override { return Win32SerialPort::geraetename(n); }
    SerialPort& port() override { return port_; }
    std::unique_ptr<SerialPort> newPort() override;
    Datum heute() override;
    Zeitpunkt jetzt() override;

private:
    Win32Registry registry_;
    PortSwitch port_{std::make_unique<Win32SerialPort>()};
};

} // namespace qxr
