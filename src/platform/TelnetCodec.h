#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qxr {

// The part of Telnet a serial device server speaks, with the COM port
// control option: bytes of the line inside the Telnet stream, options
// agreed, the line's settings sent and its line state taken back as the
// serial driver's error flags. Knows no socket: what arrives is fed in,
// what must go out is collected.
class TelnetCodec {
public:
    static constexpr uint8_t IAC = 255;
    static constexpr uint8_t DONT = 254;
    static constexpr uint8_t DO = 253;
    static constexpr uint8_t WONT = 252;
    static constexpr uint8_t WILL = 251;
    static constexpr uint8_t SB = 250;
    static constexpr uint8_t SE = 240;
    static constexpr uint8_t BINARY = 0;
    static constexpr uint8_t SGA = 3; // suppress go-ahead
    static constexpr uint8_t COM_PORT = 44;
    // Commands of the COM port option, client to server; the server
    // answers with the same code plus 100.
    static constexpr uint8_t SET_BAUDRATE = 1;
    static constexpr uint8_t SET_DATASIZE = 2;
    static constexpr uint8_t SET_PARITY = 3;
    static constexpr uint8_t SET_STOPSIZE = 4;
    static constexpr uint8_t SET_CONTROL = 5;
    static constexpr uint8_t NOTIFY_LINESTATE = 6;
    static constexpr uint8_t SET_LINESTATE_MASK = 10;
    static constexpr uint8_t SET_MODEMSTATE_MASK = 11;
    static constexpr uint8_t PURGE_DATA = 12;
    static constexpr uint8_t SERVER_OFFSET = 100;
    // Line state bits the driver's error flags come from.
    static constexpr uint8_t LS_OVERRUN = 0x02;
    static constexpr uint8_t LS_PARITY = 0x04;
    static constexpr uint8_t LS_FRAMING = 0x08;
    static constexpr uint8_t LS_BREAK = 0x10;

    // What the client offers at once: binary both ways, no go-ahead, the
    // COM port option.
    std::vector<uint8_t> begruessung();
    // 8N1 at `baud`, no flow control, DTR on, RTS off, notifications of
    // overrun, parity, framing and break only.
    std::vector<uint8_t> einstellungen(uint32_t baud) const;

    // The line's bytes as Telnet carries them (IAC doubled), appended.
    static void verpacken(const uint8_t* daten, size_t n, std::vector<uint8_t>& ziel);

    // Takes bytes as they came from the server, in pieces of any size: the
    // line's bytes go to `nutzdaten`, answers the server needs to
    // `antworten`; the line state the server reported adds error flags
    // (Leitungsfehler) to `fehler`.
    void aufnehmen(const uint8_t* daten, size_t n, std::vector<uint8_t>& nutzdaten,
                   std::vector<uint8_t>& antworten, uint32_t& fehler);

    // The server agreed to the COM port option (it may refuse, and then the
    // line stays as the server was set up).
    bool comPortAktiv() const { return comPort_; }
    // The server said its baud rate after the client set or asked it (0:
    // not yet).
    uint32_t gemeldeteBaudrate() const { return baud_; }
    // The server refused the COM port option.
    bool comPortAbgelehnt() const { return abgelehnt_; }
    // The baud rate asked, not set: the server's answer is one round trip.
    std::vector<uint8_t> baudrateFragen() const;

    // Line state bits to error flags.
    static uint32_t fehlerAusLinienzustand(uint8_t zustand);

private:
    enum class Zustand { Daten, Iac, Option, Sb, SbIac };
    void verhandeln(uint8_t befehl, uint8_t option, std::vector<uint8_t>& antworten);
    void unterverhandlung(uint32_t& fehler);

    Zustand zustand_ = Zustand::Daten;
    uint8_t befehl_ = 0;
    std::vector<uint8_t> sb_;
    // Options each side has agreed to; a request already in force is not
    // answered again (no negotiation loops).
    bool wir_[256] = {};
    bool sie_[256] = {};
    bool comPort_ = false;
    bool abgelehnt_ = false;
    uint32_t baud_ = 0;
};

} // namespace qxr
