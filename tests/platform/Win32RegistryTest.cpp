// The registry through Win32Registry, on a key of the test's own under
// HKEY_LOCAL_MACHINE (volatile: gone after a restart even if the test is
// stopped half-way).
#include "platform/Win32Registry.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

using namespace qxr;

namespace {

using Namen = std::vector<std::string>;

// Writes its test data with the Windows API directly and reads it back through Win32Registry, so a
// fault in the class cannot hide in the preparation.
struct Win32RegistryTest : ::testing::Test {
    // The same key in two spellings: wide and without a leading backslash for the API, narrow and
    // with one for the class under test. The process id keeps parallel runs apart.
    std::wstring wurzel = L"Software\\qxr-test-" + std::to_wstring(::GetCurrentProcessId());
    std::string key = "\\Software\\qxr-test-" + std::to_string(::GetCurrentProcessId());
    Win32Registry reg;

    void SetUp() override
    {
        // Creating keys here needs write access to HKEY_LOCAL_MACHINE. Without it the assertion
        // fails and googletest skips the test body.
        ASSERT_TRUE(anlegen(L"") && anlegen(L"\\Ports") && anlegen(L"\\Modem"));
        setzen(L"", L"Class", REG_SZ, L"Ports");
        setzen(L"", L"PortName", REG_SZ, L"COM7");
        setzen(L"", L"Pfad", REG_EXPAND_SZ, L"%SystemRoot%\\x");
        setzen(L"", L"Anlage", REG_SZ, L"Pr\u00FCfstand \u20AC \u4E2D"); // €: 0x80 in Windows-1252
        // Stored without its closing null, 10 bytes instead of 12: the reader has to go by the
        // stored size and not rely on a terminator.
        setzen(L"", L"Ohne Null", REG_SZ, L"COM12", false);
        const BYTE eins = 1;
        ASSERT_EQ(
            ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, wurzel.c_str(), L"PortSubClass", REG_BINARY, &eins, 1),
            ERROR_SUCCESS);
        const DWORD zahl = 3;
        ASSERT_EQ(
            ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, wurzel.c_str(), L"Zahl", REG_DWORD, &zahl, sizeof zahl),
            ERROR_SUCCESS);
        // The literal adds a null of its own, so the data is a, 0, b, 0, 0: two strings and the
        // empty one that ends the list.
        const wchar_t mehrere[] = L"a\0b\0";
        ASSERT_EQ(::RegSetKeyValueW(HKEY_LOCAL_MACHINE, wurzel.c_str(), L"Mehrere", REG_MULTI_SZ, mehrere,
                                    sizeof mehrere),
                  ERROR_SUCCESS);
    }
    void TearDown() override { ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, wurzel.c_str()); }

    bool anlegen(const std::wstring& unter)
    {
        HKEY h = nullptr;
        const LONG r = ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, (wurzel + unter).c_str(), 0, nullptr,
                                         REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &h, nullptr);
        if (r != ERROR_SUCCESS)
            return false;
        ::RegCloseKey(h);
        return true;
    }
    void setzen(const std::wstring& unter, const wchar_t* name, DWORD typ, const std::wstring& text,
                bool mitNull = true)
    {
        // The registry counts bytes, not characters, and the closing null belongs to the size.
        const DWORD bytes = static_cast<DWORD>((text.size() + (mitNull ? 1 : 0)) * sizeof(wchar_t));
        ASSERT_EQ(
            ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, (wurzel + unter).c_str(), name, typ, text.c_str(), bytes),
            ERROR_SUCCESS);
    }
};

TEST_F(Win32RegistryTest, ListsValuesAndSubKeys)
{
    ASSERT_TRUE(reg.openKey(key));
    // Sorted before comparing, so the test does not depend on the order of enumeration.
    Namen werte = reg.valueNames(key);
    std::sort(werte.begin(), werte.end());
    EXPECT_EQ(werte,
              (Namen{"Anlage", "Class", "Mehrere", "Ohne Null", "Pfad", "PortName", "PortSubClass", "Zahl"}));
    Namen unter = reg.subKeyNames(key);
    std::sort(unter.begin(), unter.end());
    EXPECT_EQ(unter, (Namen{"Modem", "Ports"}));
    EXPECT_TRUE(reg.valueNames(key + "\\Ports").empty());
}

TEST_F(Win32RegistryTest, KeyPathsAsTheSearchWritesThem)
{
    // A leading backslash may be there, missing or doubled, and the same key must be found with
    // doubled separators or a trailing one.
    for (const std::string& k : {key, key + "\\", key.substr(1), "\\\\" + key.substr(1) + "\\\\Ports\\"})
        EXPECT_TRUE(reg.openKey(k)) << k;
    std::string gross = key;
    std::transform(gross.begin(), gross.end(), gross.begin(),
                   [](char c) { return static_cast<char>(std::toupper(c)); });
    EXPECT_TRUE(reg.openKey(gross + "\\PORTS"));

    const std::string fehlt = key + "\\Fehlt";
    EXPECT_FALSE(reg.openKey(fehlt));
    EXPECT_TRUE(reg.valueNames(fehlt).empty());
    EXPECT_TRUE(reg.subKeyNames(fehlt).empty());
    EXPECT_FALSE(reg.readString(fehlt, "Class"));
}

TEST_F(Win32RegistryTest, TypesAndDataOfEachValue)
{
    using T = Registry::ValueType;
    // An empty typ stands both for a value that is missing and for one of a kind that ValueType
    // does not report, such as Mehrere.
    struct Fall {
        const char* name;
        std::optional<T> typ;
        std::optional<std::string> text;
    };
    // Text comes back in Windows-1252: the euro sign becomes 0x80, and the Chinese character,
    // which that code page lacks, a question mark.
    const Fall faelle[] = {
        {"Class", T::String, "Ports"},
        {"class", T::String, "Ports"}, // names without regard to case
        {"PortName", T::String, "COM7"},
        {"Pfad", T::String, "%SystemRoot%\\x"}, // as stored, not expanded
        {"Anlage", T::String,
         "Pr\xFC"
         "fstand \x80 ?"},
        {"Ohne Null", T::String, "COM12"},
        {"PortSubClass", T::Binary, std::nullopt},
        {"Zahl", T::Number, std::nullopt},
        {"Mehrere", std::nullopt, std::nullopt},
        {"Fehlt", std::nullopt, std::nullopt},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(reg.valueType(key, f.name), f.typ);
        EXPECT_EQ(reg.readString(key, f.name), f.text);
    }
    // Only REG_BINARY is read as bytes; text and numbers are refused although they too are stored
    // as bytes.
    EXPECT_EQ(reg.readBinary(key, "PortSubClass"), (std::vector<uint8_t>{1}));
    EXPECT_FALSE(reg.readBinary(key, "Class"));
    EXPECT_FALSE(reg.readBinary(key, "Zahl"));
}

} // namespace
