/*
 * Lets the user choose between a coloured and a black and white diagram and whether digital
 * signals are drawn. Konfigurieren loads the given choice into the controls, runs the dialog
 * modally and returns the new choice, or nothing on cancel. Escape and Enter are decided in
 * FormKeyPress, reached through the event filter on the controls and through the dialog's own
 * keyPressEvent.
 */
#include "diagram/ui/TForm6.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qxr::ui {

TForm6::TForm6(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm6"));
    setWindowTitle(QStringLiteral("Diagramm-Konfiguration"));
    setFixedSize(322, 239);

    Diagrammfarbe = new QGroupBox(QStringLiteral("Diagrammfarben"), this);
    Diagrammfarbe->setObjectName(QStringLiteral("Diagrammfarbe"));
    Diagrammfarbe->setGeometry(48, 15, 224, 96);
    auto* spalte = new QVBoxLayout(Diagrammfarbe);
    // Both radio buttons share the group box as parent, which makes them exclusive: checking one
    // unchecks the other.
    FarbigRBtn = new QRadioButton(QStringLiteral("farbig"), Diagrammfarbe);
    FarbigRBtn->setObjectName(QStringLiteral("FarbigRBtn"));
    SwarzWeisRBtn = new QRadioButton(QStringLiteral("schwarz / weiß"), Diagrammfarbe);
    SwarzWeisRBtn->setObjectName(QStringLiteral("SwarzWeisRBtn"));
    spalte->addWidget(FarbigRBtn);
    spalte->addWidget(SwarzWeisRBtn);
    FarbigRBtn->setChecked(true);

    DigSigDarstellen = new QCheckBox(QStringLiteral("Digitale Signale darstellen"), this);
    DigSigDarstellen->setObjectName(QStringLiteral("DigSigDarstellen"));
    DigSigDarstellen->move(59, 144);
    DigSigDarstellen->adjustSize();
    DigSigDarstellen->setChecked(true);

    Button_ESC = new QPushButton(QStringLiteral("Abbrechen"), this);
    Button_ESC->setObjectName(QStringLiteral("Button_ESC"));
    Button_ESC->setGeometry(32, 200, 103, 28);
    Button_ESC->setAutoDefault(false);
    connect(Button_ESC, &QPushButton::clicked, this, &QDialog::reject);
    Button_OK = new QPushButton(QStringLiteral("OK"), this);
    Button_OK->setObjectName(QStringLiteral("Button_OK"));
    Button_OK->setGeometry(184, 200, 103, 28);
    Button_OK->setDefault(true);
    connect(Button_OK, &QPushButton::clicked, this, &QDialog::accept);

    // Key presses go to the focused control first; with the filter in place, Enter confirms the
    // dialog even while Button_ESC has the focus.
    for (QWidget* w :
         std::initializer_list<QWidget*>{Button_ESC, Button_OK, FarbigRBtn, SwarzWeisRBtn, DigSigDarstellen})
        w->installEventFilter(this);
}

std::optional<Diagrammkonfiguration::Auswahl> TForm6::Konfigurieren(const Auswahl& vorgabe)
{
    (vorgabe.farbig ? FarbigRBtn : SwarzWeisRBtn)->setChecked(true);
    // Set on every call, so edits from a cancelled run do not carry over. With farbig false and
    // digitaleSignale true, SwarzWeisRBtn and the box are checked, and OK without changes returns
    // the same pair.
    DigSigDarstellen->setChecked(vorgabe.digitaleSignale);
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return Auswahl{FarbigRBtn->isChecked(), DigSigDarstellen->isChecked()};
}

bool TForm6::FormKeyPress(int taste)
{
    // The result tells both callers whether the key was used up; other keys keep their usual
    // handling.
    switch (taste) {
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        return true;
    default:
        return false;
    }
}

bool TForm6::eventFilter(QObject* o, QEvent* e)
{
    // The type test comes first because it is what makes the cast valid. Returning true stops the
    // event, so the control never sees the key and the dialog is not closed twice.
    if (e->type() == QEvent::KeyPress && FormKeyPress(static_cast<QKeyEvent*>(e)->key()))
        return true;
    return QDialog::eventFilter(o, e);
}

void TForm6::keyPressEvent(QKeyEvent* e)
{
    if (!FormKeyPress(e->key()))
        QDialog::keyPressEvent(e);
}

} // namespace qxr::ui
