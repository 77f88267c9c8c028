#pragma once

#include "platform/SerialPort.h"

#include <cstdint>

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

    int descriptor() const override { return fd_; }
    bool verloren() const override { return verloren_; }

private:
    // Checks for a hang-up without reading; true when the device is gone.
    bool pruefeAufAuflegen();
    uint32_t fehlerSeitLetztemMal();

    int fd_ = -1;
    bool verloren_ = false;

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
