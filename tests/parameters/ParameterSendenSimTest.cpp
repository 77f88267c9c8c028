// Writing parameters to the simulated inverter through the in-process link,
// in virtual time: what the device holds afterwards is what the grid said.
#include "SimPort.h"
#include "Umrichter.h"
#include "parameters/ParameterHilfen.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace qxr;

namespace {

using Zeilen = std::vector<std::string>;

sim::Geraeteoptionen ruhig()
{
    sim::Geraeteoptionen g;
    g.fahrten = false; // no measurement stream, no trips: only answers
    return g;
}

class MitSimulator : public ::testing::Test {
protected:
    void SetUp() override
    {
        u.plattform.portErsetzen(link);
        u.waechter.weiter = &linkWaechter;
        u.mitOffenemPort();
        ASSERT_TRUE(u.t().Port.PortOffen);
    }
    // The core lets go of the link before the link goes.
    void TearDown() override { u.terminal.reset(); }

    StringGrid& g() { return u.t().Parameter.StringGrid_Par; }

    // The grid as a read of the device's set leaves it: read, so that the
    // device's ranges are known in this connection as well.
    void gelesen()
    {
        u.t().MenuItem_ParRxAlClick();
        ASSERT_TRUE(warteAufMeldung());
        ASSERT_EQ(u.meldungen.letzteMeldung(), "Info: Parametersatz geladen");
        for (int n = 0; n < par::kAnzahl; ++n) {
            const auto& b = sim::Parametersatz::beschreibung(n);
            ASSERT_EQ(g().Cells(par::kWert, n + 1), Wert2Text(umrichter.parameter().wort(n), b.attribut));
        }
        u.meldungen.verlauf.clear();
        u.meldungen.fortschritt = 0;
        u.t().Protokoll.Clear();
        anfangGesendet = link.gesendet().size();
    }

    // Every write request the device was sent, in order.
    std::vector<test::Schreibvorgang> schreibvorgaenge() const
    {
        std::vector<test::Schreibvorgang> out;
        const auto& b = link.gesendet();
        for (size_t i = anfangGesendet; i + 1 < b.size(); i += b[i + 1] + 1u)
            if (b[i + 3] == 0x84)
                out.push_back({static_cast<uint16_t>(b[i + 5] | b[i + 6] << 8),
                               static_cast<uint16_t>(b[i + 7] | b[i + 8] << 8),
                               static_cast<uint16_t>(b[i + 9] | b[i + 10] << 8)});
        return out;
    }

    bool warteAufMeldung(int ms = 5000)
    {
        return u.uhr.advanceUntil([this] { return u.meldungen.meldungen() > 0; }, ms);
    }

    size_t anfangGesendet = 0; // bytes sent before the test's own writes
    test::TerminalUmgebung u;
    sim::Umrichter umrichter{ruhig()};
    sim::SimPort link{u.uhr, umrichter};
    sim::SimEmpfangswaechter linkWaechter;
};

TEST_F(MitSimulator, WholeSetLandsInTheDevice)
{
    gelesen();
    // New values for every parameter, as a technician would type them: the
    // minimum of each; the hidden ones (empty value cells) get their
    // maximum as a plain number.
    std::vector<uint16_t> neu(par::kAnzahl);
    for (int n = 0; n < par::kAnzahl; ++n) {
        const int r = n + 1;
        const auto a = u.t().Parameter.Attribut(r);
        if (!(a & attribut::kSichtbar)) {
            const auto max = static_cast<uint16_t>(sim::Parametersatz::beschreibung(n).maximal);
            neu[static_cast<size_t>(n)] = max;
            g().SetCells(par::kWert, r, Roh2Text(max, a, 0));
            continue;
        }
        const auto min = u.t().Parameter.ZellenWert(par::kMinimal, r).wert;
        neu[static_cast<size_t>(n)] = min;
        g().SetCells(par::kWert, r, Wert2Text(min, a));
    }
    const uint16_t p127 = umrichter.parameter().wort(127);
    u.t().Parameter.ParameterChangedOnn();

    u.t().MenuItem_TxDsAlClick();
    ASSERT_TRUE(warteAufMeldung());

    EXPECT_EQ(u.meldungen.letzteMeldung(), "Info: Alle Parameter uebertragen");
    const auto w = schreibvorgaenge();
    ASSERT_EQ(w.size(), 127u);
    for (int n = 0; n < 127; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(w[static_cast<size_t>(n)].nummer, n);
        EXPECT_EQ(w[static_cast<size_t>(n)].attribut, 0);
        EXPECT_EQ(umrichter.parameter().wort(n), neu[static_cast<size_t>(n)]);
        EXPECT_EQ(g().Cells(par::kMarke, n + 1), "0");
    }
    EXPECT_EQ(umrichter.parameter().wort(127), p127); // parameter 127 is not sent
    EXPECT_NE(neu[127], p127);
    EXPECT_EQ(u.meldungen.fortschritt, 126);
    EXPECT_EQ(u.zeilenAnzahl("  OK von Umrichter"), 127);
    EXPECT_EQ(u.zeilenAnzahl("Keine Antwort vom Geraet"), 0);
    EXPECT_FALSE(u.t().Parameter.ParameterChanged());
}

TEST_F(MitSimulator, HiddenParametersWithEmptyValueCellsAreSkipped)
{
    gelesen();
    u.t().MenuItem_TxDsAlClick();
    ASSERT_TRUE(warteAufMeldung());
    const auto w = schreibvorgaenge();
    // 123 to 126 are not shown: their value cells are empty and do not parse.
    ASSERT_EQ(w.size(), 123u);
    EXPECT_EQ(w.back().nummer, 122);
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Info: Alle Parameter uebertragen");
    // The search ran off the end: no acknowledgement passed row position 126.
    EXPECT_EQ(u.meldungen.fortschritt, 122);
}

TEST_F(MitSimulator, MarkedParameters5And9)
{
    gelesen();
    g().SetCells(par::kWert, 6, "60");    // f_Nenn
    g().SetCells(par::kWert, 10, "99,5"); // Lm
    g().SetCells(par::kMarke, 6, "1");
    g().SetCells(par::kMarke, 10, "1");
    const uint16_t p4 = umrichter.parameter().wort(4);

    u.t().MenuItem_TxDtMarkClick();
    ASSERT_TRUE(warteAufMeldung());

    EXPECT_EQ(u.meldungen.letzteMeldung(), "Info: Alle markierten Parameter uebertragen");
    EXPECT_EQ(schreibvorgaenge().size(), 2u);
    EXPECT_EQ(umrichter.parameter().wort(5), 60);
    EXPECT_EQ(umrichter.parameter().wort(9), 995);
    EXPECT_EQ(umrichter.parameter().wort(4), p4);
    EXPECT_EQ(u.protokoll(), (Zeilen{"Zeile: 6 Adr: 5 Val: 60", "Daten gesendet", "  OK von Umrichter",
                                     "Zeile: 10 Adr: 9 Val: 995", "  Daten uebertragen", "  OK von Umrichter",
                                     "Alle markierten Parameter uebertragen"}));
    EXPECT_EQ(g().Cells(par::kMarke, 6), "0");
    EXPECT_EQ(g().Cells(par::kMarke, 10), "0");
}

TEST_F(MitSimulator, EmptyFirstRowsAreSkipped)
{
    gelesen();
    for (int r = 1; r <= 3; ++r)
        for (int s = 1; s < par::kSpalten; ++s)
            g().SetCells(s, r, "");

    u.t().MenuItem_TxDsAlClick();
    ASSERT_TRUE(warteAufMeldung());

    const auto w = schreibvorgaenge();
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(w.front().nummer, 3);
    std::vector<int> gesehen(par::kAnzahl);
    for (const auto& s : w)
        ++gesehen[s.nummer];
    for (int n = 3; n < 123; ++n)
        EXPECT_EQ(gesehen[static_cast<size_t>(n)], 1) << n;
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Info: Alle Parameter uebertragen");
}

TEST_F(MitSimulator, EditedValueIsWrittenAndConfirmed)
{
    gelesen();
    ParameterEditieren& e = u.t().Editieren;
    // P14 "Totzeitkomp." 0x8991: signed, one decimal, shifted.
    e.StringGrid_ParGetEditText(15);
    e.StringGrid_ParKeyPress(par::kWert, 15, '-');
    g().SetCells(par::kWert, 15, "-0,5");
    e.StringGrid_ParEditingDone(15, true);

    ASSERT_TRUE(u.uhr.advanceUntil([this] { return u.zeileIndex("Parameter abgespeichert") >= 0; }, 2000));
    const auto w = schreibvorgaenge();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].attribut, 0x8991);
    EXPECT_EQ(w[0].wert, 0xFFCE);
    EXPECT_EQ(umrichter.parameter().wort(14), 0xFFCE);
    EXPECT_EQ(umrichter.parameter().zahl(14), -50);
    EXPECT_EQ(g().Cells(par::kMarke, 15), "0");
    EXPECT_EQ(g().Cells(par::kWert, 15), "-0,5");
    EXPECT_EQ(u.protokoll(), (Zeilen{"Daten gesendet", "Parameter abgespeichert"}));
    EXPECT_EQ(u.meldungen.meldungen(), 0);
}

TEST_F(MitSimulator, SingleWriteWithoutAnswerKeepsTheMark)
{
    gelesen();
    sim::Stoerungen s;
    s.stummAbParameter = 100;
    umrichter.setStoerungen(s);
    ParameterEditieren& e = u.t().Editieren;
    e.StringGrid_ParGetEditText(110); // P109 "Stoerstop", 0..3
    e.StringGrid_ParKeyPress(par::kWert, 110, '2');
    g().SetCells(par::kWert, 110, "2");
    e.StringGrid_ParEditingDone(110, true);

    ASSERT_TRUE(warteAufMeldung(2000));
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Keine Antwort vom Umrichter");
    EXPECT_EQ(schreibvorgaenge().size(), 3u); // the write and two repetitions
    EXPECT_EQ(u.zeilenAnzahl("Keine Antwort vom Geraet"), 3);
    EXPECT_EQ(g().Cells(par::kMarke, 110), "1");
    EXPECT_EQ(g().Cells(par::kWert, 110), "2");
    EXPECT_EQ(u.zeileIndex("Parameter abgespeichert"), -1);

    // Sent later with the marked ones, once the device answers again.
    umrichter.setStoerungen({});
    u.meldungen.verlauf.clear();
    u.t().MenuItem_TxDtMarkClick();
    ASSERT_TRUE(warteAufMeldung());
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Info: Alle markierten Parameter uebertragen");
    EXPECT_EQ(umrichter.parameter().zahl(109), 2);
    EXPECT_EQ(g().Cells(par::kMarke, 110), "0");
}

} // namespace

namespace {

// A device that answers every write late, so that the answer to one write
// arrives while the next waits, and from some parameter on answers none:
// the set write ends with every confirmed row held by the device and every
// row it did not confirm still marked; it reports success only when all
// were confirmed.
struct Spaet {
    int verspaetungMs;
    int stummAb; // -1: every write is answered
};

void PrintTo(const Spaet& s, std::ostream* os)
{
    *os << "--late " << s.verspaetungMs << " --mute-from " << s.stummAb;
}

class SpaeteSchreibantworten : public MitSimulator, public ::testing::WithParamInterface<Spaet> {};

TEST_P(SpaeteSchreibantworten, NoWriteIsConfirmedByAnotherWritesAnswer)
{
    gelesen();
    for (int n = 0; n < parSchreiben::SatzZeilen; ++n) {
        const int r = n + 1;
        const auto a = u.t().Parameter.Attribut(r);
        if (!(a & attribut::kSichtbar))
            continue;
        // A value the device does not hold, within its range.
        const auto min = u.t().Parameter.ZellenWert(par::kMinimal, r).wert;
        const auto max = u.t().Parameter.ZellenWert(par::kMaximal, r).wert;
        const auto jetzt = umrichter.parameter().wort(n);
        g().SetCells(par::kWert, r, Wert2Text(jetzt == min ? max : min, a));
        g().SetCells(par::kMarke, r, par::kMarkiert); // as a take-over leaves it
    }
    sim::Stoerungen s;
    s.verspaetungMs = GetParam().verspaetungMs;
    s.stummAbParameter = GetParam().stummAb;
    umrichter.setStoerungen(s);

    u.t().MenuItem_TxDsAlClick();
    ASSERT_TRUE(u.uhr.advanceUntil([this] { return u.meldungen.meldungen() > 0; }, 600000));
    u.uhr.advance(3000); // what was still on its way

    const bool erfolg = u.meldungen.letzteMeldung() == "Info: Alle Parameter uebertragen";
    if (!erfolg) {
        EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Keine Antwort vom Umrichter");
    }
    EXPECT_EQ(erfolg, GetParam().stummAb < 0);
    for (int n = 0; n < parSchreiben::SatzZeilen; ++n) {
        const int r = n + 1;
        const auto w = u.t().Parameter.SendeWert(r);
        if (!w.ok)
            continue;
        SCOPED_TRACE(n);
        if (g().Cells(par::kMarke, r) == par::kNichtMarkiert) {
            EXPECT_EQ(umrichter.parameter().wort(n), w.wert) << "confirmed but not held";
        } else {
            EXPECT_FALSE(erfolg);
        }
        if (GetParam().stummAb >= 0 && n >= GetParam().stummAb) {
            EXPECT_EQ(g().Cells(par::kMarke, r), par::kMarkiert) << "confirmed without an answer";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Faelle, SpaeteSchreibantworten,
                         ::testing::Values(Spaet{400, 120}, Spaet{400, -1}, Spaet{700, -1}, Spaet{900, 60}),
                         [](const auto& i) {
                             return "Spaet" + std::to_string(i.param.verspaetungMs) +
                                    (i.param.stummAb < 0 ? std::string("_AlleAntworten")
                                                         : "_StummAb" + std::to_string(i.param.stummAb));
                         });

} // namespace
