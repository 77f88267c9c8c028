#pragma once

#include "conversion/Wandlung.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qxr {

// Reading one parameter line of a file or an import, e.g.
//   "   P_Nenn          : P_____0 =     550  kW      Atr=0x8102  Min=     0"
// Positions in the comments count from 1, as the line layout does.

// (character 1 is not "<" and character 2 is zeichen) or
// (character 1 is zeichen and character 3 is a blank).
bool IstMarkiert(std::string_view zeile, char zeichen);
// The text before the first "//".
std::string_view OhneKommentar(std::string_view zeile);
// The text after the first ":"; the whole text without one.
std::string_view NachDoppelpunkt(std::string_view text);

struct CodeUndWertErgebnis {
    bool ok = false;
    int32_t nummer = 0; // parameter number
    int bit = -1;       // bit of the parameter, -1 for the whole word
    int32_t wert = 0;   // raw value
};
// The code ("P", underscores, number; or "B", bit, "P", ...) before the first
// "=" and the raw value after it.
CodeUndWertErgebnis CodeUndWert(std::string_view text);

// The name before the first ":", trailing blanks kept.
std::string NameFeld(std::string_view text);
// The unit after the value, at most 6 characters.
std::string EinheitFeld(std::string_view text);
// The value of an item such as "Atr=0x8102" or "Min=  -5".
Ergebnis<int32_t> SchluesselWert(std::string_view text, std::string_view schluessel);

} // namespace qxr
