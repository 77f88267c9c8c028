// Writing parameters to the inverter, byte for byte against the scriptable
// port: the set write in both modes, its retries and its end, and the
// single write of an edited value.
#include "parameters/ParameterHilfen.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace qxr;
using test::parameterZeile;
using test::quittung;
using test::Schreibvorgang;

namespace {

using Zeilen = std::vector<std::string>;

class Senden : public ::testing::Test {
protected:
    void SetUp() override
    {
        u.mitOffenemPort();
        test::bereicheOffen(u.t());
    }

    StringGrid& g() { return u.t().Parameter.StringGrid_Par; }
    const std::string& marke(int zeile) { return g().Cells(par::kMarke, zeile); }

    // Parameters von..bis read: value 10 * n, unsigned with one decimal.
    void gelesen(int von = 0, int bis = par::kAnzahl - 1)
    {
        for (int n = von; n <= bis; ++n)
            parameterZeile(g(), n, static_cast<uint16_t>(10 * n), 0x8101);
    }

    std::vector<Schreibvorgang> geschrieben() { return test::schreibvorgaenge(u.port.abholen()); }
    std::vector<int> fortschritt()
    {
        std::vector<int> p;
        for (const auto& e : u.meldungen.verlauf)
            if (e.art == "ProzessMsgAkt")
                p.push_back(e.position);
        return p;
    }

    test::TerminalUmgebung u;
};

TEST_F(Senden, MarkedParametersOneAfterTheOther)
{
    gelesen();
    g().SetCells(par::kMarke, 6, "1");
    g().SetCells(par::kMarke, 10, "1");
    u.t().Parameter.ParameterChangedOnn();

    u.t().MenuItem_TxDtMarkClick();
    const auto w = test::quittieren(u);

    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].nummer, 5);
    EXPECT_EQ(w[0].attribut, 0); // a set write sends no attribute
    EXPECT_EQ(w[0].wert, 50);
    EXPECT_EQ(w[1].nummer, 9);
    EXPECT_EQ(w[1].wert, 90);
    EXPECT_EQ(u.protokoll(), (Zeilen{"Zeile: 6 Adr: 5 Val: 50", "Daten gesendet", "  OK von Umrichter",
                                     "Zeile: 10 Adr: 9 Val: 90", "  Daten uebertragen", "  OK von Umrichter",
                                     "Alle markierten Parameter uebertragen"}));
    EXPECT_EQ(marke(6), "0");
    EXPECT_EQ(marke(10), "0");
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Info: Alle markierten Parameter uebertragen");
    EXPECT_EQ(u.meldungen.verlauf.front().titel, "Parameter schreiben");
    EXPECT_EQ(fortschritt(), std::vector<int>{9});
    // The search ran off the end without passing row position 126 by an
    // acknowledgement: the set still counts as changed.
    EXPECT_TRUE(u.t().Parameter.ParameterChanged());
    EXPECT_EQ(u.t().Verkehr.SatzSoll, 0);
}

TEST_F(Senden, WholeSetIsParameters0To126)
{
    gelesen();
    g().SetCells(par::kMarke, 128, "1");
    u.t().Parameter.ParameterChangedOnn();

    u.t().MenuItem_TxDsAlClick();
    const auto w = test::quittieren(u);

    ASSERT_EQ(w.size(), 127u);
    for (int n = 0; n < 127; ++n) {
        ASSERT_EQ(w[static_cast<size_t>(n)].nummer, n);
        ASSERT_EQ(w[static_cast<size_t>(n)].wert, 10 * n);
        ASSERT_EQ(marke(n + 1), "0") << n;
    }
    EXPECT_EQ(marke(128), "1"); // parameter 127 is not sent
    std::vector<int> erwartet;
    for (int i = 1; i <= 126; ++i)
        erwartet.push_back(i);
    EXPECT_EQ(fortschritt(), erwartet);
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Info: Alle Parameter uebertragen");
    EXPECT_EQ(u.protokoll().back(), "Alle Parameter uebertragen");
    EXPECT_EQ(u.zeilenAnzahl("  OK von Umrichter"), 127);
    EXPECT_EQ(u.zeilenAnzahl("  Daten uebertragen"), 126);
    EXPECT_FALSE(u.t().Parameter.ParameterChanged());
}

TEST_F(Senden, RowsThatDoNotParseAreSkippedWithoutAWord)
{
    gelesen(3);
    g().SetCells(par::kWert, 51, "abc");
    g().SetCells(par::kAttribut, 61, "kaputt"); // attribute 0: the value is parsed plainly

    u.t().MenuItem_TxDsAlClick();
    const auto w = test::quittieren(u);

    ASSERT_EQ(w.size(), 123u);
    EXPECT_EQ(w.front().nummer, 3);
    std::vector<int> nummern;
    for (const auto& s : w)
        nummern.push_back(s.nummer);
    std::vector<int> erwartet;
    for (int n = 3; n <= 126; ++n)
        if (n != 50)
            erwartet.push_back(n);
    EXPECT_EQ(nummern, erwartet);
    EXPECT_EQ(w[56].nummer, 60);
    EXPECT_EQ(w[56].wert, 60); // "60,0" read without decimals
    EXPECT_EQ(u.meldungen.meldungen(), 1);
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Info: Alle Parameter uebertragen");
}

TEST_F(Senden, NothingToSendInEitherMode)
{
    for (char modus : {' ', '*'}) {
        SCOPED_TRACE(modus);
        u.t().Protokoll.Clear();
        u.meldungen.verlauf.clear();
        if (modus == ' ')
            u.t().MenuItem_TxDsAlClick(); // the grid is still empty
        else {
            gelesen();
            u.t().MenuItem_TxDtMarkClick();
        }
        EXPECT_EQ(u.protokoll(), Zeilen{"Keine markierten Parameter enthalten!"});
        EXPECT_EQ(u.meldungen.letzteMeldung(), "Info: Keine markierten Parameter enthalten!");
        EXPECT_TRUE(u.port.abholen().empty());
    }
}

TEST(SendenOhnePort, SetWriteDoesNotStart)
{
    test::TerminalUmgebung u;
    u.t().FormCreate();
    u.t().Protokoll.Clear();
    test::parameterZeile(u.t().Parameter.StringGrid_Par, 0, 1, 0x8100);
    u.t().MenuItem_TxDsAlClick();
    EXPECT_EQ(u.protokoll(), Zeilen{"Port nicht geoeffnet !"});
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Port nicht geoeffnet!");
    EXPECT_EQ(u.meldungen.verlauf.size(), 1u); // no progress window
    EXPECT_TRUE(u.port.gesendet.empty());
}

TEST_F(Senden, SetWriteGivesUpAfterThreeAttempts)
{
    gelesen();
    for (int r : {2, 3, 4})
        g().SetCells(par::kMarke, r, "1");
    u.t().MenuItem_TxDtMarkClick();
    ASSERT_EQ(geschrieben().size(), 1u);
    u.empfangen(quittung(1, 10));
    ASSERT_EQ(geschrieben().size(), 1u); // parameter 2

    u.t().Protokoll.Clear();
    u.uhr.advance(998);
    EXPECT_EQ(geschrieben().size(), 2u); // two repetitions
    EXPECT_EQ(u.meldungen.letzteMeldung(), "");
    u.uhr.advance(1);
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Keine Antwort vom Umrichter");
    EXPECT_EQ(u.protokoll(), (Zeilen{"Keine Antwort vom Geraet", "Daten gesendet", "Keine Antwort vom Geraet",
                                     "Daten gesendet", "Keine Antwort vom Geraet"}));
    EXPECT_EQ(marke(2), "0");
    EXPECT_EQ(marke(3), "1");
    EXPECT_EQ(marke(4), "1");

    // An answer that comes after the end is not taken for this write's.
    const int meldungen = u.meldungen.meldungen();
    u.empfangen(quittung(2, 20));
    u.uhr.advance(2000);
    EXPECT_EQ(u.meldungen.meldungen(), meldungen);
    EXPECT_EQ(marke(3), "1");
    EXPECT_TRUE(u.port.abholen().empty());
}

TEST_F(Senden, LateAnswerAfterTheEndIsNoSecondSuccess)
{
    gelesen();
    g().SetCells(par::kMarke, 2, "1");
    u.t().MenuItem_TxDtMarkClick();
    test::quittieren(u);
    ASSERT_EQ(u.meldungen.letzteMeldung(), "Info: Alle markierten Parameter uebertragen");
    const auto zeilen = u.protokoll().size();
    u.empfangen(quittung(1, 10));
    EXPECT_EQ(u.meldungen.meldungen(), 1);
    EXPECT_EQ(u.protokoll().size(), zeilen);
}

TEST_F(Senden, EditDuringASetWriteTakesItOver)
{
    gelesen();
    u.t().MenuItem_TxDsAlClick();
    ASSERT_EQ(geschrieben().size(), 1u);
    u.empfangen(quittung(0, 0));
    ASSERT_EQ(geschrieben().size(), 1u); // parameter 1, its answer pending

    // The user accepts an edit of parameter 40 meanwhile.
    ParameterEditieren& e = u.t().Editieren;
    e.StringGrid_ParGetEditText(41);
    e.StringGrid_ParKeyPress(par::kWert, 41, '1');
    g().SetCells(par::kWert, 41, "1");
    e.StringGrid_ParEditingDone(41, true);
    const auto w = geschrieben();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].nummer, 40);
    EXPECT_EQ(w[0].attribut, 0x8101);
    EXPECT_EQ(w[0].wert, 10);

    u.empfangen(quittung(40, 10));
    EXPECT_EQ(u.protokoll().back(), "Parameter abgespeichert");
    EXPECT_EQ(marke(41), "0");
    // The set write stops without a word.
    u.uhr.advance(3000);
    EXPECT_TRUE(u.port.abholen().empty());
    EXPECT_EQ(u.meldungen.meldungen(), 0);
    EXPECT_EQ(u.zeilenAnzahl("Alle Parameter uebertragen"), 0);
}

TEST_F(Senden, SingleWriteAcknowledged)
{
    gelesen(0, 10);
    u.t().Parameter.ParameterChangedOff();
    g().SetCells(par::kMarke, 7, "1");
    u.t().Senden.ParameterUebetragen(6, 0x8900, 0xFFFB);
    EXPECT_EQ(u.port.abholen(), test::schreibAnfrage(6, 0x8900, 0xFFFB));
    EXPECT_EQ(u.protokoll(), Zeilen{"Daten gesendet"});
    EXPECT_TRUE(u.t().Parameter.ParameterChanged());

    u.empfangen(quittung(6, 0xFFFB));
    EXPECT_EQ(u.protokoll(), (Zeilen{"Daten gesendet", "Parameter abgespeichert"}));
    EXPECT_EQ(marke(7), "0");
    EXPECT_FALSE(u.t().IdleTimer_ParameterChanged.enabled());
    u.uhr.advance(2000);
    EXPECT_TRUE(u.port.abholen().empty());
    EXPECT_EQ(u.meldungen.meldungen(), 0);
}

TEST_F(Senden, SingleWriteWithoutAnswer)
{
    gelesen(0, 10);
    ParameterEditieren& e = u.t().Editieren;
    e.StringGrid_ParGetEditText(4);
    e.StringGrid_ParKeyPress(par::kWert, 4, '7');
    g().SetCells(par::kWert, 4, "7");
    e.StringGrid_ParEditingDone(4, true);
    u.t().Protokoll.Clear();

    u.uhr.advance(998);
    EXPECT_EQ(u.meldungen.meldungen(), 0);
    u.uhr.advance(1);
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Keine Antwort vom Umrichter");
    const auto w = geschrieben();
    ASSERT_EQ(w.size(), 3u); // the write and two repetitions, nothing logged for them
    for (const auto& s : w) {
        EXPECT_EQ(s.nummer, 3);
        EXPECT_EQ(s.wert, 70);
    }
    EXPECT_EQ(u.protokoll(), Zeilen(3, "Keine Antwort vom Geraet"));
    EXPECT_EQ(g().Cells(par::kWert, 4), "7,0");
    EXPECT_EQ(marke(4), "1");
    u.uhr.advance(2000);
    EXPECT_TRUE(u.port.abholen().empty());
}

// Only the inverter's answer to this very write confirms it: a late answer
// to the write before, an answer of another kind or with another value is
// passed over, and the write waits on as for a missing answer.
TEST_F(Senden, OnlyTheAnswerToThisWriteConfirmsIt)
{
    struct Fall {
        const char* was;
        std::vector<uint8_t> antwort;
    };
    const std::vector<Fall> faelle = {
        {"the late answer to the write before", quittung(1, 10)},
        {"another value for this parameter", quittung(2, 21)},
        {"a frame of another kind", test::geraeteRahmen(0x66, 0x00, {2, 0, 0, 0, 20, 0, 0, 0})},
        {"a write answer without the value", test::geraeteRahmen(0x84, 0x00, {2, 0})},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        test::TerminalUmgebung v;
        v.mitOffenemPort();
        test::bereicheOffen(v.t());
        StringGrid& gv = v.t().Parameter.StringGrid_Par;
        for (int n = 0; n < par::kAnzahl; ++n)
            parameterZeile(gv, n, static_cast<uint16_t>(10 * n), 0x8100);
        for (int r : {2, 3})
            gv.SetCells(par::kMarke, r, "1");
        v.t().MenuItem_TxDtMarkClick();
        v.empfangen(quittung(1, 10));
        ASSERT_EQ(test::schreibvorgaenge(v.port.abholen()).size(), 2u); // parameters 1 and 2

        v.empfangen(f.antwort);
        EXPECT_EQ(gv.Cells(par::kMarke, 3), "1") << "confirmed by an answer that is not its own";
        EXPECT_TRUE(v.port.abholen().empty()) << "no next write, no repetition at once";
        // Its own answer, when it comes, still counts.
        v.empfangen(quittung(2, 20));
        EXPECT_EQ(gv.Cells(par::kMarke, 3), "0");
        EXPECT_EQ(v.meldungen.letzteMeldung(), "Info: Alle markierten Parameter uebertragen");
    }
}

// The inverter keeps answering with another value: it did not take this
// one, and the message says so rather than that nothing came.
TEST_F(Senden, AnAnswerWithAnotherValueIsNoConfirmation)
{
    gelesen();
    g().SetCells(par::kMarke, 3, "1");
    u.t().MenuItem_TxDtMarkClick();
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(geschrieben().size(), 1u);
        u.empfangen(quittung(2, 7));
        u.uhr.advance(333);
    }
    EXPECT_EQ(marke(3), "1");
    EXPECT_EQ(u.meldungen.letzteMeldung(),
              "Fehler: Parameter 2 nicht uebernommen: Umrichter meldet Val: 7 statt 20");
    EXPECT_EQ(u.zeilenAnzahl("Alle markierten Parameter uebertragen"), 0);
}

// Nothing outside the inverter's own range leaves: one message names every
// row outside, and none of the set is sent, whatever limits the grid shows.
TEST_F(Senden, ValuesOutsideTheInvertersRangeStopTheWholeWrite)
{
    gelesen();
    // The inverter reported 1..12 for parameter 1 and -100..100 for 70; the
    // grid's limits (from a file) would let anything pass.
    u.t().Parameter.BereichMerken(u.t().Port.Verbindung, 1, {0x8900, 1, 12});
    u.t().Parameter.BereichMerken(u.t().Port.Verbindung, 70, {0x8900, static_cast<uint16_t>(-100), 100});
    parameterZeile(g(), 1, 14025, 0x8900);
    parameterZeile(g(), 70, static_cast<uint16_t>(-101), 0x8900);
    for (int r : {2, 5, 71})
        g().SetCells(par::kMarke, r, "1");

    u.t().MenuItem_TxDtMarkClick();
    EXPECT_TRUE(u.port.abholen().empty());
    EXPECT_EQ(u.meldungen.letzteMeldung(),
              "Fehler: Nichts gesendet, ausserhalb des Bereichs des Umrichters: P1, P70 (Protokoll)");
    EXPECT_EQ(u.zeilenAnzahl("Ausserhalb des Bereichs: P1 Parameter: 14025 (1 bis 12)"), 1);
    EXPECT_EQ(u.zeilenAnzahl("Ausserhalb des Bereichs: P70 Parameter: -101 (-100 bis 100)"), 1);
    for (int r : {2, 5, 71})
        EXPECT_EQ(marke(r), "1");

    // Within the range, the same write goes out.
    parameterZeile(g(), 1, 12, 0x8900);
    parameterZeile(g(), 70, static_cast<uint16_t>(-100), 0x8900);
    for (int r : {2, 5, 71})
        g().SetCells(par::kMarke, r, "1");
    u.t().MenuItem_TxDtMarkClick();
    EXPECT_EQ(test::quittieren(u).size(), 3u);
}

TEST_F(Senden, ASingleWriteOutsideTheInvertersRangeIsRefused)
{
    gelesen(0, 10);
    u.t().Parameter.BereichMerken(u.t().Port.Verbindung, 3, {0x8101, 10, 300});
    u.t().Senden.ParameterUebetragen(3, 0x8101, 301);
    EXPECT_TRUE(u.port.abholen().empty());
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Bereichsfehler!");
}

// Without a read of this connection the ranges are not known: the set is
// read first (into no row of the grid), then the write goes out.
TEST(SendenOhneBereiche, TheSetIsReadFirstAndTheGridKeepsItsValues)
{
    test::TerminalUmgebung u;
    u.mitOffenemPort();
    StringGrid& g = u.t().Parameter.StringGrid_Par;
    for (int n = 0; n < par::kAnzahl; ++n)
        parameterZeile(g, n, static_cast<uint16_t>(10 * n), 0x8100);
    g.SetCells(par::kMarke, 6, "1");
    u.t().MenuItem_TxDtMarkClick();

    // The read's requests, each answered with the inverter's own value 1
    // and its range 0..100 (parameter 5's 50 fits, its value does not count).
    for (int n = 0; n < par::kAnzahl; ++n) {
        const auto r = u.port.abholen();
        ASSERT_EQ(r.size(), 7u) << "read request " << n;
        ASSERT_EQ(r[3], 0x83);
        ASSERT_EQ(r[5], n);
        std::vector<uint8_t> d = {static_cast<uint8_t>(n), 0, 0x00, 0x81, 1, 0, 0, 0};
        d.insert(d.end(), 6, ' ');
        d.insert(d.end(), {0, 0, 100, 0, 0, 0, 0, 0, 0, 0});
        d.insert(d.end(), 16, 'N');
        u.empfangen(test::geraeteRahmen(0x83, 0x00, d));
    }
    const auto w = test::quittieren(u);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].nummer, 5);
    EXPECT_EQ(w[0].wert, 50);
    EXPECT_EQ(g.Cells(par::kWert, 6), "50");
    EXPECT_EQ(g.Cells(par::kName, 6), "Parameter       ");
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Info: Alle markierten Parameter uebertragen");
}

// The time-out reads the port before it judges: an answer that waits in
// the driver when it expires (the receive loop's next pass still due, as
// after a pause of the program) is taken, and a frame half arrived gets
// the time its rest needs; it is no missing answer.
TEST_F(Senden, TheTimeOutReadsWhatWaitsInTheDriverFirst)
{
    struct Fall {
        const char* was;
        size_t vorher; // bytes of the answer waiting when the time-out expires
    };
    for (const Fall f : {Fall{"the whole answer", 11}, Fall{"its first half", 5}}) {
        SCOPED_TRACE(f.was);
        test::TerminalUmgebung v;
        v.mitOffenemPort();
        test::bereicheOffen(v.t());
        parameterZeile(v.t().Parameter.StringGrid_Par, 3, 30, 0x8100);
        v.t().Senden.ParameterUebetragen(3, 0x8100, 31);
        ASSERT_EQ(test::schreibvorgaenge(v.port.abholen()).size(), 1u);
        const auto antwort = quittung(3, 31);
        ASSERT_EQ(antwort.size(), 11u);
        // After the receive loop's last pass before the time-out, unseen.
        v.uhr.advance(331);
        v.port.empfangen(
            std::vector<uint8_t>(antwort.begin(), antwort.begin() + static_cast<long>(f.vorher)));
        v.uhr.advance(2);
        v.port.empfangen(std::vector<uint8_t>(antwort.begin() + static_cast<long>(f.vorher), antwort.end()));
        v.uhr.advance(20);
        EXPECT_EQ(v.zeilenAnzahl("Parameter abgespeichert"), 1);
        EXPECT_EQ(v.zeilenAnzahl("Keine Antwort vom Geraet"), 0);
        EXPECT_TRUE(v.port.abholen().empty()) << "repeated although the answer had come";
    }
}

// The message window holds a few short lines: one row with its value and
// range, or the first numbers of many; the protocol names every row.
TEST_F(Senden, TheMessageNamesTheRowsOutsideAsTheWindowHoldsThem)
{
    struct Fall {
        int zeilen;
        const char* meldung;
    };
    const Fall faelle[] = {
        {1, "Fehler: Nichts gesendet: P1 Parameter: 10 (0 bis 5)"},
        {8, "Fehler: Nichts gesendet, ausserhalb des Bereichs des Umrichters: P1, P2, P3, P4, P5, P6 und 2 "
            "weitere (Protokoll)"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.zeilen);
        test::TerminalUmgebung v;
        v.mitOffenemPort();
        test::bereicheOffen(v.t());
        StringGrid& gv = v.t().Parameter.StringGrid_Par;
        for (int n = 0; n < par::kAnzahl; ++n)
            parameterZeile(gv, n, static_cast<uint16_t>(10 * n), 0x8100);
        for (int n = 1; n <= f.zeilen; ++n) {
            v.t().Parameter.BereichMerken(v.t().Port.Verbindung, n, {0x8100, 0, 5});
            gv.SetCells(par::kMarke, n + 1, "1");
        }
        v.t().MenuItem_TxDtMarkClick();
        EXPECT_TRUE(v.port.abholen().empty());
        EXPECT_EQ(v.meldungen.letzteMeldung(), f.meldung);
        EXPECT_EQ(v.zeilenAnzahl("Ausserhalb des Bereichs: P" + std::to_string(f.zeilen) +
                                 " Parameter: " + std::to_string(10 * f.zeilen) + " (0 bis 5)"),
                  1);
        EXPECT_EQ(v.zeilenAnzahl("Werte ausserhalb des Bereichs des Umrichters, nichts gesendet (" +
                                 std::to_string(f.zeilen) + ")"),
                  1);
    }
}

} // namespace
