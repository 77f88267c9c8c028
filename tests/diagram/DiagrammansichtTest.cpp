// The diagram view's rules without a display: set-up, the build from the
// trip buffer, scrolling, X x 2, the selection panel, TForm6 and the double
// click, on the real plot model.
#include "diagram/Diagrammansicht.h"

#include "diagram/ModellPlot.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace qxr {
namespace {

// Record r: every word different, negative analog values, bits that switch.
MesswertSatz satz(int r)
{
    // The braces zero the record first, so a word the loop or the overrides did not set would read
    // 0 rather than garbage.
    MesswertSatz s{};
    // Word i of record r holds 1000 * i + r, so a sample tells both where it came from and which
    // record it belongs to: word 14 of record 12 is 14012. A mix-up of two words or two records
    // therefore shows up as a wrong number.
    for (int i = 0; i < kMesswertWorte; ++i)
        s[static_cast<size_t>(i)] = static_cast<uint16_t>(1000 * i + r);
    // The cast wraps modulo 65536: record 7 stores 65529, which reads as -7 once the word is taken
    // as a signed 16-bit number.
    s[13] = static_cast<uint16_t>(-r);                       // I_Mot below zero
    // Odd and even records alternate, so neighbouring records prove that a bit layer follows its
    // own record and is not stuck at one level.
    s[2] = static_cast<uint16_t>(r % 2 ? 0xFFFF : 0x0000);   // command word: all or none
    // The period of three differs from the command word's period of two. Record 3 has both words
    // set, record 4 neither, record 6 only the output bits and record 1 only the command bits, so
    // a layer reading the wrong word is caught.
    s[5] = static_cast<uint16_t>((r % 3 == 0) ? 0x00C3 : 0); // output bits 0, 1, 6, 7
    return s;
}

// Common ground of the tests with a plot: a terminal environment, its diagram view and a plot
// model that records what it was asked to draw. The references are bound in declaration order, so
// each must stay below the object it refers to. The plot is declared after the environment and is
// therefore destroyed before it.
struct Diagrammansicht_ : ::testing::Test {
    test::TerminalUmgebung u;
    Terminal& t = u.t();
    Diagrammansicht& d = t.Diagramm;
    test::ModellPlot plot;
    PlotModel& m = plot.modell;

    // The plot has to be bound before Einrichten and OnResize, since without one both leave the
    // view unchanged. OnResize then takes the page size and time axis from the model's width of
    // 786 pixels.
    void SetUp() override
    {
        u.hauptfenster.seite = 4;
        d.PlotAnbinden(&plot);
        d.Einrichten();
        d.OnResize();
    }
    // The plot dies before the environment that owns the view, so the view must let go of its
    // pointer here, while both still exist.
    void TearDown() override { d.PlotAnbinden(nullptr); }

    // n records in the buffer and the grid, then the end of a recording.
    void fahrt(int n)
    {
        // Records are numbered from 1, like the samples of a layer, so satz(r) and Sample(layer,
        // r) speak of the same record. Clearing first lets a test call this repeatedly; n = 0
        // leaves an empty buffer and still runs the refresh.
        Fahrtaufzeichnung& a = t.Aufzeichnung;
        a.PufferLeeren();
        for (int r = 1; r <= n; ++r)
            a.ZeileAnfuegen() = satz(r);
        // The grid is filled as well because a double click in the diagram selects a grid row, and
        // only rows holding a record can be opened.
        t.Messwerte.MesswertGridFuellen();
        a.DiagrammAuffrischen();
    }
    // Opens the selection panel and returns its state. Tests change a few fields and hand the
    // whole set back to Button_DiaSelOKClick, so the untouched fields keep describing the current
    // layers.
    Messwertauswahl auswahl() { return d.Button_DiaSelClick(); }
};

TEST_F(Diagrammansicht_, SetUpGivesTheLayersOfTheTableAndATimeAxisOfTheWindow)
{
    EXPECT_EQ(m.Margin(), 8);
    EXPECT_EQ(m.Color(), 0xC0C0C0u);
    EXPECT_EQ(m.BackColor(), 0x000000u);
    EXPECT_EQ(m.GridColor(), 0x808080u);
    EXPECT_TRUE(m.XMarks());
    EXPECT_TRUE(m.YMarks());
    EXPECT_TRUE(m.LayerOption());
    EXPECT_EQ(m.YMin(), -32768);
    EXPECT_EQ(m.YMax(), 32767);
    // The interval is larger than the distance from 0 to either limit, so the next multiples,
    // 33768 and -33768, fall outside and only the zero line is left.
    EXPECT_EQ(m.YInterval(), 33768);
    // The left margin of 120 and the right one of 8 make 128, which leaves 786 - 128 = 658 pixels
    // for the curves.
    EXPECT_EQ(m.HorzMargins(), 128);
    EXPECT_EQ(d.ScrollBar_Diagramm.PageSize(), 658);
    EXPECT_EQ(d.ScrollBar_Diagramm.Max(), 0);
    // 20 ms a pixel: the right mark reads the window's length, 13.2 s.
    EXPECT_EQ(m.XMin(), 0);
    // 658 pixels * 20 ms = 13160 ms. The interval equals the whole range, so grid lines fall on
    // the two ends only.
    EXPECT_EQ(m.XMax(), 13160);
    EXPECT_EQ(m.XInterval(), 13160);

    // The fields of a layer as set-up must leave them, listed for a selection of layers: every
    // mode in use, both optional channels and both selectable bits.
    struct Erwartet {
        int layer;
        const char* name;
        TPlotMode mode;
        int width;
        TColor color;
        int factor;
        int level;
        bool visible;
        int source;
    };
    // Levels within the analog and the bit group lie about 3277 units apart, a twentieth of the
    // 65535 unit range: from 16184 for layer 3 to 12908 for layer 4. The optional layers start
    // hidden with source 0, the selectable bits with sources 1 and 2.
    for (const Erwartet& e : {
             Erwartet{0, "U_Netz", pmLine, 1, 0xFF0000, 20, 26014, true, 0},
             Erwartet{3, "I_Mot", pmLine, 1, 0x0000FF, 20, 16184, true, 0},
             Erwartet{4, "v_Ref", pmLine, 2, 0x008000, 10, 12908, true, 0},
             Erwartet{5, "v_Ist", pmLine, 1, 0x00FFFF, 10, 9630, true, 0},
             Erwartet{6, "Opt1", pmLine, 1, 0x800080, 1, 6354, false, 0},
             Erwartet{7, "Opt2", pmLine, 1, 0x808000, 1, 3076, false, 0},
             Erwartet{8, "v2", pmBit, 1, 0xFF00FF, 1, -3076, true, 1},
             Erwartet{9, "v1", pmBit, 1, 0x800080, 1, -6354, true, 2},
             Erwartet{14, "Schuetz-Cntrl", pmBit, 1, 0x00FFFF, 1, -22738, true, 0},
             Erwartet{17, "OK", pmBit, 1, 0x008000, 1, -32566, true, 0},
         }) {
        const TPlotLayer& l = m.Layer(e.layer);
        EXPECT_EQ(l.Name.text(), e.name) << e.layer;
        EXPECT_EQ(l.Mode, e.mode) << e.layer;
        EXPECT_EQ(l.Width, e.width) << e.layer;
        EXPECT_EQ(l.Color, e.color) << e.layer;
        EXPECT_EQ(l.Factor, e.factor) << e.layer;
        EXPECT_EQ(l.Level, e.level) << e.layer;
        EXPECT_EQ(l.Visible, e.visible) << e.layer;
        EXPECT_EQ(l.Source, e.source) << e.layer;
    }
    EXPECT_EQ(m.Layer(18).Name.text(), "");
}

TEST_F(Diagrammansicht_, ARecordedTripIsBuiltAndShownFromItsEnd)
{
    fahrt(1000);
    // The scroll range counts records, and the last page starts at 1000 - 658 = 342. The first
    // record in sight is then 343, because the offset counts the records skipped on the left.
    EXPECT_EQ(d.ScrollBar_Diagramm.Max(), 1000);
    EXPECT_EQ(d.ScrollBar_Diagramm.Position(), 342);
    EXPECT_EQ(m.GetXOffset(), 342);
    EXPECT_EQ(plot.ersterSichtbarer(), 343);
    // The replay count is 658 here and points 1 to 657 are drawn, so the last one is 342 + 657 =
    // 999.
    EXPECT_EQ(plot.letzterSichtbarer(), 999);
    // A build that left the model locked would keep later samples and redraws off the screen.
    EXPECT_FALSE(m.Locked());

    // Analog layers take the raw words as signed numbers.
    const std::pair<int, int> kurven[] = {{0, 14}, {1, 15}, {2, 12}, {3, 13}, {4, 8}, {5, 9}};
    // Each pair is a layer and the record word it plots; layer order and word order differ, so the
    // mapping has to be spelled out. Word 14 of record 500 must arrive in layer 0 as 14500.
    for (auto [layer, wort] : kurven) {
        // The count is asserted before any sample is read, so that a short layer ends the test
        // instead of being read past its end.
        ASSERT_EQ(m.Count(layer), 1000) << layer;
        for (int r : {1, 500, 1000})
            EXPECT_EQ(m.Sample(layer, r), static_cast<int16_t>(satz(r)[static_cast<size_t>(wort)])) << layer;
    }
    EXPECT_EQ(m.Sample(3, 7), -7);
    // Bits: the command word is all set in odd records, the output bits
    // 0, 1 and 6 in every third one.
    for (int layer : {8, 9, 10, 11, 12, 13, 14}) {
        ASSERT_EQ(m.Count(layer), 1000) << layer;
        EXPECT_EQ(m.Sample(layer, 1), 1) << layer;
        EXPECT_EQ(m.Sample(layer, 2), 0) << layer;
    }
    // Record 3 is the first with the output bits set. Record 4 has them clear, and so has its
    // command word, so both expected values depend on the output word alone.
    for (int layer : {15, 16, 17}) {
        ASSERT_EQ(m.Count(layer), 1000) << layer;
        EXPECT_EQ(m.Sample(layer, 3), 1) << layer;
        EXPECT_EQ(m.Sample(layer, 4), 0) << layer;
    }
    // No optional channel chosen, layers 18 and 19 unused.
    for (int layer : {6, 7, 18, 19})
        EXPECT_EQ(m.Count(layer), 0) << layer;
}

TEST_F(Diagrammansicht_, AShortTripStartsAtTheLeftAndAnEmptyBufferGivesAnEmptyFrame)
{
    // 300 records are fewer than the 658 that fit, so the start of the last page would be negative
    // and is held at 0.
    fahrt(300);
    EXPECT_EQ(d.ScrollBar_Diagramm.Max(), 300);
    EXPECT_EQ(d.ScrollBar_Diagramm.Position(), 0);
    EXPECT_EQ(m.GetXOffset(), 0);

    // The second trip runs over the first one: an empty buffer must still wipe the 300 old samples
    // and reset the scroll range.
    fahrt(0);
    EXPECT_EQ(d.ScrollBar_Diagramm.Max(), 0);
    EXPECT_EQ(d.ScrollBar_Diagramm.Position(), 0);
    for (int layer = 0; layer < kPlotLayers; ++layer)
        EXPECT_EQ(m.Count(layer), 0);
}

TEST_F(Diagrammansicht_, AFullBufferFillsEveryLayerWithoutOverflowingTheStore)
{
    // The longest trip the buffer takes gives 16 filled layers of 31999 samples. Layers 6 and 7
    // stay empty, because no optional channel has been chosen.
    fahrt(Fahrtaufzeichnung::kMesswertMax);
    for (int layer = 0; layer < 18; ++layer)
        EXPECT_EQ(m.Count(layer), layer == 6 || layer == 7 ? 0 : 31999) << layer;
    EXPECT_EQ(d.ScrollBar_Diagramm.Max(), 31999);
    EXPECT_EQ(m.GetXOffset(), 31999 - 658);
}

TEST_F(Diagrammansicht_, ScrollingMovesTheWindowOverTheStoredSamples)
{
    fahrt(1000);
    // Kept for comparison below: every clearing of the stored samples raises this counter, and
    // scrolling must not cause one.
    const int clears = plot.geleert;
    // Position 100 passes unchanged, 5000 is held at the last page start 342 and -3 at 0.
    for (auto [position, offset] : {std::pair{0, 0}, {100, 100}, {5000, 342}, {-3, 0}}) {
        d.ScrollBar_Diagramm.SetPosition(position);
        d.ScrollBar_DiagrammChange();
        EXPECT_EQ(m.GetXOffset(), offset) << position;
    }
    EXPECT_EQ(plot.geleert, clears);
    EXPECT_EQ(m.Count(0), 1000);
}

TEST_F(Diagrammansicht_, XTimesTwoDoublesTheScrollRangeAndKeepsTheRecordsInView)
{
    fahrt(1000);
    // A record now takes two pixels and the scroll bar counts pixels: range 1000 * 2, position 342
    // * 2 = 684. The record offset stays 342, so the left edge of the view does not jump.
    d.ToggleBox_DiaX2Change(true);
    EXPECT_EQ(m.GetXDouble(), 1);
    EXPECT_EQ(d.ScrollBar_Diagramm.Max(), 2000);
    EXPECT_EQ(d.ScrollBar_Diagramm.Position(), 684);
    EXPECT_EQ(m.GetXOffset(), 342);
    // A pixel now stands for 10 ms, so the same 658 pixels cover 6580 ms.
    EXPECT_EQ(m.XMax(), 6580);
    EXPECT_EQ(m.XInterval(), 6580);

    // A scroll in the doubled view counts two pixels a record.
    d.ScrollBar_Diagramm.SetPosition(1001);
    // The position is halved and rounded down: pixel 1001 lies within record step 500.
    d.ScrollBar_DiagrammChange();
    EXPECT_EQ(m.GetXOffset(), 500);

    d.ScrollBar_Diagramm.SetPosition(684);
    d.ToggleBox_DiaX2Change(false);
    EXPECT_EQ(m.GetXDouble(), 0);
    EXPECT_EQ(d.ScrollBar_Diagramm.Max(), 1000);
    EXPECT_EQ(d.ScrollBar_Diagramm.Position(), 342);
    EXPECT_EQ(m.XMax(), 13160);

    // Far right in the doubled view: back in the normal view the position
    // ends where the last page starts.
    d.ToggleBox_DiaX2Change(true);
    // Even the last page start of the doubled view, 2000 - 658 = 1342, halves to 671. That is
    // beyond 342, the furthest start in the normal view, so the position has to be limited again
    // after halving.
    d.ScrollBar_Diagramm.SetPosition(2000);
    d.ToggleBox_DiaX2Change(false);
    EXPECT_EQ(d.ScrollBar_Diagramm.Position(), 342);
    EXPECT_EQ(m.GetXOffset(), 342);
}

TEST_F(Diagrammansicht_, ATripRecordedInTheDoubledViewIsShownFromItsEnd)
{
    // The switch comes before the recording here, so the build itself has to work out range and
    // position in pixels: 1342 pixels give record offset 671.
    d.ToggleBox_DiaX2Change(true);
    fahrt(1000);
    EXPECT_EQ(d.ScrollBar_Diagramm.Max(), 2000);
    EXPECT_EQ(d.ScrollBar_Diagramm.Position(), 2000 - 658);
    EXPECT_EQ(m.GetXOffset(), 671);
}

TEST_F(Diagrammansicht_, AResizeSetsThePageAndTheTimeAxisOfTheNewWidth)
{
    m.SetSize(586, 343);
    d.OnResize();
    // 586 - 128 = 458 pixels, and 458 * 20 ms = 9160 ms.
    EXPECT_EQ(d.ScrollBar_Diagramm.PageSize(), 458);
    EXPECT_EQ(m.XMax(), 9160);
    d.ToggleBox_DiaX2Change(true);
    m.SetSize(386, 343);
    d.OnResize();
    // In X x 2 the axis uses 10 ms a pixel: (386 - 128) * 10 = 2580.
    EXPECT_EQ(m.XMax(), 2580);
    EXPECT_EQ(m.XInterval(), 2580);

    // Narrower than the margins: the axis keeps its start at 0.
    m.SetSize(100, 343);
    d.OnResize();
    // 100 - 128 would be negative, so the page is held at 0. The axis end must still lie above its
    // start, since a range of zero width has no scale.
    EXPECT_EQ(d.ScrollBar_Diagramm.PageSize(), 0);
    EXPECT_EQ(m.XMin(), 0);
    EXPECT_GT(m.XMax(), 0);
}

TEST_F(Diagrammansicht_, AWiderWindowPullsTheEndOfTheTripIntoView)
{
    fahrt(1000);
    m.SetSize(986, 343);
    d.OnResize();
    // The plot area grows to 986 - 128 = 858 pixels, so the last page now starts at 1000 - 858 =
    // 142. The old position 342 lies beyond that and is pulled back.
    EXPECT_EQ(d.ScrollBar_Diagramm.Position(), 142);
    EXPECT_EQ(m.GetXOffset(), 142);
}

TEST_F(Diagrammansicht_, TheSelectionPanelOpensWithTheLayersState)
{
    // The layers are changed directly in the model to show that the panel reads its state from
    // there and not from an earlier selection.
    m.SetLayerVisible(3, false);
    m.SetLayerScale(0, 5, 2);
    const Messwertauswahl w = auswahl();
    // Check boxes and scale boxes have an order of their own: entry 2 of the check boxes is layer
    // 3, I_Mot, and entry 4 of the scales is layer 0, U_Netz.
    EXPECT_EQ(w.Kanal, (std::array<bool, 6>{true, true, false, true, true, true}));
    EXPECT_EQ(w.KOpt1, 0);
    EXPECT_EQ(w.KOpt2, 0);
    EXPECT_EQ(w.BitSel1, 1);
    EXPECT_EQ(w.BitSel2, 2);
    EXPECT_EQ(w.SkalaIndex, (std::array<int, 8>{0, 0, 0, 0, 2, 0, 0, 0}));
    EXPECT_EQ(w.SkalaText[4], "5");
    // The four source choices as they stood on opening, in the order first and second optional
    // channel, first and second bit.
    EXPECT_EQ(d.DiaAuswahlAlt, (std::array<int16_t, 4>{0, 0, 1, 2}));
}

TEST_F(Diagrammansicht_, ChoosingAnOptionalChannelRebuildsAndKeepsTheScrollPosition)
{
    fahrt(1000);
    // Any position other than 342 will do: a new trip jumps to its end, while a change of
    // selection must stay where the user had scrolled to.
    d.ScrollBar_Diagramm.SetPosition(200);
    d.ScrollBar_DiagrammChange();
    Messwertauswahl w = auswahl();
    w.KOpt1 = 6; // " 6:Ausgaenge": word 5
    const int clears = plot.geleert;
    d.Button_DiaSelOKClick(w);

    // Exactly one clearing: a new source needs the samples read again from the buffer, and more
    // than one would mean the work is done twice.
    EXPECT_EQ(plot.geleert, clears + 1);
    EXPECT_TRUE(m.GetLayerVisible(6));
    EXPECT_EQ(m.Layer(6).Name.text(), "Ausgaenge");
    ASSERT_EQ(m.Count(6), 1000);
    // The item number is one above the word number, so item 6 reads word 5. Record 3 is a multiple
    // of three and carries the set output bits.
    EXPECT_EQ(m.Sample(6, 3), 0x00C3);
    EXPECT_EQ(m.Count(0), 1000); // not twice
    EXPECT_EQ(d.ScrollBar_Diagramm.Max(), 1000);
    EXPECT_EQ(d.ScrollBar_Diagramm.Position(), 200);
    EXPECT_EQ(m.GetXOffset(), 200);

    // " 0:------" hides it again with an empty name.
    w = auswahl();
    // Item 0 stands for no channel, so the rebuild stores nothing for layer 6 and the samples of
    // the former channel must be gone.
    w.KOpt1 = 0;
    d.Button_DiaSelOKClick(w);
    EXPECT_FALSE(m.GetLayerVisible(6));
    EXPECT_EQ(m.Layer(6).Name.text(), "");
    EXPECT_EQ(m.Count(6), 0);
}

TEST_F(Diagrammansicht_, ARebuildInTheDoubledViewKeepsTheScrollBarInPixels)
{
    fahrt(1000);
    d.ToggleBox_DiaX2Change(true);
    // Pixel position 400 is record offset 200. Both must survive the rebuild; mixing up the two
    // units would double or halve one of them.
    d.ScrollBar_Diagramm.SetPosition(400);
    d.ScrollBar_DiagrammChange();
    Messwertauswahl w = auswahl();
    w.KOpt2 = 10; // v_Ist
    d.Button_DiaSelOKClick(w);
    EXPECT_EQ(d.ScrollBar_Diagramm.Max(), 2000);
    EXPECT_EQ(d.ScrollBar_Diagramm.Position(), 400);
    EXPECT_EQ(m.GetXOffset(), 200);
    EXPECT_EQ(m.Layer(7).Name.text(), "v_Ist");
}

TEST_F(Diagrammansicht_, OnlyAScaleOrAVisibilityChangedRedrawsWithoutRebuilding)
{
    fahrt(1000);
    Messwertauswahl w = auswahl();
    // Text and index are set together: the text gives the scale, the index is only remembered so
    // that the panel can show the same entry again.
    w.SkalaIndex[4] = 2; // ComboBox_UNetz
    w.SkalaText[4] = "5";
    w.Kanal[0] = false; // v_Ref
    const int clears = plot.geleert;
    const int redraws = plot.redraws;
    d.Button_DiaSelOKClick(w);
    // The stored samples do not depend on scale or visibility, so one repaint is enough and the
    // buffer is not read again.
    EXPECT_EQ(plot.geleert, clears);
    EXPECT_EQ(plot.redraws, redraws + 1);
    EXPECT_EQ(m.Layer(0).Scale, 5);
    // The base factor 20 of U_Netz times the chosen scale 5.
    EXPECT_EQ(m.Layer(0).Factor, 100);
    EXPECT_EQ(m.GetLayerScaleIndex(0), 2);
    EXPECT_FALSE(m.GetLayerVisible(4));
    EXPECT_EQ(m.GetXOffset(), 342);
}

TEST_F(Diagrammansicht_, TheSelectableBitsFollowTheirItems)
{
    fahrt(12);
    // One row per item: the layer name, the sample expected in two records, and the number of
    // samples. Records 6 and 1 have opposite words, so their pair of values tells a command bit
    // (0, 1) from an output bit (1, 0).
    struct Fall {
        int item;
        const char* name;
        int wert6; // record 6: command word clear, output bits 0, 1, 6, 7 set
        int wert1; // record 1: command word all set, no output bit
        int count;
    };
    // Name and signal are independent: item 6 has a name but stores no samples, while item 0 has
    // neither.
    for (const Fall& f : {
             Fall{0, "", 0, 0, 0},
             Fall{1, "v2", 0, 1, 12},
             Fall{5, "ZP-Korrektur", 0, 1, 12},
             Fall{6, "52", 0, 0, 0}, // bit number 0: no signal
             Fall{7, "Tuer", 1, 0, 12},
         }) {
        Messwertauswahl w = auswahl();
        w.BitSel1 = f.item;
        w.BitSel2 = f.item;
        d.Button_DiaSelOKClick(w);
        // Both selectable layers get the same item, so each box must lead to the same bit and
        // name.
        for (int layer : {8, 9}) {
            EXPECT_EQ(m.Layer(layer).Name.text(), f.name) << f.item;
            ASSERT_EQ(m.Count(layer), f.count) << f.item;
            // Items without a signal leave the layer empty, and there is no sample to read.
            if (f.count) {
                EXPECT_EQ(m.Sample(layer, 6), f.wert6) << f.item;
                EXPECT_EQ(m.Sample(layer, 1), f.wert1) << f.item;
            }
        }
    }
    // The second box's blank ninth item: no values, no name.
    Messwertauswahl w = auswahl();
    w.BitSel2 = 8;
    d.Button_DiaSelOKClick(w);
    EXPECT_EQ(m.Count(9), 0);
    EXPECT_EQ(m.Layer(9).Name.text(), "");
    // A selectable bit without a signal stays visible, unlike an optional channel set to item 0,
    // which is hidden.
    EXPECT_TRUE(m.GetLayerVisible(9));
}

TEST_F(Diagrammansicht_, LayerNamesAndScalesFromTheItemTexts)
{
    // Item numbers outside the list give an empty name, below it (-1) as well as past it (31), so
    // a box without a selection needs no check by the caller.
    EXPECT_EQ(Diagrammansicht::DiaKanalName(0), "");
    EXPECT_EQ(Diagrammansicht::DiaKanalName(-1), "");
    EXPECT_EQ(Diagrammansicht::DiaKanalName(10), "v_Ist");
    EXPECT_EQ(Diagrammansicht::DiaKanalName(18), "cos(Phi)");
    EXPECT_EQ(Diagrammansicht::DiaKanalName(24), "24");
    EXPECT_EQ(Diagrammansicht::DiaKanalName(31), "");
    EXPECT_EQ(Diagrammansicht::DiaBitName(3), "vR");
    EXPECT_EQ(Diagrammansicht::DiaBitName(8), "");

    // The whole text has to be an integer, with an optional sign. Trailing letters, a leading
    // blank or a number too large for 16 bits give 0, not a part of the number or a wrapped value.
    for (auto [text, wert] : {std::pair{"1", 1},
                              {"10", 10},
                              {"-2", -2},
                              {"+5", 5},
                              {"", 0},
                              {"abc", 0},
                              {"5x", 0},
                              {" 5", 0},
                              {"99999", 0}})
        EXPECT_EQ(Diagrammansicht::SkalaWert(text), wert) << text;
}

TEST_F(Diagrammansicht_, ANonIntegerScaleGivesAFlatLine)
{
    Messwertauswahl w = auswahl();
    // Scale entry 0 belongs to layer 4. The text is no number and counts as 0, so the factor
    // becomes 10 * 0 and every sample is drawn at the layer's level. Index -1, no list entry, is
    // kept as it is.
    w.SkalaText[0] = "x";
    w.SkalaIndex[0] = -1;
    d.Button_DiaSelOKClick(w);
    EXPECT_EQ(m.Layer(4).Factor, 0);
    EXPECT_EQ(m.GetLayerScaleIndex(4), -1);
}

TEST_F(Diagrammansicht_, TheConfigurationSwitchesColoursAndTheDigitalSignals)
{
    fahrt(10);
    auto& dlg = u.diagrammkonfiguration;

    // The queued answer is what the dialog returns, colour first and digital signals second; with
    // an empty queue it counts as cancelled. Each opening also records the preset it was given.
    dlg.antworten.push_back(Diagrammkonfiguration::Auswahl{false, false});
    t.MenuItem_MessdatenKonfClick();
    ASSERT_EQ(dlg.vorgaben.size(), 1u);
    EXPECT_TRUE(dlg.vorgaben[0].farbig);
    EXPECT_TRUE(dlg.vorgaben[0].digitaleSignale);
    EXPECT_EQ(m.BackColor(), 0xFFFFFFu);
    EXPECT_EQ(m.GridColor(), 0x808080u);
    for (int l = 0; l < 18; ++l)
        EXPECT_EQ(m.Layer(l).Color, 0x000000u) << l;
    // The digital switch covers layers 10 to 17 only. Layers 8 and 9 have their own choice in the
    // selection panel and stay visible.
    for (int l = 10; l < 18; ++l)
        EXPECT_FALSE(m.GetLayerVisible(l)) << l;
    EXPECT_TRUE(m.GetLayerVisible(8));
    EXPECT_TRUE(m.GetLayerVisible(9));

    // Cancelled: nothing changes; the preset shows the scheme in force.
    t.MenuItem_MessdatenKonfClick();
    ASSERT_EQ(dlg.vorgaben.size(), 2u);
    EXPECT_FALSE(dlg.vorgaben[1].farbig);
    EXPECT_FALSE(dlg.vorgaben[1].digitaleSignale);
    EXPECT_EQ(m.BackColor(), 0xFFFFFFu);

    // Switching back must restore each layer's own colour, which the black-and-white scheme had
    // replaced in the model.
    dlg.antworten.push_back(Diagrammkonfiguration::Auswahl{true, true});
    t.MenuItem_MessdatenKonfClick();
    EXPECT_EQ(m.BackColor(), 0x000000u);
    EXPECT_EQ(m.Layer(0).Color, 0xFF0000u);
    EXPECT_EQ(m.Layer(12).Color, 0x004080u);
    EXPECT_EQ(m.Layer(17).Color, 0x008000u);
    for (int l = 10; l < 18; ++l)
        EXPECT_TRUE(m.GetLayerVisible(l)) << l;
}

TEST_F(Diagrammansicht_, ADoubleClickOpensTheRecordDrawnInThatColumn)
{
    fahrt(1000);
    // With offset 0 the pixel column equals the record number, which makes the first cases easy to
    // read.
    d.ScrollBar_Diagramm.SetPosition(0);
    d.ScrollBar_DiagrammChange();
    auto& fenster = u.dekodierfenster.captions;

    d.DiagrammDblClick(0); // the left edge: record 0 is no record
    d.DiagrammDblClick(-5);
    EXPECT_TRUE(fenster.empty());

    d.DiagrammDblClick(10);
    ASSERT_EQ(fenster.size(), 1u);
    EXPECT_EQ(fenster.back(), "Messdatensatz: 10");
    // The click also moves the grid to the record's row, so the grid and the decoded window show
    // the same record.
    EXPECT_EQ(t.Messwerte.Row, 10);

    d.ScrollBar_Diagramm.SetPosition(300);
    d.ScrollBar_DiagrammChange();
    d.DiagrammDblClick(10);
    // Column 10 plus offset 300 gives record 310.
    EXPECT_EQ(fenster.back(), "Messdatensatz: 310");

    d.ToggleBox_DiaX2Change(true);
    d.ScrollBar_Diagramm.SetPosition(0);
    d.ScrollBar_DiagrammChange();
    d.DiagrammDblClick(10);
    // Two columns share a record in X x 2: 10 / 2 and 11 / 2 both round down to 5.
    EXPECT_EQ(fenster.back(), "Messdatensatz: 5");
    d.DiagrammDblClick(11);
    EXPECT_EQ(fenster.back(), "Messdatensatz: 5");
}

TEST_F(Diagrammansicht_, ADoubleClickBeyondTheRecordedRowsDoesNothing)
{
    fahrt(20); // the grid has 127 data rows, 20 of them recorded
    // Record 20 is the last one and opens. Row 21 exists in the grid but is empty, and 5000 lies
    // beyond the grid, so these need different limits and both must do nothing.
    d.DiagrammDblClick(20);
    ASSERT_EQ(u.dekodierfenster.captions.size(), 1u);
    d.DiagrammDblClick(21);
    d.DiagrammDblClick(126);
    d.DiagrammDblClick(5000);
    EXPECT_EQ(u.dekodierfenster.captions.size(), 1u);
}

TEST_F(Diagrammansicht_, ClearingTheMeasurementWindowEmptiesTheDiagram)
{
    fahrt(1000);
    // The name is set by hand to show that clearing drops samples and scroll state but leaves the
    // layer settings alone.
    m.SetLayerName(6, "Ausgaenge");
    t.MenuItem_MesswertFensterLoeschenClick();
    for (int layer = 0; layer < kPlotLayers; ++layer)
        EXPECT_EQ(m.Count(layer), 0);
    EXPECT_EQ(m.GetXOffset(), 0);
    EXPECT_EQ(d.ScrollBar_Diagramm.Max(), 0);
    EXPECT_EQ(d.ScrollBar_Diagramm.Position(), 0);
    EXPECT_EQ(m.Layer(6).Name.text(), "Ausgaenge");
}

TEST_F(Diagrammansicht_, TheProgramsChangesAreAnnouncedToTheView)
{
    int meldungen = 0;
    // Connected before the trip, so that the three steps below count once each: build, X x 2 and
    // clearing. Filling the buffer and the grid must not announce anything by itself.
    d.geaendert.verbinden([&] { ++meldungen; });
    fahrt(100);
    d.ToggleBox_DiaX2Change(true);
    t.MenuItem_MesswertFensterLoeschenClick();
    EXPECT_EQ(meldungen, 3);
}

using Zeilen = std::vector<std::string>;

TEST_F(Diagrammansicht_, TheCursorReadsEveryShownChannelOfItsRecord)
{
    fahrt(100);
    ASSERT_EQ(m.GetXOffset(), 0);
    EXPECT_EQ(d.SatzBeiPixel(12), 12);
    EXPECT_EQ(d.PixelVonSatz(12), 12);
    // The first record is at 0 s, so record 12 is at 11 * 20 ms = 0,22 s. Its words follow from
    // satz: word 14 gives 14012 V and word 8 gives 8012, shown as 8,012 m/s. Twelve is even, so
    // the command bits are 0, and a multiple of three, so the last three signals are 1.
    EXPECT_EQ(d.CursorAblesung(12),
              (Zeilen{"Satz 12", "t = 0,22 s", "U_Netz: 14012 V", "U_ZK: 15012 V", "U_Mot: 12012 V",
                      "I_Mot: 6552,4 A", "v_Ref: 8,012 m/s", "v_Ist: 9,012 m/s", "v2: 0", "v1: 0", "v0: 0",
                      "Richtung Auf: 0", "Richtung Ab: 0", "Freigabe: 0", "Schuetz-Cntrl: 0", "Schuetz: 1",
                      "Bremse: 1", "OK: 1"}));

    // Only what is shown: v_Ist and I_Mot off, "Zeit" as Opt1, no second
    // bit, the fixed digital signals off.
    Messwertauswahl w = auswahl();
    w.Kanal[1] = false;
    w.Kanal[2] = false;
    // Item 7 reads word 6, which is 6013 in record 13 and appears in tenths as 601,3 s.
    w.KOpt1 = 7;
    w.BitSel2 = 0;
    d.Button_DiaSelOKClick(w);
    u.diagrammkonfiguration.antworten.push_back(Diagrammkonfiguration::Auswahl{true, false});
    t.MenuItem_MessdatenKonfClick();
    // Lines come in layer order and hidden layers leave no gap. Record 13 is odd, so v2 reads 1,
    // and its time is 12 * 20 ms.
    EXPECT_EQ(d.CursorAblesung(13), (Zeilen{"Satz 13", "t = 0,24 s", "U_Netz: 14013 V", "U_ZK: 15013 V",
                                            "U_Mot: 12013 V", "v_Ref: 8,013 m/s", "Zeit: 601,3 s", "v2: 1"}));
}

TEST_F(Diagrammansicht_, TheCursorFindsOnlyRecordsOfTheTrip)
{
    // 0 means no record, which works because records count from 1. Before any trip every pixel
    // gives it, and a cursor step stays there.
    EXPECT_EQ(d.SatzBeiPixel(5), 0);
    EXPECT_TRUE(d.CursorAblesung(1).empty());
    EXPECT_EQ(d.CursorSchritt(0, 1), 0);

    fahrt(100);
    for (int a : {-1, 0, 101, 5000})
        EXPECT_EQ(d.SatzBeiPixel(a), 0) << a;
    EXPECT_EQ(d.SatzBeiPixel(100), 100);
    EXPECT_TRUE(d.CursorAblesung(0).empty());
    EXPECT_TRUE(d.CursorAblesung(101).empty());

    // Two pixels a record in X x 2.
    d.ToggleBox_DiaX2Change(true);
    // Pixel 25 halves to 12 with the rest dropped. The way back gives 24, the left one of the
    // record's two pixels.
    EXPECT_EQ(d.SatzBeiPixel(25), 12);
    EXPECT_EQ(d.PixelVonSatz(12), 24);
}

TEST_F(Diagrammansicht_, TheKeysMoveTheCursorRecordByRecordAndScrollItIntoSight)
{
    fahrt(1000); // shown from its end: records 343 to 999 in sight
    ASSERT_EQ(m.GetXOffset(), 342);
    int melden = 0;
    d.geaendert.verbinden([&melden] { ++melden; });

    EXPECT_EQ(d.CursorSchritt(0, 1), 343); // no cursor yet: the first record in sight
    EXPECT_EQ(d.CursorSchritt(343, 1), 344);
    // Both steps stayed within the visible records, so nothing was scrolled and the view was not
    // told to repaint.
    EXPECT_EQ(melden, 0);

    // Record 342 would lie on column 0, where no record is drawn, so the offset goes down to 341
    // and the record appears in column 1.
    EXPECT_EQ(d.CursorSchritt(343, -1), 342); // one to the left scrolls by one
    EXPECT_EQ(m.GetXOffset(), 341);
    EXPECT_EQ(d.ScrollBar_Diagramm.Position(), 341);
    EXPECT_EQ(melden, 1);

    // The step is limited to the trip before the view scrolls, so a cursor far from the visible
    // part still brings its own record into sight.
    EXPECT_EQ(d.CursorSchritt(1, -1), 1); // the trip's first record stays
    EXPECT_EQ(m.GetXOffset(), 0);
    EXPECT_EQ(d.CursorSchritt(1000, 1), 1000); // and its last
    EXPECT_EQ(m.GetXOffset(), 342);
}

TEST_F(Diagrammansicht_, APictureGetsThePagesSettingsSamplesAndSectionAtItsOwnSize)
{
    fahrt(1000);
    // Every setting below differs from its default, so that a value the transfer forgot cannot
    // match by chance.
    d.ToggleBox_DiaX2Change(true);
    Messwertauswahl w = auswahl();
    w.Kanal[0] = false;
    w.KOpt2 = 12;
    w.SkalaIndex[4] = 3;
    w.SkalaText[4] = "10";
    d.Button_DiaSelOKClick(w);
    d.ScrollBar_Diagramm.SetPosition(400);
    d.ScrollBar_DiagrammChange();

    // A second model with its own size: 1000 - 128 = 872 pixels of plot area against the 658 of
    // the page.
    test::ModellPlot bild(1000, 500);
    d.AufFlaecheUebertragen(bild);
    const PlotModel& b = bild.modell;
    for (int l = 0; l < 20; ++l) {
        const TPlotLayer& e = m.Layer(l);
        const TPlotLayer& f = b.Layer(l);
        EXPECT_EQ(f.Name.text(), e.Name.text()) << l;
        EXPECT_EQ(f.Visible, e.Visible) << l;
        EXPECT_EQ(f.Factor, e.Factor) << l;
        EXPECT_EQ(f.Color, e.Color) << l;
        EXPECT_EQ(f.Source, e.Source) << l;
        EXPECT_EQ(f.Level, e.Level) << l;
        ASSERT_EQ(b.Count(l), m.Count(l)) << l;
        for (int r : {1, 500, 1000}) {
            // Hidden optional channels are empty, and an empty layer has no sample to compare.
            if (r <= m.Count(l)) {
                EXPECT_EQ(b.Sample(l, r), m.Sample(l, r)) << l;
            }
        }
    }
    EXPECT_FALSE(b.GetLayerVisible(4)); // v_Ref, the first check box
    // The picture starts at the same record as the page; being wider, it reaches further to the
    // right.
    EXPECT_EQ(b.GetXOffset(), 200);
    EXPECT_EQ(b.GetXDouble(), 1);
    EXPECT_EQ(b.BackColor(), m.BackColor());
    // 10 ms a pixel over the picture's own plot area.
    EXPECT_EQ(b.XMax(), (1000 - 128) * 10);
    EXPECT_FALSE(b.Locked());
    // The page itself is left as it was.
    EXPECT_EQ(m.GetXOffset(), 200);
    // Page size and axis still belong to the page's own 658 pixels at 10 ms each.
    EXPECT_EQ(m.XMax(), 658 * 10);
}

TEST_F(Diagrammansicht_, SavingThePictureAsksForNameAndSizeAndSaysWhatFailed)
{
    auto& bild = u.diagrammbild;
    // With an empty buffer the user is told so before any file dialog opens.
    t.MenuItem_DiagrammBildSpeichernClick(); // nothing recorded yet
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Info: Keine Messwerte vorhanden");
    EXPECT_TRUE(u.dialoge.anfragen.empty());

    fahrt(10);
    // The answers of the fake dialogs are queued in the order they are asked for: first the file
    // name, then the size.
    u.dialoge.waehlt("/tmp/fahrt.svg");
    bild.groessen.push_back(Diagrammbild::Groesse{320, 200});
    t.MenuItem_DiagrammBildSpeichernClick();
    ASSERT_EQ(u.dialoge.anfragen.size(), 1u);
    const auto& a = u.dialoge.anfragen[0];
    EXPECT_EQ(a.art, "Speichern");
    EXPECT_EQ(a.titel, "Diagramm als Bild speichern");
    EXPECT_EQ(a.filter, "png|*.png|svg|*.svg|(alle)|*.*");
    EXPECT_EQ(a.endung, ".png");
    ASSERT_EQ(bild.bilder.size(), 1u);
    EXPECT_EQ(bild.bilder[0].pfad, "/tmp/fahrt.svg");
    EXPECT_EQ(bild.bilder[0].groesse.breite, 320);
    EXPECT_EQ(bild.bilder[0].groesse.hoehe, 200);
    // The shared file number is not used up by an export.
    EXPECT_EQ(t.Dateien.DateiNummer, 0);

    // Size cancelled: no picture; name cancelled: not even the size.
    u.dialoge.waehlt("/tmp/fahrt.png");
    t.MenuItem_DiagrammBildSpeichernClick();
    u.dialoge.bricht();
    t.MenuItem_DiagrammBildSpeichernClick();
    // The first save and the one with the size cancelled asked for a size. The one with the name
    // cancelled stopped earlier, hence two.
    EXPECT_EQ(bild.groesseGefragt, 2);
    EXPECT_EQ(bild.bilder.size(), 1u);

    u.dialoge.waehlt("/tmp/fahrt.png");
    bild.groessen.push_back(Diagrammbild::Groesse{64, 64});
    // The writer reports failure with a reason, and that reason has to reach the user at the end
    // of the message.
    bild.ergebnis = {false, "Datentraeger voll"};
    t.MenuItem_DiagrammBildSpeichernClick();
    EXPECT_EQ(u.meldungen.letzteMeldung(), "Fehler: Konnte Datei nicht schreiben: Datentraeger voll");
}

TEST(DiagrammansichtOhnePlot, EveryOperationWithoutAPlotDoesNothing)
{
    test::TerminalUmgebung u;
    Terminal& t = u.t();
    Diagrammansicht& d = t.Diagramm;
    // One record is in the buffer, so the calls below cannot return early for want of data; what
    // stops them is the lack of a plot.
    t.Aufzeichnung.ZeileAnfuegen() = satz(1);
    d.Einrichten();
    d.OnResize();
    t.Aufzeichnung.DiagrammAuffrischen();
    d.ToggleBox_DiaX2Change(true);
    // The panel must hand out a state that can be passed straight back, even with no layers to
    // read it from.
    d.Button_DiaSelOKClick(d.Button_DiaSelClick());
    d.DiagrammDblClick(1);
    t.MenuItem_MessdatenKonfClick();
    t.MenuItem_MesswertFensterLoeschenClick();
    // The scroll range stays 0 although a record exists, and neither the decoded window nor the
    // configuration dialog opens.
    EXPECT_EQ(d.ScrollBar_Diagramm.Max(), 0);
    EXPECT_TRUE(u.dekodierfenster.captions.empty());
    EXPECT_TRUE(u.diagrammkonfiguration.vorgaben.empty());
}

} // namespace
} // namespace qxr
