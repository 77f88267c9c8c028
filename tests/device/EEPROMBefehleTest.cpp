// Device texts, initialisation and calibration commands against the
// scriptable port, byte by byte, in virtual time.
#include "device/Antworten.h"
#include "support/Fakes.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace qxr;
using test::Bytes;
using test::geraeteRahmen;
using test::rechnerRahmen;
using test::text16;

namespace {

using Zeilen = std::vector<std::string>;

// Each test gets its own terminal with an open port. A test clicks a command, takes the bytes sent
// with abholen(), lets an answer in or lets virtual time pass, and then looks at the log
// (Protokoll), the device page (System) and the timers. abholen() also empties the port, so a
// later check sees just what was sent since.
struct EEPROM : ::testing::Test {
    test::TerminalUmgebung u;
    // Refers into u, so u has to be declared first: members are initialised in the order of their
    // declaration.
    Terminal& t = u.t();

    void SetUp() override { u.mitOffenemPort(); }

    // The answer comes 2 ms later, well inside the 333 ms a command waits before it repeats.
    void antwort(const Bytes& b)
    {
        u.uhr.advance(2);
        u.empfangen(b);
    }
    // Nothing more goes out, however long one waits.
    void stillBis(int ms = 2000)
    {
        // Three time-outs of 333 ms make 999 ms, so 2000 ms outlast the first try and both
        // repeats.
        u.uhr.advance(ms);
        EXPECT_TRUE(u.port.abholen().empty());
    }
};

// Commands ------------------------------------------------------------------

TEST_F(EEPROM, EveryCommandGoesOutAsItsRecordAndWaitsForItsAnswer)
{
    struct Fall {
        const char* name;
        void (Terminal::*handler)();
        Bytes anfrage;
    };
    // A record is mark, length, checksum, type and sub-code, then data. The length counts the
    // bytes after the mark, and the checksum brings their sum to a multiple of 256: 0x04 + 0xD2 +
    // 0xE1 + 0x49 = 0x200. The mark stays out of the sum, which is why rechnerRahmen can replace
    // it without a new checksum.
    const Fall faelle[] = {
        // Two written out by hand, the checksum included.
        {"Initialisierungsmodus ein", &Terminal::MenuItem_PrgEinClick, {0x43, 0x04, 0xD2, 0xE1, 0x49}},
        {"Bereichsabgleich 3", &Terminal::Bereichsabgleich3Click, {0x43, 0x05, 0xD1, 0xE5, 0x42, 0x03}},
        {"Initialisierungsmodus aus", &Terminal::MenuItem_PrgAusClick, rechnerRahmen(0xE1, 'R')},
        {"EEPROM-Initialisieren", &Terminal::MenuItem_EEInitClick, rechnerRahmen(0xE2, 'E')},
        {"Nullabgleich", &Terminal::NullabgleichClick, rechnerRahmen(0xE5, 'N')},
        {"Bereichsabgleich 1", &Terminal::Bereichsabgleich1Click, rechnerRahmen(0xE5, 'B', {1})},
        {"Bereichsabgleich 2", &Terminal::Bereichsabgleich2Click, rechnerRahmen(0xE5, 'B', {2})},
        {"Bereichsabgleich 4", &Terminal::Bereichsabgleich4Click, rechnerRahmen(0xE5, 'B', {4})},
        {"Abgleichdaten abspeichern", &Terminal::AbgleichdatenSpeichernClick, rechnerRahmen(0xE5, 'S')},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        t.Protokoll.Clear();
        // A leftover count is planted so that the check for 0 below shows the command itself
        // clears it.
        t.Verkehr.SatzSoll = 7;
        (t.*f.handler)();
        EXPECT_EQ(u.port.abholen(), f.anfrage);
        EXPECT_EQ(u.protokoll(), Zeilen{"Daten gesendet"});
        EXPECT_TRUE(t.Verkehr.AntwortHandler == EEPROMBefehle::kSchritt);
        EXPECT_TRUE(t.IdleTimer_EEPROM.enabled());
        EXPECT_EQ(t.IdleTimer_EEPROM.interval(), 333);
        EXPECT_TRUE(t.IdleTimer_Rx.enabled()) << "the receive loop runs";
        EXPECT_EQ(t.Verkehr.SatzSoll, 0) << "no answer count";
        EXPECT_EQ(t.Verkehr.Wiederholungen, 2);
        // The answer repeats type and sub-code, bytes 3 and 4 of the request. It stops the timer,
        // so the next row starts with no command waiting.
        antwort(geraeteRahmen(f.anfrage[3], f.anfrage[4]));
        EXPECT_FALSE(t.IdleTimer_EEPROM.enabled());
    }
}

TEST_F(EEPROM, WithoutAPortTheCommandsAreRefusedByTheRecordLayer)
{
    u.portWaehlen("OFFLINE");
    t.Protokoll.Clear();
    t.MenuItem_EEInitClick();
    EXPECT_EQ(u.protokoll(), Zeilen{"Port nicht geoeffnet !"});
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Port nicht geoeffnet!");
    EXPECT_FALSE(t.IdleTimer_EEPROM.enabled());
    // A refused command must not install its step, or the step could take answers meant for
    // another request.
    EXPECT_FALSE(t.Verkehr.AntwortHandler == EEPROMBefehle::kSchritt);
    EXPECT_TRUE(u.port.abholen().empty());
}

// Answers -------------------------------------------------------------------

// One answer and the line it adds to the 'Geraet' page: by the type of the
// request in the send buffer and the answer's sub-code (not its type).
struct Antwortfall {
    const char* name;
    std::function<void(Terminal&)> senden;
    Bytes antwort;
    std::optional<std::string> zeile;
};

std::vector<Antwortfall> antwortfaelle()
{
    // Both helpers turn a request into a callable for the table. The inner lambdas capture h and
    // code by value, because the outer call has long returned when they run.
    auto cmd = [](void (Terminal::*h)()) { return [h](Terminal& t) { (t.*h)(); }; };
    auto schreiben = [](uint8_t code) {
        return [code](Terminal& t) { t.EEPROM.EEStringWrite(code, "Maier", true); };
    };
    // The sub-code and data of the answer choose the text: a written 'K' answered with 'V' reports
    // the EEPROM version, and calibration 4 answered with data byte 200 reads "Bereichsabgleich
    // 200". The type of the request matters as well: the same 'E' adds nothing after E1 but a line
    // after E2. The last row is typed 0x83, which is no request of this table, and is still
    // accepted by its sub-code.
    return {
        {"E1 I", cmd(&Terminal::MenuItem_PrgEinClick), geraeteRahmen(0xE1, 'I'),
         "EEPROM-Initialisierungsmodus aktiviert!"},
        {"E1 R", cmd(&Terminal::MenuItem_PrgAusClick), geraeteRahmen(0xE1, 'R'),
         "EEPROM-Initialisierungsmodus zurueckgesetzt!"},
        {"E1 X", cmd(&Terminal::MenuItem_PrgEinClick), geraeteRahmen(0xE1, 'X'),
         "EEPROM-Initialisierungsmodus konnte nicht aktviert werden!"},
        {"E1 other", cmd(&Terminal::MenuItem_PrgEinClick), geraeteRahmen(0xE1, 'E'), std::nullopt},
        {"E2 E", cmd(&Terminal::MenuItem_EEInitClick), geraeteRahmen(0xE2, 'E'), "EEPROM-Initialisiert!"},
        {"E2 X", cmd(&Terminal::MenuItem_EEInitClick), geraeteRahmen(0xE2, 'X'), std::nullopt},
        {"E3 A", schreiben('A'), geraeteRahmen(0xE3, 'A'), "Anlage geschrieben"},
        {"E3 C", schreiben('C'), geraeteRahmen(0xE3, 'C'), "Kommission geschrieben"},
        {"E3 G", schreiben('G'), geraeteRahmen(0xE3, 'G'), "Geraetenummer geschrieben"},
        {"E3 K", schreiben('K'), geraeteRahmen(0xE3, 'K'), "Betreiber geschrieben"},
        {"E3 N", schreiben('N'), geraeteRahmen(0xE3, 'N'), "So-Nummer geschrieben"},
        {"E3 V", schreiben('K'), geraeteRahmen(0xE3, 'V'), "EEPROM-Version geschrieben"},
        {"E3 other", schreiben('K'), geraeteRahmen(0xE3, 'X'), " geschrieben"},
        {"E5 B", cmd(&Terminal::Bereichsabgleich3Click), geraeteRahmen(0xE5, 'B', {3}), "Bereichsabgleich 3"},
        {"E5 B 200", cmd(&Terminal::Bereichsabgleich4Click), geraeteRahmen(0xE5, 'B', {200}),
         "Bereichsabgleich 200"},
        {"E5 N", cmd(&Terminal::NullabgleichClick), geraeteRahmen(0xE5, 'N'), "Nullabgleich"},
        {"E5 S", cmd(&Terminal::AbgleichdatenSpeichernClick), geraeteRahmen(0xE5, 'S'),
         "Abgleichwerte abspeichern"},
        {"E5 X", cmd(&Terminal::NullabgleichClick), geraeteRahmen(0xE5, 'X'), std::nullopt},
        {"answer type not looked at", cmd(&Terminal::NullabgleichClick),
         geraeteRahmen(0x83, 'N', Bytes(40, 0)), "Nullabgleich"},
    };
}

TEST_F(EEPROM, EveryAnswerAddsItsLineToTheDevicePage)
{
    for (const Antwortfall& f : antwortfaelle()) {
        SCOPED_TRACE(f.name);
        // Set to another page first, so that page 6 below can only come from the answer; it is
        // expected even when no line is added.
        u.hauptfenster.seite = 1;
        t.System.Clear();
        t.Protokoll.Clear();
        f.senden(t);
        u.port.abholen();
        antwort(f.antwort);
        EXPECT_EQ(t.System.Lines(), f.zeile ? Zeilen{*f.zeile} : Zeilen{});
        EXPECT_EQ(u.hauptfenster.seite, 6);
        EXPECT_EQ(t.Verkehr.SatzZaehler, 1);
        EXPECT_FALSE(t.IdleTimer_EEPROM.enabled());
        EXPECT_EQ(u.meldungen.meldungen(), 0);
        stillBis();
        EXPECT_EQ(u.zeilenAnzahl("Abfrage wiederholt!"), 0);
        EXPECT_EQ(t.System.Count(), f.zeile ? 1 : 0);
    }
}

// A late answer typed as another request's (another command's, the
// identification's texts and status, the event log's) shows no result: a
// stale 'K' text answer would otherwise read "Betreiber geschrieben" for a
// text the device never confirmed. The command waits on for its own answer.
TEST_F(EEPROM, AnAnswerTypedForAnotherRequestIsPassedOver)
{
    t.EEPROM.EEStringWrite('A', "Maier", true);
    u.port.abholen();
    // The strangers arrive 100 ms into the wait. If one of them restarted or stopped the timer,
    // the repeat would not come at exactly 100 + 232 + 1 = 333 ms.
    u.uhr.advance(100);
    for (const Bytes& fremd : {geraeteRahmen(0xE4, 'K', text16("Stadtwerke Ulm")), geraeteRahmen(0xE5, 'N'),
                               geraeteRahmen(0x66, 0, Bytes(8, 0)),
                               geraeteRahmen(0xF1, 'A', text16("PRG01.72")), geraeteRahmen(0xD4, 0)})
        u.empfangen(fremd);
    EXPECT_EQ(t.System.Count(), 0);
    EXPECT_TRUE(t.IdleTimer_EEPROM.enabled());
    u.uhr.advance(232);
    EXPECT_TRUE(u.port.abholen().empty()) << "the time-out runs as it was";
    u.uhr.advance(1);
    EXPECT_EQ(u.port.abholen(), rechnerRahmen(0xE3, 'A', text16("Maier")));
    antwort(geraeteRahmen(0xE3, 'A'));
    EXPECT_EQ(t.System.Lines(), Zeilen{"Anlage geschrieben"});
}

TEST_F(EEPROM, AnAnswerToAnotherExchangesRequestIsNotShown)
{
    // A request that installs no step of its own, sent after the command
    // was answered, owns the line: its answer is not the command's.
    t.Geraetedaten[Geraetetexte::kGeraeteNr] = "11-04711        ";
    t.NullabgleichClick();
    antwort(geraeteRahmen(0xE5, 'N'));
    // Page and lines are reset after the command's own answer, so that any change from here on
    // comes from the foreign one.
    t.System.Clear();
    u.hauptfenster.seite = 1;
    ASSERT_TRUE(t.Verkehr.DatensatzTx(0, 4, Satztyp::TextLesen, 'G'));
    u.port.abholen();
    t.Protokoll.Clear();
    antwort(geraeteRahmen(0xE4, 'G', text16("99-99999")));
    stillBis();
    EXPECT_EQ(t.System.Count(), 0);
    EXPECT_EQ(t.Geraetedaten.GeraeteNr(), "11-04711        ");
    EXPECT_EQ(u.hauptfenster.caption, "qxr-Terminal");
    EXPECT_EQ(u.hauptfenster.seite, 1) << "no page switch";
    EXPECT_TRUE(u.protokoll().empty()) << "ends without a word";
}

// Missing answers -------------------------------------------------------------

TEST_F(EEPROM, AMissingAnswerIsAskedTwiceMoreThenTheCommandEndsSilently)
{
    t.MenuItem_EEInitClick();
    const Bytes e2 = u.port.abholen();
    ASSERT_EQ(e2, rechnerRahmen(0xE2, 'E'));
    t.Protokoll.Clear();
    u.hauptfenster.seite = 1;

    u.uhr.advance(332);
    EXPECT_TRUE(u.port.abholen().empty());
    u.uhr.advance(1);
    EXPECT_EQ(u.port.abholen(), e2);
    EXPECT_EQ(u.protokoll(), (Zeilen{"Keine Antwort vom Geraet", "Abfrage wiederholt!"}));
    EXPECT_EQ(u.hauptfenster.seite, 6);
    EXPECT_TRUE(t.Verkehr.AntwortHandler == EEPROMBefehle::kSchritt);
    u.uhr.advance(333);
    EXPECT_EQ(u.port.abholen(), e2);
    u.uhr.advance(333);
    // Three tries make three missing answers but just two repeats; the last time-out, at 999 ms,
    // ends the command.
    EXPECT_EQ(u.protokoll(),
              (Zeilen{"Keine Antwort vom Geraet", "Abfrage wiederholt!", "Keine Antwort vom Geraet",
                      "Abfrage wiederholt!", "Keine Antwort vom Geraet"}));
    EXPECT_FALSE(t.IdleTimer_EEPROM.enabled());
    EXPECT_EQ(t.Verkehr.SatzSoll, 0);
    EXPECT_EQ(u.meldungen.meldungen(), 0) << "no message window";
    EXPECT_EQ(t.System.Count(), 0);
    stillBis();
    EXPECT_EQ(u.protokoll().size(), 5u);

    // The step stays installed: a late answer is still shown.
    antwort(geraeteRahmen(0xE2, 'E'));
    EXPECT_EQ(t.System.Lines(), Zeilen{"EEPROM-Initialisiert!"});
}

TEST_F(EEPROM, AnAnswerToARetryIsShownOnce)
{
    t.Bereichsabgleich2Click();
    u.port.abholen();
    u.uhr.advance(333);
    // The repeat has to carry the data byte too; without the 2 the record would not say which
    // range is meant.
    ASSERT_EQ(u.port.abholen(), rechnerRahmen(0xE5, 'B', {2}));
    antwort(geraeteRahmen(0xE5, 'B', {2}));
    stillBis();
    EXPECT_EQ(t.System.Lines(), Zeilen{"Bereichsabgleich 2"});
}

TEST_F(EEPROM, AShortAnswerCountsAsNoneAndIsAskedAgainAtOnce)
{
    t.NullabgleichClick();
    u.port.abholen();
    t.Protokoll.Clear();
    // The checksum is right (0x03 + 0x18 + 0xE5 = 0x100), so what is missing is the sub-code. The
    // request goes out again without waiting for the 333 ms, as no time passes before the next
    // checks.
    antwort({0x47, 0x03, 0x18, 0xE5}); // L = 3
    EXPECT_EQ(u.protokoll(), (Zeilen{"3 Bytes empfangen - Fehler in Datensatz", "Abfrage wiederholt!"}));
    EXPECT_EQ(u.port.abholen(), rechnerRahmen(0xE5, 'N'));
    EXPECT_EQ(t.System.Count(), 0);
    antwort(geraeteRahmen(0xE5, 'N'));
    EXPECT_EQ(t.System.Lines(), Zeilen{"Nullabgleich"});
}

TEST_F(EEPROM, AShortFrameAfterTheAnswerRepeatsNoCommand)
{
    t.MenuItem_EEInitClick();
    antwort(geraeteRahmen(0xE2, 'E'));
    u.port.abholen();
    antwort({0x47, 0x03, 0x18, 0xE5});
    EXPECT_TRUE(u.port.abholen().empty()) << "the EEPROM is not initialised again";
    stillBis();
    EXPECT_EQ(t.System.Lines(), Zeilen{"EEPROM-Initialisiert!"});
}

TEST_F(EEPROM, ALaterRequestWinsAndItsTimeOutIsNotRepeatedHere)
{
    t.Bereichsabgleich1Click();
    u.uhr.advance(100);
    // A measurement request installs no step: the calibration's time-out
    // must not send it again as its own.
    t.Verkehr.SendeDatensatz[5] = Messanforderung::Einzeln;
    // The length passed is 5 instead of 4 because of the one data byte, which has to be in the
    // buffer at index 5 before the record is sent.
    ASSERT_TRUE(t.Verkehr.DatensatzTx(0, 5, Satztyp::Messdaten, 0x00));
    u.port.abholen();
    stillBis();

    // The identification installs its own step: it goes on undisturbed.
    t.NullabgleichClick();
    u.uhr.advance(10);
    // Sent 10 ms after the calibration, the identification times out at 343 ms, the calibration at
    // 333. The first time-out has to pass in silence, since the installed step is no longer the
    // command's.
    t.MenuItem_RdGerClick();
    u.port.abholen();
    t.Protokoll.Clear();
    u.uhr.advance(323); // the EEPROM step's time-out
    EXPECT_TRUE(u.port.abholen().empty());
    EXPECT_TRUE(u.protokoll().empty()) << "the answer missing is the identification's to report";
    u.uhr.advance(10); // the identification's own
    EXPECT_EQ(u.port.abholen(), rechnerRahmen(0xF0, 0x00));
    antwort(test::Antworten{}.f0());
    EXPECT_EQ(u.port.abholen(), rechnerRahmen(0xE4, 'G'));
    EXPECT_EQ(t.System.Count(), 2);
}

// Device texts ------------------------------------------------------------------

struct Texte : EEPROM {
    // Adds five known device texts, each padded to 16 characters, the form in which they are kept
    // and sent.
    void SetUp() override
    {
        EEPROM::SetUp();
        Geraetetexte& g = t.Geraetedaten;
        g[Geraetetexte::kBetreiber] = "Stadtwerke Ulm  ";
        g[Geraetetexte::kAnlage] = "Rathaus Aufz. A1";
        g[Geraetetexte::kKommission] = "K13-0427        ";
        g[Geraetetexte::kGeraeteNr] = "11-04711        ";
        // The explicit length 9 keeps the zero byte inside the text; a plain C string would end
        // there. Seven blanks fill it up to 16 like the other slots.
        g[Geraetetexte::kSoNummer] = std::string("SO \0 0  0", 9) + "       ";
    }
};

struct Textfall {
    const char* beschriftung;
    void (Terminal::*handler)();
    uint8_t code;
    Geraetetexte::Slot slot;
    const char* vorschlag;
    // Needed because the proposal for the extra number contains a zero byte, where strlen would
    // stop.
    size_t vorschlagLaenge;
};

// The proposal is the kept text without its blanks at the end: "Stadtwerke Ulm" has 14 of 16
// characters, while "Rathaus Aufz. A1" fills all 16 and loses nothing.
const Textfall kTextfaelle[] = {
    {"Betreiber:", &Terminal::MenuItem_WrBetrClick, 'K', Geraetetexte::kBetreiber, "Stadtwerke Ulm", 14},
    {"Anlage:", &Terminal::MenuItem_WrAnlNrClick, 'A', Geraetetexte::kAnlage, "Rathaus Aufz. A1", 16},
    {"Kommission:", &Terminal::MenuItem_WRKommClick, 'C', Geraetetexte::kKommission, "K13-0427", 8},
    {"Ger\xE4tenummer:", &Terminal::MenuItem_GerNrClick, 'G', Geraetetexte::kGeraeteNr, "11-04711", 8},
    {"Extranummer:", &Terminal::MenuItem_ExNrClick, 'N', Geraetetexte::kSoNummer, "SO \0 0  0", 9},
};

TEST_F(Texte, FiveCharactersGoOutWithElevenBlanksAndAreKeptAtOnce)
{
    for (const Textfall& f : kTextfaelle) {
        SCOPED_TRACE(f.beschriftung);
        u.texteingabe.anfragen.clear();
        u.texteingabe.tippt("Maier");
        (t.*f.handler)();
        ASSERT_EQ(u.texteingabe.anfragen.size(), 1u);
        EXPECT_EQ(u.texteingabe.anfragen[0].beschriftung, f.beschriftung);
        EXPECT_EQ(u.texteingabe.anfragen[0].vorschlag, std::string(f.vorschlag, f.vorschlagLaenge))
            << "without its trailing blanks";
        EXPECT_EQ(u.port.abholen(), rechnerRahmen(0xE3, f.code, text16("Maier")));
        // The text is stored once the request is out, not when the answer confirms it, so the
        // check comes before antwort().
        EXPECT_EQ(t.Geraetedaten[f.slot], "Maier           ") << "before the inverter answers";
        EXPECT_TRUE(t.IdleTimer_EEPROM.enabled());
        antwort(geraeteRahmen(0xE3, f.code));
    }
}

TEST_F(Texte, AnUnchangedEmptyOrCancelledTextSendsNothing)
{
    struct Fall {
        const char* name;
        std::function<void()> dialog;
    };
    const Fall faelle[] = {
        {"OK on the proposed text", [&] { u.texteingabe.bestaetigt(); }},
        {"OK on an emptied edit", [&] { u.texteingabe.tippt(""); }},
        {"cancelled after typing", [&] { u.texteingabe.bricht("Maier"); }},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        t.Protokoll.Clear();
        // Scripted before the click, because the handler opens the dialog and works with its
        // result before it returns.
        f.dialog();
        t.MenuItem_WrBetrClick();
        EXPECT_EQ(u.texteingabe.anfragen.back().vorschlag, "Stadtwerke Ulm");
        EXPECT_TRUE(u.port.abholen().empty());
        EXPECT_TRUE(u.protokoll().empty());
        EXPECT_EQ(t.Geraetedaten.Betreiber(), "Stadtwerke Ulm  ");
        EXPECT_FALSE(t.IdleTimer_EEPROM.enabled());
    }
}

TEST_F(Texte, ALongTextIsCutTo16AndItsBytesGoOutUnchanged)
{
    // 21 bytes, of which the first 16 reach to the end of the second word; " GmbH" is cut. The
    // control byte 0x07 and the umlauts beyond ASCII must pass without conversion.
    const std::string lang = "M\xFCller\x07&\xC4hnliche GmbH";
    u.texteingabe.tippt(lang);
    t.MenuItem_WRKommClick();
    const Bytes erwartet(lang.begin(), lang.begin() + 16);
    EXPECT_EQ(u.port.abholen(), rechnerRahmen(0xE3, 'C', erwartet));
    EXPECT_EQ(t.Geraetedaten.Kommission(), lang.substr(0, 16));
}

TEST_F(Texte, AWrittenTextStaysKeptWhenTheInverterNeverConfirmsIt)
{
    u.texteingabe.tippt("4711");
    t.MenuItem_GerNrClick();
    const Bytes e3 = rechnerRahmen(0xE3, 'G', text16("4711"));
    EXPECT_EQ(u.port.abholen(), e3);
    u.uhr.advance(2000); // two more tries, then the silent end
    EXPECT_EQ(u.port.abholen(), test::verketten({e3, e3}));
    EXPECT_FALSE(t.IdleTimer_EEPROM.enabled());
    EXPECT_EQ(t.Geraetedaten.GeraeteNr(), "4711            ");
    EXPECT_EQ(t.System.Count(), 0);
}

TEST_F(Texte, WithoutAPortNoDialogOpens)
{
    u.portWaehlen("OFFLINE");
    t.Protokoll.Clear();
    // A reply is scripted, but anfragen has to stay empty: the port is checked before the user is
    // asked to type.
    u.texteingabe.tippt("Maier");
    t.MenuItem_WrBetrClick();
    EXPECT_TRUE(u.texteingabe.anfragen.empty());
    EXPECT_EQ(u.protokoll(), Zeilen{"Port nicht geoeffnet !"});
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Port nicht geoeffnet!");
    EXPECT_EQ(t.Geraetedaten.Betreiber(), "Stadtwerke Ulm  ");
}

TEST_F(Texte, APortClosedWhileTheDialogIsOpenKeepsTheOldText)
{
    // Runs while the dialog is open and takes the port away after the first port check has passed.
    // A new text may therefore be kept only once its record went out, and here the old one has to
    // stay.
    u.texteingabe.waehrend = [&] { u.portWaehlen("OFFLINE"); };
    u.texteingabe.tippt("Maier");
    t.MenuItem_WrBetrClick();
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Port nicht geoeffnet!");
    EXPECT_TRUE(u.port.abholen().empty());
    EXPECT_EQ(t.Geraetedaten.Betreiber(), "Stadtwerke Ulm  ") << "the inverter never got the new one";
    EXPECT_FALSE(t.IdleTimer_EEPROM.enabled());
}

TEST(Texteingabe, WithoutADialogTheEntryCountsAsCancelled)
{
    test::TerminalUmgebung ohne;
    // Set before the port is opened, which is why the test does without the fixture, whose SetUp
    // opens the port. The fake dialog still exists but is not connected, so it must see no
    // request.
    ohne.umgebung.texteingabe = nullptr;
    ohne.mitOffenemPort();
    ohne.t().MenuItem_WrBetrClick();
    EXPECT_TRUE(ohne.port.abholen().empty());
    EXPECT_TRUE(ohne.texteingabe.anfragen.empty());
}

} // namespace
