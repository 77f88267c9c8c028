// A fleet behind one device server: N qxr-sim (paced at 115200 baud) behind
// one ser2net on 127.0.0.1, Telnet with the COM port option, backed up by
// one "qxr-tool backup". Wall time against one drive alone, the tool's CPU
// time per drive and its peak memory (from wait4). Median of the runs.
//
//   bench_netzflotte [DRIVES=32] [RUNS=3] [lokal] [burst=US] [threads=N]
//
// The drives hand their bytes on in bursts of kSchubUs (as a USB serial
// adapter does); "burst=0" paces byte by byte, which costs 11,520 wake-ups a
// second per drive that real hardware does not.
#include "SimProzess.h"
#include "e2e/Netzdienste.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using qxr::sim::SimProzess;
using qxr::test::Ser2net;

namespace {

// The 7-byte request's own line time, which a pseudo-terminal does not take.
constexpr const char* kAntwortVerzug = "608";
constexpr const char* kSchubUs = "4000";

struct Lauf {
    double sekunden = 0;
    double cpu = 0;      // user + system of qxr-tool
    long speicherKb = 0; // its peak resident set
    int ende = -1;
    int komplett = 0; // drives the table calls OK
};

Lauf backup(const std::vector<std::string>& ports, const fs::path& ziel)
{
    std::string liste;
    for (const std::string& p : ports)
        liste += (liste.empty() ? "" : ",") + p;
    std::vector<std::string> args = {QXR_TOOL_PFAD, "-q", "backup", "--ports", liste, "--dir", ziel.string()};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t aktionen;
    posix_spawn_file_actions_init(&aktionen);
    fs::create_directories(ziel);
    const std::string tabelle = (ziel / "tabelle.txt").string();
    posix_spawn_file_actions_addopen(&aktionen, 1, tabelle.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Lauf l;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &aktionen, nullptr, argv.data(), environ) != 0)
        return l;
    int status = 0;
    rusage r{};
    ::wait4(pid, &status, 0, &r);
    l.sekunden = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    l.cpu = static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
            static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
    l.speicherKb = r.ru_maxrss;
    l.ende = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    posix_spawn_file_actions_destroy(&aktionen);
    // The drives that failed, as the table says.
    std::ifstream ein(tabelle);
    for (std::string zeile; std::getline(ein, zeile);) {
        if (zeile.rfind("Port", 0) == 0)
            continue;
        if (zeile.find(" OK ") != std::string::npos)
            ++l.komplett;
        else
            std::printf("  %s\n", zeile.c_str());
    }
    return l;
}

template <typename F> double median(std::vector<Lauf> laeufe, F wert)
{
    std::sort(laeufe.begin(), laeufe.end(), [&](const Lauf& a, const Lauf& b) { return wert(a) < wert(b); });
    return wert(laeufe[laeufe.size() / 2]);
}

} // namespace

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 32;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    // "lokal": the same drives on their pseudo-terminals, for comparison.
    bool lokal = false;
    std::string schub = kSchubUs;
    int faeden = 1; // ser2net's threads
    for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "lokal")
            lokal = true;
        else if (a.rfind("burst=", 0) == 0)
            schub = a.substr(6);
        else if (a.rfind("threads=", 0) == 0)
            faeden = std::atoi(a.c_str() + 8);
    }
    std::vector<std::unique_ptr<SimProzess>> sims;
    std::vector<std::string> geraete;
    for (int i = 0; i < n; ++i) {
        sims.push_back(std::make_unique<SimProzess>(
            std::vector<std::string>{"--no-trips", "--response-delay-us", kAntwortVerzug, "--burst-us", schub,
                                     "--device-number", "NETZ-" + std::to_string(i + 1)},
            static_cast<unsigned>(9 + i)));
        if (!sims.back()->bereit()) {
            std::fprintf(stderr, "qxr-sim %d did not start\n", i + 1);
            return 1;
        }
        geraete.push_back(sims.back()->geraet());
    }
    Ser2net server(geraete, Ser2net::Art::Rfc2217, faeden);
    if (!server.bereit()) {
        std::fprintf(stderr, "ser2net did not start\n");
        return 1;
    }
    std::vector<std::string> alle;
    for (int i = 0; i < n; ++i)
        alle.push_back(lokal ? geraete[static_cast<size_t>(i)] : server.name(static_cast<size_t>(i)));

    const fs::path ordner = fs::temp_directory_path() / ("qxr-netzflotte-" + std::to_string(::getpid()));
    std::vector<Lauf> einer, flotte;
    for (int r = 0; r < runs; ++r) {
        einer.push_back(backup({alle[0]}, ordner / ("einer" + std::to_string(r))));
        flotte.push_back(backup(alle, ordner / ("flotte" + std::to_string(r))));
        std::printf("run %d: one drive %.2f s (exit %d), %d drives %.2f s (exit %d, %d complete)\n", r + 1,
                    einer.back().sekunden, einer.back().ende, n, flotte.back().sekunden, flotte.back().ende,
                    flotte.back().komplett);
    }
    std::error_code f;
    fs::remove_all(ordner, f);
    const auto zeit = [](const Lauf& l) { return l.sekunden; };
    const auto cpu = [](const Lauf& l) { return l.cpu; };
    const auto speicher = [](const Lauf& l) { return static_cast<double>(l.speicherKb); };
    const double t1 = median(einer, zeit), tn = median(flotte, zeit);
    std::printf("one drive:  %.2f s, CPU %.3f s, peak %.0f kB\n", t1, median(einer, cpu),
                median(einer, speicher));
    std::printf("%d drives: %.2f s (%.2f x one drive), CPU %.3f s (%.3f s per drive), peak %.0f kB\n", n, tn,
                tn / t1, median(flotte, cpu), median(flotte, cpu) / n, median(flotte, speicher));
    int komplett = 0;
    for (const Lauf& l : flotte)
        komplett += l.komplett;
    double last[3] = {};
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &last[0], &last[1], &last[2]) != 3)
            last[0] = last[1] = last[2] = -1;
        std::fclose(f);
    }
    std::printf("drives complete: %d of %d (all runs); load average %.2f %.2f %.2f; burst %s us\n", komplett,
                n * runs, last[0], last[1], last[2], schub.c_str());
    return 0;
}
