// libFuzzer target: any bytes as a parameter image of the older family,
// imported into Parameter2 and taken over into the grid.

#include "fuzz/FuzzHilfen.h"
#include "fuzz/FuzzKern.h"

#include <algorithm>
#include <cstdlib>

namespace {

using namespace qxr;

struct Ziel : test::FuzzKern {
    Ziel() { fahrtpufferZeilen_ = 0; } // no file of this target reaches it

    void lauf(const uint8_t* daten, size_t groesse)
    {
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
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse)
{
    return qxr::test::aufEinemZiel<Ziel>(daten, groesse);
}
