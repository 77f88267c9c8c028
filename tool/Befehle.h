#pragma once

#include "Sitzung.h"
#include "Werkzeug.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qxr::werkzeug {

// Bad usage: the message names the option; the run ends with kBedienung.
class Bedienfehler : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The options of one command, taken out one by one; what is left must be
// the command's positional arguments.
class Argumente {
public:
    Argumente(std::string befehl, std::vector<std::string> argumente);

    const std::string& befehl() const { return befehl_; }
    // "--name VALUE" or "--name=VALUE" (also the short form); the last one
    // given counts.
    std::optional<std::string> wert(std::string_view name, std::string_view kurz = {});
    std::string pflicht(std::string_view name, std::string_view kurz, std::string_view was);
    bool schalter(std::string_view name, std::string_view kurz = {});
    // The positional arguments; an option nobody took is bad usage.
    std::vector<std::string> positionen(std::size_t mindestens, std::size_t hoechstens, std::string_view was);

private:
    std::string befehl_;
    std::vector<std::string> argumente_;
    std::vector<bool> genommen_;
    std::size_t ende_; // "--" ends the options
};

// What every command gets.
struct Aufruf {
    Argumente& argumente;
    Ausgabe& ausgabe;
    Einstellungen einstellungen;
    std::optional<std::string> port; // --port as given
};

// --port as a port choice; bad usage when it is neither "COMn" nor a path.
Portwahl PortwahlAus(std::string_view text, std::string_view option);
// The port the command needs; bad usage without one.
Portwahl PortNoetig(const Aufruf& aufruf);
// Reports the session's failure on standard error; kFehler.
int Fehlschlag(Aufruf& aufruf, std::string_view text);

// JSON string literal of a UTF-8 text.
std::string JsonText(std::string_view utf8);

// A fleet: --ports LISTE and --ports-from DATEI, when given, as ports
// (bad usage for a port named twice or none); false when neither is.
bool FlotteGefragt(Argumente& argumente, std::vector<Portwahl>& ports);
// Reads from every port at once into --dir ORDNER/<Geraete-Nr>/ and ends
// with one table (--json: a JSON array); kFehler when any drive failed.
int FlotteAbrufen(Aufruf& a, const std::vector<Portwahl>& ports, bool parameter, bool ereignisse,
                  bool geloeschte);

int BefehlPorts(Aufruf& a);
int BefehlIdentify(Aufruf& a);
int BefehlParamsRead(Aufruf& a);
int BefehlParamsWrite(Aufruf& a);
int BefehlParamsDiff(Aufruf& a);
int BefehlImport(Aufruf& a);
int BefehlTripFetch(Aufruf& a);
int BefehlTripRecord(Aufruf& a);
int BefehlTripPlot(Aufruf& a);
int BefehlTripCsv(Aufruf& a);
int BefehlEventsRead(Aufruf& a);
int BefehlEventsClear(Aufruf& a);
int BefehlEventsShow(Aufruf& a);
int BefehlBackup(Aufruf& a);
int BefehlReport(Aufruf& a);

// The base of the visit folders when neither --visit-dir nor QXR_BESUCHE
// names one: "qxr-Besuche" in the user's documents folder, as the window.
std::filesystem::path BesuchsVorgabe();

} // namespace qxr::werkzeug
