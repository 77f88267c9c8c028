#pragma once

#include "terminal/Oberflaeche.h"

#include <QDialog>

class QSpinBox;

namespace qxr {
class Diagrammansicht;
}

namespace qxr::ui {

class TPlotPanel;

// "Bildgroesse" and the picture of the diagram page: the size is asked for
// preset with the page's panel, and the picture drawn offscreen by the
// panel's own painting, as qxr-tool's "trip plot" draws it.
class FormBildgroesse : public QDialog, public Diagrammbild {
    Q_OBJECT
public:
    // Limits of either side, as qxr-tool's --size takes them.
    static constexpr int kMin = 64;
    static constexpr int kMax = 8192;

    FormBildgroesse(TPlotPanel& panel, Diagrammansicht& diagramm, QWidget* parent = nullptr);

    std::optional<Groesse> GroesseWaehlen() override;
    DateiGeschrieben BildSpeichern(const std::filesystem::path& pfad, Groesse groesse) override;

private:
    TPlotPanel& panel_;
    Diagrammansicht& diagramm_;
    QSpinBox* breite_ = nullptr;
    QSpinBox* hoehe_ = nullptr;
};

} // namespace qxr::ui
