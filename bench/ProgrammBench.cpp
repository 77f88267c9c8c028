// The whole program as the user meets it: the main window with its pages
// (offscreen), the Qt event loop, the views and the real diagram. Every
// measurement runs in a fresh process of this program ("--einzeln ..."),
// so a load is the first after start, and reports its figures as
// "name=value" lines:
//
//   Laden/Speichern  a full trip file (31999 records) loaded and saved
//   Zeilenflut       a file of 16 MiB of line breaks loaded
//   Speicher         resident memory through record, save and load
//   Dauerbetrieb     CPU of a continuous recording from qxr-sim (pty), and
//                    of the port open without a recording
//   ParameterLesen   "Parameter vom Umrichter holen" from qxr-sim (pty)
//   LangsamePlatte   automatic recording while every fsync takes 1 s
//   Handbuch         F1: the manual laid out and shown
#include "SimProzess.h"
#include "Umrichter.h"
#include "app/Anwendung.h"
#include "measurement/Treiberport.h"
#include "measurement/ui/TForm10.h"
#include "platform/PosixPlattform.h"
#include "platform/Registry.h"
#include "widgets/Schriften.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this. messen() copies the list into the environment of
// every process it starts.
extern char** environ;

using namespace qxr;
namespace fs = std::filesystem;

namespace {

using Uhr = std::chrono::steady_clock;

// Wall time on the steady clock, so a change of the system time does not distort it. It includes
// the time spent waiting, which prozessCpu() leaves out.
double sekundenSeit(Uhr::time_point t0)
{
    return std::chrono::duration<double>(Uhr::now() - t0).count();
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
long statusKb(const char* feld)
{
    std::ifstream f("/proc/self/status");
    std::string zeile;
    // The colon makes the prefix match the whole field name. In "VmRSS:   51200 kB" the rest after
    // it is handed to stol, which skips the blanks and stops at the unit, giving 51200.
    const std::string name = std::string(feld) + ":";
    while (std::getline(f, zeile))
        if (zeile.rfind(name, 0) == 0)
            return std::stol(zeile.substr(name.size()));
    // A field that is not there yields -1 rather than an error, and it is reported like any other
    // figure.
    return -1;
}

// Voluntary context switches: how often the process went to sleep, summed
// over its threads (the trip file is written on a thread of its own).
long schlafzahl()
{
    long summe = 0;
    // With the error code the iterator does not throw when the directory cannot be opened. The
    // loop then has nothing to run over and the sum stays 0.
    std::error_code f;
    for (const auto& task : fs::directory_iterator("/proc/self/task", f)) {
        // A thread may end between the listing and this open. The stream then fails and the thread
        // adds nothing.
        std::ifstream status(task.path() / "status");
        std::string zeile;
        while (std::getline(status, zeile))
            if (zeile.rfind("voluntary_ctxt_switches:", 0) == 0)
                summe += std::stol(zeile.substr(zeile.find(':') + 1));
    }
    return summe;
}

// utime + stime of /proc/self/stat, in seconds.
double statCpu()
{
    std::ifstream f("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(f)), {});
    // The command name in field 2 stands in parentheses and may itself hold blanks and
    // parentheses, so the split starts after the last ")". The 2 skips that character and the
    // blank behind it, and the text then begins with field 3.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string feld;
    long utime = 0, stime = 0;
    // i is the field number as the kernel counts it, hence the start at 3. Fields 14 and 15 are
    // the user and system ticks.
    for (int i = 3; i <= 15 && rest >> feld; ++i) {
        if (i == 14)
            utime = std::stol(feld);
        if (i == 15)
            stime = std::stol(feld);
    }
    // Ticks become seconds through the system's tick rate. At 100 ticks per second, 250 ticks are
    // 2.5 s and nothing finer than 10 ms shows.
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// CPU time of the whole process, all its threads together, in far finer steps than statCpu(). Only
// the difference of two calls is of use for a load figure.
double prozessCpu()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Writes one line in the form messen() reads back: it splits at the first "=", so a name must not
// contain one. Six significant digits survive; 1234567 goes out as 1.23457e+06, which atof
// understands.
void melden(const char* name, double wert)
{
    std::printf("%s=%.6g\n", name, wert);
}

// Record nr of the simulator's recorded trip, repeated for ever.
MesswertSatz fahrtSatz(int nr)
{
    // The trip is built on the first call only, and every later call just copies from it. The
    // first call is therefore the expensive one.
    static const std::vector<sim::Messwertsatz> fahrt = [] {
        sim::Umrichter umrichter;
        return umrichter.fahrt().aufzeichnung();
    }();
    MesswertSatz s;
    // The index is shifted by one and wraps: nr 0 takes the second record, and nr = size - 1 comes
    // back to the first. A negative result cannot arise as long as nr is not below -1.
    std::copy_n(fahrt[static_cast<size_t>(nr + 1) % fahrt.size()].begin(), kMesswertWorte, s.begin());
    return s;
}

// The open and save dialogs answer with one file.
struct Dateiwahl : Dateidialoge {
    // Both dialogs answer with this path, so it has to be set before a menu action is triggered. A
    // load after a save thereby reads the file just written.
    fs::path pfad;
    std::optional<fs::path> DateiOeffnen(std::string_view, std::string_view, std::string_view,
                                         std::string_view) override
    {
        return pfad;
    }
    std::optional<fs::path> DateiSpeichern(std::string_view, std::string_view, std::string_view,
                                           std::string_view) override
    {
        return pfad;
    }
};

// What the port search probes COM1 with: it opens, nothing more.
struct Probe : SerialPort {
    bool offen = false;
    // The assignment is also the result: the port is marked open and true is returned.
    bool open(const std::string&) override { return offen = true; }
    bool isOpen() const override { return offen; }
    bool configure(uint32_t) override { return true; }
    bool write(const uint8_t*, size_t) override { return true; }
    uint32_t clearErrors(size_t& wartend) override
    {
        // No bytes waiting and no error bits, which agrees with read() delivering 0 bytes.
        wartend = 0;
        return 0;
    }
    long read(uint8_t*, size_t) override { return 0; }
    void close() override { offen = false; }
};

// A platform whose COM1 is the given port.
struct EinPort : Plattform {
    // The port is held by reference and not owned, so the caller must declare it before the
    // application that receives this platform, and it is then destroyed after it.
    explicit EinPort(SerialPort& p) : port_(p)
    {
        // The entry carries the same device string that portDevice() returns for number 1. Change
        // both together.
        reg.setString("\\hardware\\devicemap\\serialcomm", "bench:COM1", "COM1");
    }
    SerialPort& port_;
    MemoryRegistry reg;
    bool osVersion(OsVersion& v) override
    {
        v = {6, 1, 0, 2, "bench"};
        return true;
    }
    bool deviceMapOnly() const override { return true; }
    const Registry& registry() override { return reg; }
    std::string portDevice(unsigned n) override { return n == 1 ? "bench:COM1" : ""; }
    SerialPort& port() override { return port_; }
    // A new port is a Probe of its own, so opening it does not touch port_ and takes no records
    // from the measured port.
    std::unique_ptr<SerialPort> newPort() override { return std::make_unique<Probe>(); }
};

// Looks the action up by its object name among all descendants of the window. findChild returns
// null for an unknown name and the callers trigger the result directly, so the name must match
// exactly.
QAction* menue(ui::TForm1& f, const char* name)
{
    return f.findChild<QAction*>(QString::fromLatin1(name));
}

// Runs the event loop until the window system reports the window as exposed. False means the wait
// ran out, and the measurements then end with code 1.
bool zeigen(ui::TForm1& f)
{
    f.show();
    return QTest::qWaitForWindowExposed(&f);
}

// Until the window has drawn what changed.
void gezeichnet(ui::TForm1& f)
{
    // The order counts: pending events first, so that changes still queued reach the widgets, then
    // repaint(), which draws at once instead of queueing a paint event. A time taken after this
    // call thus includes the drawing.
    QCoreApplication::processEvents();
    f.repaint();
}

// Selects the port the way the box does: find the entry, set the index, run the change handler.
// False means either that the name is not in the list or that the port did not open.
bool portWaehlen(Terminal& t, const std::string& name)
{
    const auto& items = t.ComboBoxPort.Items();
    const auto it = std::find(items.begin(), items.end(), name);
    if (it == items.end())
        return false;
    t.ComboBoxPort.SetItemIndex(static_cast<int>(it - items.begin()));
    t.ComboBoxPortChange();
    return t.Port.PortOffen;
}

// The connection check and what it starts are over.
bool ruhig(Terminal& t)
{
    // Waits with the event loop running, since the timers need it to get anywhere. All three must
    // be off at the same moment; after 10 s the wait gives up with false.
    return QTest::qWaitFor(
        [&] {
            return !t.IdleTimer_Ack.enabled() && !t.IdleTimer_AckNrChk.enabled() &&
                   !t.IdleTimer_System.enabled();
        },
        10000);
}

// Runs schritt every 10 ms while the event loop runs (also inside modal
// dialogs) until it returns true.
void solange(std::function<bool()> schritt)
{
    // The call returns at once and schritt runs later from the event loop. Whatever schritt
    // captures by reference must therefore live until it has returned true.
    auto* t = new QTimer(qApp);
    // The timer is also the context object of the connection, so the connection and the stored
    // schritt go away together with it.
    QObject::connect(t, &QTimer::timeout, t, [t, schritt = std::move(schritt)] {
        // deleteLater instead of delete, because this code runs inside the timer's own signal. The
        // timer is destroyed once control is back in the event loop.
        if (schritt())
            t->deleteLater();
    });
    t->start(10);
}

// --- the single measurements ------------------------------------------------

int laden(const fs::path& pfad, int seite)
{
    // Shared by two benchmarks: BM_Laden gives it the full trip file, BM_Zeilenflut the file of
    // line breaks. It does not judge the number of records itself but reports it, so a refused
    // file still ends with 0.
    ui::Anwendung an;
    Dateiwahl wahl;
    wahl.pfad = pfad;
    an.umgebung().dateidialoge = &wahl;
    ui::TForm1& f = an.form1();
    if (!zeigen(f))
        return 1;
    // The page is brought to the front and its events are handled before the clock starts, so the
    // time holds the load and not the change of page.
    f.TabControl1()->setCurrentIndex(seite);
    QCoreApplication::processEvents();
    melden("rss_vorher_kb", static_cast<double>(statusKb("VmRSS")));

    const auto t0 = Uhr::now();
    menue(f, "MenuItem_MesswerteLaden")->trigger();
    gezeichnet(f);
    melden("sekunden", sekundenSeit(t0));
    // BM_Laden compares this with kMesswertMax, so that a partial load does not pass as a fast
    // one.
    melden("anzahl", an.kern().Aufzeichnung.MesswertAnzahl);
    melden("rss_kb", static_cast<double>(statusKb("VmRSS")));
    // The peak since the start of the process, which includes buffers already released again. It
    // cannot be reset here; a fresh process for each run is what ties it to this load.
    melden("hwm_kb", static_cast<double>(statusKb("VmHWM")));
    return 0;
}

// Fills the trip buffer directly, without any port, and has it drawn. Only then does the clock
// start, so the time covers the save action and the redraw after it.
int speichern(const fs::path& pfad)
{
    ui::Anwendung an;
    Dateiwahl wahl;
    wahl.pfad = pfad;
    an.umgebung().dateidialoge = &wahl;
    ui::TForm1& f = an.form1();
    if (!zeigen(f))
        return 1;
    Terminal& t = an.kern();
    // ZeileAnfuegen() hands out the new row and the record is assigned into it. The loop runs
    // exactly to the maximum, so the buffer ends up full.
    for (int nr = 0; nr < Fahrtaufzeichnung::kMesswertMax; ++nr)
        t.Aufzeichnung.ZeileAnfuegen() = fahrtSatz(nr);
    t.MenuItem_MessdatenAufzStoppenClick(); // grid and diagram from the buffer
    gezeichnet(f);

    const auto t0 = Uhr::now();
    menue(f, "MenuItem_MesswerteSpeichern")->trigger();
    gezeichnet(f);
    melden("sekunden", sekundenSeit(t0));
    std::error_code e;
    melden("bytes", static_cast<double>(fs::file_size(pfad, e)));
    return 0;
}

int speicher(const fs::path& ordner)
{
    // 32100 records arrive as fast as the receive loop reads them.
    test::Treiberport port(fahrtSatz, 32100, std::chrono::microseconds(0), 4096,
                           test::Treiberport::Voll::Warten);
    // The application is declared after the port because its platform holds a reference to it.
    // Locals are destroyed in reverse order, so the port outlives the application.
    ui::Anwendung an(std::make_unique<EinPort>(port));
    Dateiwahl wahl;
    wahl.pfad = ordner / "voll.qxw";
    an.umgebung().dateidialoge = &wahl;
    ui::TForm1& f = an.form1();
    if (!zeigen(f))
        return 1;
    Terminal& t = an.kern();
    // Lets the work left over from the start run out, so that it does not count as growth after
    // the baseline.
    QTest::qWait(200);
    melden("rss_start_kb", static_cast<double>(statusKb("VmRSS")));
    if (!portWaehlen(t, "COM1"))
        return 1;
    // The connection check is not waited out with ruhig() as in the runs with the simulator, but
    // stopped before the recording begins.
    t.IdleTimer_Ack.stop();
    t.IdleTimer_AckNrChk.stop();

    // "Beenden" once every record was read (unless the recording ended itself).
    solange([&] {
        QWidget* modal = QApplication::activeModalWidget();
        // Both conditions are needed: the sender may be done while records still wait in its
        // queue. Closing the dialog at that point would cut them off.
        if (!port.fertig() || port.wartend() > 0)
            return false;
        // If the recording has already ended itself, its dialog is gone and nothing is rejected.
        // The step then only returns true so that the timer stops.
        if (modal && modal->objectName() == QLatin1String("TForm10"))
            static_cast<QDialog*>(modal)->reject();
        return true;
    });
    const auto t0 = Uhr::now();
    // The recording runs in a modal dialog, so this call comes back only after it is over. The
    // step that closes the dialog must therefore be set up before. It looks every 10 ms, which is
    // also how coarse the end time is.
    menue(f, "MenuItem_MessdatenAufzeichnen")->trigger();
    gezeichnet(f);
    melden("aufzeichnung_s", sekundenSeit(t0));
    melden("anzahl", t.Aufzeichnung.MesswertAnzahl);
    melden("rss_aufgezeichnet_kb", static_cast<double>(statusKb("VmRSS")));

    auto speichernLaden = [&] {
        menue(f, "MenuItem_MesswerteSpeichern")->trigger();
        gezeichnet(f);
        menue(f, "MenuItem_MesswerteLaden")->trigger();
        gezeichnet(f);
    };
    // The first save and the first load are written out singly, because memory is read between the
    // two.
    menue(f, "MenuItem_MesswerteSpeichern")->trigger();
    gezeichnet(f);
    melden("rss_gespeichert_kb", static_cast<double>(statusKb("VmRSS")));
    menue(f, "MenuItem_MesswerteLaden")->trigger();
    gezeichnet(f);
    melden("rss_geladen_kb", static_cast<double>(statusKb("VmRSS")));
    // Together with the single save and load above these make three rounds, which is what the next
    // figure stands for.
    speichernLaden();
    speichernLaden();
    melden("rss_dreimal_kb", static_cast<double>(statusKb("VmRSS")));
    melden("hwm_kb", static_cast<double>(statusKb("VmHWM")));
    melden("anzahl_geladen", t.Aufzeichnung.MesswertAnzahl);
    return 0;
}

// The soak: a full trip buffer in the window, then save + load of its file
// again and again, the resident memory after each cycle.
int zyklen(const fs::path& ordner, int anzahl)
{
    ui::Anwendung an;
    Dateiwahl wahl;
    wahl.pfad = ordner / "voll.qxw";
    an.umgebung().dateidialoge = &wahl;
    ui::TForm1& f = an.form1();
    if (!zeigen(f))
        return 1;
    Terminal& t = an.kern();
    // The buffer is filled to its maximum without a port, so each cycle writes and reads a file of
    // full size.
    for (int nr = 0; nr < Fahrtaufzeichnung::kMesswertMax; ++nr)
        t.Aufzeichnung.ZeileAnfuegen() = fahrtSatz(nr);
    t.MenuItem_MessdatenAufzStoppenClick();
    gezeichnet(f);
    melden("rss_start_kb", static_cast<double>(statusKb("VmRSS")));
    for (int i = 1; i <= anzahl; ++i) {
        menue(f, "MenuItem_MesswerteSpeichern")->trigger();
        gezeichnet(f);
        menue(f, "MenuItem_MesswerteLaden")->trigger();
        gezeichnet(f);
        // A failed load would leave fewer records and make the memory look flat for the wrong
        // reason, so the run ends as failed.
        if (t.Aufzeichnung.MesswertAnzahl != Fahrtaufzeichnung::kMesswertMax)
            return 1;
        // Printed under the same name in each cycle. messen() keeps repeated names in the order
        // they came, and BM_Dauerlast relies on that to tell the cycles apart.
        melden("rss_zyklus_kb", static_cast<double>(statusKb("VmRSS")));
        // What the program holds, apart from what the allocator keeps.
        melden("heap_zyklus_kb", static_cast<double>(mallinfo2().uordblks) / 1024);
    }
    melden("hwm_kb", static_cast<double>(statusKb("VmHWM")));
    return 0;
}

// The platform over qxr-sim's port-links directory, without kernel devices.
std::unique_ptr<Plattform> simPlattform(const sim::SimProzess& simulator)
{
    // An empty directory in place of the kernel's device list. The port search then finds only the
    // simulator's links, whatever hardware this machine has.
    const std::string sys = simulator.verzeichnis() + "/sys";
    fs::create_directories(sys);
    DeviceMap::Paths p;
    p.sysClassTty = sys;
    p.portLinks = simulator.portsDir();
    return std::make_unique<PosixPlattform>(p);
}

// Sets up both end points of the measurement as timers first, then blocks in the recording's
// dialog or in the event loop. The second timer ends whichever of the two is running, and control
// comes back here for the count of frame errors.
int dauerbetrieb(int sekunden, bool aufzeichnen)
{
    // Declared before the application, so the simulator's process and directory are still there
    // while the application shuts down.
    const sim::SimProzess simulator;
    if (!simulator.bereit())
        return 2;
    ui::Anwendung an(simPlattform(simulator));
    ui::TForm1& f = an.form1();
    if (!zeigen(f))
        return 1;
    Terminal& t = an.kern();
    // ruhig() is asked only if the port opened. Waiting here keeps the traffic of the connection
    // check out of the figures.
    if (!portWaehlen(t, simulator.comName()) || !ruhig(t))
        return 1;

    double cpu0 = 0, stat0 = 0;
    long schlaf0 = 0;
    int zaehler0 = 0;
    Uhr::time_point t0;
    // 2 s to settle, then the measurement.
    QTimer::singleShot(2000, &f, [&] {
        // All starting values are taken in one go, so the differences below refer to the same
        // span.
        t0 = Uhr::now();
        cpu0 = prozessCpu();
        stat0 = statCpu();
        schlaf0 = schlafzahl();
        zaehler0 = t.Aufzeichnung.MesswertZaehler;
    });
    QTimer::singleShot(2000 + sekunden * 1000, &f, [&] {
        // The rates are divided by the time that really passed, not by the requested seconds, so a
        // timer that fires late does not shift them.
        const double s = sekundenSeit(t0);
        melden("sekunden", s);
        melden("cpu_prozent", 100.0 * (prozessCpu() - cpu0) / s);
        melden("stat_cpu_prozent", 100.0 * (statCpu() - stat0) / s);
        melden("schlaf_pro_s", static_cast<double>(schlafzahl() - schlaf0) / s);
        // The counter is taken as 16 bits wide, and the cast makes the difference right across its
        // overflow: from 65530 to 20 gives -65510, which becomes 26. This holds for fewer than
        // 65536 records in the span.
        const int saetze = static_cast<uint16_t>(t.Aufzeichnung.MesswertZaehler - zaehler0);
        melden("saetze", saetze);
        melden("saetze_pro_s", saetze / s);
        // With a recording, rejecting its dialog lets the trigger() below return. Without one
        // there is no dialog, and exit() ends the exec() below.
        if (QWidget* modal = QApplication::activeModalWidget())
            static_cast<QDialog*>(modal)->reject();
        else
            QCoreApplication::exit();
    });
    if (aufzeichnen) {
        // Blocks until the second timer rejects the dialog, so both timers have to be started
        // before this line.
        menue(f, "MenuItem_MessdatenAufzeichnen")->trigger();
    } else {
        // The port open, the receive loop on its tick and watch, nothing sent.
        t.Verkehr.IdleTimer_RxEnable();
        QCoreApplication::exec();
    }
    int fehler = 0;
    // Each protocol line adds at most 1. The checksum message may stand anywhere in the line, the
    // other one must be the whole line.
    for (const auto& z : t.Protokoll.Lines())
        fehler += z.find("Pruefsummenfehler") != std::string::npos || z == "Datensatz zu lang!";
    melden("rahmenfehler", fehler);
    return 0;
}

// Times the same read several times in one program run and prints one lesen_s line for each. The
// delay given to the simulator is 7 bytes of 10 bits at 115200 baud: 70 / 115200 s, about 608 µs.
int parameterLesen(int mal)
{
    // A pseudo-terminal hands a request over at once: the simulator waits
    // the 7-byte request's line time before it answers, as on the cable.
    const sim::SimProzess simulator({"--response-delay-us", "608"});
    if (!simulator.bereit())
        return 2;
    ui::Anwendung an(simPlattform(simulator));
    ui::TForm1& f = an.form1();
    if (!zeigen(f))
        return 1;
    Terminal& t = an.kern();
    if (!portWaehlen(t, simulator.comName()) || !ruhig(t))
        return 1;
    QLabel* text = an.form2().StaticText_Info();
    for (int i = 0; i < mal; ++i) {
        // An empty text is the sign for "not finished yet". Without clearing it the success
        // message of the previous read would end this one at once.
        text->clear();
        bool fertig = false;
        Uhr::time_point ende;
        // Watches the message window every millisecond.
        QTimer wache;
        // Qt's default timers may be off by some percent. The precise type keeps the 1 ms step,
        // which bounds how late the end is noticed.
        wache.setTimerType(Qt::PreciseTimer);
        QEventLoop schleife;
        QObject::connect(&wache, &QTimer::timeout, &schleife, [&] {
            // The time is taken at the first tick that sees a text, not after the loop has
            // returned. The flag keeps later ticks from overwriting it.
            if (!text->text().isEmpty() && !fertig) {
                ende = Uhr::now();
                fertig = true;
                schleife.quit();
            }
        });
        // Upper limit for one read. The loop object is the receiver, so a timer still pending from
        // one pass dies with that loop and cannot end the next one.
        QTimer::singleShot(20000, &schleife, &QEventLoop::quit);
        wache.start(1);
        const auto t0 = Uhr::now();
        menue(f, "MenuItem_ParRxAl")->trigger();
        schleife.exec();
        // Any other text, such as a failure message, counts as a failed run, as does the 20 s
        // limit.
        if (!fertig || text->text() != QStringLiteral("Parametersatz geladen"))
            return 3;
        melden("lesen_s", std::chrono::duration<double>(ende - t0).count());
        // A short pause with events running, so that what follows a read does not fall into the
        // time of the next.
        QTest::qWait(50);
    }
    return 0;
}

// Records of the automatic recording: idle, a trip of 200 records, idle
// until the end; word 6 numbers them.
test::Satzworte autoSatz(int nr)
{
    test::Satzworte w{};
    // Records 50 to 249 carry the status bit, 200 in all. At the 20 ms spacing set in
    // langsamePlatte() the trip begins after 1 s and lasts 4 s.
    w[messwort::Status] = (nr >= 50 && nr < 250) ? 0x0080 : 0x0000;
    w[messwort::ErrStat] = 0x0034;
    // The number is cut to 16 bits, so it would start again at 0 with record 65536.
    w[messwort::Zeit] = static_cast<uint16_t>(nr);
    return w;
}

// Runs the automatic recording through its dialogs without a user and then reports what the port
// sent, what arrived and what reached the folder. The folder has to be empty at the start, since
// all its files are counted.
int langsamePlatte(const fs::path& ordner, int saetze)
{
    // One record every 20 ms, 50 per second, whether or not the program keeps up. Declared before
    // the application, which refers to it.
    test::Treiberport port(autoSatz, saetze, std::chrono::milliseconds(20));
    ui::Anwendung an(std::make_unique<EinPort>(port));
    ui::TForm1& f = an.form1();
    if (!zeigen(f))
        return 1;
    Terminal& t = an.kern();
    if (!portWaehlen(t, "COM1"))
        return 1;
    t.IdleTimer_Ack.stop();
    t.IdleTimer_AckNrChk.stop();

    solange([&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return false;
        // First dialog: enter the folder, press start, and return false so that the step goes on
        // watching for the recording's dialog.
        if (modal->objectName() == QLatin1String("TForm8")) {
            modal->findChild<QLineEdit*>("Directory_Messwert")
                ->setText(QString::fromStdString(ordner.string()));
            modal->findChild<QPushButton*>("Button_Starten")->click();
            return false;
        }
        // Second dialog: left open until the port has sent everything, then rejected. Only here
        // does the step return true and end its timer.
        if (modal->objectName() == QLatin1String("TForm10") && port.fertig()) {
            static_cast<QDialog*>(modal)->reject();
            return true;
        }
        return false;
    });
    const int zaehler0 = t.Aufzeichnung.MesswertZaehler;
    // Returns when the dialogs handled by the step above are closed, so the step must already be
    // running.
    menue(f, "MenuItem_MesswerteAutoSpeichern")->trigger();
    // The file may still be on its way to the disk.
    (void)QTest::qWaitFor([&] { return !fs::is_empty(ordner); }, 10000);
    QTest::qWait(200);

    melden("gesendet", port.gesendet());
    // The same 16-bit difference as in dauerbetrieb(), correct across an overflow of the counter.
    melden("empfangen", static_cast<uint16_t>(t.Aufzeichnung.MesswertZaehler - zaehler0));
    melden("verloren", port.verloreneSaetze());
    // The division by 1000 gives milliseconds with their fraction; BM_LangsamePlatte divides once
    // more to get seconds.
    melden("luecke_ms", static_cast<double>(port.laengsteLuecke().count()) / 1000.0);
    int dateien = 0, zeilen = 0;
    for (const auto& e : fs::directory_iterator(ordner)) {
        ++dateien;
        std::ifstream d(e.path());
        std::string z;
        while (std::getline(d, z))
            ++zeilen;
    }
    melden("dateien", dateien);
    melden("dateizeilen", zeilen);
    return 0;
}

// F1 in a fresh program: the manual laid out from its Markdown and shown.
int handbuchOeffnen()
{
    ui::Anwendung an;
    ui::TForm1& f = an.form1();
    if (!zeigen(f))
        return 1;
    const auto t0 = Uhr::now();
    // The key goes to the main window like a user's, so the time includes the way from the
    // shortcut to the manual's window.
    QTest::keyClick(&f, Qt::Key_F1);
    ui::FormHandbuch& h = an.handbuch();
    if (!QTest::qWaitForWindowExposed(&h))
        return 1;
    // Exposed only means that the window is visible. The forced repaint puts the drawing of the
    // page inside the measured time.
    h.repaint();
    melden("sekunden", sekundenSeit(t0));
    melden("kapitel", static_cast<double>(h.kapitel().size()));
    melden("rss_kb", static_cast<double>(statusKb("VmRSS")));
    return 0;
}

// Picks the measurement from the first argument and passes on its exit code: 0 done, 1 a step
// failed, 2 simulator not ready, 3 parameter read failed, 9 unknown name. A missing argument
// throws from at(), a non-number from stoi, and the process then ends abnormally. messen() treats
// all of these as failed.
int einzeln(const std::vector<std::string>& a)
{
    const std::string& art = a.at(0);
    if (art == "laden")
        return laden(a.at(1), std::stoi(a.at(2)));
    if (art == "speichern")
        return speichern(a.at(1));
    if (art == "speicher")
        return speicher(a.at(1));
    if (art == "zyklen")
        return zyklen(a.at(1), std::stoi(a.at(2)));
    if (art == "dauer")
        return dauerbetrieb(std::stoi(a.at(1)), true);
    if (art == "leerlauf")
        return dauerbetrieb(std::stoi(a.at(1)), false);
    if (art == "parameter")
        return parameterLesen(std::stoi(a.at(1)));
    if (art == "langsam")
        return langsamePlatte(a.at(1), std::stoi(a.at(2)));
    if (art == "handbuch")
        return handbuchOeffnen();
    return 9;
}

// --- the benchmarks: each run a fresh process --------------------------------

struct Messung {
    bool ok = false;
    // A multimap because some figures come once per cycle or read. Entries with the same name stay
    // in the order they were inserted.
    std::multimap<std::string, double> werte;
    double wert(const std::string& n) const
    {
        // A figure that was not printed reads as -1. For a name printed several times use
        // equal_range, as it is not fixed which of them find returns.
        auto it = werte.find(n);
        return it == werte.end() ? -1 : it->second;
    }
};

// The kernel's link gives the full path of the running program. argv[0] could be a bare name, and
// posix_spawn does not search PATH.
std::string selbst()
{
    return fs::read_symlink("/proc/self/exe").string();
}

// Starts this program again with the given measurement, collects its output through a pipe and
// turns it into a Messung. A failure at any stage leaves ok false, and the callers check it before
// they use a figure.
Messung messen(std::vector<std::string> args, const std::vector<std::string>& zusatzUmgebung = {})
{
    args.insert(args.begin(), {selbst(), "--einzeln"});
    // The pointers refer into the strings of args, so they are taken only after the last insert,
    // which may move the strings. args must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (auto& s : args)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.emplace_back("QT_QPA_PLATFORM=offscreen");
    env.insert(env.end(), zusatzUmgebung.begin(), zusatzUmgebung.end());
    // As with the arguments: env has to be complete before pointers into it are taken, and the
    // list must end with a null pointer.
    std::vector<char*> envp;
    for (auto& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    int rohr[2];
    Messung m;
    if (pipe(rohr) != 0)
        return m;
    posix_spawn_file_actions_t aktionen;
    posix_spawn_file_actions_init(&aktionen);
    // In the child the write end becomes standard output, which is where melden() prints. Its
    // standard error stays that of the parent, so messages remain visible.
    posix_spawn_file_actions_adddup2(&aktionen, rohr[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&aktionen, rohr[0]);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &aktionen, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&aktionen);
    // The parent has to give up its own write end. As long as it is open, read() below never
    // reports the end of the output and the loop would hang.
    close(rohr[1]);
    std::string ausgabe;
    char puffer[4096];
    ssize_t n;
    // Reads to the end before waiting for the process. The other way round, a child that fills the
    // pipe would block for ever while the parent waits for its exit.
    while (rc == 0 && (n = read(rohr[0], puffer, sizeof puffer)) > 0)
        ausgabe.append(puffer, static_cast<size_t>(n));
    close(rohr[0]);
    int status = 0;
    // After a failed spawn there is no process to wait for, so rc is tested first.
    if (rc != 0 || waitpid(pid, &status, 0) != pid)
        return m;
    // A child ended by a signal did not exit normally and counts as failed, even if it had printed
    // all its figures.
    m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::istringstream zeilen(ausgabe);
    std::string z;
    while (std::getline(zeilen, z)) {
        // Lines without "=" are skipped, so other output does no harm. "rss_kb=51200" becomes the
        // name rss_kb with the value 51200.
        const auto gleich = z.find('=');
        if (gleich != std::string::npos)
            m.werte.emplace(z.substr(0, gleich), std::atof(z.c_str() + gleich + 1));
    }
    return m;
}

// A full trip file of 31999 records, made once.
const fs::path& volleDatei()
{
    // Built on the first call and kept for the life of the process; main() removes the file at the
    // end. The process number in the name keeps two runs at the same time apart.
    static const fs::path pfad = [] {
        const fs::path p =
            fs::temp_directory_path() / ("qxr-bench-voll-" + std::to_string(getpid()) + ".qxw");
        // Binary, so the line ends written below as CR LF reach the file unchanged. The stream
        // closes when the lambda ends, so the file is complete before its path is handed out.
        std::ofstream f(p, std::ios::binary);
        f << "// Fahrtaufzeichnung 17.05.2013, 08:15:42\r\n// Geraete-Nummer: 11-04711        \r\n";
        // Rows are numbered from 1 but records from 0: row 1 holds fahrtSatz(0), the same sequence
        // that speichern() puts in its buffer.
        for (int r = 1; r <= Fahrtaufzeichnung::kMesswertMax; ++r)
            f << Fahrtdatei::Datenzeile(r, fahrtSatz(r - 1)) << "\r\n";
        return p;
    }();
    return pfad;
}

// A temporary directory that lasts as long as the object. It has to outlive the messen() call that
// writes into it.
struct Ordner {
    fs::path pfad;
    Ordner()
    {
        std::string muster = (fs::temp_directory_path() / "qxr-bench-XXXXXX").string();
        // mkdtemp replaces the X characters in the string itself, which is why it needs a writable
        // copy. pfad is set only if the directory was really made.
        if (mkdtemp(muster.data()))
            pfad = muster;
    }
    ~Ordner()
    {
        std::error_code e;
        // With the error code a failed removal does not throw, which a destructor must not do.
        fs::remove_all(pfad, e);
    }
};

void BM_Laden(benchmark::State& state)
{
    const double bytes = static_cast<double>(fs::file_size(volleDatei()));
    for (auto _ : state) {
        const Messung m = messen({"laden", volleDatei().string(), std::to_string(state.range(0))});
        if (!m.ok || m.wert("anzahl") != Fahrtaufzeichnung::kMesswertMax) {
            state.SkipWithError("load failed");
            return;
        }
        // The time the child measured is the result. The start of the process and the building of
        // the window do not count.
        state.SetIterationTime(m.wert("sekunden"));
        state.counters["MB/s"] = bytes / m.wert("sekunden") / 1e6;
        state.counters["RSS MB"] = m.wert("rss_kb") / 1024;
        state.counters["peak MB"] = m.wert("hwm_kb") / 1024;
    }
    state.SetLabel(state.range(0) == 3 ? "page Messwerte in front" : "from page Parameter, to Diagramm");
}
// The argument is the page index handed to laden(). With manual time each pass has to set its time
// itself, and one pass is enough because each takes a new process.
BENCHMARK(BM_Laden)->Arg(1)->Arg(3)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// 16 MiB of line breaks, the largest file the reader takes: refused, and
// how long the window stands still until then.
void BM_Zeilenflut(benchmark::State& state)
{
    Ordner o;
    const fs::path datei = o.pfad / "zeilen.qxw";
    // The unnamed stream is closed at the end of this statement, so the whole file is written
    // before the child opens it.
    std::ofstream(datei, std::ios::binary) << std::string(kFahrtDateiMaxBytes, '\n');
    for (auto _ : state) {
        const Messung m = messen({"laden", datei.string(), "1"});
        if (!m.ok) {
            state.SkipWithError("run failed");
            return;
        }
        state.SetIterationTime(m.wert("sekunden"));
        // Shown and not checked: here a run counts as good if it ends normally, whatever number of
        // records is left.
        state.counters["records"] = m.wert("anzahl");
        state.counters["peak MB"] = m.wert("hwm_kb") / 1024;
    }
}
BENCHMARK(BM_Zeilenflut)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Handbuch(benchmark::State& state)
{
    for (auto _ : state) {
        const Messung m = messen({"handbuch"});
        if (!m.ok) {
            state.SkipWithError("run failed");
            return;
        }
        state.SetIterationTime(m.wert("sekunden"));
        state.counters["chapters"] = m.wert("kapitel");
        state.counters["RSS MB"] = m.wert("rss_kb") / 1024;
    }
}
BENCHMARK(BM_Handbuch)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Speichern(benchmark::State& state)
{
    Ordner o;
    const fs::path ziel = o.pfad / "gesichert.qxw";
    for (auto _ : state) {
        const Messung m = messen({"speichern", ziel.string()});
        if (!m.ok || m.wert("bytes") <= 0) {
            state.SkipWithError("save failed");
            return;
        }
        state.SetIterationTime(m.wert("sekunden"));
        state.counters["MB/s"] = m.wert("bytes") / m.wert("sekunden") / 1e6;
        state.counters["MB"] = m.wert("bytes") / 1e6;
    }
}
BENCHMARK(BM_Speichern)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Speicher(benchmark::State& state)
{
    Ordner o;
    for (auto _ : state) {
        const Messung m = messen({"speicher", o.pfad.string()});
        if (!m.ok) {
            state.SkipWithError("run failed");
            return;
        }
        state.SetIterationTime(m.wert("aufzeichnung_s"));
        // One name serves twice: "rss_start" reads the figure rss_start_kb and appears as the
        // counter "rss_start MB". A figure renamed in speicher() has to be renamed here as well.
        for (const char* n :
             {"rss_start", "rss_aufgezeichnet", "rss_gespeichert", "rss_geladen", "rss_dreimal", "hwm"})
            state.counters[std::string(n) + " MB"] = m.wert(std::string(n) + "_kb") / 1024;
        state.counters["records"] = m.wert("anzahl");
        state.counters["records loaded"] = m.wert("anzahl_geladen");
    }
    state.SetLabel("record 32100 (buffer 31999), save, load, 2 x save+load");
}
BENCHMARK(BM_Speicher)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// 50 save + load cycles of a full trip file: flat means the same resident
// memory after the 50th cycle as after the 2nd.
void BM_Dauerlast(benchmark::State& state)
{
    Ordner o;
    const int anzahl = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const Messung m = messen({"zyklen", o.pfad.string(), std::to_string(anzahl)});
        std::vector<double> rss;
        for (auto [it, ende] = m.werte.equal_range("rss_zyklus_kb"); it != ende; ++it)
            rss.push_back(it->second / 1024);
        // One figure per cycle is required, and at least 3 cycles, because rss[1] is read and
        // anzahl - 2 is a divisor below.
        if (!m.ok || rss.size() != static_cast<size_t>(anzahl) || anzahl < 3) {
            state.SkipWithError("run failed");
            return;
        }
        // The time says nothing here, but manual timing needs a value for each pass.
        state.SetIterationTime(1);
        state.counters["start MB"] = m.wert("rss_start_kb") / 1024;
        state.counters["after 2 MB"] = rss[1];
        state.counters["after last MB"] = rss.back();
        // Growth from the 2nd cycle to the last, so what the first cycles set up once is left out.
        // With 50 cycles that is 48 steps: from 120 to 124.8 MB gives 0.1 MB per cycle.
        state.counters["MB per cycle"] = (rss.back() - rss[1]) / static_cast<double>(anzahl - 2);
        std::vector<double> heap;
        for (auto [it, ende] = m.werte.equal_range("heap_zyklus_kb"); it != ende; ++it)
            heap.push_back(it->second / 1024);
        if (heap.size() == rss.size()) {
            state.counters["heap after 2 MB"] = heap[1];
            state.counters["heap after last MB"] = heap.back();
        }
        state.counters["peak MB"] = m.wert("hwm_kb") / 1024;
        if (std::getenv("QXR_BENCH_ZYKLEN")) // every cycle's figure on stderr
            for (size_t i = 0; i < rss.size(); ++i)
                std::fprintf(stderr, "cycle %zu: %.1f MB\n", i + 1, rss[i]);
    }
    state.SetLabel("full trip file in the window, save + load, RSS after each cycle");
}
BENCHMARK(BM_Dauerlast)->Arg(50)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The first argument is the length in seconds, the second chooses between recording (1) and an
// open port without a recording (0).
void BM_Dauerbetrieb(benchmark::State& state)
{
    for (auto _ : state) {
        const Messung m = messen({state.range(1) ? "dauer" : "leerlauf", std::to_string(state.range(0))});
        if (!m.ok) {
            state.SkipWithError("run failed");
            return;
        }
        state.SetIterationTime(m.wert("sekunden"));
        // CPU: the process's own clock (ns, every thread); stat: clock
        // ticks, sampled, kept for comparison.
        state.counters["CPU %"] = m.wert("cpu_prozent");
        state.counters["stat CPU %"] = m.wert("stat_cpu_prozent");
        state.counters["sleeps/s"] = m.wert("schlaf_pro_s");
        state.counters["records/s"] = m.wert("saetze_pro_s");
        state.counters["frame errors"] = m.wert("rahmenfehler");
    }
    state.SetLabel(state.range(1) ? "manual recording from qxr-sim, 50 records/s"
                                  : "port open to qxr-sim, receive loop running, nothing asked");
}
BENCHMARK(BM_Dauerbetrieb)
    ->Args({10, 1})
    ->Args({10, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ParameterLesen(benchmark::State& state)
{
    // 128 × (7 + 45) bytes × 10 bits at 115200 baud.
    constexpr double kLeitungszeit = 128 * (7 + 45) * 10.0 / 115200.0;
    for (auto _ : state) {
        const Messung m = messen({"parameter", "10"});
        std::vector<double> zeiten;
        for (auto [it, ende] = m.werte.equal_range("lesen_s"); it != ende; ++it)
            zeiten.push_back(it->second);
        // The 10 must match the count passed to the child, and the two middle indexes used for the
        // median as well.
        if (!m.ok || zeiten.size() != 10) {
            state.SkipWithError("read failed");
            return;
        }
        std::sort(zeiten.begin(), zeiten.end());
        // With ten sorted values the median is the mean of the 5th and the 6th.
        const double median = (zeiten[4] + zeiten[5]) / 2;
        state.SetIterationTime(median);
        // How many times the bare line time a read takes. The line time is 66560 bits / 115200,
        // about 0.578 s, so a median of 0.867 s shows as 1.5.
        state.counters["x line"] = median / kLeitungszeit;
        state.counters["best x line"] = zeiten.front() / kLeitungszeit;
        state.counters["worst x line"] = zeiten.back() / kLeitungszeit;
    }
    state.SetLabel("median of 10 reads in one program run");
}
BENCHMARK(BM_ParameterLesen)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LangsamePlatte(benchmark::State& state)
{
    for (auto _ : state) {
        // A new folder for each pass, because langsamePlatte() counts every file in it and waits
        // for the first to appear.
        Ordner o;
        // 450 records at 20 ms are 9 s of sending. The preloaded library and its delay are set in
        // the child's environment only, so this process keeps its normal fsync.
        const Messung m = messen({"langsam", o.pfad.string(), "450"},
                                 {"LD_PRELOAD=" QXR_LANGSAME_PLATTE, "QXR_FSYNC_VERZUG_MS=1000"});
        if (!m.ok) {
            state.SkipWithError("run failed");
            return;
        }
        // The time shown is the longest gap the port saw, not the length of the run.
        state.SetIterationTime(m.wert("luecke_ms") / 1000);
        state.counters["sent"] = m.wert("gesendet");
        state.counters["received"] = m.wert("empfangen");
        state.counters["lost"] = m.wert("verloren");
        state.counters["longest gap ms"] = m.wert("luecke_ms");
        state.counters["files"] = m.wert("dateien");
        state.counters["file lines"] = m.wert("dateizeilen");
    }
    state.SetLabel("a trip of 251 records, file synced twice at 1 s each; 4 KB driver queue");
}
BENCHMARK(BM_LangsamePlatte)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

// The program has two roles. Called with "--einzeln" and a name it does one measurement and prints
// its figures; otherwise it runs the benchmarks, which start it again in the first role. Only the
// first role creates a QApplication.
int main(int argc, char** argv)
{
    // At least three arguments, so that einzeln() finds a measurement name in its first element.
    if (argc >= 3 && std::strcmp(argv[1], "--einzeln") == 0) {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("qxr-Terminal"));
        ui::schriftErsatzEinrichten();
        std::vector<std::string> args(argv + 2, argv + argc);
        const int rc = einzeln(args);
        // Standard output is a pipe here and therefore buffered in blocks. The flush sends the
        // figures off before the application object is torn down.
        std::fflush(stdout);
        return rc;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code e;
    // Only after the last benchmark, since the passes of BM_Laden share the file. A failed removal
    // is ignored.
    fs::remove(volleDatei(), e);
    return 0;
}
