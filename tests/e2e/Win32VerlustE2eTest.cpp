// A pulled adapter on Windows: qxr-sim hangs up after its first answer
// (scripts/test-windows starts it with --hangup-after 1 and names its port
// in QXR_SIM_AUFLEGEN_COM). The terminal logs one line, tells the user
// once, goes "OFFLINE", and its loop does not spin on the dead port.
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
    const std::string meldung = "Fehler: Verbindung zu " + std::string(com) + " verloren";
    ASSERT_TRUE(e.laufenBis([&] { return e.meldungen.letzteMeldung() == meldung; }, 5000));
    EXPECT_FALSE(e.loop.watching()) << "a dead port is not watched";
    EXPECT_EQ(t.ComboBoxPort.Text(), "OFFLINE");
    EXPECT_FALSE(t.Port.PortOffen);

    // The receive loop ticks on; nothing more is logged about the line,
    // and no later message replaces the one the user got.
    e.loop.runFor(1500);
    EXPECT_EQ(std::count(e.protokoll().begin(), e.protokoll().end(), verloren), 1);
    EXPECT_EQ(e.meldungen.letzteMeldung(), meldung);
    EXPECT_FALSE(e.imProtokoll("Keine Antwort vom Umrichter"));
    EXPECT_FALSE(e.loop.watching());
}

} // namespace
