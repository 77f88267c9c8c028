// The terminal core against qxr-sim behind ser2net on 127.0.0.1: a link
// comN in the port-links directory names the network port, the port box
// lists COMn and choosing it works as for a local port.
#include "e2e/E2e.h"
#include "e2e/Netzdienste.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

using namespace qxr;
using namespace qxr::test;
namespace fs = std::filesystem;

namespace {

// Each test runs once per kind of server. SetUp builds the chain from the device outwards:
// simulator, ser2net on its pseudo-terminal, the link, then the terminal. TearDown takes it apart
// from the other end, and also copes with a SetUp that stopped early, as resetting an empty
// pointer does nothing.
struct E2eNetz : ::testing::TestWithParam<Ser2net::Art> {
    void SetUp() override
    {
        ASSERT_TRUE(sim.bereit());
        server = std::make_unique<Ser2net>(sim.geraet(), GetParam());
        ASSERT_TRUE(server->bereit()) << "ser2net did not start";
        ports = sim.verzeichnis() + "/netz-ports";
        fs::create_directories(ports);
        fs::create_symlink(server->name(), fs::path(ports) / "com20");
        e = std::make_unique<E2eUmgebung>(ports);
    }
    void TearDown() override
    {
        e.reset();
        server.reset();
        EXPECT_TRUE(sim.beenden());
    }
    // The port choice starts exchanges of its own; a test must let their three timers run out
    // before it clicks, or the two would mix.
    bool ruhig()
    {
        Terminal& t = e->t();
        return e->laufenBis(
            [&] {
                return !t.IdleTimer_Ack.enabled() && !t.IdleTimer_AckNrChk.enabled() &&
                       !t.IdleTimer_System.enabled();
            },
            5000);
    }

    SimProzess sim{std::vector<std::string>{"--no-trips"}};
    std::unique_ptr<Ser2net> server;
    std::string ports;
    std::unique_ptr<E2eUmgebung> e;
};

std::string artName(const ::testing::TestParamInfo<Ser2net::Art>& i)
{
    return i.param == Ser2net::Art::Rfc2217 ? "Rfc2217" : "Tcp";
}

TEST_P(E2eNetz, VerbindungspruefungUndParameterLesenWieAnDerPty)
{
    ASSERT_TRUE(e->starten("COM20"));
    ASSERT_TRUE(ruhig());
    Terminal& t = e->t();
    EXPECT_TRUE(e->imProtokoll("COM20 geoeffnet"));
    // The extra waiting time is twice the measured round trip: a count of 3 gives 6.
    EXPECT_EQ(t.Port.LaufzeitZuschlag, 2 * static_cast<int>(t.Port.PortHandle->rundlauf().count()));
    // Counted before the click, so that messages from opening the port cannot end the wait below.
    const int vorher = e->meldungen.meldungen();
    t.MenuItem_ParRxAlClick();
    ASSERT_TRUE(e->laufenBis([&] { return e->meldungen.meldungen() > vorher; }, 20000));
    EXPECT_EQ(e->meldungen.letzteMeldung(), "Info: Parametersatz geladen");
    // One good record per parameter: a lost or repeated answer would change the count.
    EXPECT_EQ(std::count(e->protokoll().begin(), e->protokoll().end(), "44 Bytes empfangen - Pruefsumme OK"),
              par::kAnzahl);
    EXPECT_EQ(t.Parameter.StringGrid_Par.Cells(par::kName, 1), "P_Nenn          ");
    EXPECT_EQ(t.Parameter.StringGrid_Par.Cells(par::kWert, 1), "11,00");
}

TEST_P(E2eNetz, DerServerGehtUndDasTerminalSagtEsMitGrund)
{
    ASSERT_TRUE(e->starten("COM20"));
    ASSERT_TRUE(ruhig());
    const int vorher = e->meldungen.meldungen();
    // This returns only after the process has been reaped, so the click below surely meets a dead
    // server.
    server->toeten();
    e->t().MenuItem_ParRxAlClick();
    ASSERT_TRUE(e->laufenBis([&] { return e->meldungen.meldungen() > vorher; }, 5000));
    // The name can still be asked for, because killing the server leaves its list of ports alone.
    EXPECT_EQ(e->meldungen.letzteMeldung(), "Fehler: Verbindung zu " + server->name() +
                                                " verloren: Gegenstelle hat die Verbindung beendet");
    EXPECT_FALSE(e->t().Port.PortOffen);
    EXPECT_EQ(e->t().ComboBoxPort.Text(), "OFFLINE");
}

INSTANTIATE_TEST_SUITE_P(Netz, E2eNetz, ::testing::Values(Ser2net::Art::Rfc2217, Ser2net::Art::Tcp), artName);

} // namespace
