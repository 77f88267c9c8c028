#pragma once

#include "terminal/Oberflaeche.h"

#include <QDialog>

namespace qxr {
class Memo;
}

namespace qxr::ui {

class MemoView;

// The decoded record window, shared by the measurement grid and the event
// log: the core's memo EreignisDekodiert in "Courier New", read-only, no
// word wrap; Esc closes it.
class TForm3 : public QDialog, public Dekodierfenster {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    // Shows the core's memo; once the core exists.
    void Binden(Memo& ereignisDekodiert);
    MemoView* EreignisDekodiert() const { return memo_; }

    // Dekodierfenster: caption, then shown without blocking the main window.
    void On(std::string_view caption) override;

private:
    MemoView* memo_ = nullptr;
};

} // namespace qxr::ui
