// Opening the port box's list in the window, as the user does: the port
// search again, the box's items rebuilt, the list shown (offscreen), on the
// real POSIX platform over this machine's kernel serial devices and four
// linked pseudo-terminals. The first opening after start is timed on its
// own ("erstesMal_ms").
#include "app/Anwendung.h"
#include "platform/PosixPlattform.h"
#include "widgets/Schriften.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <stdlib.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace qxr;

namespace {

void oeffnen(QComboBox* box)
{
    box->showPopup();
    QApplication::processEvents();
    box->hidePopup();
}

void BM_ListeImFensterOeffnen(benchmark::State& state)
{
    std::random_device z;
    const fs::path tmp = fs::temp_directory_path() / ("qxr-portbox-" + std::to_string(z()));
    fs::create_directories(tmp);
    std::vector<int> master;
    for (int n = 1; n <= 4; ++n) {
        const int m = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ::grantpt(m);
        ::unlockpt(m);
        master.push_back(m);
        fs::create_symlink(::ptsname(m), tmp / ("com" + std::to_string(n)));
    }
    {
        ui::Anwendung app(
            std::make_unique<PosixPlattform>(DeviceMap::Paths{"/sys/class/tty", "/dev", tmp.string()}));
        app.form1().show();
        QApplication::processEvents();
        auto* box = app.form1().findChild<QComboBox*>("ComboBoxPort");

        QElapsedTimer erstes;
        erstes.start();
        oeffnen(box);
        state.counters["erstesMal_ms"] = static_cast<double>(erstes.nsecsElapsed()) / 1e6;
        for (auto _ : state)
            oeffnen(box);
        state.counters["ports"] = box->count() - 1;
    }
    for (int m : master)
        ::close(m);
    fs::remove_all(tmp);
}
BENCHMARK(BM_ListeImFensterOeffnen)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::schriftErsatzEinrichten();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
