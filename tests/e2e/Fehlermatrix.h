#pragma once

#include "Optionen.h"
#include "Zustand.h"
#include "support/Fakes.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

// The fault matrix: every exchange with the inverter under every fault the
// simulated device can show. Each cell runs one exchange and checks what it
// left: the exchange completed with exactly the data the device holds, or
// it ended with its failure message; never a success with stale or missing
// data, no request repeated by a step that does not own the line, no record
// stored twice. The same cell runs in virtual time against the engine or in
// real time against qxr-sim on a pseudo-terminal.
namespace qxr::test::matrix {

using Bytes = std::vector<uint8_t>;

enum class Austausch {
    Identifikation, // the connection check and the identification it starts
    ParameterLesen,
    SatzSchreiben,     // "Datensatz zum Umrichter schicken"
    EinzelSchreiben,   // a value edited in the grid
    MarkiertSchreiben, // "Markierte Daten z.Umrichter schicken"
    EreignisseLesen,
    EreignisseAlleLesen, // including the deleted entries
    EreignisseLoeschen,
    AufzeichnungAbrufen, // the stored recording
    TextSchreiben,       // the operator text
};

enum class Stoerung {
    Verwerfen,  // --drop-every
    Pruefsumme, // --bad-checksum-every
    Muell,      // --garbage
    Stuecke,    // --split, --split-gap
    Fuellsatz,  // --filler-before-every
    Spaet200,   // --late 200
    Spaet400,   // --late 400
    StummAb,    // --mute-from
    Auflegen,   // --hangup-after
    Stumm,      // a silent device
    // Late answers 400 to 900 ms, drawn for each: answers to earlier
    // requests arrive after later ones, and overtake each other.
    SpaetStreuung, // --late 400 --late-max 900
    // Late answers, and from a parameter on none: the late answer to one
    // write arrives while the next waits for its own.
    SpaetStummAb, // --late 400 --mute-from 120
};

struct Zelle {
    Austausch austausch;
    Stoerung stoerung;
};

// A name fit for a test: letters, digits and "_".
std::string name(const Zelle& z);
void PrintTo(const Zelle& z, std::ostream* os);

std::vector<Austausch> alleAustausche();
std::vector<Stoerung> alleStoerungen();

// The device every cell talks to: a small lift that stays put, so that the
// event log and the stored recording stay as they were at the start.
sim::Geraeteoptionen geraeteoptionen();
sim::Stoerungen stoerungen(const Zelle& z);
// The same device and fault on qxr-sim's command line.
std::vector<std::string> programmoptionen(const Zelle& z);

// Where a cell runs: the terminal core with its windows, its time, and the
// device behind the port.
struct Lauf {
    Terminal& t;
    FakeMeldungen& meldungen;
    FakeTexteingabe& texteingabe;
    // Chooses the device's port in the port box.
    std::function<bool()> portWaehlen;
    // Runs the terminal until bedingung holds, at most ms; whether it holds.
    std::function<bool(const std::function<bool()>& bedingung, int ms)> laufenBis;
    // How many requests the device has taken in so far.
    std::function<size_t()> anfragenBisher;
    // Ends the device: what it holds, and every request it took in.
    std::function<bool(sim::Geraetezustand& zustand, std::vector<Bytes>& anfragen)> beenden;
};

// Runs the cell and checks it with gtest's EXPECTs.
void zelleAusfuehren(Lauf& lauf, const Zelle& z);

// The device traces a request as it takes it in (no note, or "stumm", or
// "Pruefsummenfehler"), then again with a note on what it made of it.
bool anfrageVermerk(std::string_view vermerk);

// The requests of a qxr-sim trace ("[   1.234567] > 43 04 ..."), in order.
std::vector<Bytes> anfragenAusProtokoll(const std::string& text);

} // namespace qxr::test::matrix
