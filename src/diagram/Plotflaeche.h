#pragma once

#include "diagram/PlotModel.h"

#include <cstdint>

namespace qxr {

// The plot panel as the diagram view drives it: its model (settings and
// layers, changed directly; nothing redraws until Paint) and the operations
// that draw. The Qt panel implements it; tests use the bare model.
class Plotflaeche {
public:
    virtual ~Plotflaeche() = default;
    virtual PlotModel& Modell() = 0;
    // Stores the value and draws it at once (unless locked, also on screen).
    virtual void AddValue(std::int16_t value, int layer) = 0;
    // Empties every layer and redraws.
    virtual void ClearData() = 0;
    // True: drawing stays off the screen; false: the picture is shown now.
    virtual void SetLock(bool locked) = 0;
    // Full redraw from the state, then onto the screen.
    virtual void Paint() = 0;
    // The panel's width in pixels as it stands now.
    virtual std::int32_t Breite() const = 0;
};

} // namespace qxr
