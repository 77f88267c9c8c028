// The end of a fetch of the stored recording against qxr-sim on a
// pseudo-terminal, through the POSIX port, in real time: on a CPU that busy
// loops share with the fetch the recording comes whole; a pause in the
// drive's stream longer than the time-out is reported as a cut recording.
#include "Umrichter.h"
#include "e2e/E2e.h"

#include <atomic>
#include <gtest/gtest.h>
#include <sched.h>
#include <thread>

using namespace qxr;
using namespace qxr::test;

namespace {

// Busy loops on the CPU this thread runs on, which holds this thread too,
// for as long as the load lives. qxr-sim, started before, is left free.
class Last {
public:
    static constexpr int kSchleifen = 2;

    Last()
    {
        CPU_ZERO(&vorher_);
        ::sched_getaffinity(0, sizeof(vorher_), &vorher_);
        cpu_set_t eine;
        CPU_ZERO(&eine);
        CPU_SET(::sched_getcpu(), &eine);
        gebunden_ = ::sched_setaffinity(0, sizeof(eine), &eine) == 0;
        for (int i = 0; i < kSchleifen; ++i)
            faeden_.emplace_back([this, eine] {
                ::sched_setaffinity(0, sizeof(eine), &eine);
                unsigned long n = 0;
                while (!ende_.load(std::memory_order_relaxed))
                    n = n * 33 + 1;
                zaehler_.fetch_add(n, std::memory_order_relaxed);
            });
    }
    ~Last()
    {
        ende_ = true;
        for (std::thread& f : faeden_)
            f.join();
        ::sched_setaffinity(0, sizeof(vorher_), &vorher_);
    }
    Last(const Last&) = delete;
    Last& operator=(const Last&) = delete;

    bool gebunden() const { return gebunden_; }

private:
    cpu_set_t vorher_;
    bool gebunden_ = false;
    std::atomic<bool> ende_{false};
    std::atomic<unsigned long> zaehler_{0};
    std::vector<std::thread> faeden_;
};

// The recording qxr-sim --no-trips holds: the trip it runs before it
// answers, the same in the engine of the same options.
std::vector<sim::Messwertsatz> gespeicherteFahrt()
{
    sim::Geraeteoptionen o;
    o.fahrten = false;
    return sim::Umrichter(o).zustand().aufzeichnung;
}

struct Fall {
    const char* name;
    bool last;   // busy loops share the fetch's CPU
    int pauseMs; // the drive's pause after half the records; 0: none
    bool ganz;   // the whole recording is held and nothing is said
};

void PrintTo(const Fall& f, std::ostream* os)
{
    *os << f.name;
}

class E2eAbrufende : public ::testing::TestWithParam<Fall> {};

TEST_P(E2eAbrufende, TheFetchEndsWholeOrSaysItWasCut)
{
    const Fall& f = GetParam();
    const std::vector<sim::Messwertsatz> gespeichert = gespeicherteFahrt();
    ASSERT_GT(gespeichert.size(), 200u);
    const size_t haelfte = gespeichert.size() / 2;
    ASSERT_TRUE(Fahrtaufzeichnung::FahrtUnterwegs(gespeichert[haelfte - 1][0]));

    std::vector<std::string> optionen{"--no-trips"};
    if (f.pauseMs > 0)
        optionen.insert(optionen.end(),
                        {"--recording-pause", std::to_string(haelfte) + ":" + std::to_string(f.pauseMs)});
    SimProzess sim(optionen);
    ASSERT_TRUE(sim.bereit());
    E2eUmgebung e(sim.portsDir());
    ASSERT_TRUE(e.starten(sim.comName()));
    Terminal& t = e.t();
    Fahrtaufzeichnung& a = t.Aufzeichnung;
    ASSERT_TRUE(e.laufenBis(
        [&] {
            return !t.IdleTimer_Ack.enabled() && !t.IdleTimer_AckNrChk.enabled() &&
                   !t.IdleTimer_System.enabled();
        },
        5000));
    t.MenuItem_MesswertFensterLoeschenClick();
    e.meldungen.verlauf.clear();

    std::unique_ptr<Last> last;
    if (f.last) {
        last = std::make_unique<Last>();
        ASSERT_TRUE(last->gebunden());
    }
    t.MenuItem_MesswerteGespeichertReqClick();
    ASSERT_TRUE(e.laufenBis([&] { return !a.AbrufLaeuft(); }, 30000));
    last.reset();

    const size_t erwartet = f.ganz ? gespeichert.size() : haelfte;
    ASSERT_EQ(a.MesswertAnzahl, erwartet);
    for (size_t r = 0; r < erwartet; ++r)
        ASSERT_TRUE(std::equal(gespeichert[r].begin(), gespeichert[r].end(), a.MesswertPuffer[r + 1].begin()))
            << "record " << r + 1;
    EXPECT_EQ(a.AbrufAbgeschnitten, !f.ganz);
    if (f.ganz) {
        EXPECT_EQ(e.meldungen.meldungen(), 0) << e.meldungen.letzteMeldung();
    } else {
        EXPECT_EQ(
            e.meldungen.letzteMeldung(),
            "Fehler: Aufgezeichnete Messdaten moeglicherweise unvollstaendig: die Uebertragung endete nach " +
                std::to_string(haelfte) + " Messwerten mitten in einer Fahrt.");
    }
    EXPECT_TRUE(sim.beenden());
}

const Fall kFaelle[] = {
    {"UnterLast", true, 0, true},
    {"PauseImStrom", false, 400, false},
};

INSTANTIATE_TEST_SUITE_P(E2e, E2eAbrufende, ::testing::ValuesIn(kFaelle),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
