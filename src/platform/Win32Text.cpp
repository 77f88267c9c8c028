/*
 * Converts texts between Windows-1252 and UTF-16 by calling the system's conversion twice, first
 * without a buffer to learn the length, then into a string of exactly that length. An empty text,
 * or a measurement that fails, gives an empty string.
 */
#include "platform/Win32Text.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace qxr::win32 {

namespace {
constexpr UINT kCp1252 = 1252;
}

std::wstring breit(std::string_view cp1252)
{
    if (cp1252.empty())
        return {};
    const int n =
        ::MultiByteToWideChar(kCp1252, 0, cp1252.data(), static_cast<int>(cp1252.size()), nullptr, 0);
    std::wstring aus(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        ::MultiByteToWideChar(kCp1252, 0, cp1252.data(), static_cast<int>(cp1252.size()), aus.data(), n);
    return aus;
}

std::string schmal(std::wstring_view utf16)
{
    if (utf16.empty())
        return {};
    const int laenge = static_cast<int>(utf16.size());
    // WC_NO_BEST_FIT_CHARS keeps the system from putting in a similar-looking letter, so a
    // character without a Windows-1252 byte becomes the "?".
    const int n =
        ::WideCharToMultiByte(kCp1252, WC_NO_BEST_FIT_CHARS, utf16.data(), laenge, nullptr, 0, "?", nullptr);
    std::string aus(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        ::WideCharToMultiByte(kCp1252, WC_NO_BEST_FIT_CHARS, utf16.data(), laenge, aus.data(), n, "?",
                              nullptr);
    return aus;
}

} // namespace qxr::win32
