/*
 * Fixes how each of a record's 30 raw words is presented. One table holds an attribute word per
 * position, the other the column title, both indexed like the record itself. The text function
 * passes a raw word with its entry to Wert2Text, and the two predicates read single properties
 * from that same entry. An index outside the format table gives an empty text or false.
 */
#include "measurement/Messwert.h"

#include "conversion/Wandlung.h"

namespace qxr {

namespace {
constexpr uint16_t kBits = 0xA100;   // hexadecimal
constexpr uint16_t kGanz = 0x8900;   // signed, no decimals
constexpr uint16_t kGanzOV = 0x8100; // unsigned, no decimals
constexpr uint16_t kEineStelle = 0x8901;
constexpr uint16_t kEineStelleOV = 0x8101; // unsigned, 1 decimal
constexpr uint16_t kZweiStellen = 0x8902;
constexpr uint16_t kDreiStellen = 0x8903;
} // namespace

// Entry i formats word i, so an entry inserted or dropped shifts the format of every later word.
const std::array<uint16_t, 32> MesswertFormat = {
    kBits,        kBits,         kBits,        kBits,        kBits, kBits, // status .. outputs
    kEineStelle,                                                           // Zeit
    kDreiStellen, kDreiStellen,  kDreiStellen,                             // Strecke, v_Ref, v_Ist
    kGanz,        kGanz,                                                   // Drehzahl, Moment
    kGanzOV,      kEineStelleOV, kGanzOV,      kGanzOV,                    // U_Mot, I_Mot, U_Netz, U_ZK
    kEineStelle,  kZweiStellen,                                            // s_Mot, cos(Phi)
    kDreiStellen, kDreiStellen,  kDreiStellen, kDreiStellen,               // Bremsweg .. Korrektur
    kEineStelle,                                                           // Temperatur
    kGanz,        kGanz,         kGanz,        kGanz,        kGanz, kGanz, kGanz, // 24 .. 30
    kGanz,        kGanz,                                                          // unused
};

// The bytes are cp1252 (\xE4 is "ä") and need converting before they enter UTF-8 text. Numeric
// titles count like the grid columns, from 1: word 23 is titled "24".
const std::array<std::string_view, kMesswertWorte> MesswertTitel = {
    "Status", "Start",    "Kommando", "Startkom.", "Err/Stat", "Ausg\xE4nge", "Zeit",       "Strecke",
    "v_Ref",  "v_Ist",    "Drehzahl", "Moment",    "U_Mot",    "I_Mot",       "U_Netz",     "U_ZK",
    "s_Mot",  "cos(Phi)", "Bremsweg", "Halteweg",  "Restweg",  "Korrektur",   "Temperatur", "24",
    "25",     "26",       "27",       "28",        "29",       "30",
};

std::string Messwert2Text(uint16_t wert, int i)
{
    // The sign is tested before the cast, since a negative i would turn into a huge index.
    if (i < 0 || i >= static_cast<int>(MesswertFormat.size()))
        return {};
    return Wert2Text(wert, MesswertFormat[static_cast<size_t>(i)]);
}

bool MesswertAlsBits(int i)
{
    if (i < 0 || i >= static_cast<int>(MesswertFormat.size()))
        return false;
    // Only the form bits are compared, so sign and decimals in the entry have no influence.
    const uint16_t form = MesswertFormat[static_cast<size_t>(i)] & attribut::kFormMaske;
    return form == attribut::kFormHex || form == attribut::kFormBinaer;
}

bool MesswertMitVorzeichen(int i)
{
    if (i < 0 || i >= static_cast<int>(MesswertFormat.size()))
        return false;
    return (MesswertFormat[static_cast<size_t>(i)] & attribut::kVorzeichen) != 0;
}

} // namespace qxr
