// The intake runs for every measurement frame: storing a record, detecting
// trips and counting down must not allocate. This binary counts every
// allocation while a stream is taken in.
#include "measurement/MessHilfen.h"
#include "support/Allokationszaehler.h"

#include <gtest/gtest.h>

namespace {

using namespace qxr;

TEST(MesswertAufnahme, TakesRecordsAndTripsWithoutAllocating)
{
    test::TerminalUmgebung u;
    u.mitOffenemPort();
    Fahrtaufzeichnung& a = u.t().Aufzeichnung;
    // Automatic recording of faulty trips in a stream that is not renewed
    // meanwhile; every frame restarts the fetch's time-out too.
    a.AutoAufzeichnung = true;
    a.MessungAktiv = true;
    a.AlleFahrtenMerker = false;
    u.t().Verkehr.IdleTimer_RxEnable();
    // The virtual clock's queue grows to its size once.
    u.empfangen(test::messRahmen(test::worte(1)));
    u.uhr.advance(10);

    std::vector<uint8_t> strom;
    auto satz = [&](uint16_t status) {
        const auto r = test::messRahmen(test::worte(1, {{0, status}}));
        strom.insert(strom.end(), r.begin(), r.end());
    };
    for (int i = 0; i < 40; ++i)
        satz(0x0040);
    for (int i = 0; i < 100; ++i)
        satz(0x0480);
    for (int i = 0; i < 51; ++i)
        satz(0x0040); // a trip without a fault: no file
    u.port.empfangen(strom);

    test::allokationenZaehlen = true;
    for (int i = 0; i < 500 && !u.port.eingang.empty(); ++i)
        u.uhr.advance(10);
    test::allokationenZaehlen = false;

    EXPECT_TRUE(u.port.eingang.empty());
    EXPECT_EQ(a.MesswertAnzahl, 151); // from the trip start on
    EXPECT_FALSE(a.FahrtAktiv);
    EXPECT_EQ(a.FahrtZeitstempel, "2013.05.17--08:15:42");
    EXPECT_EQ(test::allokationen.load(), 0);
}

} // namespace
