#pragma once

#include "terminal/Oberflaeche.h"
#include "widgets/Fensterteile.h"

#include <QMainWindow>
#include <array>
#include <vector>

class QAbstractButton;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QTabBar;
class QWidget;

namespace qxr {
class Terminal;
}

namespace qxr::ui {

class MemoView;

// The main window: menu bar, port box, the tab bar with its eight pages and
// the diagram controls. It shows the core's state and forwards every user
// action to the core handler of the same name.
class TForm1 : public QMainWindow, public Hauptfenster, public Fensterteile {
    Q_OBJECT
public:
    static constexpr int kSeiten = 8;
    static constexpr int kSeiteDiagramm = 4;

    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Binds the window to the core and runs the start-up.
    void FormCreate(Terminal& kern);

    // Hauptfenster
    void TabControl1ChangeAuto(int seite) override;
    void MenuInitFreigeben(bool frei) override;
    void SetCaption(std::string_view text) override;
    int TabIndex() const override;

    void TabControl1Change();
    void SplitterParSet(int x);
    void SplitterParMoved();
    void MenuItemBeendenClick();

    int AktiverReiter() const { return aktiverReiter_; }
    int SplitPosition() const { return splitPosition_; }
    QTabBar* TabControl1() const { return tabControl1_; }
    // The controls page n shows.
    const std::vector<QWidget*>& seitenControls(int seite) const;

    // Fensterteile: widgets the main window hands to the feature pages (by
    // component name they are also found with findChild).
    QWidget* control(const char* name) const override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // A control anchored to the window's edges: its designed rectangle
    // and which edges it follows when the window grows or shrinks.
    struct Verankert {
        QWidget* w;
        QRect entwurf;
        bool breiteFolgt;
        bool hoeheFolgt;
        bool untenFolgt;
    };

    void komponentenErzeugen();
    void menueErzeugen();
    void seitenFestlegen();
    void OnResize();
    QWidget* seitenflaeche(QWidget* w, const char* name, int links);
    void verankern(QWidget* w, bool breiteFolgt, bool hoeheFolgt, bool untenFolgt = false);

    Terminal* kern_ = nullptr;
    QWidget* client_ = nullptr;
    QTabBar* tabControl1_ = nullptr;
    QComboBox* comboBoxPort_ = nullptr;
    QMenu* menuInit_ = nullptr;
    std::array<std::vector<QWidget*>, kSeiten> seiten_;
    std::vector<Verankert> anker_;
    std::vector<MemoView*> memos_;
    int aktiverReiter_ = 0;
    int splitPosition_ = 0;
    int comboVerbindung_ = 0;
};

} // namespace qxr::ui
