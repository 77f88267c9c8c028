// libFuzzer target: any bytes as a trip recording file, loaded into the
// trip buffer and the measurement grid, written out and loaded again: the
// second load gives back what the first one held.

#include "fuzz/FuzzHilfen.h"
#include "fuzz/FuzzKern.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using namespace qxr;

struct Ziel : test::FuzzKern {
    void lauf(const uint8_t* daten, size_t groesse)
    {
        u.dialoge.waehlt(test::alsDatei(daten, groesse, ".qxw"));
        t.MenuItem_MesswerteLadenClick();
        const Fahrtaufzeichnung& a = t.Aufzeichnung;
        // The reader fills rows 1..MesswertAnzahl.
        fahrtpufferZeilen_ = a.MesswertAnzahl + 1u;
        if (a.MesswertAnzahl > Fahrtaufzeichnung::kMesswertMax)
            std::abort();
        if (t.Messwerte.StringGrid_Mess.RowCount() <= a.MesswertAnzahl)
            std::abort();
        erst.assign(a.MesswertPuffer.begin() + 1, a.MesswertPuffer.begin() + 1 + a.MesswertAnzahl);

        const std::filesystem::path pfad = test::alsDatei(nullptr, 0, ".qxw");
        u.dialoge.waehlt(pfad);
        t.MenuItem_MesswerteSpeichernClick();
        u.dialoge.waehlt(pfad);
        t.MenuItem_MesswerteLadenClick();
        fahrtpufferZeilen_ = std::max<size_t>(fahrtpufferZeilen_, a.MesswertAnzahl + 1u);
        if (a.MesswertAnzahl != erst.size())
            std::abort();
        for (size_t r = 1; r <= erst.size(); ++r)
            if (a.MesswertPuffer[r] != erst[r - 1])
                std::abort();
    }
    void zuruecksetzen()
    {
        FuzzKern::zuruecksetzen();
        fahrtpufferZeilen_ = 0;
        erst.clear();
    }

    std::vector<MesswertSatz> erst; // the rows of the first load
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse)
{
    return qxr::test::aufEinemZiel<Ziel>(daten, groesse);
}
