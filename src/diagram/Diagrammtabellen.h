#pragma once

#include "diagram/PlotModel.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace qxr {

// The layers of the trip diagram on page "Diagramm" and the lists of its
// selection panel.

// Layers in use: 0..17; 18 and 19 stay empty.
inline constexpr int kDiagrammEbenen = 18;

namespace ebene {
inline constexpr int UNetz = 0;
inline constexpr int UZK = 1;
inline constexpr int UMot = 2;
inline constexpr int IMot = 3;
inline constexpr int VRef = 4;
inline constexpr int VIst = 5;
inline constexpr int Opt1 = 6; // a record word chosen in ComboBox_KOpt1
inline constexpr int Opt2 = 7;
inline constexpr int Bit1 = 8; // a bit chosen in ComboBox_BitSel1
inline constexpr int Bit2 = 9;
inline constexpr int ErsteFesteBit = 10; // 10..17: fixed command and output bits
inline constexpr int LetzteFesteBit = 17;
inline constexpr int Analog = 8; // 0..7 are curves
} // namespace ebene

struct DiagrammEbene {
    std::string_view Name;
    TPlotMode Mode;
    std::int32_t Width;
    TColor Color;
    std::int16_t BaseFactor; // layers 0..7 only
    std::int16_t Level;
};
extern const std::array<DiagrammEbene, kDiagrammEbenen> DiagrammEbenen;

// The colour scheme "farbig" (the colours of the layer table).
extern const std::array<TColor, kDiagrammEbenen> DiaFarben;

// Record word that feeds each of the six fixed curves, layers 0..5.
inline constexpr std::array<int, 6> kKurvenWort = {14, 15, 12, 13, 8, 9};

// Record word and bit that feed each fixed bit layer, 10..17.
struct BitQuelle {
    int Wort;
    int Bit;
};
inline constexpr int kKommandoWort = 2;
inline constexpr int kAusgangsWort = 5;
inline constexpr std::array<BitQuelle, 8> kFesteBits = {{
    {kKommandoWort, 8}, // v0
    {kKommandoWort, 6}, // Richtung Auf
    {kKommandoWort, 7}, // Richtung Ab
    {kKommandoWort, 5}, // Freigabe
    {kKommandoWort, 1}, // Schuetz-Kontrolle
    {kAusgangsWort, 0}, // Schuetz
    {kAusgangsWort, 6}, // Bremse
    {kAusgangsWort, 1}, // OK
}};

// ComboBox_KOpt1/2: item k >= 1 is record word k - 1, item 0 none.
inline constexpr int kKanalEintraege = 31;
extern const std::array<std::string_view, kKanalEintraege> KanalListe;

// ComboBox_BitSel1 (eight items) and ComboBox_BitSel2 (nine); per item the
// bit number and the word that holds it, bit number 0 standing for none.
inline constexpr int kBitEintraege1 = 8;
inline constexpr int kBitEintraege2 = 9;
extern const std::array<std::string_view, kBitEintraege1> BitListe1;
extern const std::array<std::string_view, kBitEintraege2> BitListe2;
extern const std::array<std::int16_t, kBitEintraege2> DiaBitNummer;
extern const std::array<std::int16_t, kBitEintraege2> DiaBitWort;

// The items of every scale box.
extern const std::array<std::string_view, 4> SkalaListe;

} // namespace qxr
