#include "measurement/Fahrtaufzeichnung.h"

namespace qxr {

Fahrtaufzeichnung::Fahrtaufzeichnung(Terminal& t) : t_(t) {}

void Fahrtaufzeichnung::MesswertAufnahme()
{
    // The trip buffer and the recordings fed from here come with the
    // recording feature.
    (void)t_;
}

} // namespace qxr
