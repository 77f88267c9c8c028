#pragma once

#include "besuch/Besuchsprotokoll.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qxr {

class Terminal;

// What a service report shows, read from a visit folder alone (the window
// and qxr-tool make the same report from the same folder). Texts are bytes
// (Windows-1252) as the window shows them.
struct Berichtsdaten {
    std::string geraet; // the device's folder name
    std::string tag;    // the visit's day, "yyyy-mm-dd"
    // The device lines of the newest parameter file ('Geraet' page).
    std::vector<std::string> identifikation;
    std::vector<Besuchseintrag> eintraege;
    std::vector<std::string> andereZeilen; // lines of the log in another form

    struct Parameter {
        int nummer = 0;
        std::string name;   // without its filling blanks
        std::string vorher; // in the safety copy; empty without one
        std::string jetzt;
        std::string einheit;
        bool geaendert = false; // differs from the copy, or written in the visit
    };
    std::string parameterDatei; // the set now
    std::string sicherungDatei; // the set before the visit's first change
    std::vector<Parameter> parameter;

    struct Ereignis {
        std::string nr, datum, zeit, kurz, text;
    };
    struct Ereignislog {
        std::string datei;
        std::vector<Ereignis> eintraege;
    };
    std::vector<Ereignislog> ereignislogs;

    struct Fahrt {
        std::filesystem::path pfad;
        std::string datei, csv;
        int messwerte = 0;
    };
    std::vector<Fahrt> fahrten;

    // Files of the folder that could not be read, each with its reason.
    std::vector<std::string> fehler;
};

// A terminal core of its own, without a port and without windows, that
// reads a visit folder's files with the terminal's own readers.
class Besuchsakte {
public:
    Besuchsakte();
    ~Besuchsakte();
    Besuchsakte(const Besuchsakte&) = delete;
    Besuchsakte& operator=(const Besuchsakte&) = delete;

    Terminal& kern();

    // Everything the report shows; each trip's table (CSV) is written
    // beside its file.
    Berichtsdaten Lesen(const std::filesystem::path& ordner);
    // A trip file into the core's trip buffer (and its diagram); false with
    // the reason.
    bool FahrtLaden(const std::filesystem::path& pfad, std::string& grund);

private:
    struct Innen;
    std::unique_ptr<Innen> innen_;
};

} // namespace qxr
