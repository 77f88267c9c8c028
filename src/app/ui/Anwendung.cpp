/*
 * Builds the windows, the file dialogs and the terminal core and ties them together through one
 * Umgebung. The order is windows, Umgebung, core, then FormCreate, because each step uses what the
 * one before made.
 */
#include "app/ui/Anwendung.h"

#include "app/ui/Komponentennamen.h"
#include "device/ui/TForm4.h"
#include "platform/PosixPlattform.h"

namespace qxr::ui {
namespace {

// A secondary window created hidden at start; its content comes with the
// feature that shows it.
std::unique_ptr<QDialog> neuesNebenfenster(const char* name, const char* titel)
{
    auto d = std::make_unique<QDialog>();
    d->setObjectName(QString::fromLatin1(name));
    d->setWindowTitle(QString::fromUtf8(titel));
    d->hide();
    return d;
}

} // namespace

// A null platform selects PosixPlattform; any other is taken over and owned here.
Anwendung::Anwendung(std::unique_ptr<Plattform> plattform)
    : plattform_(plattform ? std::move(plattform) : std::make_unique<PosixPlattform>())
{
    form1_ = std::make_unique<TForm1>();
    form2_ = std::make_unique<TForm2>();
    nebenfenster_.push_back(neuesNebenfenster("TForm3", ""));
    auto form4 = std::make_unique<TForm4>();
    // Kept as a plain pointer because ownership moves into nebenfenster_ on the next line; it
    // stays valid as long as that list holds the window.
    TForm4* texteingabe = form4.get();
    nebenfenster_.push_back(std::move(form4));
    nebenfenster_.push_back(neuesNebenfenster("TForm6", "Diagramm-Konfiguration"));
    nebenfenster_.push_back(neuesNebenfenster("TForm10", "Messwerte aufzeichnen"));
    nebenfenster_.push_back(neuesNebenfenster("TForm8", "Fahrten aufzeichnen"));

    dialoge_ = std::make_unique<QtDialoge>(form1_.get());
    // The forms are bound by reference, so they must exist before this point.
    umgebung_ = std::make_unique<Umgebung>(
        Umgebung{scheduler_, *form2_, *form1_, *plattform_, waechter_, dialoge_.get()});
    umgebung_->texteingabe = texteingabe;
    kern_ = std::make_unique<Terminal>(*umgebung_);
    form1_->FormCreate(*kern_);
    komponentennamenVeroeffentlichen(form2_.get());
    for (auto& d : nebenfenster_)
        komponentennamenVeroeffentlichen(d.get());
}

Anwendung::~Anwendung()
{
    // Views let go of the core's stores before the core goes.
    nebenfenster_.clear();
    form2_.reset();
    form1_.reset();
    // umgebung_ is not reset here, so it still exists while the core is being destroyed.
    kern_.reset();
}

QDialog* Anwendung::nebenfenster(const char* name) const
{
    // Only the secondary windows are searched, not form1_ or form2_; an unknown name gives null.
    for (const auto& d : nebenfenster_)
        if (d->objectName() == QLatin1String(name))
            return d.get();
    return nullptr;
}

} // namespace qxr::ui
