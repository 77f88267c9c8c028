/*
 * Mirrors the lines of a core memo in a plain text widget and writes typed text back. The memo
 * reports its changes by kind, and the view then rebuilds everything, appends a line or replaces
 * one. spiegelt_ is set while one side is copied to the other, so that neither the widget's
 * textChanged nor the memo's report starts a second copy.
 */
#include "widgets/MemoView.h"

#include "conversion/Zeichensatz.h"
#include "stores/Memo.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace qxr::ui {
namespace {

// Control bytes (a zero byte or a line break inside a text from a file or
// the inverter) are shown as blanks and never split the line.
QString text(const std::string& bytes)
{
    QString t = QString::fromStdString(cp1252NachUtf8(bytes));
    for (QChar& c : t)
        if (c.unicode() < 0x20 && c != QLatin1Char('\t'))
            c = QLatin1Char(' ');
    return t;
}

} // namespace

MemoView::MemoView(Memo& memo, bool editierbar, QWidget* parent) : QPlainTextEdit(parent), memo_(memo)
{
    setReadOnly(!editierbar);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    neuAufbauen();
    verbindung_ = memo_.geaendert.verbinden([this](Memo::Aenderung art, int zeile) {
        if (spiegelt_)
            return;
        switch (art) {
        case Memo::Aenderung::Neu:
            neuAufbauen();
            break;
        case Memo::Aenderung::Angefuegt:
            zeileAnfuegen(zeile);
            break;
        case Memo::Aenderung::Zeile:
            zeileErsetzen(zeile);
            break;
        }
    });
    if (editierbar)
        connect(this, &QPlainTextEdit::textChanged, this, &MemoView::vomBenutzer);
}

MemoView::~MemoView()
{
    // The callback holds this, so it has to go before the view does; the memo must outlive the
    // view.
    memo_.geaendert.trennen(verbindung_);
}

int MemoView::caretZeile() const
{
    return textCursor().blockNumber();
}

void MemoView::neuAufbauen()
{
    QStringList zeilen;
    zeilen.reserve(memo_.Count());
    for (const auto& z : memo_.Lines())
        zeilen << text(z);
    spiegelt_ = true;
    const int pos = textCursor().position();
    setPlainText(zeilen.join(QLatin1Char('\n')));
    QTextCursor c = textCursor();
    // characterCount() includes the last block's separator: for "abc" it is 4 and the last valid
    // position is 3. A caret beyond a shortened text lands at its end.
    c.setPosition(std::min(pos, document()->characterCount() - 1));
    setTextCursor(c);
    spiegelt_ = false;
}

void MemoView::zeileAnfuegen(int zeile)
{
    spiegelt_ = true;
    // The first line of an empty document goes into its existing block.
    if (zeile == 0 && document()->blockCount() == 1 && document()->firstBlock().text().isEmpty()) {
        QTextCursor c(document());
        c.insertText(text(memo_.Zeile(zeile)));
    } else {
        appendPlainText(text(memo_.Zeile(zeile)));
    }
    spiegelt_ = false;
}

void MemoView::zeileErsetzen(int zeile)
{
    // Without such a block the widget and the memo differ in their lines, so the whole text is
    // rebuilt.
    QTextBlock block = document()->findBlockByNumber(zeile);
    if (!block.isValid()) {
        neuAufbauen();
        return;
    }
    spiegelt_ = true;
    // Keep the caret and the scroll position where they were.
    const int pos = textCursor().position();
    const int h = horizontalScrollBar()->value();
    const int v = verticalScrollBar()->value();
    QTextCursor c(block);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    // text() leaves no line break, so the block stays one block and block numbers keep matching
    // memo lines.
    c.insertText(text(memo_.Zeile(zeile)));
    QTextCursor caret = textCursor();
    caret.setPosition(std::min(pos, document()->characterCount() - 1));
    setTextCursor(caret);
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
    spiegelt_ = false;
}

void MemoView::vomBenutzer()
{
    if (spiegelt_)
        return;
    spiegelt_ = true;
    // The whole text goes back. With the flag set the view ignores the memo's report of it, which
    // could otherwise rebuild the text under the user's typing.
    memo_.SetText(utf8NachCp1252(toPlainText().toStdString()));
    spiegelt_ = false;
}

} // namespace qxr::ui
