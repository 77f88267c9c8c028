#pragma once

#include <QFont>

namespace qxr::ui {

// The window's fonts name "Courier New" and "Bitstream Vera Serif"; where
// they are missing, Qt is told their metric-compatible twins.
void schriftErsatzEinrichten();

// A font of the given family whose characters are hoehe pixels high.
QFont schrift(const QString& familie, int hoehe, bool fett = false);
QFont festbreit(int hoehe, bool fett = false);

} // namespace qxr::ui
