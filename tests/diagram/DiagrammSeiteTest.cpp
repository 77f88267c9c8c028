// Page "Diagramm" of the program, offscreen: the plot panel over the page,
// the scroll bar and X x 2 wired to the core, the selection panel, the
// double click and TForm6, driven like a user.
#include "app/Anwendung.h"
#include "diagram/ui/Plotpanel.h"
#include "diagram/ui/TForm6.h"
#include "measurement/MessHilfen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qxr;
using qxr::ui::Anwendung;
using qxr::ui::TPlotPanel;

namespace {

// The platform knows one port, COM1, which leads to the fake, so the program starts without real
// hardware.
std::unique_ptr<Plattform> plattformMit(test::FakeSerialPort& port)
{
    auto p = std::make_unique<test::FakePlattform>(port);
    p->portEintragen(1, "fake:COM1");
    return p;
}

// The order of the members matters: port is there before app is built on it and outlives it, and
// the pointers below are looked up in the main form that app provides. findChild gives null for a
// name that does not exist, hence the checks in SetUp.
struct DiagrammSeite : ::testing::Test {
    test::FakeSerialPort port;
    Anwendung app{plattformMit(port)};
    ui::TForm1& f1 = app.form1();
    Terminal& kern = app.kern();
    Diagrammansicht& d = kern.Diagramm;
    TPlotPanel* plot = f1.findChild<TPlotPanel*>("Diagramm");
    QScrollBar* scroll = f1.findChild<QScrollBar*>("ScrollBar_Diagramm");
    QPushButton* x2 = f1.findChild<QPushButton*>("ToggleBox_DiaX2");
    QPushButton* diaSel = f1.findChild<QPushButton*>("Button_DiaSel");
    QWidget* panel = f1.control("Panel_DiaSel");
    template <typename T> T* im(const char* name) { return panel->findChild<T*>(QString::fromLatin1(name)); }

    void SetUp() override
    {
        ASSERT_NE(plot, nullptr);
        ASSERT_NE(scroll, nullptr);
        ASSERT_NE(panel, nullptr);
        f1.show();
        // Sizes and visibility count only once the window is really shown, and the plot's page has
        // to be the current one, which is tab index 4.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f1));
        f1.TabControl1()->setCurrentIndex(4);
    }
    // A trip of n records ends: buffer and grid filled, diagram refreshed.
    void fahrt(int n)
    {
        Fahrtaufzeichnung& a = kern.Aufzeichnung;
        a.PufferLeeren();
        for (int r = 1; r <= n; ++r) {
            MesswertSatz& s = a.ZeileAnfuegen();
            s.fill(0);
            // v_Ref is a sawtooth: it climbs by 10 per record to 1990 at record 199 and falls back
            // to 0 at record 200.
            s[8] = static_cast<uint16_t>(r % 200 * 10); // v_Ref
            // From record 101 on, bits 0 and 6 of word 5 are set, so the trip has one change in
            // its bit signals.
            s[5] = static_cast<uint16_t>(r > 100 ? 0x41 : 0);
        }
        kern.Messwerte.MesswertGridFuellen();
        a.DiagrammAuffrischen();
    }
    // The width left for curves. At normal scale a record takes one pixel, so this is also the
    // number of records on one page.
    int seitenbreite() const { return plot->width() - plot->HorzMargins(); }
};

TEST_F(DiagrammSeite, ThePlotCoversThePageAboveTheScrollBar)
{
    QWidget* info = f1.control("Info");
    EXPECT_EQ(plot->geometry().left(), info->geometry().left());
    EXPECT_EQ(plot->geometry().top(), info->geometry().top());
    EXPECT_EQ(plot->width(), info->width());
    // The 16 pixels missing from the height are the strip left for the scroll bar.
    EXPECT_EQ(plot->height(), info->height() - 16);
    for (QWidget* w : {static_cast<QWidget*>(plot), static_cast<QWidget*>(scroll), static_cast<QWidget*>(x2),
                       static_cast<QWidget*>(diaSel)})
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(plot->Margin(), 8);
    EXPECT_EQ(plot->BorderWidth(), 0);
    EXPECT_EQ(plot->PlotPen().color(), QColor(255, 0, 0));
    EXPECT_EQ(plot->PlotPen().width(), 1);
    EXPECT_EQ(d.ScrollBar_Diagramm.PageSize(), seitenbreite());
    // With no trip loaded the time axis spans 20 pages: a page of 600 would give 12000.
    EXPECT_EQ(plot->XMax(), seitenbreite() * 20);

    // The window grows: page and time axis follow.
    const int vorher = seitenbreite();
    // The old width has to be read before the resize. processEvents lets the pending layout work
    // run, and without it the old sizes could still be seen. 100 pixels more make the axis 2000
    // longer.
    f1.resize(f1.width() + 100, f1.height());
    QCoreApplication::processEvents();
    EXPECT_EQ(seitenbreite(), vorher + 100);
    EXPECT_EQ(d.ScrollBar_Diagramm.PageSize(), vorher + 100);
    EXPECT_EQ(plot->XMax(), (vorher + 100) * 20);
}

TEST_F(DiagrammSeite, TheScrollBarFollowsTheTripAndMovesTheWindow)
{
    fahrt(2000);
    const int seite = seitenbreite();
    // Qt's maximum is the start of the last page, not the number of records: with a page of 600 it
    // would be 1400. The value stands there too, because a finished trip is shown from its end.
    EXPECT_EQ(scroll->maximum(), 2000 - seite);
    EXPECT_EQ(scroll->pageStep(), seite);
    EXPECT_EQ(scroll->value(), 2000 - seite);
    EXPECT_EQ(plot->GetXOffset(), 2000 - seite);

    scroll->setValue(100);
    EXPECT_EQ(plot->GetXOffset(), 100);

    // At double width a record takes two pixels. The scroll bar counts pixels, so its range grows
    // to 4000 and its position from 100 to 200, whereas the plot's offset counts records and stays
    // at 100. Switching back halves the position again.
    x2->click();
    EXPECT_TRUE(d.ToggleBox_DiaX2);
    EXPECT_EQ(plot->GetXDouble(), 1);
    EXPECT_EQ(scroll->maximum(), 4000 - seite);
    EXPECT_EQ(scroll->value(), 200);
    EXPECT_EQ(plot->GetXOffset(), 100);
    x2->click();
    EXPECT_EQ(scroll->value(), 100);
    EXPECT_EQ(plot->GetXDouble(), 0);
}

TEST_F(DiagrammSeite, TheCurvesArePaintedInTheirColours)
{
    fahrt(2000);
    scroll->setValue(0);
    const QImage bild = plot->Screen();
    const QRgb gruen = QColor(0, 0x80, 0).rgb(); // v_Ref
    int n = 0;
    // Counting starts right of the left margin, so that green scale labels cannot pass for the
    // curve. Only the exact colour counts; blended pixels do not.
    for (int y = 0; y < bild.height(); ++y)
        for (int x = plot->Model().LeftMargin(); x < bild.width(); ++x)
            n += bild.pixel(x, y) == gruen;
    EXPECT_GT(n, 500);
}

TEST_F(DiagrammSeite, TheSelectionPanelShowsTheLayersAndAppliesTheChoice)
{
    fahrt(1000);
    diaSel->click();
    ASSERT_TRUE(panel->isVisible());
    auto* kopt1 = im<QComboBox>("ComboBox_KOpt1");
    auto* bit2 = im<QComboBox>("ComboBox_BitSel2");
    auto* skala = im<QComboBox>("ComboBox_UNetz");
    ASSERT_TRUE(kopt1 && bit2 && skala);
    EXPECT_EQ(kopt1->count(), 31);
    EXPECT_EQ(im<QComboBox>("ComboBox_BitSel1")->count(), 8);
    EXPECT_EQ(bit2->count(), 9);
    EXPECT_EQ(bit2->currentIndex(), 2);
    EXPECT_EQ(skala->count(), 4);
    EXPECT_TRUE(im<QCheckBox>("CheckBox_VRef")->isChecked());
    EXPECT_EQ(im<QCheckBox>("CheckBox_UZK")->text(), QStringLiteral("   U_ZK"));
    EXPECT_EQ(im<QPushButton>("Button_DiaSelEx")->text(), QStringLiteral("Abbbrechen"));

    // The three changes remain in the panel's controls until OK hands them over together.
    kopt1->setCurrentIndex(6);
    skala->setCurrentIndex(2);
    im<QCheckBox>("CheckBox_IMot")->setChecked(false);
    im<QPushButton>("Button_DiaSelOK")->click();
    EXPECT_FALSE(panel->isVisible());
    // The option picked in ComboBox_KOpt1 appears in layer 6 with a value for each of the 1000
    // records, the scale choice sets the factor of layer 0, and the cleared CheckBox_IMot hides
    // layer 3.
    EXPECT_EQ(plot->Model().Layer(6).Name.text(), "Ausgaenge");
    EXPECT_EQ(plot->Model().Count(6), 1000);
    EXPECT_EQ(plot->Model().Layer(0).Factor, 100);
    EXPECT_FALSE(plot->GetLayerVisible(3));

    // Abbbrechen and leaving the page apply nothing.
    diaSel->click();
    // A reopened panel shows the choice that was applied last, not the defaults.
    EXPECT_EQ(kopt1->currentIndex(), 6);
    EXPECT_EQ(skala->currentIndex(), 2);
    kopt1->setCurrentIndex(0);
    im<QPushButton>("Button_DiaSelEx")->click();
    EXPECT_FALSE(panel->isVisible());
    diaSel->click();
    kopt1->setCurrentIndex(0);
    f1.TabControl1()->setCurrentIndex(3);
    // isVisible would also be false merely because a parent is hidden; isHidden is true only if
    // the panel itself was hidden.
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(plot->Model().Layer(6).Name.text(), "Ausgaenge");
}

TEST_F(DiagrammSeite, ADoubleClickOnThePlotOpensTheRecordUnderTheMouse)
{
    fahrt(1000);
    // With the window at the start of the trip the pixel distance from the left margin is the
    // record number, so 10 pixels mean record 10.
    scroll->setValue(0);
    QTest::mouseDClick(plot, Qt::LeftButton, {}, QPoint(plot->Model().LeftMargin() + 10, 100));
    auto* f3 = app.nebenfenster("TForm3");
    ASSERT_TRUE(f3->isVisible());
    EXPECT_EQ(f3->windowTitle(), QStringLiteral("Messdatensatz: 10"));
    EXPECT_EQ(kern.Messwerte.Row, 10);
}

// The cursor goes only when the plot has neither the mouse nor the focus.
struct CursorFall {
    const char* name;
    QEvent::Type ereignis;
    // fokus and maus are the state of the plot at the moment the event arrives; bleibt tells
    // whether the cursor readout must still be visible afterwards.
    bool fokus;
    bool maus;
    bool bleibt;
};

TEST_F(DiagrammSeite, TheCursorGoesWhenThePlotLosesBothMouseAndFocus)
{
    // Each event comes once with the other condition gone and once with it still holding, so a
    // handler that hides the cursor without asking for the other condition fails a row.
    const CursorFall faelle[] = {
        {"Leave ohne Fokus", QEvent::Leave, false, false, false},
        {"Leave mit Fokus", QEvent::Leave, true, false, true},
        {"FocusOut ohne Maus", QEvent::FocusOut, false, false, false},
        {"FocusOut mit Maus", QEvent::FocusOut, false, true, true},
    };
    auto* ablesung = plot->findChild<QLabel*>("Label_DiaCursor");
    ASSERT_NE(ablesung, nullptr);
    f1.activateWindow();
    // A widget has the focus only in an active window, so without this wait the hasFocus check
    // below could fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f1));
    fahrt(1000);
    scroll->setValue(0);
    int x = plot->Model().LeftMargin() + 10;
    for (const CursorFall& f : faelle) {
        SCOPED_TRACE(f.name);
        x += 5; // a move to where the mouse already is would not be reported
        // The move brings the readout back after a row that hid it, so every row starts with a
        // visible cursor.
        QTest::mouseMove(plot, QPoint(x, 100));
        ASSERT_TRUE(ablesung->isVisible());
        if (f.fokus)
            plot->setFocus();
        else
            plot->clearFocus();
        ASSERT_EQ(plot->hasFocus(), f.fokus);
        // This attribute is what underMouse() reports. Setting it by hand makes the row
        // independent of where the pointer really is.
        plot->setAttribute(Qt::WA_UnderMouse, f.maus);
        if (f.ereignis == QEvent::Leave) {
            // The event is sent straight to the plot, so its handler has run by the time the
            // readout is checked.
            QEvent e(QEvent::Leave);
            QCoreApplication::sendEvent(plot, &e);
        } else {
            QFocusEvent e(QEvent::FocusOut);
            QCoreApplication::sendEvent(plot, &e);
        }
        EXPECT_EQ(ablesung->isVisible(), f.bleibt);
    }
}

struct TForm6Test : DiagrammSeite {
    ui::TForm6* f6 = qobject_cast<ui::TForm6*>(app.nebenfenster("TForm6"));
    // What the user does once the dialog is up.
    void dann(std::function<void()> schritt)
    {
        // Queue the step before the menu call: that call blocks while the dialog is open, and the
        // step runs from the dialog's event loop. Each step has to end the dialog itself, as no
        // timer closes it here.
        QTimer::singleShot(0, &f1, [this, schritt = std::move(schritt)] {
            ASSERT_EQ(QApplication::activeModalWidget(), f6);
            schritt();
        });
    }
};

TEST_F(TForm6Test, TheDialogIsLaidOutAsDesigned)
{
    ASSERT_NE(f6, nullptr);
    EXPECT_EQ(f6->windowTitle(), QStringLiteral("Diagramm-Konfiguration"));
    EXPECT_EQ(f6->size(), QSize(322, 239));
    EXPECT_EQ(f6->SwarzWeisRBtn->text(), QStringLiteral("schwarz / weiß"));
    EXPECT_EQ(f6->Button_ESC->geometry(), QRect(32, 200, 103, 28));
    EXPECT_EQ(f6->Button_OK->geometry(), QRect(184, 200, 103, 28));
    EXPECT_TRUE(f6->Button_OK->isDefault());
}

TEST_F(TForm6Test, EnterAppliesTheChoiceEvenOnAbbrechenAndEscapeCancels)
{
    ASSERT_NE(f6, nullptr);
    dann([this] {
        EXPECT_TRUE(f6->FarbigRBtn->isChecked());
        EXPECT_TRUE(f6->DigSigDarstellen->isChecked());
        f6->SwarzWeisRBtn->setChecked(true);
        f6->DigSigDarstellen->setChecked(false);
        // The focus is put on the cancel button because Enter would normally press the focused
        // button of a dialog; here it must apply the choice.
        f6->Button_ESC->setFocus();
        QTest::keyClick(f6->Button_ESC, Qt::Key_Return);
    });
    kern.MenuItem_MessdatenKonfClick();
    // Black and white means a white background and black curves. Without digital signals layer 10
    // disappears, while layer 8 stays.
    EXPECT_EQ(plot->BackColor(), 0xFFFFFFu);
    EXPECT_EQ(plot->Model().Layer(0).Color, 0x000000u);
    EXPECT_FALSE(plot->GetLayerVisible(10));
    EXPECT_TRUE(plot->GetLayerVisible(8));

    // The dialog opens with the choice applied before. FarbigRBtn is selected and then dropped by
    // Escape, so the background must still be white.
    dann([this] {
        EXPECT_TRUE(f6->SwarzWeisRBtn->isChecked());
        EXPECT_FALSE(f6->DigSigDarstellen->isChecked());
        f6->FarbigRBtn->setChecked(true);
        QTest::keyClick(f6->FarbigRBtn, Qt::Key_Escape);
    });
    kern.MenuItem_MessdatenKonfClick();
    EXPECT_EQ(plot->BackColor(), 0xFFFFFFu);

    // The third opening returns to colour and digital signals through OK. The three openings build
    // on each other, so their order cannot be changed.
    dann([this] {
        f6->FarbigRBtn->setChecked(true);
        f6->DigSigDarstellen->setChecked(true);
        f6->Button_OK->click();
    });
    kern.MenuItem_MessdatenKonfClick();
    EXPECT_EQ(plot->BackColor(), 0x000000u);
    EXPECT_EQ(plot->Model().Layer(0).Color, 0xFF0000u);
    EXPECT_TRUE(plot->GetLayerVisible(10));
}

} // namespace
