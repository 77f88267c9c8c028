#pragma once

#include <QPlainTextEdit>

namespace qxr {
class Memo;
}

namespace qxr::ui {

// A memo on screen: shows the lines of a core memo and follows its changes.
// When editable, what the user types goes back into the core memo.
class MemoView : public QPlainTextEdit {
    Q_OBJECT
public:
    MemoView(Memo& memo, bool editierbar, QWidget* parent = nullptr);
    ~MemoView() override;

    // Index of the line that holds the text cursor.
    int caretZeile() const;

private:
    void neuAufbauen();
    void zeileAnfuegen(int zeile);
    void zeileErsetzen(int zeile);
    void vomBenutzer();

    Memo& memo_;
    int verbindung_ = 0;
    bool spiegelt_ = false;
};

} // namespace qxr::ui
