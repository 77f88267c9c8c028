/*
 * Shows the file dialogs and the yes/no questions and hands back a path or an answer. The core's
 * texts come in as CP1252 and are converted before they reach Qt. Both file dialogs go the same
 * way: the last folder for the kind of file is set, then filter, suffix and suggested name, and
 * after an accepted choice the folder is remembered. Dialogs and questions block in exec() until
 * the user has decided.
 */
#include "app/QtDialoge.h"

#include "conversion/Zeichensatz.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <tuple>

namespace qxr::ui {
namespace {

QString text(std::string_view cp1252)
{
    return QString::fromStdString(cp1252NachUtf8(cp1252));
}

// Windows paths are built from wide characters, others from the bytes Qt itself uses for file
// names, so the path names the same file Qt showed.
std::filesystem::path pfadAus(const QString& datei)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(datei.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(datei).toStdString());
#endif
}

void einrichten(QFileDialog& d, std::string_view filter, std::string_view vorschlag, std::string_view endung)
{
    d.setOption(QFileDialog::DontUseNativeDialog);
    // The filter shows its own text only, as the window always did.
    d.setOption(QFileDialog::HideNameFilterDetails);
    d.setNameFilters(qtNamensfilter(filter));
    // The extension may come with or without its dot: ".qxp" and "qxp" both give "qxp".
    if (!endung.empty() && endung.front() == '.')
        endung.remove_prefix(1);
    d.setDefaultSuffix(text(endung));
    if (!vorschlag.empty())
        d.selectFile(text(vorschlag));
}

} // namespace

// The filter is a row of pairs, text and patterns, split by '|'. "Parameter|*.qxp;*.qxm|Alle|*.*"
// gives "Parameter (*.qxp *.qxm)" and "Alle (*)". A last part without a partner is dropped.
QStringList qtNamensfilter(std::string_view filter)
{
    const QStringList teile = text(filter).split(QLatin1Char('|'));
    QStringList filterListe;
    for (qsizetype i = 0; i + 1 < teile.size(); i += 2) {
        QStringList muster;
        for (const QString& m : teile[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString t = m.trimmed();
            // "*.*" would miss names without a dot, so it becomes "*".
            if (!t.isEmpty())
                muster << (t == QLatin1String("*.*") ? QStringLiteral("*") : t);
        }
        filterListe << teile[i].trimmed() + QLatin1String(" (") + muster.join(QLatin1Char(' ')) +
                           QLatin1Char(')');
    }
    return filterListe;
}

// The key for the remembered folder: the extension of the first pattern of the first pair, in
// small letters. "Parameter|*.qxp;*.qxm" gives "qxp"; "*.*" or a pattern without a dot gives an
// empty string.
QString dateiArt(std::string_view filter)
{
    const QStringList teile = text(filter).split(QLatin1Char('|'));
    if (teile.size() < 2)
        return {};
    const QString muster = teile[1].split(QLatin1Char(';')).constFirst().trimmed();
    const qsizetype punkt = muster.lastIndexOf(QLatin1Char('.'));
    const QString art = punkt < 0 ? QString() : muster.mid(punkt + 1).toLower();
    return art == QLatin1String("*") ? QString() : art;
}

void QtDialoge::ordnerVorher(QFileDialog& d, std::string_view filter) const
{
    if (!gedaechtnis_)
        return;
    const QString ordner = gedaechtnis_->ordner(dateiArt(filter));
    // A folder removed since is not offered: the dialog stays where it was.
    if (!ordner.isEmpty() && QFileInfo(ordner).isDir())
        d.setDirectory(ordner);
}

void QtDialoge::ordnerNachher(std::string_view filter, const QString& datei)
{
    const QString art = dateiArt(filter);
    // A filter for all files has no kind, so its folder is not stored. The absolute path keeps the
    // entry valid if the working directory changes.
    if (gedaechtnis_ && !art.isEmpty())
        gedaechtnis_->ordnerMerken(art, QFileInfo(datei).absolutePath());
}

bool ersetzenFragen(QWidget* eltern, const QString& titel, const QString& datei)
{
    QMessageBox frage(QMessageBox::Warning, titel,
                      QStringLiteral("%1 existiert bereits.\nSoll die Datei ersetzt werden?")
                          .arg(QFileInfo(datei).fileName()),
                      QMessageBox::Yes | QMessageBox::No, eltern);
    frage.setObjectName(QStringLiteral("UeberschreibenFrage"));
    frage.button(QMessageBox::Yes)->setText(QStringLiteral("Ja"));
    frage.button(QMessageBox::No)->setText(QStringLiteral("Nein"));
    // Enter alone leaves the file as it is.
    frage.setDefaultButton(QMessageBox::No);
    return frage.exec() == QMessageBox::Yes;
}

bool QtRueckfrage::JaNeinFragen(std::string_view titel, std::string_view frage)
{
    QMessageBox box(QMessageBox::Warning, text(titel), text(frage), QMessageBox::Yes | QMessageBox::No,
                    eltern_);
    box.setObjectName(QStringLiteral("Rueckfrage"));
    box.setAccessibleDescription(QStringLiteral("Rueckfrage"));
    for (auto [knopf, beschriftung, name] : {std::tuple{QMessageBox::Yes, "Ja", "Button_Ja"},
                                             std::tuple{QMessageBox::No, "Nein", "Button_Nein"}}) {
        QAbstractButton* b = box.button(knopf);
        b->setText(QString::fromLatin1(beschriftung));
        b->setObjectName(QString::fromLatin1(name));
        b->setAccessibleDescription(QString::fromLatin1(name));
    }
    box.setDefaultButton(QMessageBox::No);
    // Escape or closing the box counts as No, so only a chosen "Ja" returns true.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

std::optional<std::filesystem::path> QtDialoge::DateiOeffnen(std::string_view titel, std::string_view filter,
                                                             std::string_view vorschlag,
                                                             std::string_view endung)
{
    QFileDialog d(eltern_, text(titel));
    d.setObjectName(QStringLiteral("OpenDialog1"));
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::ExistingFile);
    // The folder is set before einrichten, so that the suggested name is selected in that folder.
    ordnerVorher(d, filter);
    einrichten(d, filter, vorschlag, endung);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return std::nullopt;
    ordnerNachher(filter, d.selectedFiles().constFirst());
    return pfadAus(d.selectedFiles().constFirst());
}

std::optional<std::filesystem::path> QtDialoge::DateiSpeichern(std::string_view titel,
                                                               std::string_view filter,
                                                               std::string_view vorschlag,
                                                               std::string_view endung)
{
    QFileDialog d(eltern_, text(titel));
    d.setObjectName(QStringLiteral("SaveDialog1"));
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    // Qt would ask before the extension is added to a typed name on some
    // desktops; the question comes below, on the final name.
    d.setOption(QFileDialog::DontConfirmOverwrite);
    ordnerVorher(d, filter);
    einrichten(d, filter, vorschlag, endung);
    // Leaves only by cancel or with a name that is new or confirmed. On "Nein" the same dialog
    // object runs again, so its folder and filter stay as the user left them.
    for (;;) {
        if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
            return std::nullopt;
        // selectedFiles() adds the default suffix to a name typed without one, so the test for an
        // existing file sees the name that is returned.
        const QString datei = d.selectedFiles().constFirst();
        if (!QFileInfo::exists(datei) || ersetzenFragen(&d, d.windowTitle(), datei)) {
            ordnerNachher(filter, datei);
            return pfadAus(datei);
        }
        // "No": back to the dialog, with the name still there.
        d.selectFile(QFileInfo(datei).fileName());
    }
}

} // namespace qxr::ui
