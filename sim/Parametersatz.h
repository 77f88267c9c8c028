#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qxr::sim {

// What the device tells about one parameter. Numbers are as the attribute
// reads them (negative only where the attribute is signed).
struct Parameterbeschreibung {
    const char* name;    // up to 16 characters
    const char* einheit; // up to 6 characters
    uint16_t attribut;
    int32_t wert; // value at delivery
    int32_t minimal;
    int32_t maximal;
    int32_t vorgabe; // default
};

// Numbers of the parameters the simulated drive itself works with.
namespace Par {
inline constexpr int UNenn = 2;
inline constexpr int INenn = 3;
inline constexpr int Nennlast = 19;
inline constexpr int Kabinengewicht = 20;
inline constexpr int Kabinengeschwindigkeit = 22; // mm/s at ...
inline constexpr int Motordrehzahl = 23;          // ... this motor speed
inline constexpr int V0 = 32;
inline constexpr int V1 = 33;
inline constexpr int V2 = 34;
inline constexpr int RuckAnfahrt = 40;
inline constexpr int RuckHalt = 41;
inline constexpr int Startverzoegerung = 44;
inline constexpr int BeschleunigungV1 = 45;
inline constexpr int VerzoegerungV1 = 46;
inline constexpr int BeschleunigungV2 = 52;
inline constexpr int Schleichweg = 56;
inline constexpr int VerzoegerungV2 = 57;
inline constexpr int HaltezeitV0 = 58;
inline constexpr int RampeNotstopp = 59;
inline constexpr int HaltewegV0 = 88;
inline constexpr int Tuerzone = 92;
inline constexpr int VerzoegerungV0 = 93;
inline constexpr int TuerzoneKorrektur = 95;
inline constexpr int BremseLoesen = 98;
inline constexpr int Bremseinfall = 99;
inline constexpr int TempWarnung = 102;
inline constexpr int Invertierungen = 103; // bit 0 tacho, 1 direction, 3 correction signal, 5 door relay
inline constexpr int FreigabeTuer = 107;
inline constexpr int UZKChopper = 119;
} // namespace Par

namespace Invertierung {
inline constexpr uint16_t Tacho = 1u << 0;
inline constexpr uint16_t Richtung = 1u << 1;
inline constexpr uint16_t KorrSignal = 1u << 3;
inline constexpr uint16_t Tuerrelais = 1u << 5;
} // namespace Invertierung

// The device's 128 parameters: a lift drive's motor, encoder and drive,
// travel curve, controller, monitoring and device settings.
class Parametersatz {
public:
    static constexpr int Anzahl = 128;

    Parametersatz();

    static const Parameterbeschreibung& beschreibung(int n);
    // The raw word held now.
    uint16_t wort(int n) const { return werte_[static_cast<size_t>(n)]; }
    // The word as a number: signed when the attribute says so.
    int zahl(int n) const;
    void setze(int n, uint16_t wort) { werte_[static_cast<size_t>(n)] = wort; }
    // Every parameter back to its default (EEPROM initialisation).
    void vorgaben();

private:
    std::array<uint16_t, Anzahl> werte_{};
};

} // namespace qxr::sim
