#pragma once

#include "SimPort.h"
#include "support/Fakes.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace qxr::test {

// A terminal core in virtual time whose COM1 leads to the simulated
// inverter through the in-process link. anschliessen() puts a device of
// the given options behind COM1 (another one replaces it).
struct MitSimulator : ::testing::Test {
    struct Anschluss {
        Anschluss(VirtualClock& uhr, const sim::Geraeteoptionen& g, const sim::Stoerungen& s)
            : umrichter(g, s), port(uhr, umrichter)
        {
        }
        sim::Umrichter umrichter;
        sim::SimPort port;
    };

    TerminalUmgebung u;
    sim::SimEmpfangswaechter simWaechter;
    std::unique_ptr<Anschluss> geraet;

    Terminal& t() { return u.t(); }

    // A quiet lift on a paced line.
    static sim::Geraeteoptionen optionen()
    {
        sim::Geraeteoptionen g;
        g.fahrten = false;
        return g;
    }

    void SetUp() override
    {
        u.waechter.weiter = &simWaechter;
        t().FormCreate();
    }
    void TearDown() override
    {
        // The core lets go of the port and its watch before they go.
        u.terminal.reset();
    }

    void anschliessen(const sim::Geraeteoptionen& g = optionen(), const sim::Stoerungen& s = {})
    {
        ASSERT_FALSE(t().Port.PortOffen) << "choose OFFLINE first";
        geraet = std::make_unique<Anschluss>(u.uhr, g, s);
        u.plattform.portErsetzen(geraet->port);
    }

    // The requests the terminal has written to the device, one per frame.
    std::vector<std::vector<uint8_t>> anfragen() const
    {
        std::vector<std::vector<uint8_t>> out;
        const auto& b = geraet->port.gesendet();
        for (size_t i = 0; i + 1 < b.size();) {
            const size_t n = static_cast<size_t>(b[i + 1]) + 1;
            out.emplace_back(b.begin() + static_cast<long>(i),
                             b.begin() + static_cast<long>(std::min(i + n, b.size())));
            i += n;
        }
        return out;
    }
    // Type and sub-code of every request, as "F0 00".
    std::vector<std::string> anfrageArten() const
    {
        std::vector<std::string> out;
        static constexpr char h[] = "0123456789ABCDEF";
        for (const auto& r : anfragen()) {
            if (r.size() < 5)
                continue;
            out.push_back({h[r[3] >> 4], h[r[3] & 15], ' ', h[r[4] >> 4], h[r[4] & 15]});
        }
        return out;
    }
    // Runs the clock until no exchange runs any more (at most ms).
    bool ruhig(int64_t ms = 5000)
    {
        Terminal& k = t();
        return u.uhr.advanceUntil(
            [&] {
                return !k.IdleTimer_Ack.enabled() && !k.IdleTimer_AckNrChk.enabled() &&
                       !k.IdleTimer_System.enabled();
            },
            ms);
    }
};

} // namespace qxr::test
