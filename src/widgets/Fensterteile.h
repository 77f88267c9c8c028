#pragma once

class QWidget;

namespace qxr::ui {

// What the main window hands the pages it holds: the controls it made for
// them, by component name. Pages know the window only through this, so
// they sit a floor below it, as the core reaches the windows only through
// Oberflaeche.h.
class Fensterteile {
public:
    virtual ~Fensterteile() = default;
    // The window's control of that component name; nullptr if it has none.
    virtual QWidget* control(const char* name) const = 0;
};

} // namespace qxr::ui
