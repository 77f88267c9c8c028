/*
 * Builds the terminal program, ties its parts together and takes them down again. The constructor
 * creates the platform, the windows and the dialog adapters, collects them in an environment
 * object, creates the core from it and only then binds the windows to the core. The destructor
 * undoes this in a fixed order, because many parts hold plain pointers or references to others. A
 * file from the command line is opened through the same menu action a user would choose, with the
 * file dialog answered in advance.
 */
#include "app/Anwendung.h"

#include "app/Kommandozeile.h"
#include "besuch/ui/FormBesuchsprotokoll.h"
#include "conversion/Zeichensatz.h"
#include "device/ui/TForm4.h"
#include "diagram/ui/FormBildgroesse.h"
#include "diagram/ui/Plotpanel.h"
#include "diagram/ui/TForm6.h"
#include "measurement/ui/TForm10.h"
#include "measurement/ui/TForm3.h"
#include "measurement/ui/TForm8.h"
#include "parameters/ui/FormUnterschiede.h"
#include "platform/Systemplattform.h"
#include "widgets/Komponentennamen.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QTranslator>

namespace qxr::ui {
namespace {

// Qt's own dialogs (open, save, folder, message boxes) speak German like
// the rest of the program, whatever the user's locale. Once per
// application, before the first window is built.
void qtTexteDeutsch()
{
    const QString name = QStringLiteral("qtbase_de");
    // The translator's object name serves as the marker: a second call finds the child and
    // returns, even if loading had failed.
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

// Closing the main window ends the program: the manual goes with it
// (a window of its own would otherwise keep the program running).
class MitSchliessen : public QObject {
public:
    // Holds only references, so it must be destroyed before the window in mit.
    MitSchliessen(QWidget& haupt, QWidget& mit) : mit_(mit) { haupt.installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Close)
            mit_.close();
        // The event is only observed; returning true would swallow it and keep the main window
        // from closing.
        return false;
    }

private:
    QWidget& mit_;
};

// The open dialog answered once with the file of the command line; every
// other request goes to the real dialogs.
class VorgegebeneDatei : public Dateidialoge {
public:
    VorgegebeneDatei(std::filesystem::path pfad, Dateidialoge* sonst) : pfad_(std::move(pfad)), sonst_(sonst)
    {
    }
    std::optional<std::filesystem::path> DateiOeffnen(std::string_view titel, std::string_view filter,
                                                      std::string_view vorschlag,
                                                      std::string_view endung) override
    {
        // Hands out the path and empties it in one step, so a second request within the same
        // action reaches the real dialogs. Without those the answer is nullopt.
        if (pfad_)
            return std::exchange(pfad_, std::nullopt);
        return sonst_ ? sonst_->DateiOeffnen(titel, filter, vorschlag, endung) : std::nullopt;
    }
    std::optional<std::filesystem::path> DateiSpeichern(std::string_view titel, std::string_view filter,
                                                        std::string_view vorschlag,
                                                        std::string_view endung) override
    {
        return sonst_ ? sonst_->DateiSpeichern(titel, filter, vorschlag, endung) : std::nullopt;
    }

private:
    std::optional<std::filesystem::path> pfad_;
    Dateidialoge* sonst_;
};

} // namespace

Anwendung::Anwendung(std::unique_ptr<Plattform> plattform, const QString& einstellungsdatei)
{
    {
        auto netz = std::make_unique<Netzplattform>(plattform ? std::move(plattform) : systemPlattform());
        // The plain pointer is taken before ownership moves on to plattform_, and is valid as long
        // as that lives. It gives access to the network functions behind the general platform.
        netz_ = netz.get();
        plattform_ = std::move(netz);
    }
    // The network ports before the first search, which lists them.
    if (!einstellungsdatei.isEmpty()) {
        einstellungen_ = std::make_unique<Einstellungen>(einstellungsdatei);
        netz_->setzen(einstellungen_->netzschnittstellen());
        einstellungen_->netzschnittstellenMerken(netz_->liste());
    }
    qtTexteDeutsch();
    form1_ = std::make_unique<TForm1>();
    form2_ = std::make_unique<TForm2>();
    auto form3 = std::make_unique<TForm3>();
    // References and pointers to the windows are taken before the unique_ptr moves into the list.
    // They stay valid because only the ownership moves, not the window, even when the vector
    // grows.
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
    // Must come before the two moves below, which leave form8 and form10 empty.
    aufzeichnungsdialoge_ = std::make_unique<QtAufzeichnungsdialoge>(*form8, *form10);
    nebenfenster_.push_back(std::move(form10));
    nebenfenster_.push_back(std::move(form8));
    auto unterschiede = std::make_unique<FormUnterschiede>(form1_.get());
    Unterschiedsfenster* unterschiedsfenster = unterschiede.get();
    nebenfenster_.push_back(std::move(unterschiede));

    dialoge_ = std::make_unique<QtDialoge>(form1_.get());
    umgebung_ = std::make_unique<Umgebung>(
        Umgebung{scheduler_, *form2_, *form1_, *plattform_, waechter_, dialoge_.get()});
    // The optional parts are entered before the core is built from the environment; only the
    // picture window follows later, since it needs the core itself.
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
    // From here on the windows are attached to the core, which therefore has to exist.
    form3Ref.Binden(kern_->EreignisDekodiert);
    form1_->FormCreate(*kern_);
    komponentennamenVeroeffentlichen(form2_.get());
    for (auto& d : nebenfenster_)
        komponentennamenVeroeffentlichen(d.get());
    komponentennamenVeroeffentlichen(besuche_->Fenster());

    if (auto* handbuch = form1_->findChild<QAction*>(QStringLiteral("MenuItem_Handbuch")))
        QObject::connect(handbuch, &QAction::triggered, form1_.get(), [this] { handbuchZeigen(); });
    netzDialog_ = std::make_unique<FormNetzschnittstellen>(
        *netz_,
        [this](unsigned com) {
            const Portzugriff& p = kern_->Port;
            // A port counts as in use only while it is open: with COM3 open, 3 gives true and 4
            // false; once it is closed, 3 gives false as well.
            return p.PortOffen && p.PortNummer == com;
        },
        [this] {
            // Without a settings file, changes to the network ports last only until the program
            // ends.
            if (einstellungen_) {
                einstellungen_->netzschnittstellenMerken(netz_->liste());
                einstellungen_->speichern();
            }
            // Searched again as when the list opens: the box shows the
            // change at once, and the log traces it.
            kern_->ComboBoxPortDropDown();
        },
        form1_.get());
    komponentennamenVeroeffentlichen(netzDialog_.get());
    if (auto* netzEintrag = form1_->findChild<QAction*>(QStringLiteral("MenuItem_Netzschnittstellen")))
        QObject::connect(netzEintrag, &QAction::triggered, form1_.get(), [this] { netzDialog_->zeigen(); });
    // Comes last because it needs the main window, the core and the directory field of a side
    // window. If that window is not found, a null pointer is passed for the field.
    if (einstellungen_) {
        dialoge_->gedaechtnisSetzen(einstellungen_.get());
        QDialog* form8 = nebenfenster("TForm8");
        einstellungen_->binden(*form1_, *kern_,
                               form8 ? form8->findChild<QLineEdit*>(QStringLiteral("Directory_Messwert"))
                                     : nullptr);
    }
}

// The order matters: whatever refers to another part goes before it. The manual's closer goes
// before the manual, the settings before the windows and core they are bound to, and the side
// windows before the main window that some were created with.
Anwendung::~Anwendung()
{
    handbuchSchliesser_.reset();
    handbuch_.reset();
    netzDialog_.reset();
    einstellungen_.reset();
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

FormHandbuch& Anwendung::handbuch()
{
    // Built on first use and then kept, so the closer is installed on the main window only once.
    if (!handbuch_) {
        handbuch_ = std::make_unique<FormHandbuch>();
        komponentennamenVeroeffentlichen(handbuch_.get());
        handbuchSchliesser_ = std::make_unique<MitSchliessen>(*form1_, *handbuch_);
    }
    return *handbuch_;
}

void Anwendung::handbuchZeigen()
{
    handbuch().zeigen();
}

void Anwendung::gemerktenPortWaehlen()
{
    if (einstellungen_)
        einstellungen_->portWaehlen();
}

bool Anwendung::dateiOeffnen(const QString& datei)
{
    const QString eintrag = ladeeintragFuer(datei);
    // An unknown file type and a missing menu action end in the same message, which goes to both
    // the log and the message window.
    auto* aktion = eintrag.isEmpty() ? nullptr : form1_->findChild<QAction*>(eintrag);
    if (!aktion) {
        const std::string text = utf8NachCp1252(
            QStringLiteral("Unbekannte Dateiart: %1 (das Terminal oeffnet .qxp, .qxm, .qxw und .qxe)")
                .arg(QFileInfo(datei).fileName())
                .toStdString());
        kern_->Protokoll.Add(text);
        form2_->Meldung("Fehler", text);
        return false;
    }
    // Made absolute, so that the path does not depend on the working directory any more.
    const QString absolut = QFileInfo(datei).absoluteFilePath();
#ifdef Q_OS_WIN
    std::filesystem::path pfad(absolut.toStdWString());
#else
    // encodeName gives the bytes Qt itself uses for file names on this system.
    std::filesystem::path pfad(QFile::encodeName(absolut).toStdString());
#endif
    VorgegebeneDatei vorgegeben(std::move(pfad), umgebung_->dateidialoge);
    Dateidialoge* vorher = std::exchange(umgebung_->dateidialoge, &vorgegeben);
    aktion->trigger();
    umgebung_->dateidialoge = vorher;
    // True means that the action was triggered, not that the file could be loaded.
    return true;
}

QDialog* Anwendung::nebenfenster(const char* name) const
{
    // Compares the exact object name. The window stays owned by the list, and callers must expect
    // null when no name matches.
    for (const auto& d : nebenfenster_)
        if (d->objectName() == QLatin1String(name))
            return d.get();
    return nullptr;
}

} // namespace qxr::ui
