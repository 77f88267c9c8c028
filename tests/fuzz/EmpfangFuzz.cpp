// libFuzzer target: the receive loop with the answer steps. The input is a
// script: exchanges started from the menu, bytes arriving in chunks of any
// size (raw, or framed with a good checksum so that steps take them), and
// time going by, so that answers meet steps in every state.

#include "fuzz/FuzzHilfen.h"
#include "support/Fakes.h"
#include "terminal/Terminal.h"

#include <cstdlib>
#include <string>

namespace {

using namespace qxr;

// Answer types the steps know, and a few they do not.
constexpr uint8_t kTypen[] = {0x83, 0x84, 0x4D, 0x3D, 0x66, 0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5,
                              0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xF0, 0xF1, 0xF2, 0x00, 0x47, 0xFF};

void starten(Terminal& t, test::Eingabe& e)
{
    switch (e.byte() % 14) {
    case 0:
        t.MenuItem_ParRxAlClick();
        break;
    case 1:
        t.MenuItem_RdGerClick();
        break;
    case 2:
        t.MenuItem_EreignlogEintraegeClick();
        break;
    case 3:
        t.MenuItem_EreignlogAlleClick();
        break;
    case 4:
        t.MenuItem_EreignlogStatusClick();
        break;
    case 5:
        t.MenuItem_EreignlogLoeschenClick();
        break;
    case 6:
        t.MenuItem_TxDsAlClick();
        break;
    case 7:
        t.MenuItem_TxDtMarkClick();
        break;
    case 8: {
        const uint8_t n = e.byte() % 130;
        const uint16_t a = e.wort();
        t.Senden.ParameterUebetragen(n, a, e.wort());
        break;
    }
    case 9:
        t.MenuItem_MesswerteGespeichertReqClick();
        break;
    case 10:
        t.MenuItem_MessdatenRdClick();
        break;
    case 11:
        t.NullabgleichClick();
        break;
    case 12:
        t.EEPROM.EEStringWrite('K', "Fuzz", true);
        break;
    case 13:
        t.Verbindung.Starten();
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse)
{
    test::TerminalUmgebung u;
    u.mitOffenemPort();
    Terminal& t = u.t();
    // A set to send: every row a value under a plain attribute.
    for (int n = 0; n < par::kAnzahl; ++n) {
        t.Parameter.StringGrid_Par.SetCells(par::kWert, n + 1, std::to_string(n));
        t.Parameter.StringGrid_Par.SetCells(par::kAttribut, n + 1, "0x8900");
        t.Parameter.StringGrid_Par.SetCells(par::kMarke, n + 1, n % 3 ? "0" : "1");
    }

    test::Eingabe e(daten, groesse);
    while (!e.leer()) {
        const uint8_t op = e.byte();
        switch (op % 8) {
        case 0:
            starten(t, e);
            break;
        case 1:
            u.uhr.advance(e.byte() * 3);
            break;
        case 2:
        case 3:
        case 4: {
            const uint8_t typ = kTypen[e.byte() % std::size(kTypen)];
            const uint8_t subcode = e.byte();
            u.empfangen(test::geraeteRahmen(typ, subcode, e.bytes(e.byte() % 77)));
            break;
        }
        default:
            u.empfangen(e.bytes(e.byte() % 120 + 1));
            break;
        }
    }
    // Every time-out runs out.
    u.uhr.advance(5000);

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
    return 0;
}
