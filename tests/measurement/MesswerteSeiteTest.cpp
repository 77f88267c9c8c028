// The measurement grid, the decoded record window and the two recording
// dialogs, offscreen, driven like a user.
#include "app/Anwendung.h"
#include "measurement/MessHilfen.h"
#include "measurement/ui/TForm10.h"
#include "measurement/ui/TForm3.h"
#include "measurement/ui/TForm8.h"
#include "widgets/MemoView.h"
#include "widgets/StringGridView.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qxr;
using qxr::ui::Anwendung;

namespace {

// Registers the caller's port as entry 1 of a fake platform. The port is taken by reference and
// stays with the caller, which can then read back what the program sent through it.
std::unique_ptr<Plattform> plattformMit(test::FakeSerialPort& port)
{
    auto p = std::make_unique<test::FakePlattform>(port);
    p->portEintragen(1, "fake:COM1");
    return p;
}

// Runs the complete application on a fake port and drives it through its real windows. Members
// initialise in the order they stand: app needs port, f1 and kern need app, and grid is looked up
// inside f1. Destruction runs backwards, so port outlives app; reordering the members would break
// both.
struct MesswerteSeite : ::testing::Test {
    test::FakeSerialPort port;
    Anwendung app{plattformMit(port)};
    ui::TForm1& f1 = app.form1();
    Terminal& kern = app.kern();
    StringGridView* grid = f1.findChild<StringGridView*>("StringGrid_Mess");
    // The casts here are unchecked. SetUp has confirmed the class behind each name with
    // qobject_cast before a test body can call them.
    auto* form3() { return static_cast<ui::TForm3*>(app.nebenfenster("TForm3")); }
    auto* form8() { return static_cast<ui::TForm8*>(app.nebenfenster("TForm8")); }
    auto* form10() { return static_cast<ui::TForm10*>(app.nebenfenster("TForm10")); }

    void SetUp() override
    {
        ASSERT_NE(grid, nullptr);
        ASSERT_NE(qobject_cast<ui::TForm3*>(app.nebenfenster("TForm3")), nullptr);
        ASSERT_NE(qobject_cast<ui::TForm8*>(app.nebenfenster("TForm8")), nullptr);
        ASSERT_NE(qobject_cast<ui::TForm10*>(app.nebenfenster("TForm10")), nullptr);
        f1.show();
        // Clicks at positions taken from visualRect need a window that is really up. A fatal
        // failure in SetUp also keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f1));
    }
    void portOeffnen()
    {
        kern.ComboBoxPort.SetItemIndex(1);
        kern.ComboBoxPortChange();
        ASSERT_TRUE(kern.Port.PortOffen);
        // With both timers stopped, neither can fire while a dialog spins its event loop, so they
        // add nothing to the bytes a test examines.
        kern.IdleTimer_Ack.stop();
        kern.IdleTimer_AckNrChk.stop();
    }
    // What the user does once the next modal dialog is up.
    void dann(std::function<void()> schritt)
    {
        // A zero timer fires on the next turn of an event loop, here the one the modal dialog runs
        // itself. So dann() has to be called before the blocking menu call, not after it. Having
        // f1 as context drops the step if the window is gone.
        QTimer::singleShot(0, &f1, [schritt = std::move(schritt)] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            schritt();
        });
    }
};

TEST_F(MesswerteSeite, TheGridShowsTheBufferOnItsPage)
{
    f1.TabControl1()->setCurrentIndex(3);
    EXPECT_TRUE(grid->isVisible());
    EXPECT_EQ(grid->model()->columnCount(), 30);
    EXPECT_EQ(grid->model()->rowCount(), 255);
    EXPECT_EQ(grid->verticalHeader()->width(), 52);
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(0), 75);
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(5), 75);
    // Sections 5 and 6 stand on either side of the change from 75 to 80 pixels.
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(6), 80);
    EXPECT_EQ(grid->model()->headerData(5, Qt::Horizontal).toString(), QString::fromUtf8("Ausgänge"));
    EXPECT_EQ(grid->model()->headerData(29, Qt::Horizontal).toString(), QStringLiteral("30"));

    Fahrtaufzeichnung& a = kern.Aufzeichnung;
    for (int r = 1; r <= 200; ++r) {
        a.ZeileAnfuegen()[0] = static_cast<uint16_t>(r);
        // MesswertAnzahl is the index of the record just appended, so records count from 1. The
        // cast stores -200 as 65336, which the grid has to read as signed again.
        a.MesswertPuffer[a.MesswertAnzahl][9] = static_cast<uint16_t>(-r);
    }
    kern.MenuItem_MessdatenAufzStoppenClick();
    EXPECT_EQ(f1.TabControl1()->currentIndex(), 3) << "the grid was in front";
    EXPECT_EQ(grid->model()->rowCount(), 215);
    // Column 10 shows word 9, as columns count from 1 and words from 0. Record 200 holds -200
    // there, shown in thousandths with a decimal comma as -0,200.
    const QModelIndex i = grid->gridModel()->indexVon(10, 200);
    EXPECT_EQ(i.data().toString(), QStringLiteral("-0,200"));
    EXPECT_FALSE(i.flags() & Qt::ItemIsEditable);
    // The model counts from 0, so its section 199 is grid row 200.
    EXPECT_EQ(grid->model()->headerData(199, Qt::Vertical).toInt(), 200);
}

TEST_F(MesswerteSeite, ADoubleClickOpensTheDecodedRecordAndEscClosesIt)
{
    f1.TabControl1()->setCurrentIndex(3);
    Fahrtaufzeichnung& a = kern.Aufzeichnung;
    a.ZeileAnfuegen();
    MesswertSatz& s = a.ZeileAnfuegen();
    s[0] = 0x0080;
    s[8] = 1600;
    kern.MenuItem_MessdatenAufzStoppenClick();

    const QModelIndex i = grid->gridModel()->indexVon(3, 2);
    grid->scrollTo(i);
    const QPoint mitte = grid->visualRect(i).center();
    // An item view takes a double click on an index that was not pressed before as a plain press,
    // so a single click on the same cell goes first.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, mitte);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, mitte);

    ui::TForm3* f3 = form3();
    ASSERT_TRUE(f3->isVisible());
    EXPECT_FALSE(f3->isModal());
    EXPECT_EQ(f3->windowTitle(), QStringLiteral("Messdatensatz: 2"));
    const QStringList zeilen = f3->EreignisDekodiert()->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(zeilen.size(), 30);
    EXPECT_EQ(zeilen[0], QStringLiteral("Status     : Fahrt gestartet;    "));
    EXPECT_EQ(zeilen[8], QStringLiteral("v_Ref      :   1,600 m/s "));
    EXPECT_TRUE(f3->EreignisDekodiert()->isReadOnly());
    EXPECT_EQ(f3->EreignisDekodiert()->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_TRUE(QFontInfo(f3->EreignisDekodiert()->font()).fixedPitch());

    f3->EreignisDekodiert()->setFocus();
    QTest::keyClick(f3->EreignisDekodiert(), Qt::Key_Escape);
    EXPECT_FALSE(f3->isVisible());

    // The program selects a row (as the diagram does): the grid follows.
    kern.Messwerte.ZeileWaehlen(100);
    // Row 100 lies far behind the two records of the buffer; selecting it and opening its record
    // window work all the same.
    EXPECT_EQ(grid->aktuelleZeile(), 100);
    kern.Messwerte.StringGrid_MessDblClick();
    EXPECT_EQ(f3->windowTitle(), QStringLiteral("Messdatensatz: 100"));
}

TEST_F(MesswerteSeite, TheRecordingDialogRunsUntilBeendenAndThenStops)
{
    portOeffnen();
    // The -1 values survive if the step never runs, so the checks after the dialog fail instead of
    // passing unnoticed.
    int positionen[2] = {-1, -1};
    dann([&] {
        ui::TForm10* f10 = form10();
        ASSERT_EQ(QApplication::activeModalWidget(), f10);
        EXPECT_EQ(f10->windowTitle(), QStringLiteral("Messwerte aufzeichnen"));
        EXPECT_TRUE(kern.Aufzeichnung.MessungDauer);
        positionen[0] = f10->ProgressBar1()->value();
        // Each step adds 5: twenty steps reach 100 and wrap to 0, and the 21st leaves 5.
        for (int i = 0; i < 21; ++i)
            f10->PositionInc();
        positionen[1] = f10->ProgressBar1()->value();
        f10->findChild<QPushButton*>("Button_Beenden")->click();
    });
    kern.MenuItem_MessdatenAufzeichnenClick();
    EXPECT_EQ(positionen[0], 0);
    EXPECT_EQ(positionen[1], 5) << "back to 0 at 100, then one more step";
    EXPECT_FALSE(form10()->isVisible());
    EXPECT_FALSE(kern.Aufzeichnung.MessungAktiv);
    const auto anfragen = test::anfragen(port.gesendet);
    ASSERT_GE(anfragen.size(), 2u);
    // Byte 5 is the first data byte, after start, length, checksum, type and sub-code.
    EXPECT_EQ(anfragen.back()[5], 0x00) << "the stop";
}

TEST_F(MesswerteSeite, TheTripDialogKeepsItsChoices)
{
    portOeffnen();
    test::TempOrdner ordner;
    dann([&] {
        ui::TForm8* f8 = form8();
        ASSERT_EQ(QApplication::activeModalWidget(), f8);
        EXPECT_EQ(f8->windowTitle(), QStringLiteral("Fahrten aufzeichnen"));
        EXPECT_TRUE(f8->AlleFahrten()->isChecked());
        EXPECT_TRUE(f8->Directory_Messwert()->text().isEmpty());
        f8->FehlerFahrten()->setChecked(true);
        f8->Directory_Messwert()->setText(QString::fromStdString(ordner.pfad.string()));
        // "Starten" is the default button.
        dann([&] {
            ASSERT_EQ(QApplication::activeModalWidget(), form10());
            EXPECT_TRUE(kern.Aufzeichnung.AutoAufzeichnung);
            form10()->reject();
        });
        QTest::keyClick(f8->Directory_Messwert(), Qt::Key_Return);
    });
    kern.MenuItem_MesswerteAutoSpeichernClick();
    EXPECT_EQ(kern.Aufzeichnung.AutoVerzeichnis, ordner.pfad);
    EXPECT_FALSE(kern.Aufzeichnung.AlleFahrtenMerker);
    EXPECT_FALSE(kern.Aufzeichnung.AutoAufzeichnung);

    // The second opening finds the radio button and the directory as the first one left them.
    dann([&] {
        EXPECT_TRUE(form8()->FehlerFahrten()->isChecked());
        EXPECT_EQ(form8()->Directory_Messwert()->text(), QString::fromStdString(ordner.pfad.string()));
        form8()->Directory_Messwert()->setText(QStringLiteral("/gibt/es/nicht"));
        form8()->findChild<QPushButton*>("Button_Starten")->click();
    });
    kern.MenuItem_MesswerteAutoSpeichernClick();
    EXPECT_EQ(app.form2().windowTitle(), QStringLiteral("Fehler"));
    EXPECT_EQ(app.form2().StaticText_Info()->text(), QStringLiteral("Verzeichnis existiert nicht"));

    dann([&] { form8()->findChild<QPushButton*>("Button_Abbrechen")->click(); });
    kern.MenuItem_MesswerteAutoSpeichernClick();
    // Even the refused directory is kept, and cancelling does not bring the earlier one back.
    EXPECT_EQ(kern.Aufzeichnung.AutoVerzeichnis, std::filesystem::path("/gibt/es/nicht"));
}

} // namespace
