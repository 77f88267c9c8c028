#pragma once

#include <string>
#include <string_view>

namespace qxr::win32 {

// Between the core's texts (Windows-1252, one byte per character) and the
// system's UTF-16. A character without a Windows-1252 byte becomes "?".
std::wstring breit(std::string_view cp1252);
std::string schmal(std::wstring_view utf16);

} // namespace qxr::win32
