/*
 * Lets the user add and remove serial ports on device servers. The rows are only a picture of the
 * Netzplattform's list: a click changes the platform first, then fuellen rebuilds the rows, melden
 * reports the outcome and geaendert_ tells the owner. Each row carries its COM number as the way
 * back to the platform's entry. Refused input returns early and leaves the fields as typed, so
 * they can be corrected. zeigen does not wait for the dialog to close, so the owner learns of
 * changes through geaendert_.
 */
#include "app/FormNetzschnittstellen.h"

#include "app/Netzschnittstellen.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qxr::ui {

// Both callbacks may be empty and are tested before use. offen is asked with a COM number whether
// that port is open; geaendert is called after a successful change.
FormNetzschnittstellen::FormNetzschnittstellen(Netzplattform& netz, std::function<bool(unsigned)> offen,
                                               std::function<void()> geaendert, QWidget* parent)
    : QDialog(parent), netz_(netz), offen_(std::move(offen)), geaendert_(std::move(geaendert))
{
    setObjectName(QStringLiteral("FormNetzschnittstellen"));
    setWindowTitle(QStringLiteral("Netzwerk-Schnittstellen"));
    setModal(true);

    auto* oben =
        new QLabel(QStringLiteral("Serielle Schnittstellen auf Geraeteservern im Netz. Die Liste "
                                  "\"Schnittstelle:\" fuehrt sie nach den eigenen unter ihrer COM-Nummer."),
                   this);
    oben->setWordWrap(true);

    liste_ = new QListWidget(this);
    liste_->setObjectName(QStringLiteral("ListBox_Netzschnittstellen"));
    liste_->setMinimumHeight(110);
    entfernen_ = new QPushButton(QStringLiteral("Entfernen"), this);
    entfernen_->setObjectName(QStringLiteral("Button_Entfernen"));
    connect(entfernen_, &QPushButton::clicked, this, &FormNetzschnittstellen::Button_EntfernenClick);
    connect(liste_, &QListWidget::currentRowChanged, this,
            [this](int zeile) { entfernen_->setEnabled(zeile >= 0); });

    rechner_ = new QLineEdit(this);
    rechner_->setObjectName(QStringLiteral("Edit_Rechner"));
    rechner_->setPlaceholderText(QStringLiteral("Name oder IP-Adresse"));
    port_ = new QLineEdit(this);
    port_->setObjectName(QStringLiteral("Edit_Port"));
    // Five characters are enough for 65535. The field does not check the range or even that digits
    // were typed; the text goes to Netzplattform::adresse as it is.
    port_->setMaxLength(5);
    port_->setPlaceholderText(QStringLiteral("1 bis 65535"));
    protokoll_ = new QComboBox(this);
    protokoll_->setObjectName(QStringLiteral("ComboBox_Protokoll"));
    // The order counts: Button_HinzufuegenClick takes index 0 as RFC 2217 and the other as raw
    // TCP.
    protokoll_->addItems({QStringLiteral("RFC 2217"), QStringLiteral("TCP roh")});
    auto* hinzufuegen = new QPushButton(QStringLiteral("Hinzufuegen"), this);
    hinzufuegen->setObjectName(QStringLiteral("Button_Hinzufuegen"));
    hinzufuegen->setAutoDefault(true);
    // Enter in one of the fields adds the entry. Schliessen gives up its autoDefault below so that
    // it does not take over this role when it has the focus.
    hinzufuegen->setDefault(true);
    connect(hinzufuegen, &QPushButton::clicked, this, &FormNetzschnittstellen::Button_HinzufuegenClick);

    auto* felder = new QFormLayout;
    felder->addRow(QStringLiteral("Rechner:"), rechner_);
    felder->addRow(QStringLiteral("Port:"), port_);
    felder->addRow(QStringLiteral("Protokoll:"), protokoll_);

    hinweis_ = new QLabel(this);
    hinweis_->setObjectName(QStringLiteral("Label_Hinweis"));
    hinweis_->setWordWrap(true);
    // Room for two lines from the start, so that the layout does not jump when a message appears.
    hinweis_->setMinimumHeight(hinweis_->fontMetrics().lineSpacing() * 2);

    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Close, this);
    knoepfe->button(QDialogButtonBox::Close)->setText(QStringLiteral("Schliessen"));
    knoepfe->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("Button_Schliessen"));
    knoepfe->button(QDialogButtonBox::Close)->setAutoDefault(false);
    // The Close button has the reject role, so its click arrives as rejected and not as accepted.
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* listeZeile = new QHBoxLayout;
    listeZeile->addWidget(liste_, 1);
    auto* listeKnoepfe = new QVBoxLayout;
    listeKnoepfe->addWidget(entfernen_);
    listeKnoepfe->addStretch(1);
    listeZeile->addLayout(listeKnoepfe);
    auto* neuZeile = new QHBoxLayout;
    neuZeile->addLayout(felder, 1);
    auto* neuKnoepfe = new QVBoxLayout;
    neuKnoepfe->addStretch(1);
    neuKnoepfe->addWidget(hinzufuegen);
    neuZeile->addLayout(neuKnoepfe);

    auto* spalte = new QVBoxLayout(this);
    spalte->addWidget(oben);
    spalte->addLayout(listeZeile);
    spalte->addLayout(neuZeile);
    spalte->addWidget(hinweis_);
    spalte->addWidget(knoepfe);
    resize(440, 360);
    fuellen();
}

void FormNetzschnittstellen::zeigen()
{
    // The platform's list may have changed since the dialog was last open, so the rows are built
    // again; input and messages from last time go too.
    fuellen();
    rechner_->clear();
    port_->clear();
    protokoll_->setCurrentIndex(0);
    hinweis_->clear();
    show();
    raise();
    activateWindow();
    rechner_->setFocus();
}

void FormNetzschnittstellen::fuellen()
{
    liste_->clear();
    for (const Netzschnittstelle& e : netz_.liste()) {
        auto* zeile = new QListWidgetItem(
            QStringLiteral("COM%1    %2").arg(e.com).arg(QString::fromStdString(e.name)), liste_);
        // The number is kept beside the text, so that removing an entry does not have to take the
        // row's wording apart.
        zeile->setData(Qt::UserRole, e.com);
    }
    // currentRowChanged comes only when the row changes. On the first filling the row is -1 before
    // and after, and without this line the button would stay enabled with nothing selected.
    entfernen_->setEnabled(liste_->currentRow() >= 0);
}

void FormNetzschnittstellen::melden(const QString& text, bool fehler)
{
    // An empty style sheet takes the red of an earlier error away again.
    hinweis_->setStyleSheet(fehler ? QStringLiteral("color: #b00000;") : QString());
    hinweis_->setText(text);
}

void FormNetzschnittstellen::Button_HinzufuegenClick()
{
    std::string fehler;
    const std::string name = Netzplattform::adresse(rechner_->text().trimmed().toStdString(),
                                                    port_->text().trimmed().toStdString(),
                                                    protokoll_->currentIndex() == 0, fehler);
    // An empty name means the input was refused, and fehler then holds the text to show.
    if (name.empty()) {
        melden(QString::fromStdString(fehler), true);
        return;
    }
    // Number 0 stands for "not in the list", so the same address is not entered twice under two
    // COM numbers.
    if (const unsigned da = netz_.nummer(name); da != 0) {
        melden(QStringLiteral("%1 ist schon eingetragen (COM%2).").arg(QString::fromStdString(name)).arg(da),
               true);
        return;
    }
    const unsigned com = netz_.hinzufuegen(name);
    if (com == 0) {
        melden(QStringLiteral("Keine COM-Nummer ist mehr frei."), true);
        return;
    }
    fuellen();
    // Comes after fuellen, because clearing the list there drops the current row.
    liste_->setCurrentRow(liste_->count() - 1);
    // The protocol stays as chosen, which helps when several ports of the same kind are entered in
    // a row.
    rechner_->clear();
    port_->clear();
    melden(QStringLiteral("%1 ist als COM%2 eingetragen.").arg(QString::fromStdString(name)).arg(com), false);
    // Called last, when the platform already holds the entry, so the owner can read the new list
    // from it.
    if (geaendert_)
        geaendert_();
}

void FormNetzschnittstellen::Button_EntfernenClick()
{
    const QListWidgetItem* zeile = liste_->currentItem();
    if (!zeile)
        return;
    const unsigned com = zeile->data(Qt::UserRole).toUInt();
    // An open port is not removed; the user has to choose another one or OFFLINE first, and the
    // entry stays until then.
    if (offen_ && offen_(com)) {
        melden(QStringLiteral("COM%1 ist geoeffnet. Erst eine andere Schnittstelle oder OFFLINE waehlen.")
                   .arg(com),
               true);
        return;
    }
    // If the platform removes nothing, the rows stay as they are and the owner is not told of a
    // change.
    if (!netz_.entfernen(com))
        return;
    fuellen();
    melden(QStringLiteral("COM%1 ist entfernt.").arg(com), false);
    if (geaendert_)
        geaendert_();
}

} // namespace qxr::ui
