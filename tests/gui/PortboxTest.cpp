// The port box in the window: its list shows the ports found when it opens;
// a pulled adapter closes the recording dialog and is told in the message
// window; the reasons of a failed open fit that window.
#include "app/Anwendung.h"
#include "link/Oeffnungsfehler.h"
#include "support/FakeLink.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using qxr::OpenFailure;
using qxr::ui::Anwendung;

namespace {

// Builds the program in SetUp rather than as a plain member, because the port needs its callback
// first. plattform only observes: the object belongs to app, and the pointer is invalid once
// TearDown has run.
struct Portbox : ::testing::Test {
    qxr::test::FakeSerialPort port;
    qxr::test::FakePlattform* plattform = nullptr;
    std::unique_ptr<Anwendung> app;

    void SetUp() override
    {
        auto p = std::make_unique<qxr::test::FakePlattform>(port);
        // The pointer is taken before p is moved into Anwendung, as p is empty afterwards.
        plattform = p.get();
        plattform->portEintragen(1, "fake:COM1");
        // Lets the fake port ask the platform whether a name can be opened, so the list of ports
        // and the result of opening one agree.
        port.oeffenbar = [this](const std::string& g) { return plattform->oeffenbar(g); };
        app = std::make_unique<Anwendung>(std::move(p));
        app->form1().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&app->form1()));
    }
    void TearDown() override { app.reset(); }

    QComboBox* box() { return app->form1().findChild<QComboBox*>("ComboBoxPort"); }
    QLabel* meldungstext() { return app->form2().findChild<QLabel*>("StaticText_Info"); }
};

TEST_F(Portbox, OpeningTheListShowsAPortPluggedInSinceTheStart)
{
    // "OFFLINE" and COM1. The new port gets index 2 although its number is 4: the index is the
    // place in the list, not the port number.
    ASSERT_EQ(box()->count(), 2);
    plattform->portEintragen(4, "fake:COM4");
    box()->showPopup();
    EXPECT_EQ(box()->count(), 3);
    EXPECT_EQ(box()->itemText(2), "COM4");
    EXPECT_EQ(box()->itemData(2, Qt::ToolTipRole).toString(), "fake:COM4");
    // Filling the list again must not change the choice.
    EXPECT_EQ(box()->currentText(), "OFFLINE");
    box()->hidePopup();
}

TEST_F(Portbox, APulledAdapterClosesTheRecordingDialogAndIsToldInTheMessageWindow)
{
    qxr::Terminal& kern = app->kern();
    kern.ComboBoxPort.SetItemIndex(1);
    kern.ComboBoxPortChange();
    // Stopped so that its timeouts play no part while the dialog is open.
    kern.IdleTimer_Ack.stop();
    ASSERT_TRUE(kern.Port.PortOffen);

    QDialog* form10 = app->nebenfenster("TForm10");
    ASSERT_NE(form10, nullptr);
    // Both timers are set before the menu call, because that call blocks until the dialog closes;
    // they fire from the event loop running inside it.
    QTimer::singleShot(100, [&] { port.trennen(); });
    QTimer::singleShot(5000, form10, [form10] { form10->reject(); }); // never hang
    QElapsedTimer uhr;
    uhr.start();
    kern.MenuItem_MessdatenAufzeichnenClick(); // returns when TForm10 closes
    // Tells the two ways of closing apart: the loss comes at 100 ms, the emergency exit only at
    // 5000 ms, so anything under 4000 ms was closed by the loss.
    EXPECT_LT(uhr.elapsed(), 4000);
    EXPECT_FALSE(form10->isVisible());
    EXPECT_FALSE(kern.Aufzeichnung.MessungAktiv);
    EXPECT_TRUE(app->form2().isVisible());
    EXPECT_EQ(app->form2().windowTitle(), "Fehler");
    EXPECT_EQ(meldungstext()->text(), "Verbindung zu COM1 verloren");
    EXPECT_EQ(box()->currentText(), "OFFLINE");
}

TEST_F(Portbox, EveryReasonFitsTheMessageWindow)
{
    using R = OpenFailure::Reason;
    // A name with a three-digit number, to make the message long.
    const std::string lang = "COM255";
    // Reasons with and without a detail text. The \xF6 is a single-byte "ö", not UTF-8.
    for (const OpenFailure& f :
         {OpenFailure{R::NoPermission, "dialout"}, OpenFailure{R::NoPermission, "plugdev-serial"},
          OpenFailure{R::NoPermission, ""}, OpenFailure{R::InUse, "ModemManager (PID 4194304)"},
          OpenFailure{R::InUse, ""}, OpenFailure{R::Gone, ""},
          OpenFailure{R::Unknown, "Der Name bezeichnet keine gew\xF6hnliche Datei"},
          // a port on a device server
          OpenFailure{R::Unknown, "Rechner geraeteserver-maschinenraum-nord.example.net nicht gefunden"},
          OpenFailure{R::Unknown,
                      "Verbindung abgewiesen (geraeteserver-maschinenraum-nord.example.net:65535)"},
          OpenFailure{R::Unknown, "Verbindung abgewiesen ([fd12:3456:789a:1:0:0:0:200]:65535)"},
          OpenFailure{R::Unknown, "keine Antwort von 192.168.100.200:65535 innerhalb von 3 s"}}) {
        app->form2().Meldung("Fehler", qxr::OeffnungsfehlerMeldung(lang, f));
        QLabel* text = meldungstext();
        // The height the text needs when wrapped at the label's width; more than the label's own
        // height would be cut off.
        EXPECT_LE(text->heightForWidth(text->width()), text->height()) << text->text().toStdString();
        const QFontMetrics fm(text->font());
        // Wrapping happens between words, so a long host name could run out at the side while the
        // height still fits. Each word is therefore measured alone.
        for (const QString& wort : text->text().split(' '))
            EXPECT_LE(fm.horizontalAdvance(wort), text->width()) << wort.toStdString();
    }
}

} // namespace
