#include "measurement/Fahrtaufzeichnung.h"

#include "app/Terminal.h"

namespace qxr {

Fahrtaufzeichnung::Fahrtaufzeichnung(Terminal& t) : t_(t) {}

void Fahrtaufzeichnung::MesswertAufnahme()
{
    // An older device answers the identification's status request with a
    // measurement record. While the identification waits for it, it gets
    // the record first; the record stays in MesswertDatensatz, L included,
    // and is taken as a measurement like any other (docs/decisions.md,
    // "Identification").
    t_.Identifikation.MesswertAlsStatus();

    // The trip buffer and the recordings fed from here come with the
    // recording feature.
}

} // namespace qxr
