// libFuzzer target: any bytes as a parameter file, read into Parameter2,
// taken over, marked, and (every eighth input) the grid written out and
// read back again.

#include "fuzz/FuzzHilfen.h"
#include "fuzz/FuzzKern.h"
#include "parameters/ParameterDatei.h"
#include "parameters/Parametersatz.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace qxr;

// Rows as a read from the inverter leaves them, attributes of every form.
void gitterGelesen(Parametersatz& p, uint8_t saat)
{
    static constexpr uint16_t kAttribute[] = {0x8102, 0x8901, 0xA100, 0x9100, 0xB100, 0x80A1, 0x0000, 0x8B12};
    for (int n = 0; n < par::kAnzahl; ++n) {
        const uint16_t a = kAttribute[(n + saat) % std::size(kAttribute)];
        p.StringGrid_Par.SetCells(par::kWert, n + 1, Wert2Text(static_cast<uint16_t>(n * 517 + saat), a));
        p.StringGrid_Par.SetCells(par::kAttribut, n + 1, Attribut2Text(a));
    }
}

struct Ziel : test::FuzzKern {
    Ziel() { fahrtpufferZeilen_ = 0; } // no file of this target reaches it

    void lauf(const uint8_t* daten, size_t groesse)
    {
        Parametersatz& p = t.Parameter;
        if (groesse > 0 && (daten[0] & 1) != 0)
            gitterGelesen(p, daten[0]);

        t.Parameterdatei.TextLaden(std::string_view(reinterpret_cast<const char*>(daten), groesse));
        const int zeilen = t.Parameter2.Count();
        if (p.DateiZeilen != zeilen || p.ParameterAnfang < 0 || p.ParameterAnfang > zeilen ||
            p.ParameterEnde > zeilen - 1)
            std::abort();

        for (int i = p.ParameterAnfang; i <= p.ParameterEnde && i < p.ParameterAnfang + 8; ++i)
            p.Parameter2DblClick(i);
        t.MenuItem_DatenSelUbnClick();
        t.MenuItem_DatenUebernehmenClick();
        if (t.Parameter2.Count() != zeilen)
            std::abort();

        // Whatever the grid now holds is written as 128 lines of one section
        // (for every eighth input: writing, reading and taking over all 128
        // lines costs twice a short input).
        if (!test::mitRundreise(daten, groesse, 8))
            return;
        t.Parameterdatei.DateiAufbauen();
        const std::string datei = t.Memo_Temp.Text();
        t.Parameterdatei.TextLaden(datei);
        if (p.ParameterEnde - p.ParameterAnfang + 1 != par::kAnzahl)
            std::abort();
        t.MenuItem_DatenUebernehmenClick();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse)
{
    return qxr::test::aufEinemZiel<Ziel>(daten, groesse);
}
