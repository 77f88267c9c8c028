/*
 * Checks writing and reading of files against a real folder on a POSIX system. DateiSchreiben and
 * DateiZeilenSchreiben must either put the full new content in place or keep the old file and give
 * a reason; DateiLesen and DateiLesenInTeilen must stop at a given limit and say whether more
 * follows. Each test gets its own folder, and namen() lists it to reveal leftovers of a write.
 * Failures are provoked by real means: a file size limit, permissions, a pipe and device files.
 */
#include "platform/Datei.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace qxr {
namespace {

class DateiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device z;
        // Two random numbers keep test runs going on at the same time out of each other's folders.
        ordner = fs::temp_directory_path() / ("qxr-datei-" + std::to_string(z()) + std::to_string(z()));
        fs::create_directories(ordner);
    }
    void TearDown() override
    {
        // Entries can be deleted only from a folder that its owner may write to, so that right is
        // restored first.
        fs::permissions(ordner, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(ordner);
    }

    // Binary mode gives the bytes as stored. A file that cannot be opened also yields an empty
    // string.
    static std::string inhalt(const fs::path& p)
    {
        std::ifstream f(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), {}};
    }
    static void anlegen(const fs::path& p, std::string_view text)
    {
        // The temporary stream is closed at the end of this statement, so the content is there for
        // the next call.
        std::ofstream(p, std::ios::binary) << text;
    }
    // Names in the folder: a temporary file left behind would show here.
    std::vector<std::string> namen() const
    {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(ordner))
            n.push_back(e.path().filename().string());
        // The order of a directory_iterator is unspecified; sorting makes the list comparable.
        std::sort(n.begin(), n.end());
        return n;
    }
    static bool root() { return ::geteuid() == 0; }

    fs::path ordner;
};

TEST_F(DateiTest, WritesEveryByteAndLeavesNothingElse)
{
    // The literal is split because the "e" would otherwise be read as a further hex digit of \xDF.
    std::string bytes = "<Geraet>\r\nGr\xFC\xDF"
                        "e\r\n";
    bytes.push_back('\0');
    bytes += "\x80\xFF\r\n";
    const fs::path p = ordner / "neu.qxp";
    const DateiGeschrieben d = DateiSchreiben(p, bytes);
    ASSERT_TRUE(d.ok) << d.grund;
    EXPECT_TRUE(d.grund.empty());
    EXPECT_EQ(inhalt(p), bytes);
    EXPECT_EQ(namen(), std::vector<std::string>{"neu.qxp"});

    // A new file gets the permissions any program would give it.
    const mode_t maske = ::umask(0);
    ::umask(maske);
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    // With a umask of 022 this is 0644. The umask can be read only by setting it, hence the pair
    // of calls above.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~maske);
}

TEST_F(DateiTest, ReplacesAFileAndKeepsItsPermissions)
{
    const fs::path p = ordner / "alt.qxp";
    anlegen(p, "eine lange alte Fassung, die ganz verschwinden muss");
    // chmod ignores the umask, so the mode is exactly 0640, which differs from the 0644 a new file
    // would get under a umask of 022.
    ASSERT_EQ(::chmod(p.c_str(), 0640), 0);
    // Shorter than the old text, so any remainder of it would show.
    ASSERT_TRUE(DateiSchreiben(p, "kurz").ok);
    EXPECT_EQ(inhalt(p), "kurz");
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(namen(), std::vector<std::string>{"alt.qxp"});
}

TEST_F(DateiTest, FollowsALinkAndKeepsIt)
{
    fs::create_directories(ordner / "echt");
    anlegen(ordner / "echt" / "satz.qxp", "alt");
    // Moving a new file onto the link's own name would replace the link and leave the real file
    // old; the target has to be resolved first.
    fs::create_symlink(ordner / "echt" / "satz.qxp", ordner / "verweis.qxp");
    ASSERT_TRUE(DateiSchreiben(ordner / "verweis.qxp", "neu").ok);
    EXPECT_TRUE(fs::is_symlink(ordner / "verweis.qxp"));
    EXPECT_EQ(inhalt(ordner / "echt" / "satz.qxp"), "neu");
}

TEST_F(DateiTest, FailuresGiveTheirReasonAndChangeNothing)
{
    anlegen(ordner / "bleibt.qxp", "alt");
    fs::create_directories(ordner / "ordner.qxp");
    struct Fall {
        fs::path pfad;
        std::string grund;
    };
    // The second path uses a file as if it were a folder and must give the same reason as a
    // missing folder. The long name has 304 characters, above the usual limit of 255. The reasons
    // are Latin-1 text, so \xF6 is a single byte.
    const Fall faelle[] = {
        {ordner / "fehlt" / "x.qxp", "Ordner nicht gefunden"},
        {ordner / "bleibt.qxp" / "x.qxp", "Ordner nicht gefunden"},
        {ordner / "ordner.qxp", "Der Name bezeichnet einen Ordner"},
        {ordner / (std::string(300, 'a') + ".qxp"), "Dateiname zu lang"},
        {"/dev/null", "Der Name bezeichnet keine gew\xF6hnliche Datei"},
    };
    for (const Fall& f : faelle) {
        const DateiGeschrieben d = DateiSchreiben(f.pfad, "neu");
        EXPECT_FALSE(d.ok) << f.pfad;
        EXPECT_EQ(d.grund, f.grund) << f.pfad;
    }
    EXPECT_EQ(inhalt(ordner / "bleibt.qxp"), "alt");
    EXPECT_TRUE(fs::is_directory(ordner / "ordner.qxp"));
    EXPECT_EQ(namen(), (std::vector<std::string>{"bleibt.qxp", "ordner.qxp"}));
}

TEST_F(DateiTest, ADiskThatFillsUpHalfwayKeepsTheOldFile)
{
    const fs::path p = ordner / "satz.qxp";
    anlegen(p, "der alte Satz");
    // The file size limit makes the write stop after 1000 bytes, as a full
    // disk would.
    rlimit alt{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &alt), 0);
    rlimit eng = alt;
    // Only the soft limit is lowered; the hard one stays, so the process may raise it again
    // afterwards.
    eng.rlim_cur = 1000;
    // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write fail with EFBIG instead.
    auto* vorher = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &eng), 0);
    const DateiGeschrieben d = DateiSchreiben(p, std::string(5000, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &alt);
    // Limit and handler apply to the whole process, so both are restored before any check can
    // leave the test.
    std::signal(SIGXFSZ, vorher);

    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.grund, "Datei zu gro\xDF");
    EXPECT_EQ(inhalt(p), "der alte Satz");
    EXPECT_EQ(namen(), std::vector<std::string>{"satz.qxp"});
}

// Write and read protection as an ordinary user meets it: checked in a
// child that gives up root first, since root may write and read anything.
// Returns the number of the first check that failed, 0 when all held.
int schutzPruefen(const fs::path& ordner)
{
    const fs::path p = ordner / "geschuetzt.qxp";
    std::ofstream(p, std::ios::binary) << "alt";
    if (::chmod(p.c_str(), 0444) != 0)
        return 1;
    // The folder itself is writable, so moving a new file over this one would succeed; the write
    // protection of the target must count nevertheless.
    DateiGeschrieben d = DateiSchreiben(p, "neu");
    if (d.ok || d.grund != "Keine Berechtigung")
        return 2;
    std::ifstream f(p, std::ios::binary);
    if (std::string(std::istreambuf_iterator<char>(f), {}) != "alt")
        return 3;

    fs::create_directories(ordner / "zu");
    if (::chmod((ordner / "zu").c_str(), 0555) != 0)
        return 4;
    d = DateiSchreiben(ordner / "zu" / "x.qxp", "neu");
    // The folder must also stay empty: not even a temporary file can be created in it.
    if (d.ok || d.grund != "Keine Berechtigung" || !fs::is_empty(ordner / "zu"))
        return 5;

    std::ofstream(ordner / "geheim", std::ios::binary) << "x";
    if (::chmod((ordner / "geheim").c_str(), 0200) != 0)
        return 6;
    // Mode 0200 lets the owner write but not read.
    if (DateiLesen(ordner / "geheim", 512).ok)
        return 7;
    return 0;
}

TEST_F(DateiTest, WriteAndReadProtectionHold)
{
    if (!root()) {
        EXPECT_EQ(schutzPruefen(ordner), 0);
        return;
    }
    constexpr uid_t kNiemand = 65534;
    // After giving up root the child is an ordinary stranger to this folder and still has to
    // create files in it.
    ASSERT_EQ(::chmod(ordner.c_str(), 0777), 0);
    const pid_t kind = ::fork();
    ASSERT_GE(kind, 0);
    // A failed expectation in the child would not reach the parent, so the result travels as the
    // exit code. _exit() skips the exit handlers and buffered output copied from the parent.
    if (kind == 0) {
        // The group goes first, because without root it could no longer be changed. 100 lies
        // outside the numbers of the checks.
        if (::setgid(kNiemand) != 0 || ::setuid(kNiemand) != 0)
            ::_exit(100);
        ::_exit(schutzPruefen(ordner));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(kind, &status, 0), kind);
    // The exit code is meaningful only if the child ended normally and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "check that failed";
}

TEST_F(DateiTest, ReasonsForOtherErrors)
{
    EXPECT_EQ(DateiFehlerGrund(ENOSPC), "Kein Platz auf dem Datentr\xE4ger");
    EXPECT_EQ(DateiFehlerGrund(EROFS), "Datentr\xE4ger ist schreibgesch\xFCtzt");
    EXPECT_EQ(DateiFehlerGrund(EIO), "Ein-/Ausgabefehler");
    // An error without a text of its own falls back to its number, taken from the constant because
    // it can differ between systems.
    EXPECT_EQ(DateiFehlerGrund(EXDEV), "Systemfehler " + std::to_string(EXDEV));
}

TEST_F(DateiTest, ReadsAtMostWhatIsAskedAndSaysWhetherThereIsMore)
{
    std::string bytes;
    // 7 shares no factor with 256, so 256 steps run through every byte value, including NUL, CR
    // and LF.
    for (int i = 0; i < 200000; ++i)
        bytes.push_back(static_cast<char>(i * 7));
    anlegen(ordner / "gross", bytes);
    anlegen(ordner / "leer", "");

    struct Fall {
        const char* name;
        size_t hoechstens;
        size_t erwartet;
        bool mehr;
    };
    // The edge is the exact size: a limit of 199999 leaves one byte and reports more, 200000 does
    // not. A limit of 0 reads nothing but still tells a filled file from an empty one.
    const Fall faelle[] = {
        {"gross", 512, 512, true},
        {"gross", 199999, 199999, true},
        {"gross", 200000, 200000, false},
        {"gross", 1000000, 200000, false},
        {"leer", 512, 0, false},
        {"leer", 0, 0, false},
        {"gross", 0, 0, true},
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
        const DateiGelesen t = DateiLesenInTeilen(ordner / f.name, f.hoechstens, [&](std::string_view teil) {
            teile += teil;
            groesste = std::max(groesste, teil.size());
            return true;
        });
        EXPECT_TRUE(t.ok);
        EXPECT_TRUE(t.inhalt.empty());
        EXPECT_EQ(teile, quelle.substr(0, f.erwartet));
        EXPECT_EQ(t.mehr, f.mehr);
        EXPECT_LE(groesste, 64u * 1024u);
    }
    // Stopped after the first portion.
    int portionen = 0;
    // The callback returns 1 < 1, that is false, on its first call. Stopping this way is no error,
    // so ok stays true.
    EXPECT_TRUE(
        DateiLesenInTeilen(ordner / "gross", 1000000, [&](std::string_view) { return ++portionen < 1; }).ok);
    EXPECT_EQ(portionen, 1);
}

TEST_F(DateiTest, LinesAreWrittenEachWithItsEndAndAllOrNothing)
{
    // Short lines, one longer than a portion, an empty one.
    std::vector<std::string> zeilen;
    for (int i = 0; i < 5000; ++i)
        zeilen.push_back("Zeile " + std::to_string(i));
    // Longer than the 64 KiB (65536 bytes) of a reading portion.
    zeilen.push_back(std::string(100000, 'L'));
    zeilen.push_back("");
    std::string erwartet;
    for (const auto& z : zeilen)
        erwartet += z + "\r\n";
    const fs::path p = ordner / "zeilen.qxw";
    ASSERT_TRUE(DateiZeilenSchreiben(p, zeilen, "\r\n").ok);
    EXPECT_EQ(inhalt(p), erwartet);
    // No lines is a valid request: the file filled just above ends up empty.
    ASSERT_TRUE(DateiZeilenSchreiben(p, {}, "\r\n").ok);
    EXPECT_EQ(inhalt(p), "");

    anlegen(p, "alt");
    const DateiGeschrieben d = DateiZeilenSchreiben(ordner / "fehlt" / "x.qxw", zeilen, "\r\n");
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.grund, "Ordner nicht gefunden");
    // Neither a temporary file nor the missing folder may have been created.
    EXPECT_EQ(namen(), std::vector<std::string>{"zeilen.qxw"});
}

TEST_F(DateiTest, WhatIsNoRegularFileIsNotReadAndNothingWaits)
{
    fs::create_directories(ordner / "ordner");
    ASSERT_EQ(::mkfifo((ordner / "rohr").c_str(), 0600), 0); // opening it would wait for a writer
    // /dev/zero never ends, so trying to read it whole would not return.
    for (const fs::path& p : {ordner / "fehlt", ordner / "ordner", ordner / "rohr", fs::path("/dev/zero")}) {
        const DateiGelesen g = DateiLesen(p, 512);
        EXPECT_FALSE(g.ok) << p;
        EXPECT_TRUE(g.inhalt.empty()) << p;
        bool gelesen = false;
        // The assignment records any call and returns true; for these paths the callback must not
        // run even once.
        EXPECT_FALSE(DateiLesenInTeilen(p, 512, [&](std::string_view) { return gelesen = true; }).ok) << p;
        EXPECT_FALSE(gelesen) << p;
    }
}

} // namespace
} // namespace qxr
