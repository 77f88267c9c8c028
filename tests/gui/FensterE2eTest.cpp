// The whole window against qxr-sim in real time, as a technician uses it:
// choose the port, wait for "Verbindung OK" and the device's data, read the
// parameter set, save it. On Linux the simulator runs on a pseudo-terminal
// of the test's own; on Windows (under Wine) scripts/test-windows starts it
// as COM9 and the window finds it among the system's ports.
#include "app/Anwendung.h"
#include "app/TForm1.h"
#include "app/TForm2.h"
#include "e2e/E2e.h"
#include "support/Fakes.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace qxr;

namespace {

#ifdef _WIN32
std::unique_ptr<Plattform> plattformFuer(const test::SimProzess&)
{
    return nullptr;
}
#else
std::unique_ptr<Plattform> plattformFuer(const test::SimProzess& sim)
{
    const std::string sys = sim.portsDir() + "/../sys";
    fs::create_directories(sys);
    DeviceMap::Paths p;
    p.sysClassTty = sys;
    p.portLinks = sim.portsDir();
    return std::make_unique<PosixPlattform>(p);
}
#endif

QString meldung(ui::Anwendung& an)
{
    return an.form2().isVisible() ? an.form2().StaticText_Info()->text() : QString();
}

} // namespace

TEST(FensterE2e, ConnectsIdentifiesReadsAndSavesTheParameterSet)
{
    // As the Windows script starts it: no options.
    test::SimProzess sim;
    ASSERT_TRUE(sim.bereit());
    ui::Anwendung an(plattformFuer(sim));
    test::FakeDateidialoge dialog;
    an.umgebung().dateidialoge = &dialog;
    an.form1().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&an.form1()));

    auto* box = an.form1().findChild<QComboBox*>(QStringLiteral("ComboBoxPort"));
    ASSERT_NE(box, nullptr);
    const int com = box->findText(QString::fromStdString(sim.comName()));
    ASSERT_GT(com, 0) << sim.comName() << " is not in the port box";
    box->setCurrentIndex(com);
    emit box->activated(com);
    ASSERT_TRUE(QTest::qWaitFor([&] { return meldung(an) == QStringLiteral("Verbindung OK"); }, 15000))
        << meldung(an).toStdString();
    Terminal& t = an.kern();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !t.IdleTimer_Ack.enabled() && !t.IdleTimer_AckNrChk.enabled() &&
                   !t.IdleTimer_System.enabled() && t.System.Lines().size() >= 10;
        },
        15000));
    EXPECT_GE(t.System.Lines().size(), 10u);
    an.form2().hide();

    an.form1().findChild<QAction*>(QStringLiteral("MenuItem_ParRxAl"))->trigger();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return meldung(an) == QStringLiteral("Parametersatz geladen"); }, 15000))
        << meldung(an).toStdString();
    an.form2().hide();

    // Where the saved file goes: a name the caller gives (the Windows script
    // compares it with the Linux program's file), else a folder of our own.
    const char* ziel = std::getenv("QXR_FENSTER_DATEI");
    const fs::path datei = ziel != nullptr ? fs::path(ziel) : fs::path(sim.portsDir()) / ".." / "fenster.qxp";
    std::error_code weg;
    fs::remove(datei, weg);
    dialog.waehlt(datei);
    an.form1().findChild<QAction*>(QStringLiteral("MenuItem_ParSichern"))->trigger();
    EXPECT_TRUE(dialog.antworten.empty()) << "the save dialog was asked";
    EXPECT_FALSE(an.form2().isVisible()) << meldung(an).toStdString();
    ASSERT_TRUE(fs::exists(datei));
    EXPECT_GT(fs::file_size(datei), 128u * 20u);
}
