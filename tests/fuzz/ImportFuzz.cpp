// libFuzzer target: any bytes as a parameter image of the older family,
// imported into Parameter2 and taken over into the grid.

#include "fuzz/FuzzHilfen.h"
#include "support/Fakes.h"
#include "terminal/Terminal.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse)
{
    using namespace qxr;
    test::TerminalUmgebung u;
    Terminal& t = u.t();
    t.FormCreate();
    u.dialoge.waehlt(test::alsDatei(daten, groesse, ".ap"));
    t.MenuItem_ImportClick();
    const Parametersatz& p = t.Parameter;
    const int zeilen = t.Parameter2.Count();
    if (p.ParameterAnfang < 0 || p.ParameterAnfang > zeilen || p.ParameterEnde > std::max(zeilen - 1, 0))
        std::abort();
    t.MenuItem_DatenUebernehmenClick();
    t.MenuItem_DatenSelUbnClick();
    if (t.Parameter2.Count() != zeilen)
        std::abort();
    return 0;
}
