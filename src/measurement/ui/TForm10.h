#pragma once

#include "terminal/Oberflaeche.h"

#include <QDialog>

class QProgressBar;

namespace qxr::ui {

class TForm8;

// "Messwerte aufzeichnen": shown while a recording runs; its bar moves with
// every renewal of the stream, "Beenden" ends the recording.
class TForm10 : public QDialog {
    Q_OBJECT
public:
    explicit TForm10(QWidget* parent = nullptr);

    QProgressBar* ProgressBar1() const { return balken_; }
    void FormActivate();
    // +5; back to 0 once the bar is full.
    void PositionInc();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QProgressBar* balken_;
};

// The recording dialogs as the core asks for them.
class QtAufzeichnungsdialoge : public Aufzeichnungsdialoge {
public:
    QtAufzeichnungsdialoge(TForm8& form8, TForm10& form10) : form8_(form8), form10_(form10) {}

    std::optional<Fahrtenauswahl> FahrtenAufzeichnen() override;
    void MesswerteAufzeichnen() override;
    void PositionInc() override;
    void AufzeichnungBeenden() override;

private:
    TForm8& form8_;
    TForm10& form10_;
};

} // namespace qxr::ui
