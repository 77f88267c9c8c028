#include "platform/PosixSerialPort.h"

#include "platform/DeviceAccess.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/serial.h>
#endif

namespace qxr {

namespace {

bool geraetWeg(int err)
{
    return err == EIO || err == ENXIO || err == ENODEV || err == EPIPE || err == EBADF;
}

bool baudKonstante(uint32_t baud, speed_t& speed)
{
    switch (baud) {
    case 9600:
        speed = B9600;
        return true;
    case 19200:
        speed = B19200;
        return true;
    case 38400:
        speed = B38400;
        return true;
    case 57600:
        speed = B57600;
        return true;
    case 115200:
        speed = B115200;
        return true;
    case 230400:
        speed = B230400;
        return true;
    default:
        return false;
    }
}

} // namespace

PosixSerialPort::~PosixSerialPort()
{
    close();
}

bool PosixSerialPort::open(const std::string& geraet)
{
    close();
    if (geraet.empty()) {
        letzterFehler_ = {OpenFailure::Reason::Gone, {}};
        return false;
    }
    int fd;
    do
        fd = ::open(geraet.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        letzterFehler_ = openFailure(errno, geraet);
        return false;
    }
    // Only terminals; and one holder at a time. The lock also keeps out a
    // second terminal run by a privileged user, whom TIOCEXCL does not stop.
    int fehler = 0;
    if (!::isatty(fd))
        fehler = ENOTTY;
    else if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        fehler = errno;
    if (fehler != 0) {
        ::close(fd); // first, or the holder found would be this program
        letzterFehler_ = openFailure(fehler, geraet);
        return false;
    }
    ::ioctl(fd, TIOCEXCL);
#ifdef __linux__
    // USB adapters otherwise hold each answer back for up to 16 ms.
    serial_struct ss{};
    if (::ioctl(fd, TIOCGSERIAL, &ss) == 0 && !(ss.flags & ASYNC_LOW_LATENCY)) {
        ss.flags |= ASYNC_LOW_LATENCY;
        ::ioctl(fd, TIOCSSERIAL, &ss);
    }
#endif
    fd_ = fd;
    verloren_ = false;
    zaehlerDa_ = false;
    letzterFehler_ = {OpenFailure::Reason::None, {}};
    ohneZaehler_ = false;
    fehlerSeitLetztemMal(); // counts from now on
    return true;
}

bool PosixSerialPort::configure(uint32_t baud)
{
    if (fd_ < 0)
        return false;
    speed_t speed;
    if (!baudKonstante(baud, speed))
        return false;
    termios tio{};
    if (::tcgetattr(fd_, &tio) != 0)
        return false;
    tio.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                                          IXOFF | IXANY | INPCK);
    tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    if (::tcsetattr(fd_, TCSANOW, &tio) != 0)
        return false;
    // Modem lines: a pseudo-terminal has none and refuses; that is fine.
    int dtr = TIOCM_DTR;
    ::ioctl(fd_, TIOCMBIS, &dtr);
    int rts = TIOCM_RTS;
    ::ioctl(fd_, TIOCMBIC, &rts);
    // tcsetattr succeeds when any one setting was taken; check the ones
    // the line depends on.
    termios ist{};
    if (::tcgetattr(fd_, &ist) != 0)
        return false;
    return (ist.c_cflag & CSIZE) == CS8 && !(ist.c_cflag & PARENB) && !(ist.c_cflag & CSTOPB) &&
           !(ist.c_lflag & ICANON) && ::cfgetospeed(&ist) == speed;
}

bool PosixSerialPort::schreiben(const uint8_t* daten, size_t n, size_t& fertig)
{
    fertig = 0;
    const auto frist = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSchreibFristMs);
    while (fertig < n) {
        const ssize_t r = ::write(fd_, daten + fertig, n - fertig);
        if (r > 0) {
            fertig += static_cast<size_t>(r);
            continue;
        }
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            if (geraetWeg(errno))
                verloren_ = true;
            return false;
        }
        // The queue is full: wait a little for room, never long (the
        // window's thread is waiting).
        const auto rest =
            std::chrono::duration_cast<std::chrono::milliseconds>(frist - std::chrono::steady_clock::now())
                .count();
        if (rest <= 0)
            return false;
        pollfd p{fd_, POLLOUT, 0};
        const int k = ::poll(&p, 1, static_cast<int>(rest));
        if (k < 0 && errno != EINTR)
            return false;
        if (k > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
            verloren_ = true;
            return false;
        }
    }
    return true;
}

bool PosixSerialPort::write(const uint8_t* daten, size_t n)
{
    if (fd_ < 0 || verloren_ || n == 0)
        return false;
    // A new frame must not start inside the one before: the device would
    // read it as that frame's rest.
    if (!rest_.empty()) {
        size_t fertig = 0;
        const bool ganz = schreiben(rest_.data(), rest_.size(), fertig);
        rest_.erase(rest_.begin(), rest_.begin() + static_cast<long>(fertig));
        if (!ganz)
            return false;
    }
    size_t fertig = 0;
    if (schreiben(daten, n, fertig))
        return true;
    // Not taken at all, or only in part: either way the request's own
    // time-out takes over. What part went must be finished first.
    if (fertig > 0 && !verloren_)
        rest_.assign(daten + fertig, daten + n);
    return false;
}

bool PosixSerialPort::pruefeAufAuflegen()
{
    if (verloren_)
        return true;
    pollfd p{fd_, POLLIN, 0};
    int r;
    do
        r = ::poll(&p, 1, 0);
    while (r < 0 && errno == EINTR);
    if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
        verloren_ = true;
    return verloren_;
}

uint32_t PosixSerialPort::fehlerSeitLetztemMal()
{
#ifdef __linux__
    if (ohneZaehler_)
        return 0;
    serial_icounter_struct ic{};
    if (::ioctl(fd_, TIOCGICOUNT, &ic) != 0) {
        zaehlerDa_ = false;
        ohneZaehler_ = errno == ENOTTY || errno == EINVAL;
        return 0;
    }
    const Zaehler neu{ic.buf_overrun, ic.overrun, ic.parity, ic.frame, ic.brk};
    uint32_t flags = 0;
    if (zaehlerDa_) {
        if (neu.pufferUeberlauf != zaehler_.pufferUeberlauf)
            flags |= Leitungsfehler::EmpfangsUeberlauf;
        if (neu.overrun != zaehler_.overrun)
            flags |= Leitungsfehler::Overrun;
        if (neu.paritaet != zaehler_.paritaet)
            flags |= Leitungsfehler::Paritaet;
        if (neu.rahmen != zaehler_.rahmen)
            flags |= Leitungsfehler::Rahmen;
        if (neu.brk != zaehler_.brk)
            flags |= Leitungsfehler::Break;
    }
    zaehler_ = neu;
    zaehlerDa_ = true;
    return flags;
#else
    return 0;
#endif
}

uint32_t PosixSerialPort::clearErrors(size_t& wartend)
{
    wartend = 0;
    if (fd_ < 0 || verloren_)
        return 0;
    int n = 0;
    if (::ioctl(fd_, FIONREAD, &n) != 0) {
        if (geraetWeg(errno))
            verloren_ = true;
        return 0;
    }
    // Bytes that are there are read first; a hang-up shows on the next
    // look that finds none (one call less for every pass that reads).
    if (n <= 0 && pruefeAufAuflegen())
        return 0;
    wartend = n > 0 ? static_cast<size_t>(n) : 0;
    return fehlerSeitLetztemMal();
}

long PosixSerialPort::read(uint8_t* ziel, size_t n)
{
    if (fd_ < 0)
        return -1;
    if (verloren_ || n == 0)
        return 0;
    ssize_t r;
    do
        r = ::read(fd_, ziel, n);
    while (r < 0 && errno == EINTR);
    if (r > 0)
        return static_cast<long>(r);
    if (r == 0) {
        // A raw terminal also reads 0 when nothing is there; only a hang-up
        // tells a vanished device apart.
        pruefeAufAuflegen();
        return 0;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK)
        return 0;
    if (geraetWeg(errno)) {
        verloren_ = true;
        return 0;
    }
    return -1;
}

void PosixSerialPort::discardInput()
{
    if (fd_ >= 0 && !verloren_)
        ::tcflush(fd_, TCIFLUSH);
}

void PosixSerialPort::close()
{
    if (fd_ < 0)
        return;
    ::tcflush(fd_, TCIOFLUSH);
    rest_.clear();
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
    verloren_ = false;
    zaehlerDa_ = false;
}

} // namespace qxr
