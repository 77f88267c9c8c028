/*
 * Checks how serial devices and user-made links get COM numbers, and how these reach a registry
 * key. A name is turned into a number by its device family or its link name; the scan applies this
 * to a sys tree and a link directory, and the fill step writes the entries to an in-memory
 * registry. Temporary or missing directories replace the real ones, so the ports of the machine do
 * not matter. The platform object builds on the same map, but looks up a link afresh when a port's
 * device is asked for.
 */
#include "platform/DeviceMap.h"

#include "platform/PosixPlattform.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>

namespace fs = std::filesystem;
using qxr::DeviceMap;
using qxr::MemoryRegistry;
using qxr::OsVersion;
using qxr::PosixPlattform;

namespace {

// Root for a fake sys tree and link directory, removed with the object even when an ASSERT leaves
// the test early.
struct TempDir {
    fs::path pfad;
    TempDir()
    {
        std::random_device zufall;
        pfad =
            fs::temp_directory_path() / ("qxr-test-" + std::to_string(zufall()) + std::to_string(zufall()));
        fs::create_directories(pfad);
    }
    ~TempDir() { fs::remove_all(pfad); }
};

TEST(DeviceMap, NumbersKernelDevicesByFamily)
{
    struct Fall {
        const char* name;
        unsigned com;
    };
    // Each family has a fixed block, and the number is its start plus the index: ttyUSB starts at
    // 33, so ttyUSB7 is 40. An index beyond the block gives 0 instead of running into the next
    // one: ttyS32 would otherwise share 33 with ttyUSB0. Missing digits, signs and padded zeros
    // give 0 too.
    const Fall faelle[] = {
        {"ttyS0", 1},     {"ttyS31", 32},    {"ttyS32", 0},   {"ttyUSB0", 33},  {"ttyUSB7", 40},
        {"ttyACM0", 65},  {"ttyACM31", 96},  {"ttyAMA0", 97}, {"ttyTHS2", 131}, {"ttymxc1", 162},
        {"ttySC31", 224}, {"ttySC", 0},      {"tty0", 0},     {"ttyS", 0},      {"ttyUSBx", 0},
        {"ttyS-1", 0},    {"ttyUSB0001", 0}, {"console", 0},
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(DeviceMap::comNumber(f.name), f.com) << f.name;
}

TEST(DeviceMap, LinkNamesGiveNumbers1To255)
{
    struct Fall {
        const char* name;
        unsigned n;
    };
    // The prefix counts in either case. A leading zero is refused, so com07 is not a second
    // spelling of com7, and 0 and anything above 255 are out of range.
    const Fall faelle[] = {{"com7", 7},  {"COM9", 9},  {"com255", 255}, {"com256", 0},
                           {"com0", 0},  {"com07", 0}, {"com", 0},      {"comx", 0},
                           {"com7x", 0}, {"tty7", 0},  {"com1000", 0}};
    for (const Fall& f : faelle)
        EXPECT_EQ(DeviceMap::linkNumber(f.name), f.n) << f.name;
}

TEST(DeviceMap, ListsLinksFirstThenDevicesWithHardware)
{
    TempDir tmp;
    const fs::path sys = tmp.pfad / "sys";
    const fs::path links = tmp.pfad / "ports";
    // Makes one kernel device entry. The "device" subdirectory marks hardware behind it; the type
    // file is written only when typ is given, and ttyUSB1 must be listed without one.
    auto geraet = [&](const char* name, const char* typ, bool mitDevice = true) {
        fs::create_directories(sys / name);
        if (mitDevice)
            fs::create_directories(sys / name / "device");
        if (typ)
            std::ofstream(sys / name / "type") << typ << "\n";
    };
    geraet("ttyUSB1", nullptr);
    geraet("ttyS0", "4");
    geraet("ttyS1", "0");        // a serial-core port without a UART
    geraet("ttyS2", "4", false); // nothing behind it
    geraet("tty5", nullptr);     // a console
    geraet("ttyACM40", nullptr); // beyond its family's numbers
    fs::create_directories(links);
    fs::create_symlink("/dev/pts/7", links / "com9");
    // A relative target counts from the link's directory: ports/../geraet becomes geraet beside
    // ports. None of the targets needs to exist.
    fs::create_symlink("../geraet", links / "com12");
    fs::create_symlink("/dev/pts/8", links / "COM3");
    fs::create_symlink("/dev/pts/9", links / "com0");
    fs::create_symlink("/dev/pts/9", links / "modem");
    fs::create_symlink("rfc2217://127.0.0.1:7001", links / "com20"); // a device server
    std::ofstream(links / "com4") << "not a link";

    const auto eintraege = DeviceMap::scan({sys.string(), "/dev", links.string()});
    struct Erwartet {
        std::string name, device;
        unsigned com;
    };
    // Links come first, then kernel devices, each by number and not by text, so com9 stands before
    // com12. The network address is passed on unchanged instead of being joined to the link
    // directory. com0, modem and the plain file com4 are left out, as is ttyACM40, whose family
    // ends at index 31.
    const std::vector<Erwartet> erwartet{
        {(links / "COM3").string(), "/dev/pts/8", 3},
        {(links / "com9").string(), "/dev/pts/7", 9},
        {(links / "com12").string(), (tmp.pfad / "geraet").string(), 12},
        {(links / "com20").string(), "rfc2217://127.0.0.1:7001", 20},
        {"/dev/ttyS0", "/dev/ttyS0", 1},
        {"/dev/ttyUSB1", "/dev/ttyUSB1", 34},
    };
    // An ASSERT, because the loop below indexes both lists with the same i.
    ASSERT_EQ(eintraege.size(), erwartet.size());
    for (size_t i = 0; i < erwartet.size(); ++i) {
        EXPECT_EQ(eintraege[i].name, erwartet[i].name) << i;
        EXPECT_EQ(eintraege[i].device, erwartet[i].device) << i;
        EXPECT_EQ(eintraege[i].com, erwartet[i].com) << i;
    }

    MemoryRegistry reg;
    DeviceMap::fill(reg, eintraege);
    const std::string key(DeviceMap::kKey);
    const auto namen = reg.valueNames(key);
    ASSERT_EQ(namen.size(), 6u);
    // The values keep the order of the scan and hold the number in upper case, whatever the link's
    // spelling: com20 is stored as COM20.
    EXPECT_EQ(reg.readString(key, namen[0]), "COM3");
    EXPECT_EQ(reg.readString(key, namen[3]), "COM20");
    EXPECT_EQ(reg.readString(key, namen[4]), "COM1");
    EXPECT_EQ(reg.readString(key, namen[5]), "COM34");
}

TEST(DeviceMap, AnEmptySystemStillHasTheKey)
{
    TempDir tmp;
    MemoryRegistry reg;
    // Neither directory exists. The scan then yields nothing instead of failing, and the fill step
    // creates the key all the same.
    DeviceMap::fill(reg,
                    DeviceMap::scan({(tmp.pfad / "nichts").string(), "/dev", (tmp.pfad / "auch").string()}));
    EXPECT_TRUE(reg.openKey("\\HARDWARE\\DEVICEMAP\\SERIALCOMM"));
    EXPECT_TRUE(reg.valueNames(DeviceMap::kKey).empty());
}

TEST(DeviceMap, PortLinksLiveInTheUsersConfigDirectory)
{
    const char* altXdg = std::getenv("XDG_CONFIG_HOME");
    // Copied before the first setenv, which may invalidate what getenv returned. Afterwards the
    // old pointer only tells whether the variable was set at all.
    const std::string sicherung = altXdg ? altXdg : "";
    const char* altHome = std::getenv("HOME");
    const std::string sicherungHome = altHome ? altHome : "";
    ::setenv("XDG_CONFIG_HOME", "/tmp/xdg", 1);
    EXPECT_EQ(DeviceMap::defaultPortLinks(), "/tmp/xdg/qxr-terminal/ports");
    ::setenv("XDG_CONFIG_HOME", "", 1);
    ::setenv("HOME", "/home/techniker", 1);
    // An empty XDG_CONFIG_HOME counts as unset, so the path falls back to .config under HOME.
    EXPECT_EQ(DeviceMap::defaultPortLinks(), "/home/techniker/.config/qxr-terminal/ports");
    // A variable that was unset must be unset again, not left empty. The checks above are EXPECTs,
    // so a failed one still reaches this clean-up.
    if (altXdg)
        ::setenv("XDG_CONFIG_HOME", sicherung.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    if (altHome)
        ::setenv("HOME", sicherungHome.c_str(), 1);
    else
        ::unsetenv("HOME");
}

TEST(PosixPlattform, KernelReleaseGivesTheVersionNumbers)
{
    struct Fall {
        const char* release;
        uint32_t major, minor, build;
    };
    const Fall faelle[] = {{"6.1.0-18-amd64", 6, 1, 0},
                           {"5.15.133.1-microsoft-standard-WSL2", 5, 15, 133},
                           {"4.19", 4, 19, 0},
                           {"6.18.44-fc-v1782", 6, 18, 44},
                           {"", 0, 0, 0},
                           {"x.y", 0, 0, 0}};
    for (const Fall& f : faelle) {
        OsVersion v;
        PosixPlattform::parseRelease(f.release, v);
        EXPECT_EQ(v.major, f.major) << f.release;
        EXPECT_EQ(v.minor, f.minor) << f.release;
        EXPECT_EQ(v.build, f.build) << f.release;
    }
    OsVersion v;
    PosixPlattform p({"/nonexistent", "/dev", ""});
    ASSERT_TRUE(p.osVersion(v));
    EXPECT_EQ(v.platformId, 2u);
    // rfind with start position 0 can match only at the beginning, so this tests for a prefix.
    EXPECT_EQ(v.servicePack.rfind("Linux ", 0), 0u);
    EXPECT_TRUE(p.deviceMapOnly());
}

TEST(PosixPlattform, OpensWhatALinkPointsAtNowNotAtTheSearch)
{
    TempDir tmp;
    PosixPlattform p({(tmp.pfad / "sys").string(), "/dev", tmp.pfad.string()});
    // Asked before the link exists, so the registry holds no port. The lookups below must find the
    // link all the same, without a new scan being requested.
    EXPECT_TRUE(p.registry().valueNames(DeviceMap::kKey).empty());
    EXPECT_EQ(p.portDevice(9), "");
    fs::create_symlink("/dev/pts/3", tmp.pfad / "com9");
    EXPECT_EQ(p.portDevice(9), "/dev/pts/3");
    // create_symlink fails on an existing name, so the old link has to go first. The second lookup
    // must then give the new target, not a remembered one.
    fs::remove(tmp.pfad / "com9");
    fs::create_symlink("/dev/pts/4", tmp.pfad / "com9");
    EXPECT_EQ(p.portDevice(9), "/dev/pts/4");
}

} // namespace
