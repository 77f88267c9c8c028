#include "Systemanschluss.h"

#include "platform/PollLoop.h"
#include "platform/Systemplattform.h"

#include <algorithm>
#include <atomic>
#include <csignal>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <cstdlib>
#include <cwchar>
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>
#else
#include <unistd.h>
#endif

namespace qxr::werkzeug {

namespace {

// Set by a signal handler, or on Windows by the thread the console's
// control handler runs on.
std::atomic<bool> unterbrechung{false};
static_assert(std::atomic<bool>::is_always_lock_free);

class PollSchleife : public Schleife {
public:
    void timerStarted(IdleTimer& timer) override { loop_.timerStarted(timer); }
    void timerStopped(IdleTimer& timer) override { loop_.timerStopped(timer); }
    void timerRemoved(IdleTimer& timer) override { loop_.timerRemoved(timer); }
    void an(SerialPort& port, std::function<void()> melder) override { loop_.an(port, std::move(melder)); }
    void aus() override { loop_.aus(); }
    // The watch sleeps through the rest of a frame only when told about it.
    void fehlen(int bytes, std::chrono::nanoseconds byteZeit) override { loop_.fehlen(bytes, byteZeit); }
    bool ersetztTakt() const override { return loop_.ersetztTakt(); }
    bool laufenBis(const std::function<bool()>& bedingung, int ms) override
    {
        return loop_.runUntil(bedingung, ms);
    }

private:
    PollLoop loop_;
};

#if defined(_WIN32)
// The console's output code page before this program set UTF-8; 0: unchanged.
UINT vorherigeCodepage = 0;

void codepageZurueck()
{
    if (vorherigeCodepage != 0)
        ::SetConsoleOutputCP(vorherigeCodepage);
}

bool istKonsole(DWORD kanal, DWORD* modus = nullptr)
{
    DWORD m = 0;
    const bool ja = ::GetConsoleMode(::GetStdHandle(kanal), &m) != 0;
    if (modus)
        *modus = m;
    return ja;
}

// Ctrl+C and Ctrl+Break, as SIGINT and SIGTERM elsewhere. Closing the
// console or logging off keep the system's handling: the program would
// not be given the time to end a recording.
BOOL WINAPI aufKonsolenereignis(DWORD ereignis)
{
    if (ereignis != CTRL_C_EVENT && ereignis != CTRL_BREAK_EVENT)
        return FALSE;
    if (!unterbrechung.exchange(true))
        return TRUE;
    // The second one ends the program at once (the system's handler),
    // which runs no exit handlers of this program.
    codepageZurueck();
    return FALSE;
}
#else
extern "C" void aufUnterbrechung(int signal)
{
    unterbrechung = true;
    std::signal(signal, SIG_DFL); // the second one ends the program
}
#endif

} // namespace

std::unique_ptr<Schleife> neueSchleife()
{
    return std::make_unique<PollSchleife>();
}

std::unique_ptr<Plattform> neuePlattform()
{
    return systemPlattform();
}

#if defined(_WIN32)
std::vector<std::string> argumenteUtf8(int argc, char** argv)
{
    int anzahl = 0;
    LPWSTR* breit = ::CommandLineToArgvW(::GetCommandLineW(), &anzahl);
    if (breit == nullptr)
        return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
    std::vector<std::string> ergebnis;
    for (int i = 1; i < anzahl; ++i) {
        const int laenge = static_cast<int>(std::wcslen(breit[i]));
        const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, breit[i], laenge, nullptr, 0, nullptr, nullptr);
        std::string text(static_cast<std::size_t>(std::max(bytes, 0)), '\0');
        if (bytes > 0)
            ::WideCharToMultiByte(CP_UTF8, 0, breit[i], laenge, text.data(), bytes, nullptr, nullptr);
        ergebnis.push_back(std::move(text));
    }
    ::LocalFree(breit);
    return ergebnis;
}

void konsoleEinrichten()
{
    // The program writes UTF-8; a console shows it only in that code page.
    if ((istKonsole(STD_OUTPUT_HANDLE) || istKonsole(STD_ERROR_HANDLE)) &&
        ::GetConsoleOutputCP() != CP_UTF8) {
        const UINT vorher = ::GetConsoleOutputCP();
        if (::SetConsoleOutputCP(CP_UTF8)) {
            vorherigeCodepage = vorher;
            std::atexit(codepageZurueck);
        }
    }
}

bool fehlerausgabeIstTerminal()
{
    // The progress line is rewritten with an escape sequence, which a
    // console understands once asked to (since Windows 10); an older one
    // gets plain lines.
    DWORD modus = 0;
    if (!istKonsole(STD_ERROR_HANDLE, &modus))
        return false;
    const DWORD mitFolgen = modus | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
    return modus == mitFolgen || ::SetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), mitFolgen) != 0;
}

void unterbrechungAbfangen()
{
    unterbrechung = false;
    static const bool angemeldet = ::SetConsoleCtrlHandler(aufKonsolenereignis, TRUE) != 0;
    (void)angemeldet;
}
#else
std::vector<std::string> argumenteUtf8(int argc, char** argv)
{
    return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

void konsoleEinrichten() {}

bool fehlerausgabeIstTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

void unterbrechungAbfangen()
{
    unterbrechung = false;
    std::signal(SIGINT, aufUnterbrechung);
    std::signal(SIGTERM, aufUnterbrechung);
}
#endif

bool unterbrochen()
{
    return unterbrechung;
}

} // namespace qxr::werkzeug
