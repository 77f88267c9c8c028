/*
 * Runs qxr-sim as a child process for the lifetime of the object. The constructor creates a
 * temporary directory, starts the program with its standard output on a pipe and waits up to about
 * ten seconds for the ready line; the destructor stops it, closes the pipe and removes the
 * directory. A failed start throws nothing here but leaves bereit_ false.
 */
#include "SimProzess.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qxr::sim {

SimProzess::SimProzess(std::vector<std::string> optionen, unsigned com)
{
    std::string muster = (std::filesystem::temp_directory_path() / "qxr-sim-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place. On failure verzeichnis_ stays empty, so the destructor
    // removes nothing.
    if (!mkdtemp(muster.data()))
        return;
    verzeichnis_ = muster;
    portsDir_ = verzeichnis_ + "/ports";

    std::vector<std::string> args = {QXR_SIM_PFAD, "--com", std::to_string(com), "--ports-dir", portsDir_};
    args.insert(args.end(), optionen.begin(), optionen.end());
    // The pointers lead into the strings of args, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int rohr[2];
    if (pipe(rohr) != 0)
        return;
    posix_spawn_file_actions_t aktionen;
    posix_spawn_file_actions_init(&aktionen);
    posix_spawn_file_actions_adddup2(&aktionen, rohr[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&aktionen, rohr[0]);
    posix_spawn_file_actions_addclose(&aktionen, rohr[1]);
    const int rc = posix_spawn(&pid_, argv[0], &aktionen, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&aktionen);
    // With the parent's write end closed, read returns 0 as soon as the child is gone, instead of
    // waiting out the deadline.
    close(rohr[1]);
    ausgabe_ = rohr[0];
    if (rc != 0) {
        pid_ = -1;
        return;
    }

    // "bereit COMn <device> <link>"
    std::string zeile;
    const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (zeile.find('\n') == std::string::npos && std::chrono::steady_clock::now() < ende) {
        pollfd p{ausgabe_, POLLIN, 0};
        // Short waits, so that the deadline is checked even when nothing comes.
        if (poll(&p, 1, 100) <= 0)
            continue;
        char puffer[256];
        const ssize_t n = read(ausgabe_, puffer, sizeof puffer);
        if (n <= 0)
            break;
        zeile.append(puffer, static_cast<size_t>(n));
    }
    std::istringstream s(zeile.substr(0, zeile.find('\n')));
    std::string wort;
    s >> wort >> comName_ >> geraet_ >> link_;
    bereit_ = wort == "bereit" && !comName_.empty();
}

bool SimProzess::laeuft() const
{
    return pid_ > 0 && kill(pid_, 0) == 0;
}

bool SimProzess::beenden()
{
    if (pid_ <= 0)
        return false;
    kill(pid_, SIGTERM);
    int status = 0;
    bool vonSelbst = false;
    // 100 rounds of 20 ms give the program about two seconds before SIGKILL.
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            vonSelbst = true;
            break;
        }
        usleep(20000);
    }
    if (!vonSelbst) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
    }
    // A second call, such as the destructor's, then does nothing.
    pid_ = -1;
    return vonSelbst;
}

SimProzess::~SimProzess()
{
    beenden();
    if (ausgabe_ >= 0)
        close(ausgabe_);
    if (!verzeichnis_.empty()) {
        std::error_code fehler;
        std::filesystem::remove_all(verzeichnis_, fehler);
    }
}

} // namespace qxr::sim
