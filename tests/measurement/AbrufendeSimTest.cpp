// The end of a fetch of the stored recording against the simulated inverter
// through its in-process link, paced at 115200 baud, in virtual time: a
// pause in the drive's stream longer than the time-out cuts the recording
// and says so; a pause of the program does not.
#include "SimPort.h"
#include "Umrichter.h"
#include "conversion/Wandlung.h"
#include "measurement/MessHilfen.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace qxr {
namespace {

// The simulator link's watch, put to sleep as a paused program is: asleep it
// runs no receive loop; on waking it runs one when bytes came meanwhile.
class SchlafenderWaechter : public Empfangswaechter {
public:
    explicit SchlafenderWaechter(sim::SimEmpfangswaechter& w) : w_(w) {}

    void an(SerialPort& port, std::function<void()> melder) override
    {
        melder_ = std::move(melder);
        w_.an(port, [this] {
            if (schlaeft_)
                verpasst_ = true;
            else
                melder_();
        });
    }
    void aus() override
    {
        w_.aus();
        melder_ = nullptr;
    }
    void einschlafen() { schlaeft_ = true; }
    void aufwachen()
    {
        schlaeft_ = false;
        if (verpasst_ && melder_) {
            verpasst_ = false;
            auto m = melder_;
            m();
        }
    }

private:
    sim::SimEmpfangswaechter& w_;
    std::function<void()> melder_;
    bool schlaeft_ = false;
    bool verpasst_ = false;
};

struct AbrufendeSim : ::testing::Test {
    test::TerminalUmgebung u;
    Terminal& t = u.t();
    Fahrtaufzeichnung& a = t.Aufzeichnung;
    sim::Umrichter umrichter;
    sim::SimPort link{u.uhr, umrichter};
    sim::SimEmpfangswaechter linkWaechter;
    SchlafenderWaechter waechter{linkWaechter};
    std::vector<sim::Messwertsatz> gespeichert;

    void SetUp() override
    {
        u.plattform.portErsetzen(link);
        u.waechter.weiter = &waechter;
        t.FormCreate();
        ASSERT_TRUE(u.portWaehlen("COM1"));
        ASSERT_TRUE(u.uhr.advanceUntil(
            [&] {
                return !t.IdleTimer_Ack.enabled() && !t.IdleTimer_AckNrChk.enabled() &&
                       !t.IdleTimer_System.enabled();
            },
            5000));
        t.MenuItem_MesswertFensterLoeschenClick();
        u.meldungen.verlauf.clear();
        gespeichert = umrichter.fahrt().aufzeichnung();
        ASSERT_GT(gespeichert.size(), 200u);
    }
    void TearDown() override { u.terminal.reset(); }

    // Half the stored records: the lift is on its way at the last of them.
    size_t haelfte() const { return gespeichert.size() / 2; }
    bool haeltSaetze(size_t n) const
    {
        if (a.MesswertAnzahl != n)
            return false;
        for (size_t r = 0; r < n; ++r)
            if (!std::equal(gespeichert[r].begin(), gespeichert[r].end(), a.MesswertPuffer[r + 1].begin()))
                return false;
        return true;
    }
    // The program stops for ms: neither the watch nor the receive tick runs,
    // the device goes on sending and the timers fall due.
    void programmpause(int ms)
    {
        waechter.einschlafen();
        t.IdleTimer_Rx.stop();
        u.uhr.advance(ms);
        t.IdleTimer_Rx.start();
        waechter.aufwachen();
    }
};

struct Pause {
    const char* name;
    int ms;             // the drive's pause after half the records
    bool abgeschnitten; // longer than the time-out: the fetch ends in it
};

void PrintTo(const Pause& p, std::ostream* os)
{
    *os << p.name;
}

class AbrufendeSimPause : public AbrufendeSim, public ::testing::WithParamInterface<Pause> {};

TEST_P(AbrufendeSimPause, APauseOfTheDriveLongerThanTheTimeOutCutsTheRecordingAndSaysSo)
{
    const Pause& p = GetParam();
    ASSERT_TRUE(Fahrtaufzeichnung::FahrtUnterwegs(gespeichert[haelfte() - 1][0]));
    sim::Stoerungen s;
    s.aufzeichnungPauseNach = static_cast<int>(haelfte());
    s.aufzeichnungPauseMs = p.ms;
    umrichter.setStoerungen(s);

    t.MenuItem_MesswerteGespeichertReqClick();
    ASSERT_TRUE(u.uhr.advanceUntil([&] { return !a.AbrufLaeuft(); }, 30000));

    EXPECT_EQ(a.AbrufAbgeschnitten, p.abgeschnitten);
    if (p.abgeschnitten) {
        EXPECT_TRUE(haeltSaetze(haelfte())) << a.MesswertAnzahl;
        EXPECT_EQ(u.meldungen.meldungen(), 1);
        EXPECT_EQ(
            u.meldungen.letzteMeldung(),
            "Fehler: Aufgezeichnete Messdaten moeglicherweise unvollstaendig: die Uebertragung endete nach " +
                std::to_string(haelfte()) + " Messwerten mitten in einer Fahrt.");
        EXPECT_GE(u.zeileIndex("Aufgezeichnete Messdaten: nach " + std::to_string(haelfte()) +
                               " Messwerten Ende mitten in der Fahrt (Status 0x" +
                               Wort2Hex(gespeichert[haelfte() - 1][0]) + ")"),
                  0);
        EXPECT_EQ(t.Messwerte.StringGrid_Mess.RowCount(), static_cast<int>(haelfte()) + 16);
    } else {
        EXPECT_TRUE(haeltSaetze(gespeichert.size())) << a.MesswertAnzahl;
        EXPECT_EQ(u.meldungen.meldungen(), 0) << u.meldungen.letzteMeldung();
    }
}

const Pause kPausen[] = {
    {"Pause400ms", 400, true},
    {"Pause200ms", 200, false},
};

INSTANTIATE_TEST_SUITE_P(Sim, AbrufendeSimPause, ::testing::ValuesIn(kPausen),
                         [](const auto& info) { return std::string(info.param.name); });

// The program stops mid-transfer for longer than the time-out while the
// device goes on sending: the records wait in the driver, the time-out
// falls due before the receive loop runs again and finds them there.
TEST_F(AbrufendeSim, APauseOfTheProgramDoesNotEndTheFetch)
{
    t.MenuItem_MesswerteGespeichertReqClick();
    ASSERT_TRUE(u.uhr.advanceUntil([&] { return a.MesswertAnzahl >= haelfte(); }, 30000));
    // Within the driver's 4096 bytes: nothing is lost on the line.
    programmpause(345);
    ASSERT_TRUE(u.uhr.advanceUntil([&] { return !a.AbrufLaeuft(); }, 30000));

    EXPECT_TRUE(haeltSaetze(gespeichert.size())) << a.MesswertAnzahl << " of " << gespeichert.size();
    EXPECT_FALSE(a.AbrufAbgeschnitten);
    EXPECT_EQ(u.meldungen.meldungen(), 0) << u.meldungen.letzteMeldung();
}

} // namespace
} // namespace qxr
