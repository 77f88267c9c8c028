// Painting the plot panel offscreen: a trip of 20 full layers filled into
// the panel, a full redraw of them, and one sample added on its own.
#include "diagram/ui/Plotpanel.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

using namespace qxr;
using qxr::ui::TPlotPanel;

namespace {

// The diagram page's set-up: the plot area is 656 x 312 pixels, Y over the
// whole 16-bit range, ten line layers and ten bit layers.
std::unique_ptr<TPlotPanel> diagramm(int breite = 784, int hoehe = 343)
{
    auto p = std::make_unique<TPlotPanel>();
    p->resize(breite, hoehe);
    p->SetMargin(8);
    p->SetBackColor(0x000000);
    p->SetGridColor(0x808080);
    p->SetXMarks(true);
    p->SetYMarks(true);
    p->SetXMax((breite - 128) * 20);
    p->SetXInterval(p->XMax());
    p->SetYMax(32767);
    p->SetYMin(-32768);
    p->SetYInterval(33768);
    for (int l = 0; l < kPlotLayers; ++l) {
        const bool bit = l >= 10;
        p->SetLayer(l, bit ? pmBit : pmLine, l == 4 ? 2 : 1, 0x00FFFF ^ (l * 0x0B0B0B));
        p->SetLayerFactor(l, bit ? 1 : 10);
        p->SetLayerLevel(l, static_cast<std::int16_t>(26014 - l * 3276));
        p->SetLayerName(l, QStringLiteral("Kanal %1").arg(l));
    }
    return p;
}

// A value that moves over the curve's whole height and a bit that switches.
std::int16_t wert(int r, int layer)
{
    if (layer >= 10)
        return static_cast<std::int16_t>((r / (17 + layer)) & 1);
    return static_cast<std::int16_t>(3000 * std::sin(r / (20.0 + layer)));
}

void fuellen(TPlotPanel& p)
{
    p.ClearData();
    p.SetLock(true);
    for (int r = 1; r <= kPlotMaxSamples; ++r)
        for (int l = 0; l < kPlotLayers; ++l)
            p.AddValue(wert(r, l), l);
    p.SetLock(false);
}

// The host's fill: locked, every sample of every layer, one screen copy.
void BM_Fuellen20Ebenen(benchmark::State& state)
{
    auto p = diagramm();
    for (auto _ : state)
        fuellen(*p);
    state.SetItemsProcessed(state.iterations() * kPlotLayers * kPlotMaxSamples);
    state.SetLabel("20 x 32000 samples");
}
BENCHMARK(BM_Fuellen20Ebenen)->Unit(benchmark::kMillisecond);

// Scrolling: a full redraw of 20 full layers from an offset; without
// samples, what frame, grid, marks and legend cost alone.
void BM_Neuzeichnen20Ebenen(benchmark::State& state)
{
    auto p = diagramm(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (state.range(2))
        fuellen(*p);
    std::int32_t offset = 0;
    for (auto _ : state) {
        offset = (offset + 997) % 30000;
        p->SetXOffset(offset);
        p->Paint();
    }
    state.SetLabel(std::to_string(p->Model().PlotWidth()) + " px wide" +
                   (state.range(2) ? "" : ", no samples"));
}
BENCHMARK(BM_Neuzeichnen20Ebenen)
    ->Args({784, 343, 1})
    ->Args({784, 343, 0})
    ->Args({1920, 1000, 1})
    ->Args({1920, 1000, 0})
    ->Unit(benchmark::kMillisecond);

// One sample unlocked: a segment, PlotRect to the picture, InnerRect to the
// screen.
void BM_EinWertUngesperrt(benchmark::State& state)
{
    auto p = diagramm();
    int r = 0;
    for (auto _ : state) {
        if (p->Model().Count(0) == kPlotMaxSamples)
            p->ClearData();
        p->AddValue(wert(++r, 0), 0);
    }
}
BENCHMARK(BM_EinWertUngesperrt)->Unit(benchmark::kMicrosecond);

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
