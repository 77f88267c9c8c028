// Who owns the line, against the simulated inverter in virtual time: a step
// whose request has been replaced neither repeats the other request nor
// takes its answers.
#include "SimGeraet.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace qxr;

namespace {

struct Leitungsbesitz : test::MitSimulator {
    int anzahl(const std::string& art) const
    {
        const auto a = anfrageArten();
        return static_cast<int>(std::count(a.begin(), a.end(), art));
    }
    bool zuletzt(const std::string& art) const
    {
        const auto a = anfrageArten();
        return !a.empty() && a.back() == art;
    }
};

// The status answer that ends the identification is lost (answer 11: the
// connection check's, then ten of the chain), and the user fetches the
// stored recording right after the status request went out. The chain's
// time-out falls into the fetch: it must not send the fetch request again,
// and the recording must arrive once.
TEST_F(Leitungsbesitz, TheIdentificationDoesNotRepeatAFetchThatReplacedItsStatusRequest)
{
    sim::Stoerungen s;
    s.verwerfenJedeK = 11;
    anschliessen(optionen(), s);
    ASSERT_TRUE(u.portWaehlen("COM1"));
    ASSERT_TRUE(u.uhr.advanceUntil([&] { return zuletzt("65 00"); }, 5000));

    Fahrtaufzeichnung& a = t().Aufzeichnung;
    t().MenuItem_MesswerteGespeichertReqClick();
    ASSERT_TRUE(a.MessungAktiv);
    ASSERT_TRUE(u.uhr.advanceUntil([&] { return !a.MessungAktiv; }, 60000));
    u.uhr.advance(2000);

    EXPECT_EQ(anzahl("9A 00"), 1);
    EXPECT_EQ(anzahl("65 00"), 1) << "the chain gave up silently or repeated its own request";
    const auto& gespeichert = geraet->umrichter.fahrt().aufzeichnung();
    ASSERT_FALSE(gespeichert.empty());
    ASSERT_EQ(a.MesswertAnzahl, gespeichert.size());
    for (size_t r = 1; r <= gespeichert.size(); ++r)
        ASSERT_EQ(a.MesswertPuffer[r], gespeichert[r - 1]) << "row " << r;
}

} // namespace
