#pragma once

#include "platform/Plattform.h"

#include <memory>

namespace qxr {

// The platform of the system the program runs on: POSIX or Windows.
std::unique_ptr<Plattform> systemPlattform();

} // namespace qxr
