#pragma once

#include "platform/SerialPort.h"

#include <cstdint>
#include <vector>

namespace qxr {

// A serial device through termios: a tty, a USB adapter, a pseudo-terminal.
// Opened exclusively and non-blocking; every call returns at once.
class PosixSerialPort : public SerialPort {
public:
    PosixSerialPort() = default;
    ~PosixSerialPort() override;
    PosixSerialPort(const PosixSerialPort&) = delete;
    PosixSerialPort& operator=(const PosixSerialPort&) = delete;

    bool open(const std::string& geraet) override;
    bool isOpen() const override { return fd_ >= 0; }
    bool configure(uint32_t baud) override;
    bool write(const uint8_t* daten, size_t n) override;
    uint32_t clearErrors(size_t& wartend) override;
    long read(uint8_t* ziel, size_t n) override;
    void close() override;
    void discardInput() override;

    int descriptor() const override { return fd_; }
    bool verloren() const override { return verloren_; }
    OpenFailure lastOpenFailure() const override { return letzterFehler_; }

    // How long a write waits for room on the line to finish its frame. A
    // UART makes room for a frame in under 6 ms at 115200 baud.
    static constexpr int kSchreibFristMs = 20;

private:
    // Writes n bytes, waiting up to the write's time limit for room;
    // `fertig` counts the bytes the kernel took. True when all went.
    bool schreiben(const uint8_t* daten, size_t n, size_t& fertig);
    // Checks for a hang-up without reading; true when the device is gone.
    bool pruefeAufAuflegen();
    uint32_t fehlerSeitLetztemMal();

    int fd_ = -1;
    bool verloren_ = false;
    OpenFailure letzterFehler_{OpenFailure::Reason::None, {}};
    // The rest of a frame the line took only in part; it goes out before
    // any other byte.
    std::vector<uint8_t> rest_;

    // Driver error counters at the last look; absent where the driver keeps
    // none (pseudo-terminals).
    bool zaehlerDa_ = false;
    // The driver said it keeps none: not asked again on every read.
    bool ohneZaehler_ = false;
    struct Zaehler {
        int pufferUeberlauf = 0;
        int overrun = 0;
        int paritaet = 0;
        int rahmen = 0;
        int brk = 0;
    } zaehler_;
};

} // namespace qxr
