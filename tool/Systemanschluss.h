#pragma once

#include "platform/IdleTimer.h"
#include "platform/Plattform.h"
#include "platform/SerialPort.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qxr::werkzeug {

// The event loop of one terminal core: its idle timers in real time and
// the watch on its open port, run on the calling thread.
class Schleife : public Scheduler, public Empfangswaechter {
public:
    // Runs timers and the watch until bedingung() holds or ms have passed;
    // returns bedingung().
    virtual bool laufenBis(const std::function<bool()>& bedingung, int ms) = 0;
};

// What qxr-tool takes from the operating system. This file and its source
// are the only ones that name a platform; a port to another system adds its
// branch here.
std::unique_ptr<Schleife> neueSchleife();
// The terminal's platform (ports, their devices, the system's version).
std::unique_ptr<Plattform> neuePlattform();
// The program's arguments (without its name) in UTF-8. On Windows they
// come from the wide command line: the ANSI code page of argv loses any
// character it does not hold (a file name with "\u20AC" under code page 850).
std::vector<std::string> argumenteUtf8(int argc, char** argv);
// Readies the console for the program's UTF-8 (on Windows its code page,
// set back at the end). Called first.
void konsoleEinrichten();
// Standard error goes to a terminal (a progress bar), not to a file.
bool fehlerausgabeIstTerminal();

// From now on an interrupt (Ctrl+C, SIGINT or SIGTERM; on Windows Ctrl+C
// or Ctrl+Break) is only noted, so that a running recording can end as the
// terminal ends it; a second one ends the program at once.
void unterbrechungAbfangen();
bool unterbrochen();

} // namespace qxr::werkzeug
