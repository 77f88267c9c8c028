#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qxr {

// The record ("Datensatz") both sides exchange:
//   0 start byte, 1 L (index of the last byte), 2 checksum, 3 record type,
//   4 sub-code, 5..L data (16-bit values low byte first).
// Bytes 1..L sum to 0 modulo 256.
namespace Datensatz {

inline constexpr uint8_t StartRechner = 0x43; // 'C', frames from the PC
inline constexpr uint8_t StartGeraet = 0x47;  // 'G', frames from the inverter

inline constexpr size_t PosStart = 0;
inline constexpr size_t PosLaenge = 1;
inline constexpr size_t PosPruefsumme = 2;
inline constexpr size_t PosTyp = 3;
inline constexpr size_t PosSubcode = 4;
inline constexpr size_t PosDaten = 5;

inline constexpr size_t SendeGroesse = 64;
inline constexpr size_t AntwortGroesse = 128;
inline constexpr size_t MesswertGroesse = 128;
inline constexpr size_t EmpfangsGroesse = 4096;

inline constexpr uint8_t LaengeMaxEmpfang = 80; // L of the longest frame the inverter sends
inline constexpr uint8_t LaengeMaxSende = SendeGroesse - 1;
inline constexpr uint8_t LaengeMin = 4; // L of the shortest complete record
// Most bytes a direct read takes into the answer buffer.
inline constexpr size_t DirektLesenMax = AntwortGroesse - 1;

} // namespace Datensatz

// Record types.
namespace Satztyp {
// From the inverter only.
inline constexpr uint8_t Leer = 0x3D;          // '=': carries nothing for the terminal
inline constexpr uint8_t Messwert = 0x4D;      // 'M': one measurement record
inline constexpr uint8_t StatusAntwort = 0x66; // 'f'
inline constexpr uint8_t EreignisEintrag2 = 0xD2;
inline constexpr uint8_t EreignisReset = 0xD5;

inline constexpr uint8_t StatusAnfrage = 0x65; // 'e'
inline constexpr uint8_t ParameterLesen = 0x83;
inline constexpr uint8_t ParameterSchreiben = 0x84;
inline constexpr uint8_t Messdaten = 0x97;
inline constexpr uint8_t MessdatenGespeichert = 0x9A;
inline constexpr uint8_t EreignisStatus = 0xD0;
inline constexpr uint8_t EreignisLesen = 0xD1;
inline constexpr uint8_t EreignisFolge = 0xD3;
inline constexpr uint8_t EreignisLoeschen = 0xD4;
inline constexpr uint8_t EreignisAlleLesen = 0xD9;
inline constexpr uint8_t EreignisAlleFolge = 0xDB;
inline constexpr uint8_t InitModus = 0xE1;
inline constexpr uint8_t EEPROMInit = 0xE2;
inline constexpr uint8_t TextSchreiben = 0xE3;
inline constexpr uint8_t TextLesen = 0xE4;
inline constexpr uint8_t Abgleich = 0xE5;
inline constexpr uint8_t GeraeteTyp = 0xF0;
inline constexpr uint8_t PrgVersion = 0xF1;
inline constexpr uint8_t DspVersion = 0xF2;
} // namespace Satztyp

// Sub-codes.
namespace Subcode {
inline constexpr uint8_t Keiner = 0x00;
inline constexpr uint8_t Leer = 0x20;
inline constexpr uint8_t InitEin = 'I';
inline constexpr uint8_t InitAus = 'R';
inline constexpr uint8_t Verweigert = 'X';
inline constexpr uint8_t EEPROMInit = 'E';
inline constexpr uint8_t GeraeteNr = 'G';
inline constexpr uint8_t EEVersion = 'V';
inline constexpr uint8_t SoNummer = 'N';
inline constexpr uint8_t Betreiber = 'K';
inline constexpr uint8_t Anlage = 'A';
inline constexpr uint8_t Kommission = 'C';
inline constexpr uint8_t Nullabgleich = 'N';
inline constexpr uint8_t Bereichsabgleich = 'B';
inline constexpr uint8_t AbgleichSpeichern = 'S';
// Answers 0xF1 and 0xF2 in the device's own text form.
inline constexpr uint8_t Text = 'A';
} // namespace Subcode

// Data byte 5 of a measurement request.
namespace Messanforderung {
inline constexpr uint8_t Stopp = 0x00;
inline constexpr uint8_t Einzeln = 0x01;
inline constexpr uint8_t Dauernd = 0x8C;
} // namespace Messanforderung

// Byte 4 of an event log answer numbers the entry it carries. From this
// number on the answer carries no entry of the log: the query ends there.
namespace Eintragsnummer {
inline constexpr uint8_t Ende = 65;
} // namespace Eintragsnummer

// The status answer: byte 8 = 9 permits the initialisation commands.
namespace Statusantwort {
inline constexpr size_t PosInit = 8;
inline constexpr uint8_t InitErlaubt = 9;
} // namespace Statusantwort

// A device up to program version "01.66" knows no status request. Asked for
// one measurement record instead, it permits the initialisation commands
// with 0x11 in byte 14 (high byte of the Err/Stat word).
namespace AltStatus {
inline constexpr std::string_view LetzteVersion = "01.66";
inline constexpr size_t PosInit = 14;
inline constexpr uint8_t InitErlaubt = 0x11;
} // namespace AltStatus

// The text of an answer (bytes 5..20) as received: only the bytes the
// frame of L holds, since the buffer beyond them keeps an earlier frame.
namespace Antworttext {
inline constexpr size_t Anfang = 5;
inline constexpr size_t Laenge = 16;
} // namespace Antworttext
std::string TextAusRahmen(const uint8_t* rahmen, int laenge);

// Byte 2 that makes bytes 1..L of the frame sum to 0; L = frame[1].
uint8_t Pruefsumme(const uint8_t* rahmen);
// Bytes 1..L sum to 0 modulo 256, and all L + 1 bytes are among the
// vorhanden bytes held: a partial frame never passes.
bool PruefsummeGueltig(const uint8_t* rahmen, size_t vorhanden);

} // namespace qxr
