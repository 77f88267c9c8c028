#include "Systemanschluss.h"

#include <csignal>

#if defined(_WIN32)
#error "qxr-tool: the Windows event loop and platform belong here"
#else
#include "platform/PollLoop.h"
#include "platform/PosixPlattform.h"

#include <unistd.h>
#endif

namespace qxr::werkzeug {

namespace {

volatile std::sig_atomic_t unterbrechung = 0;

extern "C" void aufUnterbrechung(int signal)
{
    unterbrechung = 1;
    std::signal(signal, SIG_DFL); // the second one ends the program
}

#if !defined(_WIN32)
class PollSchleife : public Schleife {
public:
    void timerStarted(IdleTimer& timer) override { loop_.timerStarted(timer); }
    void timerStopped(IdleTimer& timer) override { loop_.timerStopped(timer); }
    void timerRemoved(IdleTimer& timer) override { loop_.timerRemoved(timer); }
    void an(SerialPort& port, std::function<void()> melder) override { loop_.an(port, std::move(melder)); }
    void aus() override { loop_.aus(); }
    bool laufenBis(const std::function<bool()>& bedingung, int ms) override
    {
        return loop_.runUntil(bedingung, ms);
    }

private:
    PollLoop loop_;
};
#endif

} // namespace

#if !defined(_WIN32)
std::unique_ptr<Schleife> neueSchleife()
{
    return std::make_unique<PollSchleife>();
}

std::unique_ptr<Plattform> neuePlattform()
{
    return std::make_unique<PosixPlattform>();
}

bool fehlerausgabeIstTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}
#endif

void unterbrechungAbfangen()
{
    unterbrechung = 0;
    std::signal(SIGINT, aufUnterbrechung);
    std::signal(SIGTERM, aufUnterbrechung);
}

bool unterbrochen()
{
    return unterbrechung != 0;
}

} // namespace qxr::werkzeug
