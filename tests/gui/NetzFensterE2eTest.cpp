// The window against qxr-sim behind ser2net on 127.0.0.1, as a technician
// uses it: the device server's port added in its dialog, chosen in the
// port box, "Verbindung OK", the device's data, the parameter set; and what
// the window says when nothing listens there or the server goes.
#include "app/Anwendung.h"
#include "app/TForm2.h"
#include "e2e/E2e.h"
#include "e2e/Netzdienste.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace qxr;
using namespace qxr::test;

namespace {

struct NetzFensterE2e : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(sim.bereit());
        // No local port: only the device server's is listed (a probe of the
        // simulator's own terminal would disturb the server's hold on it).
        const fs::path leer = fs::path(sim.verzeichnis()) / "fenster";
        fs::create_directories(leer / "sys");
        fs::create_directories(leer / "ports");
        DeviceMap::Paths p;
        p.sysClassTty = (leer / "sys").string();
        p.portLinks = (leer / "ports").string();
        an = std::make_unique<ui::Anwendung>(std::make_unique<PosixPlattform>(p));
        an->form1().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&an->form1()));
    }
    void TearDown() override
    {
        an.reset();
        server.reset();
        EXPECT_TRUE(sim.beenden());
    }
    // Added in the dialog and chosen in the port box; its item.
    int waehlen(uint16_t port, int protokoll)
    {
        an->form1().findChild<QAction*>(QStringLiteral("MenuItem_Netzschnittstellen"))->trigger();
        ui::FormNetzschnittstellen& d = an->netzDialog();
        d.rechner()->setText(QStringLiteral("127.0.0.1"));
        d.port()->setText(QString::number(port));
        d.protokoll()->setCurrentIndex(protokoll);
        QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("Button_Hinzufuegen")), Qt::LeftButton);
        d.close();
        auto* box = an->form1().findChild<QComboBox*>(QStringLiteral("ComboBoxPort"));
        const int i = box->count() - 1;
        box->setCurrentIndex(i);
        emit box->activated(i);
        return i;
    }
    QString meldung() const
    {
        return an->form2().isVisible() ? an->form2().StaticText_Info()->text() : QString();
    }
    bool ruhig()
    {
        Terminal& t = an->kern();
        return QTest::qWaitFor(
            [&] {
                return !t.IdleTimer_Ack.enabled() && !t.IdleTimer_AckNrChk.enabled() &&
                       !t.IdleTimer_System.enabled() && t.System.Lines().size() >= 10;
            },
            15000);
    }

    SimProzess sim{std::vector<std::string>{"--no-trips"}};
    std::unique_ptr<Ser2net> server;
    std::unique_ptr<ui::Anwendung> an;
};

TEST_F(NetzFensterE2e, ConnectsThroughTheDeviceServerIdentifiesAndReadsTheParameterSet)
{
    server = std::make_unique<Ser2net>(sim.geraet(), Ser2net::Art::Rfc2217);
    ASSERT_TRUE(server->bereit()) << "ser2net did not start";
    const int i = waehlen(server->port(), 0);
    auto* box = an->form1().findChild<QComboBox*>(QStringLiteral("ComboBoxPort"));
    EXPECT_EQ(box->itemData(i, Qt::ToolTipRole).toString(), QString::fromStdString(server->name()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return meldung() == QStringLiteral("Verbindung OK"); }, 15000))
        << meldung().toStdString();
    Terminal& t = an->kern();
    EXPECT_EQ(t.Port.PortGeraet(), server->name());
    ASSERT_TRUE(ruhig());
    EXPECT_GE(t.System.Lines().size(), 10u);
    an->form2().hide();

    an->form1().findChild<QAction*>(QStringLiteral("MenuItem_ParRxAl"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return meldung() == QStringLiteral("Parametersatz geladen"); }, 30000))
        << meldung().toStdString();
    EXPECT_EQ(t.Parameter.StringGrid_Par.Cells(par::kName, 1), "P_Nenn          ");
    an->form2().hide();

    // The server goes: the window says so, with the reason, and is offline.
    ASSERT_TRUE(server->toeten());
    an->form1().findChild<QAction*>(QStringLiteral("MenuItem_ParRxAl"))->trigger();
    const QString verloren =
        QStringLiteral("Verbindung zu %1 verloren: ").arg(QString::fromStdString(server->name()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return meldung().startsWith(verloren); }, 10000))
        << meldung().toStdString();
    EXPECT_EQ(an->form2().windowTitle(), QStringLiteral("Fehler"));
    EXPECT_FALSE(t.Port.PortOffen);
    EXPECT_EQ(box->currentText(), QStringLiteral("OFFLINE"));
}

TEST_F(NetzFensterE2e, NothingListeningIsToldWithTheReasonAndNothingOpens)
{
    const uint16_t frei = freierPort();
    ASSERT_FALSE(lauscht(frei));
    const int i = waehlen(frei, 1);
    auto* box = an->form1().findChild<QComboBox*>(QStringLiteral("ComboBoxPort"));
    const QString com = box->itemText(i);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !meldung().isEmpty(); }, 10000));
    EXPECT_EQ(an->form2().windowTitle(), QStringLiteral("Fehler"));
    EXPECT_TRUE(meldung().startsWith(com + QStringLiteral(" konnte nicht ge"))) << meldung().toStdString();
    EXPECT_TRUE(meldung().contains(QStringLiteral("Verbindung abgewiesen (127.0.0.1:%1)").arg(frei)))
        << meldung().toStdString();
    Terminal& t = an->kern();
    EXPECT_FALSE(t.Port.PortOffen);
    EXPECT_EQ(t.Port.PortNummer, 0);
    const auto& l = t.Protokoll.Lines();
    EXPECT_NE(std::find(l.begin(), l.end(), com.toStdString() + " konnte nicht geoeffnet werden"), l.end());
    EXPECT_EQ(std::find(l.begin(), l.end(), com.toStdString() + " geoeffnet"), l.end());
    // Nothing is asked of a device that is not there: no "Verbindung OK" ever.
    QTest::qWait(500);
    EXPECT_NE(meldung(), QStringLiteral("Verbindung OK"));
    EXPECT_FALSE(t.IdleTimer_Ack.enabled());
}

} // namespace
