#pragma once

#include <cstdint>

// Record types and sub-codes of the line protocol, as the inverter sees them.
namespace qxr::sim {

namespace Start {
inline constexpr uint8_t PC = 0x43;     // 'C'
inline constexpr uint8_t Geraet = 0x47; // 'G'
} // namespace Start

namespace Satzart {
// requests
inline constexpr uint8_t ParameterLesen = 0x83;
inline constexpr uint8_t ParameterSchreiben = 0x84;
inline constexpr uint8_t Messwerte = 0x97;
inline constexpr uint8_t Aufzeichnung = 0x9A;
inline constexpr uint8_t EreignisStatus = 0xD0;
inline constexpr uint8_t EreignisErster = 0xD1;
inline constexpr uint8_t EreignisGeloescht = 0xD2; // answer only: a deleted entry
inline constexpr uint8_t EreignisNaechster = 0xD3;
inline constexpr uint8_t EreignisLoeschen = 0xD4;
inline constexpr uint8_t EreignisReset = 0xD5; // answer only
inline constexpr uint8_t EreignisAlleErster = 0xD9;
inline constexpr uint8_t EreignisAlleNaechster = 0xDB;
inline constexpr uint8_t InitModus = 0xE1;
inline constexpr uint8_t EEPROMInit = 0xE2;
inline constexpr uint8_t TextSchreiben = 0xE3;
inline constexpr uint8_t TextLesen = 0xE4;
inline constexpr uint8_t Abgleich = 0xE5;
inline constexpr uint8_t GeraeteTyp = 0xF0;
inline constexpr uint8_t PrgVersion = 0xF1;
inline constexpr uint8_t DspVersion = 0xF2;
inline constexpr uint8_t StatusAnfrage = 0x65; // 'e'
// answers only
inline constexpr uint8_t StatusAntwort = 0x66; // 'f'
inline constexpr uint8_t Messwert = 0x4D;      // 'M'
inline constexpr uint8_t Fuellsatz = 0x3D;     // '='
} // namespace Satzart

namespace Unterkode {
inline constexpr uint8_t Keiner = 0x00;
inline constexpr uint8_t Leer = 0x20;
inline constexpr uint8_t Text = 'A'; // identification answers in text form
// initialisation mode
inline constexpr uint8_t InitEin = 'I';
inline constexpr uint8_t InitAus = 'R';
inline constexpr uint8_t Abgelehnt = 'X';
inline constexpr uint8_t EEPROMInit = 'E';
// device texts
inline constexpr uint8_t GeraeteNr = 'G';
inline constexpr uint8_t EEVersion = 'V';
inline constexpr uint8_t SoNummer = 'N';
inline constexpr uint8_t Betreiber = 'K';
inline constexpr uint8_t Anlage = 'A';
inline constexpr uint8_t Kommission = 'C';
// calibration
inline constexpr uint8_t Nullabgleich = 'N';
inline constexpr uint8_t Bereichsabgleich = 'B';
inline constexpr uint8_t AbgleichSpeichern = 'S';
} // namespace Unterkode

// Data byte 5 of a measurement request.
namespace Messmodus {
inline constexpr uint8_t Stopp = 0x00;
inline constexpr uint8_t Einzeln = 0x01;
inline constexpr uint8_t Dauernd = 0x8C;
} // namespace Messmodus

// Entry numbers of event log answers.
namespace Eintragsnummer {
inline constexpr uint8_t Ende = 65;
} // namespace Eintragsnummer

// Byte 8 of the status answer.
inline constexpr uint8_t StatusInitErlaubt = 9;
// Byte 14 of the measurement record by which a device up to program version
// "01.66" reports that initialisation is permitted.
inline constexpr uint8_t AltStatusInitErlaubt = 0x11;
inline constexpr char LetzteAlteVersion[] = "01.66";

} // namespace qxr::sim
