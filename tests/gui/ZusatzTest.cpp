// The window's items beyond the ones the technicians know: the differences
// to a parameter file, the question before sending a set of another device
// type, the cursor on the diagram and the two exports of a trip.
#include "app/Anwendung.h"
#include "diagram/render/Plotbild.h"
#include "diagram/ui/Plotpanel.h"
#include "gui/Bediener.h"
#include "parameters/ParameterHilfen.h"
#include "support/Fakes.h"

#include <QAction>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>

using namespace qxr;
using qxr::test::Bediener;
using qxr::ui::Anwendung;
namespace fs = std::filesystem;

namespace {

// The marks' separator follows the locale; the golden picture has ".".
[[maybe_unused]] const bool kLocale = [] {
    // Runs while the globals are initialised, before the first widget exists, because widgets take
    // the default locale when they are created. The variable only serves to trigger this.
    QLocale::setDefault(QLocale::c());
    return true;
}();

std::string lesen(const fs::path& p)
{
    // Binary, so that files are compared byte by byte without line ends being converted. A file
    // that cannot be opened gives an empty string.
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// An application on a fake platform and a fake serial port, with a temporary folder for the files
// a test saves.
struct Zusatz : ::testing::Test {
    // Declared before app, because the platform handed to the application uses this port and must
    // not outlive it.
    test::FakeSerialPort port;
    // Does not own the platform: the application does, so the pointer is valid just as long as
    // app.
    test::FakePlattform* plattform = nullptr;
    std::unique_ptr<Anwendung> app;
    fs::path ordner;

    void SetUp() override
    {
        auto p = std::make_unique<test::FakePlattform>(port);
        // Taken before the move below, after which p is empty.
        plattform = p.get();
        plattform->portEintragen(1, "fake:COM1");
        port.oeffenbar = [this](const std::string& g) { return plattform->oeffenbar(g); };
        app = std::make_unique<Anwendung>(std::move(p));
        // No service visit here: its copy before the first change asks
        // first, and these tests are about the sending itself.
        app->umgebung().besuchsablage = nullptr;
        app->form1().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->form1()));
        std::random_device z;
        // Two random numbers keep the folder apart from those of other runs, also when several run
        // at the same time.
        ordner = fs::temp_directory_path() / ("qxr-zusatz-" + std::to_string(z()) + std::to_string(z()));
        fs::create_directories(ordner);
    }
    void TearDown() override
    {
        // The application goes first, so that nothing in it still uses the folder when it is
        // deleted.
        app.reset();
        fs::remove_all(ordner);
    }

    Terminal& kern() { return app->kern(); }
    QAction* aktion(const char* name) { return app->form1().findChild<QAction*>(QString::fromLatin1(name)); }
    template <typename T> T* kind(QWidget* w, const char* name)
    {
        return w->findChild<T*>(QString::fromLatin1(name));
    }

    // In the test's folder, types a name and confirms.
    std::function<void(QFileDialog*)> tippen(const QString& name)
    {
        // The name is captured by value, because the function runs later, when the dialog is open
        // and the caller's text may be gone.
        return [this, name](QFileDialog* d) {
            d->setDirectory(QString::fromStdString(ordner.string()));
            // This is the name of the input field inside Qt's own file dialog, so it can be found
            // only when no native dialog of the system is used.
            d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
            // accept() is protected in QFileDialog, so it is called through the meta-object. The
            // direct connection runs it at once, before this step returns.
            QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
        };
    }

    // A trip file into the window's buffer, as "Messwerte aus Datei laden"
    // leaves it (read by a second core with a scripted dialog).
    void fahrtLaden(const fs::path& datei)
    {
        // Lives only in this function, so the records have to be copied into the window's own
        // buffer before it ends.
        test::TerminalUmgebung u;
        u.t().FormCreate();
        u.dialoge.waehlt(datei);
        u.t().MenuItem_MesswerteLadenClick();
        ASSERT_GT(u.t().Aufzeichnung.MesswertAnzahl, 0);
        Fahrtaufzeichnung& a = kern().Aufzeichnung;
        a.MenuItem_MesswertFensterLoeschenClick();
        // Records are numbered from 1, so the loop includes MesswertAnzahl. ZeileAnfuegen makes
        // the new record and returns it for the assignment.
        for (int r = 1; r <= u.t().Aufzeichnung.MesswertAnzahl; ++r)
            a.ZeileAnfuegen() = u.t().Aufzeichnung.MesswertPuffer[static_cast<size_t>(r)];
        // Copying fills the buffer alone; the table and then the diagram are built from it
        // afterwards.
        kern().Messwerte.MesswertGridFuellen();
        a.DiagrammErstellen();
    }

    // Rows read from the inverter: parameter n holds n / 100 with two
    // decimals, in kW.
    void satzGelesen()
    {
        StringGrid& g = kern().Parameter.StringGrid_Par;
        for (int n = 0; n < par::kAnzahl; ++n) {
            // Parameter n is in grid row n + 1 because of the title row: parameter 1 gets the raw
            // value 1, shows 0,01 and is in row 2.
            test::parameterZeile(g, n, static_cast<uint16_t>(n), 0x8102);
            // Padded with blanks to six characters; the list of differences is expected to show it
            // without them.
            g.SetCells(par::kEinheit, n + 1, "kW    ");
        }
    }

    // Parameter2 holds a file of that device type with these lines.
    void datei(const std::string& typ, const std::vector<std::string>& zeilen)
    {
        // Four lines stand before the first parameter, which is why ParameterAnfang is 4 below.
        // Another header line here would have to change that number too.
        std::vector<std::string> z = {"<Geraet>", "Geraetetyp: " + typ, "</Geraet>", "<Parameter>"};
        z.insert(z.end(), zeilen.begin(), zeilen.end());
        z.push_back("</Parameter>");
        kern().Parameter2.SetLines(z);
        kern().Parameter.DateiZeilen = static_cast<int32_t>(z.size());
        kern().Parameter.ParameterAnfang = 4;
        // Index of the last parameter line, just before the closing tag. Five parameters make 10
        // lines, so the range is 4 to 8.
        kern().Parameter.ParameterEnde = static_cast<int32_t>(z.size()) - 2;
    }
};

TEST_F(Zusatz, TheDifferencesAreMarkedAndListedInTheirWindow)
{
    satzGelesen();
    datei("QXR-40",
          {"   P_0             : P_____0 =       0", "   P_1             : P_____1 =     150  //  differs",
           "   P_2             : P_____2 =     120",
           " * P_3             : P_____3 =       3  // marked, equal",
           "   P_4             : P_____4 =      44"});
    // Row 3 is parameter 2. The file holds 120, which is 1,20, so the comparison must go by value
    // and not by text.
    kern().Parameter.StringGrid_Par.SetCells(par::kWert, 3, "1,2"); // 120 in another notation
    aktion("MenuItem_UnterschiedeMarkieren")->trigger();

    const auto& m = kern().Parameter2;
    EXPECT_EQ(m.Zeile(5), " * P_1             : P_____1 =     150  //  differs");
    EXPECT_EQ(m.Zeile(6)[1], ' ');
    // Parameter 3 had a star in the file but is equal, so the comparison also removes old marks.
    // Character 1 of a line is the place of the mark.
    EXPECT_EQ(m.Zeile(7)[1], ' ');
    EXPECT_EQ(m.Zeile(8)[1], '*');

    QDialog* fenster = app->nebenfenster("FormUnterschiede");
    ASSERT_NE(fenster, nullptr);
    EXPECT_TRUE(fenster->isVisible());
    EXPECT_FALSE(fenster->isModal());
    EXPECT_EQ(fenster->windowTitle(), "Unterschiede zur Datei");
    EXPECT_EQ(kind<QLabel>(fenster, "Label_Unterschiede")->text(), "2 Parameter unterschiedlich");
    auto* liste = kind<QTableWidget>(fenster, "StringGrid_Unterschiede");
    ASSERT_NE(liste, nullptr);
    ASSERT_EQ(liste->rowCount(), 2);
    QStringList zeile;
    for (int s = 0; s < liste->columnCount(); ++s)
        zeile << liste->item(0, s)->text();
    // The raw 150 of the file is shown in the same notation as the grid, so both values can be
    // compared by eye.
    EXPECT_EQ(zeile, (QStringList{"1", "Parameter", "0,01", "1,50", "kW"}));
    // Parameter 4, with 4 against 44, is the second and last difference.
    EXPECT_EQ(liste->item(1, 0)->text(), "4");
    EXPECT_EQ(liste->horizontalHeaderItem(2)->text(), "Wert im Umrichter");
    EXPECT_EQ(liste->horizontalHeaderItem(3)->text(), "Wert in der Datei");
    for (const char* name :
         {"Label_Unterschiede", "StringGrid_Unterschiede", "Button_UnterschiedeSchliessen"})
        EXPECT_EQ(kind<QWidget>(fenster, name)->accessibleDescription(), QString::fromLatin1(name));
    EXPECT_EQ(fenster->accessibleDescription(), "FormUnterschiede");

    // Taken over, the file and the set agree.
    aktion("MenuItem_DatenSelUbn")->trigger();
    // The window and list pointers from above are used again without a new search: the second
    // comparison refreshes the same window.
    aktion("MenuItem_UnterschiedeMarkieren")->trigger();
    EXPECT_EQ(kind<QLabel>(fenster, "Label_Unterschiede")->text(), "Keine Unterschiede");
    EXPECT_FALSE(liste->isVisible());
}

// The connected inverter says QXR-40; the file came from a QXR-25.
struct Geraetetyp : Zusatz {
    void SetUp() override
    {
        Zusatz::SetUp();
        // Entry 0 is OFFLINE, so 1 is the fake port entered in SetUp. Setting the index is
        // followed by the handler call, which opens the port.
        kern().ComboBoxPort.SetItemIndex(1);
        kern().ComboBoxPortChange();
        // Stopped so that it cannot fire in the middle of a test.
        kern().IdleTimer_Ack.stop();
        ASSERT_TRUE(kern().Port.PortOffen);
        test::bereicheOffen(kern());
        // Fetches and drops what opening the port has sent, so that later counts start from zero.
        port.abholen();
        satzGelesen();
        // Padded with blanks to 16 characters, while the file gives the bare name. Both must count
        // as the same type, or the test without a question would fail.
        kern().Geraetedaten[Geraetetexte::kGeraeteTyp] = "QXR-40          ";
    }
    void uebernehmen(const std::string& typ)
    {
        datei(typ, {"   P_5             : P_____5 =      77"});
        aktion("MenuItem_DatenUebernehmen")->trigger();
    }
    // Write requests (type 0x84) sent since the last look.
    int schreibAnfragen()
    {
        const auto b = port.abholen();
        int n = 0;
        // The bound is written as i + 3 < size because size - 3 would wrap around for fewer than
        // three bytes. The third byte of the pattern is left open.
        for (size_t i = 0; i + 3 < b.size(); ++i)
            if (b[i] == 0x43 && b[i + 1] == 10 && b[i + 3] == 0x84)
                ++n;
        return n;
    }
};

TEST_F(Geraetetyp, AnotherTypeIsAskedAndNeinSendsNothing)
{
    uebernehmen("QXR-25");
    Bediener b;
    QString text;
    // Registered before the menu action, because trigger() does not return until the question is
    // answered; the step runs while the box is open.
    b.dann<QMessageBox>([&](QMessageBox* box) {
        text = box->text();
        EXPECT_EQ(box->objectName(), "Rueckfrage");
        EXPECT_EQ(box->defaultButton()->text(), "Nein");
        EXPECT_EQ(box->button(QMessageBox::Yes)->text(), "Ja");
        EXPECT_EQ(box->button(QMessageBox::Yes)->accessibleDescription(), "Button_Ja");
        EXPECT_EQ(box->accessibleDescription(), "Rueckfrage");
        QTest::keyClick(box, Qt::Key_Return); // the default
    });
    b.start();
    aktion("MenuItem_TxDtMark")->trigger();
    // Confirms that the planned step really ran. Without this, the expectations inside it could be
    // skipped unnoticed.
    EXPECT_TRUE(b.fertig());
    EXPECT_TRUE(text.contains("Geraetetyp der Datei: QXR-25"));
    EXPECT_TRUE(text.contains("Geraetetyp des Umrichters: QXR-40"));
    EXPECT_TRUE(text.endsWith("Trotzdem senden?"));
    EXPECT_EQ(schreibAnfragen(), 0);
    // Nothing was sent, and nothing is left waiting to be sent later either.
    EXPECT_FALSE(kern().IdleTimer_ParametersatzTx.enabled());

    b.dann<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    // The item for the whole set has to ask in the same way as the one for marked data.
    aktion("MenuItem_TxDsAl")->trigger();
    EXPECT_TRUE(b.fertig());
    // Exactly one request has been written when the call returns.
    EXPECT_EQ(schreibAnfragen(), 1);
}

TEST_F(Geraetetyp, TheSameTypeIsSentWithoutAQuestion)
{
    uebernehmen("QXR-40");
    aktion("MenuItem_TxDtMark")->trigger();
    // No answer is prepared in this test, since no dialog may open for equal types.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(schreibAnfragen(), 1);
}

TEST_F(Zusatz, TheCursorReadsTheRecordUnderTheMouseAndMovesWithTheKeys)
{
    fahrtLaden(fs::path(QXR_WERKZEUG_DATEN) / "fahrt-sim.qxw");
    app->form1().TabControl1()->setCurrentIndex(4);
    auto* plot = app->form1().findChild<ui::TPlotPanel*>("Diagramm");
    ASSERT_NE(plot, nullptr);
    auto* ablesung = kind<QLabel>(plot, "Label_DiaCursor");
    auto* linie = kind<QWidget>(plot, "Shape_DiaCursor");
    ASSERT_NE(ablesung, nullptr);
    ASSERT_NE(linie, nullptr);
    EXPECT_FALSE(ablesung->isVisible());
    EXPECT_EQ(ablesung->accessibleDescription(), "Label_DiaCursor");

    // One pixel is one record here, so 100 pixels right of the margin is record 100.
    const int x = plot->Model().LeftMargin() + 100;
    QTest::mouseMove(plot, QPoint(x, 150));
    ASSERT_TRUE(ablesung->isVisible());
    EXPECT_EQ(linie->x(), x);
    // Records are 20 ms apart and the first is at 0, so record 100 is at 99 * 0.02 = 1,98 s. The
    // decimal comma appears although the default locale has a point.
    EXPECT_EQ(ablesung->text(),
              "Satz 100\nt = 1,98 s\nU_Netz: 399 V\nU_ZK: 536 V\nU_Mot: 189 V\nI_Mot: 10,4 A\n"
              "v_Ref: 0,704 m/s\nv_Ist: 0,672 m/s\nv2: 1\nv1: 0\nv0: 0\nRichtung Auf: 1\n"
              "Richtung Ab: 0\nFreigabe: 1\nSchuetz-Cntrl: 1\nSchuetz: 1\nBremse: 1\nOK: 1");

    // Key presses need the focus; moving the mouse alone does not give it to the plot.
    plot->setFocus();
    QTest::keyClick(plot, Qt::Key_Right);
    EXPECT_TRUE(ablesung->text().startsWith("Satz 101\nt = 2,00 s\n"));
    EXPECT_EQ(linie->x(), x + 1);
    QTest::keyClick(plot, Qt::Key_Left);
    QTest::keyClick(plot, Qt::Key_Left);
    // Two steps back from record 101.
    EXPECT_TRUE(ablesung->text().startsWith("Satz 99\n"));

    // The double click still opens the record under the mouse.
    QTest::mouseDClick(plot, Qt::LeftButton, {}, QPoint(x, 150));
    EXPECT_TRUE(app->nebenfenster("TForm3")->isVisible());
    EXPECT_TRUE(port.abholen().empty()); // nothing went to the device
}

TEST_F(Zusatz, TheCsvExportIsTheToolsTable)
{
    fahrtLaden(fs::path(QXR_MESS_TESTDATEN) / "golden.qxw");
    Bediener b;
    QString titel;
    b.dann<QFileDialog>([&](QFileDialog* d) {
        titel = d->windowTitle();
        // The name is typed without an extension; the file checked below shows that .csv is added.
        tippen("fahrt")(d);
    });
    b.start();
    aktion("MenuItem_MesswerteCsvSpeichern")->trigger();
    EXPECT_TRUE(b.fertig());
    EXPECT_EQ(titel, "Messwerte als CSV speichern");
    EXPECT_EQ(lesen(ordner / "fahrt.csv"), lesen(fs::path(QXR_WERKZEUG_DATEN) / "fahrt.csv"));

    // The same name again: the overwrite question, "Nein" back to the
    // dialog, which is then cancelled.
    b.dann<QFileDialog>(tippen("fahrt.csv"));
    // The steps answer the dialogs in the order they are registered: file name, overwrite
    // question, and the file dialog that comes back after "Nein".
    b.dann<QMessageBox>([](QMessageBox* box) {
        EXPECT_EQ(box->objectName(), "UeberschreibenFrage");
        box->button(QMessageBox::No)->click();
    });
    b.dann<QFileDialog>([](QFileDialog* d) { d->reject(); });
    aktion("MenuItem_MesswerteCsvSpeichern")->trigger();
    EXPECT_TRUE(b.fertig());
}

TEST_F(Zusatz, ThePictureIsTheToolsPictureAtTheChosenSize)
{
    fahrtLaden(fs::path(QXR_WERKZEUG_DATEN) / "fahrt-sim.qxw");
    auto* plot = app->form1().findChild<ui::TPlotPanel*>("Diagramm");
    Bediener b;
    // Two dialogs follow each other, first the file name and then the size, and the steps must be
    // registered in that order.
    b.dann<QFileDialog>(tippen("diagramm"));
    b.dann<QDialog>([&](QDialog* d) {
        EXPECT_EQ(d->objectName(), "FormBildgroesse");
        auto* breite = kind<QSpinBox>(d, "SpinEdit_BildBreite");
        auto* hoehe = kind<QSpinBox>(d, "SpinEdit_BildHoehe");
        EXPECT_EQ(breite->value(), plot->width()); // preset: the page's size
        EXPECT_EQ(hoehe->value(), plot->height());
        EXPECT_EQ(breite->accessibleDescription(), "SpinEdit_BildBreite");
        breite->setValue(320);
        hoehe->setValue(200);
        kind<QPushButton>(d, "Button_BildOK")->click();
    });
    b.start();
    aktion("MenuItem_DiagrammBildSpeichern")->trigger();
    EXPECT_TRUE(b.fertig());

    const QImage bild(QString::fromStdString((ordner / "diagramm.png").string()));
    const QImage golden(QString::fromStdString((fs::path(QXR_WERKZEUG_DATEN) / "diagramm.png").string()));
    ASSERT_FALSE(bild.isNull());
    ASSERT_FALSE(golden.isNull());
    ASSERT_EQ(bild.size(), QSize(320, 200));
    ASSERT_EQ(golden.size(), bild.size());
    int unterschiede = 0;
    // Both are brought to the same pixel format first, so that the comparison sees colours and not
    // differences in storage.
    const QImage a = bild.convertToFormat(QImage::Format_RGB32),
                 g = golden.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            unterschiede += a.pixel(x, y) != g.pixel(x, y);
    // Fonts of another machine may set a few text pixels differently.
    EXPECT_LE(unterschiede, 64);
    // The page itself is left as it was.
    EXPECT_EQ(plot->Model().XMax(), (plot->width() - plot->Model().HorzMargins()) * 20);

    // SVG by the name's extension, at the page's size as proposed.
    b.dann<QFileDialog>(tippen("diagramm.svg"));
    // The size is left as proposed, so the picture must have the dimensions of the page and not
    // the 320 by 200 entered before.
    b.dann<QDialog>([&](QDialog* d) { kind<QPushButton>(d, "Button_BildOK")->click(); });
    aktion("MenuItem_DiagrammBildSpeichern")->trigger();
    EXPECT_TRUE(b.fertig());
    // SVG support depends on the build. Where it is missing, the dialogs still run through, but no
    // file may be left behind.
    if (render::SvgVerfuegbar()) {
        const std::string svg = lesen(ordner / "diagramm.svg");
        EXPECT_NE(svg.find("<svg "), std::string::npos);
        EXPECT_NE(
            svg.find("viewBox=\"0 0 " + std::to_string(plot->width()) + " " + std::to_string(plot->height())),
            std::string::npos);
    } else {
        EXPECT_FALSE(fs::exists(ordner / "diagramm.svg"));
    }
}

} // namespace
