/*
 * Sends protocol requests to a simulated device and checks the answers byte by byte. The table
 * faelle covers single requests, each row on a fresh Geraet; the tests after it cover what takes
 * several requests or some time: parameters, measurement streams, the event log, init mode and
 * stored texts. The frames share one layout as far as it is read here: length in byte 1, record
 * type in byte 3, sub-code in byte 4, data from byte 5. Within a test the order of requests
 * matters, because the device keeps values, running streams and its log between them.
 */
#include "SimTestHilfen.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace qxr::sim::test {
namespace {

// Request bytes in, answer fields out: one row per record type and sub-code.
struct Fall {
    // Also becomes part of the test's name, so it must stay unique after other characters have
    // turned into underscores.
    const char* name;
    // Changes the options before the device is built; empty means the quiet defaults are used as
    // they are.
    std::function<void(Geraeteoptionen&)> geraet;
    Bytes anfrage;
    std::optional<uint8_t> typ; // none: no answer at all
    // Sub-code of the answer, which may differ from the one requested: 0xF1 asked with 0x20
    // answers 'A' when the version comes as text.
    uint8_t unterkode = 0;
    // Length as sent in byte 1. It leaves out the first byte of the frame, so 20 means 21 bytes:
    // five of header and 16 of text.
    int L = 0;
    // Pairs of frame index and expected value, for the bytes that matter to the case; others go
    // unchecked.
    std::vector<std::pair<size_t, uint8_t>> bytes{};
    // Frame index where the text starts. An empty text skips the comparison.
    size_t textAb = 0;
    std::string text{};
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Fall& f, std::ostream* os)
{
    *os << f.name;
}

// With this version the device leaves request 0x65 unanswered and shows in byte 14 of a
// measurement record whether initialisation is allowed.
void alt(Geraeteoptionen& g)
{
    g.prgVersion = "01.66";
}

const Fall faelle[] = {
    {"Geraetetyp", nullptr, anfrage(0xF0, 0x00), 0xF0, 0x00, 20, {}, 5, "QXR-4011 11kW   "},
    {"Programmversion als Text", nullptr, anfrage(0xF1, 0x20), 0xF1, 'A', 20, {}, 5, "PRG01.72        "},
    {"Programmversion in Bytes",
     [](Geraeteoptionen& g) { g.prgVersionAlsText = false; },
     anfrage(0xF1, 0x20),
     0xF1,
     0x20,
     20,
     {{5, 0x12}, {6, 0x01}, {7, 0x72}, {8, 0x03}}},
    {"DSP-Version in Bytes",
     nullptr,
     anfrage(0xF2, 0x20),
     0xF2,
     0x20,
     20,
     {{5, 'Q'}, {6, 'X'}, {7, 0x02}, {8, 0x15}, {10, 7}}},
    {"DSP-Version als Text",
     [](Geraeteoptionen& g) { g.dspVersionAlsText = true; },
     anfrage(0xF2, 0x20),
     0xF2,
     'A',
     20,
     {},
     5,
     "DSP02.15        "},
    {"Geraetenummer", nullptr, anfrage(0xE4, 'G'), 0xE4, 'G', 20, {}, 5, "11-04711        "},
    {"EEPROM-Version",
     nullptr,
     anfrage(0xE4, 'V'),
     0xE4,
     'V',
     20,
     {{13, 0x03}, {14, 0x01}, {15, 0x20}, {16, 0x07}}},
    {"So-Nummer", nullptr, anfrage(0xE4, 'N'), 0xE4, 'N', 20, {}, 5, "SO-0000         "},
    {"Betreiber", nullptr, anfrage(0xE4, 'K'), 0xE4, 'K', 20, {}, 5, "Stadtwerke Ulm  "},
    {"Anlage", nullptr, anfrage(0xE4, 'A'), 0xE4, 'A', 20, {}, 5, "Rathaus Aufz. A1"},
    {"Kommission", nullptr, anfrage(0xE4, 'C'), 0xE4, 'C', 20, {}, 5, "K13-0427        "},
    {"Text mit unbekanntem Code", nullptr, anfrage(0xE4, 'Z'), std::nullopt},
    {"Status, Initialisierung erlaubt", nullptr, anfrage(0x65, 0x00), 0x66, 0x00, 12, {{7, 0}, {8, 9}}},
    {"Status, Initialisierung gesperrt",
     [](Geraeteoptionen& g) { g.initErlaubt = false; },
     anfrage(0x65, 0x00),
     0x66,
     0x00,
     12,
     {{8, 0}}},
    {"Status beim aelteren Geraet", alt, anfrage(0x65, 0x00), std::nullopt},
    {"Status des aelteren Geraets ueber Messwert",
     alt,
     anfrage(0x97, 0x00, {0x01}),
     0x4D,
     0x01,
     64,
     {{14, 0x11}}},
    {"aelteres Geraet, Initialisierung gesperrt",
     [](Geraeteoptionen& g) {
         // Both settings are needed: on the older device the lock shows as byte 14 falling from
         // 0x11 to 0x00.
         alt(g);
         g.initErlaubt = false;
     },
     anfrage(0x97, 0x00, {0x01}),
     0x4D,
     0x01,
     64,
     {{14, 0x00}}},
    {"Messwert des neueren Geraets",
     nullptr,
     anfrage(0x97, 0x00, {0x01}),
     0x4D,
     0x01,
     64,
     {{13, 0x34}, {14, 0x00}}},
    {"Messung stoppen", nullptr, anfrage(0x97, 0x00, {0x00}), std::nullopt},
    {"Parameter 0",
     nullptr,
     anfrage(0x83, 0x00, {0, 0}),
     0x83,
     0x00,
     44,
     {{5, 0},
      {6, 0},
      {7, 0x02},
      {8, 0x81},
      {9, 0x4C},
      {10, 0x04},
      {19, 30},
      {20, 0},
      {21, 0x28},
      {22, 0x23},
      {23, 0x4C},
      {24, 0x04}},
     29,
     "P_Nenn          "},
    {"Parameter 127", nullptr, anfrage(0x83, 0x00, {127, 0}), 0x83, 0x00, 44, {{5, 127}, {6, 0}}},
    {"Parameter 128 gibt es nicht", nullptr, anfrage(0x83, 0x00, {128, 0}), std::nullopt},
    {"Ereignislog-Status", nullptr, anfrage(0xD0, 0x00), 0xD0, 0x00, 5, {{5, 6}}},
    {"Ereignislog loeschen", nullptr, anfrage(0xD4, 0x00), 0xD4, 0x00, 4},
    {"Initialisierungsmodus ein", nullptr, anfrage(0xE1, 'I'), 0xE1, 'I', 4},
    {"Initialisierungsmodus verweigert", [](Geraeteoptionen& g) { g.initErlaubt = false; },
     anfrage(0xE1, 'I'), 0xE1, 'X', 4},
    {"Initialisierungsmodus aus", nullptr, anfrage(0xE1, 'R'), 0xE1, 'R', 4},
    {"Initialisierungsmodus, anderer Code", nullptr, anfrage(0xE1, 'Q'), 0xE1, 'X', 4},
    {"EEPROM-Initialisierung ausser Modus", nullptr, anfrage(0xE2, 'E'), 0xE2, 'X', 4},
    {"Nullabgleich", nullptr, anfrage(0xE5, 'N'), 0xE5, 'N', 4},
    {"Bereichsabgleich 1", nullptr, anfrage(0xE5, 'B', {1}), 0xE5, 'B', 5, {{5, 1}}},
    {"Bereichsabgleich 4", nullptr, anfrage(0xE5, 'B', {4}), 0xE5, 'B', 5, {{5, 4}}},
    {"Bereichsabgleich 5", nullptr, anfrage(0xE5, 'B', {5}), 0xE5, 'X', 4},
    {"Bereichsabgleich 0", nullptr, anfrage(0xE5, 'B', {0}), 0xE5, 'X', 4},
    {"Abgleichdaten speichern", nullptr, anfrage(0xE5, 'S'), 0xE5, 'S', 4},
    {"Text schreiben", nullptr, anfrage(0xE3, 'K', Bytes(16, 'x')), 0xE3, 'K', 4},
    {"Text schreiben, unbekannter Code", nullptr, anfrage(0xE3, 'Z', Bytes(16, 'x')), std::nullopt},
    {"unbekannte Satzart", nullptr, anfrage(0x42, 0x00), std::nullopt},
};

class Konformitaet : public ::testing::TestWithParam<Fall> {};

TEST_P(Konformitaet, AnswerFields)
{
    const Fall& f = GetParam();
    // The quiet options come first so that the row's own change has the last word.
    Geraeteoptionen g = ruhig();
    if (f.geraet)
        f.geraet(g);
    Geraet d(g);
    const std::vector<Bytes> antwort = rahmen(d.sende(f.anfrage, 100));
    // Leaves before typ is dereferenced below, which is not allowed on an empty optional.
    if (!f.typ) {
        EXPECT_TRUE(antwort.empty());
        return;
    }
    ASSERT_EQ(antwort.size(), 1u);
    const Bytes& a = antwort[0];
    EXPECT_TRUE(rahmenOk(a));
    EXPECT_EQ(a[3], *f.typ);
    EXPECT_EQ(a[4], f.unterkode);
    EXPECT_EQ(a[1], f.L);
    for (const auto& [i, b] : f.bytes) {
        // at() throws on a frame shorter than expected, which fails the case instead of reading
        // past its end.
        EXPECT_EQ(a.at(i), b) << "byte " << i;
    }
    if (!f.text.empty()) {
        EXPECT_EQ(textAn(a, f.textAb, f.text.size()), f.text);
    }
}

// GoogleTest takes only letters, digits and underscores in a name and needs it to be unique:
// "Programmversion in Bytes" becomes Programmversion_in_Bytes. The cast is required because
// isalnum is undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(Satzarten, Konformitaet, ::testing::ValuesIn(faelle), [](const auto& info) {
    std::string n;
    for (const char* c = info.param.name; *c; ++c)
        n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return n;
});

TEST(Konformitaet, RequestWithBadChecksumGetsNoAnswer)
{
    Geraet d;
    Bytes r = anfrage(0xF0, 0x00);
    // Flips one bit after the frame was built, so that content and checksum no longer agree.
    r[2] ^= 0x10;
    EXPECT_TRUE(d.sende(r).empty());
    // The rejected frame must not keep the device from answering the next correct one.
    EXPECT_EQ(d.frage(0xF0, 0x00).size(), 1u);
}

TEST(Konformitaet, ParameterWriteStoresTheValueAndAnswers)
{
    Geraet d;
    // set write: attribute word 0; single write: the attribute, which the device keeps as its own
    std::vector<Bytes> a = d.frage(0x84, 0x00, {34, 0, 0, 0, 0xB0, 0x04});
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0][3], 0x84);
    EXPECT_EQ(wortAn(a[0], 5), 34);
    EXPECT_EQ(wortAn(a[0], 9), 1200);
    // Attribute 0x8900 and value 0xFFFB, which as a signed word is -5.
    a = d.frage(0x84, 0x00, {71, 0, 0x00, 0x89, 0xFB, 0xFF});
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(wortAn(a[0], 7), 0x8900);

    a = d.frage(0x83, 0x00, {34, 0});
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(wortAn(a[0], 9), 1200);
    EXPECT_EQ(d.u.parameter().zahl(71), -5);

    // There is no parameter 200, and a write to it is met with silence, not with an error answer.
    EXPECT_TRUE(d.frage(0x84, 0x00, {200, 0, 0, 0, 1, 0}).empty());
}

TEST(Konformitaet, MeasurementRecordOfTheIdleLift)
{
    Geraet d;
    const std::vector<Bytes> a = d.frage(0x97, 0x00, {0x01});
    ASSERT_EQ(a.size(), 1u);
    // Five header bytes and 30 words of two bytes make 65. Word k therefore starts at byte 5 + 2 *
    // k, which the checks below rely on.
    ASSERT_EQ(a[0].size(), 65u); // 30 words
    const uint16_t status = wortAn(a[0], 5);
    EXPECT_TRUE(status & StatusBit::WarteKommando);
    EXPECT_FALSE(status & StatusBit::FahrtGestartet);
    EXPECT_EQ(wortAn(a[0], 5 + 2 * Wort::ErrStat), Startstatus::KeinFahrbefehl);
    EXPECT_EQ(wortAn(a[0], 5 + 2 * Wort::Ausgaenge), AusgangBit::OK | AusgangBit::Tuer);
    EXPECT_NEAR(wortAn(a[0], 5 + 2 * Wort::UNetz), 400, 5);
    EXPECT_NEAR(wortAn(a[0], 5 + 2 * Wort::UZK), 540, 10);
}

TEST(Konformitaet, ContinuousRecordsEvery20MsUntilStopped)
{
    Geraet d;
    // The window ends before the record due at 1000 ms, which would be the 51st.
    std::vector<Bytes> f = rahmen(d.sende(anfrage(0x97, 0x00, {0x8C}), 990));
    int m = 0, gleich = 0;
    for (const Bytes& r : f) {
        EXPECT_TRUE(rahmenOk(r));
        m += r[3] == Satztyp::Messwert;
        gleich += r[3] == Satztyp::Leer;
    }
    EXPECT_EQ(m, 50);     // at 0, 20, ..., 980 ms
    EXPECT_EQ(gleich, 1); // after the 50th record
    // Renewed in time, the stream goes on past its own limit; stopped, it ends.
    d.sende(anfrage(0x97, 0x00, {0x8C}), 2000);
    f = rahmen(d.sende(anfrage(0x97, 0x00, {0x8C}), 1000));
    EXPECT_GE(f.size(), 50u);
    // At one record every 20 ms, a stream still running would put about ten into this window.
    EXPECT_TRUE(d.frage(0x97, 0x00, {0x00}, 200).empty());
}

TEST(Konformitaet, ContinuousRecordsEndWhenNotRenewed)
{
    Geraeteoptionen g = ruhig();
    // Without filler records every frame counted below is a measurement.
    g.fuellsatzAlle = 0;
    Geraet d(g);
    // Five seconds would hold about 250 records, so a smaller count comes from the limit and not
    // from the window.
    const std::vector<Bytes> f = rahmen(d.sende(anfrage(0x97, 0x00, {0x8C}), 5000));
    EXPECT_EQ(static_cast<int>(f.size()), g.dauerSaetzeOhneErneuerung);
}

TEST(Konformitaet, StoredRecordingLeavesAtLineSpeedThenSilence)
{
    Geraeteoptionen g = ruhig();
    // Arrival times reflect the line speed only with pacing switched on.
    g.takt = true;
    Geraet d(g);
    const size_t n = d.u.fahrt().aufzeichnung().size();
    ASSERT_GT(n, 300u); // one whole trip
    const std::vector<Ankunft> strom = d.sende(anfrage(0x9A, 0x00, {0x01}), 20000);
    const std::vector<Bytes> f = rahmen(strom);
    ASSERT_EQ(f.size(), n);
    bool fahrt = false;
    for (const Bytes& r : f) {
        EXPECT_TRUE(rahmenOk(r));
        EXPECT_EQ(r[3], Satztyp::Messwert);
        fahrt |= (wortAn(r, 5) & StatusBit::FahrtGestartet) != 0;
    }
    EXPECT_TRUE(fahrt);
    // back to back: the last byte arrives after exactly the line time of all frames
    const double erwartetUs = static_cast<double>(strom.size()) * 1e6 / 11520.0;
    EXPECT_NEAR(static_cast<double>(strom.back().us - strom.front().us), erwartetUs, erwartetUs * 0.01);
    EXPECT_TRUE(d.warte(1000).empty());
}

TEST(Konformitaet, StoredRecordingStopsOnStopRequest)
{
    Geraeteoptionen g = ruhig();
    g.takt = true;
    Geraet p(g);
    const std::vector<Ankunft> teil = p.sende(anfrage(0x9A, 0x00), 50);
    // The request that stops a measurement ends the transfer of a stored recording as well.
    p.sende(anfrage(0x97, 0x00, {0x00}), 0);
    const std::vector<Ankunft> rest = p.warte(1000);
    // In 50 ms about 9 frames fit on the line. The limit of 15 leaves room for some already on
    // their way, yet lies far below the more than 300 of a whole recording.
    EXPECT_LT(rahmen(teil).size() + rahmen(rest).size(), 15u);
}

// One answer of a log query. typ comes from the answer, not from the request, because it tells
// deleted entries from current ones.
struct Eintrag {
    uint8_t typ;
    uint8_t nummer;
    Bytes rahmen;
};

// Asks with erster once and then with naechster until an entry number reaches Ende. The end marker
// is kept as the last element, so six entries give a vector of seven.
std::vector<Eintrag> liesLog(Geraet& d, uint8_t erster, uint8_t naechster)
{
    std::vector<Eintrag> out;
    uint8_t typ = erster;
    // Bounds the query in case no end marker ever comes.
    for (int i = 0; i < 70; ++i) {
        const std::vector<Bytes> a = d.frage(typ, 0x00);
        // No answer, or more than one, ends the reading early; callers notice by the size.
        if (a.size() != 1)
            break;
        out.push_back({a[0][3], a[0][4], a[0]});
        if (a[0][4] >= Eintragsnummer::Ende)
            break;
        typ = naechster;
    }
    return out;
}

TEST(Konformitaet, EventLogEntriesNumberedFromZeroThenEndMarker)
{
    Geraet d;
    std::vector<Eintrag> log = liesLog(d, 0xD1, 0xD3);
    ASSERT_EQ(log.size(), 7u);
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log[i].typ, i == 0 ? 0xD1 : 0xD3);
        EXPECT_EQ(log[i].nummer, i);
        ASSERT_EQ(log[i].rahmen[1], 36);
        const Bytes& r = log[i].rahmen;
        // Day 17, 08:15 is packed as 17 << 11 | 8 << 6 | 15 = 0x8A0F.
        const uint16_t zeit = wortAn(r, 7);
        EXPECT_GE(zeit >> 11, 1);
        EXPECT_LE(zeit >> 11, 31);
        EXPECT_LE((zeit >> 6) & 0x1F, 23);
        EXPECT_LE(zeit & 0x3F, 59);
        const uint8_t jahrMonat = r[16];
        EXPECT_GE(jahrMonat & 0x0F, 1);
        EXPECT_LE(jahrMonat & 0x0F, 12);
        // a fault every few days before the device clock's start, 2013-05-17
        EXPECT_TRUE((jahrMonat >> 4) == 2012 - 2008 || (jahrMonat >> 4) == 2013 - 2008);
        EXPECT_NE(r[14], 0) << "error code";
        EXPECT_NE(wortAn(r, 5) & StatusBit::Fehler, 0);
    }
    EXPECT_EQ(log[6].typ, 0xD3);
    EXPECT_EQ(log[6].nummer, Eintragsnummer::Ende);

    // including deleted ones: three more, marked by their answer type
    log = liesLog(d, 0xD9, 0xDB);
    // Six current entries, three deleted ones and the end marker.
    ASSERT_EQ(log.size(), 10u);
    EXPECT_EQ(log[8].typ, Satztyp::EreignisEintrag2);
    EXPECT_EQ(log[8].nummer, 8);
    EXPECT_EQ(log[9].nummer, Eintragsnummer::Ende);

    // cleared: none left, but all still readable as deleted
    ASSERT_EQ(d.frage(0xD4, 0x00).size(), 1u);
    // Clearing sets the count to zero but keeps the entries: the query with deleted ones still
    // returns nine, now all of the deleted type.
    EXPECT_EQ(d.frage(0xD0, 0x00).at(0)[5], 0);
    log = liesLog(d, 0xD1, 0xD3);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].nummer, Eintragsnummer::Ende);
    log = liesLog(d, 0xD9, 0xDB);
    ASSERT_EQ(log.size(), 10u);
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(log[i].typ, Satztyp::EreignisEintrag2);
    }
}

TEST(Konformitaet, EepromInitialisationInInitModeRestoresDefaultsAndResetsTheLog)
{
    Geraet d;
    // Moves parameter 34 away from its default, so that the 1600 checked later proves a reset.
    d.frage(0x84, 0x00, {34, 0, 0, 0, 0xB0, 0x04});
    ASSERT_EQ(d.frage(0xE1, 'I').at(0)[4], 'I');
    EXPECT_TRUE(d.u.initModus());
    ASSERT_EQ(d.frage(0xE2, 'E').at(0)[4], 'E');
    EXPECT_EQ(d.u.parameter().zahl(34), 1600);
    // the event memory reports its reset once, with an entry number that ends a query
    std::vector<Bytes> a = d.frage(0xD1, 0x00);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0][3], Satztyp::EreignisReset);
    EXPECT_EQ(a[0][4], Eintragsnummer::Ende);
    EXPECT_EQ(d.frage(0xD0, 0x00).at(0)[5], 0);
    ASSERT_EQ(d.frage(0xE1, 'R').at(0)[4], 'R');
    // The request accepted before is refused with 'X' once the mode has been left.
    EXPECT_EQ(d.frage(0xE2, 'E').at(0)[4], 'X');
}

TEST(Konformitaet, DeviceTextsAreStoredAndReadBackAsBytes)
{
    Geraeteoptionen g = ruhig();
    // Control characters and bytes from 0x80 up must pass unchanged; the device fills the four
    // bytes with twelve blanks.
    g.anlage = std::string("A\x07\xFC\x80", 4);
    Geraet d(g);
    EXPECT_EQ(textAn(d.frage(0xE4, 'A').at(0), 5, 16), std::string("A\x07\xFC\x80            ", 16));

    // Exactly 16 bytes with a zero at the end, which must be neither cut off nor replaced by a
    // blank.
    const Bytes neu{'M', 0x01, 0xE4, 'l', 'l', 'e', 'r', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0x00};
    for (uint8_t code : {'G', 'N', 'K', 'A', 'C', 'V'}) {
        ASSERT_EQ(d.frage(0xE3, code, neu).at(0)[4], code);
        const std::vector<Bytes> a = d.frage(0xE4, code);
        ASSERT_EQ(a.size(), 1u);
        // Bytes 5 to 20 hold the text. 'V' is included, so the field with the EEPROM version is
        // stored and returned as raw bytes too.
        EXPECT_EQ(Bytes(a[0].begin() + 5, a[0].begin() + 21), neu) << code;
    }
}

} // namespace
} // namespace qxr::sim::test
