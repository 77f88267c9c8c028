#pragma once

#include "Umrichter.h"
#include "platform/SerialPort.h"
#include "platform/VirtualClock.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qxr::sim {

class SimEmpfangswaechter;

// A serial port whose other end is the simulated inverter, in the virtual
// time of a VirtualClock: what the device sends becomes readable when the
// clock reaches the moment its last bit has crossed the line.
//
// The clock counts whole milliseconds, the line is finer. A write made while
// bytes that arrived inside the current millisecond are being handled starts
// when they arrived, so a terminal that answers at once runs at line speed
// rather than at the clock's step.
class SimPort : public SerialPort {
public:
    // A driver's receive queue; what arrives beyond it is lost.
    static constexpr size_t Empfangspuffer = 4096;

    SimPort(VirtualClock& uhr, Umrichter& umrichter);
    ~SimPort() override;
    SimPort(const SimPort&) = delete;
    SimPort& operator=(const SimPort&) = delete;

    bool open(const std::string& geraet) override;
    bool isOpen() const override { return offen_; }
    bool configure(uint32_t baud) override;
    bool write(const uint8_t* daten, size_t n) override;
    uint32_t clearErrors(size_t& wartend) override;
    long read(uint8_t* ziel, size_t n) override;
    void close() override;
    void discardInput() override;
    bool verloren() const override;

    // Faults on the terminal's side: line error flags reported by the next
    // clearErrors, and reads that fail.
    void meldeLeitungsfehler(uint32_t flags) { fehler_ |= flags; }
    void leseFehler(int anzahl) { leseFehler_ = anzahl; }

    const std::string& geraet() const { return geraet_; }
    uint32_t baud() const { return baud_; }
    // Every byte the terminal wrote, in order.
    const std::vector<uint8_t>& gesendet() const { return gesendet_; }
    // Now on the line's finer scale, in microseconds.
    int64_t jetztUs() const;

private:
    friend class SimEmpfangswaechter;

    void setMelder(std::function<void()> melder);
    // Takes what has arrived from the device into the receive queue.
    void pumpe();
    // Asks the clock to come back when the device's next byte arrives.
    void plane();
    void aufgeweckt(int64_t ms);
    size_t wartend() const { return anzahl_; }

    VirtualClock& uhr_;
    Umrichter& umrichter_;
    bool offen_ = false;
    std::string geraet_;
    uint32_t baud_ = 0;

    std::array<uint8_t, Empfangspuffer> ring_{};
    size_t kopf_ = 0;   // next byte to read
    size_t anzahl_ = 0; // bytes waiting
    uint32_t fehler_ = 0;
    int leseFehler_ = 0;

    int64_t pcFreiUs_ = 0; // the terminal's transmit line is busy until then
    int64_t geplantMs_ = -1;
    int64_t geweckt_ = -1; // the millisecond last served
    bool verlorenGemeldet_ = false;
    std::function<void()> melder_;
    std::shared_ptr<bool> lebt_ = std::make_shared<bool>(true);
    SimEmpfangswaechter* waechter_ = nullptr;
    std::vector<uint8_t> gesendet_;
};

// Receive watch for a SimPort: runs the melder in virtual time whenever the
// device's bytes have become readable.
class SimEmpfangswaechter : public Empfangswaechter {
public:
    SimEmpfangswaechter() = default;
    ~SimEmpfangswaechter() override;
    SimEmpfangswaechter(const SimEmpfangswaechter&) = delete;
    SimEmpfangswaechter& operator=(const SimEmpfangswaechter&) = delete;

    // Ports other than a SimPort are not watched.
    void an(SerialPort& port, std::function<void()> melder) override;
    void aus() override;
    bool scharf() const { return port_ != nullptr; }

private:
    friend class SimPort;
    SimPort* port_ = nullptr;
};

} // namespace qxr::sim
