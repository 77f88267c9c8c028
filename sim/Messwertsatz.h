#pragma once

#include <array>
#include <cstdint>

namespace qxr::sim {

// One measurement record: 30 words as they travel in an 'M' frame.
inline constexpr int MesswertWorte = 30;
using Messwertsatz = std::array<uint16_t, MesswertWorte>;

// Word positions in the record.
namespace Wort {
inline constexpr int Status = 0;
inline constexpr int Startstatus = 1;
inline constexpr int Kommando = 2;
inline constexpr int Startkommando = 3;
inline constexpr int ErrStat = 4; // high byte error code, low byte start-status code
inline constexpr int Ausgaenge = 5;
inline constexpr int Fahrzeit = 6;    // 0.1 s
inline constexpr int Strecke = 7;     // mm
inline constexpr int VRef = 8;        // mm/s
inline constexpr int VIst = 9;        // mm/s
inline constexpr int Drehzahl = 10;   // rpm
inline constexpr int Moment = 11;     // %
inline constexpr int UMot = 12;       // V
inline constexpr int IMot = 13;       // 0.1 A
inline constexpr int UNetz = 14;      // V
inline constexpr int UZK = 15;        // V
inline constexpr int Schlupf = 16;    // 0.1 Hz
inline constexpr int CosPhi = 17;     // 0.01
inline constexpr int Bremsweg = 18;   // mm
inline constexpr int Halteweg = 19;   // mm
inline constexpr int Restweg = 20;    // mm
inline constexpr int Korrektur = 21;  // mm
inline constexpr int Temperatur = 22; // 0.1 C
} // namespace Wort

namespace StatusBit {
inline constexpr uint16_t FehlerPIC = 1u << 0;
inline constexpr uint16_t FehlerDSP = 1u << 1;
inline constexpr uint16_t FehlerTemp = 1u << 2;
inline constexpr uint16_t Fehler = FehlerPIC | FehlerDSP | FehlerTemp;
inline constexpr uint16_t WarteKommando = 1u << 6;
inline constexpr uint16_t FahrtGestartet = 1u << 7;
inline constexpr uint16_t FahrtBeenden = 1u << 8;
inline constexpr uint16_t FahrtAbbrechen = 1u << 9;
inline constexpr uint16_t Beschleunigen = 1u << 10;
inline constexpr uint16_t Verzoegern = 1u << 11;
inline constexpr int StufeShift = 12; // bits 15..12: speed step
} // namespace StatusBit

// Speed steps in bits 15..12 of the status and start-status words.
namespace Stufe {
inline constexpr uint16_t Keine = 0;
inline constexpr uint16_t V0 = 1;
inline constexpr uint16_t V1 = 2;
inline constexpr uint16_t V2 = 3;
} // namespace Stufe

namespace StartBit {
inline constexpr uint16_t AnstParallel = 1u << 0;
inline constexpr uint16_t VModus = 1u << 2;
inline constexpr uint16_t RichtungAuf = 1u << 6;
inline constexpr uint16_t RichtungAb = 1u << 7;
} // namespace StartBit

namespace KommandoBit {
inline constexpr uint16_t Schuetzkontrolle = 1u << 1;
inline constexpr uint16_t Korrektur = 1u << 3;
inline constexpr uint16_t Reset = 1u << 4;
inline constexpr uint16_t Freigabe = 1u << 5;
inline constexpr uint16_t RichtungAuf = 1u << 6;
inline constexpr uint16_t RichtungAb = 1u << 7;
inline constexpr uint16_t V0 = 1u << 8;
inline constexpr uint16_t V1 = 1u << 9;
inline constexpr uint16_t V2 = 1u << 10;
inline constexpr uint16_t Geschwindigkeiten = V0 | V1 | V2;
} // namespace KommandoBit

namespace AusgangBit {
inline constexpr uint16_t Schuetz = 1u << 0;
inline constexpr uint16_t OK = 1u << 1;
inline constexpr uint16_t VRefGroesserNull = 1u << 4;
inline constexpr uint16_t TempWarnung = 1u << 5;
inline constexpr uint16_t Bremse = 1u << 6;
inline constexpr uint16_t Tuer = 1u << 7;
} // namespace AusgangBit

// Error codes (high byte of Err/Stat) of the faults the drive can show.
namespace Fehlercode {
inline constexpr uint8_t Keiner = 0x00;
inline constexpr uint8_t Netzspannung = 0x41;
inline constexpr uint8_t UZKZuGross = 0x45;
inline constexpr uint8_t UeberstromExt = 0x47;
inline constexpr uint8_t TemperaturIGBT = 0x4A;
inline constexpr uint8_t FreigabeWaehrendFahrt = 0x52;
inline constexpr uint8_t Motorschuetz = 0x57;
inline constexpr uint8_t ZuLangsam = 0x75;
inline constexpr uint8_t VerzKontrolle = 0x78;
} // namespace Fehlercode

// Start-status codes (low byte of Err/Stat): why the drive is not travelling.
namespace Startstatus {
inline constexpr uint8_t Faehrt = 0x00;
inline constexpr uint8_t Fehlerabschaltung = 0x0F;
inline constexpr uint8_t FahrschuetzEin = 0x15;
inline constexpr uint8_t KeinFahrbefehl = 0x34;
} // namespace Startstatus

} // namespace qxr::sim
