/*
 * Shows decoded text in a window that leaves the main window usable. The constructor makes an
 * empty frame, Binden adds the memo's view, and On sets the title and brings the window up without
 * touching the text.
 */
#include "measurement/ui/TForm3.h"

#include "conversion/Zeichensatz.h"
#include "widgets/MemoView.h"
#include "widgets/Schriften.h"

#include <QVBoxLayout>

namespace qxr::ui {

namespace {
constexpr int kSchrift = 15;
constexpr QSize kGroesse(560, 560);
} // namespace

TForm3::TForm3(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm3"));
    setModal(false);
    resize(kGroesse);
    auto* spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 0, 0, 0);
}

void TForm3::Binden(Memo& ereignisDekodiert)
{
    // The first memo stays bound; later calls change nothing.
    if (memo_)
        return;
    memo_ = new MemoView(ereignisDekodiert, false, this);
    memo_->setObjectName(QStringLiteral("EreignisDekodiert"));
    memo_->setAccessibleDescription(QStringLiteral("EreignisDekodiert"));
    memo_->setFont(festbreit(kSchrift));
    layout()->addWidget(memo_);
}

void TForm3::On(std::string_view caption)
{
    setWindowTitle(QString::fromStdString(cp1252NachUtf8(caption)));
    show();
    // A window already open may lie behind others.
    raise();
    activateWindow();
}

} // namespace qxr::ui
