// The panel painted offscreen: pixels at the places the rules fix.
#include "diagram/ui/Plotpanel.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using qxr::TColor;
using qxr::ui::TPlotPanel;
using namespace qxr;

namespace {

QRgb rgb(TColor c)
{
    return TPlotPanel::farbe(c).rgb();
}

constexpr TColor kRot = 0x0000FF;
constexpr TColor kBlau = 0xFF0000;
constexpr TColor kSchwarz = 0x000000;
constexpr TColor kWeiss = 0xFFFFFF;
constexpr TColor kSilber = 0xC0C0C0;

// Pixels of a rectangle of the picture that differ from a colour.
int andere(const QImage& bild, QRect r, TColor c)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (bild.pixel(x, y) != rgb(c))
                ++n;
    return n;
}

struct Panel : ::testing::Test {
    TPlotPanel plot;

    void SetUp() override { plot.SetColor(kSilber); }
    QRgb bmp(int x, int y) const { return plot.PlotBMP().pixel(x, y); }
    QRgb schirm(int x, int y) const { return plot.Screen().pixel(x, y); }

    // One pixel per unit: x = 120 + k, y = 185 - v on a new panel; grid
    // lines only at 0, on the left edge and just below the frame.
    void einsZuEins()
    {
        plot.SetXMax(165);
        plot.SetYMax(170);
        plot.SetYMin(0);
        plot.SetXInterval(1000);
        plot.SetYInterval(1000);
    }
};

TEST_F(Panel, NewPanelShowsAnEmptyFrame)
{
    EXPECT_EQ(plot.width(), 300);
    EXPECT_EQ(plot.height(), 200);
    EXPECT_EQ(plot.PlotBMP().size(), QSize(298, 198));
    // Frame on PlotRect (120, 15, 285, 185).
    for (auto [x, y] : {std::pair{120, 50}, {284, 50}, {200, 15}, {200, 184}})
        EXPECT_EQ(bmp(x, y), rgb(kSchwarz)) << x << "," << y;
    EXPECT_EQ(bmp(150, 50), rgb(kWeiss));
    EXPECT_EQ(bmp(119, 50), rgb(kSilber));
    // The lines at the range's ends lie on x(10) = 285 and y(-1) = 185: one
    // pixel beyond the frame's right and bottom edges.
    EXPECT_EQ(bmp(285, 50), rgb(kSchwarz));
    EXPECT_EQ(bmp(200, 185), rgb(kSchwarz));
    EXPECT_EQ(bmp(286, 50), rgb(kSilber));
    // Grid: X 0..10 at 16.5 pixels, Y -1..1 at 85 pixels.
    EXPECT_EQ(bmp(153, 50), rgb(kSchwarz));
    EXPECT_EQ(bmp(170, 50), rgb(kSchwarz));
    EXPECT_EQ(bmp(169, 50), rgb(kWeiss));
    EXPECT_EQ(bmp(200, 100), rgb(kSchwarz));
    EXPECT_EQ(bmp(200, 101), rgb(kWeiss));
    // No marks: the margins hold nothing but their colour.
    EXPECT_EQ(andere(plot.PlotBMP(), QRect(2, 186, 296, 12), kSilber), 0);
    EXPECT_EQ(andere(plot.PlotBMP(), QRect(2, 2, 117, 196), kSilber), 0);
    // The screen shows the picture.
    EXPECT_EQ(schirm(153, 50), rgb(kSchwarz));
    EXPECT_EQ(schirm(50, 50), rgb(kSilber));
}

TEST_F(Panel, ColoursAreBgr)
{
    plot.SetBackColor(kBlau); // redraws at once
    EXPECT_EQ(bmp(150, 50), qRgb(0, 0, 255));
    plot.SetGridColor(kRot);
    EXPECT_EQ(bmp(153, 50), qRgb(255, 0, 0));
    EXPECT_EQ(schirm(153, 50), qRgb(255, 0, 0));
}

TEST_F(Panel, CurvePointsAndSegments)
{
    einsZuEins();
    plot.SetLayerColor(3, kRot);
    for (std::int16_t v : {50, 50, 50, 80})
        plot.AddValue(v, 3);
    // (121,135) (122,135) (123,135) (124,105)
    EXPECT_EQ(bmp(121, 135), rgb(kRot));
    EXPECT_EQ(bmp(122, 135), rgb(kRot));
    EXPECT_EQ(schirm(122, 135), rgb(kRot));
    // The steep step up: every row between the two points, in column 123
    // or 124 (which one is the painter's choice).
    auto stufe = [&] {
        for (int y = 107; y <= 133; ++y)
            if (bmp(123, y) != rgb(kRot) && bmp(124, y) != rgb(kRot))
                return y;
        return 0;
    };
    EXPECT_EQ(stufe(), 0);
    EXPECT_EQ(bmp(124, 136), rgb(kWeiss));
    EXPECT_EQ(bmp(125, 105), rgb(kWeiss)); // nothing after the last point
    // A redraw replays the same points.
    plot.Paint();
    EXPECT_EQ(bmp(122, 135), rgb(kRot));
    EXPECT_EQ(stufe(), 0);
}

TEST_F(Panel, LockedFillShowsOnceAtTheEnd)
{
    einsZuEins();
    plot.SetLayerColor(0, kRot);
    plot.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plot));
    const QImage vorher = plot.grab().toImage();
    const QImage bildVorher = plot.PlotBMP();

    plot.SetLock(true);
    for (int i = 0; i < 30000; ++i)
        plot.AddValue(static_cast<std::int16_t>(40 + i % 50), 0);
    plot.Paint(); // even a redraw in the locked phase shows nothing
    QCoreApplication::processEvents();
    EXPECT_EQ(plot.grab().toImage(), vorher);
    EXPECT_EQ(plot.WorkBmp().pixel(121, 145), rgb(kRot));

    plot.SetLock(false);
    QCoreApplication::processEvents();
    const QImage nachher = plot.grab().toImage();
    EXPECT_NE(nachher, vorher);
    EXPECT_EQ(nachher.pixel(121, 145), rgb(kRot));
    EXPECT_NE(plot.PlotBMP(), bildVorher);
}

// Unlocked, every sample reaches the picture and the screen at once, in
// every mode and pen width, also after a locked phase.
TEST_F(Panel, ScreenFollowsEverySample)
{
    plot.SetYMin(-400);
    plot.SetYMax(400);
    plot.SetLayer(0, pmLine, 2, kRot);
    plot.SetLayer(1, pmBit, 1, kBlau);
    plot.SetLayer(2, pmDot, 5, 0x00FF00);
    plot.SetLayer(3, pmBar, 3, 0xFF00FF);
    plot.SetLayerLevel(1, -200);
    auto gleich = [&](const QImage& a, const QImage& b, TRect r) {
        return a.copy(QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1))) ==
               b.copy(QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)));
    };
    for (int i = 1; i <= 120; ++i) {
        if (i == 40)
            plot.SetLock(true);
        if (i == 60)
            plot.SetLock(false);
        for (int l = 0; l < 4; ++l)
            plot.AddValue(static_cast<std::int16_t>(l == 1 ? (i / 7) & 1 : (i * 37 + l * 101) % 700 - 350),
                          l);
        if (i < 40 || i >= 60) {
            ASSERT_TRUE(gleich(plot.WorkBmp(), plot.PlotBMP(), plot.Model().PlotRect())) << i;
            ASSERT_TRUE(gleich(plot.PlotBMP(), plot.Screen(), plot.Model().InnerRect())) << i;
        }
    }
    EXPECT_GT(andere(plot.Screen(), QRect(121, 16, 163, 168), kWeiss), 500);
}

TEST_F(Panel, ClearDataStartsANewCurve)
{
    einsZuEins();
    plot.SetLayerColor(1, kRot);
    for (std::int16_t v : {10, 20, 30})
        plot.AddValue(v, 1);
    plot.ClearData();
    EXPECT_EQ(bmp(122, 165), rgb(kWeiss)); // old curve gone
    plot.AddValue(100, 1);
    plot.AddValue(100, 1);
    EXPECT_EQ(bmp(121, 85), rgb(kRot));
    // Nothing joins (123, 155) to the new (121, 85).
    EXPECT_EQ(andere(plot.PlotBMP(), QRect(121, 90, 3, 70), kWeiss), 0);
}

TEST_F(Panel, BitLayerBandAndLevel)
{
    plot.SetXMax(165);
    plot.SetYMax(1100);
    plot.SetYMin(-100); // 170 pixels for 1200 units
    plot.SetLayer(8, pmBit, 1, kRot);
    plot.SetLayerLevel(8, 0);
    plot.AddValue(0, 8);
    plot.AddValue(0, 8);
    plot.AddValue(1, 8);
    plot.AddValue(1, 8);
    const int null = 185 - 14;  // 100 units: 14.17 pixels
    const int band = 185 - 159; // 1125 units: 159.4 pixels
    EXPECT_EQ(bmp(121, null), rgb(kRot));
    EXPECT_EQ(bmp(123, null + 1), rgb(kWeiss));
    // A set bit: a stroke 1024 units high at its sample.
    EXPECT_EQ(bmp(123, band + 1), rgb(kRot));
    EXPECT_EQ(bmp(123, (null + band) / 2), rgb(kRot));
    EXPECT_EQ(bmp(124, (null + band) / 2), rgb(kRot));
    EXPECT_EQ(bmp(122, (null + band) / 2), rgb(kWeiss));
}

TEST_F(Panel, HiddenLayerDrawnUntilTheNextRedraw)
{
    einsZuEins();
    plot.SetLayerColor(2, kRot);
    plot.SetLayerName(2, "U_Mot");
    plot.SetLayerLevel(2, 32717); // the name 50 pixels below the top
    plot.SetLayerVisible(2, false);
    plot.AddValue(60, 2);
    plot.AddValue(60, 2);
    EXPECT_EQ(bmp(121, 125), rgb(kRot));
    const QRect legende(2, 2, 117, 100);
    plot.Paint();
    EXPECT_EQ(bmp(121, 125), rgb(kWeiss));
    EXPECT_EQ(andere(plot.PlotBMP(), legende, kSilber), 0);
    plot.SetLayerVisible(2, true);
    plot.Paint();
    EXPECT_EQ(bmp(121, 125), rgb(kRot));
    EXPECT_GT(andere(plot.PlotBMP(), legende, kSilber), 0); // the name, in red
    EXPECT_GT(andere(plot.PlotBMP(), legende, kRot), 0);
}

TEST_F(Panel, LayerSettingsWaitForTheHost)
{
    einsZuEins();
    plot.SetLayerColor(0, kRot);
    plot.AddValue(50, 0);
    plot.AddValue(50, 0);
    plot.SetLayerColor(0, kBlau);
    EXPECT_EQ(bmp(121, 135), rgb(kRot));
    plot.Paint();
    EXPECT_EQ(bmp(121, 135), rgb(kBlau));
}

TEST_F(Panel, XDoubleAndOffsetChooseTheWindow)
{
    einsZuEins();
    plot.SetLayerColor(0, kRot);
    plot.SetLock(true);
    for (int i = 1; i <= 1000; ++i)
        plot.AddValue(static_cast<std::int16_t>(i < 500 ? 20 : 120), 0);
    plot.SetLock(false);
    plot.SetXOffset(450);
    plot.Paint();
    // Record 450 + k at 120 + k: the step at 500 lies at x 169/170.
    EXPECT_EQ(bmp(160, 165), rgb(kRot));
    EXPECT_EQ(bmp(180, 65), rgb(kRot));
    plot.SetXDouble(1);
    plot.Paint();
    EXPECT_EQ(bmp(200, 165), rgb(kRot)); // two pixels per record: step at 220
    EXPECT_EQ(bmp(240, 65), rgb(kRot));
    plot.SetXOffset(1000);
    plot.Paint();
    EXPECT_EQ(andere(plot.PlotBMP(), QRect(121, 16, 163, 168), kWeiss), 0);
}

TEST_F(Panel, MarksWithTheLocalesSeparator)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TPlotPanel p;
    QLocale::setDefault(QLocale::c());
    p.resize(784, 335);
    p.SetMargin(8);
    p.SetXMarks(true);
    p.SetYMarks(true);
    p.SetYMax(32767);
    p.SetYMin(-32768);
    p.SetYInterval(33768);
    std::vector<std::pair<double, QString>> x, y;
    p.SetOnXMarksWrite([&](TPlotPanel*, long double v, QString& t, QFont&, bool&) {
        x.push_back({double(v), t});
    });
    p.SetOnYMarksWrite([&](TPlotPanel* s, long double v, QString& t, QFont&, bool& erledigt) {
        EXPECT_EQ(s, &p);
        y.push_back({double(v), t});
        erledigt = true;
    });
    p.SetXMax(13120);
    x.clear();
    y.clear();
    p.SetXInterval(13120);
    EXPECT_EQ(x, (std::vector<std::pair<double, QString>>{{0, "0"}, {13.12, "13,1"}, {6560, "Sek."}}));
    EXPECT_EQ(y, (std::vector<std::pair<double, QString>>{{0, "0"}}));
    // X marks below the plot area, the Y mark handled by the host: none.
    const int unten = p.height() - p.Model().BottomMargin();
    EXPECT_GT(andere(p.PlotBMP(), QRect(110, unten + 1, 670, p.Model().BottomMargin() - 3), 0xF0F0F0), 0);
    EXPECT_EQ(andere(p.PlotBMP(), QRect(60, 8, 59, unten - 8), 0xF0F0F0), 0);
}

TEST_F(Panel, YCaptionReadsBottomToTop)
{
    plot.SetYLabel("Spannung");
    const int h = QFontMetrics(plot.YMarksFont()).height();
    const int w = QFontMetrics(plot.YMarksFont()).horizontalAdvance("Spannung");
    EXPECT_EQ(plot.Model().LeftMargin(), 120 + h);
    const int x0 = 15 / 2 + 2;
    const int y0 = (200 - w) / 2;
    EXPECT_GT(andere(plot.PlotBMP(), QRect(x0, y0 + 1, h, w), kSilber), 0);
    EXPECT_EQ(andere(plot.PlotBMP(), QRect(x0 + h, 2, 120 - x0 - h, 196), kSilber), 0);
    EXPECT_EQ(andere(plot.PlotBMP(), QRect(x0, 2, h, y0 - 2), kSilber), 0);
}

TEST_F(Panel, FontsAreMeasuredAsTheyAreWritten)
{
    plot.SetXMarks(true);
    plot.SetTitle("Fahrt 12");
    QFont gross = plot.XMarksFont();
    gross.setPixelSize(30);
    plot.SetXMarksFont(gross); // redraws
    EXPECT_EQ(plot.Model().BottomMargin(), 15 + QFontMetrics(gross).height() + 2);
    QFont titel = plot.font();
    titel.setPixelSize(24);
    plot.setFont(titel);
    EXPECT_EQ(plot.Model().TopMargin(), 15 + QFontMetrics(titel).height() + 2);
    EXPECT_EQ(plot.PlotBMP().pixel(200, plot.Model().TopMargin()), rgb(kSchwarz)); // the frame moved down
}

TEST_F(Panel, PenStyleDrawsEveryCurve)
{
    einsZuEins();
    QPen strich = plot.PlotPen();
    strich.setStyle(Qt::DashLine);
    strich.setColor(Qt::green); // colour and width come from the layer
    plot.SetPlotPen(strich);
    plot.SetLayer(0, pmBar, 1, kRot);
    plot.AddValue(150, 0); // a bar from y(0) = 185 up to y(150) = 35
    const QRect balken(121, 36, 1, 149);
    const int rot = 149 - andere(plot.PlotBMP(), balken, kRot);
    EXPECT_GT(rot, 40);
    EXPECT_LT(rot, 130); // dashes with gaps
    EXPECT_EQ(andere(plot.PlotBMP(), balken, kWeiss), rot);
}

TEST_F(Panel, GeometryForTheHost)
{
    QWidget eltern;
    auto* p = new TPlotPanel(&eltern);
    EXPECT_EQ(p->parentWidget(), &eltern);
    p->move(7, 184);
    p->SetMargin(8);
    EXPECT_EQ(p->PlotLeft(), 127);
    EXPECT_EQ(p->HorzMargins(), 128);
    p->resize(400, 250);
    p->Paint();
    EXPECT_EQ(p->PlotBMP().size(), QSize(398, 248));
    EXPECT_EQ(p->PlotBMP().pixel(391, 100), rgb(kSchwarz)); // new right edge of the frame
}

TEST_F(Panel, DoubleClickReportsThePosition)
{
    QSignalSpy spy(&plot, &TPlotPanel::OnDblClick);
    QTest::mouseDClick(&plot, Qt::LeftButton, {}, QPoint(130, 40));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toPoint(), QPoint(130, 40));
}

} // namespace
