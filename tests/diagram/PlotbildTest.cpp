// The diagram offscreen (Plotbild, what qxr-tool renders) is the picture
// page "Diagramm" of the program shows: the same trip in both, compared
// pixel by pixel, as loaded, in X x 2 and scrolled.
#include "diagram/render/Plotbild.h"

#include "app/Anwendung.h"
#include "diagram/ui/Plotpanel.h"
#include "measurement/MessHilfen.h"

#include <QLocale>
#include <QTabBar>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace qxr;
using qxr::ui::Anwendung;
namespace fs = std::filesystem;
using qxr::ui::TPlotPanel;

namespace {

std::unique_ptr<Plattform> plattformMit(test::FakeSerialPort& port)
{
    auto p = std::make_unique<test::FakePlattform>(port);
    p->portEintragen(1, "fake:COM1");
    return p;
}

// A trip of curves and switching bits, into a core's buffer.
void fahrt(Terminal& t, int n)
{
    Fahrtaufzeichnung& a = t.Aufzeichnung;
    a.MenuItem_MesswertFensterLoeschenClick();
    for (int r = 1; r <= n; ++r) {
        MesswertSatz& s = a.ZeileAnfuegen();
        s[2] = static_cast<uint16_t>(r > 50 ? 0x0562 : 0);
        s[5] = static_cast<uint16_t>(r > 80 && r < 700 ? 0x0043 : 0);
        s[8] = static_cast<uint16_t>(1600 * std::sin(r / 120.0));
        s[9] = static_cast<uint16_t>(1580 * std::sin((r - 2) / 120.0));
        s[12] = static_cast<uint16_t>(380 + r % 7);
        s[13] = static_cast<uint16_t>(245 + (r % 40));
        s[14] = 400;
        s[15] = static_cast<uint16_t>(540 + r % 13);
    }
}

// Pixels in which two pictures differ; -1 when their sizes differ.
int unterschiede(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++n;
    return n;
}

// The marks' separator follows the locale; the golden picture has ".".
[[maybe_unused]] const bool kLocale = [] {
    QLocale::setDefault(QLocale::c());
    return true;
}();

struct Plotbild : ::testing::Test {
    test::FakeSerialPort port;
    Anwendung app{plattformMit(port)};
    ui::TForm1& f1 = app.form1();
    Terminal& kern = app.kern();
    TPlotPanel* plot = f1.findChild<TPlotPanel*>("Diagramm");

    // A second core, as qxr-tool has one, drawing into a Plotbild.
    test::TerminalUmgebung u;
    Terminal& t = u.t();
    std::unique_ptr<render::Plotbild> bild;

    void SetUp() override
    {
        ASSERT_NE(plot, nullptr);
        f1.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f1));
        f1.TabControl1()->setCurrentIndex(4);
        t.FormCreate();
        bild = std::make_unique<render::Plotbild>(plot->width(), plot->height());
        t.Diagramm.PlotAnbinden(bild.get());
        t.Diagramm.Einrichten();
        t.Diagramm.OnResize(); // as the window's first resize
    }
    void TearDown() override { t.Diagramm.PlotAnbinden(nullptr); }

    // Both loaded as "Messwerte aus Datei laden" leaves them.
    void laden(int n)
    {
        for (Terminal* k : {&kern, &t}) {
            fahrt(*k, n);
            k->Aufzeichnung.DiagrammErstellen();
        }
    }
    QImage seite() { return plot->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

TEST_F(Plotbild, IsThePicturePageDiagrammShows)
{
    EXPECT_EQ(unterschiede(seite(), bild->Painter().Picture()), 0);

    laden(1000);
    EXPECT_EQ(unterschiede(seite(), bild->Painter().Picture()), 0);

    for (Terminal* k : {&kern, &t})
        k->Diagramm.ToggleBox_DiaX2Change(true);
    EXPECT_EQ(unterschiede(seite(), bild->Painter().Picture()), 0);

    for (Terminal* k : {&kern, &t}) {
        k->Diagramm.ScrollBar_Diagramm.SetPosition(700);
        k->Diagramm.ScrollBar_DiagrammChange();
    }
    EXPECT_EQ(unterschiede(seite(), bild->Painter().Picture()), 0);
}

// The picture qxr-tool drew for a trip file of the simulator (X x 2, from
// record 100) is what the page shows for that file.
TEST_F(Plotbild, TheToolsPictureOfAFileIsThePagesPicture)
{
    u.dialoge.waehlt(fs::path(QXR_WERKZEUG_DATEN) / "fahrt-sim.qxw");
    t.MenuItem_MesswerteLadenClick();
    ASSERT_EQ(t.Aufzeichnung.MesswertAnzahl, 250);
    Fahrtaufzeichnung& a = kern.Aufzeichnung;
    a.MenuItem_MesswertFensterLoeschenClick();
    for (int r = 1; r <= t.Aufzeichnung.MesswertAnzahl; ++r)
        a.ZeileAnfuegen() = t.Aufzeichnung.MesswertPuffer[static_cast<size_t>(r)];
    a.DiagrammErstellen();
    kern.Diagramm.ToggleBox_DiaX2Change(true);
    kern.Diagramm.ScrollBar_Diagramm.SetPosition(99 * 2);
    kern.Diagramm.ScrollBar_DiagrammChange();

    const QImage golden(QString::fromStdString((fs::path(QXR_WERKZEUG_DATEN) / "diagramm-x2.png").string()));
    ASSERT_FALSE(golden.isNull());
    // Fonts of another machine may set a few text pixels differently.
    EXPECT_LE(unterschiede(seite(), golden.convertToFormat(QImage::Format_RGB32)), 64);
    EXPECT_GE(unterschiede(seite(), golden.convertToFormat(QImage::Format_RGB32)), 0);
}

TEST_F(Plotbild, PngHoldsThePicture)
{
    laden(300);
    const std::string png = render::PngDaten(bild->Painter());
    ASSERT_FALSE(png.empty());
    QImage gelesen;
    ASSERT_TRUE(gelesen.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()),
                                     "PNG"));
    EXPECT_EQ(unterschiede(gelesen.convertToFormat(QImage::Format_RGB32), seite()), 0);
}

TEST_F(Plotbild, SvgDrawsTheSameLayoutAsVectors)
{
    if (!render::SvgVerfuegbar())
        GTEST_SKIP() << "ohne Qt SVG gebaut";
    laden(300);
    const std::string svg = render::SvgDaten(bild->Painter(), "fahrt");
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("viewBox=\"0 0 784 343\""), std::string::npos);
    EXPECT_NE(svg.find("shape-rendering=\"crispEdges\""), std::string::npos);
    // The texts are texts: legend names and the X caption's marks.
    for (const char* text : {">U_Netz<", ">v_Ref<", ">Bremse<", ">Sek.<"})
        EXPECT_NE(svg.find(text), std::string::npos) << text;
    // The raster picture is as it was: drawing the vectors changed nothing.
    EXPECT_EQ(unterschiede(bild->Painter().Picture(), seite()), 0);
}

} // namespace
