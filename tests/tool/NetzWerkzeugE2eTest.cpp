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
// The relay ends TCP itself, so a raw port cannot measure the round trip
// and is told it ("?rtt=150"); the Telnet port measures it on opening.
TEST_P(NetzGeraet, HundertfuenfzigMillisekundenRundlaufLesenVollstaendig)
{
    DelayRelay relay(server->port(), std::chrono::milliseconds(150));
    const Lauf pty =
        tool({"-q", "--port", sim->geraet(), "params", "read", "-o", (ordner.pfad / "pty.qxp").string()});
    ASSERT_EQ(pty.ende, 0) << pty.fehler;
    const std::string port =
        relay.name(schema().c_str()) + (GetParam() == Ser2net::Art::Tcp ? "?rtt=150" : "");
    const Lauf netz = tool({"--port", port, "params", "read", "-o", (ordner.pfad / "netz.qxp").string()});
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

std::vector<std::string> zeilen(const std::string& text)
{
    std::vector<std::string> z;
    std::size_t anfang = 0;
    while (anfang < text.size()) {
        std::size_t ende = text.find('\n', anfang);
        if (ende == std::string::npos)
            ende = text.size();
        z.push_back(text.substr(anfang, ende - anfang));
        anfang = ende + 1;
    }
    return z;
}

// Eight drives from one list file, behind two device servers (Telnet and
// raw) and on local pseudo-terminals: two are silent, one hangs up in the
// middle of its parameter read. The other five are backed up whole.
// Like every test here it runs alone: on a 2-core machine with builds
// beside it (load average 13) a drive's stored recording behind ser2net
// can stop for longer than the 333 ms that end a recording (the
// simulator, ser2net and the tool each waited up to 370 ms for a
// processor) and comes back cut, truthfully reported but not what this
// test is about. Alone, and beside a busy loop on each core, it passes.
TEST(WerkzeugNetzE2eFlotte, AchtUmrichterZweiStummEinerGehtMittendrin)
{
    struct Fahrzeug {
        std::vector<std::string> optionen;
        enum { Telnet, Roh, Lokal } weg;
        bool gut;
    };
    const Fahrzeug flotte[] = {
        {{"--device-number", "10-0001"}, Fahrzeug::Telnet, true},
        {{"--device-number", "10-0002"}, Fahrzeug::Telnet, true},
        {{"--device-number", "10-0003"}, Fahrzeug::Roh, true},
        {{"--device-number", "10-0004"}, Fahrzeug::Lokal, true},
        {{"--device-number", "10-0005"}, Fahrzeug::Lokal, true},
        {{"--silent"}, Fahrzeug::Telnet, false},
        {{"--silent"}, Fahrzeug::Roh, false},
        {{"--device-number", "10-0008", "--hangup-after", "60"}, Fahrzeug::Telnet, false},
    };
    std::vector<std::unique_ptr<SimProzess>> sims;
    std::vector<std::string> telnet, roh;
    for (size_t i = 0; i < std::size(flotte); ++i) {
        std::vector<std::string> o = flotte[i].optionen;
        // Bytes in packets, as from a USB adapter: a program per drive waking
        // for every byte is a load real drives do not put on this computer.
        o.insert(o.end(), {"--no-trips", "--burst-us", "4000"});
        sims.push_back(std::make_unique<SimProzess>(o, static_cast<unsigned>(20 + i)));
        ASSERT_TRUE(sims.back()->bereit()) << i;
        if (flotte[i].weg == Fahrzeug::Telnet)
            telnet.push_back(sims.back()->geraet());
        else if (flotte[i].weg == Fahrzeug::Roh)
            roh.push_back(sims.back()->geraet());
    }
    Ser2net telnetServer(telnet, Ser2net::Art::Rfc2217);
    Ser2net rohServer(roh, Ser2net::Art::Tcp);
    ASSERT_TRUE(telnetServer.bereit() && rohServer.bereit());
    std::vector<std::string> ports;
    size_t t = 0, r = 0;
    for (size_t i = 0; i < std::size(flotte); ++i) {
        if (flotte[i].weg == Fahrzeug::Telnet)
            ports.push_back(telnetServer.name(t++));
        else if (flotte[i].weg == Fahrzeug::Roh)
            ports.push_back(rohServer.name(r++));
        else
            ports.push_back(sims[i]->geraet());
    }
    Ordner ordner;
    std::string liste = "# die Flotte\n";
    for (const std::string& p : ports)
        liste += p + "   # ein Aufzug\n\n";
    dateiAnlegen(ordner.pfad / "flotte.txt", liste);

    const Lauf lauf = werkzeug({"backup", "--ports-from", (ordner.pfad / "flotte.txt").string(), "--dir",
                                (ordner.pfad / "sicherung").string()},
                               {}, kDaten, 170);
    EXPECT_EQ(lauf.ende, 1) << lauf.fehler;
    const auto z = zeilen(lauf.aus);
    ASSERT_EQ(z.size(), std::size(flotte) + 1) << lauf.aus;
    for (size_t i = 0; i < std::size(flotte); ++i) {
        const std::string& zeile = z[i + 1];
        EXPECT_EQ(zeile.rfind(ports[i] + " ", 0), 0u) << zeile;
        if (flotte[i].gut) {
            const std::string nr = flotte[i].optionen[1];
            EXPECT_TRUE(enthaelt(zeile, " " + nr + " ")) << zeile;
            EXPECT_TRUE(enthaelt(zeile, " 128 ")) << zeile;
            EXPECT_TRUE(enthaelt(zeile, " OK ")) << zeile;
            for (const char* datei : {"Parameter.qxp", "Ereignislog.qxe", "Fahrtaufzeichnung.qxw"})
                EXPECT_TRUE(fs::is_regular_file(ordner.pfad / "sicherung" / nr / datei))
                    << nr << "/" << datei;
        } else {
            EXPECT_FALSE(enthaelt(zeile, " OK ")) << zeile;
        }
    }
    EXPECT_TRUE(enthaelt(z[6], "Keine Antwort vom Umrichter")) << z[6];
    EXPECT_TRUE(enthaelt(z[7], "Keine Antwort vom Umrichter")) << z[7];
    EXPECT_TRUE(enthaelt(z[8], "Parameter: Verbindung zu " + ports[7] + " verloren")) << z[8];
    EXPECT_FALSE(fs::exists(ordner.pfad / "sicherung" / "10-0008" / "Parameter.qxp"))
        << "no file from half a read";
    for (auto& s : sims)
        s->beenden();
}

// "params read" and "events read" over several ports: one folder per
// drive and one JSON entry each.
TEST(WerkzeugNetzE2eFlotte, ParamsUndEventsReadMitMehrerenPortsSchreibenJeEinenOrdner)
{
    SimProzess a({"--no-trips", "--device-number", "20-0001"}, 21);
    SimProzess b({"--no-trips", "--device-number", "20-0002"}, 22);
    ASSERT_TRUE(a.bereit() && b.bereit());
    Ser2net server(b.geraet(), Ser2net::Art::Rfc2217);
    ASSERT_TRUE(server.bereit());
    Ordner ordner;
    const std::string liste = a.geraet() + "," + server.name();
    const struct {
        std::vector<std::string> befehl;
        const char* datei;
        const char* anzahl;
    } faelle[] = {
        {{"params", "read"}, "Parameter.qxp", "\"parameter\": 128, \"ereignisse\": null"},
        {{"events", "read", "--deleted"}, "Ereignislog.qxe", "\"parameter\": null, \"ereignisse\": 10"},
    };
    for (const auto& f : faelle) {
        const fs::path ziel = ordner.pfad / f.datei;
        std::vector<std::string> args = f.befehl;
        args.insert(args.end(), {"-q", "--ports", liste, "--dir", ziel.string(), "--json"});
        const Lauf l = werkzeug(args, {}, kDaten);
        EXPECT_EQ(l.ende, 0) << l.fehler;
        const auto z = zeilen(l.aus);
        ASSERT_EQ(z.size(), 4u) << l.aus;
        EXPECT_EQ(z[0], "[");
        EXPECT_EQ(z[3], "]");
        EXPECT_TRUE(enthaelt(z[1], "\"port\": \"" + a.geraet() + "\", \"geraeteNr\": \"20-0001\"")) << z[1];
        EXPECT_TRUE(enthaelt(z[2], "\"port\": \"" + server.name() + "\", \"geraeteNr\": \"20-0002\""))
            << z[2];
        for (const std::string& zeile : {z[1], z[2]}) {
            EXPECT_TRUE(enthaelt(zeile, f.anzahl)) << zeile;
            EXPECT_TRUE(enthaelt(zeile, "\"ok\": true, \"fehler\": null}")) << zeile;
        }
        for (const char* nr : {"20-0001", "20-0002"})
            EXPECT_TRUE(fs::is_regular_file(ziel / nr / f.datei)) << nr;
    }
    // A port twice in the list is bad usage; nothing is read.
    dateiAnlegen(ordner.pfad / "doppelt.txt", server.name() + "\n# noch einmal\n" + server.name() + "\n");
    const Lauf doppelt = werkzeug({"params", "read", "--ports-from", (ordner.pfad / "doppelt.txt").string(),
                                   "--dir", (ordner.pfad / "d").string()},
                                  {}, kDaten);
    EXPECT_EQ(doppelt.ende, 2);
    EXPECT_TRUE(enthaelt(doppelt.fehler, "steht zweimal in der Liste")) << doppelt.fehler;
    EXPECT_FALSE(fs::exists(ordner.pfad / "d"));
    EXPECT_TRUE(a.beenden());
    EXPECT_TRUE(b.beenden());
}

TEST(WerkzeugNetzE2eOeffnen, OhneServerSagtDasWerkzeugWarum)
{
    const std::string frei = std::to_string(freierPort());
    const struct {
        std::string port;
        std::string grund;
    } faelle[] = {
        {"tcp://127.0.0.1:" + frei, "Verbindung abgewiesen (127.0.0.1:" + frei + ")"},
        {"rfc2217://127.0.0.1:" + frei, "Verbindung abgewiesen (127.0.0.1:" + frei + ")"},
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

// The stored recording over the network, compared with the pty's. Under
// builds beside it (load average 8 to 13) 6 of 20 runs came back cut,
// once the pty's own fetch too: the machine, not the path; it runs alone.
TEST_P(NetzGeraet, TripFetchGibtDieselbeDateiWieUeberDiePty)
{
    const std::string netz = server->name();
    const std::string pty = sim->geraet();
    for (const std::string& port : {netz, pty}) {
        const Lauf l =
            tool({"-q", "--port", port, "trip", "fetch", "-o",
                  (ordner.pfad / ((port == pty ? "pty-" : "netz-") + std::string("t.qxw"))).string()});
        EXPECT_EQ(l.ende, 0) << port << ": " << l.fehler;
    }
    // The recording's first line holds the time of the fetch.
    const auto ohneZeit = [](std::string text) { return text.erase(0, text.find('\n')); };
    const std::string ueberNetz = ohneZeit(dateiInhalt(ordner.pfad / "netz-t.qxw"));
    EXPECT_GT(ueberNetz.size(), 100u);
    EXPECT_EQ(ueberNetz, ohneZeit(dateiInhalt(ordner.pfad / "pty-t.qxw")));
}
