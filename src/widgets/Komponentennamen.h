#pragma once

class QWidget;

namespace qxr::ui {

// Qt 6.4 does not publish objectName over AT-SPI: every named widget of the
// window also gets its name as accessible description, so screen readers
// and GUI test tools find each control by its component name. Run it once
// a window is built.
void komponentennamenVeroeffentlichen(QWidget* fenster);

} // namespace qxr::ui
