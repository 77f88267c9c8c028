#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

// The file column of the fault matrix: files that are not what they claim
// (empty, zeros, random bytes, a huge line, another kind, cut short at
// several points) beside the whole files of each kind. Each file says what
// every reader must make of it, so a cell ends in the file's data with
// success or in a failure, never in a success that was none.
namespace qxr::test::dateimatrix {

// What "Parameter aus Datei lesen" makes of a file.
enum class Parameterausgang {
    Ganz,          // shown; its lines are taken over
    Abgeschnitten, // shown as it is, but the take-over refuses it
    Abgelehnt,     // refused: what was shown stays
};

struct Datei {
    std::string name; // fit for a test name
    std::string inhalt;
    Parameterausgang parameter = Parameterausgang::Abgelehnt;
    bool fahrt = false;    // "Messwerte aus Datei laden" loads it
    bool ereignis = false; // "Ereignislog-Datei laden" loads it
};

// The import decides by the size read alone (at most 512 bytes).
bool importNimmt(const Datei& d);

// Every file of the column. quellen: the tests' folder (tests/), whose
// golden files give the whole file of each kind.
const std::vector<Datei>& alleDateien(const std::filesystem::path& quellen);

void PrintTo(const Datei& d, std::ostream* os);

// The set of qxr-sim as a file ("params read" of a quiet device), with
// one value that differs from the device's: "Geschw. v2" (P34) 1500.
inline constexpr int kGeaenderterParameter = 34;
inline constexpr int kGeaenderterWert = 1500;
inline constexpr int kGeraeteWert = 1600;
// A whole parameter file with P34 changed as above; other files as they are.
std::string mitGeaendertemWert(const Datei& d);

} // namespace qxr::test::dateimatrix
