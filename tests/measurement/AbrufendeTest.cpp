// The end of a fetch of the stored recording, against a scripted port in
// virtual time: the time-out reads the port before it takes the line for
// silent, and a recording whose last record shows a trip under way is
// reported as possibly cut.
#include "conversion/Wandlung.h"
#include "measurement/MessHilfen.h"

#include <gtest/gtest.h>

namespace qxr {
namespace {

using test::messRahmen;
using test::worte;

constexpr uint16_t kRuhe = 0x0040;   // "Warte a.Kommando"
constexpr uint16_t kFaehrt = 0x3C80; // "Fahrt gestartet", constant speed at v2
constexpr char kAbgeschnitten[] = "Fehler: Aufgezeichnete Messdaten moeglicherweise unvollstaendig: die "
                                  "Uebertragung endete nach 3 Messwerten mitten in einer Fahrt.";

struct Abrufende : ::testing::Test {
    test::TerminalUmgebung u;
    Terminal& t = u.t();
    Fahrtaufzeichnung& a = t.Aufzeichnung;

    void SetUp() override { u.mitOffenemPort(); }

    static std::vector<uint8_t> satz(int nr, uint16_t status) { return messRahmen(worte(nr, {{0, status}})); }
    // The fetch with records whose status words are these, each read as
    // it comes.
    void abrufMit(const std::vector<uint16_t>& status)
    {
        t.MenuItem_MesswerteGespeichertReqClick();
        ASSERT_TRUE(a.AbrufLaeuft());
        for (size_t i = 0; i < status.size(); ++i) {
            u.uhr.advance(5);
            u.empfangen(satz(static_cast<int>(i) + 1, status[i]));
        }
    }
    // The program does not get to read: the receive tick is held and
    // bytes that come wait in the driver, the watch not told.
    void liestNicht() { t.IdleTimer_Rx.stop(); }
    void liestWieder() { t.IdleTimer_Rx.start(); }
};

struct Wartend {
    const char* name;
    std::vector<uint8_t> bytes; // in the driver when the time-out falls due
    bool weiter;                // the fetch goes on
    int saetze;                 // records held after the time-out
};

void PrintTo(const Wartend& w, std::ostream* os)
{
    *os << w.name;
}

std::vector<uint8_t> verbunden(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<uint8_t> halb(const std::vector<uint8_t>& r)
{
    return {r.begin(), r.begin() + static_cast<long>(r.size() / 2)};
}

class AbrufendeWartend : public Abrufende, public ::testing::WithParamInterface<Wartend> {};

TEST_P(AbrufendeWartend, TheTimeOutReadsThePortBeforeItEndsTheFetch)
{
    const Wartend& w = GetParam();
    abrufMit({kFaehrt});
    liestNicht();
    u.port.empfangen(w.bytes);
    u.uhr.advance(333);

    EXPECT_EQ(a.AbrufLaeuft(), w.weiter);
    EXPECT_EQ(a.MesswertAnzahl, w.saetze);
    EXPECT_TRUE(u.port.eingang.empty()) << "read before it judged";
    if (w.weiter) {
        // Silence from here on: the next time-out ends it, whatever was begun.
        liestWieder();
        EXPECT_TRUE(t.IdleTimer_MesswertTimeOut.enabled());
        u.uhr.advance(332);
        EXPECT_TRUE(a.AbrufLaeuft());
        u.uhr.advance(1);
    }
    EXPECT_FALSE(a.AbrufLaeuft());
    EXPECT_FALSE(t.IdleTimer_MesswertTimeOut.enabled());
}

const Wartend kWartend[] = {
    {"ZweiSaetze", verbunden(Abrufende::satz(2, kFaehrt), Abrufende::satz(3, kRuhe)), true, 3},
    {"EinHalberSatz", halb(Abrufende::satz(2, kFaehrt)), true, 1},
    {"Nichts", {}, false, 1},
    // Bytes that begin no frame are no record on its way.
    {"Muell", {0x01, 0x02, 0x03}, false, 1},
    // An answer is no record of the stored recording.
    {"EineAntwort", test::geraeteRahmen(0xF0, 0x00, {'Q', 'X'}), false, 1},
};

INSTANTIATE_TEST_SUITE_P(Treiber, AbrufendeWartend, ::testing::ValuesIn(kWartend),
                         [](const auto& info) { return std::string(info.param.name); });

// The watch read the start of a record before the time-out fell due (it
// sleeps through the rest of a frame) and the time-out's own read finds
// nothing new: the record is on its way as long as bytes of it came since
// the time-out was armed; a start that stays without progress for a whole
// time-out is silence.
struct Begonnen {
    const char* name;
    bool mitDemSatz; // the half record came in the same read as the record before it
    int startNachMs; // otherwise the watch read it so long after that record
    bool weiter;     // the time-out 333 ms after the record waits for it
};

void PrintTo(const Begonnen& b, std::ostream* os)
{
    *os << b.name;
}

class AbrufendeBegonnen : public Abrufende, public ::testing::WithParamInterface<Begonnen> {};

TEST_P(AbrufendeBegonnen, AStartTheWatchReadIsARecordOnItsWay)
{
    const Begonnen& b = GetParam();
    const auto eins = satz(1, kFaehrt);
    const auto zwei = satz(2, kRuhe);
    abrufMit({});
    u.uhr.advance(5);
    if (b.mitDemSatz) {
        u.empfangen(verbunden(eins, halb(zwei)));
    } else {
        u.empfangen(eins);
        u.uhr.advance(b.startNachMs);
        u.empfangen(halb(zwei));
    }
    ASSERT_EQ(a.MesswertAnzahl, 1);
    u.uhr.advance(333 - (b.mitDemSatz ? 0 : b.startNachMs));
    ASSERT_EQ(a.AbrufLaeuft(), b.weiter);
    if (b.weiter) {
        u.empfangen({zwei.begin() + static_cast<long>(zwei.size() / 2), zwei.end()});
        EXPECT_EQ(a.MesswertAnzahl, 2);
        u.uhr.advance(332);
        EXPECT_TRUE(a.AbrufLaeuft());
        u.uhr.advance(1);
        EXPECT_FALSE(a.AbrufLaeuft());
        EXPECT_FALSE(a.AbrufAbgeschnitten);
    } else {
        EXPECT_EQ(a.MesswertAnzahl, 1);
        EXPECT_TRUE(a.AbrufAbgeschnitten) << "the last record held shows the trip under way";
    }
}

const Begonnen kBegonnen[] = {
    {"KurzVorDemTimeOut", false, 330, true},
    {"GleichNachDemSatz", false, 1, true},
    // A start as old as the record before it made no progress for a whole
    // time-out: silence.
    {"MitDemSatzGelesen", true, 0, false},
};

INSTANTIATE_TEST_SUITE_P(Waechter, AbrufendeBegonnen, ::testing::ValuesIn(kBegonnen),
                         [](const auto& info) { return std::string(info.param.name); });

// A start that never goes on ends the fetch one time-out later: no hang.
TEST_F(Abrufende, AStartWithoutProgressEndsTheFetchOneTimeOutLater)
{
    abrufMit({kFaehrt});
    u.uhr.advance(330);
    u.empfangen(halb(satz(2, kRuhe)));
    u.uhr.advance(3);
    ASSERT_TRUE(a.AbrufLaeuft());
    u.uhr.advance(332);
    EXPECT_TRUE(a.AbrufLaeuft());
    u.uhr.advance(1);
    EXPECT_FALSE(a.AbrufLaeuft());
    EXPECT_EQ(a.MesswertAnzahl, 1);
    EXPECT_TRUE(a.AbrufAbgeschnitten);
}

// Records that keep coming in the driver while the program does not get to
// read: every time-out finds them, the fetch takes them all.
TEST_F(Abrufende, RecordsThatWaitAtEveryTimeOutAreAllTaken)
{
    abrufMit({kFaehrt});
    liestNicht();
    int nr = 1;
    for (int runde = 0; runde < 5; ++runde) {
        u.port.empfangen(satz(++nr, kFaehrt));
        u.uhr.advance(333);
        ASSERT_TRUE(a.AbrufLaeuft()) << runde;
    }
    u.port.empfangen(satz(++nr, kRuhe));
    u.uhr.advance(333);
    ASSERT_TRUE(a.AbrufLaeuft());
    u.uhr.advance(333);
    EXPECT_FALSE(a.AbrufLaeuft());
    EXPECT_EQ(a.MesswertAnzahl, nr);
    EXPECT_FALSE(a.AbrufAbgeschnitten);
    EXPECT_EQ(u.meldungen.meldungen(), 0) << u.meldungen.letzteMeldung();
}

struct Letzter {
    const char* name;
    uint16_t status; // of the fetch's last record
    bool unterwegs;  // shows a trip under way: the fetch may be cut
};

void PrintTo(const Letzter& l, std::ostream* os)
{
    *os << l.name;
}

const Letzter kLetzter[] = {
    {"Ruhe", 0x0040, false},
    {"Nichts", 0x0000, false},
    {"FahrtGestartet", 0x0080, true},
    {"KonstantfahrtV2", 0x3C80, true},
    {"BeschleunigenV0", 0x1480, true},
    {"AnhaltenVerzoegern", 0x0980, true},
    {"FahrtBeenden", 0x0180, true},
    // Without bit 7 the drive still says it is under way.
    {"NurFahrtBeenden", 0x0100, true},
    {"NurBeschleunigen", 0x0400, true},
    {"NurVerzoegern", 0x0800, true},
    // What a drive keeps after its trip is no trip under way.
    {"RuheMitStufe", 0x3040, false},
    {"RuheMitFehlern", 0x0047, false},
    {"Abgebrochen", 0x0240, false},
    {"NurStufe", 0xF000, false},
    {"DatenSpeichern", 0x0008, false},
};

class AbrufendeLetzter : public Abrufende, public ::testing::WithParamInterface<Letzter> {};

TEST_P(AbrufendeLetzter, ALastRecordUnderWayReportsTheFetchAsPossiblyCut)
{
    const Letzter& l = GetParam();
    EXPECT_EQ(Fahrtaufzeichnung::FahrtUnterwegs(l.status), l.unterwegs);

    abrufMit({kRuhe, kFaehrt, l.status});
    u.uhr.advance(333);
    ASSERT_FALSE(a.AbrufLaeuft());
    EXPECT_EQ(a.MesswertAnzahl, 3) << "what came is held either way";
    EXPECT_EQ(a.AbrufAbgeschnitten, l.unterwegs);
    if (l.unterwegs) {
        EXPECT_EQ(u.meldungen.meldungen(), 1);
        EXPECT_EQ(u.meldungen.letzteMeldung(), kAbgeschnitten);
        EXPECT_GE(
            u.zeileIndex("Aufgezeichnete Messdaten: nach 3 Messwerten Ende mitten in der Fahrt (Status 0x" +
                         Wort2Hex(l.status) + ")"),
            0);
    } else {
        EXPECT_EQ(u.meldungen.meldungen(), 0) << u.meldungen.letzteMeldung();
    }
}

INSTANTIATE_TEST_SUITE_P(Status, AbrufendeLetzter, ::testing::ValuesIn(kLetzter),
                         [](const auto& info) { return std::string(info.param.name); });

// The judgement belongs to the fetch that ends: a fetch that brings no
// record, or ends at rest, clears what the one before found.
TEST_F(Abrufende, EachFetchIsJudgedByItsOwnLastRecord)
{
    abrufMit({kRuhe, kFaehrt, kFaehrt});
    u.uhr.advance(333);
    ASSERT_TRUE(a.AbrufAbgeschnitten);

    abrufMit({});
    u.uhr.advance(333);
    EXPECT_FALSE(a.AbrufLaeuft());
    EXPECT_FALSE(a.AbrufAbgeschnitten) << "no record, nothing cut (the buffer is as it was)";
    EXPECT_EQ(u.meldungen.meldungen(), 1);

    abrufMit({kFaehrt, kRuhe});
    u.uhr.advance(333);
    EXPECT_FALSE(a.AbrufAbgeschnitten);
    EXPECT_EQ(u.meldungen.meldungen(), 1);
}

// A stop ends the fetch as the user asked: nothing is judged.
TEST_F(Abrufende, AStoppedFetchIsNotJudged)
{
    abrufMit({kRuhe, kFaehrt});
    t.MenuItem_MessdatenAufzStoppenClick();
    u.uhr.advance(1000);
    EXPECT_FALSE(a.AbrufAbgeschnitten);
    EXPECT_EQ(u.meldungen.meldungen(), 0) << u.meldungen.letzteMeldung();
}

} // namespace
} // namespace qxr
