#pragma once

#include "platform/NetworkPort.h"
#include "platform/SerialPort.h"

#include <memory>

namespace qxr {

// The system's port by name: a network port for "rfc2217://" and "tcp://"
// names, the local serial port for every other. The rest of the program
// sees one port, whatever is behind it.
class PortSwitch : public SerialPort {
public:
    explicit PortSwitch(std::unique_ptr<SerialPort> lokal) : lokal_(std::move(lokal)) {}

    bool open(const std::string& geraet) override
    {
        aktiv_->close();
        aktiv_ = NetworkPort::istNetzname(geraet) ? static_cast<SerialPort*>(&netz_) : lokal_.get();
        return aktiv_->open(geraet);
    }
    bool isOpen() const override { return aktiv_->isOpen(); }
    bool configure(uint32_t baud) override { return aktiv_->configure(baud); }
    bool write(const uint8_t* daten, size_t n) override { return aktiv_->write(daten, n); }
    uint32_t clearErrors(size_t& wartend) override { return aktiv_->clearErrors(wartend); }
    long read(uint8_t* ziel, size_t n) override { return aktiv_->read(ziel, n); }
    void close() override { aktiv_->close(); }
    void discardInput() override { aktiv_->discardInput(); }
    int descriptor() const override { return aktiv_->descriptor(); }
    void* empfangsEreignis() override { return aktiv_->empfangsEreignis(); }
    bool verloren() const override { return aktiv_->verloren(); }
    OpenFailure lastOpenFailure() const override { return aktiv_->lastOpenFailure(); }
    std::string verlustGrund() const override { return aktiv_->verlustGrund(); }
    std::chrono::milliseconds rundlauf() const override { return aktiv_->rundlauf(); }

    SerialPort& lokal() { return *lokal_; }

private:
    std::unique_ptr<SerialPort> lokal_;
    NetworkPort netz_;
    SerialPort* aktiv_ = lokal_.get();
};

} // namespace qxr
