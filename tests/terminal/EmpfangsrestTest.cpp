// After each pass the watch starts, the receive loop tells it how many
// bytes the frame it is cutting still lacks and how long one byte takes,
// so that the watch can sleep until they can have arrived.
#include "link/Rahmen.h"
#include "support/Fakes.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace qxr;

namespace {

// Records what the receive loop tells it.
struct MerkenderWaechter : test::FakeEmpfangswaechter {
    void fehlen(int bytes, std::chrono::nanoseconds byteZeit) override
    {
        gemeldet.push_back(bytes);
        zeit = byteZeit;
    }
    std::vector<int> gemeldet;
    std::chrono::nanoseconds zeit{0};
};

struct Empfangsrest : ::testing::Test {
    VirtualClock uhr;
    test::FakeMeldungen meldungen;
    test::FakeHauptfenster hauptfenster;
    test::FakeSerialPort port;
    test::FakePlattform plattform{port};
    MerkenderWaechter waechter;
    Umgebung umgebung{uhr, meldungen, hauptfenster, plattform, waechter};
    std::unique_ptr<Terminal> t;
    int antworten = 0;

    void SetUp() override
    {
        plattform.uhr = &uhr;
        plattform.portEintragen(1, "fake:COM1");
        t = std::make_unique<Terminal>(umgebung);
        t->FormCreate();
        t->ComboBoxPort.SetItemIndex(1);
        t->ComboBoxPortChange();
        ASSERT_TRUE(t->Port.PortOffen);
        t->IdleTimer_Ack.stop();
        t->IdleTimer_AckNrChk.stop();
        t->Verkehr.AntwortHandler = {"Test", [this] { ++antworten; }};
        t->Verkehr.IdleTimer_RxEnable();
        ASSERT_TRUE(waechter.aktiv);
        waechter.gemeldet.clear();
    }
    // Bytes arrive and the watch runs the receive loop.
    int ankommen(const std::vector<uint8_t>& bytes)
    {
        port.empfangen(bytes);
        waechter.melden();
        EXPECT_FALSE(waechter.gemeldet.empty());
        return waechter.gemeldet.empty() ? -1 : waechter.gemeldet.back();
    }
};

TEST_F(Empfangsrest, TheWatchLearnsWhatTheFrameStillLacks)
{
    // A parameter answer: 45 bytes, L = 44.
    const auto antwort = test::geraeteRahmen(0x83, 0, std::vector<uint8_t>(40, 0x20));
    ASSERT_EQ(antwort.size(), 45u);
    auto teil = [&](size_t von, size_t bis) {
        return std::vector<uint8_t>(antwort.begin() + static_cast<long>(von),
                                    antwort.begin() + static_cast<long>(bis));
    };
    EXPECT_EQ(ankommen(teil(0, 1)), 0) << "the length is not in yet";
    EXPECT_EQ(ankommen(teil(1, 2)), 43);
    EXPECT_EQ(t->Verkehr.FehlendeBytes(), 43);
    EXPECT_EQ(ankommen(teil(2, 12)), 33);
    EXPECT_EQ(antworten, 0);
    EXPECT_EQ(ankommen(teil(12, 45)), 0);
    EXPECT_EQ(antworten, 1);
    // 8N1 at 115200 baud.
    EXPECT_EQ(waechter.zeit, std::chrono::nanoseconds(86805));

    // Garbage before a frame, then a frame and the start of the next.
    const auto mess = test::geraeteRahmen(0x4D, 0, std::vector<uint8_t>(60, 0));
    // Sized first: GCC 12 at -O3 takes an insert behind a two-byte vector
    // for a copy out of its bounds.
    std::vector<uint8_t> strom(2 + antwort.size() + 5);
    strom[0] = 0x01;
    strom[1] = 0x02;
    const auto hinterAntwort = std::copy(antwort.begin(), antwort.end(), strom.begin() + 2);
    std::copy(mess.begin(), mess.begin() + 5, hinterAntwort);
    EXPECT_EQ(ankommen(strom), 65 - 5);
    EXPECT_EQ(antworten, 2);

    // Too long for any frame: dropped with its next byte, nothing to wait for.
    t->Verkehr.IdleTimer_RxInit();
    t->Verkehr.IdleTimer_RxEnable();
    EXPECT_EQ(ankommen({0x47, 0xC8}), 0);
}

TEST_F(Empfangsrest, OnlyThePassesOfTheWatchTellIt)
{
    port.empfangen({0x47, 0x10});
    uhr.advance(10); // the tick reads them
    EXPECT_EQ(t->Verkehr.FehlendeBytes(), 15);
    EXPECT_TRUE(waechter.gemeldet.empty());
}

} // namespace
