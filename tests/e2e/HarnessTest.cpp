/*
 * Checks the test harness itself: that a simulator process offers its port as a symbolic link,
 * that the terminal core finds and opens it, and that the link goes when the process ends. The
 * first test waits for the exchanges started by the port choice to finish, then sends a request of
 * its own and collects the answer through the handler.
 */
#include "e2e/E2e.h"
#include "link/Datensatz.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace qxr;
using namespace qxr::test;

namespace {

// Waits until no exchange started by the port choice is running any more.
bool ruhig(E2eUmgebung& e, int ms)
{
    Terminal& t = e.t();
    return e.laufenBis(
        [&] {
            return !t.IdleTimer_Ack.enabled() && !t.IdleTimer_AckNrChk.enabled() &&
                   !t.IdleTimer_System.enabled();
        },
        ms);
}

TEST(E2e, SimulatorRegistersItsPortAndTheTerminalGetsAnswersThroughIt)
{
    SimProzess sim;
    ASSERT_TRUE(sim.bereit());
    EXPECT_EQ(sim.comName(), "COM9");
    ASSERT_TRUE(std::filesystem::is_symlink(sim.link()));
    EXPECT_EQ(std::filesystem::read_symlink(sim.link()).string(), sim.geraet());

    E2eUmgebung e(sim.portsDir());
    ASSERT_TRUE(e.starten("COM9"));
    EXPECT_TRUE(e.imProtokoll("10:PortnameFound:COM9"));
    EXPECT_TRUE(e.imProtokoll("11:PortnameOK: COM9"));
    EXPECT_TRUE(e.imProtokoll("COM9 geoeffnet"));
    ASSERT_TRUE(ruhig(e, 5000));

    // A request of our own: the device type.
    Terminal& t = e.t();
    std::vector<uint8_t> antwort;
    ASSERT_TRUE(t.Verkehr.DatensatzTx(0, 4, 0xF0, 0x00));
    t.Verkehr.IdleTimer_RxEnable();
    t.Verkehr.AntwortHandler = {"Test", [&] {
                                    const auto& a = t.Verkehr.AntwortDatensatz;
                                    // The byte a[1] counts what follows the first two bytes less
                                    // one more than it seems: with a[1] = 20, 21 bytes are copied,
                                    // the fewest the size check below accepts.
                                    antwort.assign(a.begin(), a.begin() + a[1] + 1);
                                }};
    ASSERT_TRUE(e.laufenBis([&] { return !antwort.empty(); }, 2000));
    EXPECT_EQ(antwort[0], 0x47);
    EXPECT_EQ(antwort[3], 0xF0);
    EXPECT_GE(antwort.size(), 21u);
}

TEST(E2e, LinkDisappearsWhenTheSimulatorEnds)
{
    SimProzess sim;
    ASSERT_TRUE(sim.bereit());
    const std::string link = sim.link();
    ASSERT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(sim.beenden());
    // symlink_status looks at the link itself; following it would also report a leftover link with
    // a vanished target as gone.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}

} // namespace
