// libFuzzer target: qxr-sim's request parser and engine. The input sets a
// fault or none, then is a script of raw bytes, requests built with a good
// checksum (type, sub-code and data from the input) and time going by. The
// device must keep answering in whole frames: without a fault of the line,
// everything it sends is a frame of L 4 to 80 with a good checksum. Left
// alone, it falls silent.

#include "Umrichter.h"
#include "Zustand.h"
#include "fuzz/FuzzHilfen.h"
#include "fuzz/FuzzKern.h"
#include "fuzz/Skripte.h"
#include "link/Datensatz.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace qxr;

// Request types the device knows, and a few it does not. Not 0x9A: the
// stored recording goes out whole at each request (18 KB, a few ms), and
// among built requests it came so often that it took most of the time. It
// comes in raw bytes (a seed and the dictionary hold the request).
constexpr uint8_t kTypen[] = {0x83, 0x84, 0x97, 0xD0, 0xD1, 0xD3, 0xD4, 0xD9, 0xDB, 0xE1, 0xE2,
                              0xE3, 0xE4, 0xE5, 0xF0, 0xF1, 0xF2, 0x65, 0x00, 0x43, 0xFF};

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

// Runs the device in the harness's way: no trips, the line paced or not.
sim::Geraeteoptionen optionen(bool takt)
{
    sim::Geraeteoptionen g;
    g.fahrten = false;
    g.takt = takt;
    // The trip that makes the stored recording is built with the device:
    // one floor of the shortest height is the cheapest.
    g.stockwerke = 2;
    g.stockwerkHoeheMm = 2000;
    // A continuous stream ends after fewer records: the bytes of a stream
    // are most of what an input costs, and 16 show its end as well as 128.
    g.dauerSaetzeOhneErneuerung = 16;
    return g;
}

// The device as built, once with the line's pace and once without.
// Building one runs a whole trip for its stored recording, which costs
// more than an input, so each input gets a copy of one of them. A copy
// keeps its original's trip parameters and fault reporter; only a trip
// reaches them, and a device without trips starts none once built (the
// Gegenprobe, which builds both anew, would tell).
struct Ziel {
    const sim::Umrichter mitTakt{optionen(true)};
    const sim::Umrichter ohneTakt{optionen(false)};
    std::optional<sim::Umrichter> geraet;
    std::vector<uint8_t> strom; // everything the device sent

    void zuruecksetzen()
    {
        geraet.reset();
        strom.clear();
    }

    void lauf(const uint8_t* daten, size_t groesse)
    {
        test::Eingabe e(daten, groesse);
        sim::Umrichter& u = geraet.emplace((e.byte() & 1) != 0 ? mitTakt : ohneTakt);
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
        u.setStoerungen(s);
        const bool linieHeil = s.muellBytes == 0 && s.pruefsummeJedeK == 0;

        uint8_t puffer[512];
        int64_t t = 0;
        auto abholen = [&] {
            size_t n;
            while ((n = u.ausgabe(t, puffer, sizeof puffer)) > 0)
                strom.insert(strom.end(), puffer, puffer + n);
        };
        using namespace test::simskript;
        while (!e.leer()) {
            const uint8_t op = e.byte() % 4;
            if (op == Roh) {
                const std::vector<uint8_t> roh = e.bytes(e.byte() % RohMax + 1);
                u.empfange(roh.data(), roh.size(), t);
            } else if (op == Warten) {
                t += e.byte() * 1000;
                abholen();
            } else {
                const std::vector<uint8_t> r = anfrage(e);
                // In pieces, as a line may bring it.
                const size_t teil = e.byte() % (r.size() + 1);
                u.empfange(r.data(), teil, t);
                u.empfange(r.data() + teil, r.size() - teil, t + e.byte() * 100);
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
    }

    void abdruck(std::vector<std::string>& aus) const
    {
        aus.push_back("Gesendet " + std::to_string(strom.size()));
        for (size_t i = 0; i < strom.size(); i += 64) {
            std::string z;
            for (size_t k = i; k < std::min(strom.size(), i + 64); ++k)
                z += std::to_string(strom[k]) + " ";
            aus.push_back(std::move(z));
        }
        if (!geraet)
            return;
        aus.push_back("Init " + std::to_string(geraet->initModus()) + " Auflegen " +
                      std::to_string(geraet->auflegezeitUs()));
        const std::string z = sim::zustandText(geraet->zustand());
        for (size_t anfang = 0; anfang < z.size();) {
            const size_t ende = std::min(z.find('\n', anfang), z.size());
            aus.push_back(z.substr(anfang, ende - anfang));
            anfang = ende + 1;
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse)
{
    return qxr::test::aufEinemZiel<Ziel>(daten, groesse);
}
