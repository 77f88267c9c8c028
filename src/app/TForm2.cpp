/*
 * Shows either a text message or a progress bar in one window. The label and the bar cover the
 * same area, so the two entry points Meldung and ProzessMsgIni each hide one and show the other
 * before zeigen() brings the window to the front. ProzessMsgAkt only moves the bar and relies on
 * an earlier ProzessMsgIni to have made it visible. Closing by button or key just hides the
 * window, and the next message uses the same widgets again.
 */
#include "app/TForm2.h"

#include "conversion/Zeichensatz.h"
#include "widgets/Schriften.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace qxr::ui {
namespace {

QString text(std::string_view bytes)
{
    return QString::fromStdString(cp1252NachUtf8(bytes));
}

// Height 18 as designed, smaller for a text that would not fit the field
// at that size (a long host name of a device server is one long word).
void schriftAnpassen(QLabel& feld)
{
    QFont f = feld.font();
    for (int px = 18; px >= 10; --px) {
        f.setPixelSize(px);
        feld.setFont(f);
        const QFontMetrics fm(f);
        // Word wrap does not break inside a word, so the height alone would accept a text whose
        // longest word is cut off. If nothing fits, the field keeps the last size tried, 10.
        bool passt = feld.heightForWidth(feld.width()) <= feld.height();
        for (const QString& wort : feld.text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            passt = passt && fm.horizontalAdvance(wort) <= feld.width();
        if (passt)
            return;
    }
}

} // namespace

TForm2::TForm2(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TForm2"));
    setModal(false);
    setFixedSize(393, 154);
    move(198, 207);

    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("StaticText_Info"));
    text_->setGeometry(41, 24, 305, 88);
    text_->setAlignment(Qt::AlignCenter);
    text_->setWordWrap(true);
    QFont f = font();
    f.setPixelSize(18);
    text_->setFont(f);

    balken_ = new QProgressBar(this);
    balken_->setObjectName(QStringLiteral("ProgressBar1"));
    balken_->setGeometry(41, 40, 303, 30);
    balken_->setRange(0, 128);
    balken_->setValue(0);
    balken_->hide();

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("Button_OK"));
    ok_->setGeometry(152, 120, 103, 28);
    ok_->setFont(festbreit(27));
    ok_->setAutoDefault(false);
    ok_->installEventFilter(this);
    connect(ok_, &QPushButton::clicked, this, &TForm2::Button_OKClick);
}

void TForm2::Meldung(std::string_view titel, std::string_view meldung)
{
    setWindowTitle(text(titel));
    text_->setText(text(meldung));
    // Needs the new text already set, and starts at 18 each time, so a short message after a long
    // one is large again.
    schriftAnpassen(*text_);
    balken_->hide();
    text_->show();
    zeigen();
}

void TForm2::ProzessMsgIni(std::string_view titel)
{
    setWindowTitle(text(titel));
    balken_->setValue(0);
    text_->hide();
    balken_->show();
    zeigen();
}

void TForm2::ProzessMsgAkt(int position)
{
    // QProgressBar ignores a value outside its range; clamped, a position of 200 shows as 128
    // instead of leaving the bar where it was.
    balken_->setValue(std::clamp(position, balken_->minimum(), balken_->maximum()));
}

void TForm2::zeigen()
{
    show();
    raise();
    activateWindow();
}

void TForm2::Button_OKClick()
{
    hide();
}

// True means the key is used up; false lets, for example, the space bar still press the button.
bool TForm2::FormKeyPress(int taste)
{
    if (taste == Qt::Key_Escape || taste == Qt::Key_Return || taste == Qt::Key_Enter) {
        hide();
        return true;
    }
    return false;
}

void TForm2::keyPressEvent(QKeyEvent* e)
{
    if (!FormKeyPress(e->key()))
        QDialog::keyPressEvent(e);
}

bool TForm2::eventFilter(QObject* obj, QEvent* e)
{
    // The button's own Enter would click it; the window's rule decides.
    if (obj == ok_ && e->type() == QEvent::KeyPress)
        return FormKeyPress(static_cast<QKeyEvent*>(e)->key());
    return QDialog::eventFilter(obj, e);
}

} // namespace qxr::ui
