#pragma once

#include "terminal/Oberflaeche.h"

#include <QDialog>

class QLabel;
class QTableWidget;

namespace qxr::ui {

// "Unterschiede zur Datei": the parameters whose line in the file holds
// another value than the grid, with their count. Not modal: the user
// looks at the list while working on the page.
class FormUnterschiede : public QDialog, public Unterschiedsfenster {
    Q_OBJECT
public:
    explicit FormUnterschiede(QWidget* parent = nullptr);

    void UnterschiedeZeigen(std::string_view ueberschrift,
                            const std::vector<Parameterunterschied>& unterschiede) override;

private:
    QLabel* ueberschrift_ = nullptr;
    QTableWidget* liste_ = nullptr;
};

} // namespace qxr::ui
