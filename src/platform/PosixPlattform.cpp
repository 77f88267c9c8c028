/*
 * Answers the terminal's questions about the system from uname and a scan of the device map.
 * Looking up the registry or a port's device scans anew and replaces entries_, which both share.
 * Ports made here are PortSwitch objects around a local serial port, so network names work too.
 */
#include "platform/PosixPlattform.h"

#include "platform/Systemplattform.h"

#include <sys/utsname.h>
#include <time.h>

namespace qxr {

namespace {

constexpr uint32_t kPlattformNT = 2;
constexpr size_t kServicePackMax = 128;

} // namespace

PosixPlattform::PosixPlattform()
    : PosixPlattform(DeviceMap::Paths{"/sys/class/tty", "/dev", DeviceMap::defaultPortLinks()})
{
}

PosixPlattform::PosixPlattform(DeviceMap::Paths paths) : paths_(std::move(paths)) {}

void PosixPlattform::parseRelease(std::string_view release, OsVersion& version)
{
    uint32_t* felder[] = {&version.major, &version.minor, &version.build};
    size_t i = 0;
    for (uint32_t* feld : felder) {
        *feld = 0;
        // A field must start with a digit. Parsing ends at the first other character, and the
        // fields after that are not written.
        if (i >= release.size() || release[i] < '0' || release[i] > '9')
            break;
        while (i < release.size() && release[i] >= '0' && release[i] <= '9') {
            *feld = *feld * 10 + static_cast<uint32_t>(release[i] - '0');
            ++i;
        }
        if (i < release.size() && release[i] == '.')
            ++i;
        else
            break;
    }
}

bool PosixPlattform::osVersion(OsVersion& version)
{
    utsname u{};
    if (::uname(&u) != 0)
        return false;
    // Needed because parseRelease may stop early: "6.1-rc1" sets major 6 and minor 1, then stops
    // at the "-", so build keeps the 0 from here.
    version = OsVersion{};
    parseRelease(u.release, version);
    version.platformId = kPlattformNT;
    version.servicePack = std::string("Linux ") + u.release;
    if (version.servicePack.size() > kServicePackMax)
        version.servicePack.resize(kServicePackMax);
    return true;
}

const Registry& PosixPlattform::registry()
{
    entries_ = DeviceMap::scan(paths_);
    DeviceMap::fill(registry_, entries_);
    return registry_;
}

// Points into entries_, so the result holds only until the next scan. The first entry with the
// number wins.
const DeviceMap::Entry* PosixPlattform::finde(unsigned n) const
{
    for (const DeviceMap::Entry& e : entries_)
        if (e.com == n)
            return &e;
    return nullptr;
}

std::string PosixPlattform::portDevice(unsigned n)
{
    // As the system is now: a link made or re-pointed since the search (a
    // simulator started later) counts.
    entries_ = DeviceMap::scan(paths_);
    const DeviceMap::Entry* e = finde(n);
    return e ? e->device : std::string();
}

std::unique_ptr<SerialPort> PosixPlattform::newPort()
{
    return std::make_unique<PortSwitch>(std::make_unique<PosixSerialPort>());
}

Datum PosixPlattform::heute()
{
    const time_t jetzt = ::time(nullptr);
    tm t{};
    // Fills the local t instead of the C library's shared buffer, so another call cannot overwrite
    // it.
    if (::localtime_r(&jetzt, &t) == nullptr)
        return {};
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday};
}

std::unique_ptr<Plattform> systemPlattform()
{
    return std::make_unique<PosixPlattform>();
}

} // namespace qxr
