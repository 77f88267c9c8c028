/*
 * Lets the user edit one device text in a modal dialog and hands it back as Windows-1252 bytes.
 * TextEingeben fills the widgets, runs the dialog and converts the result; accept keeps the dialog
 * open while a character has no byte in that code page. Both read the edit through eingegeben, so
 * the text checked is the text returned.
 */
#include "device/ui/TForm4.h"

#include "conversion/Zeichensatz.h"
#include "widgets/Komponentennamen.h"
#include "widgets/Schriften.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace qxr::ui {
namespace {

QString qtext(std::string_view bytes)
{
    return QString::fromStdString(cp1252NachUtf8(bytes));
}

// What the edit holds, as the inverter will store it: composed forms first,
// so that an "e" with a combining accent counts as the one letter it shows.
QString eingegeben(const QLineEdit* edit)
{
    return edit->text().normalized(QString::NormalizationForm_C);
}

} // namespace

TForm4::TForm4(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TForm4"));
    setWindowTitle(QStringLiteral("Geraetedaten"));
    setModal(true);
    setFixedSize(264, 116);

    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("EEWrAktText"));
    label_->setGeometry(16, 10, 232, 20);
    QFont fett = label_->font();
    fett.setBold(true);
    label_->setFont(fett);

    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("EditButton_EEPROM"));
    edit_->setGeometry(16, 34, 232, 28);
    // The limit counts UTF-16 units as typed, so a letter with a separate combining accent uses up
    // two of them.
    edit_->setMaxLength(kTextLaenge);
    edit_->setFont(festbreit(17));

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("Button_OK"));
    ok_->setGeometry(40, 76, 88, 28);
    abbrechen_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    abbrechen_->setObjectName(QStringLiteral("Button_Abbrechen"));
    abbrechen_->setGeometry(136, 76, 88, 28);
    // Enter means OK wherever the focus is, also on "Abbrechen".
    ok_->setAutoDefault(false);
    abbrechen_->setAutoDefault(false);
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &TForm4::accept);
    connect(abbrechen_, &QPushButton::clicked, this, &TForm4::reject);

    komponentennamenVeroeffentlichen(this);
}

Texteingabe::Ergebnis TForm4::TextEingeben(std::string_view beschriftung, std::string_view vorschlag)
{
    label_->setText(qtext(beschriftung));
    edit_->setText(qtext(vorschlag));
    edit_->setModified(false);
    edit_->selectAll();
    edit_->setFocus();
    const bool ok = exec() == QDialog::Accepted;
    // The text comes back after a cancel too, so the first field must be checked before it is
    // used.
    return {ok, utf8NachCp1252(eingegeben(edit_).toStdString()), edit_->isModified()};
}

// Converts each character alone and takes a result of "?" as the sign that it has no byte; a
// question mark the user really typed is exempt.
int TForm4::ohneByte(const QString& text)
{
    int pos = 0;
    for (const char32_t c : text.toUcs4()) {
        const QString zeichen = QString::fromUcs4(&c, 1);
        if (c != U'?' && utf8NachCp1252(zeichen.toStdString()) == "?")
            return pos;
        pos += static_cast<int>(zeichen.size());
    }
    return -1;
}

void TForm4::accept()
{
    const QString text = eingegeben(edit_);
    const int pos = ohneByte(text);
    if (pos < 0) {
        QDialog::accept();
        return;
    }
    // A character stored as a surrogate pair takes two units; half of it could not be shown in the
    // message.
    const QString zeichen = text.mid(pos, text.at(pos).isHighSurrogate() ? 2 : 1);
    QMessageBox::warning(
        this, QStringLiteral("Fehler"),
        QStringLiteral("Das Zeichen \"%1\" kann der Umrichter nicht speichern.").arg(zeichen));
    edit_->setFocus();
    // pos counts in the composed text, which can be shorter than what the edit holds, so the
    // character is searched for again. If the edit has it only in decomposed form, nothing is
    // selected.
    const int imEdit = edit_->text().indexOf(zeichen);
    if (imEdit >= 0)
        edit_->setSelection(imEdit, static_cast<int>(zeichen.size()));
}

} // namespace qxr::ui
