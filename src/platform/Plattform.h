#pragma once

#include "platform/Registry.h"
#include "platform/SerialPort.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

namespace qxr {

// The operating system's version as the port search logs it.
struct OsVersion {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t build = 0;
    uint32_t platformId = 0;
    std::string servicePack; // at most 128 characters
};

// A calendar day in local time.
struct Datum {
    int jahr = 0;
    int monat = 0; // 1..12
    int tag = 0;   // 1..31
};

// A moment in local time.
struct Zeitpunkt {
    Datum datum;
    int stunde = 0; // 0..23
    int minute = 0;
    int sekunde = 0;
};

// What the terminal core needs from the operating system: its version, the
// registry the serial ports are listed in, the device behind a COM number
// and the serial port itself.
class Plattform {
public:
    virtual ~Plattform() = default;

    // False when the system does not tell its version.
    virtual bool osVersion(OsVersion& version) = 0;
    // True where serial ports are listed only in the device map
    // ("\hardware\devicemap\serialcomm"), whatever the version says.
    virtual bool deviceMapOnly() const = 0;
    virtual const Registry& registry() = 0;

    // The device to open for COMn; empty when there is none.
    virtual std::string portDevice(unsigned n) = 0;

    // The port the terminal drives (one at a time).
    virtual SerialPort& port() = 0;
    // Another port of the same kind, to probe a device without touching the
    // terminal's own.
    virtual std::unique_ptr<SerialPort> newPort() = 0;

    // Today in local time (proposed file names carry it).
    virtual Datum heute()
    {
        const std::time_t jetzt = std::time(nullptr);
        const std::tm* t = std::localtime(&jetzt);
        if (t == nullptr)
            return {};
        return {t->tm_year + 1900, t->tm_mon + 1, t->tm_mday};
    }
    // Now in local time (trip files and their names carry it).
    virtual Zeitpunkt jetzt()
    {
        const std::time_t jetzt = std::time(nullptr);
        const std::tm* t = std::localtime(&jetzt);
        if (t == nullptr)
            return {};
        return {{t->tm_year + 1900, t->tm_mon + 1, t->tm_mday}, t->tm_hour, t->tm_min, t->tm_sec};
    }
};

} // namespace qxr
