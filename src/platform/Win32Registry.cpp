/*
 * Answers registry queries without keeping a handle between calls: each method opens its key
 * through a local Schluessel, whose destructor closes it on every return path. Key paths are
 * tidied and widened before opening, value reads go through Schluessel::lesen, and both listings
 * share namen. A key that cannot be opened gives false, an empty list or nullopt, so a listing
 * does not tell it from an empty key.
 */
#include "platform/Win32Registry.h"

#include "platform/Win32Text.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace qxr {

namespace {

// "\hardware\devicemap\serialcomm" as the registry takes it: no leading,
// trailing or doubled backslashes.
std::wstring schluessel(std::string_view key)
{
    std::string pfad;
    for (char c : key) {
        // Dropping a backslash at the start or after another one turns "\\a\\\\b\\" into "a\\b\\";
        // at most one is then left at the end for the step after the loop.
        if (c == '\\' && (pfad.empty() || pfad.back() == '\\'))
            continue;
        pfad.push_back(c);
    }
    if (!pfad.empty() && pfad.back() == '\\')
        pfad.pop_back();
    return win32::breit(pfad);
}

// An open key, closed when it goes.
class Schluessel {
public:
    explicit Schluessel(std::string_view key)
    {
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, schluessel(key).c_str(), 0, KEY_READ, &h_) != ERROR_SUCCESS)
            h_ = nullptr;
    }
    ~Schluessel()
    {
        if (h_)
            ::RegCloseKey(h_);
    }
    // Copying is barred because two owners would close the same handle twice.
    Schluessel(const Schluessel&) = delete;
    Schluessel& operator=(const Schluessel&) = delete;

    explicit operator bool() const { return h_ != nullptr; }
    HKEY get() const { return h_; }

    // Type and data of a value; false when it is missing.
    bool lesen(std::string_view name, DWORD& typ, std::vector<BYTE>& daten) const
    {
        const std::wstring n = win32::breit(name);
        // The first pass has no buffer and only learns the size, which leaves three tries for the
        // data.
        for (int versuch = 0; versuch < 4; ++versuch) {
            DWORD groesse = static_cast<DWORD>(daten.size());
            const LONG r = ::RegQueryValueExW(h_, n.c_str(), nullptr, &typ,
                                              daten.empty() ? nullptr : daten.data(), &groesse);
            if (r == ERROR_SUCCESS && !daten.empty()) {
                daten.resize(groesse);
                return true;
            }
            if (r != ERROR_SUCCESS && r != ERROR_MORE_DATA)
                return false;
            // The size first, then the data; again when it grew meanwhile.
            daten.resize(groesse + 2);
        }
        return false;
    }

private:
    HKEY h_ = nullptr;
};

// Value or sub-key names in the registry's order.
template <typename Aufzaehlen> std::vector<std::string> namen(Aufzaehlen aufzaehlen)
{
    std::vector<std::string> alle;
    std::wstring name(256, L'\0');
    for (DWORD i = 0;; ++i) {
        // Set anew on each pass, since the call overwrites the buffer's capacity with the length
        // of the name found.
        DWORD laenge = static_cast<DWORD>(name.size());
        LONG r = aufzaehlen(i, name.data(), &laenge);
        if (r == ERROR_MORE_DATA) {
            // Value names reach 16383 characters.
            name.resize(32768);
            laenge = static_cast<DWORD>(name.size());
            r = aufzaehlen(i, name.data(), &laenge);
        }
        // The end of the list and a real failure both stop here; names gathered so far are still
        // returned.
        if (r != ERROR_SUCCESS)
            break;
        alle.push_back(win32::schmal(std::wstring_view(name.data(), laenge)));
    }
    return alle;
}

bool istText(DWORD typ)
{
    return typ == REG_SZ || typ == REG_EXPAND_SZ;
}

} // namespace

bool Win32Registry::openKey(std::string_view key) const
{
    return static_cast<bool>(Schluessel(key));
}

std::vector<std::string> Win32Registry::valueNames(std::string_view key) const
{
    const Schluessel s(key);
    if (!s)
        return {};
    return namen([&](DWORD i, wchar_t* name, DWORD* laenge) {
        return ::RegEnumValueW(s.get(), i, name, laenge, nullptr, nullptr, nullptr, nullptr);
    });
}

std::vector<std::string> Win32Registry::subKeyNames(std::string_view key) const
{
    const Schluessel s(key);
    if (!s)
        return {};
    return namen([&](DWORD i, wchar_t* name, DWORD* laenge) {
        return ::RegEnumKeyExW(s.get(), i, name, laenge, nullptr, nullptr, nullptr, nullptr);
    });
}

std::optional<Registry::ValueType> Win32Registry::valueType(std::string_view key, std::string_view name) const
{
    const Schluessel s(key);
    DWORD typ = REG_NONE;
    std::vector<BYTE> daten;
    if (!s || !s.lesen(name, typ, daten))
        return std::nullopt;
    if (istText(typ))
        return ValueType::String;
    if (typ == REG_BINARY)
        return ValueType::Binary;
    if (typ == REG_DWORD)
        return ValueType::Number;
    return std::nullopt;
}

std::optional<std::string> Win32Registry::readString(std::string_view key, std::string_view name) const
{
    const Schluessel s(key);
    DWORD typ = REG_NONE;
    std::vector<BYTE> daten;
    if (!s || !s.lesen(name, typ, daten) || !istText(typ))
        return std::nullopt;
    // Whole characters only: 5 bytes give 2 characters, and the copy below takes 4 bytes. An empty
    // value yields an empty string, not nullopt.
    std::wstring text(daten.size() / sizeof(wchar_t), L'\0');
    std::copy(daten.begin(), daten.begin() + static_cast<std::ptrdiff_t>(text.size() * sizeof(wchar_t)),
              reinterpret_cast<BYTE*>(text.data()));
    // Stored with or without its terminating zero.
    const size_t ende = text.find(L'\0');
    if (ende != std::wstring::npos)
        text.resize(ende);
    return win32::schmal(text);
}

std::optional<std::vector<uint8_t>> Win32Registry::readBinary(std::string_view key,
                                                              std::string_view name) const
{
    const Schluessel s(key);
    DWORD typ = REG_NONE;
    std::vector<BYTE> daten;
    if (!s || !s.lesen(name, typ, daten) || typ != REG_BINARY)
        return std::nullopt;
    return std::vector<uint8_t>(daten.begin(), daten.end());
}

} // namespace qxr
