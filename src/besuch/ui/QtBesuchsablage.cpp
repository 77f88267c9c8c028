/*
 * Keeps the base folder for visits in the user's settings, opens the log window and passes report
 * writing on. The settings are read afresh on each query, so a folder chosen in BasisordnerWaehlen
 * applies from the next Basisordner call. Binden has to run before ProtokollZeigen, which does
 * nothing until then.
 */
#include "besuch/ui/QtBesuchsablage.h"

#include "besuch/ui/FormBesuchsprotokoll.h"
#include "terminal/Terminal.h"

#ifdef QXR_MIT_BERICHT
#include "besuch/bericht/Servicebericht.h"
#endif

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QSettings>
#include <QStandardPaths>

namespace qxr::ui {

namespace {

const QString kSchluessel = QStringLiteral("Besuche/Basisordner");

// QSettings cannot be copied; this works because the temporary is returned directly, so it must
// not become a named local.
QSettings einstellungen()
{
    return QSettings(QStringLiteral("qxr"), QStringLiteral("qxr-Terminal"));
}

std::filesystem::path pfad(const QString& text)
{
    // Goes through UTF-8 as char8_t, because a path built from plain char is read in the code page
    // on Windows and would spoil umlauts.
    const QByteArray u = QDir::toNativeSeparators(text).toUtf8();
    return std::filesystem::path(std::u8string(u.begin(), u.end()));
}

QString text(const std::filesystem::path& p)
{
    const std::u8string u = p.u8string();
    return QString::fromUtf8(reinterpret_cast<const char*>(u.data()), static_cast<qsizetype>(u.size()));
}

} // namespace

QtBesuchsablage::QtBesuchsablage(QWidget* eltern) : eltern_(eltern) {}

// Defaulted here, not in the header, since unique_ptr needs the complete FormBesuchsprotokoll to
// delete it.
QtBesuchsablage::~QtBesuchsablage() = default;

void QtBesuchsablage::Binden(Terminal& kern)
{
    kern_ = &kern;
    // The window belongs to fenster_ and is also a Qt child of eltern_, so this object must be
    // destroyed before eltern_, and before the core whose memo the window listens to.
    fenster_ = std::make_unique<FormBesuchsprotokoll>(eltern_);
    fenster_->Binden(kern.Besuch.Besuchsprotokoll);
}

std::filesystem::path QtBesuchsablage::Vorgabe()
{
    QString dokumente = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dokumente.isEmpty())
        dokumente = QDir::homePath();
    return pfad(QDir(dokumente).filePath(QStringLiteral("qxr-Besuche")));
}

std::filesystem::path QtBesuchsablage::Eingestellt()
{
    const QString wert = einstellungen().value(kSchluessel).toString();
    // A stored empty path counts as no setting and gives the default too.
    return wert.isEmpty() ? Vorgabe() : pfad(wert);
}

void QtBesuchsablage::Einstellen(const std::filesystem::path& basis)
{
    einstellungen().setValue(kSchluessel, text(basis));
}

std::filesystem::path QtBesuchsablage::Basisordner()
{
    return Eingestellt();
}

void QtBesuchsablage::ProtokollZeigen()
{
    if (fenster_ && kern_)
        fenster_->Zeigen(kern_->Besuch.Ordner());
}

DateiGeschrieben QtBesuchsablage::BerichtSchreiben(const std::filesystem::path& ordner,
                                                   const std::filesystem::path& pdf)
{
#ifdef QXR_MIT_BERICHT
    // Override cursors form a stack: each set needs its restore, so no return may come between the
    // two.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DateiGeschrieben d = bericht::ServiceberichtSchreiben(ordner, pdf);
    QApplication::restoreOverrideCursor();
    return d;
#else
    return Besuchsablage::BerichtSchreiben(ordner, pdf);
#endif
}

void QtBesuchsablage::BasisordnerWaehlen()
{
    QFileDialog d(eltern_, QStringLiteral("Besuchsordner festlegen"), text(Eingestellt()));
    d.setObjectName(QStringLiteral("Dialog_Besuchsordner"));
    d.setFileMode(QFileDialog::Directory);
    d.setOption(QFileDialog::ShowDirsOnly);
    d.setOption(QFileDialog::DontUseNativeDialog);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return;
    Einstellen(pfad(d.selectedFiles().front()));
}

} // namespace qxr::ui
