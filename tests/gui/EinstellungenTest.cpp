// What the window remembers between runs: the port chosen, the folder of
// each kind of file, its place and size, the diagram's channels. A port
// that is gone and a settings file that is damaged leave the start as it
// always was.
#include "app/Anwendung.h"
#include "gui/Bediener.h"
#include "gui/Fensterstart.h"
#include "support/FakeLink.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <tuple>

using qxr::test::Bediener;
using qxr::ui::Anwendung;

namespace {

// Each test has its own temporary folder and one fake serial port shared by all the starts it
// makes, so calling starten() twice with the same datei stands for two runs of the program on one
// machine. What the first run saved reaches the second only through that file.
struct Einstellungen : ::testing::Test {
    QTemporaryDir tmp;
    // Built from tmp, so it must stay declared after it. Nothing here creates the two folders in
    // the path, so the first start of a test finds neither file nor folder.
    QString datei = tmp.filePath(QStringLiteral("config/qxr-terminal/qxr-terminal.ini"));
    qxr::test::FakeSerialPort port;

    // A start as the program makes it: the window, then the port.
    std::unique_ptr<Anwendung> starten(const QString& einstellungen)
    {
        // An empty path gives a start without settings: einstellungen() is then null.
        auto app = qxr::test::fensterStarten(port, einstellungen);
        app->gemerktenPortWaehlen();
        // The check's time-out would only add "Keine Antwort vom Umrichter".
        app->kern().IdleTimer_Ack.stop();
        return app;
    }
    static QComboBox* box(Anwendung& a)
    {
        return a.form1().findChild<QComboBox*>(QStringLiteral("ComboBoxPort"));
    }
    static QAction* aktion(Anwendung& a, const char* n)
    {
        return a.form1().findChild<QAction*>(QString::fromLatin1(n));
    }
    // Replaces the whole file, since opening with WriteOnly truncates it; a later case keeps
    // nothing of an earlier one. The QFile closes on return, so the bytes are on disk before the
    // next start reads them. A failed ASSERT leaves only this helper, not the test that called it.
    void schreiben(const QByteArray& inhalt)
    {
        QDir().mkpath(QFileInfo(datei).absolutePath());
        QFile f(datei);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(inhalt);
    }
    // The folder the open dialog of an item starts in.
    static QString dialogOrdner(Anwendung& a, const char* item)
    {
        Bediener b;
        QString ordner;
        // Notes the folder and cancels, so asking loads no file. Capturing by reference is sound
        // because trigger() returns only after the dialog's own event loop has ended.
        b.dann<QFileDialog>([&](QFileDialog* d) {
            ordner = d->directory().absolutePath();
            d->reject();
        });
        // Must come before trigger(), which blocks while the dialog is up; the step then runs from
        // the timer inside the dialog's loop.
        b.start();
        aktion(a, item)->trigger();
        // Fails if the action returned without opening a dialog: the step is then still queued,
        // and no event loop ran in which the patience could run out.
        EXPECT_TRUE(b.fertig());
        return ordner;
    }
};

TEST_F(Einstellungen, PortFolderChannelsAndWindowComeBackAtTheNextStart)
{
    const QString anlage = tmp.filePath(QStringLiteral("Anlage Nord"));
    const QString logs = tmp.filePath(QStringLiteral("Ereignisse"));
    ASSERT_TRUE(QDir().mkpath(anlage));
    ASSERT_TRUE(QDir().mkpath(logs));
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(QXR_PARAMETER_DATEN "/klein.qxp"), anlage + QStringLiteral("/alt.qxp")));
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(QXR_EREIGNIS_DATEN "/golden.qxe"), logs + QStringLiteral("/log.qxe")));
    {
        // The inner block destroys the first window before the second start below, as the end of a
        // run would.
        auto app = starten(datei);
        Anwendung& a = *app;
        // The port, as a click in the box chooses it.
        box(a)->setCurrentIndex(1);
        // setCurrentIndex() alone does not send activated(), which Qt keeps for a choice by the
        // user, so the test sends it itself.
        emit box(a)->activated(1);
        // This choice comes after the stop in starten(), so the timer has to be stopped again.
        a.kern().IdleTimer_Ack.stop();
        ASSERT_TRUE(a.kern().Port.PortOffen);

        // A parameter file and an event log, each from a folder of its own.
        for (const auto& [ordner, name, item] : {std::tuple{anlage, "alt.qxp", "MenuItemParLesen"},
                                                 std::tuple{logs, "log.qxe", "EreignislogLaden"}}) {
            // clang before 16 cannot capture a structured binding.
            const auto& zielordner = ordner;
            const char* const zielname = name;
            Bediener b;
            b.dann<QFileDialog>([&](QFileDialog* d) {
                d->setDirectory(zielordner);
                d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                    ->setText(QString::fromLatin1(zielname));
                // accept() is protected in QFileDialog, so it is called by name through the
                // meta-object. The direct connection makes it run at once, within this step.
                QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
            });
            b.start();
            aktion(a, item)->trigger();
            ASSERT_TRUE(b.fertig());
        }
        // Both files must really have loaded; otherwise the folders expected further down would
        // prove nothing.
        ASSERT_FALSE(a.kern().Parameter2.Lines().empty());
        ASSERT_GT(a.kern().Ereignisse.EreignisAnzahl, 0);

        // Channels: v_Ref off, "19:Bremsweg" at scale 5, bit " 7:Tuer".
        a.form1().TabControl1ChangeAuto(4);
        a.form1().findChild<QPushButton*>(QStringLiteral("Button_DiaSel"))->click();
        a.form1().findChild<QCheckBox*>(QStringLiteral("CheckBox_VRef"))->setChecked(false);
        a.form1().findChild<QComboBox*>(QStringLiteral("ComboBox_KOpt1"))->setCurrentIndex(19);
        a.form1().findChild<QComboBox*>(QStringLiteral("ComboBox_Opt1"))->setCurrentIndex(2);
        a.form1().findChild<QComboBox*>(QStringLiteral("ComboBox_BitSel1"))->setCurrentIndex(7);
        a.form1().findChild<QPushButton*>(QStringLiteral("Button_DiaSelOK"))->click();

        a.form1().resize(930, 640);
        a.form1().move(40, 60);
        // Lets the events of the new size and place be handled before the window closes.
        QCoreApplication::processEvents();
        a.form1().close();
    }
    auto app = starten(datei);
    Anwendung& a = *app;
    EXPECT_EQ(box(a)->currentText(), "COM1");
    EXPECT_TRUE(a.kern().Port.PortOffen) << "chosen as the user chooses it";
    // Each kind of file keeps its own folder, also after the other was used.
    EXPECT_EQ(dialogOrdner(a, "MenuItemParLesen"), anlage);
    EXPECT_EQ(dialogOrdner(a, "EreignislogLaden"), logs);
    EXPECT_EQ(dialogOrdner(a, "MenuItemParLesen"), anlage);
    const qxr::Messwertauswahl w = a.kern().Diagramm.Auswahl();
    EXPECT_FALSE(w.Kanal[0]);
    EXPECT_TRUE(w.Kanal[1]);
    EXPECT_EQ(w.KOpt1, 19);
    // Index 2 chosen in ComboBox_Opt1 is held in slot 6 of the scales.
    EXPECT_EQ(w.SkalaIndex[6], 2);
    EXPECT_EQ(w.BitSel1, 7);
    EXPECT_EQ(a.form1().size(), QSize(930, 640));
    EXPECT_EQ(a.form1().pos(), QPoint(40, 60));
    // The panel shows what the diagram holds.
    a.form1().TabControl1ChangeAuto(4);
    a.form1().findChild<QPushButton*>(QStringLiteral("Button_DiaSel"))->click();
    EXPECT_FALSE(a.form1().findChild<QCheckBox*>(QStringLiteral("CheckBox_VRef"))->isChecked());
    EXPECT_EQ(a.form1().findChild<QComboBox*>(QStringLiteral("ComboBox_KOpt1"))->currentIndex(), 19);
}

TEST_F(Einstellungen, ALostConnectionDoesNotMakeThePortForgotten)
{
    {
        auto app = starten(datei);
        box(*app)->setCurrentIndex(1);
        emit box(*app)->activated(1);
        app->kern().IdleTimer_Ack.stop();
        ASSERT_TRUE(app->kern().Port.PortOffen);
        port.trennen();
        app->kern().Verkehr.IdleTimer_RxEnable();
        // Here the program itself moves the box to "OFFLINE", and no activated() is sent by the
        // test. The next start must still offer COM1, since only a choice by the user replaces the
        // remembered port.
        ASSERT_TRUE(QTest::qWaitFor([&] { return box(*app)->currentText() == "OFFLINE"; }, 3000));
        app->form1().close();
    }
    auto app = starten(datei);
    EXPECT_EQ(box(*app)->currentText(), "COM1");
    // "OFFLINE" chosen by the user is remembered as that.
    box(*app)->setCurrentIndex(0);
    emit box(*app)->activated(0);
    app->form1().close();
    // The new start is built before the assignment destroys the old one, so the choice has to be
    // in the file by the time close() returns.
    app = starten(datei);
    EXPECT_EQ(box(*app)->currentText(), "OFFLINE");
    EXPECT_FALSE(app->kern().Port.PortOffen);
}

TEST_F(Einstellungen, APortThatIsGoneOrNotAPortIsNotOpenedAndSaysNothing)
{
    // The start without any settings, to compare with.
    auto ohne = starten({});
    // The log lines and the size of a plain start are the measure: a remembered port that is
    // refused must add no line to them.
    const std::vector<std::string> protokoll = ohne->kern().Protokoll.Lines();
    const QSize groesse = ohne->form1().size();
    ohne.reset();

    // COM1x begins with the name of a port that does exist here, so a reader that stopped after
    // the digits would wrongly open COM1.
    for (const char* gemerkt : {"COM7", "COM1x", "OFFLINE", "/dev/ttyS0", "COM0", "COM256"}) {
        SCOPED_TRACE(gemerkt);
        schreiben(QByteArray("[Schnittstelle]\nPort=") + gemerkt + "\n");
        auto app = starten(datei);
        EXPECT_EQ(box(*app)->currentText(), "OFFLINE");
        EXPECT_FALSE(app->kern().Port.PortOffen);
        EXPECT_EQ(app->kern().Protokoll.Lines(), protokoll);
        EXPECT_FALSE(app->form2().isVisible()) << app->form2().StaticText_Info()->text().toStdString();
        EXPECT_EQ(app->form1().size(), groesse);
    }
}

TEST_F(Einstellungen, ADamagedFileIsIgnoredAndWrittenAnewOnClosing)
{
    auto ohne = starten({});
    const QSize groesse = ohne->form1().size();
    const QPoint lage = ohne->form1().pos();
    const qxr::Messwertauswahl vorgabe = ohne->kern().Diagramm.Auswahl();
    ohne.reset();

    // The fixed seed gives the same 3000 bytes at each run, so a failure can be repeated.
    std::mt19937 zufall(7);
    QByteArray rauschen(3000, '\0');
    for (char& c : rauschen)
        c = static_cast<char>(zufall());
    struct Fall {
        const char* name;
        QByteArray inhalt;
    };
    // The cases differ in how much of them is usable. "Half a selection" has six channel digits
    // and a plausible Kanal1=5 but lacks the other keys, and the defaults are still expected
    // throughout: a selection counts whole or not at all. In "values out of range", Kanaele has
    // seven digits, one of them a 9, where six of 0 or 1 belong.
    const std::vector<Fall> faelle = {
        {"random bytes", rauschen},
        {"cut inside a value", "[Fenster]\nGeometrie=@ByteArray(\\x1\\xd9\\xd0\n[Diagramm]\nKanaele=10"},
        {"values out of range",
         "[Diagramm]\nKanaele=0101019\nKanal1=31\nKanal2=-1\nBit1=8\nBit2=9\nSkalen=00000004\n"
         "[Ordner]\nqxp=relativ/ordner\n[Schnittstelle]\nPort=COM9999\n"},
        {"half a selection", "[Diagramm]\nKanaele=000000\nKanal1=5\n"},
        {"a geometry of nonsense", "[Fenster]\nGeometrie=@ByteArray(Unsinn)\n"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        schreiben(f.inhalt);
        {
            auto app = starten(datei);
            EXPECT_EQ(app->form1().size(), groesse);
            EXPECT_EQ(app->form1().pos(), lage);
            const qxr::Messwertauswahl w = app->kern().Diagramm.Auswahl();
            EXPECT_EQ(w.Kanal, vorgabe.Kanal);
            EXPECT_EQ(w.KOpt1, vorgabe.KOpt1);
            EXPECT_EQ(w.KOpt2, vorgabe.KOpt2);
            EXPECT_EQ(w.BitSel1, vorgabe.BitSel1);
            EXPECT_EQ(w.BitSel2, vorgabe.BitSel2);
            EXPECT_EQ(w.SkalaIndex, vorgabe.SkalaIndex);
            EXPECT_EQ(box(*app)->currentText(), "OFFLINE");
            app->form1().close();
        }
        // What the damaged file held does not come back.
        QSettings s(datei, QSettings::IniFormat);
        EXPECT_EQ(s.status(), QSettings::NoError);
        // No port was chosen and no file dialog used, so closing has only the diagram and the
        // geometry to save. A surviving Port=COM9999 or qxp=relativ/ordner would show up here as a
        // key of another group.
        for (const QString& k : s.allKeys())
            EXPECT_TRUE(k.startsWith(QStringLiteral("Diagramm/")) || k == QStringLiteral("Fenster/Geometrie"))
                << k.toStdString();
        EXPECT_EQ(s.value(QStringLiteral("Diagramm/Kanaele")).toString(), "111111");
    }
}

TEST_F(Einstellungen, AFileThatCannotBeReadLeavesTheStartAsItWas)
{
    // A folder cannot be opened as a file whatever rights the test runs with, which removing read
    // permission would not ensure.
    ASSERT_TRUE(QDir().mkpath(datei)); // a folder where the file should be
    auto app = starten(datei);
    EXPECT_EQ(box(*app)->currentText(), "OFFLINE");
    // Asserted because the next line dereferences it: unlike a start without a path, an unreadable
    // file still yields a settings object, which reports the file as discarded.
    ASSERT_NE(app->einstellungen(), nullptr);
    EXPECT_TRUE(app->einstellungen()->verworfen());
    app->form1().close(); // cannot be written either; nothing breaks
    EXPECT_TRUE(QFileInfo(datei).isDir());
}

TEST_F(Einstellungen, WithoutASettingsFileNothingIsReadOrWritten)
{
    auto app = starten({});
    EXPECT_EQ(app->einstellungen(), nullptr);
    // Choosing a port and closing the window are what leave a file behind in the other tests; here
    // they must not.
    box(*app)->setCurrentIndex(1);
    emit box(*app)->activated(1);
    app->form1().close();
    EXPECT_FALSE(QFileInfo::exists(datei));
}

} // namespace
