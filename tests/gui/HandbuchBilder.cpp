// The manual's pictures, made from the real program against qxr-sim on a
// pseudo-terminal, offscreen: the window is driven through its menus as a
// technician would, and each picture is Qt's own grab of the windows on
// screen at that moment. A changed window therefore changes its picture.
//
// Usage: qxr-handbuch-bilder --ziel ORDNER NAME.png ...
// Fails (exit 1, the reason on stderr) when a named picture cannot be
// made: a step of the program went wrong, or no step makes that name.
#include "SimProzess.h"
#include "app/Anwendung.h"
#include "diagram/ui/Plotpanel.h"
#include "platform/PosixPlattform.h"
#include "widgets/Schriften.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

using namespace qxr;
namespace fs = std::filesystem;

namespace {

struct Fehlschlag : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void pruefen(bool ok, const std::string& was)
{
    if (!ok)
        throw Fehlschlag(was);
}

// A window as the desktop would show it: a title bar above its content.
constexpr int kTitel = 24;
constexpr int kRand = 1;

QRect rahmen(const QWidget* w)
{
    const QPoint p = w->mapToGlobal(QPoint(0, 0));
    const bool popup = w->windowType() == Qt::Popup;
    const int oben = popup ? kRand : kTitel + kRand;
    return QRect(p.x() - kRand, p.y() - oben, w->width() + 2 * kRand, w->height() + oben + kRand);
}

void zeichnen(QPainter& p, QWidget* w, QPoint ursprung)
{
    const QRect r = rahmen(w).translated(-ursprung);
    p.fillRect(r, QColor(0x50, 0x50, 0x58));
    if (w->windowType() != Qt::Popup) {
        QFont f = p.font();
        f.setPixelSize(13);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(r.left() + 8, r.top(), r.width() - 16, kTitel), Qt::AlignVCenter | Qt::AlignLeft,
                   w->windowTitle());
    }
    p.drawPixmap(w->mapToGlobal(QPoint(0, 0)) - ursprung, w->grab());
}

// The main window and the windows in front of it, in that order.
QImage bildschirm(QWidget* haupt, const std::vector<QWidget*>& davor = {})
{
    QCoreApplication::processEvents();
    QRect alles = rahmen(haupt);
    for (QWidget* w : davor)
        alles |= rahmen(w);
    QImage bild(alles.size(), QImage::Format_RGB32);
    bild.fill(QColor(0xC8, 0xCC, 0xD0));
    QPainter p(&bild);
    zeichnen(p, haupt, alles.topLeft());
    for (QWidget* w : davor)
        zeichnen(p, w, alles.topLeft());
    return bild;
}

std::unique_ptr<Plattform> simPlattform(const sim::SimProzess& simulator)
{
    const std::string sys = simulator.verzeichnis() + "/sys";
    fs::create_directories(sys);
    DeviceMap::Paths p;
    p.sysClassTty = sys;
    p.portLinks = simulator.portsDir();
    return std::make_unique<PosixPlattform>(p);
}

class Drehbuch {
public:
    Drehbuch(const sim::SimProzess& sim, QString ziel, std::set<QString> gewuenscht, QString arbeit)
        : sim_(sim), an_(simPlattform(sim)), ziel_(std::move(ziel)), gewuenscht_(std::move(gewuenscht)),
          arbeit_(std::move(arbeit))
    {
    }

    void spielen();
    const std::set<QString>& gemacht() const { return gemacht_; }

private:
    ui::TForm1& f() { return an_.form1(); }
    Terminal& t() { return an_.kern(); }
    QAction* menue(const char* name)
    {
        auto* a = f().findChild<QAction*>(QString::fromLatin1(name));
        pruefen(a != nullptr, std::string("Menueeintrag fehlt: ") + name);
        return a;
    }
    QString meldung() const { return const_cast<Drehbuch*>(this)->an_.form2().StaticText_Info()->text(); }
    bool meldungZeigt(const QString& text) { return an_.form2().isVisible() && meldung() == text; }
    void warten(const std::function<bool()>& bis, const std::string& was, int ms = 15000)
    {
        pruefen(QTest::qWaitFor(bis, ms), "Zeit abgelaufen: " + was);
    }
    void meldungSchliessen() { an_.form2().hide(); }
    void speichern(const QString& name, const QImage& bild)
    {
        if (!gewuenscht_.count(name))
            return;
        // Smallest files: they are built into the program and the package.
        pruefen(bild.save(QDir(ziel_).filePath(name), "PNG", 0), "nicht gespeichert: " + name.toStdString());
        gemacht_.insert(name);
    }
    // Runs schritt on the next modal window of type T, while action blocks
    // in it; the step must close the window.
    template <typename T> void imDialog(QAction* aktion, std::function<void(T*)> schritt)
    {
        bool gelaufen = false;
        QElapsedTimer uhr;
        uhr.start();
        QTimer takt;
        QObject::connect(&takt, &QTimer::timeout, [&] {
            auto* d = qobject_cast<T*>(QApplication::activeModalWidget());
            if (gelaufen)
                return;
            if (d && d->isVisible()) {
                gelaufen = true;
                QCoreApplication::processEvents();
                schritt(d);
            } else if (uhr.elapsed() > 15000) {
                if (auto* w = QApplication::activeModalWidget())
                    w->close();
            }
        });
        takt.start(20);
        aktion->trigger();
        takt.stop();
        pruefen(gelaufen, "Dialog erschien nicht: " + aktion->objectName().toStdString());
    }

    const sim::SimProzess& sim_;
    ui::Anwendung an_;
    QString ziel_;
    std::set<QString> gewuenscht_;
    QString arbeit_;
    std::set<QString> gemacht_;
};

void Drehbuch::spielen()
{
    f().show();
    pruefen(QTest::qWaitForWindowExposed(&f()), "Hauptfenster erscheint nicht");
    speichern(QStringLiteral("hauptfenster.png"), bildschirm(&f()));

    // Connecting: the port choice as a click in the box would make it.
    auto* box = f().findChild<QComboBox*>(QStringLiteral("ComboBoxPort"));
    const int com = box->findText(QString::fromStdString(sim_.comName()));
    pruefen(com > 0, "qxr-sim nicht in der Schnittstellenliste");
    box->setCurrentIndex(com);
    emit box->activated(com);
    warten([&] { return meldungZeigt(QStringLiteral("Verbindung OK")); }, "Verbindung OK");
    warten(
        [&] {
            return !t().IdleTimer_Ack.enabled() && !t().IdleTimer_AckNrChk.enabled() &&
                   !t().IdleTimer_System.enabled() && t().System.Lines().size() >= 10;
        },
        "Geraetedaten");
    speichern(QStringLiteral("verbindung-ok.png"), bildschirm(&f(), {&an_.form2()}));
    meldungSchliessen();
    f().TabControl1ChangeAuto(7);
    speichern(QStringLiteral("protokoll.png"), bildschirm(&f()));

    menue("MenuItem_ParRxAl")->trigger();
    warten([&] { return meldungZeigt(QStringLiteral("Parametersatz geladen")); }, "Parametersatz geladen");
    speichern(QStringLiteral("parameter-geladen.png"), bildschirm(&f(), {&an_.form2()}));
    meldungSchliessen();

    // The menu as it drops down from the menu bar.
    if (auto* m = f().findChild<QMenu*>(QStringLiteral("MenuItem_Parameter"))) {
        const QRect r = f().menuBar()->actionGeometry(m->menuAction());
        m->popup(f().menuBar()->mapToGlobal(r.bottomLeft()));
        pruefen(QTest::qWaitForWindowExposed(m), "Menue erscheint nicht");
        speichern(QStringLiteral("menue-parameter.png"), bildschirm(&f(), {m}));
        m->hide();
    }

    // The save dialog with its proposal, saved into the work folder.
    QString gespeichert;
    imDialog<QFileDialog>(menue("MenuItem_ParSichern"), [&](QFileDialog* d) {
        d->setDirectory(arbeit_);
        QCoreApplication::processEvents();
        speichern(QStringLiteral("parameter-speichern.png"), bildschirm(&f(), {d}));
        QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
        gespeichert = d->selectedFiles().value(0);
    });
    pruefen(QFileInfo(gespeichert).isFile(), "Parameterdatei nicht gespeichert");

    // A file that differs from the inverter in two values.
    {
        QFile quelle(gespeichert);
        pruefen(quelle.open(QIODevice::ReadOnly), "Parameterdatei nicht lesbar");
        QByteArray text = quelle.readAll();
        text.replace("P____34 =    1600", "P____34 =    1500");
        text.replace("P____56 =     120", "P____56 =     150");
        const QString anders = QDir(arbeit_).filePath(QStringLiteral("Rathaus-A1-alt.qxp"));
        QFile datei(anders);
        pruefen(datei.open(QIODevice::WriteOnly) && datei.write(text) == text.size(), "Vergleichsdatei");
        datei.close();
        pruefen(an_.dateiOeffnen(anders), "Vergleichsdatei nicht geoeffnet");
    }
    menue("MenuItem_UnterschiedeMarkieren")->trigger();
    QWidget* unterschiede = f().findChild<QWidget*>(QStringLiteral("FormUnterschiede"));
    warten([&] { return unterschiede && unterschiede->isVisible(); }, "Unterschiede zur Datei");
    unterschiede->move(f().mapToGlobal(QPoint(380, 250)));
    speichern(QStringLiteral("parameter-vergleich.png"), bildschirm(&f(), {unterschiede}));
    unterschiede->hide();
    meldungSchliessen();

    imDialog<QDialog>(menue("MenuItem_WRBetr"), [&](QDialog* d) {
        speichern(QStringLiteral("geraetetext.png"), bildschirm(&f(), {d}));
        d->reject();
    });

    imDialog<QDialog>(menue("MenuItem_MesswerteAutoSpeichern"), [&](QDialog* d) {
        if (auto* ordner = d->findChild<QLineEdit*>(QStringLiteral("Directory_Messwert")))
            ordner->setText(QDir(arbeit_).filePath(QStringLiteral("Fahrten")));
        QCoreApplication::processEvents();
        speichern(QStringLiteral("fahrten-automatisch.png"), bildschirm(&f(), {d}));
        d->reject();
    });

    // A recording for a second: the dialog while records come in.
    imDialog<QDialog>(menue("MenuItem_MessdatenAufzeichnen"), [&](QDialog* d) {
        // Two renewals of the stream move the bar.
        QTest::qWait(2800);
        speichern(QStringLiteral("aufzeichnung.png"), bildschirm(&f(), {d}));
        d->reject();
    });
    menue("MenuItem_MesswertFensterLoeschen")->trigger();

    // The trip the inverter stored, on the diagram with its cursor.
    menue("MenuItem_MesswerteGespeichertReq")->trigger();
    warten([&] { return t().Aufzeichnung.MessungAktiv; }, "Abruf beginnt", 2000);
    warten([&] { return !t().Aufzeichnung.MessungAktiv; }, "Abruf der gespeicherten Fahrt");
    pruefen(t().Aufzeichnung.MesswertAnzahl > 100, "gespeicherte Fahrt zu kurz");
    pruefen(!an_.form2().isVisible(), "Abruf meldet: " + meldung().toStdString());
    f().TabControl1ChangeAuto(4);
    auto* plot = f().findChild<ui::TPlotPanel*>(QStringLiteral("Diagramm"));
    pruefen(plot != nullptr, "Diagramm fehlt");
    QTest::mouseMove(plot, QPoint(plot->width() / 3, plot->height() / 3));
    warten(
        [&] {
            auto* c = plot->findChild<QLabel*>(QStringLiteral("Label_DiaCursor"));
            return c && c->isVisible();
        },
        "Cursor im Diagramm", 3000);
    speichern(QStringLiteral("diagramm.png"), bildschirm(&f()));

    auto* auswahl = f().findChild<QPushButton*>(QStringLiteral("Button_DiaSel"));
    pruefen(auswahl != nullptr, "Messwert-Auswahl fehlt");
    auswahl->click();
    speichern(QStringLiteral("messwert-auswahl.png"), bildschirm(&f()));
    if (QWidget* panel = f().control("Panel_DiaSel"))
        panel->hide();

    f().TabControl1ChangeAuto(3);
    speichern(QStringLiteral("messwerte.png"), bildschirm(&f()));

    menue("MenuItem_EreignlogEintraege")->trigger();
    warten([&] { return meldungZeigt(QStringLiteral("Alle Ereigniseintraege uebertragen")); }, "Ereignislog");
    meldungSchliessen();
    f().TabControl1ChangeAuto(5);
    speichern(QStringLiteral("ereignislog.png"), bildschirm(&f()));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qxr-Terminal"));
    ui::schriftErsatzEinrichten();
    // The technician's numbers: "," in the diagram's marks.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    QString ziel;
    std::set<QString> namen;
    const QStringList arg = QApplication::arguments();
    for (qsizetype i = 1; i < arg.size(); ++i) {
        if (arg[i] == QLatin1String("--ziel") && i + 1 < arg.size())
            ziel = arg[++i];
        else
            namen.insert(arg[i]);
    }
    if (ziel.isEmpty() || namen.empty()) {
        std::fprintf(stderr, "Aufruf: qxr-handbuch-bilder --ziel ORDNER NAME.png ...\n");
        return 2;
    }
    if (!QDir().mkpath(ziel)) {
        std::fprintf(stderr, "qxr-handbuch-bilder: Ordner nicht angelegt: %s\n", qPrintable(ziel));
        return 1;
    }

    // A quiet lift: no trip of its own while the pictures are made, so the
    // stored trip is the one it made before it answered.
    const sim::SimProzess simulator({"--idle-ms", "120000:120000", "--seed", "3"});
    if (!simulator.bereit()) {
        std::fprintf(stderr, "qxr-handbuch-bilder: qxr-sim startet nicht\n");
        return 1;
    }
    // A folder of the same name every time: the save dialog shows it.
    QDir service(QDir::tempPath() + QStringLiteral("/Service"));
    service.removeRecursively();
    const QString arbeit = service.filePath(QStringLiteral("Rathaus-A1"));
    QDir().mkpath(arbeit + QStringLiteral("/Fahrten"));
    const QString vorher = QDir::currentPath();
    QDir::setCurrent(arbeit);

    Drehbuch drehbuch(simulator, QDir(vorher).absoluteFilePath(ziel), namen, arbeit);
    int ende = 0;
    try {
        drehbuch.spielen();
    } catch (const Fehlschlag& f) {
        std::fprintf(stderr, "qxr-handbuch-bilder: %s\n", f.what());
        ende = 1;
    }
    QDir::setCurrent(vorher);
    service.removeRecursively();
    for (const QString& n : namen)
        if (!drehbuch.gemacht().count(n)) {
            std::fprintf(stderr, "qxr-handbuch-bilder: Bild nicht gemacht: %s\n", qPrintable(n));
            ende = 1;
        }
    return ende;
}
