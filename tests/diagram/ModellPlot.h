#pragma once

#include "diagram/Plotflaeche.h"

namespace qxr::test {

// The plot panel without painting: the real model, laid out with fixed
// text metrics on every redraw, and counters of what was asked to draw.
class ModellPlot : public Plotflaeche {
public:
    // 786 pixels: a plot area 658 wide (left margin 120, right 8).
    explicit ModellPlot(std::int32_t breite = 786, std::int32_t hoehe = 343)
    {
        modell.SetSize(breite, hoehe);
    }

    PlotModel& Modell() override { return modell; }
    void AddValue(std::int16_t value, int layer) override
    {
        modell.AddValue(value, layer);
        if (!modell.Locked())
            ++bildschirm;
    }
    void ClearData() override
    {
        modell.ClearData();
        ++geleert;
        Paint();
    }
    void SetLock(bool locked) override
    {
        modell.SetLocked(locked);
        if (!locked)
            ++bildschirm;
    }
    void Paint() override
    {
        modell.Layout(masse);
        ++redraws;
        if (!modell.Locked())
            ++bildschirm;
    }
    std::int32_t Breite() const override { return modell.Width(); }

    // Records of the trip in the visible window: the first and the last.
    std::int32_t ersterSichtbarer() const { return modell.GetXOffset() + 1; }
    std::int32_t letzterSichtbarer(int layer = 0) const
    {
        return modell.GetXOffset() + modell.ReplayCount(layer) - 1;
    }

    PlotModel modell;
    int redraws = 0;
    int geleert = 0;
    int bildschirm = 0; // copies onto the screen

private:
    struct Masse : TextMeasure {
        int TextWidth(PlotFont, std::string_view t) const override { return 7 * static_cast<int>(t.size()); }
        int TextHeight(PlotFont, std::string_view) const override { return 13; }
    } masse;
};

} // namespace qxr::test
