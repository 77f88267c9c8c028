// The command line of the desktop program: --help and --version answer
// without a display, a bad call says why, and a file named on it opens as
// the menu's load item for its kind opens it, refusals included.
#include "app/Kommandozeile.h"

#include "app/Anwendung.h"
#include "support/Fakes.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using qxr::ui::Anwendung;
using qxr::ui::Aufruf;
namespace fs = std::filesystem;

namespace {

// Filled by ausfuehren. The end is the exit code, -2 if a signal ended the program, and it also
// stays -1 when a pipe or the start itself failed.
struct Lauf {
    int ende = -1; // -1: had to be killed
    std::string aus, err;
};

// Runs the program with exactly the environment given.
Lauf ausfuehren(const std::vector<std::string>& argumente, const std::vector<std::string>& umgebung)
{
    // The strings stay here while argv only points into them, so the vector must be complete
    // before the pointers are taken; a later insertion could move the text away. The same holds
    // for env and envp.
    std::vector<std::string> arg = {QXR_TERMINAL};
    arg.insert(arg.end(), argumente.begin(), argumente.end());
    std::vector<char*> argv, envp;
    for (auto& a : arg)
        argv.push_back(a.data());
    // The system finds the end of both arrays by a null pointer, not by a count.
    argv.push_back(nullptr);
    std::vector<std::string> env = umgebung;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int aus[2], err[2];
    if (pipe(aus) != 0 || pipe(err) != 0)
        return {};
    posix_spawn_file_actions_t a;
    posix_spawn_file_actions_init(&a);
    // In the child the write ends take the place of standard output and standard error; the read
    // ends belong to the parent and are closed there.
    posix_spawn_file_actions_adddup2(&a, aus[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&a, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&a, aus[0]);
    posix_spawn_file_actions_addclose(&a, err[0]);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so the first argument has to be a usable path to the
    // program. It returns the error number itself.
    const int rc = posix_spawn(&pid, argv[0], &a, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&a);
    // The parent must give up its write ends. While it holds one, read never reports the end of
    // the pipe and the loop would run until its deadline.
    close(aus[1]);
    close(err[1]);
    Lauf l;
    if (rc != 0)
        return l;
    // One deadline covers the whole run, on a clock that a change of the system time does not
    // move.
    const auto bis = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Both pipes are watched together. Reading one to its end first could block a child that has
    // filled the other.
    pollfd p[2] = {{aus[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int offen = 2;
    while (offen > 0 && std::chrono::steady_clock::now() < bis) {
        // The wait is cut into 100 ms pieces so that the deadline is looked at even while the
        // program stays silent.
        if (poll(p, 2, 100) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            // A closed pipe is marked with fd -1, which poll ignores. A hang-up is accepted
            // without data as well, since only the read that returns 0 closes the entry and lowers
            // the count.
            if (p[i].fd < 0 || !(p[i].revents & (POLLIN | POLLHUP)))
                continue;
            char puffer[4096];
            const ssize_t n = read(p[i].fd, puffer, sizeof puffer);
            if (n <= 0) {
                close(p[i].fd);
                p[i].fd = -1;
                --offen;
            } else {
                (i == 0 ? l.aus : l.err).append(puffer, static_cast<size_t>(n));
            }
        }
    }
    int status = 0;
    if (offen > 0) { // a window came up instead of an answer
        // After the kill the child is still waited for, so that it does not remain as a zombie,
        // but its status is dropped and the end stays -1.
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        for (auto& f : p)
            if (f.fd >= 0)
                close(f.fd);
        return l;
    }
    waitpid(pid, &status, 0);
    // A crash gets a value of its own, so it cannot be taken for an exit code, which lies between
    // 0 and 255.
    l.ende = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    return l;
}

// No display at all: no X, no Wayland, no platform chosen.
std::vector<std::string> ohneBildschirm()
{
    // This is the child's whole environment, since nothing is inherited besides it. A display
    // variable of the desktop running the tests therefore cannot slip in.
    return {"PATH=/usr/bin:/bin", "HOME=/nonexistent", "LANG=C.UTF-8"};
}

TEST(Kommandozeile, HelpAndVersionAnswerWithoutADisplay)
{
    struct Fall {
        std::vector<std::string> arg;
        const char* erwartet;
    };
    // The last two rows fix the precedence: the version is answered although a file is named too,
    // and help wins although it comes second. The line break in the version rows makes sure that
    // nothing follows the number.
    const Fall faelle[] = {
        {{"--help"}, "Aufruf: qxr-terminal [DATEI]"},
        {{"-h"}, "Aufruf: qxr-terminal [DATEI]"},
        {{"--version"}, "qxr-Terminal Version V01.26\n"},
        {{"datei.qxp", "--version"}, "qxr-Terminal Version V01.26\n"},
        {{"--version", "--help"}, "Aufruf: qxr-terminal [DATEI]"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.arg.front());
        const Lauf l = ausfuehren(f.arg, ohneBildschirm());
        EXPECT_EQ(l.ende, 0) << l.err;
        EXPECT_NE(l.aus.find(f.erwartet), std::string::npos) << l.aus;
        EXPECT_EQ(l.err, "");
    }
}

TEST(Kommandozeile, ABadCallSaysWhyAndEndsWith2)
{
    struct Fall {
        std::vector<std::string> arg;
        const char* grund;
    };
    const Fall faelle[] = {
        {{"--port", "COM9"}, "Unbekannte Option: --port"},
        {{"a.qxp", "b.qxw"}, "Nur eine Datei kann geoeffnet werden: b.qxw"},
    };
    std::vector<std::string> env = ohneBildschirm();
    // With a platform that needs no display Qt can start, so the end checked below comes from the
    // arguments and not from a missing screen.
    env.push_back("QT_QPA_PLATFORM=offscreen");
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.grund);
        const Lauf l = ausfuehren(f.arg, env);
        // If a window opened instead, ausfuehren would kill it after 20 seconds and return -1.
        EXPECT_EQ(l.ende, 2);
        EXPECT_NE(l.err.find(f.grund), std::string::npos) << l.err;
        EXPECT_NE(l.err.find("Aufruf:"), std::string::npos);
    }
}

TEST(Kommandozeile, ArgumentsLeftByQtAreOneFileOrNothing)
{
    struct Fall {
        QStringList arg;
        Aufruf::Art art;
        const char* datei;
    };
    // A lone "-" is taken as a file name, not as an option. With two files the call is an error,
    // yet the first stays in the result.
    const Fall faelle[] = {
        {{}, Aufruf::Art::Fenster, ""},
        {{"anlage.qxp"}, Aufruf::Art::Fenster, "anlage.qxp"},
        {{"/tmp/mit blank.qxw"}, Aufruf::Art::Fenster, "/tmp/mit blank.qxw"},
        {{"-"}, Aufruf::Art::Fenster, "-"},
        {{"--verbose"}, Aufruf::Art::Fehler, ""},
        {{"a.qxe", "b.qxe"}, Aufruf::Art::Fehler, "a.qxe"},
    };
    for (const Fall& f : faelle) {
        const Aufruf a = qxr::ui::aufrufLesen(f.arg);
        EXPECT_EQ(a.art, f.art) << f.arg.join(' ').toStdString();
        EXPECT_EQ(a.datei, QString::fromUtf8(f.datei));
    }
}

// What a load left in the window.
struct Stand {
    bool meldung = false;
    QString titel, text;
    std::vector<std::string> parameter2;
    int messwerte = 0, ereignisse = 0, seite = -1;
    // The defaulted comparison covers each field, so a field added here takes part in the
    // comparison of menu and command line without further work.
    bool operator==(const Stand&) const = default;
};

Stand stand(Anwendung& a)
{
    Stand s;
    // Title and text are read only from a visible message, so words left in a hidden one do not
    // count as told.
    s.meldung = a.form2().isVisible();
    s.titel = s.meldung ? a.form2().windowTitle() : QString();
    s.text = s.meldung ? a.form2().StaticText_Info()->text() : QString();
    s.parameter2 = a.kern().Parameter2.Lines();
    s.messwerte = a.kern().Aufzeichnung.MesswertAnzahl;
    s.ereignisse = a.kern().Ereignisse.EreignisAnzahl;
    s.seite = a.form1().TabIndex();
    return s;
}

TEST(Kommandozeile, AFileOpensAsTheMenusLoadItemOpensIt)
{
    QTemporaryDir tmp;
    const fs::path ordner = tmp.path().toStdString();
    // Copies a file without its last weg bytes and returns the path of the copy. The file must be
    // longer than that, as the unsigned subtraction would wrap. The output stream is a temporary,
    // so the copy is written and closed before the path is used.
    const auto abschneiden = [&](const fs::path& von, const char* name, size_t weg) {
        std::ifstream f(von, std::ios::binary);
        std::string inhalt((std::istreambuf_iterator<char>(f)), {});
        std::ofstream(ordner / name, std::ios::binary) << inhalt.substr(0, inhalt.size() - weg);
        return ordner / name;
    };
    const fs::path qxp = fs::path(QXR_WERKZEUG_DATEN) / "sim.qxp";
    const fs::path qxw = fs::path(QXR_MESS_TESTDATEN) / "golden.qxw";
    const fs::path qxe = fs::path(QXR_EREIGNIS_TESTDATEN) / "golden.qxe";
    // Opening the stream is enough to create the file with no bytes in it.
    std::ofstream(ordner / "leer.qxw");

    struct Fall {
        const char* name;
        fs::path datei;
        const char* menueeintrag;
        bool fehler;  // told with a "Fehler"
        bool gezeigt; // the file's content is in the window
    };
    const std::vector<Fall> faelle = {
        {"parameter file", qxp, "MenuItemParLesen", false, true},
        // Shown, with the reason why no take-over will take it.
        {"parameter file cut short", abschneiden(qxp, "kurz.qxp", 400), "MenuItemParLesen", true, true},
        {"trip", qxw, "MenuItem_MesswerteLaden", false, true},
        {"trip cut in its last line", abschneiden(qxw, "kurz.qxw", 30), "MenuItem_MesswerteLaden", true,
         false},
        {"empty trip file", ordner / "leer.qxw", "MenuItem_MesswerteLaden", true, false},
        {"event log", qxe, "EreignislogLaden", false, true},
        {"event log cut short", abschneiden(qxe, "kurz.qxe", 20), "EreignislogLaden", true, false},
        {"missing file", ordner / "fehlt.qxp", "MenuItemParLesen", true, false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // Through the menu, with the open dialog answering the file.
        Anwendung ueberMenue;
        qxr::test::FakeDateidialoge dialog;
        ueberMenue.umgebung().dateidialoge = &dialog;
        dialog.waehlt(f.datei);
        ueberMenue.form1().findChild<QAction*>(QString::fromLatin1(f.menueeintrag))->trigger();
        // The answer must have been used up. Otherwise the menu item never asked for a file, and
        // the state taken next would not come from a load.
        ASSERT_TRUE(dialog.antworten.empty());
        const Stand soll = stand(ueberMenue);

        // From the command line.
        Anwendung ueberAufruf;
        // True is expected for the cut and the missing files too: the result says that the kind of
        // file was recognised, not that loading it worked.
        ASSERT_TRUE(ueberAufruf.dateiOeffnen(QString::fromStdString(f.datei.string())));
        const Stand ist = stand(ueberAufruf);
        EXPECT_TRUE(ist == soll) << ist.text.toStdString() << " / " << soll.text.toStdString();

        // And the rows say what happened: not two loads that both failed.
        EXPECT_EQ(ist.titel == "Fehler", f.fehler) << ist.text.toStdString();
        // For the rows marked false none of the three stores may be filled, so a damaged trip or
        // log must not leave a part of itself behind. A parameter file counts as shown from 21
        // lines on.
        EXPECT_EQ(ist.parameter2.size() > 20 || ist.messwerte > 0 || ist.ereignisse > 0, f.gezeigt);
    }
}

TEST(Kommandozeile, AFileOfAnotherKindIsToldAndNothingIsLoaded)
{
    // None of these files is created, so the refusal has to come from the name alone. In
    // "trip.QXW.bak" the known extension is not the last one and does not count.
    for (const char* name : {"notiz.txt", "bild.png", "ohne-endung", "trip.QXW.bak"}) {
        SCOPED_TRACE(name);
        Anwendung a;
        qxr::test::FakeDateidialoge dialog;
        a.umgebung().dateidialoge = &dialog;
        EXPECT_FALSE(a.dateiOeffnen(QString::fromLatin1(name)));
        EXPECT_TRUE(dialog.anfragen.empty()) << "no dialog is asked";
        EXPECT_EQ(a.form2().windowTitle(), "Fehler");
        EXPECT_TRUE(a.form2().StaticText_Info()->text().startsWith(
            QStringLiteral("Unbekannte Dateiart: %1").arg(QString::fromLatin1(name))));
        EXPECT_TRUE(a.kern().Parameter2.Lines().empty());
    }
}

TEST(Kommandozeile, TheExtensionChoosesTheLoadItemWhateverItsCase)
{
    // Upper and lower case are treated alike, a folder in front changes nothing, and qxm shares
    // the load item of qxp. Only what follows the last dot decides.
    const std::pair<const char*, const char*> faelle[] = {
        {"a.qxp", "MenuItemParLesen"},
        {"A.QXP", "MenuItemParLesen"},
        {"b.qxm", "MenuItemParLesen"},
        {"/x/c.QxW", "MenuItem_MesswerteLaden"},
        {"d.qxe", "EreignislogLaden"},
        {"e.ap", ""},
        {"f.qxp.txt", ""},
        {"qxp", ""},
    };
    for (const auto& [datei, eintrag] : faelle)
        EXPECT_EQ(qxr::ui::ladeeintragFuer(QString::fromLatin1(datei)), QString::fromLatin1(eintrag))
            << datei;
}

} // namespace
