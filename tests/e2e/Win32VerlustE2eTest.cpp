// A pulled adapter on Windows: qxr-sim hangs up after its first answer
// (scripts/test-windows starts it with --hangup-after 1 and names its port
// in QXR_SIM_AUFLEGEN_COM). The terminal logs one line and its loop does
// not spin on the dead port.
#include "e2e/E2e.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace qxr;
using namespace qxr::test;

namespace {

TEST(E2eWin32Verlust, APulledAdapterEndsInOneLineAndNoSpinning)
{
    const char* com = std::getenv("QXR_SIM_AUFLEGEN_COM");
    ASSERT_TRUE(com != nullptr && *com != '\0') << "QXR_SIM_AUFLEGEN_COM: scripts/test-windows sets it";
    E2eUmgebung e("");
    Terminal& t = e.t();
    // The connection check starts; the device answers once and hangs up.
    ASSERT_TRUE(e.starten(com));
    const std::string verloren = std::string(com) + " Verbindung verloren";
    ASSERT_TRUE(e.laufenBis([&] { return e.imProtokoll(verloren); }, 5000));
    EXPECT_FALSE(e.loop.watching()) << "a dead port is not watched";

    // Requests go on failing; the receive loop ticks on. Nothing more is
    // logged about the line.
    t.MenuItem_ParRxAlClick();
    e.loop.runFor(1500);
    EXPECT_EQ(std::count(e.protokoll().begin(), e.protokoll().end(), verloren), 1);
    EXPECT_FALSE(e.loop.watching());
    EXPECT_TRUE(t.Port.PortOffen) << "the port stays chosen until the user chooses another";
}

} // namespace
