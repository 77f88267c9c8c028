// "Parameter vom Umrichter holen" in real time: the terminal core reads the
// 128 parameters from qxr-sim over a real pseudo-terminal, the device pacing
// its answers at 115200 baud. The line alone needs 128 × (7 + 45) bytes ×
// 10 bits / 115200 baud = 0.578 s; the figure to watch is the ratio to it.
//
// "Waechter": the receive loop runs as soon as the port's descriptor becomes
// readable, besides its 10 ms tick (as in the program). "Takt": on the tick
// alone.
#include "SimProzess.h"
#include "platform/PollLoop.h"
#include "platform/PosixPlattform.h"
#include "terminal/Terminal.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace qxr;

namespace {

constexpr int kAnfrageBytes = 7;
constexpr int kAntwortBytes = 45;
constexpr double kBitsJeByte = 10.0; // 8N1
constexpr double kBaud = 115200.0;
constexpr double kLeitungszeit = par::kAnzahl * (kAnfrageBytes + kAntwortBytes) * kBitsJeByte / kBaud;

// A pseudo-terminal hands the request over at once; qxr-sim waits the
// request's own line time before it answers, as on the cable.
std::vector<std::string> simOptionen()
{
    const auto anfrageUs = static_cast<long>(kAnfrageBytes * kBitsJeByte * 1e6 / kBaud + 0.5);
    return {"--response-delay-us", std::to_string(anfrageUs)};
}

struct Fenster : Meldungsfenster, Hauptfenster {
    void Meldung(std::string_view titel, std::string_view text) override
    {
        letzte = std::string(titel) + ": " + std::string(text);
        ++meldungen;
    }
    void ProzessMsgIni(std::string_view) override {}
    // One progress step per stored answer: the time of each exchange.
    void ProzessMsgAkt(int) override { schritte.push_back(std::chrono::steady_clock::now()); }
    void TabControl1ChangeAuto(int) override {}
    void MenuInitFreigeben(bool) override {}
    void SetCaption(std::string_view) override {}

    std::string letzte;
    int meldungen = 0;
    std::vector<std::chrono::steady_clock::time_point> schritte;
};

// The receive loop on its tick alone.
struct OhneWaechter : Empfangswaechter {
    void an(SerialPort&, std::function<void()>) override {}
    void aus() override {}
};

struct Aufbau {
    Aufbau(const sim::SimProzess& simulator, bool waechter)
        : plattform(DeviceMap::Paths{simulator.verzeichnis() + "/sys", "/dev", simulator.portsDir()}),
          umgebung{loop, fenster, fenster, plattform, waechter ? static_cast<Empfangswaechter&>(loop) : ohne},
          t(std::make_unique<Terminal>(umgebung))
    {
        t->FormCreate();
        const auto& items = t->ComboBoxPort.Items();
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == simulator.comName())
                t->ComboBoxPort.SetItemIndex(static_cast<int>(i));
        t->ComboBoxPortChange();
        // Whatever the port choice starts is over before the first read.
        loop.runUntil(
            [&] {
                return !t->IdleTimer_Ack.enabled() && !t->IdleTimer_AckNrChk.enabled() &&
                       !t->IdleTimer_System.enabled();
            },
            5000);
    }
    ~Aufbau() { t.reset(); }

    PollLoop loop;
    OhneWaechter ohne;
    Fenster fenster;
    PosixPlattform plattform;
    Umgebung umgebung;
    std::unique_ptr<Terminal> t;
};

void lesen(benchmark::State& state, bool waechter)
{
    const sim::SimProzess simulator(simOptionen());
    if (!simulator.bereit()) {
        state.SkipWithError("qxr-sim did not start");
        return;
    }
    Aufbau a(simulator, waechter);
    if (!a.t->Port.PortOffen) {
        state.SkipWithError("port did not open");
        return;
    }
    double gesamt = 0;
    std::vector<double> austausch; // seconds per exchange
    for (auto _ : state) {
        const int vorher = a.fenster.meldungen;
        a.fenster.schritte.clear();
        const auto start = std::chrono::steady_clock::now();
        a.t->MenuItem_ParRxAlClick();
        a.loop.runUntil([&] { return a.fenster.meldungen > vorher; }, 20000);
        const std::chrono::duration<double> dauer = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(dauer.count());
        gesamt += dauer.count();
        const auto& z = a.fenster.schritte;
        for (size_t i = 1; i < z.size(); ++i)
            austausch.push_back(std::chrono::duration<double>(z[i] - z[i - 1]).count());
        if (a.fenster.letzte != "Info: Parametersatz geladen") {
            state.SkipWithError(("read failed: " + a.fenster.letzte).c_str());
            return;
        }
    }
    state.counters["line s"] = kLeitungszeit;
    state.counters["x line"] = gesamt / static_cast<double>(state.iterations()) / kLeitungszeit;
    // The typical exchange, free of the outliers a busy machine adds.
    if (!austausch.empty()) {
        auto mitte = austausch.begin() + static_cast<long>(austausch.size() / 2);
        std::nth_element(austausch.begin(), mitte, austausch.end());
        state.counters["exchange x line"] = *mitte * par::kAnzahl / kLeitungszeit;
    }
}

void BM_ParameterLesen_Waechter(benchmark::State& state)
{
    lesen(state, true);
}
void BM_ParameterLesen_Takt(benchmark::State& state)
{
    lesen(state, false);
}

} // namespace

BENCHMARK(BM_ParameterLesen_Waechter)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParameterLesen_Takt)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
