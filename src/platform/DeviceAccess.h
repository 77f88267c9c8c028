#pragma once

#include "platform/SerialPort.h"

#include <string>

namespace qxr {

// Why a device could not be opened, from the system (POSIX): who may use
// it, and who holds it.

// The group that owns the device when its members may read and write it
// (usually "dialout"); empty when the device is missing, belongs to root's
// group, or its group has no such right, so that joining a group would not
// help.
std::string deviceGroup(const std::string& device);

// The program that holds the device open, as "name (PID n)", found in the
// descriptors under proc (/proc/<pid>/fd); another program is named before
// this one. Empty when none can be seen (processes of other users are
// hidden from an ordinary user).
std::string deviceHolder(const std::string& device, const std::string& proc = "/proc");

// The reason an open of device failed with the error number err (open's,
// or EWOULDBLOCK of a lock another program holds, or ENOTTY for a device
// that is no terminal). Call it once the failed descriptor is closed, or
// this program would find itself holding the device.
OpenFailure openFailure(int err, const std::string& device, const std::string& proc = "/proc");

} // namespace qxr
