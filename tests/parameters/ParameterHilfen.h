#pragma once

#include "link/Rahmen.h"
#include "parameters/Parametersatz.h"
#include "support/Fakes.h"
#include "terminal/Terminal.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace qxr::test {

// A row as a read from the inverter leaves it.
inline void parameterZeile(StringGrid& g, int n, uint16_t wert, uint16_t attribut, uint16_t minimal = 0,
                           uint16_t maximal = 0xFFFF, const std::string& name = "Parameter       ")
{
    const int r = n + 1;
    g.SetCells(par::kName, r, name);
    g.SetCells(par::kWert, r, Wert2Text(wert, attribut));
    g.SetCells(par::kEinheit, r, "      ");
    g.SetCells(par::kMinimal, r, Wert2Text(minimal, attribut));
    g.SetCells(par::kMaximal, r, Wert2Text(maximal, attribut));
    g.SetCells(par::kDefault, r, Wert2Text(minimal, attribut));
    g.SetCells(par::kAttribut, r, Attribut2Text(attribut));
    g.SetCells(par::kMarke, r, "0");
    for (int s : {par::kWertM1, par::kWertM2, par::kWertM3})
        g.SetCells(s, r, "");
}

// The write request for parameter n, worked out here rather than by the
// code under test.
inline std::vector<uint8_t> schreibAnfrage(uint16_t n, uint16_t attribut, uint16_t wert)
{
    std::vector<uint8_t> r{0x43,
                           10,
                           0,
                           0x84,
                           0x00,
                           static_cast<uint8_t>(n),
                           static_cast<uint8_t>(n >> 8),
                           static_cast<uint8_t>(attribut),
                           static_cast<uint8_t>(attribut >> 8),
                           static_cast<uint8_t>(wert),
                           static_cast<uint8_t>(wert >> 8)};
    unsigned summe = 0;
    for (size_t i = 1; i < r.size(); ++i)
        summe += r[i];
    r[2] = static_cast<uint8_t>((256 - summe % 256) % 256);
    return r;
}

// One write request as the port saw it.
struct Schreibvorgang {
    uint16_t nummer;
    uint16_t attribut;
    uint16_t wert;
};

// Cuts what was written to the fake port into 0x84 requests; anything else
// fails the test.
inline std::vector<Schreibvorgang> schreibvorgaenge(const std::vector<uint8_t>& bytes)
{
    std::vector<Schreibvorgang> out;
    size_t i = 0;
    while (i + 11 <= bytes.size()) {
        const std::vector<uint8_t> f(bytes.begin() + static_cast<long>(i),
                                     bytes.begin() + static_cast<long>(i + 11));
        const Schreibvorgang s{static_cast<uint16_t>(f[5] | f[6] << 8),
                               static_cast<uint16_t>(f[7] | f[8] << 8),
                               static_cast<uint16_t>(f[9] | f[10] << 8)};
        EXPECT_EQ(f, schreibAnfrage(s.nummer, s.attribut, s.wert)) << "request at byte " << i;
        out.push_back(s);
        i += 11;
    }
    EXPECT_EQ(i, bytes.size()) << "bytes left over";
    return out;
}

// The inverter's answer to a write: the parameter with the value it now
// holds, in the layout of a read's answer up to the value.
inline std::vector<uint8_t> quittung(uint16_t n, uint16_t wert, uint16_t attribut = 0)
{
    return geraeteRahmen(0x84, 0x00,
                         {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                          static_cast<uint8_t>(attribut), static_cast<uint8_t>(attribut >> 8),
                          static_cast<uint8_t>(wert), static_cast<uint8_t>(wert >> 8)});
}

// A read of this connection that found every word within the inverter's
// range: the checks against the grid's own limits are left to show.
inline void bereicheOffen(Terminal& t)
{
    for (int n = 0; n < par::kAnzahl; ++n)
        t.Parameter.BereichMerken(t.Port.Verbindung, n, {0, 0, 0xFFFF});
}

// The inverter's ranges as a read of this connection keeps them, taken
// from the grid's rows (as parameterZeile leaves them).
inline void bereicheWieGelesen(Terminal& t)
{
    const Parametersatz& p = t.Parameter;
    for (int n = 0; n < par::kAnzahl; ++n) {
        const int r = n + 1;
        const uint16_t a = p.Attribut(r);
        t.Parameter.BereichMerken(
            t.Port.Verbindung, n,
            {a, p.ZellenWert(par::kMinimal, r).wert, p.ZellenWert(par::kMaximal, r).wert});
    }
}

// Acknowledges every write on the fake port at once, until no further
// write follows; returns the writes in order.
inline std::vector<Schreibvorgang> quittieren(TerminalUmgebung& u, int hoechstens = 1000)
{
    std::vector<Schreibvorgang> alle;
    for (int i = 0; i < hoechstens; ++i) {
        const auto neu = schreibvorgaenge(u.port.abholen());
        if (neu.empty())
            break;
        alle.insert(alle.end(), neu.begin(), neu.end());
        u.empfangen(quittung(neu.back().nummer, neu.back().wert));
    }
    return alle;
}

} // namespace qxr::test
