// Whole files on Windows: wide-character paths, the atomic replace and the
// reasons of the system's errors.
#include "platform/Datei.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <windows.h>

namespace fs = std::filesystem;

namespace qxr {
namespace {

// Gives each test a folder of its own with a random name, so the list of names in it shows exactly
// what the test left behind.
class Win32DateiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device z;
        // Umlauts, the euro sign and characters no 8-bit code page holds.
        ordner = fs::temp_directory_path() /
                 (L"qxr-datei-\u00E4\u20AC\u4E2D\u0416-" + std::to_wstring(z()) + std::to_wstring(z()));
        ASSERT_TRUE(fs::create_directories(ordner));
    }
    void TearDown() override
    {
        // Tests set files read-only, which can block their deletion, so attributes are reset
        // first. Errors go into ec because a failed cleanup should not throw.
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(ordner, ec))
            ::SetFileAttributesW(e.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(ordner, ec);
    }

    static std::string inhalt(const fs::path& p)
    {
        // Binary mode matters: text mode would turn CR LF into LF and take 0x1A for the end of the
        // file.
        std::ifstream f(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), {}};
    }
    static void anlegen(const fs::path& p, std::string_view text)
    {
        // The temporary stream is closed at the end of the statement, so the content is on file
        // before the caller goes on.
        std::ofstream(p, std::ios::binary) << text;
    }
    // Names in the folder: a temporary or backup file left behind would
    // show here.
    std::vector<std::wstring> namen() const
    {
        std::vector<std::wstring> n;
        for (const auto& e : fs::directory_iterator(ordner))
            n.push_back(e.path().filename().wstring());
        // The directory iterator promises no order.
        std::sort(n.begin(), n.end());
        return n;
    }

    fs::path ordner;
};

TEST_F(Win32DateiTest, WritesEveryByteUnderAWideNameAndLeavesNothingElse)
{
    // The literal is split after \xDF because the following e would be read as another hex digit.
    std::string bytes = "<Geraet>\r\nGr\xFC\xDF"
                        "e\r\n";
    // Added on its own, since appending a C string stops at the first zero byte.
    bytes.push_back('\0');
    bytes += "\x80\xFF\r\n\x1A";
    const fs::path p = ordner / L"Anlage \u00D6sterreich \u20AC \u5DE5\u7A0B.qxp";
    const DateiGeschrieben d = DateiSchreiben(p, bytes);
    ASSERT_TRUE(d.ok) << d.grund;
    EXPECT_TRUE(d.grund.empty());
    EXPECT_EQ(inhalt(p), bytes);
    EXPECT_EQ(namen(), std::vector<std::wstring>{p.filename().wstring()});

    const DateiGelesen g = DateiLesen(p, 1000);
    EXPECT_TRUE(g.ok);
    EXPECT_EQ(g.inhalt, bytes);
    EXPECT_FALSE(g.mehr);
}

TEST_F(Win32DateiTest, ReplacesAFileAndKeepsItsAttributes)
{
    const fs::path p = ordner / L"alt.qxp";
    // Longer than the new text, so a file overwritten in place without being cut would show its
    // old tail.
    anlegen(p, "eine lange alte Fassung, die ganz verschwinden muss");
    ASSERT_TRUE(::SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(DateiSchreiben(p, "kurz").ok);
    EXPECT_EQ(inhalt(p), "kurz");
    EXPECT_TRUE(::GetFileAttributesW(p.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(namen(), std::vector<std::wstring>{L"alt.qxp"});
}

TEST_F(Win32DateiTest, FailuresGiveTheirReasonAndChangeNothing)
{
    anlegen(ordner / "bleibt.qxp", "alt");
    fs::create_directories(ordner / "ordner.qxp");
    anlegen(ordner / "schreibgeschuetzt.qxp", "alt");
    ASSERT_TRUE(::SetFileAttributesW((ordner / "schreibgeschuetzt.qxp").c_str(), FILE_ATTRIBUTE_READONLY));
    // One target that must be refused, with the exact message in Windows-1252 bytes.
    struct Fall {
        fs::path pfad;
        std::string grund;
    };
    // A file standing where a folder is needed gives the same reason as a missing folder. 300
    // letters exceed the 255 that a name may have, and com1.qxp still means the device despite its
    // extension.
    const Fall faelle[] = {
        {ordner / "fehlt" / "x.qxp", "Ordner nicht gefunden"},
        {ordner / "bleibt.qxp" / "x.qxp", "Ordner nicht gefunden"},
        {ordner / "ordner.qxp", "Der Name bezeichnet einen Ordner"},
        {ordner / "schreibgeschuetzt.qxp", "Keine Berechtigung"},
        {ordner / "a*b?.qxp", "Ung\xFCltiger Dateiname"},
        {ordner / (std::string(300, 'a') + ".qxp"), "Dateiname zu lang"},
        // Devices, wherever the name stands: nothing is opened.
        {"NUL", "Der Name bezeichnet keine gew\xF6hnliche Datei"},
        {ordner / "com1.qxp", "Der Name bezeichnet keine gew\xF6hnliche Datei"},
        {ordner / "Con", "Der Name bezeichnet keine gew\xF6hnliche Datei"},
        {"\\\\.\\COM9", "Der Name bezeichnet keine gew\xF6hnliche Datei"},
    };
    for (const Fall& f : faelle) {
        const DateiGeschrieben d = DateiSchreiben(f.pfad, "neu");
        EXPECT_FALSE(d.ok) << f.pfad;
        EXPECT_EQ(d.grund, f.grund) << f.pfad;
    }
    EXPECT_EQ(inhalt(ordner / "bleibt.qxp"), "alt");
    EXPECT_EQ(inhalt(ordner / "schreibgeschuetzt.qxp"), "alt");
    EXPECT_TRUE(fs::is_directory(ordner / "ordner.qxp"));
    // Only the three prepared entries remain, so no refused name left a file or a temporary one.
    EXPECT_EQ(namen(), (std::vector<std::wstring>{L"bleibt.qxp", L"ordner.qxp", L"schreibgeschuetzt.qxp"}));
}

TEST_F(Win32DateiTest, AFileAnotherProgramHoldsStaysAsItWas)
{
    const fs::path p = ordner / "offen.qxp";
    anlegen(p, "alt");
    // Opened without letting others write, as many programs do.
    const HANDLE h = ::CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Written while h is still open: its share mode grants others reading only, so the file can be
    // neither overwritten nor replaced.
    const DateiGeschrieben d = DateiSchreiben(p, "neu");
    ::CloseHandle(h);
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.grund, "Die Datei ist in einem anderen Programm ge\xF6"
                       "ffnet");
    EXPECT_EQ(inhalt(p), "alt");
    EXPECT_EQ(namen(), std::vector<std::wstring>{L"offen.qxp"});
}

TEST_F(Win32DateiTest, ReadsAtMostWhatIsAskedAndSaysWhetherThereIsMore)
{
    std::string bytes;
    // 7 and 256 share no factor, so every byte value occurs, including zero, CR, LF and 0x1A.
    for (int i = 0; i < 200000; ++i)
        bytes.push_back(static_cast<char>(i * 7));
    anlegen(ordner / "gross", bytes);
    anlegen(ordner / "leer", "");

    // hoechstens is the limit passed in, erwartet the number of bytes that must come back, and
    // mehr whether the file goes on after them.
    struct Fall {
        const char* name;
        size_t hoechstens;
        size_t erwartet;
        bool mehr;
    };
    // The limits lie on both sides of the file's end: 199999 leaves one byte unread, 200000 leaves
    // none. A limit of 0 reads nothing but still reports that there is more.
    const Fall faelle[] = {
        {"gross", 512, 512, true},         {"gross", 199999, 199999, true}, {"gross", 200000, 200000, false},
        {"gross", 1000000, 200000, false}, {"leer", 512, 0, false},         {"gross", 0, 0, true},
    };
    for (const Fall& f : faelle) {
        const DateiGelesen g = DateiLesen(ordner / f.name, f.hoechstens);
        SCOPED_TRACE(std::string(f.name) + " " + std::to_string(f.hoechstens));
        EXPECT_TRUE(g.ok);
        const std::string_view quelle = std::string_view(f.name) == "leer" ? std::string_view() : bytes;
        EXPECT_EQ(g.inhalt, quelle.substr(0, f.erwartet));
        EXPECT_EQ(g.mehr, f.mehr);

        // In portions: the same bytes, none larger than 64 KiB.
        std::string teile;
        size_t groesste = 0;
        // The callback accepts every portion, so the joined portions must equal the single read.
        // With at most 65536 bytes each, 200000 bytes need at least four calls.
        const DateiGelesen t = DateiLesenInTeilen(ordner / f.name, f.hoechstens, [&](std::string_view teil) {
            teile += teil;
            groesste = std::max(groesste, teil.size());
            return true;
        });
        EXPECT_TRUE(t.ok);
        EXPECT_EQ(teile, quelle.substr(0, f.erwartet));
        EXPECT_EQ(t.mehr, f.mehr);
        EXPECT_LE(groesste, 64u * 1024u);
    }
}

TEST_F(Win32DateiTest, LinesAreWrittenEachWithItsEndAndAllOrNothing)
{
    // Short lines, one longer than a portion, an empty one.
    std::vector<std::string> zeilen;
    for (int i = 0; i < 5000; ++i)
        zeilen.push_back("Zeile " + std::to_string(i));
    // 100000 bytes exceed the 64 KiB portion, so this line cannot fit into one.
    zeilen.push_back(std::string(100000, 'L'));
    zeilen.push_back("");
    std::string erwartet;
    // The end follows the last line too, and the empty line becomes a bare CR LF.
    for (const auto& z : zeilen)
        erwartet += z + "\r\n";
    const fs::path p = ordner / "zeilen.qxw";
    ASSERT_TRUE(DateiZeilenSchreiben(p, zeilen, "\r\n").ok);
    EXPECT_EQ(inhalt(p), erwartet);

    // The missing folder is not created on the way: the list of names below still holds only the
    // first file.
    const DateiGeschrieben d = DateiZeilenSchreiben(ordner / "fehlt" / "x.qxw", zeilen, "\r\n");
    EXPECT_FALSE(d.ok);
    EXPECT_FALSE(d.grund.empty());
    EXPECT_EQ(namen(), std::vector<std::wstring>{L"zeilen.qxw"});
}

TEST_F(Win32DateiTest, WhatIsNoRegularFileIsNotRead)
{
    fs::create_directories(ordner / "ordner");
    // Covers a missing file, a folder, device names with and without an extension, and device
    // paths for a pipe and a port.
    for (const fs::path& p : {ordner / "fehlt", ordner / "ordner", fs::path("NUL"), ordner / "aux.qxp",
                              fs::path("\\\\.\\pipe\\qxr-gibt-es-nicht"), fs::path("\\\\.\\COM9")}) {
        const DateiGelesen g = DateiLesen(p, 512);
        EXPECT_FALSE(g.ok) << p;
        EXPECT_TRUE(g.inhalt.empty()) << p;
        bool gelesen = false;
        // The assignment also serves as the return value. The flag shows that no portion was
        // handed over, which a failed result alone would not prove.
        EXPECT_FALSE(DateiLesenInTeilen(p, 512, [&](std::string_view) { return gelesen = true; }).ok) << p;
        EXPECT_FALSE(gelesen) << p;
    }
}

TEST_F(Win32DateiTest, ReasonsForOtherErrors)
{
    // Takes errno values. EXDEV has no text of its own and falls back to its number.
    EXPECT_EQ(DateiFehlerGrund(ENOSPC), "Kein Platz auf dem Datentr\xE4ger");
    EXPECT_EQ(DateiFehlerGrund(EROFS), "Datentr\xE4ger ist schreibgesch\xFCtzt");
    EXPECT_EQ(DateiFehlerGrund(EXDEV), "Systemfehler " + std::to_string(EXDEV));
}

} // namespace
} // namespace qxr
