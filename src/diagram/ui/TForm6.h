#pragma once

#include "terminal/Oberflaeche.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace qxr::ui {

// "Diagramm-Konfiguration": the diagram's colour scheme and whether the
// digital signals are shown. Escape closes it as "Abbrechen", Enter as
// "OK", whichever of its controls has the focus.
class TForm6 : public QDialog, public Diagrammkonfiguration {
    Q_OBJECT
public:
    explicit TForm6(QWidget* parent = nullptr);

    std::optional<Auswahl> Konfigurieren(const Auswahl& vorgabe) override;

    QGroupBox* Diagrammfarbe = nullptr;
    QRadioButton* FarbigRBtn = nullptr;
    QRadioButton* SwarzWeisRBtn = nullptr;
    QCheckBox* DigSigDarstellen = nullptr;
    QPushButton* Button_ESC = nullptr;
    QPushButton* Button_OK = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // FormKeyPress: true when the key closed the dialog.
    bool FormKeyPress(int taste);
};

} // namespace qxr::ui
