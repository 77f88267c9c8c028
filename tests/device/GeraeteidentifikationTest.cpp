/*
 * Plays a device's answers by hand, frame by frame, against the identification chain and checks
 * what the chain sends, shows and stores. The fixture keeps the dialogue as pairs of request and
 * answer; durchlaufen() starts it from the menu and can stop after a number of steps, leaving the
 * next request on the fake port and the chain waiting. From there a test sends a foreign, short or
 * late answer, or moves the virtual clock into the time-out. The outcome is read from the page,
 * the stored texts, the protocol and the time-out timer. The derived fixture uses an older program
 * version, for which the chain ends with a measurement record instead of the status.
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

// The first line is there before any answer, and each of the first nine answers adds one. After n
// of these steps the page therefore has n + 1 lines; the tenth answer, the status, adds none.
const Zeilen kZehnZeilen = {
    "Bedienprogramm-Version: V01.26", "Geraetetyp: QXR-4011",         "Geraete-Nr: 11-04711        ",
    "Prg-Vers. : V12:01.72:03",       "DSP-Vers. : DQX:02.15:7",      "EE-Version: V03:01.20:07",
    "So-Nummer : SO-0000         ",   "Betreiber : Stadtwerke Ulm  ", "Anlage    : Rathaus Aufz. A1",
    "Kommission: K13-0427        ",
};

// A measurement record with byte 14 (high byte of the Err/Stat word) given.
Bytes messwert(uint8_t byte14)
{
    Bytes daten(60, 0);
    // Byte numbers count from the start of the frame, whose head takes bytes 0 to 4, so byte 14 is
    // data byte 9.
    daten[14 - 5] = byte14;
    return geraeteRahmen(Satztyp::Messwert, 0x00, daten);
}

struct Identifikation : ::testing::Test {
    test::TerminalUmgebung u;
    // Bound to the object inside u, so u must stay declared before it.
    Terminal& t = u.t();
    test::Antworten geraet;

    void SetUp() override { u.mitOffenemPort(); }

    struct Schritt {
        Bytes anfrage;
        Bytes antwort;
    };
    // Built anew on each call from the current values in geraet, so a test changes those before it
    // calls durchlaufen(). The order is the one in which the chain asks.
    std::vector<Schritt> kette() const
    {
        return {
            {rechnerRahmen(0xF0, 0x00), geraet.f0()},
            {rechnerRahmen(0xE4, 'G'), geraet.e4('G', geraet.nummer)},
            {rechnerRahmen(0xF1, 0x20), geraet.f1()},
            {rechnerRahmen(0xF2, 0x20), geraet.f2()},
            {rechnerRahmen(0xE4, 'V'), geraet.e4('V', geraet.ee)},
            {rechnerRahmen(0xE4, 'N'), geraet.e4('N', geraet.so)},
            {rechnerRahmen(0xE4, 'K'), geraet.e4('K', geraet.betreiber)},
            {rechnerRahmen(0xE4, 'A'), geraet.e4('A', geraet.anlage)},
            {rechnerRahmen(0xE4, 'C'), geraet.e4('C', geraet.kommission)},
            {rechnerRahmen(0x65, 0x00), geraet.status()},
        };
    }

    // Runs the chain from the menu, checking each request before answering.
    void durchlaufen(size_t schritte = 10)
    {
        t.MenuItem_RdGerClick();
        const auto k = kette();
        for (size_t i = 0; i < schritte; ++i) {
            // Fetching empties the port, so the comparison also shows that nothing else was sent.
            // A request left over from before would fail step 0; a test that starts again has to
            // fetch it first.
            ASSERT_EQ(u.port.abholen(), k[i].anfrage) << "request " << i;
            u.uhr.advance(2);
            u.empfangen(k[i].antwort);
        }
    }
};

TEST_F(Identifikation, ADeviceThatAnswersEverythingFillsPageAndTexts)
{
    durchlaufen();
    EXPECT_EQ(t.System.Lines(), kZehnZeilen);
    const Geraetetexte& g = t.Geraetedaten;
    EXPECT_EQ(g.GeraeteTyp(), "QXR-4011 11kW   ");
    EXPECT_EQ(g.GeraeteNr(), "11-04711        ");
    EXPECT_EQ(g.PrgVersion(), "V12:01.72:03");
    EXPECT_EQ(g.EEVersion(), std::string(geraet.ee.begin(), geraet.ee.end()));
    EXPECT_EQ(g.SoNummer(), "SO-0000         ");
    EXPECT_EQ(g.Betreiber(), "Stadtwerke Ulm  ");
    EXPECT_EQ(g.Anlage(), "Rathaus Aufz. A1");
    EXPECT_EQ(g.Kommission(), "K13-0427        ");
    EXPECT_TRUE(u.hauptfenster.menuInit);
    EXPECT_EQ(u.hauptfenster.seitenwechsel, std::vector<int>{6});
    // One for each request of the chain, so none was repeated.
    EXPECT_EQ(u.zeilenAnzahl("Daten gesendet"), 10);
    EXPECT_EQ(u.meldungen.meldungen(), 0);

    // The chain is over: no time-out step, nothing more sent.
    EXPECT_FALSE(t.IdleTimer_System.enabled());
    u.uhr.advance(2000);
    EXPECT_TRUE(u.port.abholen().empty());
    EXPECT_EQ(u.zeilenAnzahl("Keine Antwort vom Geraet"), 0);
}

TEST_F(Identifikation, OnlyByte8Equal9EnablesTheInitialisationMenu)
{
    // 0x19 and 0x89 contain the bits of 9 plus one more, and 8 has just one of its two bits. A bit
    // test instead of a comparison of the whole byte would let some of them through.
    for (uint8_t b : {uint8_t{9}, uint8_t{0}, uint8_t{8}, uint8_t{0x19}, uint8_t{0x89}}) {
        // Reset on each pass, or the first value's result would still stand for the next ones.
        u.hauptfenster.menuInit = false;
        geraet.initByte = b;
        durchlaufen();
        EXPECT_EQ(u.hauptfenster.menuInit, b == 9) << int(b);
        EXPECT_EQ(t.System.Count(), 10);
    }
}

TEST_F(Identifikation, ControlBytesAndHighBytesShowAsBlanksButAreKept)
{
    geraet.typ = {'Q', 0x00, 'R', 0xC4, 0x80, 0x7F, 0x1F, 'z', 0xFF, 0x01, 'x', 'x', 'x', 'x', 'x', 'x'};
    geraet.betreiber = {'M',  0xFC, 'l',  'l',  'e',  'r', 0x0D, 0x0A,
                        0x09, ' ',  0x81, 0xA0, 0x20, 'G', 'm',  0xDF};
    durchlaufen();
    // The type line shows the first 8 of 16 bytes. 0x00, 0xC4 and 0x1F turn into blanks, while
    // 0x80 and 0x7F stay; in the operator text below, 0x81 is already a blank.
    EXPECT_EQ(t.System.Zeile(1), "Geraetetyp: Q R \x80\x7F z");
    EXPECT_EQ(t.System.Zeile(7), "Betreiber : M ller       Gm ");
    // Built from a range because the text contains a zero byte, at which a C string would end.
    EXPECT_EQ(t.Geraetedaten.GeraeteTyp(), std::string(geraet.typ.begin(), geraet.typ.end()));
    EXPECT_EQ(t.Geraetedaten.Betreiber(), std::string(geraet.betreiber.begin(), geraet.betreiber.end()));
}

TEST_F(Identifikation, ATextOfAnUnexpectedKindIsShownWithoutPrefixAndEndsTheChain)
{
    durchlaufen(1);
    ASSERT_EQ(u.port.abholen(), rechnerRahmen(0xE4, 'G'));
    Bytes text = text16("Extra-Text 12345");
    text[3] = 0x07;
    // The record type is the one awaited, but the letter belongs to no step of the chain. That
    // ends the chain, whereas the letter of another step, such as 'G' while 'V' is awaited, is
    // passed over.
    u.empfangen(geraet.e4('Z', text));
    EXPECT_EQ(t.System.Lines(), (Zeilen{kZehnZeilen[0], kZehnZeilen[1], "Ext a-Text 12345"}));
    EXPECT_TRUE(t.Geraetedaten.GeraeteNr().empty());
    EXPECT_FALSE(t.IdleTimer_System.enabled());
    u.uhr.advance(2000);
    EXPECT_TRUE(u.port.abholen().empty());
}

// Another request's late answer, or a late copy of an earlier step's,
// answers nothing the chain asked: it neither ends the chain nor moves it
// on. The chain waits on for its own answer, its time-out running as it was.
TEST_F(Identifikation, AnAnswerToAnotherRequestIsPassedOver)
{
    durchlaufen(3);
    ASSERT_EQ(u.port.abholen(), rechnerRahmen(0xF2, 0x20));
    u.uhr.advance(100);
    // Three foreign frames at 100 ms: another record type, a copy of the previous answer and a
    // text from an earlier step. Had one of them restarted the time-out, the repeat would not come
    // at 100 + 232 + 1 = 333 ms.
    u.empfangen(geraeteRahmen(Satztyp::ParameterLesen, 0x00, Bytes(40, 0x33)));
    u.empfangen(geraet.f1());
    u.empfangen(geraet.e4('G', geraet.nummer));
    EXPECT_EQ(t.System.Count(), 4);
    EXPECT_TRUE(u.port.abholen().empty());
    u.uhr.advance(232);
    EXPECT_TRUE(u.port.abholen().empty());
    u.uhr.advance(1);
    EXPECT_EQ(u.port.abholen(), rechnerRahmen(0xF2, 0x20)) << "333 ms after the request";

    const auto k = kette();
    u.empfangen(k[3].antwort);
    ASSERT_EQ(u.port.abholen(), k[4].anfrage);
    // Asked for the EEPROM version, the device number comes again.
    u.empfangen(geraet.e4('G', geraet.nummer));
    EXPECT_TRUE(u.port.abholen().empty());
    for (size_t i = 4; i < k.size(); ++i) {
        // The request of step 4 was already fetched above, so the port is empty on the first pass.
        if (i > 4) {
            ASSERT_EQ(u.port.abholen(), k[i].anfrage) << i;
        }
        u.empfangen(k[i].antwort);
    }
    EXPECT_EQ(t.System.Lines(), kZehnZeilen);
    EXPECT_TRUE(u.hauptfenster.menuInit);
}

TEST_F(Identifikation, ReadingAgainWhileTheChainRunsStartsOverAtTheDeviceType)
{
    durchlaufen(4); // waits for the EEPROM version
    // The fetch matters beyond the check: left on the port, this request would be mixed with the
    // first one of the new run.
    ASSERT_EQ(u.port.abholen(), rechnerRahmen(0xE4, 'V'));
    ASSERT_EQ(t.System.Count(), 5);

    durchlaufen();
    EXPECT_EQ(t.System.Lines(), kZehnZeilen);
    EXPECT_TRUE(u.hauptfenster.menuInit);
}

TEST_F(Identifikation, AMissingAnswerIsAskedTwiceMoreThenTheChainEndsSilently)
{
    durchlaufen(2);
    t.Protokoll.Clear();
    const Bytes f1 = rechnerRahmen(0xF1, 0x20);
    ASSERT_EQ(u.port.abholen(), f1);

    u.uhr.advance(332);
    EXPECT_TRUE(u.protokoll().empty());
    u.uhr.advance(1);
    EXPECT_EQ(u.protokoll(), (Zeilen{"Keine Antwort vom Geraet", "Abfrage wiederholt!"}));
    EXPECT_EQ(u.port.abholen(), f1);
    u.uhr.advance(333);
    EXPECT_EQ(u.port.abholen(), f1);
    // The third time-out, at 999 ms, gives up instead of sending again. That makes three "Keine
    // Antwort" lines but two repeats.
    u.uhr.advance(333);
    EXPECT_EQ(u.protokoll(),
              (Zeilen{"Keine Antwort vom Geraet", "Abfrage wiederholt!", "Keine Antwort vom Geraet",
                      "Abfrage wiederholt!", "Keine Antwort vom Geraet"}));
    EXPECT_TRUE(u.port.abholen().empty());
    EXPECT_FALSE(t.IdleTimer_System.enabled());
    EXPECT_EQ(t.Verkehr.SatzSoll, 0);
    EXPECT_EQ(u.meldungen.meldungen(), 0) << "no message window";
    EXPECT_EQ(t.System.Count(), 3) << "the lines so far remain";
    // The text came from an answer before the gap; giving up does not clear what was already read.
    EXPECT_EQ(t.Geraetedaten.GeraeteNr(), "11-04711        ");

    u.uhr.advance(2000);
    EXPECT_EQ(u.protokoll().size(), 5u);
}

TEST_F(Identifikation, ARequestThatTakesOverIsNeverRepeatedByTheChainsTimeOut)
{
    // The chain waits for its program version; a calibration takes the line.
    durchlaufen(2);
    u.port.abholen();
    t.NullabgleichClick();
    const Bytes nullabgleich = rechnerRahmen(Satztyp::Abgleich, 'N');
    ASSERT_EQ(u.port.abholen(), nullabgleich);
    // With the calibration answered, a frame sent in the next 2000 ms could come just from the
    // chain's own time-out, which would have been due at 333 ms.
    u.empfangen(geraeteRahmen(Satztyp::Abgleich, 'N', {}));
    t.Protokoll.Clear();
    t.System.Clear();

    u.uhr.advance(2000);
    EXPECT_TRUE(u.port.abholen().empty()) << "the calibration must not run again";
    EXPECT_EQ(u.zeilenAnzahl("Abfrage wiederholt!"), 0);
    EXPECT_EQ(u.zeilenAnzahl("Keine Antwort vom Geraet"), 0);
    EXPECT_FALSE(t.IdleTimer_System.enabled());
}

TEST_F(Identifikation, AnAnswerThatArrivesOnRetryContinuesTheChain)
{
    durchlaufen(2);
    u.port.abholen();
    u.uhr.advance(333);
    ASSERT_EQ(u.port.abholen(), rechnerRahmen(0xF1, 0x20));
    u.empfangen(geraet.f1());
    EXPECT_EQ(u.port.abholen(), rechnerRahmen(0xF2, 0x20));
    EXPECT_EQ(t.System.Zeile(3), kZehnZeilen[3]);
}

TEST_F(Identifikation, AShortAnswerCountsAsNoneAndIsAskedAgainAtOnce)
{
    durchlaufen(1);
    u.port.abholen();
    t.Protokoll.Clear();
    // The length counts the bytes after the first, so this frame stops at its type and lacks the
    // letter that names the text. The repeat follows with the clock standing still.
    u.empfangen({0x47, 0x03, 0x19, 0xE4}); // L = 3
    EXPECT_EQ(u.protokoll().front(), "3 Bytes empfangen - Fehler in Datensatz");
    EXPECT_EQ(u.protokoll().back(), "Abfrage wiederholt!");
    EXPECT_EQ(u.port.abholen(), rechnerRahmen(0xE4, 'G'));
    EXPECT_EQ(t.System.Count(), 2);
}

TEST_F(Identifikation, AShortTextKeepsOnlyTheBytesItCarried)
{
    durchlaufen(1);
    u.empfangen(geraet.e4('G', {'4', '7', '1', '1'}));
    EXPECT_EQ(t.Geraetedaten.GeraeteNr(), "4711") << "not the rest of the device type answer before it";
    // The stored text keeps its 4 characters, while the page line is filled up to 16.
    EXPECT_EQ(t.System.Zeile(2), "Geraete-Nr: 4711            ");
}

TEST_F(Identifikation, WithoutAPortNothingStarts)
{
    u.portWaehlen("OFFLINE");
    t.Protokoll.Clear();
    t.MenuItem_RdGerClick();
    EXPECT_EQ(u.protokoll(), Zeilen{"Port nicht geoeffnet !"});
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Port nicht geoeffnet!");
    EXPECT_FALSE(t.IdleTimer_System.enabled());
}

// The same device with program version 01.66 instead of 01.72. The last pair of kette() does not
// apply to it, so its tests run 9 steps and handle the tenth request themselves.
struct AlteVersion : Identifikation {
    void SetUp() override
    {
        Identifikation::SetUp();
        geraet.prg = {0x12, 0x01, 0x66, 0x03};
    }
};

TEST_F(AlteVersion, IsAskedForAMeasurementRecordWhoseByte14DecidesTheMenu)
{
    const Bytes anfrage = rechnerRahmen(Satztyp::Messdaten, 0x00, {0x01});
    // 0x91 is 0x11 with the top bit set and 0x10 lacks the lowest one, so the whole byte has to
    // match.
    for (uint8_t b : {uint8_t{0x11}, uint8_t{0x10}, uint8_t{0x00}, uint8_t{0x91}}) {
        u.hauptfenster.menuInit = false;
        durchlaufen(9);
        ASSERT_EQ(u.port.abholen(), anfrage);
        const uint16_t vorher = t.Aufzeichnung.MesswertAnzahl;
        u.empfangen(messwert(b));
        EXPECT_EQ(u.hauptfenster.menuInit, b == 0x11) << int(b);
        EXPECT_FALSE(t.IdleTimer_System.enabled()) << "the record ended the chain";
        EXPECT_EQ(t.Aufzeichnung.MesswertAnzahl, vorher + 1)
            << "the record also goes to the measurement intake";
        // The counter is the index of the newest record. Data byte 9 is the second byte of word 4
        // and, with the low byte first, its high half.
        EXPECT_EQ(t.Aufzeichnung.MesswertPuffer[t.Aufzeichnung.MesswertAnzahl][4] >> 8, b);
        EXPECT_EQ(t.System.Count(), 10);
    }
}

TEST_F(AlteVersion, TheRecordOnRetryCountsToo)
{
    durchlaufen(9);
    u.port.abholen();
    u.uhr.advance(333);
    ASSERT_EQ(u.port.abholen(), rechnerRahmen(Satztyp::Messdaten, 0x00, {0x01}));
    u.empfangen(messwert(0x11));
    EXPECT_TRUE(u.hauptfenster.menuInit);
}

TEST_F(AlteVersion, AMeasurementRecordIsNoAnswerToAnyOtherStep)
{
    durchlaufen(2); // waits for the program version
    u.port.abholen();
    u.empfangen(messwert(0x11));
    EXPECT_FALSE(u.hauptfenster.menuInit);
    EXPECT_TRUE(t.IdleTimer_System.enabled()) << "still waiting";
    EXPECT_TRUE(u.port.abholen().empty());

    // Nor once another request has replaced the status request.
    u.uhr.advance(1000);
    u.port.abholen();
    durchlaufen(9);
    u.port.abholen();
    // This request has the same record type as the chain's last one, so the type of the record
    // alone must not be taken as the chain's answer.
    t.Verkehr.SendeDatensatz[5] = Messanforderung::Dauernd;
    ASSERT_TRUE(t.Verkehr.DatensatzTx(0, 5, Satztyp::Messdaten, 0x00));
    u.empfangen(messwert(0x11));
    EXPECT_FALSE(u.hauptfenster.menuInit);
}

} // namespace
