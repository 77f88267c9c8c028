// Automatic trip files on a slow disk, in the program: its writer works on
// a thread of its own while records keep coming in through a serial driver
// that holds 4 KB (63 records), and not one record may be lost.
#include "app/Anwendung.h"
#include "app/Hintergrundschreiber.h"
#include "measurement/MessHilfen.h"
#include "measurement/Treiberport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

using namespace qxr;
namespace fs = std::filesystem;

namespace {

// Runs a whole automatic trip recording against a writer slowed to two seconds, then tests the
// background writer by itself. In the first test a timer plays the user inside the modal dialogs
// while records arrive, and the file job goes to the writer's thread and reports back through the
// event loop. The other two tests hold the writer to its order: jobs finish in turn, a failed one
// does not stop the next, and files still waiting at destruction are written but not reported.
constexpr auto kLangsam = std::chrono::seconds(2);

// Word 6 numbers the records; 60 of them, from record 20 on, are a trip.
test::Satzworte satz(int nr)
{
    test::Satzworte w{};
    w[messwort::Status] = nr >= 20 && nr < 80 ? 0x0080 : 0x0000;
    w[messwort::Zeit] = static_cast<uint16_t>(nr);
    return w;
}

std::vector<std::string> zeilen(const fs::path& p)
{
    Memo m;
    m.SetText(test::dateiLesen(p));
    return m.Lines();
}

int nummer(const std::string& datenzeile)
{
    std::istringstream s(datenzeile);
    std::string feld;
    // Field 0 is the line's own number and word k is field k + 1, so the last field read, i = 7,
    // is word 6. The line must have at least eight fields.
    for (int i = 0; i <= 7 && s >> feld; ++i) {
    }
    return std::stoi(feld);
}

TEST(LangsamePlatte, RecordsKeepComingWhileATripFileTakesTwoSeconds)
{
    // 400 records 10 ms apart: the trip ends with record 130, 2.7 s of
    // records follow while its file is being written.
    test::Treiberport port(satz, 400, std::chrono::milliseconds(10));
    auto plattform = std::make_unique<test::FakePlattform>(port);
    plattform->portEintragen(1, "fake:COM1");
    ui::Anwendung app(std::move(plattform));
    std::atomic<int> geschrieben{0};
    // The count goes up after the sleep but before DateiSchreiben: geschrieben > 0 means the two
    // seconds are over, while offen() == 0 means the result is back. It is atomic because the
    // timer reads it on another thread.
    ui::Hintergrundschreiber langsam([&](const fs::path& p, std::string_view inhalt) {
        std::this_thread::sleep_for(kLangsam);
        ++geschrieben;
        return DateiSchreiben(p, inhalt);
    });
    app.umgebung().dateischreiber = &langsam;
    Terminal& t = app.kern();
    t.ComboBoxPort.SetItemIndex(1);
    t.ComboBoxPortChange();
    ASSERT_TRUE(t.Port.PortOffen);
    t.IdleTimer_Ack.stop();
    t.IdleTimer_AckNrChk.stop();
    test::TempOrdner ordner;

    // The user: folder and "Starten", then "Beenden" once every record was
    // sent and the file has come back.
    int geschriebenWaehrendEmpfang = -1;
    QTimer nutzer;
    QObject::connect(&nutzer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (modal->objectName() == QLatin1String("TForm8")) {
            modal->findChild<QLineEdit*>("Directory_Messwert")
                ->setText(QString::fromStdString(ordner.pfad.string()));
            modal->findChild<QPushButton*>("Button_Starten")->click();
        } else if (modal->objectName() == QLatin1String("TForm10")) {
            // Only the first tick that sees the count is kept, hence the start value -1. With 131
            // records sent at the trip's end and 2 s at 10 ms each, about 331 are expected here.
            if (geschriebenWaehrendEmpfang < 0 && geschrieben > 0)
                geschriebenWaehrendEmpfang = port.gesendet();
            // All three are needed: everything sent, the driver's queue emptied, the file reported
            // back. The first alone could leave records in the queue that the counts below would
            // miss.
            if (port.fertig() && port.wartend() == 0 && langsam.offen() == 0)
                static_cast<QDialog*>(modal)->reject();
        }
    });
    nutzer.start(10);
    const int zaehler0 = t.Aufzeichnung.MesswertZaehler;
    // Stays in the dialogs until the timer rejects TForm10, so the timer must run and the counter
    // be read before this call.
    t.MenuItem_MesswerteAutoSpeichernClick();

    EXPECT_EQ(port.gesendet(), 400);
    EXPECT_EQ(port.verloreneSaetze(), 0) << "the driver's queue never ran over";
    // The cast takes the difference modulo 65536, so a counter that wraps still gives 400: 364 -
    // 65500 = -65136, plus 65536 is 400.
    EXPECT_EQ(static_cast<uint16_t>(t.Aufzeichnung.MesswertZaehler - zaehler0), 400);
    EXPECT_GT(geschriebenWaehrendEmpfang, 131) << "the file was written while records came in";
    EXPECT_NE(app.form2().windowTitle(), QStringLiteral("Fehler"));

    // The trip's file: from its start to 51 records after its end.
    std::vector<fs::path> dateien;
    for (const auto& e : fs::directory_iterator(ordner.pfad))
        dateien.push_back(e.path());
    ASSERT_EQ(dateien.size(), 1u);
    const auto z = zeilen(dateien[0]);
    ASSERT_EQ(z.size(), 3u + 111);
    for (size_t i = 3; i < z.size(); ++i)
        ASSERT_EQ(nummer(z[i]), static_cast<int>(i) - 3 + 20) << i;
    // And every record after it, in order, in the buffer.
    const Fahrtaufzeichnung& a = t.Aufzeichnung;
    ASSERT_EQ(a.MesswertAnzahl, 400 - 20);
    for (int r = 1; r <= a.MesswertAnzahl; ++r)
        ASSERT_EQ(a.MesswertPuffer[static_cast<size_t>(r)][messwort::Zeit], r - 1 + 20) << r;
}

TEST(Hintergrundschreiber, WritesOnItsOwnThreadAndReportsInOrderOnTheWindowsThread)
{
    test::TempOrdner ordner;
    std::vector<Qt::HANDLE> schreibfaeden;
    ui::Hintergrundschreiber s([&](const fs::path& p, std::string_view inhalt) {
        schreibfaeden.push_back(QThread::currentThreadId());
        return DateiSchreiben(p, inhalt);
    });
    std::vector<std::pair<std::string, bool>> berichte;
    std::vector<Qt::HANDLE> berichtfaeden;
    // name is captured by value because the parameter is gone when the event loop runs the
    // callback.
    auto fertig = [&](std::string name) {
        return [&, name](const DateiGeschrieben& d) {
            berichte.emplace_back(name, d.ok);
            berichtfaeden.push_back(QThread::currentThreadId());
            if (!d.ok) {
                EXPECT_FALSE(d.grund.empty());
            }
        };
    };
    s.schreiben(ordner.pfad / "a.qxw", "1\r\n", fertig("a"));
    s.schreiben(ordner.pfad / "fehlt" / "b.qxw", "2\r\n", fertig("b"));
    s.schreiben(ordner.pfad / "c.qxw", "3\r\n", fertig("c"));
    // No event has been handled yet, so all three count as open, whatever is already on disk.
    EXPECT_EQ(s.offen(), 3);
    EXPECT_TRUE(berichte.empty()) << "results come through the event loop";
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.offen() == 0; }, 5000));

    EXPECT_EQ(berichte, (std::vector<std::pair<std::string, bool>>{{"a", true}, {"b", false}, {"c", true}}));
    // schreibfaeden is filled on the writer's thread without a lock, so it is read only once no
    // job is open.
    for (Qt::HANDLE f : schreibfaeden)
        EXPECT_NE(f, QThread::currentThreadId());
    for (Qt::HANDLE f : berichtfaeden)
        EXPECT_EQ(f, QThread::currentThreadId());
    EXPECT_EQ(test::dateiLesen(ordner.pfad / "c.qxw"), "3\r\n");
}

TEST(Hintergrundschreiber, FilesStillWaitingAreWrittenBeforeItGoes)
{
    test::TempOrdner ordner;
    int berichte = 0;
    {
        ui::Hintergrundschreiber s([](const fs::path& p, std::string_view inhalt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return DateiSchreiben(p, inhalt);
        });
        for (const char* name : {"1.qxw", "2.qxw", "3.qxw"})
            s.schreiben(ordner.pfad / name, name, [&](const DateiGeschrieben&) { ++berichte; });
    }
    for (const char* name : {"1.qxw", "2.qxw", "3.qxw"})
        EXPECT_EQ(test::dateiLesen(ordner.pfad / name), name);
    // Gives a result that was still posted its chance to run; without this the count would prove
    // little.
    QCoreApplication::processEvents();
    EXPECT_EQ(berichte, 0) << "no result reaches a core that may be gone";
}

} // namespace
