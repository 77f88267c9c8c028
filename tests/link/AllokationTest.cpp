// Cutting frames must not allocate: the receive loop runs on every byte the
// line brings. This binary counts every allocation while frames are cut.
#include "link/Rahmen.h"
#include "support/Allokationszaehler.h"
#include "support/FakeLeitung.h"

#include <gtest/gtest.h>

namespace {

using namespace qxr;

TEST(Empfangsschleife, CutsFramesWithoutAllocating)
{
    test::LeitungsUmgebung u;
    u.mitOffenemPort();
    u.nutzer.merken = false; // the fake's own list would count
    Datensatzverkehr& v = u.l().Verkehr;
    long antworten = 0;
    v.AntwortHandler = {"Zaehler", [&] { ++antworten; }};
    v.IdleTimer_RxEnable();

    std::vector<uint8_t> strom;
    for (int i = 0; i < 100; ++i) {
        const auto m = test::geraeteRahmen(Satztyp::Messwert, 0, std::vector<uint8_t>(60, uint8_t(i)));
        const auto a = test::geraeteRahmen(Satztyp::GeraeteTyp, 0, std::vector<uint8_t>(16, 'Q'));
        const auto l = test::geraeteRahmen(Satztyp::Leer, 0);
        strom.insert(strom.end(), m.begin(), m.end());
        strom.insert(strom.end(), a.begin(), a.end());
        strom.insert(strom.end(), l.begin(), l.end());
    }
    u.port.empfangen(strom);

    test::allokationenZaehlen = true;
    for (int i = 0; i < 200 && !u.port.eingang.empty(); ++i)
        u.uhr.advance(10);
    test::allokationenZaehlen = false;

    EXPECT_TRUE(u.port.eingang.empty());
    EXPECT_EQ(antworten, 100);
    EXPECT_EQ(test::allokationen.load(), 0);
}

} // namespace
