#include "Schubtakt.h"

#include "Sendeleitung.h"

#include <gtest/gtest.h>
#include <vector>

namespace qxr::sim {
namespace {

// The program's loop in virtual time: wake, hand over every byte that has
// arrived, sleep until the burst clock says.
struct Uebergabe {
    int64_t ankunft;
    int64_t abgabe;
};

std::vector<Uebergabe> durchlaufe(Sendeleitung& leitung, int64_t schubUs, std::vector<int64_t>& weckzeiten)
{
    Schubtakt takt(schubUs);
    std::vector<Uebergabe> aus;
    int64_t t = 0;
    for (;;) {
        uint8_t b;
        int64_t ankunft;
        bool neu = false;
        while (leitung.entnimm(t, b, ankunft)) {
            aus.push_back({ankunft, t});
            neu = true;
        }
        if (neu) {
            takt.abgegeben(t);
            weckzeiten.push_back(t);
        }
        const int64_t naechste =
            takt.weckzeit(leitung.naechsteZeit() == INT64_MAX ? -1 : leitung.naechsteZeit());
        if (naechste < 0)
            return aus;
        t = std::max(t, naechste);
    }
}

TEST(Schubtakt, BytesLeaveInBurstsNeverEarlyAndLateByLessThanOneBurst)
{
    for (const int64_t schub : {0, 1000, 4000, 16000}) {
        Sendeleitung leitung(true, 1);
        // A stream of back-to-back frames (a stored recording), then one
        // answer after a quiet second.
        std::vector<uint8_t> rahmen(40, 0x55);
        for (int i = 0; i < 50; ++i)
            leitung.sende(rahmen.data(), rahmen.size(), 0);
        const int64_t einzelnBereit = 1'000'000;
        leitung.sende(rahmen.data(), rahmen.size(), einzelnBereit);
        std::vector<int64_t> weck;
        const auto aus = durchlaufe(leitung, schub, weck);

        ASSERT_EQ(aus.size(), 51u * rahmen.size()) << schub;
        for (const Uebergabe& u : aus) {
            EXPECT_GE(u.abgabe, u.ankunft) << schub;
            if (schub == 0)
                EXPECT_EQ(u.abgabe, u.ankunft);
            else
                EXPECT_LT(u.abgabe - u.ankunft, schub) << schub;
        }
        for (size_t i = 1; i < weck.size(); ++i)
            EXPECT_GE(weck[i] - weck[i - 1], schub) << schub << " wake " << i;
        // The first byte ever and the answer after a quiet line leave on time.
        EXPECT_EQ(aus[0].abgabe, aus[0].ankunft) << schub;
        const size_t stromEnde = 50 * rahmen.size() - 1;
        EXPECT_GT(aus[stromEnde + 1].ankunft - aus[stromEnde].ankunft, schub);
        EXPECT_EQ(aus[stromEnde + 1].abgabe, aus[stromEnde + 1].ankunft) << schub;
        // Byte by byte one wake-up per byte; in bursts about one per burst.
        const int64_t stromUs = aus[stromEnde].ankunft;
        if (schub == 0)
            EXPECT_EQ(weck.size(), aus.size());
        else
            EXPECT_LE(static_cast<int64_t>(weck.size()),
                      (stromUs + Sendeleitung::dauerUs(static_cast<int64_t>(rahmen.size()))) / schub + 4)
                << schub;
    }
}

} // namespace
} // namespace qxr::sim
