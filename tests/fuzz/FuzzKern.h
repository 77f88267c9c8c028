#pragma once

// One long-lived object per fuzzing process instead of one per input, and
// the check that an input finds it as a fresh one would be.

#include "support/Fakes.h"
#include "terminal/Terminal.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qxr::test {

// The terminal core every input of a process runs on. Building one costs
// far more than most inputs (the trip buffer and the grid's copy of it are
// 2 MB each), so an input finds the core as zuruecksetzen() left it: in the
// state that a freshly built core has after the same call. Targets derive
// from it and add what they run.
class FuzzKern {
public:
    FuzzKern();
    FuzzKern(const FuzzKern&) = delete;
    FuzzKern& operator=(const FuzzKern&) = delete;

    // Everything an input may have changed goes back: no timer running and
    // the clock at 0, no port open, every memo, grid and buffer empty, the
    // file number 0, the fakes without anything recorded.
    void zuruecksetzen();
    // COM1 open and nothing else, as TerminalUmgebung::mitOffenemPort.
    void mitOffenemPort();
    // What the core and its fakes hold that a later input could meet, one
    // item per line.
    void abdruck(std::vector<std::string>& aus) const;

    TerminalUmgebung u;
    Terminal& t;

protected:
    // Rows of the trip buffer (from row 0) the reset empties: all unless a
    // target knows better. Emptying the 2 MB costs as much as a short
    // input; a target that never reaches the buffer sets 0, one that knows
    // which rows it filled names them. The Gegenprobe hashes the whole.
    size_t fahrtpufferZeilen_ = Fahrtaufzeichnung::kMesswertMax + 1;
    // Whether the reset empties the parameter grid; a target that keeps a
    // set of its own there, unchanged by an input, leaves it.
    bool parameterGitterLeeren_ = true;
};

// Whether this input is one of those run a second time on a fresh object:
// every n-th with QXR_FUZZ_GEGENPROBE=n, none without.
bool gegenprobeFaellig();
// Aborts, naming the first difference, unless both ended alike.
void gegenprobeVergleichen(const std::vector<std::string>& langlebig, const std::vector<std::string>& frisch);

// Runs every input on one Ziel that lives as long as the process. A Ziel
// runs an input with lauf(daten, groesse), describes its state with
// abdruck() and is reset with zuruecksetzen() once built and after each
// input (so what an input allocates is freed within it, and libFuzzer's
// leak check sees no growth). The Gegenprobe runs the input again on a
// freshly built Ziel: when the two end differently, state of an earlier
// input leaked into this one, and a crash found in the long run might not
// come back when its input runs alone.
template <typename Ziel> int aufEinemZiel(const uint8_t* daten, size_t groesse)
{
    static Ziel* const ziel = [] {
        auto* z = new Ziel; // lives as long as the process
        z->zuruecksetzen();
        return z;
    }();
    ziel->lauf(daten, groesse);
    if (gegenprobeFaellig()) {
        std::vector<std::string> langlebig;
        std::vector<std::string> frisch;
        ziel->abdruck(langlebig);
        {
            const auto neu = std::make_unique<Ziel>();
            neu->zuruecksetzen();
            neu->lauf(daten, groesse);
            neu->abdruck(frisch);
        }
        gegenprobeVergleichen(langlebig, frisch);
    }
    ziel->zuruecksetzen();
    return 0;
}

} // namespace qxr::test
