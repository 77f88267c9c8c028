// qxr-tool against qxr-sim behind a device server on 127.0.0.1 (ser2net,
// Telnet with the COM port option and raw TCP): the same files as over the
// pseudo-terminal, and faults of the network that end truthfully.
#include "SimProzess.h"
#include "Werkzeuglauf.h"
#include "e2e/Netzdienste.h"
#include "platform/TelnetCodec.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace qxr;
using namespace qxr::test;
using qxr::sim::SimProzess;
namespace fs = std::filesystem;

namespace {

const fs::path kDaten = QXR_WERKZEUG_DATEN;

bool enthaelt(const std::string& text, const std::string& teil)
{
    return text.find(teil) != std::string::npos;
}

// Waits until the relay has passed more than n bytes to the server.
bool warteAufVerkehr(const DelayRelay& relay, uint64_t n)
{
    for (int i = 0; i < 1000 && relay.hinGezaehlt() <= n; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return relay.hinGezaehlt() > n;
}

struct NetzGeraet : ::testing::TestWithParam<Ser2net::Art> {
    void SetUp() override
    {
        sim = std::make_unique<SimProzess>(std::vector<std::string>{"--no-trips"});
        ASSERT_TRUE(sim->bereit());
        server = std::make_unique<Ser2net>(sim->geraet(), GetParam());
        ASSERT_TRUE(server->bereit()) << "ser2net did not start";
    }
    void TearDown() override
    {
        server.reset();
        EXPECT_TRUE(sim->beenden());
    }
    Lauf tool(std::vector<std::string> args) { return werkzeug(args, {}, kDaten); }
    std::string schema() const { return GetParam() == Ser2net::Art::Rfc2217 ? "rfc2217://" : "tcp://"; }

    std::unique_ptr<SimProzess> sim;
    std::unique_ptr<Ser2net> server;
    Ordner ordner;
};

std::string artName(const ::testing::TestParamInfo<Ser2net::Art>& i)
{
    return i.param == Ser2net::Art::Rfc2217 ? "Rfc2217" : "Tcp";
}

TEST_P(NetzGeraet, JederAbrufGibtDieselbeDateiWieUeberDiePty)
{
    const std::string netz = server->name();
    const std::string pty = sim->geraet();
    const Lauf identNetz = tool({"-q", "--port", netz, "identify"});
    ASSERT_EQ(identNetz.ende, 0) << identNetz.fehler;
    // One connection at a time: the server lets the pty go between runs.
    const Lauf identPty = tool({"-q", "--port", pty, "identify"});
    EXPECT_EQ(identNetz.aus, identPty.aus);
    EXPECT_TRUE(enthaelt(identNetz.aus, "Geraete-Nr: 11-04711")) << identNetz.aus;

    struct Abruf {
        std::vector<std::string> befehl;
        const char* datei;
    };
    const Abruf abrufe[] = {
        {{"params", "read"}, "p.qxp"},
        {{"events", "read"}, "e.qxe"},
        {{"trip", "fetch"}, "t.qxw"},
    };
    for (const Abruf& a : abrufe) {
        for (const std::string& port : {netz, pty}) {
            std::vector<std::string> args = {"-q", "--port", port};
            args.insert(args.end(), a.befehl.begin(), a.befehl.end());
            args.insert(
                args.end(),
                {"-o", (ordner.pfad / ((port == pty ? "pty-" : "netz-") + std::string(a.datei))).string()});
            const Lauf l = tool(args);
            EXPECT_EQ(l.ende, 0) << port << " " << a.datei << ": " << l.fehler;
        }
        // The recording's first line holds the time of the fetch.
        const auto ohneZeit = [&](std::string text) {
            if (std::string(a.datei) == "t.qxw")
                text.erase(0, text.find('\n'));
            return text;
        };
        const std::string ueberNetz = ohneZeit(dateiInhalt(ordner.pfad / ("netz-" + std::string(a.datei))));
        EXPECT_GT(ueberNetz.size(), 100u) << a.datei;
        EXPECT_EQ(ueberNetz, ohneZeit(dateiInhalt(ordner.pfad / ("pty-" + std::string(a.datei))))) << a.datei;
    }

    // A set written over the network is what the device then holds.
    std::string satz = dateiInhalt(kDaten / "sim.qxp");
    const std::string alt = "P____34 =    1600", neu = "P____34 =    1500";
    ASSERT_NE(satz.find(alt), std::string::npos);
    satz.replace(satz.find(alt), alt.size(), neu);
    dateiAnlegen(ordner.pfad / "neu.qxp", satz);
    const Lauf schreiben = tool({"--port", netz, "params", "write", (ordner.pfad / "neu.qxp").string()});
    EXPECT_EQ(schreiben.ende, 0) << schreiben.fehler;
    EXPECT_TRUE(enthaelt(schreiben.fehler, "Info: Alle Parameter uebertragen")) << schreiben.fehler;
    const Lauf vergleich =
        tool({"-q", "--port", pty, "params", "diff", "device", (ordner.pfad / "neu.qxp").string()});
    EXPECT_EQ(vergleich.aus, "Keine Unterschiede\n") << vergleich.fehler;
}

// Everything goes through a relay of the test's own: 150 ms round trip.
TEST_P(NetzGeraet, HundertfuenfzigMillisekundenRundlaufLesenVollstaendig)
{
    DelayRelay relay(server->port(), std::chrono::milliseconds(150));
    const Lauf pty =
        tool({"-q", "--port", sim->geraet(), "params", "read", "-o", (ordner.pfad / "pty.qxp").string()});
    ASSERT_EQ(pty.ende, 0) << pty.fehler;
    const Lauf netz = tool({"--port", relay.name(schema().c_str()), "params", "read", "-o",
                            (ordner.pfad / "netz.qxp").string()});
    EXPECT_EQ(netz.ende, 0) << netz.fehler;
    EXPECT_TRUE(enthaelt(netz.fehler, "Info: Parametersatz geladen")) << netz.fehler;
    EXPECT_EQ(dateiInhalt(ordner.pfad / "netz.qxp"), dateiInhalt(ordner.pfad / "pty.qxp"));
}

TEST_P(NetzGeraet, DerServerStirbtMittenImLesen)
{
    DelayRelay relay(server->port(), std::chrono::milliseconds(0));
    const fs::path datei = ordner.pfad / "p.qxp";
    Lauf lauf;
    std::thread t([&] {
        lauf = tool({"--port", relay.name(schema().c_str()), "params", "read", "-o", datei.string()});
    });
    const bool verkehr = warteAufVerkehr(relay, 300);
    server->toeten();
    t.join();
    ASSERT_TRUE(verkehr);
    EXPECT_EQ(lauf.ende, 1);
    EXPECT_TRUE(enthaelt(lauf.fehler, "Fehler: Verbindung zu " + relay.name(schema().c_str()) +
                                          " verloren: Gegenstelle hat die Verbindung beendet"))
        << lauf.fehler;
    EXPECT_FALSE(enthaelt(lauf.fehler, "Parametersatz geladen")) << lauf.fehler;
    EXPECT_FALSE(fs::exists(datei)) << "no file from half a read";
}

TEST_P(NetzGeraet, EineStehendeVerbindungEndetOhneAntwort)
{
    DelayRelay relay(server->port(), std::chrono::milliseconds(0));
    const fs::path datei = ordner.pfad / "p.qxp";
    Lauf lauf;
    std::thread t([&] {
        lauf = tool({"--port", relay.name(schema().c_str()), "params", "read", "-o", datei.string()});
    });
    const bool verkehr = warteAufVerkehr(relay, 300);
    relay.anhalten(true);
    t.join();
    ASSERT_TRUE(verkehr);
    EXPECT_EQ(lauf.ende, 1);
    EXPECT_TRUE(enthaelt(lauf.fehler, "Keine Antwort vom Umrichter")) << lauf.fehler;
    EXPECT_FALSE(fs::exists(datei));
}

INSTANTIATE_TEST_SUITE_P(WerkzeugNetzE2e, NetzGeraet,
                         ::testing::Values(Ser2net::Art::Rfc2217, Ser2net::Art::Tcp), artName);

// Line-state notifications of the server become the line error flags;
// the read goes on and ends complete. (A pseudo-terminal has no line
// errors, so the relay puts the notification into the stream.)
TEST(WerkzeugNetzE2eLeitung, GemeldeterRahmenfehlerWirdProtokolliertUndDasLesenEndetVollstaendig)
{
    SimProzess sim({"--no-trips"});
    ASSERT_TRUE(sim.bereit());
    Ser2net server(sim.geraet(), Ser2net::Art::Rfc2217);
    ASSERT_TRUE(server.bereit());
    DelayRelay relay(server.port(), std::chrono::milliseconds(0));
    Ordner ordner;
    Lauf lauf;
    std::thread t([&] {
        lauf = werkzeug({"-v", "--port", relay.name("rfc2217://"), "params", "read", "-o",
                         (ordner.pfad / "p.qxp").string()},
                        {}, kDaten);
    });
    const bool verkehr = warteAufVerkehr(relay, 300);
    relay.einfuegen({TelnetCodec::IAC, TelnetCodec::SB, TelnetCodec::COM_PORT, 106, TelnetCodec::LS_FRAMING,
                     TelnetCodec::IAC, TelnetCodec::SE});
    t.join();
    ASSERT_TRUE(verkehr);
    EXPECT_EQ(lauf.ende, 0) << lauf.fehler;
    EXPECT_TRUE(enthaelt(lauf.fehler, " Fehler 8")) << "the framing error in the protocol";
    EXPECT_TRUE(enthaelt(lauf.fehler, "Info: Parametersatz geladen"));
    EXPECT_EQ(dateiInhalt(ordner.pfad / "p.qxp").empty(), false);
    EXPECT_TRUE(sim.beenden());
}

TEST(WerkzeugNetzE2eOeffnen, OhneServerSagtDasWerkzeugWarum)
{
    const std::string frei = std::to_string(freierPort());
    const struct {
        std::string port;
        std::string grund;
    } faelle[] = {
        {"tcp://127.0.0.1:" + frei, "Verbindung abgewiesen"},
        {"rfc2217://127.0.0.1:" + frei, "Verbindung abgewiesen"},
        {"rfc2217://kein-rechner.invalid:7000", "Rechner kein-rechner.invalid nicht gefunden"},
    };
    for (const auto& f : faelle) {
        const Lauf l = werkzeug({"--port", f.port, "identify"}, {}, kDaten);
        EXPECT_EQ(l.ende, 1) << f.port;
        EXPECT_TRUE(enthaelt(l.fehler, "Fehler: " + f.port + " konnte nicht ge")) << l.fehler;
        EXPECT_TRUE(enthaelt(l.fehler, f.grund)) << l.fehler;
    }
}

} // namespace
