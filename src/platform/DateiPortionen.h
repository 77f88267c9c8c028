#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What the POSIX and the Win32 files share: the portion files are read and
// written in, and the lines written through a buffer of one portion.
namespace qxr::datei {

constexpr std::size_t kPortion = 64 * 1024;

// The lines, each followed by ende, handed to schreiben in portions of at
// most kPortion bytes (a longer line on its own); false as soon as
// schreiben fails.
bool zeilenSchreiben(const std::vector<std::string>& zeilen, std::string_view ende,
                     const std::function<bool(std::string_view)>& schreiben);

} // namespace qxr::datei
