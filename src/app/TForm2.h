#pragma once

#include "terminal/Oberflaeche.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace qxr::ui {

// The message and progress window: one non-modal window, always on top,
// reused for every message and every transfer's progress bar.
class TForm2 : public QDialog, public Meldungsfenster {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    void Meldung(std::string_view titel, std::string_view text) override;
    void ProzessMsgIni(std::string_view titel) override;
    void ProzessMsgAkt(int position) override;

    QLabel* StaticText_Info() const { return text_; }
    QProgressBar* ProgressBar1() const { return balken_; }
    QPushButton* Button_OK() const { return ok_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void Button_OKClick();
    bool FormKeyPress(int taste);
    void zeigen();

    QLabel* text_;
    QProgressBar* balken_;
    QPushButton* ok_;
};

} // namespace qxr::ui
