/*
 * Checks the port search that runs at the start, over a made-up registry and device list. The
 * system version decides the path: the device map, the older walk through the enum key, or no
 * search. Each path leaves numbered trace lines in the log and puts the usable ports into the box
 * after OFFLINE. The tests fill the registry first and then start, because the search reads it at
 * that moment; after that they compare the trace and the box.
 */
#include "support/FakeLeitung.h"

#include <gtest/gtest.h>

using namespace qxr;

namespace {

using Zeilen = std::vector<std::string>;

constexpr const char* kTabelle = "\\hardware\\devicemap\\serialcomm";
constexpr const char* kKlassen = "\\System\\CurrentControlSet\\Services\\Class\\";

struct Suche : ::testing::Test {
    test::LeitungsUmgebung u;
    Leitung& l = u.l();

    void SetUp() override
    {
        // The environment comes with a port of its own. Registry and devices are both emptied, so
        // a test finds just what it enters, and no device map key exists until it does.
        u.plattform.reg.clear();
        u.plattform.geraete.clear();
    }
    // The lines after the OS line and its empty line.
    Zeilen spur() const
    {
        const auto& z = u.protokoll();
        // OS line, empty line and OFFLINE are the least a start writes; with exactly these three
        // the result is empty. EXPECT is used because ASSERT needs a function that returns void.
        EXPECT_GE(z.size(), 3u);
        return Zeilen(z.begin() + 2, z.end() - 1); // without "OFFLINE" at the end
    }
    void version(uint32_t major, uint32_t minor)
    {
        // The fourth value is 1 for major 4 with a minor above 0 and 2 otherwise: 4.10 gives 1,
        // 4.0 gives 2.
        u.plattform.version = {major, minor, 1998, major == 4 && minor > 0 ? 1u : 2u, ""};
    }
    // A device of the older registry family: an enum key naming a port
    // and its class driver key.
    void altesGeraet(const std::string& key, const char* klasse, const char* treiber, const char* port)
    {
        auto& r = u.plattform.reg;
        r.setString(key, "Class", klasse);
        // A null driver or port leaves the value out altogether. That differs from an empty text,
        // which is a value that exists: the search reports the two with different lines.
        if (treiber)
            r.setString(key, "Driver", treiber);
        if (port)
            r.setString(key, "PortName", port);
    }
};

TEST_F(Suche, DeviceMapPathTracesEveryValue)
{
    auto& p = u.plattform;
    p.portEintragen(1, "\\Device\\Serial0");
    p.portEintragen(2, "\\Device\\Serial1");
    p.belegt.insert("\\Device\\Serial1");
    // Written to the registry only, so COM1 keeps its first device. The second mention is traced
    // as not available, and the box shows the port once with \Device\Serial0.
    p.reg.setString(kTabelle, "\\Device\\VCP0", "COM1"); // the same port twice
    p.reg.setString(kTabelle, "\\Device\\BthModem0", "BTHPORT");
    // A value that is not text gives one line with the value's own name, as there is no port name
    // to show, and no empty line after it.
    p.reg.setNumber(kTabelle, "\\Device\\Odd", 3);
    p.reg.setString(kTabelle, "\\Device\\Big", "COM300");
    u.starten();

    EXPECT_EQ(u.protokoll()[0], "OS:5:1:2600:2:Service Pack 3");
    // The blocks follow the order of entry. A block has the name found, the verdict, a reason
    // where there is one, and an empty line. BTHPORT has no number and COM300 is above 255, so
    // both are refused without a reason.
    EXPECT_EQ(spur(), (Zeilen{"10:PortnameFound:COM1", "11:PortnameOK: COM1", "", "10:PortnameFound:COM2",
                              "12:nicht verfuegbar: COM2", "14:belegt: COM2", "", "10:PortnameFound:COM1",
                              "12:nicht verfuegbar: COM1", "", "10:PortnameFound:BTHPORT",
                              "12:nicht verfuegbar: BTHPORT", "", "12:PortnameNotString:\\Device\\Odd",
                              "10:PortnameFound:COM300", "12:nicht verfuegbar: COM300", ""}));
    EXPECT_EQ(l.ComboBoxPort.Items(), (Zeilen{"OFFLINE", "COM1"}));
    EXPECT_EQ(l.ComboBoxPort.Hinweis(1), "\\Device\\Serial0");
    EXPECT_EQ(l.ComboBoxPort.Text(), "OFFLINE");
    EXPECT_FALSE(u.port.offen) << "probes do not use the terminal's port";
}

TEST_F(Suche, OsLineAndThePathTakenByVersion)
{
    u.plattform.portEintragen(4, "\\Device\\Serial3");
    // Both paths have their key, so neither ends with a line about a missing one. The enum key is
    // empty, which leaves the older path with nothing to trace.
    u.plattform.reg.addKey("\\enum");
    struct Fall {
        uint32_t major, minor;
        const char* zweig; // "NT", "9x" or "" (no search)
    };
    for (const Fall& f : {Fall{3, 51, ""}, Fall{4, 0, "NT"}, Fall{4, 10, "9x"}, Fall{4, 90, "9x"},
                          Fall{5, 1, "NT"}, Fall{10, 0, "NT"}}) {
        SCOPED_TRACE(std::to_string(f.major) + "." + std::to_string(f.minor));
        // The 19 characters are the 14 of the text, a zero and "junk". The log has to stop at the
        // zero. The fourth value stays 2 throughout, so the path follows from major and minor
        // alone.
        u.plattform.version = {f.major, f.minor, 2600, 2, std::string("Service Pack 3\0junk", 19)};
        u.starten();
        EXPECT_EQ(u.protokoll()[0],
                  "OS:" + std::to_string(f.major) + ":" + std::to_string(f.minor) + ":2600:2:Service Pack 3");
        EXPECT_EQ(u.protokoll()[1], "");
        const bool nt = std::string(f.zweig) == "NT";
        EXPECT_EQ(u.zeilenAnzahl("10:PortnameFound:COM4"), nt ? 1 : 0);
        EXPECT_EQ(l.ComboBoxPort.Items().size(), nt ? 2u : 1u);
        // Six lines with the device map: OS, empty, found, OK, empty, OFFLINE. Otherwise the three
        // that a start writes in any case. The counts hold in each round because a start begins
        // the log anew.
        EXPECT_EQ(u.protokoll().size(), std::string(f.zweig) == "" ? 3u : nt ? 6u : 3u);
    }
}

TEST_F(Suche, AServicePackTextIsCutAt128Characters)
{
    u.plattform.version = {5, 1, 2600, 2, std::string(200, 'x')};
    u.starten();
    EXPECT_EQ(u.protokoll()[0], "OS:5:1:2600:2:" + std::string(128, 'x'));
}

TEST_F(Suche, WithoutAVersionNothingIsSearched)
{
    u.plattform.versionOk = false;
    // A port that could be found is entered, so its absence below shows that no search took place.
    u.plattform.portEintragen(1, "\\Device\\Serial0");
    u.starten();
    EXPECT_EQ(u.protokoll(), (Zeilen{"OS Unknown", "", "OFFLINE"}));
    EXPECT_EQ(l.ComboBoxPort.Items(), Zeilen{"OFFLINE"});
}

TEST_F(Suche, WithoutTheDeviceMapKeyTheSearchEndsAtOnce)
{
    u.starten();
    EXPECT_EQ(spur(), Zeilen{"13:NotOpenKey:Hardware"});
}

TEST_F(Suche, APlatformWithOnlyTheDeviceMapTakesItWhateverItsVersion)
{
    u.plattform.nurGeraetetabelle = true;
    u.plattform.portEintragen(7, "/dev/ttyS6");
    // By version alone, major 3 would mean no search and 4 with a minor above 0 the older path, as
    // in the version table above. Here the device map is used for these too.
    for (auto [major, minor] : {std::pair{3u, 10u}, {4u, 19u}, {6u, 1u}}) {
        u.plattform.version = {major, minor, 0, 2, "Linux"};
        u.starten();
        EXPECT_EQ(l.ComboBoxPort.Items(), (Zeilen{"OFFLINE", "COM7"})) << major << "." << minor;
    }
}

TEST_F(Suche, OlderRegistryPathWalksEnumWithEveryDiagnostic)
{
    version(4, 10);
    auto& r = u.plattform.reg;
    r.addKey("\\enum");
    // The complete case: class, driver, port name and a class driver key whose PortSubClass is the
    // single byte 1. It alone ends in a usable port.
    altesGeraet("\\enum\\Root\\*PNP0500\\0000", "Ports", "Ports\\0000", "COM1");
    r.setBinary(std::string(kKlassen) + "Ports\\0000", "PortSubClass", {1});
    // This path does not read the device map, so the device for number 1 is entered directly.
    u.plattform.geraete[1] = "COM1-Geraet";
    altesGeraet("\\enum\\Root\\*PNP0500\\0001", "ports", "Ports\\0001", "COM2");
    altesGeraet("\\enum\\BIOS\\*PNP0501\\0D", "MODEM", "Modem\\0000", "");
    r.setBinary(std::string(kKlassen) + "Modem\\0000", "PortSubClass", {2});
    // Neither a port nor a modem, so it is passed over without a line.
    altesGeraet("\\enum\\PCI\\VGA", "Display", "Display\\0000", "X");
    altesGeraet("\\enum\\USB\\Kabel", "Ports", "Ports\\0003", nullptr);
    // COM1 a second time: traced as far as the attempt to use it, then refused, and the box keeps
    // one entry.
    altesGeraet("\\enum\\USB\\Zweit", "Ports", "Ports\\0004", "COM1");
    r.setBinary(std::string(kKlassen) + "Ports\\0004", "PortSubClass", {1});
    altesGeraet("\\enum\\USB\\Drucker", "Ports", "Ports\\0005", "LPT1");
    r.setBinary(std::string(kKlassen) + "Ports\\0005", "PortSubClass", {0});
    altesGeraet("\\enum\\USB\\Breit", "Ports", "Ports\\0006", "COM5");
    r.setBinary(std::string(kKlassen) + "Ports\\0006", "PortSubClass", {1, 0});
    altesGeraet("\\enum\\USB\\Zahl", "Ports", "Ports\\0007", "COM6");
    r.setNumber(std::string(kKlassen) + "Ports\\0007", "PortSubClass", 1);
    u.starten();

    // Keys are walked in the order they were made, and the lines of one device follow directly on
    // those of the last, without the empty lines of the device map path.
    EXPECT_EQ(spur(), (Zeilen{
                          "02:KeyClassFound\\enum\\Root\\*PNP0500\\0000",
                          "03:Portnamedriver:Ports\\0000:COM1",
                          "04:KeyPortnameFound:",
                          "06:ClassDriverKeyFound",
                          "07:PortnameFound:COM1",
                          "07:PortnameOK:COM1",
                          "02:KeyClassFound\\enum\\Root\\*PNP0500\\0001",
                          "03:Portnamedriver:Ports\\0001:COM2",
                          "04:KeyPortnameFound:",
                          "08:ClassDriverKeyNotFound:Ports\\0001",
                          "02:KeyClassFound\\enum\\BIOS\\*PNP0501\\0D",
                          "03:Portnamedriver:Modem\\0000:",
                          "05:KeyPortnameNotFound:",
                          "06:ClassDriverKeyFound",
                          "07:PortnameFound:",
                          "12:nicht verfuegbar: ",
                          "02:KeyClassFound\\enum\\USB\\Kabel",
                          "09:DriverAndPortnameNotFound",
                          "02:KeyClassFound\\enum\\USB\\Zweit",
                          "03:Portnamedriver:Ports\\0004:COM1",
                          "04:KeyPortnameFound:",
                          "06:ClassDriverKeyFound",
                          "07:PortnameFound:COM1",
                          "12:nicht verfuegbar: COM1",
                          "02:KeyClassFound\\enum\\USB\\Drucker",
                          "03:Portnamedriver:Ports\\0005:LPT1",
                          "04:KeyPortnameFound:",
                          "06:ClassDriverKeyFound",
                          "02:KeyClassFound\\enum\\USB\\Breit",
                          "03:Portnamedriver:Ports\\0006:COM5",
                          "04:KeyPortnameFound:",
                          "06:ClassDriverKeyFound",
                          "02:KeyClassFound\\enum\\USB\\Zahl",
                          "03:Portnamedriver:Ports\\0007:COM6",
                          "04:KeyPortnameFound:",
                          "06:ClassDriverKeyFound",
                      }));
    EXPECT_EQ(l.ComboBoxPort.Items(), (Zeilen{"OFFLINE", "COM1"}));
    EXPECT_EQ(l.ComboBoxPort.Hinweis(1), "COM1-Geraet");
}

TEST_F(Suche, OlderRegistryPathWithoutEnumKey)
{
    // SetUp has emptied the registry, so the older path finds no enum key and ends with this one
    // line.
    version(4, 10);
    u.starten();
    EXPECT_EQ(spur(), Zeilen{"01:NotOpenKey:\\enum"});
}

} // namespace
