#pragma once

#include "terminal/Oberflaeche.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qxr::ui {

// The modal dialog "Geraetedaten" in which the user enters one device text:
// the label names the text, the edit holds at most 16 characters. Enter
// closes it with OK, Esc cancels. Texts cross here between the core's
// Windows-1252 bytes and Qt's strings.
class TForm4 : public QDialog, public Texteingabe {
    Q_OBJECT
public:
    static constexpr int kTextLaenge = 16;

    explicit TForm4(QWidget* parent = nullptr);

    // Texteingabe
    Ergebnis TextEingeben(std::string_view beschriftung, std::string_view vorschlag) override;

    QLabel* EEWrAktText() const { return label_; }
    QLineEdit* EditButton_EEPROM() const { return edit_; }
    QPushButton* Button_OK() const { return ok_; }
    QPushButton* Button_Abbrechen() const { return abbrechen_; }

    // Where the first character without a Windows-1252 byte stands in text
    // (UTF-16 index), -1 when every character has one.
    static int ohneByte(const QString& text);

public slots:
    // Refuses a text the inverter cannot hold, rather than store '?' for
    // the characters it has no byte for.
    void accept() override;

private:
    QLabel* label_;
    QLineEdit* edit_;
    QPushButton* ok_;
    QPushButton* abbrechen_;
};

} // namespace qxr::ui
