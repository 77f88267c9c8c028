#pragma once

#include "terminal/Oberflaeche.h"

#include <QDialog>
#include <optional>

class QLineEdit;
class QRadioButton;

namespace qxr::ui {

// "Fahrten aufzeichnen": which trips automatic recording keeps and the
// folder their files go to. The choices stay for the next use.
class TForm8 : public QDialog {
    Q_OBJECT
public:
    explicit TForm8(QWidget* parent = nullptr);

    // Modal; the settings on "Starten", nothing on "Abbrechen".
    std::optional<Fahrtenauswahl> Ausfuehren();

    QRadioButton* AlleFahrten() const { return alle_; }
    QRadioButton* FehlerFahrten() const { return fehler_; }
    QLineEdit* Directory_Messwert() const { return verzeichnis_; }

private:
    void verzeichnisWaehlen();

    QRadioButton* alle_;
    QRadioButton* fehler_;
    QLineEdit* verzeichnis_;
};

} // namespace qxr::ui
