/*
 * Holds the fixed tables of the trip diagram: look and height of the 18 layers, their colours, and
 * the texts and record positions behind the selection boxes. Only the index ties the tables
 * together. A row of DiagrammEbenen belongs to the ebene constant and the DiaFarben entry of the
 * same number, an item of a bit list to the same place in DiaBitNummer and DiaBitWort, so rows
 * must move together.
 */
#include "diagram/Diagrammtabellen.h"

namespace qxr {

// Level falls by about 3276 per row; only from Opt2 (3076) to v2 (-3076) is the gap nearly twice
// that, which parts the curves above zero from the bits below.
const std::array<DiagrammEbene, kDiagrammEbenen> DiagrammEbenen = {{
    {"U_Netz", pmLine, 1, 0xFF0000, 20, 26014},
    {"U_ZK", pmLine, 1, 0xFF00FF, 20, 22738},
    {"U_Mot", pmLine, 1, 0xFFFF00, 20, 19460},
    {"I_Mot", pmLine, 1, 0x0000FF, 20, 16184},
    {"v_Ref", pmLine, 2, 0x008000, 10, 12908},
    {"v_Ist", pmLine, 1, 0x00FFFF, 10, 9630},
    {"Opt1", pmLine, 1, 0x800080, 1, 6354},
    {"Opt2", pmLine, 1, 0x808000, 1, 3076},
    {"v2", pmBit, 1, 0xFF00FF, 1, -3076},
    {"v1", pmBit, 1, 0x800080, 1, -6354},
    {"v0", pmBit, 1, 0x808000, 1, -9630},
    {"Richtung Auf", pmBit, 1, 0xFF0000, 1, -12908},
    {"Richtung Ab", pmBit, 1, 0x004080, 1, -16184},
    {"Freigabe", pmBit, 1, 0x005900, 1, -19460},
    {"Schuetz-Cntrl", pmBit, 1, 0x00FFFF, 1, -22738},
    {"Schuetz", pmBit, 1, 0x0080FF, 1, -26014},
    {"Bremse", pmBit, 1, 0x000080, 1, -29292},
    {"OK", pmBit, 1, 0x008000, 1, -32566},
}};

const std::array<TColor, kDiagrammEbenen> DiaFarben = {
    0xFF0000, 0xFF00FF, 0xFFFF00, 0x0000FF, 0x008000, 0x00FFFF, 0x800080, 0x808000, 0xFF00FF,
    0x800080, 0x808000, 0xFF0000, 0x004080, 0x005900, 0x00FFFF, 0x0080FF, 0x000080, 0x008000,
};

// The position selects the source, not the number in the text: item 15 (U_Netz) is record word 14,
// as in kKurvenWort for layer 0.
const std::array<std::string_view, kKanalEintraege> KanalListe = {
    " 0:------",    " 1:Status",    " 2:StatusStart",
    " 3:Kommando",  " 4:StartKom.", " 5:Er/Stat",
    " 6:Ausgaenge", " 7:Zeit",      " 8:Strecke",
    " 9:v_Ref",     "10:v_Ist",     "11:n_Mot",
    "12:Moment",    "13:U_Mot",     "14:I_Mot",
    "15:U_Netz",    "16:U_ZK",      "17:Schlupf",
    "18:cos(Phi)",  "19:Bremsweg",  "20:Halteweg",
    "21:Restweg",   "22:Korrektur", "23:Temperatur",
    "24",           "25",           "26",
    "27",           "28",           "29",
    "30",
};

const std::array<std::string_view, kBitEintraege1> BitListe1 = {
    " 0:------", " 1:v2", " 2:v1", " 3:vR", " 4:vN", " 5:ZP-Korrektur", " 6:52", " 7:Tuer",
};
const std::array<std::string_view, kBitEintraege2> BitListe2 = {
    " 0:------", " 1:v2", " 2:v1", " 3:vR", " 4:vN", " 5:ZP-Korrektur", " 6:52 ", " 7:Tuer", " ",
};
// Item 1 (v2) is bit 10 of the command word; item 7 (Tuer) is bit 7 of the output word.
const std::array<std::int16_t, kBitEintraege2> DiaBitNummer = {0, 10, 9, 13, 12, 3, 0, 7, 0};
const std::array<std::int16_t, kBitEintraege2> DiaBitWort = {
    kKommandoWort, kKommandoWort, kKommandoWort, kKommandoWort, kKommandoWort,
    kKommandoWort, kKommandoWort, kAusgangsWort, kKommandoWort,
};

const std::array<std::string_view, 4> SkalaListe = {"1", "2", "5", "10"};

} // namespace qxr
