#pragma once

#include "app/Einstellungen.h"
#include "app/FormHandbuch.h"
#include "app/FormNetzschnittstellen.h"
#include "app/Hintergrundschreiber.h"
#include "app/Netzschnittstellen.h"
#include "app/QtDialoge.h"
#include "app/QtScheduler.h"
#include "app/TForm1.h"
#include "app/TForm2.h"
#include "besuch/ui/QtBesuchsablage.h"
#include "link/ui/QtEmpfangswaechter.h"
#include "platform/Plattform.h"
#include "terminal/Terminal.h"

#include <QDialog>
#include <memory>
#include <vector>

namespace qxr::ui {

// The program assembled: the windows in their start-up order, the core
// with its surroundings, and the start-up run. Used by main() and by the
// GUI tests, so both see the same program.
class Anwendung {
public:
    // The real system's ports, unless a platform is given (tests). With a
    // settings file the window comes back as it was left (Einstellungen);
    // without one it starts as it always did and remembers nothing.
    explicit Anwendung(std::unique_ptr<Plattform> plattform = nullptr, const QString& einstellungsdatei = {});
    ~Anwendung();

    TForm1& form1() { return *form1_; }
    TForm2& form2() { return *form2_; }
    Terminal& kern() { return *kern_; }
    // What the core was given; tests and benchmarks put their own dialogs in.
    Umgebung& umgebung() { return *umgebung_; }
    // The hidden secondary windows, by component name (TForm3 ... TForm8).
    QDialog* nebenfenster(const char* name) const;

    // "Hilfe" -> "Handbuch" (F1): the manual, built when first asked for.
    FormHandbuch& handbuch();
    void handbuchZeigen();
    // Null without a settings file.
    Einstellungen* einstellungen() const { return einstellungen_.get(); }
    // The ports on device servers the port box lists, and "Einstellungen"
    // -> "Netzwerk-Schnittstellen..." that adds and removes them.
    Netzplattform& netz() { return *netz_; }
    FormNetzschnittstellen& netzDialog() { return *netzDialog_; }
    // Once the window is shown: the remembered port, when it is listed.
    void gemerktenPortWaehlen();
    // A file named on the command line, opened by the menu's load item for
    // its kind, with the item's own checks and messages; a kind the window
    // cannot load is told in the message window. False then.
    bool dateiOeffnen(const QString& datei);

private:
    QtScheduler scheduler_;
    Netzplattform* netz_ = nullptr; // is plattform_
    std::unique_ptr<Plattform> plattform_;
    QtEmpfangswaechter waechter_;
    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<TForm2> form2_;
    std::vector<std::unique_ptr<QDialog>> nebenfenster_;
    std::unique_ptr<QtDialoge> dialoge_;
    std::unique_ptr<QtRueckfrage> rueckfrage_;
    std::unique_ptr<Aufzeichnungsdialoge> aufzeichnungsdialoge_;
    // Automatic trip files go to the disk on a thread of their own.
    std::unique_ptr<Hintergrundschreiber> schreiber_;
    std::unique_ptr<QtBesuchsablage> besuche_;
    std::unique_ptr<Umgebung> umgebung_;
    std::unique_ptr<Terminal> kern_;
    std::unique_ptr<Einstellungen> einstellungen_;
    std::unique_ptr<FormNetzschnittstellen> netzDialog_;
    std::unique_ptr<FormHandbuch> handbuch_;
    std::unique_ptr<QObject> handbuchSchliesser_;
};

} // namespace qxr::ui
