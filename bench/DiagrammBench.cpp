// The page "Diagramm" with a full trip buffer (31999 records): the build of
// the layers (core alone, and the program's plot panel painting offscreen),
// scrolling, X x 2 and a rebuild from the selection panel.
#include "Umrichter.h"
#include "app/Anwendung.h"
#include "diagram/ModellPlot.h"
#include "diagram/ui/Plotpanel.h"
#include "support/Fakes.h"

#include <QApplication>
#include <algorithm>
#include <benchmark/benchmark.h>

using namespace qxr;

namespace {

// The simulator's recorded trip, repeated until the buffer is full.
void pufferFuellen(Terminal& t)
{
    sim::Umrichter umrichter;
    const auto& fahrt = umrichter.fahrt().aufzeichnung();
    Fahrtaufzeichnung& a = t.Aufzeichnung;
    a.PufferLeeren();
    for (int r = 1; r <= Fahrtaufzeichnung::kMesswertMax; ++r) {
        const auto& s = fahrt[static_cast<size_t>(r) % fahrt.size()];
        std::copy(s.begin(), s.end(), a.ZeileAnfuegen().begin());
    }
}

// The core on the bare model: what the rules cost without painting.
void BM_AufbauKern(benchmark::State& state)
{
    test::TerminalUmgebung u;
    test::ModellPlot plot;
    Terminal& t = u.t();
    t.Diagramm.PlotAnbinden(&plot);
    t.Diagramm.Einrichten();
    t.Diagramm.OnResize();
    pufferFuellen(t);
    for (auto _ : state)
        t.Diagramm.Auffrischen();
    state.SetItemsProcessed(state.iterations() * Fahrtaufzeichnung::kMesswertMax);
    state.SetLabel("31999 records, 16 layers, no painting");
    t.Diagramm.PlotAnbinden(nullptr);
}
BENCHMARK(BM_AufbauKern)->Unit(benchmark::kMillisecond);

std::unique_ptr<Plattform> plattform(test::FakeSerialPort& port)
{
    return std::make_unique<test::FakePlattform>(port);
}

// The program's window, its page "Diagramm" shown, the buffer full.
struct Programm {
    test::FakeSerialPort port;
    ui::Anwendung app{plattform(port)};
    Terminal& t = app.kern();
    Programm()
    {
        app.form1().resize(800, 600);
        app.form1().show();
        app.form1().TabControl1ChangeAuto(4);
        pufferFuellen(t);
    }
};

// A recording or fetch ends: emptied, built, scrolled to the end, shown.
void BM_AufbauSeite(benchmark::State& state)
{
    Programm p;
    for (auto _ : state)
        p.t.Aufzeichnung.DiagrammAuffrischen();
    state.SetItemsProcessed(state.iterations() * Fahrtaufzeichnung::kMesswertMax);
    state.SetLabel("31999 records into the plot panel, one screen copy");
}
BENCHMARK(BM_AufbauSeite)->Unit(benchmark::kMillisecond);

// One step of the scroll bar: a full redraw of the visible window.
void BM_Bildlauf(benchmark::State& state)
{
    Programm p;
    p.t.Aufzeichnung.DiagrammAuffrischen();
    Diagrammansicht& d = p.t.Diagramm;
    std::int32_t pos = 0;
    for (auto _ : state) {
        pos = (pos + 997) % d.ScrollBar_Diagramm.Max();
        d.ScrollBar_Diagramm.SetPosition(pos);
        d.ScrollBar_DiagrammChange();
    }
}
BENCHMARK(BM_Bildlauf)->Unit(benchmark::kMillisecond);

// X x 2 on and off again: two redraws.
void BM_X2Umschalten(benchmark::State& state)
{
    Programm p;
    p.t.Aufzeichnung.DiagrammAuffrischen();
    Diagrammansicht& d = p.t.Diagramm;
    for (auto _ : state) {
        d.ToggleBox_DiaX2Change(true);
        d.ToggleBox_DiaX2Change(false);
    }
}
BENCHMARK(BM_X2Umschalten)->Unit(benchmark::kMillisecond);

// "OK" in the selection panel with another optional channel: a rebuild.
void BM_AuswahlNeuaufbau(benchmark::State& state)
{
    Programm p;
    p.t.Aufzeichnung.DiagrammAuffrischen();
    Diagrammansicht& d = p.t.Diagramm;
    int kanal = 0;
    for (auto _ : state) {
        Messwertauswahl w = d.Button_DiaSelClick();
        w.KOpt1 = kanal = kanal % 30 + 1;
        d.Button_DiaSelOKClick(w);
    }
    state.SetLabel("17 layers of 31999 records");
}
BENCHMARK(BM_AuswahlNeuaufbau)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
