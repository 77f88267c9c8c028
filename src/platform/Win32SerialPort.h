#pragma once

#include "platform/SerialPort.h"

#include <cstdint>
#include <memory>

namespace qxr {

// A COM port through the Windows communication functions: opened
// exclusively for overlapped I/O, so no call waits for the line. Arriving
// bytes signal an event that the event loop watches: a pending
// WaitCommEvent for EV_RXCHAR, or, where the driver cannot wait for
// events (Wine on a pseudo-terminal), a pending read of one byte that is
// handed out first by the next read.
class Win32SerialPort : public SerialPort {
public:
    Win32SerialPort();
    ~Win32SerialPort() override;
    Win32SerialPort(const Win32SerialPort&) = delete;
    Win32SerialPort& operator=(const Win32SerialPort&) = delete;

    // geraet: "\\.\COMn".
    bool open(const std::string& geraet) override;
    bool isOpen() const override;
    bool configure(uint32_t baud) override;
    bool write(const uint8_t* daten, size_t n) override;
    uint32_t clearErrors(size_t& wartend) override;
    long read(uint8_t* ziel, size_t n) override;
    void close() override;

    void* empfangsEreignis() override;
    bool verloren() const override { return verloren_; }
    OpenFailure lastOpenFailure() const override { return letzterFehler_; }

    // The system's handle of the open port, for a look at its settings.
    void* handle() const { return handle_; }

    // The device name of COMn; empty for n outside 1..255.
    static std::string geraetename(unsigned n);
    // Whether a system error code means the device has gone.
    static bool geraetWeg(unsigned long fehler);
    // Why an open failed with the system error code fehler. Access denied
    // means another program holds the port, unless the device opens
    // without access (ohneZugriffOffen): then the user lacks the right.
    static OpenFailure oeffnungsfehler(unsigned long fehler, bool ohneZugriffOffen);

private:
    // The OVERLAPPED records, their events and the bytes of the running
    // write, behind a pointer: the driver owns them while an operation
    // runs, and this header stays free of <windows.h>.
    struct Vorgaenge;

    // How arriving bytes are noticed.
    enum class Wache {
        Ereignis, // WaitCommEvent
        Lauern,   // a read of one byte
        Keine,    // not at all: the receive loop's tick alone serves
    };

    void fehlerMerken(unsigned long fehler);
    // Lets an unfinished write end; false when it would not.
    bool schreibenAbschliessen(bool warten);
    // Notes how a pending watch ended, if it has.
    void wacheAbschliessen();
    void wacheStarten();
    // Ends a pending read of one byte before the queue is read, so that
    // its byte stays the first.
    void lauernBeenden();

    void* handle_;
    std::unique_ptr<Vorgaenge> v_;
    bool schreibenLaeuft_ = false;
    Wache wache_ = Wache::Ereignis;
    bool wacheLaeuft_ = false;
    bool vorgriff_ = false; // the watch's read holds a byte
    bool verloren_ = false;
    OpenFailure letzterFehler_{OpenFailure::Reason::None, {}};
};

} // namespace qxr
