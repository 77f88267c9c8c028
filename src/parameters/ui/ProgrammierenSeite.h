#pragma once

#include "stores/StringGrid.h"

#include <QObject>
#include <QPointer>
#include <array>

class QTabBar;
class QWidget;

namespace qxr {
class StringGridView;
class Terminal;
} // namespace qxr

namespace qxr::ui {

class Fensterteile;

// The 'Programmieren' page: below TabControl_Prg, GroupBox_Prg holds one
// group box per tab with the controls it was designed with. They are not
// connected to the parameter set; the grid StringGrid_PSel hands its
// editing to the handlers of StringGrid_Par, which act on StringGrid_Par
// and its current cell.
class ProgrammierenSeite : public QObject {
    Q_OBJECT
public:
    static constexpr int kSeiten = 7;

    ProgrammierenSeite(Fensterteile& fenster, Terminal& kern);
    ~ProgrammierenSeite() override;

    // Page whose group box is shown; 0 at start.
    int PrgSeite = 0;
    // The tab changed: the group box of the page left and GroupBox_System
    // go, the new page's group box comes.
    void TabControl_PrgChange();
    void TabControl_PrgChangeAuto(int seite);

    // The group box that belongs to a tab.
    QWidget* gruppe(int seite) const;

protected:
    bool eventFilter(QObject* objekt, QEvent* e) override;

private:
    void gruppenErzeugen(Terminal& kern, Fensterteile& fenster);
    void gruppenAnpassen();

    QTabBar* tab_ = nullptr;
    QWidget* prg_ = nullptr;
    QWidget* prgClient_ = nullptr; // GroupBox_Prg's client area
    std::array<QWidget*, kSeiten> gruppen_{};
    std::array<QWidget*, kSeiten> clients_{}; // the group boxes' client areas
    QWidget* system_ = nullptr;
    // The cells of StringGrid_PSel: its own, nobody reads them.
    StringGrid psel_;
    QPointer<StringGridView> pselView_;
};

// Builds the page inside the window's GroupBox_Prg.
ProgrammierenSeite* ProgrammierenSeiteEinrichten(Fensterteile& fenster, Terminal& kern);

} // namespace qxr::ui
