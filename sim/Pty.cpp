/*
 * Opens the master end of a pseudo-terminal in raw, non-blocking mode and closes it again.
 * oeffne() first closes any earlier terminal. A step that fails after posix_openpt() closes the
 * descriptor too, so master_ is negative after a failure.
 */
#include "Pty.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace qxr::sim {

namespace {

std::string fehlertext(const char* was)
{
    return std::string(was) + ": " + std::strerror(errno);
}

bool roh(int fd)
{
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return false;
    cfmakeraw(&t);
    cfsetispeed(&t, B115200);
    cfsetospeed(&t, B115200);
    t.c_cflag |= CLOCAL | CREAD;
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

} // namespace

bool Pty::oeffne(std::string& fehler)
{
    schliesse();
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master_ < 0) {
        fehler = fehlertext("Pseudo-Terminal kann nicht geoeffnet werden");
        return false;
    }
    if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
        // The text is built before schliesse(), since close() may change errno.
        fehler = fehlertext("Pseudo-Terminal kann nicht freigegeben werden");
        schliesse();
        return false;
    }
    const char* name = ptsname(master_);
    if (!name) {
        fehler = fehlertext("Name des Pseudo-Terminals unbekannt");
        schliesse();
        return false;
    }
    // Copied at once, because ptsname() may return a static buffer that a later call overwrites.
    geraet_ = name;
    // No echo and no line editing: the device's answers must not come back to it.
    if (!roh(master_)) {
        fehler = fehlertext("Pseudo-Terminal kann nicht eingerichtet werden");
        schliesse();
        return false;
    }
    return true;
}

void Pty::schliesse()
{
    if (master_ >= 0)
        ::close(master_);
    // Makes a second call, such as the destructor's, do nothing.
    master_ = -1;
}

} // namespace qxr::sim
