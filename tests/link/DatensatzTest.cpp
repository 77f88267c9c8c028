/*
 * Checks how requests are built, sent and repeated, and how bytes read back are judged as an
 * answer. The request tests call Datensatzverkehr, take the written bytes out of the fake port and
 * compare them, the log and the counters with what is expected. A request is 0x43, the length L,
 * the checksum, the type, the subcode and then data from byte 5, so L + 1 bytes go out. The answer
 * tests fill AntwortDatensatz directly or queue bytes at the port, then ask for the verdict.
 */
#include "link/Rahmen.h"
#include "support/FakeLeitung.h"

#include <gtest/gtest.h>
#include <random>

using namespace qxr;
using test::geraeteRahmen;

namespace {

using Bytes = std::vector<uint8_t>;

// Members are initialised in the order written, so u must stay first: l and v are references into
// it.
struct Anfragen : ::testing::Test {
    test::LeitungsUmgebung u;
    Leitung& l = u.l();
    Datensatzverkehr& v = l.Verkehr;

    void SetUp() override { u.mitOffenemPort(); }
};

TEST_F(Anfragen, DeviceTypeRequestGoesOutByteExact)
{
    ASSERT_TRUE(v.DatensatzTx(0, 4, Satztyp::GeraeteTyp, Subcode::Keiner));
    // 0x04 + 0x0C + 0xF0 + 0x00 = 256, so bytes 1 to L sum to 0 modulo 256. The start byte stays
    // outside the sum.
    EXPECT_EQ(u.port.abholen(), (Bytes{0x43, 0x04, 0x0C, 0xF0, 0x00}));
    EXPECT_EQ(u.protokoll(), std::vector<std::string>{"Daten gesendet"});
    EXPECT_EQ(v.Wiederholungen, 2);
    EXPECT_EQ(v.SatzSoll, 0);
    EXPECT_EQ(v.SatzZaehler, 0);
}

TEST_F(Anfragen, RandomRequestsCarryTheirDataAndSumToZero)
{
    // A fixed seed gives the same 500 requests on each run, so a failure can be reproduced.
    std::mt19937 zufall(4711);
    for (int runde = 0; runde < 500; ++runde) {
        const auto laenge = static_cast<uint8_t>(4 + zufall() % 60); // 4..63
        Bytes daten;
        // Data fills bytes 5 to L, none for L = 4 and 59 for L = 63. It must be in SendeDatensatz
        // before DatensatzTx, which is only given the header values.
        for (int i = 5; i <= laenge; ++i) {
            daten.push_back(static_cast<uint8_t>(zufall()));
            v.SendeDatensatz[static_cast<size_t>(i)] = daten.back();
        }
        const auto typ = static_cast<uint8_t>(zufall());
        const auto sub = static_cast<uint8_t>(zufall());
        // Not 0, so that the check below can tell a reset from a counter left alone.
        v.SatzZaehler = 9;
        ASSERT_TRUE(v.DatensatzTx(128, laenge, typ, sub));
        const Bytes gesendet = u.port.abholen();
        ASSERT_EQ(gesendet.size(), laenge + 1u);
        EXPECT_EQ(gesendet[0], 0x43);
        EXPECT_EQ(gesendet[1], laenge);
        EXPECT_EQ(gesendet[3], typ);
        EXPECT_EQ(gesendet[4], sub);
        EXPECT_EQ(Bytes(gesendet.begin() + 5, gesendet.end()), daten);
        unsigned summe = 0;
        for (size_t i = 1; i < gesendet.size(); ++i)
            summe += gesendet[i];
        EXPECT_EQ(summe % 256, 0u) << "L=" << int(laenge);
        EXPECT_EQ(v.SatzSoll, 128);
        EXPECT_EQ(v.SatzZaehler, 0);
    }
}

TEST(Pruefsumme, AcceptsEveryWellFormedFrameAndRejectsAnySingleByteChanged)
{
    std::mt19937 zufall(1234);
    for (int runde = 0; runde < 300; ++runde) {
        // At most 76 data bytes: with the 4 header bytes that count towards it, L reaches 80, the
        // longest the receive loop accepts.
        Bytes daten(zufall() % 77);
        for (auto& b : daten)
            b = static_cast<uint8_t>(zufall());
        Bytes r = geraeteRahmen(static_cast<uint8_t>(zufall()), static_cast<uint8_t>(zufall()), daten);
        ASSERT_TRUE(Datensatzverkehr::PruefsummeOk(r.data(), r.size()));
        // Any one byte of 2..L altered (byte 1 would change the length).
        const size_t i = 2 + zufall() % (r.size() - 2);
        // Adds 1 to 255, which is never 0 modulo 256, so the byte and the sum are sure to change.
        // Adding 0 would leave the frame intact and fail the test.
        r[i] = static_cast<uint8_t>(r[i] + 1 + zufall() % 255);
        EXPECT_FALSE(Datensatzverkehr::PruefsummeOk(r.data(), r.size()));
    }
}

// The frame has 16 + 5 = 21 bytes, so counts 0 to 20 must fail and 21 pass. The count has to be
// held against the length byte; summing by the length byte alone would accept stale bytes.
TEST(Pruefsumme, APartialFrameNeverPassesWhateverFollowsInTheBuffer)
{
    const Bytes ganz = geraeteRahmen(0xF0, 0x00, Bytes(16, 'x'));
    // The buffer still holds the whole frame from before, but only the
    // first bytes count as received.
    for (size_t erhalten = 0; erhalten < ganz.size(); ++erhalten)
        EXPECT_FALSE(Datensatzverkehr::PruefsummeOk(ganz.data(), erhalten)) << erhalten;
    EXPECT_TRUE(Datensatzverkehr::PruefsummeOk(ganz.data(), ganz.size()));
}

TEST_F(Anfragen, RequestsWithoutAPortSendNothingAndKeepTheBookkeeping)
{
    u.portWaehlen("OFFLINE");
    l.Protokoll.Clear();
    // These start values differ from what a sent request leaves (64, 0 and 2), so a counter
    // touched before the port is checked shows up.
    v.SatzSoll = 5;
    v.SatzZaehler = 3;
    v.Wiederholungen = 1;
    v.SendeDatensatz[3] = 0x55;
    const auto sendeVorher = v.SendeDatensatz;

    struct Fall {
        const char* name;
        std::function<bool()> anfrage;
    };
    const Fall faelle[] = {
        {"DatensatzTx", [&] { return v.DatensatzTx(64, 4, Satztyp::EreignisLesen, 0); }},
        {"DatensatzFolgeTx", [&] { return v.DatensatzFolgeTx(Satztyp::EreignisFolge, 0); }},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        l.Protokoll.Clear();
        // Messages pile up over both cases, so only the increase counts.
        const int meldungenVorher = u.nutzer.meldungen();
        EXPECT_FALSE(f.anfrage());
        EXPECT_EQ(u.protokoll(), std::vector<std::string>{"Port nicht geoeffnet !"});
        EXPECT_EQ(u.nutzer.meldungen(), meldungenVorher + 1);
        EXPECT_EQ(u.nutzer.letzteMeldung(), "Fehler: Port nicht geoeffnet!");
        EXPECT_TRUE(u.port.abholen().empty());
        EXPECT_EQ(v.SatzSoll, 5);
        EXPECT_EQ(v.SatzZaehler, 3);
        EXPECT_EQ(v.Wiederholungen, 1);
        EXPECT_EQ(v.SendeDatensatz, sendeVorher);
    }
}

TEST_F(Anfragen, AWriteTheDriverRefusesIsNotLoggedAsSent)
{
    u.port.schreibenOk = false;
    // Still true although the driver refused the write; only the missing log line shows it.
    // DatensatzWiederholen does report the refusal.
    EXPECT_TRUE(v.DatensatzTx(0, 4, Satztyp::PrgVersion, Subcode::Leer));
    EXPECT_EQ(u.l().Protokoll.Count(), 0);
    EXPECT_FALSE(v.DatensatzWiederholen());
    u.port.schreibenOk = true;
    EXPECT_TRUE(v.DatensatzWiederholen());
    // The repeat takes its bytes from the send buffer, and the two refused writes left nothing at
    // the port.
    EXPECT_EQ(u.port.abholen(), (Bytes{0x43, 0x04, 0xEB, 0xF1, 0x20}));
}

TEST_F(Anfragen, ALateAnswerFlushedByTheNextRequestDoesNotCountAsItsAnswer)
{
    // The answer to an earlier request arrives after its last try.
    u.port.empfangen(geraeteRahmen(0x83, 0x00, Bytes(20, 1)));
    ASSERT_TRUE(v.DatensatzTx(0, 4, Satztyp::TextLesen, Subcode::GeraeteNr));
    EXPECT_TRUE(u.port.eingang.empty()) << "waiting bytes are read away";
    // The device stays silent: the step's time-out finds no answer.
    l.Protokoll.Clear();
    // Had the flush put the old frame into AntwortDatensatz, this would be its L, 20 + 4 = 24.
    const int n = v.AntwortLaenge();
    EXPECT_EQ(n, 0);
    EXPECT_FALSE(v.AntwortVorhanden(n));
    EXPECT_EQ(u.protokoll(), std::vector<std::string>{"Keine Antwort vom Geraet"});
}

TEST_F(Anfragen, FollowUpKeepsLengthDataAndCountsButRenewsRetries)
{
    v.SendeDatensatz[5] = 0x11;
    v.SendeDatensatz[6] = 0x22;
    ASSERT_TRUE(v.DatensatzTx(64, 6, Satztyp::EreignisLesen, Subcode::Keiner));
    u.port.abholen();
    // Both values are moved off what DatensatzTx set, to tell what the follow-up keeps from what
    // it renews.
    v.SatzZaehler = 7;
    v.Wiederholungen = 0;
    ASSERT_TRUE(v.DatensatzFolgeTx(Satztyp::EreignisFolge, Subcode::Keiner));
    const Bytes gesendet = u.port.abholen();
    ASSERT_EQ(gesendet.size(), 7u);
    // 6 + 0xD3 + 0x11 + 0x22 = 268, 268 % 256 = 12, and 256 - 12 = 244 = 0xF4. The new type makes
    // a new checksum necessary.
    EXPECT_EQ(gesendet, (Bytes{0x43, 0x06, static_cast<uint8_t>(256 - (6 + 0xD3 + 0x11 + 0x22) % 256), 0xD3,
                               0x00, 0x11, 0x22}));
    EXPECT_EQ(v.Wiederholungen, 2);
    EXPECT_EQ(v.SatzSoll, 64);
    EXPECT_EQ(v.SatzZaehler, 7);
}

TEST_F(Anfragen, RepeatSendsTheSameBytesAgain)
{
    v.SendeDatensatz[5] = 3;
    ASSERT_TRUE(v.DatensatzTx(0, 5, Satztyp::Abgleich, Subcode::Bereichsabgleich));
    // Taking the bytes also empties the port's record, so the second call sees the repeat alone.
    const Bytes erst = u.port.abholen();
    EXPECT_TRUE(v.DatensatzWiederholen());
    EXPECT_EQ(u.port.abholen(), erst);
}

TEST_F(Anfragen, ARequestTooLongForTheSendBufferIsRefused)
{
    // L = 64 would need 65 bytes. L = 63, the top of the random test above, still goes out.
    EXPECT_FALSE(v.DatensatzTx(0, 64, Satztyp::TextSchreiben, 'K'));
    EXPECT_TRUE(u.port.abholen().empty());
}

TEST_F(Anfragen, AnswerChecksOnDirectReads)
{
    const Bytes gut = geraeteRahmen(0x83, 0x00, Bytes(12, 7));
    Bytes falsch = gut;
    falsch[6] ^= 0x01;
    struct Fall {
        const char* name;
        Bytes puffer; // what AntwortDatensatz holds
        int n;        // bytes read
        bool ok;
        const char* zeile; // nullptr: none
    };
    // The three-byte case has a matching length and a right sum (0x02 + 0xFE = 256), so it is
    // turned down for being too short.
    const Fall faelle[] = {
        {"nothing", {}, 0, false, "Keine Antwort vom Geraet"},
        {"three bytes", {0x47, 0x02, 0xFE}, 3, false, "3 Bytes empfangen - Fehler in Datensatz"},
        {"whole frame", gut, static_cast<int>(gut.size()), true, nullptr},
        {"bad checksum", falsch, static_cast<int>(falsch.size()), false,
         "17 Bytes empfangen - Fehler in Datensatz"},
        // The rest of the frame is still in the buffer from an earlier
        // answer, but only 9 bytes came this time.
        {"partial frame", gut, 9, false, "9 Bytes empfangen - Fehler in Datensatz"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        l.Protokoll.Clear();
        std::copy(f.puffer.begin(), f.puffer.end(), v.AntwortDatensatz.begin());
        EXPECT_EQ(v.AntwortPruefen(f.n), f.ok);
        if (f.zeile)
            EXPECT_EQ(u.protokoll(), std::vector<std::string>{f.zeile});
        else
            EXPECT_TRUE(u.protokoll().empty());
    }
}

TEST_F(Anfragen, AnswerLengthIsTakenOnce)
{
    v.AntwortDatensatz[1] = 20;
    // Hands out L and sets the length byte to 0, so that one answer is not taken for two.
    EXPECT_EQ(v.AntwortLaenge(), 20);
    EXPECT_EQ(v.AntwortLaenge(), 0);
    struct Fall {
        int n;
        bool ok;
        const char* zeile;
    };
    // Four bytes are the least that pass. Only the count is judged here: 4 and 80 pass with no
    // valid frame in the buffer.
    for (const Fall& f : {Fall{0, false, "Keine Antwort vom Geraet"},
                          Fall{1, false, "1 Bytes empfangen - Fehler in Datensatz"},
                          Fall{3, false, "3 Bytes empfangen - Fehler in Datensatz"}, Fall{4, true, nullptr},
                          Fall{80, true, nullptr}}) {
        l.Protokoll.Clear();
        EXPECT_EQ(v.AntwortVorhanden(f.n), f.ok) << f.n;
        EXPECT_EQ(u.protokoll(), f.zeile ? std::vector<std::string>{f.zeile} : std::vector<std::string>{})
            << f.n;
    }
}

} // namespace
