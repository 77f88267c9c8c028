/*
 * Starts a child process for a test, collects its standard output and error through two pipes, and
 * returns both texts with the exit code. The two entry functions only assemble the arguments;
 * ausfuehren does the spawning, the reading, the time limit and the reaping for both. Temporary
 * folders are made in a constructor and deleted in the destructor. One static folder of this kind
 * in ausfuehren serves all runs of the test process.
 */
#include "Werkzeuglauf.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qxr::test {

namespace {

Lauf ausfuehren(std::vector<std::string> args, const std::vector<std::string>& umgebung,
                const std::filesystem::path& verzeichnis, int sekunden)
{
    Lauf lauf;
    std::vector<char*> argv;
    // The pointers go into the strings of args, which is a copy of its own, so args must not
    // change before the spawn.
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // The test's environment with the extra variables in front, so they win.
    // Safety copies of a change go to a folder of the test run, not into
    // the home folder of whoever runs the tests.
    std::vector<std::string> env = umgebung;
    static const Ordner besuche;
    env.push_back("QXR_BESUCHE=" + besuche.pfad.string());
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int aus[2], fehler[2];
    if (pipe(aus) != 0 || pipe(fehler) != 0)
        return lauf;
    posix_spawn_file_actions_t aktionen;
    posix_spawn_file_actions_init(&aktionen);
    posix_spawn_file_actions_adddup2(&aktionen, aus[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&aktionen, fehler[1], STDERR_FILENO);
    // File actions run in the order they were added, so the copies on the standard streams exist
    // before the original pipe ends are closed in the child.
    for (int fd : {aus[0], aus[1], fehler[0], fehler[1]})
        posix_spawn_file_actions_addclose(&aktionen, fd);
    if (!verzeichnis.empty())
        posix_spawn_file_actions_addchdir_np(&aktionen, verzeichnis.c_str());
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &aktionen, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&aktionen);
    // The parent must give up its write ends, or read would never see the end of the stream once
    // the child is gone.
    close(aus[1]);
    close(fehler[1]);
    if (rc != 0) {
        close(aus[0]);
        close(fehler[0]);
        return lauf;
    }

    const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds(sekunden);
    pollfd p[2] = {{aus[0], POLLIN, 0}, {fehler[0], POLLIN, 0}};
    std::string* ziel[2] = {&lauf.aus, &lauf.fehler};
    int offen = 2;
    while (offen > 0 && std::chrono::steady_clock::now() < ende) {
        // The 100 ms limit brings the loop back to the deadline check even when the child prints
        // nothing.
        if (poll(p, 2, 100) <= 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (p[i].fd < 0 || !(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char puffer[4096];
            const ssize_t n = read(p[i].fd, puffer, sizeof puffer);
            if (n > 0) {
                ziel[i]->append(puffer, static_cast<size_t>(n));
            } else {
                close(p[i].fd);
                // poll skips a negative descriptor, so the other stream can go on alone.
                p[i].fd = -1;
                --offen;
            }
        }
    }
    for (auto& q : p)
        if (q.fd >= 0)
            close(q.fd);
    int status = 0;
    if (offen > 0) {
        kill(pid, SIGKILL); // hung: the test fails on ende -1
        waitpid(pid, &status, 0);
        return lauf;
    }
    waitpid(pid, &status, 0);
    // An exit code of 3 gives 3; a child ended by a signal gives -1.
    lauf.ende = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return lauf;
}

} // namespace

Lauf werkzeug(const std::vector<std::string>& argumente, const std::vector<std::string>& umgebung,
              const std::filesystem::path& verzeichnis, int sekunden)
{
    std::vector<std::string> args = {QXR_TOOL_PFAD};
    args.insert(args.end(), argumente.begin(), argumente.end());
    return ausfuehren(std::move(args), umgebung, verzeichnis, sekunden);
}

Lauf programm(const std::vector<std::string>& argumente, int sekunden)
{
    return ausfuehren(argumente, {}, {}, sekunden);
}

Ordner::Ordner()
{
    std::string muster = (std::filesystem::temp_directory_path() / "qxr-werkzeug-XXXXXX").string();
    // mkdtemp writes the final name into muster. On failure pfad stays empty and the destructor
    // removes nothing.
    if (mkdtemp(muster.data()))
        pfad = muster;
}

Ordner::~Ordner()
{
    std::error_code fehler;
    if (!pfad.empty())
        std::filesystem::remove_all(pfad, fehler);
}

void Portverzeichnis::eintragen(unsigned com, const std::string& geraet)
{
    std::filesystem::create_directories(ports());
    std::filesystem::create_symlink(geraet, ports() / ("com" + std::to_string(com)));
}

std::string dateiInhalt(const std::filesystem::path& pfad)
{
    std::ifstream f(pfad, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

void dateiAnlegen(const std::filesystem::path& pfad, const std::string& inhalt)
{
    std::ofstream(pfad, std::ios::binary) << inhalt;
}

} // namespace qxr::test
