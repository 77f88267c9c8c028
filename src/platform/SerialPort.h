#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace qxr {

// Line error flags as a serial driver reports them (one bit each).
namespace Leitungsfehler {
inline constexpr uint32_t EmpfangsUeberlauf = 0x0001; // receive queue overflow
inline constexpr uint32_t Overrun = 0x0002;
inline constexpr uint32_t Paritaet = 0x0004;
inline constexpr uint32_t Rahmen = 0x0008; // framing
inline constexpr uint32_t Break = 0x0010;
inline constexpr uint32_t SendeVoll = 0x0100;
inline constexpr uint32_t DruckerZeit = 0x0200;
inline constexpr uint32_t EA = 0x0400; // I/O error
inline constexpr uint32_t NichtGewaehlt = 0x0800;
inline constexpr uint32_t KeinPapier = 0x1000;
inline constexpr uint32_t Modus = 0x8000;
} // namespace Leitungsfehler

// Why a port could not be opened. detail is Windows-1252 like every core
// text: the group that owns the device and may use it (NoPermission; empty
// when joining no group would help), the program that holds it, as
// "name (PID n)" (InUse; empty when the system does not show it), or the
// system's reason in German (Unknown; may be empty).
struct OpenFailure {
    enum class Reason {
        None,         // the last open succeeded
        Unknown,      // the port cannot tell
        NoPermission, // the user may not use the device
        InUse,        // another program holds it
        Gone,         // the device is not there (adapter pulled, link left dangling)
    };
    Reason reason = Reason::Unknown;
    std::string detail;
};

// One serial device. Implementations: POSIX termios (ttys and ptys), the
// Windows communication functions, the in-process link to the simulator,
// and scriptable test doubles.
class SerialPort {
public:
    virtual ~SerialPort() = default;

    // Opens the device for reading and writing, exclusively; false when it is
    // absent or held by another program.
    virtual bool open(const std::string& geraet) = 0;
    virtual bool isOpen() const = 0;
    // 8 data bits, no parity, 1 stop bit, DTR on, RTS off, no flow control,
    // at the given rate; false when the driver refuses the settings.
    virtual bool configure(uint32_t baud) = 0;
    // Starts writing n bytes and returns at once; true when the driver took
    // them.
    virtual bool write(const uint8_t* daten, size_t n) = 0;
    // The line error flags collected since the last call (clearing them) and
    // the number of received bytes waiting to be read.
    virtual uint32_t clearErrors(size_t& wartend) = 0;
    // Reads up to n bytes that have already arrived, never waiting; the
    // number read, or -1 when the read failed.
    virtual long read(uint8_t* ziel, size_t n) = 0;
    // Drops what is queued in both directions and closes; nothing when closed.
    virtual void close() = 0;
    // Drops every received byte that waits, whatever error flags are
    // pending; the flags stay for the next clearErrors. A port with a
    // driver call for it overrides this; reading them away serves the rest.
    virtual void discardInput()
    {
        uint8_t rest[256];
        for (int i = 0; i < 64 && read(rest, sizeof rest) > 0; ++i) {
        }
    }

    // A descriptor that becomes readable when bytes arrive, for the
    // application's watch; -1 when the port has none.
    virtual int descriptor() const { return -1; }
    // The port takes bytes from its descriptor before read() asks for them
    // (a network port decoding its protocol): a descriptor that is not
    // readable does not mean that nothing waits.
    virtual bool haeltBytes() const { return false; }
    // Where ports have no descriptor (Windows): an event handle that becomes
    // signalled when bytes may have arrived. Each call after the event fired
    // watches the line anew; null when the port offers no such event.
    virtual void* empfangsEreignis() { return nullptr; }
    // The device has gone (adapter pulled, other side closed).
    virtual bool verloren() const { return false; }
    // Why the last open failed; a port that cannot tell says Unknown.
    virtual OpenFailure lastOpenFailure() const { return {}; }
    // Why the device went, in German, where the port knows more than that
    // it went (a network connection); empty otherwise.
    virtual std::string verlustGrund() const { return {}; }
    // The round trip of the path to the device beyond the cable (a network
    // link: measured on opening); zero for a local port.
    virtual std::chrono::milliseconds rundlauf() const { return std::chrono::milliseconds{0}; }
};

// Watches the open port for arriving bytes so the receive loop runs at the
// speed of the line, not only on its 10 ms tick. Armed exactly while the
// receive loop runs.
class Empfangswaechter {
public:
    virtual ~Empfangswaechter() = default;
    // melder runs on the user-interface thread whenever bytes may be readable.
    virtual void an(SerialPort& port, std::function<void()> melder) = 0;
    virtual void aus() = 0;
    // Told by the receive loop after each pass the watch started: how many
    // bytes the frame it is cutting still lacks (0: none it knows of) and
    // how long one byte takes on the line. A watch may then sleep until
    // they can have arrived instead of waking for every byte.
    virtual void fehlen(int bytes, std::chrono::nanoseconds byteZeit)
    {
        (void)bytes;
        (void)byteZeit;
    }
    // Armed, the watch runs a pass for every arrival and, when it slept,
    // at a frame's end, and once more whenever bytes are left after a pass:
    // the receive tick then only catches what it cannot see.
    virtual bool ersetztTakt() const { return false; }
};

} // namespace qxr
