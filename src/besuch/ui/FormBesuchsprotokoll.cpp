/*
 * Shows a memo's lines in a read-only window that follows the memo's changes. Binden attaches the
 * memo and subscribes to its change signal; from then on each signal rebuilds the whole text
 * through auffrischen. Zeigen sets the folder label, refreshes and brings the window forward; with
 * no memo bound it still opens and leaves the text as it is.
 */
#include "besuch/ui/FormBesuchsprotokoll.h"

#include "conversion/Zeichensatz.h"
#include "stores/Memo.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

namespace qxr::ui {

FormBesuchsprotokoll::FormBesuchsprotokoll(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormBesuchsprotokoll"));
    setWindowTitle(QStringLiteral("Besuchsprotokoll"));
    auto* layout = new QVBoxLayout(this);
    ordner_ = new QLabel(this);
    ordner_->setObjectName(QStringLiteral("Label_Besuchsordner"));
    ordner_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("Memo_Besuchsprotokoll"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::TypeWriter);
    text_->setFont(f);
    layout->addWidget(ordner_);
    layout->addWidget(text_);
    resize(820, 360);
}

FormBesuchsprotokoll::~FormBesuchsprotokoll()
{
    // The subscribed lambda holds this, so it is disconnected here; a bound memo must therefore
    // still exist when the dialog is destroyed.
    if (memo_)
        memo_->geaendert.trennen(verbindung_);
}

void FormBesuchsprotokoll::Binden(Memo& protokoll)
{
    memo_ = &protokoll;
    verbindung_ = protokoll.geaendert.verbinden([this](Memo::Aenderung, int) { auffrischen(); });
    auffrischen();
}

void FormBesuchsprotokoll::Zeigen(const std::filesystem::path& ordner)
{
    const std::u8string u = ordner.u8string();
    ordner_->setText(
        QStringLiteral("Besuchsordner: ") +
        QString::fromUtf8(reinterpret_cast<const char*>(u.data()), static_cast<qsizetype>(u.size())));
    auffrischen();
    show();
    // show alone does not bring a window forward that is already open behind others.
    raise();
    activateWindow();
}

void FormBesuchsprotokoll::auffrischen()
{
    if (!memo_)
        return;
    QString text;
    for (const std::string& z : memo_->Lines()) {
        text += QString::fromStdString(cp1252NachUtf8(z));
        text += QLatin1Char('\n');
    }
    text_->setPlainText(text);
    // setPlainText puts the view back at the top, so the scroll to the last line has to come after
    // it.
    text_->verticalScrollBar()->setValue(text_->verticalScrollBar()->maximum());
}

} // namespace qxr::ui
