#include "app/Anwendung.h"

#include "app/Komponentennamen.h"
#include "besuch/ui/FormBesuchsprotokoll.h"
#include "device/ui/TForm4.h"
#include "diagram/ui/FormBildgroesse.h"
#include "diagram/ui/Plotpanel.h"
#include "diagram/ui/TForm6.h"
#include "measurement/ui/TForm10.h"
#include "measurement/ui/TForm3.h"
#include "measurement/ui/TForm8.h"
#include "parameters/ui/FormUnterschiede.h"
#include "platform/Systemplattform.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace qxr::ui {
namespace {

// Qt's own dialogs (open, save, folder, message boxes) speak German like
// the rest of the program, whatever the user's locale. Once per
// application, before the first window is built.
void qtTexteDeutsch()
{
    const QString name = QStringLiteral("qtbase_de");
    if (qApp->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly) != nullptr)
        return;
    auto* uebersetzung = new QTranslator(qApp);
    uebersetzung->setObjectName(name);
    if (!uebersetzung->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qWarning("qtbase_de nicht gefunden (Paket qt6-translations-l10n): Standarddialoge bleiben englisch");
        return; // kept, so the warning comes once
    }
    QApplication::installTranslator(uebersetzung);
}

} // namespace

Anwendung::Anwendung(std::unique_ptr<Plattform> plattform)
    : plattform_(plattform ? std::move(plattform) : systemPlattform())
{
    qtTexteDeutsch();
    form1_ = std::make_unique<TForm1>();
    form2_ = std::make_unique<TForm2>();
    auto form3 = std::make_unique<TForm3>();
    TForm3& form3Ref = *form3;
    nebenfenster_.push_back(std::move(form3));
    auto form4 = std::make_unique<TForm4>();
    TForm4* texteingabe = form4.get();
    nebenfenster_.push_back(std::move(form4));
    auto form6 = std::make_unique<TForm6>();
    Diagrammkonfiguration* diagrammkonfiguration = form6.get();
    nebenfenster_.push_back(std::move(form6));
    auto form10 = std::make_unique<TForm10>();
    auto form8 = std::make_unique<TForm8>();
    aufzeichnungsdialoge_ = std::make_unique<QtAufzeichnungsdialoge>(*form8, *form10);
    nebenfenster_.push_back(std::move(form10));
    nebenfenster_.push_back(std::move(form8));
    auto unterschiede = std::make_unique<FormUnterschiede>(form1_.get());
    Unterschiedsfenster* unterschiedsfenster = unterschiede.get();
    nebenfenster_.push_back(std::move(unterschiede));

    dialoge_ = std::make_unique<QtDialoge>(form1_.get());
    umgebung_ = std::make_unique<Umgebung>(
        Umgebung{scheduler_, *form2_, *form1_, *plattform_, waechter_, dialoge_.get()});
    umgebung_->dekodierfenster = &form3Ref;
    umgebung_->aufzeichnungsdialoge = aufzeichnungsdialoge_.get();
    umgebung_->texteingabe = texteingabe;
    umgebung_->diagrammkonfiguration = diagrammkonfiguration;
    schreiber_ = std::make_unique<Hintergrundschreiber>();
    umgebung_->dateischreiber = schreiber_.get();
    umgebung_->unterschiedsfenster = unterschiedsfenster;
    rueckfrage_ = std::make_unique<QtRueckfrage>(form1_.get());
    umgebung_->rueckfrage = rueckfrage_.get();
    besuche_ = std::make_unique<QtBesuchsablage>(form1_.get());
    umgebung_->besuchsablage = besuche_.get();
    kern_ = std::make_unique<Terminal>(*umgebung_);
    besuche_->Binden(*kern_);
    // The picture needs the page's panel and the core's diagram.
    if (auto* plot = form1_->findChild<TPlotPanel*>(QStringLiteral("Diagramm"))) {
        auto bild = std::make_unique<FormBildgroesse>(*plot, kern_->Diagramm, form1_.get());
        umgebung_->diagrammbild = bild.get();
        nebenfenster_.push_back(std::move(bild));
    }
    form3Ref.Binden(kern_->EreignisDekodiert);
    form1_->FormCreate(*kern_);
    komponentennamenVeroeffentlichen(form2_.get());
    for (auto& d : nebenfenster_)
        komponentennamenVeroeffentlichen(d.get());
    komponentennamenVeroeffentlichen(besuche_->Fenster());
}

Anwendung::~Anwendung()
{
    // Views let go of the core's stores before the core goes.
    umgebung_->besuchsablage = nullptr;
    besuche_.reset();
    nebenfenster_.clear();
    form2_.reset();
    form1_.reset();
    // Files still on their way are written; their results reach no core.
    schreiber_.reset();
    kern_.reset();
}

QDialog* Anwendung::nebenfenster(const char* name) const
{
    for (const auto& d : nebenfenster_)
        if (d->objectName() == QLatin1String(name))
            return d.get();
    return nullptr;
}

} // namespace qxr::ui
