/*
 * Checks that each fault setting in Stoerungen changes the device's output in its own way and
 * leaves the rest alone. The main test runs the same timed script on a clean device and on a
 * faulty one, then hands each pair of answers to the check stored with the case. The comparison
 * rests on both devices running in virtual time from zero, so even arrival times can be compared
 * to the microsecond. The separate tests below cover the hang-up time, overtaking of late answers,
 * switching faults at run time and the pause in the stored recording.
 */
#include "SimTestHilfen.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace qxr::sim::test {
namespace {

// Longer than the 400 ms delay used below plus the answer's line time, so a late answer still
// falls into the window of its own request.
constexpr int64_t AbstandMs = 500;

// Pacing is needed because several checks measure the gaps between bytes.
Geraeteoptionen mitTakt()
{
    Geraeteoptionen g = ruhig();
    g.takt = true;
    return g;
}

// A fixed exchange: parameters 0..9, the device number, one measurement
// record; one request every 500 ms. For each request, the bytes that arrive
// until the next one.
std::vector<std::vector<Ankunft>> skript(Geraet& d)
{
    // The order matters to the checks: parameter n is answer n + 1, and answers 11 and 12 are not
    // parameter reads. Geraet::sende() ends exactly AbstandMs after it began, so request i goes
    // out at i * 500 ms.
    std::vector<Bytes> anfragen;
    for (uint8_t n = 0; n < 10; ++n)
        anfragen.push_back(anfrage(0x83, 0x00, {n, 0}));
    anfragen.push_back(anfrage(0xE4, 'G'));
    anfragen.push_back(anfrage(0x97, 0x00, {0x01}));
    std::vector<std::vector<Ankunft>> out;
    for (const Bytes& r : anfragen)
        out.push_back(d.sende(r, AbstandMs));
    return out;
}

// Drops the arrival times, so that answers can be compared by content alone.
Bytes werte(const std::vector<Ankunft>& a)
{
    Bytes b;
    for (const Ankunft& x : a)
        b.push_back(x.b);
    return b;
}

// One row of the parameterised test. The check runs once per request, also when no bytes came, so
// it must cope with an empty answer.
struct Fall {
    const char* name;
    Stoerungen stoerungen;
    // checks answer k (1-based) against the answer without faults
    std::function<void(int k, const std::vector<Ankunft>& mit, const std::vector<Ankunft>& ohne,
                       int64_t anfrageUs)>
        pruefe;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Fall& f, std::ostream* os)
{
    *os << f.name;
}

// Lets a table row set the fields it is about within one expression; the others keep their
// defaults.
Stoerungen mit(std::function<void(Stoerungen&)> f)
{
    Stoerungen s;
    f(s);
    return s;
}

const Fall faelle[] = {
    {"jede dritte Antwort faellt aus", mit([](Stoerungen& s) { s.verwerfenJedeK = 3; }),
     [](int k, const auto& m, const auto& o, int64_t) {
         // Answers 3, 6, 9 and 12 must be missing. The others must match byte for byte, which
         // shows that a dropped answer does not shift the later ones.
         if (k % 3 == 0)
             EXPECT_TRUE(m.empty());
         else
             EXPECT_EQ(werte(m), werte(o));
     }},
    {"jede vierte Antwort mit falscher Pruefsumme", mit([](Stoerungen& s) { s.pruefsummeJedeK = 4; }),
     [](int k, const auto& m, const auto& o, int64_t) {
         Bytes a = werte(m), b = werte(o);
         ASSERT_EQ(a.size(), b.size());
         if (k % 4 == 0) {
             EXPECT_FALSE(PruefsummeGueltig(a.data(), a.size()));
             EXPECT_NE(a[2], b[2]);
             // With the good checksum put back, the comparison below proves that byte 2 was the
             // one difference.
             a[2] = b[2];
         }
         EXPECT_EQ(a, b);
     }},
    {"Muell vor jedem Satz", mit([](Stoerungen& s) { s.muellBytes = 8; }),
     [](int, const auto& m, const auto& o, int64_t) {
         const Bytes a = werte(m), b = werte(o);
         ASSERT_GT(a.size(), b.size());
         // The amount may vary from answer to answer, but must be between 1 and 8 bytes.
         const size_t muell = a.size() - b.size();
         EXPECT_LE(muell, 8u);
         for (size_t i = 0; i < muell; ++i) {
             // A start byte in the garbage would make a receiver take the next byte as a length
             // and lose the real frame.
             EXPECT_NE(a[i], Datensatz::StartGeraet);
         }
         EXPECT_EQ(Bytes(a.begin() + static_cast<long>(muell), a.end()), b);
     }},
    {"Saetze in Stuecken mit Luecken", mit([](Stoerungen& s) {
         s.stueckBytes = 10;
         s.stueckLueckeMs = 5;
     }),
     [](int, const auto& m, const auto& o, int64_t) {
         EXPECT_EQ(werte(m), werte(o));
         ASSERT_EQ(m.size(), o.size());
         for (size_t i = 1; i < m.size(); ++i) {
             const int64_t luecke = m[i].us - m[i - 1].us;
             // Bytes 10, 20 and so on open a new piece and must come at least 5 ms plus one byte
             // time after their predecessor. Within a piece the gap is one byte time; the 1 us
             // either way absorbs rounding.
             if (i % 10 == 0)
                 EXPECT_GE(luecke, 5000 + Sendeleitung::dauerUs(1) - 1) << i;
             else
                 EXPECT_LE(luecke, Sendeleitung::dauerUs(1) + 1) << i;
         }
     }},
    {"Antworten zu spaet", mit([](Stoerungen& s) { s.verspaetungMs = 400; }),
     [](int, const auto& m, const auto& o, int64_t anfrageUs) {
         EXPECT_EQ(werte(m), werte(o));
         ASSERT_FALSE(m.empty());
         EXPECT_GT(m.front().us - anfrageUs, 333'000);
         // The delay must be exact, compared with the same answer from the clean device.
         EXPECT_EQ(m.front().us - o.front().us, 400'000);
     }},
    {"keine Antwort ab Parameter 5", mit([](Stoerungen& s) { s.stummAbParameter = 5; }),
     [](int k, const auto& m, const auto& o, int64_t) {
         // Parameter 5 is the sixth request because counting starts at 0. Answers 6 to 10 are
         // parameters 5 to 9; the device number and the measurement after them must still be
         // answered.
         if (k >= 6 && k <= 10)
             EXPECT_TRUE(m.empty());
         else
             EXPECT_EQ(werte(m), werte(o));
     }},
    {"Auflegen nach vier Antworten", mit([](Stoerungen& s) { s.auflegenNachAntworten = 4; }),
     [](int k, const auto& m, const auto& o, int64_t) {
         if (k > 4)
             EXPECT_TRUE(m.empty());
         else
             EXPECT_EQ(werte(m), werte(o));
     }},
    {"stumm", mit([](Stoerungen& s) { s.stumm = true; }),
     [](int, const auto& m, const auto&, int64_t) { EXPECT_TRUE(m.empty()); }},
    {"Fuellsatz vor jeder zweiten Antwort", mit([](Stoerungen& s) { s.fuellsatzVorJederKten = 2; }),
     [](int k, const auto& m, const auto& o, int64_t) {
         const std::vector<Bytes> a = rahmen(m);
         if (k % 2 == 0) {
             // Stops this check before a[1] is read if the extra frame is missing. That frame is
             // valid in itself: 0x04 + 0xBF + 0x3D + 0x00 is 0x100.
             ASSERT_EQ(a.size(), 2u);
             EXPECT_EQ(a[0], (Bytes{0x47, 0x04, 0xBF, 0x3D, 0x00}));
             EXPECT_EQ(a[1], werte(o));
         } else {
             EXPECT_EQ(werte(m), werte(o));
         }
     }},
};

class Stoerung : public ::testing::TestWithParam<Fall> {};

TEST_P(Stoerung, DoesWhatItSaysAndNothingElse)
{
    Geraet ungestoert(mitTakt()), gestoert(mitTakt(), GetParam().stoerungen);
    const std::vector<std::vector<Ankunft>> ohne = skript(ungestoert);
    const std::vector<std::vector<Ankunft>> mitFehler = skript(gestoert);
    ASSERT_EQ(ohne.size(), mitFehler.size());
    for (size_t i = 0; i < ohne.size(); ++i) {
        SCOPED_TRACE("Antwort " + std::to_string(i + 1));
        // The clean run is the yardstick, so it must give exactly one valid frame per request
        // before a comparison means anything.
        ASSERT_EQ(rahmen(ohne[i]).size(), 1u);
        EXPECT_TRUE(rahmenOk(rahmen(ohne[i])[0]));
        GetParam().pruefe(static_cast<int>(i + 1), mitFehler[i], ohne[i],
                          static_cast<int64_t>(i) * AbstandMs * 1000);
    }
}

// GoogleTest accepts only letters, digits and underscores here, so "stumm" stays as it is and
// blanks turn into underscores. The cast matters because isalnum() is undefined for negative char
// values.
INSTANTIATE_TEST_SUITE_P(Modi, Stoerung, ::testing::ValuesIn(faelle), [](const auto& info) {
    std::string n;
    for (const char* c = info.param.name; *c; ++c)
        n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return n;
});

TEST(Stoerung, HangUpTimeIsTheEndOfTheLastAnswer)
{
    Stoerungen s;
    s.auflegenNachAntworten = 2;
    Geraet d(mitTakt(), s);
    const auto antworten = skript(d);
    ASSERT_FALSE(antworten[1].empty());
    // The link ends with the arrival of the second answer's last byte, not with its request or its
    // first byte.
    EXPECT_EQ(d.u.auflegezeitUs(), antworten[1].back().us);
}

// A late answer leaves when it is due: the stored recording asked for after
// it, ready at once, goes first and is not held up behind the answer.
TEST(Stoerung, ALateAnswerDoesNotHoldBackWhatIsReadyBeforeIt)
{
    Stoerungen s;
    s.verspaetungMs = 400;
    Geraet d(mitTakt(), s);
    EXPECT_TRUE(d.sende(anfrage(0xF0, 0x00), 10).empty());
    const int64_t abruf = d.t;
    const std::vector<Ankunft> a = d.sende(anfrage(0x9A, 0x00, {0}), 100);
    ASSERT_FALSE(a.empty());
    // Measured from the second request, at 10 ms. The first answer is not due until about 400 ms,
    // so a strict queue would fail here.
    EXPECT_LT(a.front().us - abruf, 10'000);
    const std::vector<Bytes> r = rahmen(a);
    ASSERT_GT(r.size(), 10u);
    EXPECT_EQ(r.front()[3], 0x4D);
    // The answer itself, 400 ms after its request, between two records.
    const std::vector<Bytes> spaeter = rahmen(d.warte(400));
    // The clock stands at 110 ms before this wait and at 510 ms after it, so the late answer falls
    // inside. It must come once and as an intact frame among the records.
    EXPECT_EQ(std::count_if(spaeter.begin(), spaeter.end(), [](const Bytes& b) { return b[3] == 0xF0; }), 1);
}

TEST(Stoerung, CanBeSwitchedOnAndOffWhileRunning)
{
    Geraet d;
    Stoerungen s;
    // With K = 1 each answer is dropped, so a single request is enough to see the effect.
    s.verwerfenJedeK = 1;
    d.u.setStoerungen(s);
    EXPECT_TRUE(d.frage(0xF0, 0x00).empty());
    d.u.setStoerungen({});
    EXPECT_EQ(d.frage(0xF0, 0x00).size(), 1u);
}

// The stored recording stops after its N-th record for the time asked and
// then goes on where it stopped: the same bytes, one gap.
TEST(Stoerung, TheStoredRecordingPausesOnceAfterItsNthRecord)
{
    Stoerungen s;
    s.aufzeichnungPauseNach = 5;
    s.aufzeichnungPauseMs = 400;
    Geraet ohne(mitTakt()), mitPause(mitTakt(), s);
    const std::vector<Ankunft> a = ohne.sende(anfrage(0x9A, 0x00, {0}), 30000);
    const std::vector<Ankunft> b = mitPause.sende(anfrage(0x9A, 0x00, {0}), 30000);
    const size_t saetze = rahmen(a).size();
    ASSERT_GT(saetze, 10u);
    ASSERT_EQ(werte(b), werte(a));
    // Works because the records are equally long; the division then gives the position where each
    // one starts.
    const size_t satzBytes = a.size() / saetze;
    for (size_t i = 1; i < a.size(); ++i) {
        // Compares the gap before byte i in both runs. The first byte of the sixth record must
        // come 400 ms later than usual, and the other gaps must be identical, so the delay is
        // neither repeated nor caught up.
        const int64_t mehr = (b[i].us - b[i - 1].us) - (a[i].us - a[i - 1].us);
        ASSERT_EQ(mehr, i == 5 * satzBytes ? 400'000 : 0) << "byte " << i;
    }
}

} // namespace
} // namespace qxr::sim::test
