#pragma once

#include "platform/NetSocket.h"
#include "platform/SerialPort.h"
#include "platform/TelnetCodec.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qxr {

// A serial port on a device server in the network: "rfc2217://HOST:PORT"
// (Telnet with the COM port option: the client sets the line and hears of
// its errors) or "tcp://HOST:PORT" (the line's bytes as they are). Every
// call returns at once, but opening, which waits for the connection.
class NetworkPort : public SerialPort {
public:
    struct Adresse {
        bool telnet = false;
        std::string host;
        uint16_t port = 0;
        // "?rtt=MS" after the port: the round trip the user knows, where
        // opening cannot measure it (a raw port behind a relay that ends
        // TCP early); 0 when not given.
        std::chrono::milliseconds rundlauf{0};
    };
    // The address a port name gives; none when it names no network port.
    static std::optional<Adresse> adresse(std::string_view name);
    // The name says network (either scheme), valid or not.
    static bool istNetzname(std::string_view name);

    // How long opening waits for the server.
    static constexpr std::chrono::milliseconds kVerbindenFrist{3000};
    // How long opening waits for the server's answer that measures the
    // round trip.
    static constexpr std::chrono::milliseconds kMessFrist{1000};
    // How long a write waits for room, as a local port's.
    static constexpr std::chrono::milliseconds kSchreibFrist{20};

    NetworkPort() = default;
    ~NetworkPort() override;

    bool open(const std::string& geraet) override;
    bool isOpen() const override { return socket_.offen(); }
    bool configure(uint32_t baud) override;
    bool write(const uint8_t* daten, size_t n) override;
    uint32_t clearErrors(size_t& wartend) override;
    long read(uint8_t* ziel, size_t n) override;
    void close() override;
    void discardInput() override;

    int descriptor() const override { return socket_.descriptor(); }
    bool haeltBytes() const override { return true; }
    void* empfangsEreignis() override;
    bool verloren() const override { return !socket_.verlustGrund().empty(); }
    OpenFailure lastOpenFailure() const override { return letzterFehler_; }
    std::string verlustGrund() const override { return socket_.verlustGrund(); }
    std::chrono::milliseconds rundlauf() const override { return rundlauf_; }

private:
    // Takes everything the server has sent so far.
    void abholen();
    bool senden(const std::vector<uint8_t>& bytes);

    NetSocket socket_;
    bool telnet_ = false;
    TelnetCodec codec_;
    std::vector<uint8_t> eingang_; // the line's bytes, not yet read
    std::vector<uint8_t> rest_;    // a frame the connection took only in part
    uint32_t fehler_ = 0;
    std::chrono::milliseconds rundlauf_{0};
    OpenFailure letzterFehler_{OpenFailure::Reason::None, {}};
};

} // namespace qxr
