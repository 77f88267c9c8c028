// libFuzzer target: qxr-sim's request parser and engine. The input sets a
// fault or none, then is a script of raw bytes, requests built with a good
// checksum (type, sub-code and data from the input) and time going by. The
// device must keep answering in whole frames: without a fault of the line,
// everything it sends is a frame of L 4 to 80 with a good checksum. Left
// alone, it falls silent.

#include "Umrichter.h"
#include "fuzz/FuzzHilfen.h"
#include "link/Datensatz.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using namespace qxr;

constexpr uint8_t kTypen[] = {0x83, 0x84, 0x97, 0x9A, 0xD0, 0xD1, 0xD3, 0xD4, 0xD9, 0xDB, 0xE1,
                              0xE2, 0xE3, 0xE4, 0xE5, 0xF0, 0xF1, 0xF2, 0x65, 0x00, 0x43, 0xFF};

std::vector<uint8_t> anfrage(test::Eingabe& e)
{
    std::vector<uint8_t> daten = e.bytes(e.byte() % 24);
    std::vector<uint8_t> r{Datensatz::StartRechner, static_cast<uint8_t>(4 + daten.size()), 0,
                           kTypen[e.byte() % std::size(kTypen)], e.byte()};
    r.insert(r.end(), daten.begin(), daten.end());
    r[2] = Pruefsumme(r.data());
    return r;
}

// Every frame in the stream is whole and checked.
bool nurGanzeRahmen(const std::vector<uint8_t>& s)
{
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != Datensatz::StartGeraet || i + 1 >= s.size())
            return false;
        const size_t laenge = s[i + 1];
        if (laenge < Datensatz::LaengeMin || laenge > Datensatz::LaengeMaxEmpfang || i + laenge >= s.size())
            return false;
        if (!PruefsummeGueltig(s.data() + i, laenge + 1))
            return false;
        i += laenge + 1;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse)
{
    test::Eingabe e(daten, groesse);
    sim::Geraeteoptionen g;
    g.fahrten = false;
    g.takt = (e.byte() & 1) != 0;
    sim::Stoerungen s;
    const uint8_t art = e.byte();
    switch (art % 12) {
    case 1:
        s.verwerfenJedeK = 1 + e.byte() % 5;
        break;
    case 2:
        s.pruefsummeJedeK = 1 + e.byte() % 5;
        break;
    case 3:
        s.muellBytes = 1 + e.byte() % 16;
        break;
    case 4:
        s.stueckBytes = 1 + e.byte() % 20;
        s.stueckLueckeMs = e.byte() % 5;
        break;
    case 5:
        s.verspaetungMs = e.byte() * 4;
        break;
    case 6:
        s.stummAbParameter = e.byte() % 128;
        break;
    case 7:
        s.auflegenNachAntworten = 1 + e.byte() % 20;
        break;
    case 8:
        s.fuellsatzVorJederKten = 1 + e.byte() % 4;
        break;
    case 9:
        s.stumm = true;
        break;
    default:
        break;
    }
    const bool linieHeil = s.muellBytes == 0 && s.pruefsummeJedeK == 0;
    sim::Umrichter u(g, s);

    std::vector<uint8_t> strom;
    uint8_t puffer[512];
    int64_t t = 0;
    auto abholen = [&] {
        size_t n;
        while ((n = u.ausgabe(t, puffer, sizeof puffer)) > 0)
            strom.insert(strom.end(), puffer, puffer + n);
    };
    while (!e.leer()) {
        switch (e.byte() % 4) {
        case 0: {
            const std::vector<uint8_t> roh = e.bytes(e.byte() % 40 + 1);
            u.empfange(roh.data(), roh.size(), t);
            break;
        }
        case 1:
        case 2: {
            const std::vector<uint8_t> r = anfrage(e);
            // In pieces, as a line may bring it.
            const size_t teil = e.byte() % (r.size() + 1);
            u.empfange(r.data(), teil, t);
            u.empfange(r.data() + teil, r.size() - teil, t + e.byte() * 100);
            break;
        }
        default:
            t += e.byte() * 1000;
            abholen();
            break;
        }
    }
    // Left alone, the device falls silent: every stream it sends ends.
    const int64_t grenze = t + 3'600'000'000;
    while (u.naechsteAusgabeUs() >= 0 && t < grenze) {
        t = std::max(u.naechsteAusgabeUs(), t + 50'000);
        abholen();
    }
    if (t >= grenze)
        std::abort();
    if (linieHeil && !nurGanzeRahmen(strom))
        std::abort();
    return 0;
}
