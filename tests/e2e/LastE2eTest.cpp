// A live recording from qxr-sim while every core is kept busy beside it:
// every record the device sent is kept, in order, or the loss is reported.
// The device's trace names each record it put on the line.
#include "e2e/E2e.h"
#include "measurement/Messwert.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <thread>

using namespace qxr;
using namespace qxr::test;

namespace {

constexpr int kSaetze = 2000;

// One busy loop per core, as long as it lives.
class Last {
public:
    Last()
    {
        const unsigned kerne = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < kerne; ++i)
            faeden_.emplace_back([this] {
                volatile uint64_t n = 0;
                while (!ende_.load(std::memory_order_relaxed))
                    n = n + 1;
            });
    }
    ~Last()
    {
        ende_ = true;
        for (auto& f : faeden_)
            f.join();
    }

private:
    std::atomic<bool> ende_{false};
    std::vector<std::thread> faeden_;
};

// The continuous records in the device's trace, as the intake stores them.
std::vector<MesswertSatz> gesendeteSaetze(const std::string& trace)
{
    std::vector<MesswertSatz> saetze;
    std::ifstream f(trace);
    std::string zeile;
    while (std::getline(f, zeile)) {
        const auto pfeil = zeile.find("] <");
        if (pfeil == std::string::npos)
            continue;
        std::istringstream hex(zeile.substr(pfeil + 3));
        std::vector<uint8_t> b;
        unsigned wert = 0;
        while (hex >> std::hex >> wert)
            b.push_back(static_cast<uint8_t>(wert));
        if (b.size() < 5 || b[3] != Satztyp::Messwert || b[4] != Messanforderung::Dauernd)
            continue;
        const int worte = std::min((b[1] - kMesswertLeerL) / 2, kMesswertWorte);
        MesswertSatz s{};
        for (int k = 0; k < worte; ++k) {
            const size_t i = static_cast<size_t>(kMesswertErstesByte + 2 * k);
            s[static_cast<size_t>(k)] = static_cast<uint16_t>(b[i] | (b[i + 1] << 8));
        }
        saetze.push_back(s);
    }
    return saetze;
}

TEST(E2eLast, ARecordingBesideABusyLoopOnEveryCoreKeepsEveryRecordTheDeviceSent)
{
    const auto trace = std::filesystem::temp_directory_path() /
                       ("qxr-last-" + std::to_string(std::random_device{}()) + ".trace");
    SimProzess sim({"--trace", trace.string()});
    ASSERT_TRUE(sim.bereit());
    E2eUmgebung e(sim.portsDir());
    FakeAufzeichnungsdialoge dialoge;
    e.umgebung.aufzeichnungsdialoge = &dialoge;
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

    {
        Last last;
        dialoge.waehrendAufzeichnung = [&] {
            e.laufenBis([&] { return a.MesswertAnzahl >= kSaetze; }, 90'000);
        };
        t.MenuItem_MessdatenAufzeichnenClick();
    }
    ASSERT_GE(a.MesswertAnzahl, kSaetze);
    EXPECT_TRUE(sim.beenden());

    const auto gesendet = gesendeteSaetze(trace.string());
    std::filesystem::remove(trace);
    ASSERT_GE(gesendet.size(), static_cast<size_t>(kSaetze));
    // Renewing the stream every 64 records must not cost a record: each
    // row is the record the device sent in its place.
    int falsch = 0;
    for (int r = 1; r <= kSaetze && falsch < 5; ++r)
        if (a.MesswertPuffer[static_cast<size_t>(r)] != gesendet[static_cast<size_t>(r - 1)]) {
            ADD_FAILURE() << "row " << r << " is not the device's record " << r;
            ++falsch;
        }
    EXPECT_FALSE(e.imProtokoll("Datensatz zu lang!"));
}

} // namespace
