#pragma once

#include "platform/DeviceMap.h"
#include "platform/Plattform.h"
#include "platform/PortSwitch.h"
#include "platform/PosixSerialPort.h"

namespace qxr {

// The terminal's platform on Linux: the kernel version stands in for the
// system version, the device map for the registry, termios for the serial
// API.
class PosixPlattform : public Plattform {
public:
    // Real system paths and the user's port-links directory.
    PosixPlattform();
    explicit PosixPlattform(DeviceMap::Paths paths);

    bool osVersion(OsVersion& version) override;
    bool deviceMapOnly() const override { return true; }
    // Both read the system anew on every call.
    const Registry& registry() override;
    std::string portDevice(unsigned n) override;
    SerialPort& port() override { return port_; }
    std::unique_ptr<SerialPort> newPort() override;
    Datum heute() override;

    // "6.1.0-18-amd64" gives 6, 1, 0.
    static void parseRelease(std::string_view release, OsVersion& version);

private:
    const DeviceMap::Entry* finde(unsigned n) const;

    DeviceMap::Paths paths_;
    PortSwitch port_{std::make_unique<PosixSerialPort>()};
    MemoryRegistry registry_;
    std::vector<DeviceMap::Entry> entries_;
};

} // namespace qxr
