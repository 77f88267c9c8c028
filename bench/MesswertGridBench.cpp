// Rebuilding the measurement grid from a full trip buffer (31999 rows) and
// loading and saving a full trip file: how long the window stands still.
// The core alone, and with the Qt view the program shows (StringGrid_Mess),
// offscreen. bench_programm measures the same in the whole program.
#include "measurement/ui/MesswerteSeite.h"
#include "platform/VirtualClock.h"
#include "terminal/Terminal.h"
#include "widgets/StringGridView.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <random>

using namespace qxr;

namespace {

struct StillesFenster : Meldungsfenster, Hauptfenster {
    void Meldung(std::string_view, std::string_view) override {}
    void ProzessMsgIni(std::string_view) override {}
    void ProzessMsgAkt(int) override {}
    void TabControl1ChangeAuto(int) override {}
    void MenuInitFreigeben(bool) override {}
    void SetCaption(std::string_view) override {}
    // Page 3 counts as the page in front throughout, since TabControl1ChangeAuto changes nothing
    // here.
    int TabIndex() const override { return 3; }
};

// Refuses to open and never has bytes waiting, so no serial traffic mixes with the grid and file
// work being timed.
struct OhnePort : SerialPort {
    bool open(const std::string&) override { return false; }
    bool isOpen() const override { return false; }
    bool configure(uint32_t) override { return false; }
    bool write(const uint8_t*, size_t) override { return false; }
    uint32_t clearErrors(size_t& wartend) override
    {
        wartend = 0;
        return 0;
    }
    long read(uint8_t*, size_t) override { return 0; }
    void close() override {}
};

struct BenchPlattform : Plattform {
    OhnePort port_;
    MemoryRegistry reg;
    bool osVersion(OsVersion& v) override
    {
        v = {6, 1, 0, 2, "bench"};
        return true;
    }
    bool deviceMapOnly() const override { return true; }
    const Registry& registry() override { return reg; }
    std::string portDevice(unsigned) override { return {}; }
    SerialPort& port() override { return port_; }
    std::unique_ptr<SerialPort> newPort() override { return std::make_unique<OhnePort>(); }
};

struct OhneWaechter : Empfangswaechter {
    void an(SerialPort&, std::function<void()>) override {}
    void aus() override {}
};

// Answers both dialogs at once with the same path, so loading reads the very file that saving
// wrote and no time goes into waiting for a user.
struct EineDatei : Dateidialoge {
    std::filesystem::path pfad;
    std::optional<std::filesystem::path> DateiOeffnen(std::string_view, std::string_view, std::string_view,
                                                      std::string_view) override
    {
        return pfad;
    }
    std::optional<std::filesystem::path> DateiSpeichern(std::string_view, std::string_view, std::string_view,
                                                        std::string_view) override
    {
        return pfad;
    }
};

// A terminal core with a full buffer of trip-like values; with the views
// of the program when asked for.
struct Aufbau {
    VirtualClock uhr;
    StillesFenster fenster;
    BenchPlattform plattform;
    OhneWaechter waechter;
    EineDatei datei;
    Umgebung umgebung{uhr, fenster, fenster, plattform, waechter, &datei};
    Terminal t{umgebung};
    std::vector<MesswertSatz> anderer; // a second full buffer, other values
    // Declared after the terminal whose grid it shows, so it is also destroyed before it.
    std::unique_ptr<QWidget> fenster_;

    explicit Aufbau(bool mitAnsicht)
    {
        t.FormCreate();
        // The fixed seed gives the same values on every run, which keeps timings comparable.
        std::mt19937 z(1);
        auto fuellen = [&](std::vector<MesswertSatz>& p) {
            // Starts at 1 and leaves record 0 as it was; the records written get values from 0 to
            // 3999.
            for (size_t r = 1; r < p.size(); ++r)
                for (auto& w : p[r])
                    w = static_cast<uint16_t>(z() % 4000);
        };
        fuellen(t.Aufzeichnung.MesswertPuffer);
        // The copy gives the second buffer its size and its record 0; the fill after it draws the
        // generator's next numbers, so the other records differ.
        anderer = t.Aufzeichnung.MesswertPuffer;
        fuellen(anderer);
        // The records were written straight into the buffer, so the count has to be set by hand.
        t.Aufzeichnung.MesswertAnzahl = Fahrtaufzeichnung::kMesswertMax;
        // The name takes the generator's next number, so it too repeats from run to run; the
        // destructor removes the file.
        datei.pfad = std::filesystem::temp_directory_path() / ("qxr-bench-" + std::to_string(z()) + ".qxw");
        if (mitAnsicht) {
            fenster_ = std::make_unique<QWidget>();
            fenster_->resize(800, 551);
            StringGridView* grid = StringGrid_MessErstellen(t.Messwerte, fenster_.get());
            grid->setGeometry(8, 184, 783, 359);
            fenster_->show();
            // Lets the window's first showing and painting happen here, before the timed loop
            // starts.
            QApplication::processEvents();
        }
    }
    ~Aufbau()
    {
        // The view goes while the terminal it was built on still exists.
        fenster_.reset();
        std::error_code e;
        // The error_code form does not throw when there is no file, as after gridFuellen, which
        // saves nothing.
        std::filesystem::remove(datei.pfad, e);
    }
    // Until the window has drawn what changed.
    void zeichnen()
    {
        if (!fenster_)
            return;
        QApplication::processEvents();
        // repaint draws at once, where update would only queue it, so the painting falls inside
        // the timed iteration.
        fenster_->repaint();
    }
};

void gridFuellen(benchmark::State& state)
{
    Aufbau a(state.range(0) != 0);
    // The swap exchanges only the vectors' storage and copies no records, so it adds next to
    // nothing to the time of the fill.
    for (auto _ : state) {
        // Every cell gets a new text each time.
        std::swap(a.t.Aufzeichnung.MesswertPuffer, a.anderer);
        a.t.Messwerte.MesswertGridFuellen();
        a.zeichnen();
    }
    state.SetLabel(state.range(0) ? "mit Ansicht" : "Kern");
}
// Argument 0 runs the core alone and 1 adds the view. Real time is measured because the wait at
// the window counts, not just the CPU time.
BENCHMARK(gridFuellen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void dateiSpeichern(benchmark::State& state)
{
    Aufbau a(state.range(0) != 0);
    for (auto _ : state) {
        // Each iteration writes to the same path, so from the second one on the file is already
        // there.
        a.t.Fahrtdateien.MenuItem_MesswerteSpeichernClick();
        a.zeichnen();
    }
    state.SetLabel(state.range(0) ? "mit Ansicht" : "Kern");
}
BENCHMARK(dateiSpeichern)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void dateiLaden(benchmark::State& state)
{
    Aufbau a(state.range(0) != 0);
    // Saves once outside the timed loop, so that there is a file to load; each iteration then
    // reads the same records.
    a.t.Fahrtdateien.MenuItem_MesswerteSpeichernClick();
    for (auto _ : state) {
        a.t.Fahrtdateien.MenuItem_MesswerteLadenClick();
        a.zeichnen();
    }
    state.SetLabel(state.range(0) ? "mit Ansicht" : "Kern");
}
BENCHMARK(dateiLaden)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin while it is constructed. The
    // application object must in turn exist before an Aufbau creates a widget.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
