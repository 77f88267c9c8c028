#pragma once

#include "platform/Registry.h"

#include <string>
#include <string_view>
#include <vector>

namespace qxr {

// The serial ports of a Linux system under COM names, laid out as the
// device map key "\hardware\devicemap\serialcomm": one string value per
// port, named by its path, holding its COM name.
//
// Links "comN" in the port-links directory come first and name any device
// COMN; then every kernel serial device with hardware behind it, numbered
// by family (ttyS k = COM k+1, ttyUSB k = COM 33+k, ...; see docs/ports.md).
class DeviceMap {
public:
    struct Paths {
        std::string sysClassTty = "/sys/class/tty";
        std::string dev = "/dev";
        std::string portLinks; // empty: no links
    };
    struct Entry {
        std::string name;   // value name: the device or link path
        std::string device; // what to open (a link's target)
        unsigned com = 0;
    };

    static constexpr std::string_view kKey = "\\hardware\\devicemap\\serialcomm";

    // $XDG_CONFIG_HOME/qxr-terminal/ports, else ~/.config/qxr-terminal/ports.
    static std::string defaultPortLinks();
    // The COM number of a kernel device name ("ttyUSB0" gives 33); 0 when
    // the name belongs to no numbered family.
    static unsigned comNumber(std::string_view ttyName);
    // N of a link name "comN" with N 1..255; 0 otherwise.
    static unsigned linkNumber(std::string_view linkName);

    // Reads the system anew.
    static std::vector<Entry> scan(const Paths& paths);
    static void fill(MemoryRegistry& registry, const std::vector<Entry>& entries);
};

} // namespace qxr
