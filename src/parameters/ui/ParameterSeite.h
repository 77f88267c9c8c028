#pragma once

namespace qxr {
class Terminal;
}

namespace qxr::ui {

class Fensterteile;

// Binds the views of the 'Parameter' page to the core: a double click or
// the blank key in the memo Parameter2 toggles the mark of the caret's line
// (the caret stays where it is), and the grid StringGrid_Par hands its
// editor's opening, keys and end to the value editing.
void ParameterSeiteEinrichten(Fensterteile& fenster, Terminal& kern);

} // namespace qxr::ui
