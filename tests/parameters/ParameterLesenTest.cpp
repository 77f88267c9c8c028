// Reading the parameter set against a scripted port: every request and
// answer at the byte level, in virtual time.
#include "link/Rahmen.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace qxr;

namespace {

using Bytes = std::vector<uint8_t>;

struct Beschreibung {
    uint16_t attribut;
    uint16_t wert;
    uint16_t minimal;
    uint16_t maximal;
    uint16_t vorgabe;
    std::string einheit; // 6 bytes
    std::string name;    // 16 bytes
};

void wortAnhaengen(Bytes& b, uint16_t w)
{
    b.push_back(static_cast<uint8_t>(w & 0xFF));
    b.push_back(static_cast<uint8_t>(w >> 8));
}

// An answer as the inverter lays it out: 45 bytes, L = 44.
Bytes antwort(uint16_t nummer, const Beschreibung& p)
{
    Bytes d;
    wortAnhaengen(d, nummer);
    wortAnhaengen(d, p.attribut);
    wortAnhaengen(d, p.wert);
    wortAnhaengen(d, 0);
    d.insert(d.end(), p.einheit.begin(), p.einheit.end());
    wortAnhaengen(d, p.minimal);
    wortAnhaengen(d, p.maximal);
    wortAnhaengen(d, p.vorgabe);
    wortAnhaengen(d, 0);
    wortAnhaengen(d, 0);
    d.insert(d.end(), p.name.begin(), p.name.end());
    return test::geraeteRahmen(0x83, 0x00, d);
}

// Request for parameter n, checksum worked out here.
Bytes anfrage(int n)
{
    Bytes r{0x43, 0x06, 0, 0x83, 0x00, static_cast<uint8_t>(n), 0x00};
    unsigned summe = 0;
    for (size_t i = 1; i < r.size(); ++i)
        summe += r[i];
    r[2] = static_cast<uint8_t>((256 - summe % 256) % 256);
    return r;
}

// A set whose rows differ and cover every display form.
Beschreibung beschreibung(int n)
{
    static const uint16_t attribute[] = {0x8102, 0x8902, 0xA100, 0x9300, 0xB100, 0x8900, 0x8091, 0xC100};
    // Left-aligned and blank-padded to the field, cut where it is longer
    // (as printf's "%-6d" into a buffer of the field's size). Appended, not
    // added: GCC 12 at -O3 takes "text" + a number for an overlapping copy.
    const auto feld = [](const char* vorn, int zahl, size_t breite) {
        std::string t = vorn;
        t += std::to_string(zahl);
        t.resize(breite, ' ');
        return t;
    };
    const std::string name = feld("Parameter ", n, 16);
    const std::string einheit = feld("E", n % 100, 6);
    return {attribute[n % 8],
            static_cast<uint16_t>(1000 + n),
            static_cast<uint16_t>(-5),
            static_cast<uint16_t>(0x00AC),
            5,
            einheit,
            name};
}

struct ParameterLesenTest : ::testing::Test {
    test::TerminalUmgebung u;
    Terminal& t = u.t();
    StringGrid& g = t.Parameter.StringGrid_Par;

    void SetUp() override { u.mitOffenemPort(); }

    // Every cell below the title row holds text that tells where it came
    // from, as a grid does after an earlier read and some editing.
    void altenSatzEintragen()
    {
        for (int r = 1; r <= par::kAnzahl; ++r)
            for (int s = 1; s < par::kSpalten; ++s)
                g.SetCells(s, r, "alt " + std::to_string(s) + "/" + std::to_string(r));
        t.Parameter.ParameterChangedOnn();
    }

    // Answers requests in order until one for parameter bis is asked for.
    void beantwortenBis(int bis)
    {
        for (int n = 0; n < bis; ++n) {
            ASSERT_EQ(u.port.abholen(), anfrage(n)) << n;
            u.empfangen(antwort(static_cast<uint16_t>(n), beschreibung(n)));
        }
    }

    void zeileNeu(int n)
    {
        const Beschreibung p = beschreibung(n);
        const int r = n + 1;
        EXPECT_EQ(g.Cells(par::kMarke, r), "0") << n;
        EXPECT_EQ(g.Cells(par::kName, r), p.name) << n;
        EXPECT_EQ(g.Cells(par::kWert, r), Wert2Text(p.wert, p.attribut)) << n;
        EXPECT_EQ(g.Cells(par::kEinheit, r), p.einheit) << n;
        EXPECT_EQ(g.Cells(par::kMinimal, r), Wert2Text(p.minimal, p.attribut)) << n;
        EXPECT_EQ(g.Cells(par::kMaximal, r), Wert2Text(p.maximal, p.attribut)) << n;
        EXPECT_EQ(g.Cells(par::kDefault, r), Wert2Text(p.vorgabe, p.attribut)) << n;
        EXPECT_EQ(g.Cells(par::kAttribut, r), Attribut2Text(p.attribut)) << n;
        for (int s : {par::kWertM1, par::kWertM2, par::kWertM3})
            EXPECT_EQ(g.Cells(s, r), "") << n << " column " << s;
    }

    void zeileAlt(int n)
    {
        for (int s = 1; s < par::kSpalten; ++s)
            EXPECT_EQ(g.Cells(s, n + 1), "alt " + std::to_string(s) + "/" + std::to_string(n + 1)) << n;
    }
};

TEST_F(ParameterLesenTest, AFullReadReplacesEveryRowAndEndsWithItsMessage)
{
    altenSatzEintragen();
    u.hauptfenster.seite = 0; // another page in front
    t.MenuItem_ParRxAlClick();
    EXPECT_EQ(u.meldungen.verlauf.front().art, "ProzessMsgIni");
    EXPECT_EQ(u.meldungen.verlauf.front().titel, "Parameter laden");

    beantwortenBis(par::kAnzahl);

    EXPECT_TRUE(u.port.abholen().empty()); // nothing asked after parameter 127
    for (int n = 0; n < par::kAnzahl; ++n)
        zeileNeu(n);
    EXPECT_EQ(g.Cells(par::kWert, 1), "10,00");                 // 0x8102
    EXPECT_EQ(g.Cells(par::kMinimal, 2), "-0,05");              // 0x8902
    EXPECT_EQ(g.Cells(par::kMaximal, 3), "0x00AC");             // 0xA100
    EXPECT_EQ(g.Cells(par::kDefault, 4), "0b0000000000000101"); // 0x9300
    EXPECT_EQ(g.Cells(par::kMinimal, 6), "-5");                 // 0x8900
    EXPECT_EQ(g.Cells(par::kWert, 7), "10,0");                  // 0x8091: 1006 / 10, one decimal

    // The log: the request, then one line per answer with its length byte.
    std::vector<std::string> erwartet{"Daten gesendet"};
    erwartet.insert(erwartet.end(), par::kAnzahl, "44 Bytes empfangen - Pruefsumme OK");
    EXPECT_EQ(u.protokoll(), erwartet);

    // Progress 1..127 after the stored answers, then the message in its place.
    std::vector<int> fortschritt;
    for (const auto& e : u.meldungen.verlauf)
        if (e.art == "ProzessMsgAkt")
            fortschritt.push_back(e.position);
    ASSERT_EQ(fortschritt.size(), 127u);
    for (int i = 0; i < 127; ++i)
        EXPECT_EQ(fortschritt[static_cast<size_t>(i)], i + 1);
    EXPECT_EQ(u.meldungen.verlauf.back().art, "Meldung");
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Info: Parametersatz geladen");
    EXPECT_EQ(u.meldungen.meldungen(), 1);
    EXPECT_FALSE(u.meldungen.fortschrittSichtbar);

    EXPECT_FALSE(t.Parameter.ParameterChanged());
    EXPECT_EQ(u.hauptfenster.seitenwechsel, std::vector<int>{1});
    EXPECT_EQ(t.Verkehr.SatzSoll, 0);
    EXPECT_FALSE(t.Lesen.Laeuft());

    // Nothing runs any more: no time-out, no repetition.
    u.uhr.advance(2000);
    EXPECT_TRUE(u.port.abholen().empty());
    EXPECT_EQ(u.meldungen.meldungen(), 1);
}

TEST_F(ParameterLesenTest, AnInverterThatFallsSilentIsAskedThreeTimesThenTheReadGivesUp)
{
    altenSatzEintragen();
    t.MenuItem_ParRxAlClick();
    beantwortenBis(40);
    t.Protokoll.Clear();

    EXPECT_EQ(u.port.abholen(), anfrage(40));
    u.uhr.advance(332);
    EXPECT_TRUE(u.port.abholen().empty());
    u.uhr.advance(1);
    EXPECT_EQ(u.port.abholen(), anfrage(40));
    u.uhr.advance(333);
    EXPECT_EQ(u.port.abholen(), anfrage(40));
    EXPECT_EQ(u.meldungen.meldungen(), 0);
    u.uhr.advance(333);
    EXPECT_TRUE(u.port.abholen().empty());
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Keine Antwort vom Umrichter");

    EXPECT_EQ(u.protokoll(), (std::vector<std::string>{"Keine Antwort vom Geraet", "Daten gesendet",
                                                       "Keine Antwort vom Geraet", "Daten gesendet",
                                                       "Keine Antwort vom Geraet"}));
    for (int n = 0; n < 40; ++n)
        zeileNeu(n);
    for (int n = 40; n < par::kAnzahl; ++n)
        zeileAlt(n);
    EXPECT_TRUE(t.Parameter.ParameterChanged()); // only a complete read clears it

    // An answer that comes too late changes nothing and reports no success.
    u.empfangen(antwort(40, beschreibung(40)));
    u.uhr.advance(2000);
    zeileAlt(40);
    EXPECT_TRUE(u.port.abholen().empty());
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Keine Antwort vom Umrichter");
    EXPECT_EQ(u.meldungen.meldungen(), 1);
}

TEST_F(ParameterLesenTest, AnAnswerAfterARepetitionGoesOnWithTheNextNumber)
{
    t.MenuItem_ParRxAlClick();
    beantwortenBis(3);
    ASSERT_EQ(u.port.abholen(), anfrage(3));
    u.uhr.advance(333);
    EXPECT_EQ(u.port.abholen(), anfrage(3));
    u.uhr.advance(333);
    EXPECT_EQ(u.port.abholen(), anfrage(3));
    u.empfangen(antwort(3, beschreibung(3)));
    EXPECT_EQ(u.port.abholen(), anfrage(4));
    zeileNeu(3);
    // The next parameter has its three attempts again.
    u.uhr.advance(333 * 2);
    EXPECT_EQ(u.port.abholen(), test::verketten({anfrage(4), anfrage(4)}));
    EXPECT_EQ(u.meldungen.meldungen(), 0);
}

TEST_F(ParameterLesenTest, AnswersAreStoredInTheRowOfTheNumberTheyCarry)
{
    altenSatzEintragen();
    t.MenuItem_ParRxAlClick();
    beantwortenBis(5);
    ASSERT_EQ(u.port.abholen(), anfrage(5));

    // Asked for 5, the inverter answers for 70: row 71 takes it, but 70 is
    // not the answer asked for. The read waits on for 5, its time-out
    // running as it was.
    u.uhr.advance(100);
    u.empfangen(antwort(70, beschreibung(70)));
    zeileNeu(70);
    zeileAlt(5);
    EXPECT_TRUE(u.port.abholen().empty());

    // Numbers without a row are not stored and bring nothing either.
    for (uint16_t nummer : {uint16_t{128}, uint16_t{0x0100}, uint16_t{0xFFFF}}) {
        u.empfangen(antwort(nummer, beschreibung(0)));
        EXPECT_TRUE(u.port.abholen().empty()) << nummer;
    }
    u.uhr.advance(232);
    EXPECT_TRUE(u.port.abholen().empty());
    u.uhr.advance(1);
    EXPECT_EQ(u.port.abholen(), anfrage(5)) << "333 ms after the request, not after the stray answers";

    u.empfangen(antwort(5, beschreibung(5)));
    zeileNeu(5);
    EXPECT_EQ(u.port.abholen(), anfrage(6));
    for (int n = 6; n < par::kAnzahl; ++n)
        if (n != 70)
            zeileAlt(n);
    EXPECT_EQ(t.Verkehr.SatzZaehler, 6);
    EXPECT_EQ(u.zeilenAnzahl("44 Bytes empfangen - Pruefsumme OK"), 10);
    EXPECT_EQ(u.meldungen.meldungen(), 0);
}

// A late answer to a repetition arrives while the next parameter is asked
// for: it fills its own row again and does not count as the next one, so
// no parameter is skipped and the read ends loaded only with every row new.
TEST_F(ParameterLesenTest, ALateAnswerDoesNotStandInForTheNextParameter)
{
    altenSatzEintragen();
    t.MenuItem_ParRxAlClick();
    ASSERT_EQ(u.port.abholen(), anfrage(0));
    for (int n = 0; n < par::kAnzahl; ++n) {
        // No answer in time: the request goes out again.
        u.uhr.advance(333);
        ASSERT_EQ(u.port.abholen(), anfrage(n)) << n;
        // The answer to the first request, late; then the one to the
        // repetition, after the next request has gone out.
        u.empfangen(antwort(static_cast<uint16_t>(n), beschreibung(n)));
        if (n + 1 < par::kAnzahl) {
            ASSERT_EQ(u.port.abholen(), anfrage(n + 1)) << n;
        }
        u.empfangen(antwort(static_cast<uint16_t>(n), beschreibung(n)));
        ASSERT_TRUE(u.port.abholen().empty()) << n;
    }
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Info: Parametersatz geladen");
    EXPECT_EQ(u.meldungen.meldungen(), 1);
    for (int n = 0; n < par::kAnzahl; ++n)
        zeileNeu(n);
}

TEST_F(ParameterLesenTest, AHiddenWordKeepsItsAttributeButShowsNoNumbers)
{
    t.MenuItem_ParRxAlClick();
    Beschreibung p{0x0902, 1234, 1, 2, 3, "mm/s  ", "Verborgen       "};
    u.empfangen(antwort(0, p));
    EXPECT_EQ(g.Cells(par::kName, 1), "Verborgen       ");
    EXPECT_EQ(g.Cells(par::kEinheit, 1), "mm/s  ");
    for (int s : {par::kWert, par::kMinimal, par::kMaximal, par::kDefault})
        EXPECT_EQ(g.Cells(s, 1), "") << s;
    EXPECT_EQ(g.Cells(par::kAttribut, 1), "0x0902");
    EXPECT_EQ(g.Cells(par::kMarke, 1), "0");
}

TEST_F(ParameterLesenTest, NameAndUnitBytesAreStoredAsDelivered)
{
    t.MenuItem_ParRxAlClick();
    Beschreibung p = beschreibung(0);
    p.name = std::string("Dr\xFC"
                         "ck\x01"
                         "e\0\x7F"
                         "Grenze  ",
                         16);
    p.einheit = std::string("\xB5s\0 \t%", 6);
    u.empfangen(antwort(0, p));
    EXPECT_EQ(g.Cells(par::kName, 1), p.name);
    EXPECT_EQ(g.Cells(par::kEinheit, 1), p.einheit);
}

TEST_F(ParameterLesenTest, AnswersTooShortForTheirFieldsAreRepeatedNotStored)
{
    altenSatzEintragen();
    t.MenuItem_ParRxAlClick();
    beantwortenBis(2);
    t.Protokoll.Clear();
    ASSERT_EQ(u.port.abholen(), anfrage(2));

    // Bytes 5.. of a frame cut short would come from the answer before it.
    Bytes kurz = antwort(2, beschreibung(2));
    kurz.resize(20);
    kurz[1] = 19;
    kurz[2] = 0;
    unsigned summe = 0;
    for (size_t i = 1; i < kurz.size(); ++i)
        summe += kurz[i];
    kurz[2] = static_cast<uint8_t>((256 - summe % 256) % 256);
    u.empfangen(kurz);
    zeileAlt(2);
    EXPECT_EQ(u.protokoll(),
              (std::vector<std::string>{"19 Bytes empfangen - Fehler in Datensatz", "Daten gesendet"}));
    EXPECT_EQ(u.port.abholen(), anfrage(2));

    u.empfangen(antwort(2, beschreibung(2)));
    zeileNeu(2);
    EXPECT_EQ(u.port.abholen(), anfrage(3));
}

TEST_F(ParameterLesenTest, WithoutAPortNothingStarts)
{
    u.portWaehlen("OFFLINE");
    u.port.abholen();
    t.Protokoll.Clear();
    t.MenuItem_ParRxAlClick();
    EXPECT_TRUE(u.port.abholen().empty());
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Port nicht geoeffnet!");
    EXPECT_EQ(u.meldungen.verlauf.size(), 1u);
    EXPECT_FALSE(t.IdleTimer_ParameterRx.enabled());
    EXPECT_FALSE(t.Verkehr.AntwortHandler == ParameterLesen::kSchritt);
    u.uhr.advance(2000);
    EXPECT_EQ(u.meldungen.verlauf.size(), 1u);
}

TEST_F(ParameterLesenTest, ALaterRequestEndsTheReadWithoutAWord)
{
    altenSatzEintragen();
    t.MenuItem_ParRxAlClick();
    beantwortenBis(10);
    u.port.abholen();

    // Another exchange takes the line while parameter 10 is awaited.
    int fremd = 0;
    t.Verkehr.DatensatzTx(0, 4, Satztyp::GeraeteTyp, Subcode::Keiner);
    t.Verkehr.AntwortHandler = {"Fremd", [&] { ++fremd; }};
    u.port.abholen();

    u.uhr.advance(2000);
    EXPECT_TRUE(u.port.abholen().empty());
    EXPECT_EQ(u.meldungen.meldungen(), 0);
    EXPECT_FALSE(t.Lesen.Laeuft());
    u.empfangen(antwort(10, beschreibung(10)));
    EXPECT_EQ(fremd, 1);
    zeileAlt(10);
}

TEST_F(ParameterLesenTest, ReadingAgainStartsOverFromParameterZero)
{
    t.MenuItem_ParRxAlClick();
    beantwortenBis(20);
    u.port.abholen();
    t.MenuItem_ParRxAlClick();
    beantwortenBis(par::kAnzahl);
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Info: Parametersatz geladen");
    EXPECT_EQ(u.meldungen.meldungen(), 1);
}

} // namespace
