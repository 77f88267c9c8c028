// The fault matrix in virtual time: the simulated inverter's engine behind
// the in-process link, every exchange under every fault.
#include "e2e/Fehlermatrix.h"

#include "SimPort.h"
#include "Umrichter.h"

#include <gtest/gtest.h>
#include <memory>

using namespace qxr;
using namespace qxr::test;

namespace {

// One cell for each pairing of an exchange with a fault, none left out, since waiting costs no
// real time here.
std::vector<matrix::Zelle> zellen()
{
    std::vector<matrix::Zelle> out;
    for (matrix::Austausch a : matrix::alleAustausche())
        for (matrix::Stoerung s : matrix::alleStoerungen())
            out.push_back({a, s});
    return out;
}

// Members are destroyed in reverse order, so u would outlive the port and the device; that is why
// the terminal inside it has to be ended by hand first. The port refers to the device and is
// therefore declared after it.
struct VirtuelleZelle : ::testing::TestWithParam<matrix::Zelle> {
    TerminalUmgebung u;
    sim::SimEmpfangswaechter simWaechter;
    std::unique_ptr<sim::Umrichter> umrichter;
    std::unique_ptr<sim::SimPort> port;
    std::vector<matrix::Bytes> anfragen; // as the device took them in

    // The core lets go of the port and its watch before they go.
    void TearDown() override { u.terminal.reset(); }
};

TEST_P(VirtuelleZelle, EndsWithTheDevicesDataOrItsFailure)
{
    const matrix::Zelle& zelle = GetParam();
    umrichter = std::make_unique<sim::Umrichter>(matrix::geraeteoptionen(), matrix::stoerungen(zelle));
    umrichter->setProtokoll([this](const sim::Umrichter::Protokolleintrag& e) {
        // Only entries marked '>' whose note counts as a request are kept, so answers never
        // inflate the number of requests.
        if (e.richtung == '>' && matrix::anfrageVermerk(e.vermerk))
            anfragen.emplace_back(e.rahmen, e.rahmen + e.n);
    });
    port = std::make_unique<sim::SimPort>(u.uhr, *umrichter);
    // The simulated port and its watch must be in place before the terminal is set up and COM1 is
    // chosen.
    u.plattform.portErsetzen(*port);
    u.waechter.weiter = &simWaechter;
    u.t().FormCreate();

    matrix::Lauf lauf{
        u.t(),
        u.meldungen,
        u.texteingabe,
        [this] { return u.portWaehlen("COM1"); },
        [this](const std::function<bool()>& bedingung, int ms) { return u.uhr.advanceUntil(bedingung, ms); },
        [this] { return anfragen.size(); },
        [this](sim::Geraetezustand& z, std::vector<matrix::Bytes>& a) {
            // There is no process to end and no file to parse, so the state comes straight from
            // the engine and this step cannot fail.
            z = umrichter->zustand();
            a = anfragen;
            return true;
        },
    };
    matrix::zelleAusfuehren(lauf, zelle);
}

INSTANTIATE_TEST_SUITE_P(e2e, VirtuelleZelle, ::testing::ValuesIn(zellen()),
                         [](const auto& info) { return matrix::name(info.param); });

} // namespace
