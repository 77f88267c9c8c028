/*
 * Keeps the identification texts of the connected inverter in one array addressed by slot; the
 * named getters are read-only views of the same strings. The identification chain stores each text
 * as its answer arrives, and filtering for the screen happens elsewhere, so a string here may hold
 * bytes that cannot be shown.
 */
#pragma once

#include "link/Datensatz.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qxr {

// The eight texts that identify the connected inverter, each up to 16
// bytes exactly as received (the program version as formatted). Empty
// until an identification fills them.
struct Geraetetexte {
    enum Slot {
        kGeraeteTyp,
        kEEVersion,
        kPrgVersion,
        kGeraeteNr,
        kBetreiber,
        kAnlage,
        kKommission,
        kSoNummer
    };
    // Must match the number of slots above, since operator[] indexes the array without a range
    // check.
    static constexpr int kAnzahl = 8;

    std::array<std::string, kAnzahl> texte;

    std::string& operator[](Slot s) { return texte[static_cast<size_t>(s)]; }
    const std::string& operator[](Slot s) const { return texte[static_cast<size_t>(s)]; }

    const std::string& GeraeteTyp() const { return (*this)[kGeraeteTyp]; }
    const std::string& EEVersion() const { return (*this)[kEEVersion]; }
    const std::string& PrgVersion() const { return (*this)[kPrgVersion]; }
    const std::string& GeraeteNr() const { return (*this)[kGeraeteNr]; }
    const std::string& Betreiber() const { return (*this)[kBetreiber]; }
    const std::string& Anlage() const { return (*this)[kAnlage]; }
    const std::string& Kommission() const { return (*this)[kKommission]; }
    const std::string& SoNummer() const { return (*this)[kSoNummer]; }

    static constexpr size_t kTextAnfang = Antworttext::Anfang;
    static constexpr size_t kTextLaenge = Antworttext::Laenge;
    static std::string TextAusAntwort(const uint8_t* rahmen, int laenge)
    {
        return TextAusRahmen(rahmen, laenge);
    }

    // Empties the strings but keeps the array, so references taken through operator[] stay valid.
    void leeren()
    {
        for (auto& s : texte)
            s.clear();
    }
};

} // namespace qxr
