/*
 * Shows the differences between grid and file in a window with a headline, a read-only table and a
 * close button. The constructor builds the widgets once, with no rows; each call of
 * UnterschiedeZeigen then replaces headline and rows and brings the window up. Texts arrive in
 * code page 1252 and pass through text() before a widget gets them.
 */
#include "parameters/ui/FormUnterschiede.h"

#include "conversion/Zeichensatz.h"
#include "widgets/Schriften.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qxr::ui {

namespace {

constexpr int kSchrift = 15;
constexpr QSize kGroesse(640, 360);

// fromStdString expects UTF-8, so umlauts passed on unconverted would come out wrong.
QString text(std::string_view cp1252)
{
    return QString::fromStdString(cp1252NachUtf8(cp1252));
}

// The values are column indexes and have to keep the order of the header labels; kSpalten comes
// last and so is their count.
enum Spalte { kNr, kName, kGeraet, kDatei, kEinheit, kSpalten };

} // namespace

FormUnterschiede::FormUnterschiede(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormUnterschiede"));
    setWindowTitle(QStringLiteral("Unterschiede zur Datei"));
    // The rest of the program stays usable while the list is open.
    setModal(false);
    resize(kGroesse);

    auto* spalte = new QVBoxLayout(this);
    ueberschrift_ = new QLabel(this);
    ueberschrift_->setObjectName(QStringLiteral("Label_Unterschiede"));
    QFont fett = ueberschrift_->font();
    fett.setBold(true);
    ueberschrift_->setFont(fett);
    spalte->addWidget(ueberschrift_);

    liste_ = new QTableWidget(0, kSpalten, this);
    liste_->setObjectName(QStringLiteral("StringGrid_Unterschiede"));
    liste_->setHorizontalHeaderLabels({QStringLiteral("Nr."), QStringLiteral("Bezeichnung"),
                                       QStringLiteral("Wert im Umrichter"),
                                       QStringLiteral("Wert in der Datei"), QStringLiteral("Einheit")});
    liste_->setFont(festbreit(kSchrift));
    liste_->verticalHeader()->hide();
    liste_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    liste_->setSelectionBehavior(QAbstractItemView::SelectRows);
    liste_->horizontalHeader()->setStretchLastSection(true);
    spalte->addWidget(liste_);

    // Made without a parent; addLayout below hands it to the outer layout.
    auto* knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    auto* schliessen = new QPushButton(QStringLiteral("Schliessen"), this);
    schliessen->setObjectName(QStringLiteral("Button_UnterschiedeSchliessen"));
    // Closing only hides the dialog, as WA_DeleteOnClose is not set here, so it can be filled and
    // shown again.
    connect(schliessen, &QPushButton::clicked, this, &QDialog::close);
    knoepfe->addWidget(schliessen);
    spalte->addLayout(knoepfe);
}

void FormUnterschiede::UnterschiedeZeigen(std::string_view ueberschrift,
                                          const std::vector<Parameterunterschied>& unterschiede)
{
    ueberschrift_->setText(text(ueberschrift));
    // Has to come before the cells, since setItem needs an existing row. It also drops the surplus
    // rows of a longer earlier list.
    liste_->setRowCount(static_cast<int>(unterschiede.size()));
    for (int z = 0; z < static_cast<int>(unterschiede.size()); ++z) {
        const Parameterunterschied& u = unterschiede[static_cast<size_t>(z)];
        auto zelle = [&](int s, const QString& t, Qt::Alignment ausrichtung = Qt::AlignLeft) {
            auto* item = new QTableWidgetItem(t);
            item->setTextAlignment(ausrichtung | Qt::AlignVCenter);
            // The table takes ownership of the item and deletes the one that was in the cell
            // before.
            liste_->setItem(z, s, item);
        };
        zelle(kNr, QString::number(u.nummer), Qt::AlignRight);
        zelle(kName, text(u.name));
        zelle(kGeraet, text(u.wertGeraet), Qt::AlignRight);
        zelle(kDatei, text(u.wertDatei), Qt::AlignRight);
        zelle(kEinheit, text(u.einheit));
    }
    liste_->resizeColumnsToContents();
    // With no differences the headline stands alone, without an empty table under it.
    liste_->setVisible(!unterschiede.empty());
    show();
    // show() alone would leave a window that is already open behind the others.
    raise();
    activateWindow();
}

} // namespace qxr::ui
