/*
 * Asks which trips to record and where to put their files. Ausfuehren runs the dialog modally and
 * turns the widgets' state into a Fahrtenauswahl. The widgets themselves hold the settings and get
 * their defaults only in the constructor, which is why the choices survive from one call to the
 * next.
 */
#include "measurement/ui/TForm8.h"

#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qxr::ui {

namespace {

std::filesystem::path pfadAus(const QString& verzeichnis)
{
#ifdef Q_OS_WIN
    // Windows paths are wide strings; elsewhere encodeName supplies the bytes in the encoding Qt
    // uses for file names.
    return std::filesystem::path(verzeichnis.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(verzeichnis).toStdString());
#endif
}

// Returns the widget under its own type, so it can be created, named and assigned or added to a
// layout in one expression.
template <typename W> W* benannt(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

TForm8::TForm8(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm8"));
    setWindowTitle(QStringLiteral("Fahrten aufzeichnen"));
    setModal(true);

    auto* spalte = new QVBoxLayout(this);
    spalte->addWidget(benannt(new QLabel(QStringLiteral("Aufzeichnen ..."), this), "Label1"));
    alle_ = benannt(new QRadioButton(QStringLiteral("Alle Fahrten"), this), "AlleFahrten");
    fehler_ = benannt(new QRadioButton(QStringLiteral("Fehlerfahrten"), this), "FehlerFahrten");
    // Radio buttons with the same parent exclude each other, so checking one clears the other.
    alle_->setChecked(true);
    spalte->addWidget(alle_);
    spalte->addWidget(fehler_);
    spalte->addSpacing(8);
    spalte->addWidget(benannt(new QLabel(QStringLiteral("Zielverzeichnis"), this), "Label2"));

    auto* reihe = new QHBoxLayout;
    reihe->setSpacing(0);
    verzeichnis_ = benannt(new QLineEdit(this), "Directory_Messwert");
    verzeichnis_->setMinimumWidth(320);
    auto* suchen = benannt(new QToolButton(this), "Directory_Messwert_Button");
    suchen->setText(QStringLiteral("..."));
    connect(suchen, &QToolButton::clicked, this, &TForm8::verzeichnisWaehlen);
    reihe->addWidget(verzeichnis_);
    reihe->addWidget(suchen);
    spalte->addLayout(reihe);

    auto* knoepfe = new QHBoxLayout;
    auto* starten = benannt(new QPushButton(QStringLiteral("Starten"), this), "Button_Starten");
    auto* abbrechen = benannt(new QPushButton(QStringLiteral("Abbrechen"), this), "Button_Abbrechen");
    // Enter triggers "Starten".
    starten->setDefault(true);
    connect(starten, &QPushButton::clicked, this, &QDialog::accept);
    connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);
    knoepfe->addStretch();
    knoepfe->addWidget(starten);
    knoepfe->addWidget(abbrechen);
    spalte->addSpacing(8);
    spalte->addLayout(knoepfe);
}

void TForm8::verzeichnisWaehlen()
{
    // Browsing starts at the folder now in the line. A cancelled dialog returns an empty string,
    // and the line then keeps its text.
    const QString gewaehlt =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Zielverzeichnis"), verzeichnis_->text(),
                                          QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (!gewaehlt.isEmpty())
        verzeichnis_->setText(gewaehlt);
}

std::optional<Fahrtenauswahl> TForm8::Ausfuehren()
{
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    // One flag is enough for both buttons: false means "Fehlerfahrten". The folder is passed on as
    // typed, without a test that it exists, and an empty line gives an empty path.
    return Fahrtenauswahl{pfadAus(verzeichnis_->text()), alle_->isChecked()};
}

} // namespace qxr::ui
