// qxr-tool in real time against qxr-sim on pseudo-terminals paced at
// 115200 baud, side by side with the line time of the bytes exchanged
// (bytes written and read at the port / 11,520 bytes/s).
//
// "params read" as a program (start to exit), and in the program's own
// steps: the connection check with the identification that follows it,
// the read, the file. "backup" of one device and of three at once.
// "trip record": CPU and wake-ups of the program while it records.
#include "Geraetearbeit.h"
#include "SimProzess.h"
#include "Werkzeug.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace qxr;
using namespace qxr::werkzeug;
namespace fs = std::filesystem;

namespace {

constexpr double kBytesJeSekunde = 11520.0; // 115200 baud, 8N1
constexpr int kAnfrageBytes = 7;            // a parameter request
// A pseudo-terminal hands a request over at once; qxr-sim waits the
// request's own line time before it answers, as on the cable.
const std::string kAntwortVerzug =
    std::to_string(static_cast<int>(kAnfrageBytes / kBytesJeSekunde * 1e6 + 0.5));

using Uhr = std::chrono::steady_clock;
double sekunden(Uhr::time_point von)
{
    return std::chrono::duration<double>(Uhr::now() - von).count();
}

// Simulators as COM9, COM10, ... in a port-links directory of their own,
// which this process and the programs it starts use.
struct Anlage {
    explicit Anlage(int geraete)
    {
        std::string muster = (fs::temp_directory_path() / "qxr-werkzeugbench-XXXXXX").string();
        if (!mkdtemp(muster.data()))
            return;
        ordner = muster;
        fs::create_directories(ordner / "qxr-terminal" / "ports");
        for (int i = 0; i < geraete; ++i) {
            const unsigned com = 9 + static_cast<unsigned>(i);
            sims.push_back(std::make_unique<sim::SimProzess>(
                std::vector<std::string>{"--no-trips", "--response-delay-us", kAntwortVerzug,
                                         "--device-number", "BENCH-" + std::to_string(com)},
                com));
            if (!sims.back()->bereit())
                return;
            fs::create_symlink(sims.back()->geraet(),
                               ordner / "qxr-terminal" / "ports" / ("com" + std::to_string(com)));
            if (i > 0)
                ports += ',';
            ports += "COM";
            ports += std::to_string(com);
        }
        setenv("XDG_CONFIG_HOME", ordner.c_str(), 1);
        bereit = true;
    }
    ~Anlage()
    {
        sims.clear();
        std::error_code f;
        fs::remove_all(ordner, f);
    }
    bool bereit = false;
    fs::path ordner;
    std::string ports;
    std::vector<std::unique_ptr<sim::SimProzess>> sims;
};

struct Stumm : std::ostringstream {};

// The program itself, from its start to its exit.
void BM_ParamsRead_Programm(benchmark::State& state)
{
    Anlage anlage(1);
    if (!anlage.bereit) {
        state.SkipWithError("qxr-sim did not start");
        return;
    }
    // The bytes of one run, counted in the same steps in this process.
    Statistik statistik;
    Stumm aus, fehler;
    Ausgabe ausgabe{aus, fehler, false};
    const std::string datei = (anlage.ordner / "satz.qxp").string();
    if (Ausfuehren({"-q", "--port", "COM9", "params", "read", "-o", datei}, ausgabe, &statistik) != 0) {
        state.SkipWithError("params read failed");
        return;
    }
    const double leitung = static_cast<double>(statistik.gesendet + statistik.empfangen) / kBytesJeSekunde;

    std::vector<std::string> args = {QXR_TOOL_PFAD, "-q", "--port", "COM9", "params", "read", "-o", datei};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    double summe = 0;
    for (auto _ : state) {
        const auto start = Uhr::now();
        pid_t pid = -1;
        int status = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("qxr-tool failed");
            return;
        }
        const double s = sekunden(start);
        state.SetIterationTime(s);
        summe += s;
    }
    state.counters["bytes"] = static_cast<double>(statistik.gesendet + statistik.empfangen);
    state.counters["line s"] = leitung;
    state.counters["x line"] = summe / static_cast<double>(state.iterations()) / leitung;
}

// The same run in the program's steps, in this process.
void BM_ParamsRead_Schritte(benchmark::State& state)
{
    Anlage anlage(1);
    if (!anlage.bereit) {
        state.SkipWithError("qxr-sim did not start");
        return;
    }
    Stumm aus, fehler;
    Ausgabe ausgabe{aus, fehler, false};
    Einstellungen still;
    still.still = true;
    Portwahl wahl;
    wahl.art = Portwahl::Art::Eine;
    wahl.com = 9;
    wahl.anzeige = "COM9";
    double verbinden = 0, lesen = 0, datei = 0, gesamt = 0;
    double bytesVerbinden = 0, bytesLesen = 0;
    std::vector<double> austausch; // seconds between two stored answers
    for (auto _ : state) {
        const auto start = Uhr::now();
        Sitzung s(wahl, ausgabe, still);
        if (!s.verbinden()) {
            state.SkipWithError(("connect failed: " + s.fehler()).c_str());
            return;
        }
        // Every stored answer writes its line into the protocol log.
        std::vector<Uhr::time_point> antworten;
        const int beobachter = s.t().Protokoll.geaendert.verbinden([&](Memo::Aenderung art, int zeile) {
            if (art == Memo::Aenderung::Angefuegt &&
                s.t().Protokoll.Zeile(zeile).find("Bytes empfangen - Pruefsumme OK") != std::string::npos)
                antworten.push_back(Uhr::now());
        });
        const double t1 = sekunden(start);
        const auto b1 = s.plattform().gesendet() + s.plattform().empfangen();
        if (!ParametersatzLesen(s)) {
            state.SkipWithError(("read failed: " + s.fehler()).c_str());
            return;
        }
        const double t2 = sekunden(start);
        const auto b2 = s.plattform().gesendet() + s.plattform().empfangen();
        s.t().Protokoll.geaendert.trennen(beobachter);
        for (std::size_t i = 1; i < antworten.size(); ++i)
            austausch.push_back(std::chrono::duration<double>(antworten[i] - antworten[i - 1]).count());
        if (!ParameterdateiSchreiben(s, anlage.ordner / "satz.qxp")) {
            state.SkipWithError("file failed");
            return;
        }
        const double t3 = sekunden(start);
        state.SetIterationTime(t3);
        verbinden += t1;
        lesen += t2 - t1;
        datei += t3 - t2;
        gesamt += t3;
        bytesVerbinden = static_cast<double>(b1);
        bytesLesen = static_cast<double>(b2 - b1);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["connect s"] = verbinden / n;
    state.counters["connect line s"] = bytesVerbinden / kBytesJeSekunde;
    state.counters["read s"] = lesen / n;
    state.counters["read line s"] = bytesLesen / kBytesJeSekunde;
    state.counters["read x line"] = lesen / n / (bytesLesen / kBytesJeSekunde);
    state.counters["file s"] = datei / n;
    state.counters["x line"] = gesamt / n / ((bytesVerbinden + bytesLesen) / kBytesJeSekunde);
    // The typical exchange, free of the outliers a busy machine adds.
    if (!austausch.empty()) {
        auto mitte = austausch.begin() + static_cast<long>(austausch.size() / 2);
        std::nth_element(austausch.begin(), mitte, austausch.end());
        state.counters["exchange x line"] = *mitte * 128 / (bytesLesen / kBytesJeSekunde);
    }
}

// "backup" of state.range(0) devices at once, each with its parameter set,
// event log and stored recording.
void BM_Backup(benchmark::State& state)
{
    Anlage anlage(static_cast<int>(state.range(0)));
    if (!anlage.bereit) {
        state.SkipWithError("qxr-sim did not start");
        return;
    }
    Stumm aus, fehler;
    Ausgabe ausgabe{aus, fehler, false};
    Statistik statistik;
    double summe = 0;
    int laeufe = 0;
    for (auto _ : state) {
        const auto start = Uhr::now();
        const int ende = Ausfuehren(
            {"-q", "backup", "--ports", anlage.ports, "--dir", (anlage.ordner / "sicherung").string()},
            ausgabe, &statistik);
        const double s = sekunden(start);
        if (ende != 0) {
            state.SkipWithError(("backup failed: " + aus.str()).c_str());
            return;
        }
        state.SetIterationTime(s);
        summe += s;
        ++laeufe;
    }
    const double bytes = static_cast<double>(statistik.gesendet + statistik.empfangen) / laeufe;
    state.counters["bytes"] = bytes;
    // Each device's own line: the bytes of one device over its line.
    state.counters["line s per device"] = bytes / static_cast<double>(state.range(0)) / kBytesJeSekunde;
    state.counters["x line"] =
        summe / laeufe / (bytes / static_cast<double>(state.range(0)) / kBytesJeSekunde);
}

} // namespace

// What the program costs while it records, summed over its threads:
// /proc/<pid>/task/*/schedstat (time on a CPU in ns, exact), /proc/<pid>/stat
// (utime + stime in clock ticks, sampled: kept beside it for comparison)
// and each thread's voluntary and involuntary context switches (each a
// wake-up) from its status, over a window in the middle of the run.
struct Prozesszahlen {
    double cpuSekunden = 0;     // schedstat
    double tickCpuSekunden = 0; // stat
    long freiwillig = 0;
    long unfreiwillig = 0;
};

long statusFeld(const std::string& text, const std::string& name)
{
    const auto pos = text.find("\n" + name + ":");
    return pos == std::string::npos ? 0 : std::stol(text.substr(pos + name.size() + 2));
}

bool prozesszahlen(pid_t pid, Prozesszahlen& z)
{
    const fs::path proc = "/proc/" + std::to_string(pid);
    std::ifstream stat(proc / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    const auto klammer = text.rfind(')');
    if (klammer == std::string::npos)
        return false;
    std::istringstream rest(text.substr(klammer + 2));
    std::string feld;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> feld; ++i) {
        if (i == 14)
            utime = std::stol(feld);
        if (i == 15)
            stime = std::stol(feld);
    }
    z.tickCpuSekunden = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    std::error_code f;
    long long ns = 0;
    int threads = 0;
    for (const auto& task : fs::directory_iterator(proc / "task", f)) {
        std::ifstream sched(task.path() / "schedstat");
        long long laufzeit = 0;
        if (!(sched >> laufzeit))
            continue; // the thread ended meanwhile
        ns += laufzeit;
        std::ifstream status(task.path() / "status");
        const std::string s((std::istreambuf_iterator<char>(status)), {});
        z.freiwillig += statusFeld(s, "voluntary_ctxt_switches");
        z.unfreiwillig += statusFeld(s, "nonvoluntary_ctxt_switches");
        ++threads;
    }
    z.cpuSekunden = static_cast<double>(ns) * 1e-9;
    return !f && threads > 0;
}

// "trip record" against qxr-sim's continuous records (50 a second), 10 s
// measured after the recording has started.
void BM_TripRecord(benchmark::State& state)
{
    Anlage anlage(1);
    if (!anlage.bereit) {
        state.SkipWithError("qxr-sim did not start");
        return;
    }
    constexpr int kMessSekunden = 10;
    const std::string ordner = (anlage.ordner / "fahrten").string();
    fs::create_directories(ordner);
    std::vector<std::string> args = {
        QXR_TOOL_PFAD, "-q",    "--port", "COM9",  "trip",
        "record",      "--dir", ordner,   "--for", std::to_string(kMessSekunden + 3)};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    double cpu = 0, tickCpu = 0, wach = 0, unfreiwillig = 0;
    for (auto _ : state) {
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("qxr-tool did not start");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(2));
        Prozesszahlen a, b;
        const bool vorher = prozesszahlen(pid, a);
        const auto start = Uhr::now();
        std::this_thread::sleep_for(std::chrono::seconds(kMessSekunden));
        const bool nachher = prozesszahlen(pid, b);
        const double s = sekunden(start);
        int status = 0;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !vorher ||
            !nachher) {
            state.SkipWithError("trip record failed");
            return;
        }
        state.SetIterationTime(s);
        cpu += 100 * (b.cpuSekunden - a.cpuSekunden) / s;
        tickCpu += 100 * (b.tickCpuSekunden - a.tickCpuSekunden) / s;
        wach += static_cast<double>(b.freiwillig - a.freiwillig + b.unfreiwillig - a.unfreiwillig) / s;
        unfreiwillig += static_cast<double>(b.unfreiwillig - a.unfreiwillig) / s;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["CPU %"] = cpu / n;
    state.counters["tick CPU %"] = tickCpu / n;
    state.counters["wake-ups/s"] = wach / n;
    state.counters["involuntary/s"] = unfreiwillig / n;
    state.SetLabel("50 records/s from qxr-sim, 10 s");
}

BENCHMARK(BM_ParamsRead_Programm)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParamsRead_Schritte)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Backup)->Arg(1)->Arg(3)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TripRecord)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
