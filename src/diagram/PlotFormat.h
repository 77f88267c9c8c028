#pragma once

#include <string>

namespace qxr {

// Numbers of the axis marks, in the patterns "0.##", "0.#" and "0.##e-0":
// at least one integer digit, at most `decimals` decimals without trailing
// zeros, the separator only when a decimal follows. The value is taken to
// 18 significant digits and rounded half away from zero. `separator` is the
// user's decimal separator; the minus sign appears only for a nonzero result.
std::string FormatFixed(long double value, int decimals, char separator);
// One integer digit, at most `decimals` decimals, "e", a minus sign only for
// a negative exponent, then the exponent's digits.
std::string FormatScientific(long double value, int decimals, char separator);

// A mark value: "0.##" below 1000, else "0.##e-0".
std::string FormatMark(long double value, char separator);

} // namespace qxr
