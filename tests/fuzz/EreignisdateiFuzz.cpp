// libFuzzer target: any bytes as an event log file, loaded into the event
// grid, each row decoded, and (every other input) written out and loaded
// again. The reader keeps to the grid's rows and never fails on what a
// file holds. (Read back, a foreign file need not give the same rows: a
// field wider than its column is written without a blank before the next
// one, and a row of neither kind the format knows is written as its column
// 1. The unit tests hold the round trip of files the terminal writes.)

#include "fuzz/FuzzHilfen.h"
#include "fuzz/FuzzKern.h"

#include <cstdlib>

namespace {

using namespace qxr;

void pruefen(const Ereignisanzeige& e)
{
    if (e.EreignisAnzahl >= e.StringGrid_Ereignis.RowCount() ||
        e.EreignisAnzahl > Ereignisanzeige::kZeilenMax)
        std::abort();
}

struct Ziel : test::FuzzKern {
    Ziel() { fahrtpufferZeilen_ = 0; } // no file of this target reaches it

    void lauf(const uint8_t* daten, size_t groesse)
    {
        u.dialoge.waehlt(test::alsDatei(daten, groesse, ".qxe"));
        t.EreignislogLadenClick();
        pruefen(t.Ereignisse);
        // Each row decoded as a double click would.
        for (int r = 0; r <= t.Ereignisse.EreignisAnzahl + 1; ++r) {
            t.Ereignisse.Row = r;
            t.Ereignisse.StringGrid_EreignisDblClick();
        }
        if (!test::mitRundreise(daten, groesse, 2))
            return;
        const std::filesystem::path pfad = test::alsDatei(nullptr, 0, ".qxe");
        u.dialoge.waehlt(pfad);
        t.MenuItem_EreignlogSpeichernClick();
        u.dialoge.waehlt(pfad);
        t.EreignislogLadenClick();
        pruefen(t.Ereignisse);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse)
{
    return qxr::test::aufEinemZiel<Ziel>(daten, groesse);
}
