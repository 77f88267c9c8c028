/*
 * Shows a modal progress window during a recording and adapts it and the trip selection dialog to
 * the interface the core calls. MesswerteAufzeichnen blocks in exec, whose event loop keeps
 * running, so PositionInc and AufzeichnungBeenden take effect while it waits. It returns once the
 * dialog is closed, by the button or by the core.
 */
#include "measurement/ui/TForm10.h"

#include "measurement/ui/TForm8.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace qxr::ui {

namespace {
constexpr int kSchritt = 5;
constexpr int kMaximum = 100;
} // namespace

TForm10::TForm10(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm10"));
    setWindowTitle(QStringLiteral("Messwerte aufzeichnen"));
    setModal(true);
    auto* spalte = new QVBoxLayout(this);
    balken_ = new QProgressBar(this);
    balken_->setObjectName(QStringLiteral("ProgressBar1"));
    balken_->setRange(0, kMaximum);
    balken_->setTextVisible(false);
    balken_->setMinimumWidth(300);
    spalte->addWidget(balken_);
    auto* reihe = new QHBoxLayout;
    auto* beenden = new QPushButton(QStringLiteral("Beenden"), this);
    beenden->setObjectName(QStringLiteral("Button_Beenden"));
    connect(beenden, &QPushButton::clicked, this, &QDialog::reject);
    reihe->addStretch();
    reihe->addWidget(beenden);
    reihe->addStretch();
    spalte->addLayout(reihe);
}

void TForm10::FormActivate()
{
    balken_->setValue(0);
}

void TForm10::PositionInc()
{
    int p = balken_->value() + kSchritt;
    // From 95 the next step would reach 100 and gives 0 instead, so the bar cycles through 20
    // positions.
    if (p >= balken_->maximum())
        p = 0;
    balken_->setValue(p);
}

void TForm10::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The same dialog object is reused, so each showing has to clear the last position.
    FormActivate();
}

std::optional<Fahrtenauswahl> QtAufzeichnungsdialoge::FahrtenAufzeichnen()
{
    return form8_.Ausfuehren();
}

void QtAufzeichnungsdialoge::MesswerteAufzeichnen()
{
    form10_.exec();
}

void QtAufzeichnungsdialoge::PositionInc()
{
    form10_.PositionInc();
}

void QtAufzeichnungsdialoge::AufzeichnungBeenden()
{
    // Does nothing if the user has already closed the dialog.
    if (form10_.isVisible())
        form10_.reject();
}

} // namespace qxr::ui
