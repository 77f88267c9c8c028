// Reading the parameter set from the simulated inverter through its
// in-process link, paced at 115200 baud, in virtual time.
#include "Parametersatz.h"
#include "SimPort.h"
#include "Umrichter.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace qxr;

namespace {

struct ParameterLesenSim : ::testing::Test {
    test::TerminalUmgebung u;
    Terminal& t = u.t();
    StringGrid& g = t.Parameter.StringGrid_Par;
    sim::Umrichter umrichter;
    sim::SimPort link{u.uhr, umrichter};
    sim::SimEmpfangswaechter linkWaechter;

    size_t vorLesen = 0; // bytes written before the read

    void SetUp() override
    {
        u.plattform.portErsetzen(link);
        u.waechter.weiter = &linkWaechter;
        t.FormCreate();
        ASSERT_TRUE(u.portWaehlen("COM1"));
        ASSERT_TRUE(t.Port.PortOffen);
        // The connection check and the identification it starts are over
        // before the read begins.
        ASSERT_TRUE(u.uhr.advanceUntil(
            [&] {
                return !t.IdleTimer_Ack.enabled() && !t.IdleTimer_AckNrChk.enabled() &&
                       !t.IdleTimer_System.enabled();
            },
            5000));
        u.meldungen.verlauf.clear();
        t.Protokoll.Clear();
        vorLesen = link.gesendet().size();
        for (int r = 1; r <= par::kAnzahl; ++r)
            for (int s = 1; s < par::kSpalten; ++s)
                g.SetCells(s, r, "alt");
    }
    // The terminal lets go of the link's watch before the link goes.
    void TearDown() override { u.terminal.reset(); }

    // Runs the read until the message window shows a message.
    void lesen(int64_t ms = 5000)
    {
        t.MenuItem_ParRxAlClick();
        ASSERT_TRUE(u.uhr.advanceUntil([&] { return u.meldungen.meldungen() > 0; }, ms));
    }

    // The request for parameter n among the bytes the device was sent.
    int anfragen(int n) const
    {
        const auto& b = link.gesendet();
        int anzahl = 0;
        for (size_t i = vorLesen; i + 7 <= b.size(); ++i)
            if (b[i] == 0x43 && b[i + 1] == 6 && b[i + 3] == 0x83 && b[i + 5] == n && b[i + 6] == 0)
                ++anzahl;
        return anzahl;
    }

    void zeileWieImGeraet(int n)
    {
        const sim::Parameterbeschreibung& p = sim::Parametersatz::beschreibung(n);
        const int r = n + 1;
        std::string name(p.name);
        name.resize(par::kNameLaenge, ' ');
        std::string einheit(p.einheit);
        einheit.resize(par::kEinheitLaenge, ' ');
        EXPECT_EQ(g.Cells(par::kName, r), name) << n;
        EXPECT_EQ(g.Cells(par::kEinheit, r), einheit) << n;
        EXPECT_EQ(g.Cells(par::kWert, r), Wert2Text(umrichter.parameter().wort(n), p.attribut)) << n;
        EXPECT_EQ(g.Cells(par::kMinimal, r), Wert2Text(static_cast<uint16_t>(p.minimal), p.attribut)) << n;
        EXPECT_EQ(g.Cells(par::kMaximal, r), Wert2Text(static_cast<uint16_t>(p.maximal), p.attribut)) << n;
        EXPECT_EQ(g.Cells(par::kDefault, r), Wert2Text(static_cast<uint16_t>(p.vorgabe), p.attribut)) << n;
        EXPECT_EQ(g.Cells(par::kAttribut, r), Attribut2Text(p.attribut)) << n;
        EXPECT_EQ(g.Cells(par::kMarke, r), "0") << n;
        for (int s : {par::kWertM1, par::kWertM2, par::kWertM3})
            EXPECT_EQ(g.Cells(s, r), "") << n;
    }
};

TEST_F(ParameterLesenSim, AFullReadFillsTheGridAtTheSpeedOfTheLine)
{
    t.Parameter.ParameterChangedOnn();
    const int64_t start = u.uhr.now();
    lesen();
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Info: Parametersatz geladen");
    // 128 requests of 7 and answers of 45 bytes at 11,520 bytes/s: 578 ms.
    // Waiting for the receive loop's tick would add up to 10 ms each.
    EXPECT_LE(u.uhr.now() - start, 600) << u.uhr.now() - start;

    for (int n = 0; n < par::kAnzahl; ++n) {
        zeileWieImGeraet(n);
        EXPECT_EQ(anfragen(n), 1) << n;
    }
    EXPECT_EQ(u.zeilenAnzahl("44 Bytes empfangen - Pruefsumme OK"), par::kAnzahl);
    EXPECT_EQ(u.meldungen.fortschritt, 127);
    EXPECT_FALSE(u.meldungen.fortschrittSichtbar);
    EXPECT_FALSE(t.Parameter.ParameterChanged());

    // Every display form as the device's parameters show it.
    struct Zelle {
        int n;
        int spalte;
        const char* text;
    };
    const Zelle zellen[] = {
        {0, par::kName, "P_Nenn          "},
        {0, par::kWert, "11,00"},
        {0, par::kEinheit, "kW    "},
        {0, par::kMinimal, "0,30"},
        {0, par::kAttribut, "0x8102"},
        {14, par::kMinimal, "-5,0"}, // signed, shifted down, one decimal
        {14, par::kWert, "1,2"},
        {15, par::kWert, "0x0003"}, // hexadecimal
        {15, par::kMaximal, "0xFFFF"},
        {71, par::kWert, "-20"}, // signed integer
        {96, par::kWert, "0b0000000010000111"},
        {115, par::kWert, "12873"}, // plain unsigned
        {117, par::kWert, "5000"},  // shifted up
        {122, par::kMaximal, "115200"},
        {123, par::kWert, ""}, // not shown
        {123, par::kMinimal, ""},
        {123, par::kAttribut, "0x0100"},
        {127, par::kWert, "0x5A3C"},
    };
    for (const Zelle& z : zellen)
        EXPECT_EQ(g.Cells(z.spalte, z.n + 1), z.text) << z.n << " column " << z.spalte;
}

TEST_F(ParameterLesenSim, ADeviceThatFallsSilentAtParameter40)
{
    sim::Stoerungen s;
    s.stummAbParameter = 40;
    umrichter.setStoerungen(s);
    lesen();
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Keine Antwort vom Umrichter");
    EXPECT_EQ(anfragen(40), 3);
    EXPECT_EQ(anfragen(41), 0);
    EXPECT_EQ(u.zeilenAnzahl("Keine Antwort vom Geraet"), 3);
    for (int n = 0; n < 40; ++n)
        zeileWieImGeraet(n);
    for (int n = 40; n < par::kAnzahl; ++n)
        for (int sp = 1; sp < par::kSpalten; ++sp)
            EXPECT_EQ(g.Cells(sp, n + 1), "alt") << n;
}

// Lost, garbled, torn and late-padded answers are made up for by the
// repetitions: every row still ends up as the device holds it.
TEST_F(ParameterLesenSim, AnswersLostOrGarbledOnTheLineAreAskedForAgain)
{
    sim::Stoerungen s;
    s.verwerfenJedeK = 7;
    s.pruefsummeJedeK = 11;
    s.muellBytes = 3;
    s.stueckBytes = 8;
    s.stueckLueckeMs = 1;
    s.fuellsatzVorJederKten = 5;
    umrichter.setStoerungen(s);
    lesen(20000);
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Info: Parametersatz geladen");
    for (int n = 0; n < par::kAnzahl; ++n)
        zeileWieImGeraet(n);
    EXPECT_GT(u.zeilenAnzahl("Keine Antwort vom Geraet"), 20);
}

// A device that answers late: at 400 ms every answer comes after the time-out
// has repeated the request, so each one is followed by a second, stale
// answer while the next parameter is asked for. No row may be skipped.
TEST_F(ParameterLesenSim, ALateDeviceGivesEveryRowOrNoSuccess)
{
    for (int spaet : {200, 400}) {
        SCOPED_TRACE(spaet);
        sim::Stoerungen s;
        s.verspaetungMs = spaet;
        umrichter.setStoerungen(s);
        for (int r = 1; r <= par::kAnzahl; ++r)
            for (int sp = 1; sp < par::kSpalten; ++sp)
                g.SetCells(sp, r, "alt");
        u.meldungen.verlauf.clear();
        lesen(120000);
        EXPECT_EQ(u.meldungen.letzteMeldung(), "Info: Parametersatz geladen");
        for (int n = 0; n < par::kAnzahl; ++n)
            zeileWieImGeraet(n);
        // The stale answers end with the read.
        u.uhr.advance(2000);
        EXPECT_EQ(u.meldungen.meldungen(), 1);
    }
}

// At 700 ms every request of the identification goes out three times, and
// the late answers to its status request come while the read that took
// the line over waits for its own: they are no answers of the read and
// spend none of its repetitions.
sim::Stoerungen spaet700()
{
    sim::Stoerungen s;
    s.verspaetungMs = 700;
    return s;
}

struct ParameterLesenNachIdentifikation : ::testing::Test {
    test::TerminalUmgebung u;
    Terminal& t = u.t();
    sim::Umrichter umrichter{sim::Geraeteoptionen{}, spaet700()};
    sim::SimPort link{u.uhr, umrichter};
    sim::SimEmpfangswaechter linkWaechter;
    void TearDown() override { u.terminal.reset(); }
};

TEST_F(ParameterLesenNachIdentifikation, LateStatusAnswersSpendNoRepetitionOfTheRead)
{
    u.plattform.portErsetzen(link);
    u.waechter.weiter = &linkWaechter;
    t.FormCreate();
    ASSERT_TRUE(u.portWaehlen("COM1"));
    // The status request, the identification's last, has just gone out.
    ASSERT_TRUE(u.uhr.advanceUntil(
        [&] {
            return t.IdleTimer_System.enabled() &&
                   t.Verkehr.SendeDatensatz[Datensatz::PosTyp] == Satztyp::StatusAnfrage;
        },
        30000));
    u.uhr.advance(400); // its first repetition is out as well
    u.meldungen.verlauf.clear();
    t.MenuItem_ParRxAlClick();
    ASSERT_TRUE(u.uhr.advanceUntil([&] { return u.meldungen.meldungen() > 0; }, 300000));
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Info: Parametersatz geladen");
}

} // namespace
