// libFuzzer target: any bytes as a trip recording file, loaded into the
// trip buffer and the measurement grid, written out and loaded again: the
// second load gives back what the first one held.

#include "fuzz/FuzzHilfen.h"
#include "support/Fakes.h"
#include "terminal/Terminal.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse)
{
    using namespace qxr;
    test::TerminalUmgebung u;
    Terminal& t = u.t();
    t.FormCreate();
    u.dialoge.waehlt(test::alsDatei(daten, groesse, ".qxw"));
    t.MenuItem_MesswerteLadenClick();
    const Fahrtaufzeichnung& a = t.Aufzeichnung;
    if (a.MesswertAnzahl > Fahrtaufzeichnung::kMesswertMax)
        std::abort();
    if (t.Messwerte.StringGrid_Mess.RowCount() <= a.MesswertAnzahl)
        std::abort();
    const std::vector<MesswertSatz> erst(a.MesswertPuffer.begin() + 1,
                                         a.MesswertPuffer.begin() + 1 + a.MesswertAnzahl);

    const std::filesystem::path pfad = test::alsDatei(nullptr, 0, ".qxw");
    u.dialoge.waehlt(pfad);
    t.MenuItem_MesswerteSpeichernClick();
    u.dialoge.waehlt(pfad);
    t.MenuItem_MesswerteLadenClick();
    if (a.MesswertAnzahl != erst.size())
        std::abort();
    for (size_t r = 1; r <= erst.size(); ++r)
        if (a.MesswertPuffer[r] != erst[r - 1])
            std::abort();
    return 0;
}
