// What opening the port box's list costs: the port search again over this
// machine's kernel serial devices and a port-links directory with four
// pseudo-terminals, on the real POSIX platform. The list opens once the
// search is done, so its time is the wait the user meets.
#include "link/Leitung.h"
#include "platform/PollLoop.h"
#include "platform/PosixPlattform.h"
#include "platform/PosixSerialPort.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <stdlib.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace qxr;

namespace {

struct Stiller : Leitungsnutzer {
    void Meldung(std::string_view, std::string_view) override {}
    void MenuInitFreigeben(bool) override {}
    void MesswertEmpfangen() override {}
    const std::string& GehalteneGeraeteNr() const override { return nr; }
    void Identifizieren() override {}
    void StatusAbfragen() override {}
    std::string nr;
};

// Four links com1..com4 to pseudo-terminals of their own.
struct Aufbau {
    fs::path tmp;
    std::vector<int> master;
    PollLoop loop;
    Memo protokoll;
    ComboBox box;
    Stiller nutzer;
    std::unique_ptr<PosixPlattform> plattform;
    std::unique_ptr<Leitung> leitung;

    Aufbau()
    {
        std::random_device z;
        tmp = fs::temp_directory_path() / ("qxr-nachsuche-" + std::to_string(z()));
        fs::create_directories(tmp);
        for (int n = 1; n <= 4; ++n) {
            const int m = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            ::grantpt(m);
            ::unlockpt(m);
            master.push_back(m);
            fs::create_symlink(::ptsname(m), tmp / ("com" + std::to_string(n)));
        }
        plattform =
            std::make_unique<PosixPlattform>(DeviceMap::Paths{"/sys/class/tty", "/dev", tmp.string()});
        leitung =
            std::make_unique<Leitung>(Leitungsanschluss{loop, *plattform, loop, protokoll, box, nutzer});
        leitung->Starten();
    }
    ~Aufbau()
    {
        leitung.reset();
        for (int m : master)
            ::close(m);
        fs::remove_all(tmp);
    }
};

void BM_ListeOeffnen(benchmark::State& state)
{
    Aufbau a;
    for (auto _ : state)
        a.leitung->Suche.ComboBoxPortDropDown();
    state.counters["ports"] = static_cast<double>(a.box.Items().size() - 1);
}
BENCHMARK(BM_ListeOeffnen)->Unit(benchmark::kMillisecond);

// One of the ports held by another program: its probe fails and the
// holder is looked for in /proc at every search.
void BM_ListeOeffnenEinPortBelegt(benchmark::State& state)
{
    Aufbau a;
    PosixSerialPort halter;
    if (!halter.open((a.tmp / "com2").string())) {
        state.SkipWithError("could not hold com2");
        return;
    }
    for (auto _ : state)
        a.leitung->Suche.ComboBoxPortDropDown();
    state.counters["ports"] = static_cast<double>(a.box.Items().size() - 1);
}
BENCHMARK(BM_ListeOeffnenEinPortBelegt)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
