#pragma once

#include "platform/SerialPort.h"

#include <string>
#include <string_view>

namespace qxr {

// Why a port could not be opened, for the user: the message window's text
// (with the remedy where there is one) and the protocol line that follows
// "12:nicht verfuegbar" in the port search. port is the port box's name
// ("COM5").

// "Keine Berechtigung für COM5. ...", "COM5 wird von einem anderen Programm
// benutzt: ...", ...
std::string OeffnungsfehlerMeldung(std::string_view port, const OpenFailure& fehler);

// "14:keine Berechtigung, Gruppe dialout: COM5", "14:belegt von minicom
// (PID 4711): COM5", "14:Geraet fehlt: COM5", "14:<reason>: COM5"; empty
// when the port tells no reason.
std::string OeffnungsfehlerZeile(std::string_view port, const OpenFailure& fehler);

} // namespace qxr
