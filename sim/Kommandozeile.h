#pragma once

#include "Optionen.h"

#include <string>
#include <string_view>
#include <vector>

namespace qxr::sim {

// Everything the program qxr-sim is told on its command line.
struct Programmoptionen {
    int com = 9;
    std::string portsDir; // empty: the terminal's port-links directory
    bool ausfuehrlich = false;
    std::string protokollDatei; // the trace of -v goes there instead of stderr
    std::string zustandDatei;   // written at the end: what the device holds
    int schubUs = 0;            // the line's bytes to the pty in bursts this far apart; 0: byte by byte
    bool hilfe = false;
    Geraeteoptionen geraet;
    Stoerungen stoerungen;
};

// Reads the arguments (without the program name). On failure fehler holds a
// German message naming the option.
bool werteAus(const std::vector<std::string>& argumente, Programmoptionen& optionen, std::string& fehler);

std::string hilfetext();

// Texts on the command line may carry any byte as \xHH (and \\ for a
// backslash), so that a device can hold control bytes or bytes above 0x80.
bool entschluessele(std::string_view text, std::string& bytes);

} // namespace qxr::sim
