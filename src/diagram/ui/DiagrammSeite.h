#pragma once

namespace qxr {
class Terminal;
}

namespace qxr::ui {

class Fensterteile;

// Page "Diagramm": sets the plot panel "Diagramm" up from the core, fills
// Panel_DiaSel with its controls and wires the diagram controls of the main
// window (ScrollBar_Diagramm, ToggleBox_DiaX2, Button_DiaSel) to the core.
void DiagrammSeiteEinrichten(Fensterteile& form, Terminal& kern);

// The diagram's share of the main window's OnResize, after the controls
// have followed the window.
void DiagrammSeiteOnResize(Fensterteile& form);

} // namespace qxr::ui
