#pragma once

#include <vector>

namespace qxr {
class Terminal;
}

namespace qxr::ui {

// One item of the main menu: its menu, component name, caption, shortcut,
// whether a separator line comes before it, and the core handler it runs.
struct MenueEintrag {
    const char* menue; // caption of the top-level menu
    const char* name;  // component name (objectName)
    const char* titel; // caption, UTF-8
    const char* taste; // shortcut in QKeySequence form, "" for none
    bool trenner;
    void (Terminal::*handler)(); // null: no handler
};

struct Hauptmenue {
    const char* titel;
    const char* name;
};

const std::vector<Hauptmenue>& hauptmenues();
const std::vector<MenueEintrag>& menueTabelle();

} // namespace qxr::ui
