/*
 * Asks for the pixel size of a diagram picture in a modal dialog and writes the picture at that
 * size to a file. The two steps are independent: GroesseWaehlen fills the fields from the live
 * panel and hands back the confirmed size, while BildSpeichern takes its size as an argument and
 * does not read the fields. Panel and diagram are held by reference, so both must outlive the
 * dialog.
 */
#include "diagram/ui/FormBildgroesse.h"

#include "diagram/Diagrammansicht.h"
#include "diagram/render/Plotbild.h"
#include "diagram/ui/Plotpanel.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace qxr::ui {

FormBildgroesse::FormBildgroesse(TPlotPanel& panel, Diagrammansicht& diagramm, QWidget* parent)
    : QDialog(parent), panel_(panel), diagramm_(diagramm)
{
    setObjectName(QStringLiteral("FormBildgroesse"));
    setWindowTitle(QStringLiteral("Bildgroesse"));
    setModal(true);

    auto* spalte = new QVBoxLayout(this);
    auto* felder = new QFormLayout;
    auto feld = [this](const char* name) {
        auto* s = new QSpinBox(this);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(kMin, kMax);
        s->setSuffix(QStringLiteral(" Pixel"));
        return s;
    };
    breite_ = feld("SpinEdit_BildBreite");
    hoehe_ = feld("SpinEdit_BildHoehe");
    felder->addRow(QStringLiteral("Breite:"), breite_);
    felder->addRow(QStringLiteral("Hoehe:"), hoehe_);
    spalte->addLayout(felder);

    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    knoepfe->setObjectName(QStringLiteral("ButtonBox_Bildgroesse"));
    // Fixed captions replace those Qt would supply; the buttons keep their roles, so accepted and
    // rejected still fire.
    knoepfe->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    knoepfe->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("Button_BildOK"));
    knoepfe->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    knoepfe->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("Button_BildAbbrechen"));
    connect(knoepfe, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    spalte->addWidget(knoepfe);
}

std::optional<Diagrammbild::Groesse> FormBildgroesse::GroesseWaehlen()
{
    // The size the page shows it at, whatever was chosen last time.
    breite_->setValue(std::clamp(panel_.width(), kMin, kMax));
    hoehe_->setValue(std::clamp(panel_.height(), kMin, kMax));
    breite_->setFocus();
    breite_->selectAll();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return Groesse{breite_->value(), hoehe_->value()};
}

DateiGeschrieben FormBildgroesse::BildSpeichern(const std::filesystem::path& pfad, Groesse groesse)
{
    // Clamped here as well, since a caller can pass a size that never went through the spin boxes:
    // 20 x 9000 becomes 64 x 8192.
    render::Plotbild bild(std::clamp(groesse.breite, kMin, kMax), std::clamp(groesse.hoehe, kMin, kMax));
    // Font colour and mark fonts belong to the panel's painter, not to its PlotModel, so they are
    // set on the new painter one by one before the diagram is transferred.
    bild.Painter().SetFontColor(panel_.FontColor());
    bild.Painter().SetXMarksFont(panel_.XMarksFont());
    bild.Painter().SetYMarksFont(panel_.YMarksFont());
    diagramm_.AufFlaecheUebertragen(bild);
    return render::BildSpeichern(bild.Painter(), pfad);
}

} // namespace qxr::ui
