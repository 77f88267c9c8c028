#include "platform/Win32SerialPort.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <algorithm>
#include <limits>
#include <vector>
#include <windows.h>

namespace qxr {

// The driver's error flags are the line error flags the core knows.
static_assert(CE_RXOVER == Leitungsfehler::EmpfangsUeberlauf && CE_OVERRUN == Leitungsfehler::Overrun &&
              CE_RXPARITY == Leitungsfehler::Paritaet && CE_FRAME == Leitungsfehler::Rahmen &&
              CE_BREAK == Leitungsfehler::Break && CE_TXFULL == Leitungsfehler::SendeVoll &&
              CE_PTO == Leitungsfehler::DruckerZeit && CE_IOE == Leitungsfehler::EA &&
              CE_DNS == Leitungsfehler::NichtGewaehlt && CE_OOP == Leitungsfehler::KeinPapier &&
              CE_MODE == Leitungsfehler::Modus);

namespace {

constexpr unsigned kHoechsteNummer = 255;
// A frame of 255 bytes takes 22 ms on the line at 115200 baud: a write
// still unfinished after this long is stuck.
constexpr DWORD kSchreibenWarteMs = 50;
// The bytes a read asks for have arrived; the driver hands them over at
// once or very nearly so.
constexpr DWORD kLesenWarteMs = 20;
// Cancelled operations end at once; a driver that does not let them go
// keeps their records.
constexpr DWORD kAbbruchWarteMs = 1000;

HANDLE h(void* handle)
{
    return static_cast<HANDLE>(handle);
}

void vorbereiten(OVERLAPPED& o)
{
    HANDLE ereignis = o.hEvent;
    o = OVERLAPPED{};
    o.hEvent = ereignis;
}

// Cancels one pending operation and lets it end; false when the driver
// still holds it.
bool abbrechen(HANDLE port, OVERLAPPED& o, DWORD& uebertragen)
{
    ::CancelIoEx(port, &o);
    if (::WaitForSingleObject(o.hEvent, kAbbruchWarteMs) != WAIT_OBJECT_0)
        return false;
    ::GetOverlappedResult(port, &o, &uebertragen, FALSE);
    return true;
}

} // namespace

struct Win32SerialPort::Vorgaenge {
    OVERLAPPED schreiben{};
    OVERLAPPED lesen{};
    OVERLAPPED warten{};
    DWORD ereignisse = 0; // where a pending WaitCommEvent puts its events
    uint8_t vorgriff = 0; // where the watch's read of one byte puts it
    // A write's bytes stay here until the driver has sent them.
    std::vector<uint8_t> sendepuffer = std::vector<uint8_t>(256);
};

Win32SerialPort::Win32SerialPort() : handle_(INVALID_HANDLE_VALUE), v_(std::make_unique<Vorgaenge>()) {}

Win32SerialPort::~Win32SerialPort()
{
    close();
}

std::string Win32SerialPort::geraetename(unsigned n)
{
    if (n < 1 || n > kHoechsteNummer)
        return {};
    return "\\\\.\\COM" + std::to_string(n);
}

bool Win32SerialPort::geraetWeg(unsigned long fehler)
{
    switch (fehler) {
    case ERROR_ACCESS_DENIED: // USB adapter pulled while open
    case ERROR_BAD_COMMAND:   // its driver no longer knows the handle
    case ERROR_DEVICE_REMOVED:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_NOT_READY: // the line's other end hung up
    case ERROR_INVALID_HANDLE:
        return true;
    default:
        return false;
    }
}

OpenFailure Win32SerialPort::oeffnungsfehler(unsigned long fehler, bool ohneZugriffOffen)
{
    using R = OpenFailure::Reason;
    switch (fehler) {
    case ERROR_ACCESS_DENIED:
        // What a driver answers a second open of its port with; no
        // program is named (the system does not tell who holds it), nor a
        // group (rights come from the device's security settings).
        return {ohneZugriffOffen ? R::NoPermission : R::InUse, {}};
    case ERROR_PRIVILEGE_NOT_HELD:
        return {R::NoPermission, {}};
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY:
        return {R::InUse, {}};
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_DEVICE_REMOVED:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_NOT_READY:
        return {R::Gone, {}};
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
        return {R::Unknown, "kein Ger\xE4tename"};
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES:
        return {R::Unknown, "zu wenig Speicher"};
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
        return {R::Unknown, "Ein-/Ausgabefehler"};
    default:
        return {R::Unknown, "Systemfehler " + std::to_string(fehler)};
    }
}

bool Win32SerialPort::isOpen() const
{
    return handle_ != INVALID_HANDLE_VALUE;
}

void Win32SerialPort::fehlerMerken(unsigned long fehler)
{
    if (geraetWeg(fehler))
        verloren_ = true;
}

bool Win32SerialPort::open(const std::string& geraet)
{
    close();
    if (geraet.empty()) {
        letzterFehler_ = {OpenFailure::Reason::Gone, {}};
        return false;
    }
    HANDLE port = ::CreateFileA(geraet.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OVERLAPPED, nullptr);
    if (port == INVALID_HANDLE_VALUE) {
        const DWORD fehler = ::GetLastError();
        bool ohneZugriffOffen = false;
        if (fehler == ERROR_ACCESS_DENIED) {
            // A port held by another program refuses every open; one the
            // user may not use still opens without access (for its
            // attributes), which reads and writes nothing.
            HANDLE nachsehen = ::CreateFileA(geraet.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                             OPEN_EXISTING, 0, nullptr);
            ohneZugriffOffen = nachsehen != INVALID_HANDLE_VALUE;
            if (ohneZugriffOffen)
                ::CloseHandle(nachsehen);
        }
        letzterFehler_ = oeffnungsfehler(fehler, ohneZugriffOffen);
        return false;
    }

    // Manual-reset, not signalled, unnamed; one per record, for this open.
    for (OVERLAPPED* o : {&v_->schreiben, &v_->lesen, &v_->warten}) {
        *o = OVERLAPPED{};
        o->hEvent = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    }
    if (!v_->schreiben.hEvent || !v_->lesen.hEvent || !v_->warten.hEvent) {
        for (OVERLAPPED* o : {&v_->schreiben, &v_->lesen, &v_->warten})
            if (o->hEvent)
                ::CloseHandle(o->hEvent);
        ::CloseHandle(port);
        letzterFehler_ = oeffnungsfehler(ERROR_NO_SYSTEM_RESOURCES, false);
        return false;
    }
    handle_ = port;
    verloren_ = false;
    schreibenLaeuft_ = false;
    wacheLaeuft_ = false;
    vorgriff_ = false;
    wache_ = Wache::Ereignis;
    letzterFehler_ = {OpenFailure::Reason::None, {}};

    // What another program left in the queues is not the inverter's answer.
    ::PurgeComm(port, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
    if (!::SetCommMask(port, EV_RXCHAR))
        wache_ = Wache::Lauern;
    return true;
}

bool Win32SerialPort::configure(uint32_t baud)
{
    if (!isOpen())
        return false;
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!::GetCommState(h(handle_), &dcb)) {
        fehlerMerken(::GetLastError());
        return false;
    }
    dcb.BaudRate = baud;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    // Parity check, error replacement, null stripping, abort on error and
    // continue on XOFF stay as the driver has them; so do the time-outs:
    // every read takes only bytes that are already there.
    if (!::SetCommState(h(handle_), &dcb)) {
        fehlerMerken(::GetLastError());
        return false;
    }
    return true;
}

bool Win32SerialPort::schreibenAbschliessen(bool warten)
{
    DWORD n = 0;
    OVERLAPPED& o = v_->schreiben;
    if (!::GetOverlappedResult(h(handle_), &o, &n, FALSE)) {
        const DWORD fehler = ::GetLastError();
        if (fehler != ERROR_IO_INCOMPLETE) {
            fehlerMerken(fehler); // ended, and failed
        } else if (!warten || ::WaitForSingleObject(o.hEvent, kSchreibenWarteMs) != WAIT_OBJECT_0) {
            if (!warten || !abbrechen(h(handle_), o, n))
                return false;
        } else {
            ::GetOverlappedResult(h(handle_), &o, &n, FALSE);
        }
    }
    schreibenLaeuft_ = false;
    return true;
}

bool Win32SerialPort::write(const uint8_t* daten, size_t n)
{
    if (!isOpen() || verloren_ || n == 0 || n > std::numeric_limits<DWORD>::max())
        return false;
    // The pacing of the protocol has the write before long finished; one
    // that is not gets its line time, and a stuck one is given up.
    if (schreibenLaeuft_ && !schreibenAbschliessen(true))
        return false;
    v_->sendepuffer.assign(daten, daten + n); // a frame fits the room there is
    OVERLAPPED& o = v_->schreiben;
    vorbereiten(o);
    DWORD geschrieben = 0;
    if (::WriteFile(h(handle_), v_->sendepuffer.data(), static_cast<DWORD>(n), &geschrieben, &o))
        return true;
    const DWORD fehler = ::GetLastError();
    if (fehler == ERROR_IO_PENDING) {
        schreibenLaeuft_ = true;
        return true;
    }
    fehlerMerken(fehler);
    return false;
}

uint32_t Win32SerialPort::clearErrors(size_t& wartend)
{
    wartend = 0;
    if (!isOpen() || verloren_)
        return 0;
    lauernBeenden();
    DWORD fehler = 0;
    COMSTAT status{};
    if (verloren_ || !::ClearCommError(h(handle_), &fehler, &status)) {
        fehlerMerken(::GetLastError());
        return 0;
    }
    wartend = status.cbInQue + (vorgriff_ ? 1 : 0);
    return fehler;
}

long Win32SerialPort::read(uint8_t* ziel, size_t n)
{
    if (!isOpen())
        return -1;
    if (verloren_ || n == 0)
        return 0;
    lauernBeenden();
    long erhalten = 0;
    if (vorgriff_) {
        *ziel++ = v_->vorgriff;
        vorgriff_ = false;
        erhalten = 1;
        if (--n == 0)
            return erhalten;
    }
    OVERLAPPED& o = v_->lesen;
    vorbereiten(o);
    const DWORD anzahl = static_cast<DWORD>(std::min<size_t>(n, std::numeric_limits<long>::max() - 1));
    DWORD gelesen = 0;
    if (::ReadFile(h(handle_), ziel, anzahl, &gelesen, &o))
        return erhalten + static_cast<long>(gelesen);
    DWORD fehler = ::GetLastError();
    if (fehler == ERROR_IO_PENDING) {
        // The bytes were there, yet the driver may wait for more under its
        // own time-outs: take what came and stop the read, so that nothing
        // writes into ziel after this call.
        if (::WaitForSingleObject(o.hEvent, kLesenWarteMs) == WAIT_OBJECT_0 &&
            ::GetOverlappedResult(h(handle_), &o, &gelesen, FALSE))
            return erhalten + static_cast<long>(gelesen);
        if (!abbrechen(h(handle_), o, gelesen)) {
            // The driver keeps the buffer: the port cannot be used safely.
            verloren_ = true;
            return erhalten;
        }
        if (gelesen > 0 || erhalten > 0)
            return erhalten + static_cast<long>(gelesen);
        fehler = ::GetLastError();
        if (fehler == ERROR_OPERATION_ABORTED || fehler == ERROR_SUCCESS)
            return 0;
    }
    fehlerMerken(fehler);
    if (erhalten > 0)
        return erhalten; // the failure shows again on the next read
    return verloren_ ? 0 : -1;
}

void Win32SerialPort::wacheAbschliessen()
{
    if (!wacheLaeuft_)
        return;
    DWORD n = 0;
    if (::GetOverlappedResult(h(handle_), &v_->warten, &n, FALSE)) {
        wacheLaeuft_ = false;
        if (wache_ == Wache::Lauern) {
            if (n == 1)
                vorgriff_ = true;
            else
                wache_ = Wache::Keine; // a read that ends without a byte would have us spin
        }
        return;
    }
    const DWORD fehler = ::GetLastError();
    if (fehler == ERROR_IO_INCOMPLETE)
        return;
    wacheLaeuft_ = false;
    fehlerMerken(fehler);
    if (verloren_)
        return;
    // Not ended by this port (lauernBeenden collects its own cancel): the
    // driver ended it, and would end the next one too. Wine does so for
    // every wait on a pseudo-terminal, which has no modem lines to report.
    wache_ = wache_ == Wache::Ereignis ? Wache::Lauern : Wache::Keine;
}

void Win32SerialPort::wacheStarten()
{
    OVERLAPPED& o = v_->warten;
    if (wache_ == Wache::Ereignis) {
        vorbereiten(o);
        v_->ereignisse = 0;
        if (::WaitCommEvent(h(handle_), &v_->ereignisse, &o)) {
            ::SetEvent(o.hEvent); // bytes are there already
            return;
        }
        const DWORD fehler = ::GetLastError();
        if (fehler == ERROR_IO_PENDING) {
            wacheLaeuft_ = true;
            return;
        }
        fehlerMerken(fehler);
        if (verloren_)
            return;
        wache_ = Wache::Lauern;
    }
    if (wache_ == Wache::Lauern) {
        vorbereiten(o);
        DWORD n = 0;
        if (::ReadFile(h(handle_), &v_->vorgriff, 1, &n, &o)) {
            if (n == 1) {
                vorgriff_ = true;
                ::SetEvent(o.hEvent);
            } else {
                wache_ = Wache::Keine; // the driver's time-outs let reads end empty
            }
            return;
        }
        const DWORD fehler = ::GetLastError();
        if (fehler == ERROR_IO_PENDING) {
            wacheLaeuft_ = true;
            return;
        }
        fehlerMerken(fehler);
        if (!verloren_)
            wache_ = Wache::Keine;
    }
}

void Win32SerialPort::lauernBeenden()
{
    if (wache_ != Wache::Lauern || !wacheLaeuft_)
        return;
    wacheAbschliessen();
    if (!wacheLaeuft_)
        return;
    // Its completion signals the event: the watcher wakes and watches anew.
    DWORD n = 0;
    if (!abbrechen(h(handle_), v_->warten, n)) {
        verloren_ = true; // the driver keeps the record
        return;
    }
    wacheLaeuft_ = false;
    if (n == 1)
        vorgriff_ = true;
}

void* Win32SerialPort::empfangsEreignis()
{
    if (!isOpen() || verloren_)
        return nullptr;
    wacheAbschliessen();
    if (verloren_ || wache_ == Wache::Keine)
        return nullptr; // a loss shows on the next read or tick
    if (vorgriff_) {
        ::SetEvent(v_->warten.hEvent); // a byte waits already
        return v_->warten.hEvent;
    }
    if (!wacheLaeuft_)
        wacheStarten();
    if (verloren_ || wache_ == Wache::Keine)
        return nullptr;
    return v_->warten.hEvent;
}

void Win32SerialPort::close()
{
    if (!isOpen())
        return;
    HANDLE port = h(handle_);
    // An empty mask ends a pending wait; the purge aborts the rest and
    // empties both queues.
    ::SetCommMask(port, 0);
    ::PurgeComm(port, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
    bool freigegeben = true;
    DWORD n = 0;
    if (wacheLaeuft_ && !::GetOverlappedResult(port, &v_->warten, &n, FALSE) &&
        ::GetLastError() == ERROR_IO_INCOMPLETE)
        freigegeben = abbrechen(port, v_->warten, n) && freigegeben;
    if (schreibenLaeuft_ && !::GetOverlappedResult(port, &v_->schreiben, &n, FALSE) &&
        ::GetLastError() == ERROR_IO_INCOMPLETE)
        freigegeben = abbrechen(port, v_->schreiben, n) && freigegeben;
    ::CloseHandle(port);
    handle_ = INVALID_HANDLE_VALUE;
    if (freigegeben) {
        for (OVERLAPPED* o : {&v_->schreiben, &v_->lesen, &v_->warten}) {
            ::CloseHandle(o->hEvent);
            o->hEvent = nullptr;
        }
    } else {
        // A driver still holds a record: leave it and its event to it.
        (void)v_.release();
        v_ = std::make_unique<Vorgaenge>();
    }
    wacheLaeuft_ = false;
    schreibenLaeuft_ = false;
    vorgriff_ = false;
    verloren_ = false;
}

} // namespace qxr
