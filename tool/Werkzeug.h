#pragma once

#include "Sitzung.h"

#include <string>
#include <vector>

namespace qxr::werkzeug {

// Exit codes.
inline constexpr int kErfolg = 0;
inline constexpr int kFehler = 1;    // a device or a file failed (also: "params diff" found differences)
inline constexpr int kBedienung = 2; // bad usage; the message names the option

// qxr-tool with these arguments (without the program's name); the exit
// code. statistik, when given, adds up the bytes of every port.
int Ausfuehren(const std::vector<std::string>& argumente, Ausgabe& ausgabe, Statistik* statistik = nullptr);

} // namespace qxr::werkzeug
