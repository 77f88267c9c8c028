#pragma once

#include "link/Austausch.h"
#include "parameters/Parametersatz.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace qxr {

class Terminal;

// Fields of the inverter's answer to a parameter read (16-bit words low byte
// first). The type and sub-code of the answer are not looked at.
namespace parAntwort {
inline constexpr size_t PosNummer = 5;
inline constexpr size_t PosAttribut = 7;
inline constexpr size_t PosWert = 9;
inline constexpr size_t PosEinheit = 13;
inline constexpr size_t PosMinimal = 19;
inline constexpr size_t PosMaximal = 21;
inline constexpr size_t PosDefault = 23;
inline constexpr size_t PosName = 29;
// L of the shortest answer that holds every field.
inline constexpr uint8_t LaengeMin = 44;
} // namespace parAntwort

// "Parameter vom Umrichter holen": reads the inverter's 128 parameters one
// request at a time into the parameter grid. Each answer is stored in the
// row of the number it carries; the answer for the number asked for brings
// the request for the next from within the same step, so the read runs at
// the speed of the line. An answer for another number (late, to an earlier
// request) is stored and the read waits on for its own. A missing answer is
// asked for twice more, 333 ms apart, before the read gives up. The read is
// loaded only when every row was stored during it.
class ParameterLesen {
public:
    static constexpr std::string_view kSchritt = "IdleTimer_ParameterRxTimer";
    static constexpr uint8_t kAnfrageLaenge = 6; // L of the request

    explicit ParameterLesen(Terminal& terminal);
    ParameterLesen(const ParameterLesen&) = delete;
    ParameterLesen& operator=(const ParameterLesen&) = delete;

    void MenuItem_ParRxAlClick();
    // The same read for the inverter's ranges alone, the grid left as it
    // is: a write that needs them runs danach once every parameter came; a
    // read that fails says so and runs gescheitert (when given) instead.
    // anlass is the protocol line that says why the set is read.
    static constexpr std::string_view kAnlassBereiche =
        "Bereiche des Umrichters unbekannt: Parametersatz wird vor dem Senden gelesen";
    void BereicheLesen(std::function<void()> danach, std::function<void()> gescheitert = nullptr,
                       std::string_view anlass = kAnlassBereiche);
    // One step: on an answer from the receive loop or when the time-out of
    // IdleTimer_ParameterRx expires.
    void IdleTimer_ParameterRxTimer();
    // The answer in AntwortDatensatz into its grid row; false when its
    // number has no row.
    bool ParameterSpeichern();

    // True while this read owns the line: it has neither ended nor been
    // replaced by another request.
    bool Laeuft() const;

private:
    bool starten();
    void antwortNehmen(int n);
    // An answer of full length for another number than the one asked for:
    // stored in its row, and the read waits on.
    bool fremdeAntwort();

    Terminal& t_;
    Austausch austausch_;
    std::bitset<par::kAnzahl> gespeichert_; // rows stored during this read
    void gescheitert();

    bool nurBereiche_ = false;
    std::function<void()> danach_;
    std::function<void()> gescheitert_;
};

// A row of a grid laid out as StringGrid_Par as a read leaves it: the
// answer's texts, the mark cleared and the value history emptied.
void ParameterZeileSetzen(StringGrid& g, int r, const Geraeteparameter& p);

} // namespace qxr
