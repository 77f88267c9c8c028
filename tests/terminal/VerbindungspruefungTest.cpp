/*
 * Checks what follows the choice of a port, on a fake port and a clock that moves only when a test
 * advances it. Choosing COM1 sends a read of parameter 0, and the answer is judged when 333 ms
 * have passed. A good answer leads to a request for the device number if one is held, otherwise
 * straight to the full identification. The number's answer then decides between a status request
 * and the identification. Each test puts bytes into the port, advances the clock, and compares
 * what was sent, logged and shown.
 */
#include "device/Antworten.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

using namespace qxr;
using test::Bytes;
using test::geraeteRahmen;
using test::rechnerRahmen;
using test::text16;

namespace {

using Zeilen = std::vector<std::string>;

// The same bytes as the first request of a full parameter read, so a test in which both run can
// tell them apart only by how many copies were sent.
const Bytes kVerbindungsanfrage = rechnerRahmen(Satztyp::ParameterLesen, 0x00, {0x00, 0x00});
const Bytes kNummernanfrage = rechnerRahmen(Satztyp::TextLesen, 'G');
// Parameter record 0 as the device answers it; only its checksum counts.
const Bytes kParameter0 = geraeteRahmen(0x83, 0x00, Bytes(40, 0x21));

// u is declared before t because t refers to the terminal that u holds.
struct Verbindung : ::testing::Test {
    test::TerminalUmgebung u;
    Terminal& t = u.t();

    void SetUp() override
    {
        t.FormCreate();
        // Clearing the log here lets the tests compare it as a whole, starting with "COM1
        // geoeffnet".
        t.Protokoll.Clear();
    }
    // Chooses COM1 and takes the first request out of the port, so that a later abholen() sees
    // only what was sent afterwards. A failed ASSERT leaves this helper only, not the calling
    // test.
    void waehlen()
    {
        ASSERT_TRUE(u.portWaehlen("COM1"));
        ASSERT_EQ(u.port.abholen(), kVerbindungsanfrage);
    }
    // A device whose identification is held.
    void bekannt(const std::string& nummer, const std::string& prgVersion = "V12:01.72:03")
    {
        t.Geraetedaten[Geraetetexte::kGeraeteNr] = nummer;
        t.Geraetedaten[Geraetetexte::kPrgVersion] = prgVersion;
    }
};

// Requests go out at 0, 333 and 666 ms, and the check gives up at 999 ms. Stepping 332 ms and then
// 1 ms pins each time-out to the millisecond.
TEST_F(Verbindung, NoDeviceThreeRequestsThenNoAnswerAfterAboutOneSecond)
{
    waehlen();
    EXPECT_EQ(u.protokoll(), (Zeilen{"COM1 geoeffnet", "Daten gesendet", "Anfrage an qxr"}));
    EXPECT_FALSE(t.IdleTimer_Rx.enabled()) << "the check reads straight from the port";

    for (int versuch = 1; versuch <= 2; ++versuch) {
        u.uhr.advance(332);
        EXPECT_TRUE(u.port.abholen().empty());
        u.uhr.advance(1);
        EXPECT_EQ(u.port.abholen(), kVerbindungsanfrage) << "retry " << versuch;
    }
    u.uhr.advance(332);
    EXPECT_EQ(u.meldungen.meldungen(), 0);
    u.uhr.advance(1); // 999 ms after the choice
    EXPECT_EQ(u.protokoll(), (Zeilen{"COM1 geoeffnet", "Daten gesendet", "Anfrage an qxr",
                                     "Keine Antwort vom Geraet", "Keine Antwort vom Geraet",
                                     "Keine Antwort vom Geraet", "Keine Antwort vom Umrichter"}));
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Keine Antwort vom Umrichter");
    EXPECT_TRUE(t.Port.PortOffen) << "the port stays open";

    // Neither a fourth request nor a second message may come after the check has given up.
    u.uhr.advance(5000);
    EXPECT_TRUE(u.port.abholen().empty());
    EXPECT_EQ(u.meldungen.meldungen(), 1);
}

TEST_F(Verbindung, ARequestThatTakesOverEndsTheCheckWithoutAWord)
{
    // The technician reads the parameters before the check has its answer.
    waehlen();
    t.MenuItem_ParRxAlClick();
    // Equal to the check's own request: if the check also repeated, two copies would be waiting
    // after the time-out instead of one.
    const Bytes erste = rechnerRahmen(Satztyp::ParameterLesen, 0x00, {0x00, 0x00});
    ASSERT_EQ(u.port.abholen(), erste);
    // From here on the log counts only the read's attempts, which is why exactly three lines are
    // expected below.
    t.Protokoll.Clear();

    u.uhr.advance(334); // the check's time-out and the read's own
    // Only the read repeats its request; the check neither reads the port
    // nor repeats, and it reports nothing.
    EXPECT_EQ(u.port.abholen(), erste);
    EXPECT_TRUE(t.Verkehr.AntwortHandler == "IdleTimer_ParameterRxTimer");
    u.uhr.advance(2000);
    EXPECT_EQ(u.zeilenAnzahl("Keine Antwort vom Umrichter"), 0);
    EXPECT_EQ(u.zeilenAnzahl("Keine Antwort vom Geraet"), 3) << "the read's three attempts only";
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Keine Antwort vom Umrichter") << "the read's own message";
    EXPECT_EQ(u.meldungen.meldungen(), 1);
}

// With no device number held there is nothing to compare, so the number request is skipped. The
// second "Daten gesendet" in the log belongs to the identification request.
TEST_F(Verbindung, FirstConnectionReadsTheWholeIdentification)
{
    waehlen();
    u.port.empfangen(kParameter0);
    u.uhr.advance(333);
    EXPECT_EQ(u.protokoll(), (Zeilen{"COM1 geoeffnet", "Daten gesendet", "Anfrage an qxr", "qxr-Antwort OK",
                                     "Daten gesendet"}));
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Info: Verbindung OK");
    EXPECT_EQ(u.port.abholen(), rechnerRahmen(Satztyp::GeraeteTyp, 0x00));
    EXPECT_TRUE(t.Verkehr.AntwortHandler == "IdleTimer_SystemTimer");
    EXPECT_TRUE(t.IdleTimer_Rx.enabled());
    EXPECT_TRUE(t.IdleTimer_System.enabled());
}

// The held number must match the answer in every byte, trailing blanks included: "11-04711"
// without its eight blanks counts as another device. On a match, the held program version picks
// the form of the status request. The last case compares four bytes that are not text, so neither
// the length of 16 nor the sign of a char may matter.
TEST_F(Verbindung, AHeldDeviceNumberDecidesBetweenStatusAndIdentification)
{
    struct Fall {
        const char* name;
        std::string gehalten;
        std::string prgVersion;
        Bytes antwortNummer;
        Bytes folge;
    };
    const Bytes status = rechnerRahmen(Satztyp::StatusAnfrage, 0x00);
    const Bytes altStatus = rechnerRahmen(Satztyp::Messdaten, 0x00, {0x01});
    const Bytes identifikation = rechnerRahmen(Satztyp::GeraeteTyp, 0x00);
    const Fall faelle[] = {
        {"same device", "11-04711        ", "V12:01.72:03", text16("11-04711"), status},
        {"same older device", "11-04711        ", "PRG01.66", text16("11-04711"), altStatus},
        {"another device", "11-04711        ", "V12:01.72:03", text16("11-04712"), identifikation},
        {"the same number with other bytes after it", "11-04711", "V12:01.72:03", text16("11-04711"),
         identifikation},
        {"bytes above 0x80 compare unchanged", "\xC4\x01-1", "V12:01.72:03", {0xC4, 0x01, '-', '1'}, status},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        t.FormCreate();
        // Drops what the previous case left in the output, since waehlen() accepts nothing but the
        // connection request.
        u.port.abholen();
        bekannt(f.gehalten, f.prgVersion);
        waehlen();
        u.port.empfangen(kParameter0);
        u.uhr.advance(333);
        EXPECT_EQ(u.meldungen.letzteMeldung(), "Info: Verbindung OK");
        ASSERT_EQ(u.port.abholen(), kNummernanfrage);
        u.port.empfangen(geraeteRahmen(Satztyp::TextLesen, 'G', f.antwortNummer));
        // The number's answer is already waiting, yet nothing is sent until the full 333 ms are
        // over.
        u.uhr.advance(332);
        EXPECT_TRUE(u.port.abholen().empty());
        u.uhr.advance(1);
        EXPECT_EQ(u.port.abholen(), f.folge);
        EXPECT_TRUE(t.Verkehr.AntwortHandler == "IdleTimer_SystemTimer");
    }
}

// A damaged answer uses up an attempt just as silence does. The flipped bit spoils the first and
// the fragment the second, so the good answer meets the third and last request.
TEST_F(Verbindung, ABrokenAnswerIsAskedForAgain)
{
    waehlen();
    Bytes kaputt = kParameter0;
    // Changes the content but not the length, so the log still names the full number of bytes.
    kaputt[7] ^= 0x01;
    u.port.empfangen(kaputt);
    u.uhr.advance(333);
    EXPECT_EQ(u.protokoll().back(), std::to_string(kaputt.size()) + " Bytes empfangen - Fehler in Datensatz");
    EXPECT_EQ(u.port.abholen(), kVerbindungsanfrage);

    u.port.empfangen({0x47, 0x04, 0x00});
    u.uhr.advance(333);
    EXPECT_EQ(u.protokoll().back(), "3 Bytes empfangen - Fehler in Datensatz");
    EXPECT_EQ(u.port.abholen(), kVerbindungsanfrage);

    u.port.empfangen(kParameter0);
    u.uhr.advance(333);
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Info: Verbindung OK");
}

// The connection itself was already confirmed, so a missing number brings a log line but no error
// message, and no status or identification request follows.
TEST_F(Verbindung, AMissingOrForeignDeviceNumberAnswerEndsTheCheckSilently)
{
    bekannt("11-04711        ");
    waehlen();
    u.port.empfangen(kParameter0);
    u.uhr.advance(333);
    ASSERT_EQ(u.port.abholen(), kNummernanfrage);
    u.uhr.advance(333);
    EXPECT_EQ(u.port.abholen(), kNummernanfrage);
    u.uhr.advance(333);
    EXPECT_EQ(u.port.abholen(), kNummernanfrage);
    // Keeps only what the third time-out adds: one line, without "Keine Antwort vom Umrichter".
    t.Protokoll.Clear();
    u.uhr.advance(333);
    EXPECT_EQ(u.protokoll(), Zeilen{"Keine Antwort vom Geraet"});
    EXPECT_EQ(u.meldungen.meldungen(), 1) << "only \"Verbindung OK\"";
    u.uhr.advance(2000);
    EXPECT_TRUE(u.port.abholen().empty());

    // An answer of another kind: nothing follows either.
    u.portWaehlen("OFFLINE");
    waehlen();
    u.port.empfangen(kParameter0);
    u.uhr.advance(333);
    ASSERT_EQ(u.port.abholen(), kNummernanfrage);
    // The text is the held number, but it comes under 'K' instead of 'G', so it must not count as
    // the answer.
    u.port.empfangen(geraeteRahmen(Satztyp::TextLesen, 'K', text16("11-04711")));
    u.uhr.advance(2000);
    EXPECT_TRUE(u.port.abholen().empty());
    EXPECT_FALSE(t.IdleTimer_System.enabled());
}

// The answer arrives after the check gave up at 999 ms and stays in the input. The next request
// must empty the input before it waits, or the old parameter record would be judged as its answer.
TEST_F(Verbindung, ALateAnswerIsDiscardedByTheNextRequest)
{
    waehlen();
    u.uhr.advance(999);
    ASSERT_EQ(u.meldungen.letzteMeldung(), "Fehler: Keine Antwort vom Umrichter");
    u.port.empfangen(kParameter0);
    u.port.abholen();
    t.MenuItem_RdGerClick();
    EXPECT_EQ(u.port.abholen(), rechnerRahmen(Satztyp::GeraeteTyp, 0x00));
    EXPECT_TRUE(u.port.eingang.empty());
    u.uhr.advance(333);
    EXPECT_EQ(u.protokoll().back(), "Abfrage wiederholt!") << "the late answer did not pass for one";
}

} // namespace
