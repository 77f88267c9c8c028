// libFuzzer target: the receive loop with the answer steps. The input is a
// script: exchanges started from the menu, bytes arriving in chunks of any
// size (raw, or framed with a good checksum so that steps take them), and
// time going by, so that answers meet steps in every state.

#include "fuzz/FuzzHilfen.h"
#include "fuzz/FuzzKern.h"
#include "fuzz/Skripte.h"

#include <cstdlib>
#include <string>

namespace {

using namespace qxr;

// Answer types the steps know, and a few they do not.
constexpr uint8_t kTypen[] = {0x83, 0x84, 0x4D, 0x3D, 0x66, 0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5,
                              0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xF0, 0xF1, 0xF2, 0x00, 0x47, 0xFF};

struct Ziel : test::FuzzKern {
    bool laeuftNoch() const
    {
        for (const IdleTimer* z : {&t.IdleTimer_System, &t.IdleTimer_EEPROM, &t.IdleTimer_ParameterRx,
                                   &t.IdleTimer_ParametersatzTx, &t.IdleTimer_ParameterChanged,
                                   &t.IdleTimer_EreignisAbfrage, &t.IdleTimer_Ack, &t.IdleTimer_AckNrChk,
                                   &t.IdleTimer_MesswertTimeOut, &t.Link.IdleTimer_Verbindungsverlust})
            if (z->enabled())
                return true;
        return false;
    }

    // The grid keeps the set to send; after an input that changed it
    // (reading the set from the device does), its cells are set back.
    Ziel()
    {
        parameterGitterLeeren_ = false;
        t.Parameter.StringGrid_Par.geaendert.verbinden([this](int, int) { satzGeaendert_ = true; });
    }

    void zuruecksetzen()
    {
        FuzzKern::zuruecksetzen();
        if (satzGeaendert_)
            test::satzZumSenden(t.Parameter);
        satzGeaendert_ = false;
        mitOffenemPort();
    }

    bool satzGeaendert_ = true;

    void lauf(const uint8_t* daten, size_t groesse)
    {
        using namespace test::empfangsskript;
        // Each frame takes at most one row of the trip buffer and costs at
        // least 4 bytes of the script: the rows an input can fill.
        fahrtpufferZeilen_ = groesse / 4 + 2;
        test::Eingabe e(daten, groesse);
        while (!e.leer()) {
            const uint8_t op = e.byte() % 8;
            if (op == Starten) {
                test::austauschStarten(t, e);
            } else if (op == Warten) {
                u.uhr.advance(e.byte() * WartenMs);
            } else if (op < Roh) {
                const uint8_t typ = kTypen[e.byte() % std::size(kTypen)];
                const uint8_t subcode = e.byte();
                u.empfangen(test::geraeteRahmen(typ, subcode, e.bytes(e.byte() % 77)));
            } else {
                u.empfangen(e.bytes(e.byte() % RohMax + 1));
            }
        }
        // Every time-out runs out: an exchange ends within a few of them.
        for (int ms = 0; ms < 5000 && laeuftNoch(); ms += 100)
            u.uhr.advance(100);

        const Datensatzverkehr& v = t.Verkehr;
        if (v.EmpfangsAnzahl < 0 || v.EmpfangsAnzahl > static_cast<int32_t>(v.EmpfangsPuffer.size()))
            std::abort();
        if (t.Aufzeichnung.MesswertAnzahl > Fahrtaufzeichnung::kMesswertMax)
            std::abort();
        if (t.Ereignisse.EreignisAnzahl >= t.Ereignisse.StringGrid_Ereignis.RowCount())
            std::abort();
        for (const IdleTimer* z : {&t.IdleTimer_System, &t.IdleTimer_EEPROM, &t.IdleTimer_ParameterRx,
                                   &t.IdleTimer_ParametersatzTx, &t.IdleTimer_ParameterChanged,
                                   &t.IdleTimer_EreignisAbfrage, &t.IdleTimer_Ack, &t.IdleTimer_AckNrChk})
            if (z->enabled())
                std::abort(); // an exchange that never ends
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse)
{
    return qxr::test::aufEinemZiel<Ziel>(daten, groesse);
}
