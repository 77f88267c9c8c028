#pragma once

#include "platform/Dateischreiber.h"
#include "platform/IdleTimer.h"
#include "platform/Plattform.h"
#include "platform/SerialPort.h"
#include "terminal/Oberflaeche.h"

namespace qxr {

// What the terminal core needs from its surroundings. The application
// passes Qt-backed implementations, tests pass fakes and a virtual clock.
struct Umgebung {
    Scheduler& scheduler;
    Meldungsfenster& meldungen;
    Hauptfenster& hauptfenster;
    // OS version, port registry, serial port.
    Plattform& plattform;
    // Watch on the open port, so that answers are served as they arrive.
    Empfangswaechter& empfangswaechter;
    // Open and save dialogs; without them every dialog counts as cancelled.
    Dateidialoge* dateidialoge = nullptr;
    // The device text dialog; without it every entry counts as cancelled.
    Texteingabe* texteingabe = nullptr;
    // TForm3; without it nothing is shown.
    Dekodierfenster* dekodierfenster = nullptr;
    // TForm8 and TForm10; without them "Fahrten aufzeichnen" counts as
    // cancelled and a recording dialog as closed at once.
    Aufzeichnungsdialoge* aufzeichnungsdialoge = nullptr;
    // TForm6; without it the diagram's configuration is never changed.
    Diagrammkonfiguration* diagrammkonfiguration = nullptr;
    // Writes automatic trip files; without it they are written at once.
    Dateischreiber* dateischreiber = nullptr;
    // The list of differences to a file; without it nothing is shown.
    Unterschiedsfenster* unterschiedsfenster = nullptr;
    // Questions before a risky step; without them nothing is asked and the
    // step goes on as it always did (qxr-tool decides on its own).
    Rueckfrage* rueckfrage = nullptr;
    // The diagram's picture; without it "Diagramm als Bild speichern" does
    // nothing.
    Diagrammbild* diagrammbild = nullptr;
    // Where service visits are kept; without it no visit is kept and every
    // change goes on as it always did.
    Besuchsablage* besuchsablage = nullptr;
};

} // namespace qxr
