// Why a device does not open, as the system tells it: missing, no
// permission (and the group that would give it), held by another program
// (found in /proc), not a terminal.
#include "platform/DeviceAccess.h"

#include "platform/PosixSerialPort.h"
#include "support/Pty.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <random>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using qxr::OpenFailure;
using qxr::PosixSerialPort;
using R = OpenFailure::Reason;

namespace {

// Each object gets a directory of its own under the system's temporary one, named with two random
// numbers so that parallel runs do not meet. The destructor deletes it with all its content; links
// go, their targets stay.
struct TempOrdner {
    fs::path pfad;
    TempOrdner()
    {
        std::random_device zufall;
        pfad =
            fs::temp_directory_path() / ("qxr-geraet-" + std::to_string(zufall()) + std::to_string(zufall()));
        fs::create_directories(pfad);
    }
    ~TempOrdner() { fs::remove_all(pfad); }
};

// The name the kernel keeps for this process, against which the reported holder is compared.
// getline drops the newline that ends the comm entry.
std::string eigenerName()
{
    std::ifstream f("/proc/self/comm");
    std::string name;
    std::getline(f, name);
    return name;
}

// A child process that holds path open (and locked) under the name given,
// until it is killed.
struct Halter {
    // Stays -1 when the pipe or the fork fails, and is set back to -1 when the child could not
    // open the device. A test must see a positive pid before it relies on the device being held.
    pid_t pid = -1;
    Halter(const std::string& pfad, const char* name)
    {
        // The pipe makes the constructor wait until the child has tried to open. Without it the
        // test could reach the device first and find it free.
        int bereit[2];
        if (::pipe(bereit) != 0)
            return;
        pid = ::fork();
        // The name is set before the device is opened, so the holder carries it by the time the
        // parent hears of it. The kernel keeps at most 15 characters of such a name.
        if (pid == 0) {
            ::prctl(PR_SET_NAME, name);
            // Opened after the fork, so the descriptor belongs to the child alone and shows up in
            // /proc under its pid, not under the test's.
            PosixSerialPort port;
            const char ok = port.open(pfad) ? '1' : '0';
            (void)!::write(bereit[1], &ok, 1);
            ::pause();
            ::_exit(0);
        }
        ::close(bereit[1]);
        char ok = 0;
        // The parent has closed its own write end by now, so a child that dies early gives end of
        // file here instead of blocking the read for ever.
        if (::read(bereit[0], &ok, 1) != 1 || ok != '1')
            pid = -1;
        ::close(bereit[0]);
    }
    ~Halter()
    {
        // The guard matters: kill with pid -1 would signal every process the user may reach.
        // waitpid then collects the killed child so that no zombie remains.
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

TEST(OpenFailure, FromTheErrorNumber)
{
    struct Fall {
        int err;
        R reason;
    };
    for (const Fall& f :
         {Fall{EACCES, R::NoPermission}, Fall{EPERM, R::NoPermission}, Fall{EBUSY, R::InUse},
          Fall{EWOULDBLOCK, R::InUse}, Fall{ENOENT, R::Gone}, Fall{ENODEV, R::Gone}, Fall{ENXIO, R::Gone},
          Fall{ENOTDIR, R::Gone}, Fall{ENOTTY, R::Unknown}, Fall{EIO, R::Unknown}}) {
        // Neither path exists, so no group and no holder can be found and the reason has to come
        // from the error number alone.
        const OpenFailure o = qxr::openFailure(f.err, "/dev/does-not-exist", "/does-not-exist");
        EXPECT_EQ(o.reason, f.reason) << f.err;
    }
    // Both errors map to Unknown, so only the detail text tells them apart.
    EXPECT_EQ(qxr::openFailure(ENOTTY, "/dev/null").detail, "keine serielle Schnittstelle");
    EXPECT_EQ(qxr::openFailure(EIO, "/dev/null").detail, "Ein-/Ausgabefehler");
}

TEST(OpenFailure, APosixPortTellsWhyItDidNotOpen)
{
    TempOrdner tmp;
    // The target is never created. Opening follows the link and fails with ENOENT, as for a device
    // that was unplugged while its link stayed.
    fs::create_symlink(tmp.pfad / "abgezogen", tmp.pfad / "com8");
    struct Fall {
        std::string pfad;
        R reason;
    };
    // /dev/null is the odd one: it exists and can be opened, but it is no terminal, so it ends as
    // Unknown (ENOTTY in the table above) and not as Gone.
    for (const Fall& f : {Fall{"", R::Gone}, Fall{"/dev/does-not-exist", R::Gone},
                          Fall{(tmp.pfad / "com8").string(), R::Gone}, Fall{"/dev/null", R::Unknown}}) {
        PosixSerialPort port;
        EXPECT_FALSE(port.open(f.pfad));
        EXPECT_EQ(port.lastOpenFailure().reason, f.reason) << f.pfad;
    }
    qxr::test::Pty pty;
    ASSERT_TRUE(pty.ok());
    PosixSerialPort port;
    ASSERT_TRUE(port.open(pty.slave));
    EXPECT_EQ(port.lastOpenFailure().reason, R::None);
}

TEST(OpenFailure, APortHeldByThisProgramNamesIt)
{
    qxr::test::Pty pty;
    ASSERT_TRUE(pty.ok());
    PosixSerialPort erster;
    ASSERT_TRUE(erster.open(pty.slave));
    // Both ports live in one process, so the refusal must work between two descriptors of the same
    // process. A classic fcntl record lock would not do that, since it never conflicts with its
    // own process.
    PosixSerialPort zweiter;
    EXPECT_FALSE(zweiter.open(pty.slave));
    EXPECT_EQ(zweiter.lastOpenFailure().reason, R::InUse);
    EXPECT_EQ(zweiter.lastOpenFailure().detail, eigenerName() + " (PID " + std::to_string(::getpid()) + ")");
}

TEST(OpenFailure, APortHeldByAnotherProgramNamesThatOne)
{
    qxr::test::Pty pty;
    ASSERT_TRUE(pty.ok());
    Halter halter(pty.slave, "qxr-halter");
    ASSERT_GT(halter.pid, 0);
    PosixSerialPort port;
    EXPECT_FALSE(port.open(pty.slave));
    EXPECT_EQ(port.lastOpenFailure().reason, R::InUse);
    EXPECT_EQ(port.lastOpenFailure().detail, "qxr-halter (PID " + std::to_string(halter.pid) + ")");
}

TEST(DeviceHolder, ReadsTheDescriptorsOfEveryVisibleProcess)
{
    TempOrdner tmp;
    // Plain files stand in for the devices; the search is given the fake proc tree below, so the
    // machine's real processes play no part.
    const fs::path geraet = tmp.pfad / "ttyUSB0";
    const fs::path anderes = tmp.pfad / "ttyUSB1";
    std::ofstream(geraet) << "";
    std::ofstream(anderes) << "";
    const fs::path proc = tmp.pfad / "proc";
    // Builds one process entry as the kernel lays it out: a comm file and numbered links in fd. A
    // null comm leaves the name file out.
    auto prozess = [&](const char* pid, const char* comm, std::initializer_list<fs::path> fds) {
        fs::create_directories(proc / pid / "fd");
        if (comm)
            std::ofstream(proc / pid / "comm") << comm;
        int n = 0;
        for (const fs::path& ziel : fds)
            fs::create_symlink(ziel, proc / pid / "fd" / std::to_string(n++));
    };
    prozess("17", "bash\n", {anderes});
    fs::create_directories(proc / "self"); // not a process number
    fs::create_directories(proc / "99");   // a process whose descriptors are hidden
    // The literal is split after \x01 because the c of "com" is a hex digit and would become part
    // of the escape. The device is descriptor 1 here, so a search that stopped at the first
    // descriptor would miss it.
    prozess("4711",
            "mini\x01"
            "com\xC3\xA4\n",
            {"/dev/null", geraet});
    EXPECT_EQ(qxr::deviceHolder(geraet.string(), proc.string()), "mini?com?? (PID 4711)");
    EXPECT_EQ(qxr::deviceHolder(anderes.string(), proc.string()), "bash (PID 17)");
    EXPECT_EQ(qxr::deviceHolder((tmp.pfad / "frei").string(), proc.string()), "");

    // No comm file: the holder is still reported by its number, with "?" for the name.
    prozess("23", nullptr, {(tmp.pfad / "frei")});
    std::ofstream(tmp.pfad / "frei") << "";
    EXPECT_EQ(qxr::deviceHolder((tmp.pfad / "frei").string(), proc.string()), "? (PID 23)");
}

TEST(DeviceGroup, OnlyAGroupThatMayReadAndWrite)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "changing a file's group to any group needs root";
    const group* dialout = ::getgrnam("dialout");
    if (dialout == nullptr)
        GTEST_SKIP() << "no group dialout";
    // Copied out at once, because getgrnam returns static storage that a later group lookup may
    // overwrite.
    const gid_t gid = dialout->gr_gid;
    TempOrdner tmp;
    const std::string datei = (tmp.pfad / "ttyUSB0").string();
    std::ofstream(datei) << "";
    struct Fall {
        gid_t gruppe;
        mode_t modus;
        const char* erwartet;
    };
    // The group is named only when it has both read and write: 0660 does, 0640 lacks write, 0600
    // lacks both. Group 0 gives an empty name even with 0660.
    for (const Fall& f :
         {Fall{gid, 0660, "dialout"}, Fall{gid, 0640, ""}, Fall{gid, 0600, ""}, Fall{0, 0660, ""}}) {
        ASSERT_EQ(::chown(datei.c_str(), 0, f.gruppe), 0);
        ASSERT_EQ(::chmod(datei.c_str(), f.modus), 0);
        EXPECT_EQ(qxr::deviceGroup(datei), f.erwartet) << f.gruppe << " " << std::oct << f.modus;
    }
    EXPECT_EQ(qxr::deviceGroup((tmp.pfad / "fehlt").string()), "");
}

// The real refusal: a user outside the device's group opens it.
TEST(OpenFailure, AUserOutsideTheGroupIsToldTheGroup)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the device to a group and drop to another user";
    const group* dialout = ::getgrnam("dialout");
    if (dialout == nullptr)
        GTEST_SKIP() << "no group dialout";
    qxr::test::Pty pty;
    ASSERT_TRUE(pty.ok());
    ASSERT_EQ(::chown(pty.slave.c_str(), 0, dialout->gr_gid), 0);
    ASSERT_EQ(::chmod(pty.slave.c_str(), 0660), 0);

    int rohr[2];
    ASSERT_EQ(::pipe(rohr), 0);
    // Root passes the permission check whatever the mode says, so the open must come from another
    // user. The child gives up its rights for good, while the parent stays root.
    const pid_t kind = ::fork();
    if (kind == 0) {
        const gid_t keine[] = {65534};
        // The order is fixed: setuid comes last, because without root the other two calls would
        // fail. setgroups replaces the inherited supplementary groups, which might include dialout
        // and let the open succeed.
        if (::setgroups(1, keine) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        PosixSerialPort port;
        const bool offen = port.open(pty.slave);
        const OpenFailure f = port.lastOpenFailure();
        // The result crosses the process border as text, "zu" or "offen", then the reason's
        // number, then the detail, joined by colons.
        const std::string antwort = std::string(offen ? "offen" : "zu") + ":" +
                                    std::to_string(static_cast<int>(f.reason)) + ":" + f.detail;
        (void)!::write(rohr[1], antwort.data(), antwort.size());
        ::_exit(0);
    }
    ::close(rohr[1]);
    std::string antwort;
    char b[256];
    // Reads until end of file, which comes when the child exits, since the parent's write end is
    // already closed.
    for (ssize_t n; (n = ::read(rohr[0], b, sizeof b)) > 0;)
        antwort.append(b, static_cast<size_t>(n));
    ::close(rohr[0]);
    int status = 0;
    ::waitpid(kind, &status, 0);
    // Checked before the answer, so that a failed change of user (exit code 2) is reported as such
    // and not as a wrong reason.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "could not become another user";
    EXPECT_EQ(antwort, "zu:" + std::to_string(static_cast<int>(R::NoPermission)) + ":dialout");
}

} // namespace
