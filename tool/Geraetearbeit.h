#pragma once

#include "Sitzung.h"
#include "parameters/Rohwerte.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qxr::werkzeug {

// The steps the commands are made of, each a menu item of the terminal run
// to its end. False when it failed; the session's fehler() says why.

// "Parameter vom Umrichter holen".
bool ParametersatzLesen(Sitzung& s);
// "Datensatz zum Umrichter schicken", or "Markierte Daten z.Umrichter
// schicken".
bool ParametersatzSenden(Sitzung& s, bool markierte);
// "Aufgezeichnete Messdaten abrufen"; fails when no record came, and when
// the recording may be cut (Aufzeichnung.AbrufAbgeschnitten: the records
// that came are held).
bool MessdatenAbrufen(Sitzung& s);
// "Eintraege auslesen" (with the deleted ones: "(auch geloeschte)").
bool EreignisseLesen(Sitzung& s, bool geloeschte);

// The save commands with the file named on the command line:
// "Parameter in Datei schreiben", "Messwerte in Datei speichern",
// "Ereignislog in Datei schreiben".
bool ParameterdateiSchreiben(Sitzung& s, const std::filesystem::path& pfad);
bool FahrtdateiSchreiben(Sitzung& s, const std::filesystem::path& pfad);
bool EreignisdateiSchreiben(Sitzung& s, const std::filesystem::path& pfad);
// And the open commands: "Parameter aus Datei lesen", "Messwerte aus Datei
// laden", "Ereignislog-Datei laden".
bool ParameterdateiLaden(Sitzung& s, const std::filesystem::path& pfad);
bool FahrtdateiLaden(Sitzung& s, const std::filesystem::path& pfad);
bool EreignisdateiLaden(Sitzung& s, const std::filesystem::path& pfad);

// The inverter's exact words beside a parameter file (Rohwerte.h): the
// file of the same name with the ending ".rohwerte". Written with the set
// the grid holds; read when present (roh stays empty when there is none).
// False with the reason when it cannot be written, or is there and is not
// whole.
bool RohwerteSchreiben(Sitzung& s, const std::filesystem::path& parameterdatei);
bool RohwerteBeiDatei(const std::filesystem::path& parameterdatei, std::optional<Rohwertsatz>& roh,
                      std::string& grund);
// The words a write would send, row by row (parameter n at n).
using Worte = std::array<Ergebnis<uint16_t>, par::kAnzahl>;
Worte WorteDesSatzes(const Parametersatz& p);
// The rows a write from a plain parameter file would change although the
// file shows the inverter's value: its text cannot carry the word (a
// display form that drops digits). One line per row.
std::vector<std::string> NichtGetrageneWorte(const Parametersatz& p, const Worte& geraet);

// The device type line's text ("Geraetetyp: " and what follows, trailing
// blanks cut) among the lines of the 'Geraet' page, or of a file's
// "<Geraet>" section; empty when there is none.
std::string GeraetetypAusZeilen(const std::vector<std::string>& zeilen, bool nurGeraeteAbschnitt);

} // namespace qxr::werkzeug
