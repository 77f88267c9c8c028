#pragma once

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace qxr::test {

// A pseudo-terminal whose device side (slave) the code under test opens;
// the test plays the other end of the line on the master.
class Pty {
public:
    Pty()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
            return;
        const char* name = ::ptsname(master);
        slave = name ? name : "";
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    }
    ~Pty() { schliessen(); }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool ok() const { return master >= 0 && !slave.empty(); }

    bool schreiben(const std::vector<uint8_t>& bytes)
    {
        return ::write(master, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

    // Up to n bytes from the line, waiting at most ms for them to arrive.
    std::vector<uint8_t> lesen(size_t n, int ms = 2000)
    {
        std::vector<uint8_t> out;
        const auto ende = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (out.size() < n) {
            const auto rest =
                std::chrono::duration_cast<std::chrono::milliseconds>(ende - std::chrono::steady_clock::now())
                    .count();
            if (rest <= 0)
                break;
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(rest)) <= 0)
                continue;
            uint8_t puffer[256];
            const ssize_t r = ::read(master, puffer, std::min(sizeof puffer, n - out.size()));
            if (r > 0)
                out.insert(out.end(), puffer, puffer + r);
            else if (r < 0 && errno != EAGAIN && errno != EINTR)
                break;
        }
        return out;
    }

    // The other end goes away: the device side sees a hang-up.
    void schliessen()
    {
        if (master >= 0)
            ::close(master);
        master = -1;
    }

    int master = -1;
    std::string slave;
};

// Waits up to ms for fd to become readable.
inline bool lesbar(int fd, int ms = 2000)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0 && (p.revents & POLLIN);
}

} // namespace qxr::test
