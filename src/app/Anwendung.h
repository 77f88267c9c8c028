#pragma once

#include "app/Hintergrundschreiber.h"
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
    // The real system's ports, unless a platform is given (tests).
    explicit Anwendung(std::unique_ptr<Plattform> plattform = nullptr);
    ~Anwendung();

    TForm1& form1() { return *form1_; }
    TForm2& form2() { return *form2_; }
    Terminal& kern() { return *kern_; }
    // What the core was given; tests and benchmarks put their own dialogs in.
    Umgebung& umgebung() { return *umgebung_; }
    // The hidden secondary windows, by component name (TForm3 ... TForm8).
    QDialog* nebenfenster(const char* name) const;

private:
    QtScheduler scheduler_;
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
};

} // namespace qxr::ui
