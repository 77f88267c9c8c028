#pragma once

// The scripts fuzz_empfang and fuzz_sim read their inputs as, shared with
// fuzz_saat, which writes its seeds in them.

#include "fuzz/FuzzHilfen.h"
#include "terminal/Terminal.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qxr::test {

// fuzz_empfang: the terminal with COM1 open. Operation byte % 8:
namespace empfangsskript {
inline constexpr uint8_t Starten = 0; // then the exchange (% kAustausche) and its own bytes
inline constexpr uint8_t Warten = 1;  // then n: the clock runs n * WartenMs
inline constexpr uint8_t Rahmen = 2;  // 2..4: type index, sub-code, n % 77, n bytes: a checked frame
inline constexpr uint8_t Roh = 5;     // 5..7: n % RohMax + 1, then that many bytes arrive
inline constexpr int WartenMs = 3;
inline constexpr size_t RohMax = 120;
inline constexpr int kAustausche = 14;
} // namespace empfangsskript

// Starts exchange e.byte() % kAustausche from the menu (or as the menu's
// handlers do); 8 takes its parameter number, address and value from e.
inline void austauschStarten(Terminal& t, Eingabe& e)
{
    switch (e.byte() % empfangsskript::kAustausche) {
    case 0:
        t.MenuItem_ParRxAlClick();
        break;
    case 1:
        t.MenuItem_RdGerClick();
        break;
    case 2:
        t.MenuItem_EreignlogEintraegeClick();
        break;
    case 3:
        t.MenuItem_EreignlogAlleClick();
        break;
    case 4:
        t.MenuItem_EreignlogStatusClick();
        break;
    case 5:
        t.MenuItem_EreignlogLoeschenClick();
        break;
    case 6:
        t.MenuItem_TxDsAlClick();
        break;
    case 7:
        t.MenuItem_TxDtMarkClick();
        break;
    case 8: {
        const uint8_t n = e.byte() % 130;
        const uint16_t a = e.wort();
        t.Senden.ParameterUebetragen(n, a, e.wort());
        break;
    }
    case 9:
        t.MenuItem_MesswerteGespeichertReqClick();
        break;
    case 10:
        t.MenuItem_MessdatenRdClick();
        break;
    case 11:
        t.NullabgleichClick();
        break;
    case 12:
        t.EEPROM.EEStringWrite('K', "Fuzz", true);
        break;
    case 13:
        t.Verbindung.Starten();
        break;
    }
}

// The set the sending exchanges send: every row a value under a plain
// attribute, every third row marked; the other cells empty.
inline const std::string& satzZelle(int spalte, int zeile)
{
    static const std::vector<std::string> zellen = [] {
        std::vector<std::string> z(static_cast<size_t>(par::kZeilen * par::kSpalten));
        for (int n = 0; n < par::kAnzahl; ++n) {
            const size_t r = static_cast<size_t>((n + 1) * par::kSpalten);
            z[r + par::kWert] = std::to_string(n);
            z[r + par::kAttribut] = "0x8900";
            z[r + par::kMarke] = n % 3 ? "0" : "1";
        }
        return z;
    }();
    return zellen[static_cast<size_t>(zeile * par::kSpalten + spalte)];
}

// Sets the cells that differ from the set (after most inputs none).
inline void satzZumSenden(Parametersatz& p)
{
    for (int r = 1; r <= par::kAnzahl; ++r)
        for (int s = 0; s < par::kSpalten; ++s)
            if (const std::string& soll = satzZelle(s, r); p.StringGrid_Par.Cells(s, r) != soll)
                p.StringGrid_Par.SetCells(s, r, soll);
}

// fuzz_sim: head byte 0 (bit 0: the line paced), byte 1 the fault (% 12)
// with the bytes it takes. Then operation byte % 4:
namespace simskript {
inline constexpr uint8_t Roh = 0;     // then n % RohMax + 1 bytes arrive at the device
inline constexpr uint8_t Anfrage = 1; // 1..2: a checked request, arriving in two pieces
inline constexpr uint8_t Warten = 3;  // then n: n ms pass, and what the device sent is taken
inline constexpr size_t RohMax = 40;
inline constexpr uint8_t OhneStoerung = 0;
} // namespace simskript

} // namespace qxr::test
