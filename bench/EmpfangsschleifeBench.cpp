// Frames the receive loop cuts per second from a long byte stream, against
// what the line can carry: 115200 baud 8N1 is 11,520 bytes/s, about 177
// measurement frames of 65 bytes.
#include "platform/VirtualClock.h"
#include "terminal/Terminal.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

using namespace qxr;

namespace {

// Serves a byte stream in pieces of a fixed size, as a driver would hand
// over what arrived between two passes.
class StromPort : public SerialPort {
public:
    bool open(const std::string&) override { return offen_ = true; }
    bool isOpen() const override { return offen_; }
    bool configure(uint32_t) override { return true; }
    bool write(const uint8_t*, size_t) override { return true; }
    uint32_t clearErrors(size_t& wartend) override
    {
        // Offers at most stueck bytes and less at the end: with 50 bytes left and stueck 115 it
        // reports 50, then 0. The subtraction is unsigned, so pos must not pass strom.size().
        wartend = std::min(stueck, strom.size() - pos);
        return 0;
    }
    long read(uint8_t* ziel, size_t n) override
    {
        // Cuts the request to what is left, which keeps pos within the stream; once all is served,
        // read returns 0.
        n = std::min(n, strom.size() - pos);
        std::memcpy(ziel, strom.data() + pos, n);
        pos += n;
        return static_cast<long>(n);
    }
    void close() override { offen_ = false; }

    std::vector<uint8_t> strom;
    // Read position in strom; lauf sets it back to 0 to serve the same stream again.
    size_t pos = 0;
    size_t stueck = 115;

private:
    bool offen_ = false;
};

struct StillesFenster : Meldungsfenster, Hauptfenster {
    void Meldung(std::string_view, std::string_view) override {}
    void ProzessMsgIni(std::string_view) override {}
    void ProzessMsgAkt(int) override {}
    void TabControl1ChangeAuto(int) override {}
    void MenuInitFreigeben(bool) override {}
    void SetCaption(std::string_view) override {}
};

struct BenchPlattform : Plattform {
    StromPort port_;
    MemoryRegistry reg;
    bool osVersion(OsVersion& v) override
    {
        v = {6, 1, 0, 2, "bench"};
        return true;
    }
    bool deviceMapOnly() const override { return true; }
    const Registry& registry() override { return reg; }
    std::string portDevice(unsigned n) override { return n == 1 ? "bench" : ""; }
    SerialPort& port() override { return port_; }
    // A port made here has an empty stream and so never offers a byte; the bytes to measure come
    // from port_ alone.
    std::unique_ptr<SerialPort> newPort() override { return std::make_unique<StromPort>(); }
};

// Drops the callback, so the port wakes nobody and lauf drives the receive passes itself.
struct OhneWaechter : Empfangswaechter {
    void an(SerialPort&, std::function<void()>) override {}
    void aus() override {}
};

std::vector<uint8_t> rahmen(uint8_t typ, size_t datenBytes, uint8_t fuell)
{
    std::vector<uint8_t> r(5 + datenBytes, fuell);
    r[0] = 0x47;
    // The length counts every byte after the first: 60 data bytes make a frame of 65 and a length
    // of 64. It must fit one byte, so datenBytes may be 251 at most.
    r[1] = static_cast<uint8_t>(4 + datenBytes);
    r[3] = typ;
    r[4] = 0;
    unsigned summe = 0;
    for (size_t i = 1; i < r.size(); ++i)
        summe += r[i];
    r[2] = static_cast<uint8_t>(0x100 - (summe & 0xFF));
    return r;
}

struct Aufbau {
    VirtualClock uhr;
    StillesFenster fenster;
    BenchPlattform plattform;
    OhneWaechter waechter;
    // Umgebung is built from the members above it and Terminal from Umgebung, so this order of
    // declaration must stay. One window object fills both window roles.
    Umgebung umgebung{uhr, fenster, fenster, plattform, waechter};
    Terminal t{umgebung};
    long antworten = 0;

    Aufbau()
    {
        // Enters COM1 under the device name "bench", the same name portDevice gives for number 1.
        plattform.reg.setString("\\hardware\\devicemap\\serialcomm", "bench", "COM1");
        t.FormCreate();
        t.ComboBoxPort.SetItemIndex(1);
        t.ComboBoxPortChange();
        // Set after the port choice, so that this counter is the handler in place when the passes
        // begin. It captures this, so an Aufbau must not be copied or moved.
        t.Verkehr.AntwortHandler = {"Bench", [this] { ++antworten; }};
        t.Verkehr.IdleTimer_RxEnable();
    }
};

// frames: measurement frames only, or a mix of answers, '=' frames and
// garbage between frames.
void lauf(benchmark::State& state, bool gemischt)
{
    Aufbau a;
    StromPort& port = a.plattform.port_;
    port.stueck = static_cast<size_t>(state.range(0));
    long rahmenJeStrom = 0;
    // Whole frames are added until 1 MiB is reached, so the stream may run slightly over: 16132
    // measurement frames of 65 bytes make 1,048,580 bytes.
    while (port.strom.size() < (1u << 20)) {
        std::vector<uint8_t> r = rahmen(0x4D, 60, static_cast<uint8_t>(rahmenJeStrom));
        // Four rounds of the mix give 65, 21, 5 and 3 + 65 bytes, 159 in all. None of the three
        // garbage bytes equals the first byte of a frame, 0x47.
        if (gemischt) {
            switch (rahmenJeStrom % 4) {
            case 1:
                r = rahmen(0xF0, 16, 'Q');
                break;
            case 2:
                r = rahmen(0x3D, 0, 0);
                break;
            case 3:
                for (uint8_t b : {0x00, 0x13, 0xFF})
                    port.strom.push_back(b);
                break;
            }
        }
        port.strom.insert(port.strom.end(), r.begin(), r.end());
        ++rahmenJeStrom;
    }
    long rahmenGesamt = 0;
    long durchlaeufe = 0;
    for (auto _ : state) {
        port.pos = 0;
        // Ends only when the terminal has fetched the whole stream, so every pass must go on
        // reading; the port has to be open by then.
        while (port.pos < port.strom.size()) {
            a.t.Verkehr.IdleTimer_RxTimer();
            ++durchlaeufe;
        }
        // Adds the frames laid into the stream, not a count reported by the terminal.
        rahmenGesamt += rahmenJeStrom;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * port.strom.size()));
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(rahmenGesamt), benchmark::Counter::kIsRate);
    // Bytes over 11520 are seconds of line time, and kIsRate divides them by the time taken: a
    // stream of 1,048,580 bytes is worth 91 s, so handling it in 0.1 s shows about 910.
    state.counters["x line"] = benchmark::Counter(
        static_cast<double>(state.iterations() * port.strom.size()) / 11520.0, benchmark::Counter::kIsRate);
    // Averaged over the iterations. If each pass takes just the 115 bytes offered, a stream of
    // 1,048,580 bytes needs 9119 passes.
    state.counters["passes/stream"] =
        benchmark::Counter(static_cast<double>(durchlaeufe), benchmark::Counter::kAvgIterations);
    benchmark::DoNotOptimize(a.antworten);
}

void BM_Empfang_Messwerte(benchmark::State& state)
{
    lauf(state, false);
}
void BM_Empfang_Gemischt(benchmark::State& state)
{
    lauf(state, true);
}

} // namespace

// 115 bytes: what the line brings in one 10 ms tick; 4096: the whole buffer.
BENCHMARK(BM_Empfang_Messwerte)->Arg(115)->Arg(4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Empfang_Gemischt)->Arg(115)->Arg(4096)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
