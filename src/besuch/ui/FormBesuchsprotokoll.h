#pragma once

#include <QDialog>
#include <filesystem>

class QLabel;
class QPlainTextEdit;

namespace qxr {
class Memo;
}

namespace qxr::ui {

// The visit log of the device held today (the core's memo), read-only, in
// a window of its own that does not block the main window.
class FormBesuchsprotokoll : public QDialog {
    Q_OBJECT
public:
    explicit FormBesuchsprotokoll(QWidget* parent = nullptr);
    ~FormBesuchsprotokoll() override;

    void Binden(Memo& protokoll);
    void Zeigen(const std::filesystem::path& ordner);
    QPlainTextEdit* Text() const { return text_; }

private:
    void auffrischen();

    Memo* memo_ = nullptr;
    int verbindung_ = 0;
    QLabel* ordner_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
};

} // namespace qxr::ui
