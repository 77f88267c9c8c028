#pragma once

#include "Ereignisspeicher.h"
#include "Messwertsatz.h"
#include "Parametersatz.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qxr::sim {

// What the device holds, for a harness to compare with what the terminal
// shows: qxr-sim writes it when it ends (--state-file), tests read it back.
struct Geraetezustand {
    int antworten = 0; // answers sent (the count the faults go by)
    std::array<uint16_t, Parametersatz::Anzahl> parameter{};
    std::array<std::string, 6> texte;        // 'G' 'V' 'N' 'K' 'A' 'C', 16 bytes each
    std::vector<Ereigniseintrag> ereignisse; // newest first, deleted ones included
    std::vector<Messwertsatz> aufzeichnung;  // the stored recording

    // The text code of texte[i].
    static constexpr char TextCodes[] = {'G', 'V', 'N', 'K', 'A', 'C'};
    const std::string& text(char code) const;
};

// One line per item, words and text bytes in hexadecimal:
//   antworten N
//   P <nr> <word>                 128 lines
//   T <code> <32 hex digits>      6 lines
//   E <0|1 deleted> <16 words>    one line per entry, newest first
//   A <30 words>                  one line per record of the stored recording
std::string zustandText(const Geraetezustand& z);
// False for a text that is not of that form.
bool zustandLesen(std::string_view text, Geraetezustand& z);

} // namespace qxr::sim
