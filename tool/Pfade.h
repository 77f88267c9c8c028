#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qxr::werkzeug {

// Between the program's UTF-8 (arguments, output) and a path. A path made
// from a plain std::string takes its bytes one by one on Windows (MinGW's
// library), so "\xC3\xA4" would become two characters, and turning a path
// with "\u20AC" back into a plain string throws there.
inline std::filesystem::path PfadAus(std::string_view utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string PfadText(const std::filesystem::path& pfad)
{
    const std::u8string u = pfad.u8string();
    return std::string(u.begin(), u.end());
}

} // namespace qxr::werkzeug
