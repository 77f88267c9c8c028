// The serial link on real pseudo-terminals: the port search over the port
// links, the port choice and one request and answer through the POSIX port,
// in real time.
#include "link/Rahmen.h"
#include "platform/PollLoop.h"
#include "platform/PosixPlattform.h"
#include "support/FakeLeitung.h"
#include "support/Pty.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>

namespace fs = std::filesystem;
using namespace qxr;

namespace {

using Bytes = std::vector<uint8_t>;

// The platform and the link are pointers because they can be built only after SetUp has prepared
// the directory and the environment variable. The link works on the other members by reference, so
// they have to outlive it.
struct PosixLink : ::testing::Test {
    fs::path tmp;
    fs::path links;
    test::Pty pty;
    PollLoop loop;
    Memo protokoll;
    ComboBox portBox;
    test::FakeLeitungsnutzer nutzer;
    std::unique_ptr<PosixPlattform> plattform;
    std::unique_ptr<Leitung> t;

    void SetUp() override
    {
        ASSERT_TRUE(pty.ok());
        std::random_device zufall;
        // Two random numbers in the name keep test processes that run at the same time out of each
        // other's directory.
        tmp = fs::temp_directory_path() / ("qxr-link-" + std::to_string(zufall()) + std::to_string(zufall()));
        // The links as the simulator makes them, in the user's directory.
        ::setenv("XDG_CONFIG_HOME", tmp.c_str(), 1);
        // Asked for after XDG_CONFIG_HOME was set, so the path lies under tmp. In the other order
        // the links would land in the real configuration directory of the user.
        links = DeviceMap::defaultPortLinks();
        fs::create_directories(links);
        fs::create_symlink(pty.slave, links / "com7");
        // A symbolic link may point to a target that does not exist. COM8 is thus found by its
        // link, but its device is missing.
        fs::create_symlink(tmp / "abgezogen", links / "com8");

        // No kernel devices: only the links count here.
        plattform = std::make_unique<PosixPlattform>(
            DeviceMap::Paths{(tmp / "sys").string(), "/dev", DeviceMap::defaultPortLinks()});
        t = std::make_unique<Leitung>(Leitungsanschluss{loop, *plattform, loop, protokoll, portBox, nutzer});
        // The start runs the port search, so both links have to exist by now.
        t->Starten();
    }
    void TearDown() override
    {
        // The link goes first, while the platform, the loop and the log it refers to still exist.
        t.reset();
        ::unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(tmp);
    }
    // Gives the line's index, or the number of lines if the text is not there. With three lines a
    // hit is 0 to 2 and a miss is 3, which is what hat() compares against.
    int zeile(const std::string& text) const
    {
        const auto& z = t->Protokoll.Lines();
        return static_cast<int>(std::find(z.begin(), z.end(), text) - z.begin());
    }
    bool hat(const std::string& text) const { return zeile(text) < t->Protokoll.Count(); }
};

TEST_F(PosixLink, TheSearchOffersALinkedPseudoTerminalAndTracesAMissingDevice)
{
    // A test for the beginning only, since the rest of the line depends on the machine.
    EXPECT_EQ(t->Protokoll.Zeile(0).rfind("OS:", 0), 0u);
    EXPECT_TRUE(hat("10:PortnameFound:COM7"));
    EXPECT_TRUE(hat("11:PortnameOK: COM7"));
    EXPECT_EQ(zeile("11:PortnameOK: COM7"), zeile("10:PortnameFound:COM7") + 1);
    EXPECT_TRUE(hat("10:PortnameFound:COM8"));
    EXPECT_TRUE(hat("12:nicht verfuegbar: COM8"));
    EXPECT_EQ(zeile("14:Geraet fehlt: COM8"), zeile("12:nicht verfuegbar: COM8") + 1);
    EXPECT_EQ(t->ComboBoxPort.Items(), (std::vector<std::string>{"OFFLINE", "COM7"}));
    EXPECT_EQ(t->ComboBoxPort.Hinweis(1), pty.slave);
    EXPECT_EQ(t->Protokoll.Lines().back(), "OFFLINE");
}

TEST_F(PosixLink, ARequestReachesTheDeviceAndItsAnswerTheStep)
{
    // Index 1 is COM7, behind OFFLINE. Setting the index is followed by calling the change handler
    // by hand; the handler is what opens the port.
    t->ComboBoxPort.SetItemIndex(1);
    t->Port.ComboBoxPortChange();
    ASSERT_TRUE(hat("COM7 geoeffnet"));
    ASSERT_TRUE(t->Port.PortOffen);
    // The connection check the choice started is not under test here.
    t->IdleTimer_Ack.stop();
    // Takes the connection check's request off the line, so that the next read begins with the
    // request under test. The second byte counts what follows the first: 6, so 7 bytes in all. The
    // third makes the bytes after the first sum to 0 modulo 256: 0x06 + 0x77 + 0x83 = 0x100.
    EXPECT_EQ(pty.lesen(7), (Bytes{0x43, 0x06, 0x77, 0x83, 0x00, 0x00, 0x00}));

    Datensatzverkehr& v = t->Verkehr;
    Bytes erhalten;
    v.AntwortHandler = {"Test", [&] {
                            // Copies the answer by its own length byte plus one for the first
                            // byte. With 16 data bytes that is 20 + 1 = 21, the whole frame.
                            erhalten.assign(v.AntwortDatensatz.begin(),
                                            v.AntwortDatensatz.begin() + v.AntwortDatensatz[1] + 1);
                        }};
    ASSERT_TRUE(v.DatensatzTx(0, 4, Satztyp::GeraeteTyp, Subcode::Keiner));
    v.IdleTimer_RxEnable();
    EXPECT_EQ(pty.lesen(5), (Bytes{0x43, 0x04, 0x0C, 0xF0, 0x00}));
    EXPECT_TRUE(loop.watching());

    const Bytes antwort = test::geraeteRahmen(0xF0, 0x00, Bytes(16, 'Q'));
    ASSERT_TRUE(pty.schreiben(antwort));
    EXPECT_TRUE(loop.runUntil([&] { return !erhalten.empty(); }, 2000));
    EXPECT_EQ(erhalten, antwort);

    // Once the whole answer is with the driver, one pass hands it over.
    erhalten.clear();
    const Bytes zweite = test::geraeteRahmen(0xE4, 'G', Bytes(16, '4'));
    ASSERT_TRUE(pty.schreiben(zweite));
    size_t wartend = 0;
    // A pseudo-terminal may deliver the frame in parts, so this waits, for a limited number of
    // rounds, until the driver reports all 21 bytes.
    for (int i = 0; i < 100 && wartend < zweite.size(); ++i) {
        test::lesbar(plattform->port().descriptor(), 20);
        plattform->port().clearErrors(wartend);
    }
    ASSERT_EQ(wartend, zweite.size());
    // Called directly and once, without running the loop, so this single pass has to deliver the
    // frame.
    v.IdleTimer_RxTimer();
    EXPECT_EQ(erhalten, zweite);
}

TEST_F(PosixLink, APulledDeviceEndsInOneLineOneMessageAndNoSpinning)
{
    t->ComboBoxPort.SetItemIndex(1);
    t->Port.ComboBoxPortChange();
    t->Verkehr.IdleTimer_RxEnable();
    t->Protokoll.Clear();
    pty.schliessen();
    loop.runFor(60);
    EXPECT_EQ(t->Protokoll.Lines(), (std::vector<std::string>{"COM7 Verbindung verloren", "OFFLINE"}));
    EXPECT_EQ(nutzer.verlauf, std::vector<std::string>{"Fehler: Verbindung zu COM7 verloren"});
    EXPECT_EQ(t->ComboBoxPort.Text(), "OFFLINE");
    EXPECT_FALSE(t->Port.PortOffen);
    EXPECT_FALSE(plattform->port().isOpen());
    // A descriptor that has hung up is reported ready at once by each poll, so leaving it watched
    // would keep the loop spinning.
    EXPECT_FALSE(loop.watching());
    loop.runFor(40);
    EXPECT_EQ(t->Protokoll.Count(), 2) << "nothing more said";
    EXPECT_EQ(nutzer.meldungen(), 1);
}

// A link appears and another vanishes between two openings of the list;
// the open port stays even when its link is gone.
TEST_F(PosixLink, OpeningTheListFindsALinkMadeSinceAndDropsOneRemoved)
{
    test::Pty zweites;
    ASSERT_TRUE(zweites.ok());
    using Items = std::vector<std::string>;

    fs::create_symlink(zweites.slave, links / "com9");
    t->Protokoll.Clear();
    t->Suche.ComboBoxPortDropDown();
    EXPECT_EQ(t->ComboBoxPort.Items(), (Items{"OFFLINE", "COM7", "COM9"}));
    EXPECT_EQ(t->ComboBoxPort.Hinweis(2), zweites.slave);
    // COM8 is still without a device, but its state has not changed since the start, so it is not
    // traced again.
    EXPECT_EQ(t->Protokoll.Lines(), (Items{"10:PortnameFound:COM9", "11:PortnameOK: COM9", ""}));

    fs::remove(links / "com9");
    // The same device under another number. Ports are told apart by their number, so COM2 counts
    // as new and COM9 as gone.
    fs::create_symlink(zweites.slave, links / "com2");
    t->Protokoll.Clear();
    t->Suche.ComboBoxPortDropDown();
    EXPECT_EQ(t->ComboBoxPort.Items(), (Items{"OFFLINE", "COM2", "COM7"})) << "links by number";
    EXPECT_EQ(t->Protokoll.Lines(),
              (Items{"10:PortnameFound:COM2", "11:PortnameOK: COM2", "", "12:nicht verfuegbar: COM9", ""}));

    // The open port is not probed and not dropped.
    t->ComboBoxPort.SetItemIndex(2);
    // COM7 has moved from index 1 to 2, now that COM2 stands before it.
    t->Port.ComboBoxPortChange();
    ASSERT_TRUE(t->Port.PortOffen);
    t->IdleTimer_Ack.stop();
    fs::remove(links / "com7");
    t->Protokoll.Clear();
    t->Suche.ComboBoxPortDropDown();
    EXPECT_EQ(t->ComboBoxPort.Items(), (Items{"OFFLINE", "COM2", "COM7"}));
    EXPECT_EQ(t->ComboBoxPort.Text(), "COM7");
    EXPECT_TRUE(t->Protokoll.Lines().empty());
    EXPECT_TRUE(t->Port.PortOffen);
    // The receive loop is not switched on, so the byte stays with the driver and can be counted
    // there. A port closed by the search could not report it.
    ASSERT_TRUE(pty.schreiben({0x47}));
    size_t wartend = 0;
    for (int i = 0; i < 100 && wartend == 0; ++i) {
        test::lesbar(plattform->port().descriptor(), 20);
        plattform->port().clearErrors(wartend);
    }
    EXPECT_EQ(wartend, 1u) << "the line still works";

    // Back to OFFLINE, which closes COM7. With its link already removed, nothing keeps it in the
    // list at the next search.
    t->ComboBoxPort.SetItemIndex(0);
    t->Port.ComboBoxPortChange();
    t->Protokoll.Clear();
    t->Suche.ComboBoxPortDropDown();
    EXPECT_EQ(t->ComboBoxPort.Items(), (Items{"OFFLINE", "COM2"}));
    EXPECT_EQ(t->Protokoll.Lines(), (Items{"12:nicht verfuegbar: COM7", ""}));
}

} // namespace
