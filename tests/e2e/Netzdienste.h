#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace qxr::test {

// A TCP port on 127.0.0.1 that was free a moment ago (bound to port 0 and
// released).
uint16_t freierPort();
// Something listens on 127.0.0.1:port (read from /proc/net/tcp: asking by
// connecting would take the device server's one connection).
bool lauscht(uint16_t port);

// ser2net in front of a serial device (qxr-sim's pseudo-terminal) on
// 127.0.0.1, with a configuration of its own in a temporary folder; ended
// by its pid.
class Ser2net {
public:
    enum class Art { Rfc2217, Tcp };
    Ser2net(const std::string& geraet, Art art);
    // Several devices, one connection each, all of one kind; faeden > 1
    // runs the server with that many threads (-t).
    Ser2net(const std::vector<std::string>& geraete, Art art, int faeden = 1);
    ~Ser2net();
    Ser2net(const Ser2net&) = delete;
    Ser2net& operator=(const Ser2net&) = delete;

    bool bereit() const { return bereit_; }
    // "rfc2217://127.0.0.1:P" or "tcp://127.0.0.1:P" of device i.
    std::string name(size_t i = 0) const;
    uint16_t port(size_t i = 0) const { return ports_[i]; }
    // SIGKILL, as a server that dies; true when it ran.
    bool toeten();
    pid_t pid() const { return pid_; }

private:
    void starten(const std::vector<std::string>& geraete);
    Art art_;
    int faeden_ = 1;
    std::string verzeichnis_;
    std::vector<uint16_t> ports_;
    pid_t pid_ = -1;
    bool bereit_ = false;
};

// A relay of the test's own on 127.0.0.1 in front of another TCP port: it
// passes every byte on after half the given round trip in each direction,
// can stall (holds everything until told otherwise) and can put bytes of
// its own into the stream to the client.
class DelayRelay {
public:
    DelayRelay(uint16_t ziel, std::chrono::milliseconds rundlauf);
    ~DelayRelay();
    DelayRelay(const DelayRelay&) = delete;
    DelayRelay& operator=(const DelayRelay&) = delete;

    uint16_t port() const { return port_; }
    std::string name(const char* schema) const
    {
        return std::string(schema) + "127.0.0.1:" + std::to_string(port_);
    }
    void anhalten(bool an) { angehalten_ = an; }
    void einfuegen(std::vector<uint8_t> bytes);
    // Bytes passed from the client to the server so far.
    uint64_t hinGezaehlt() const { return hin_; }

private:
    void annehmen();
    void verbindung(int client);

    uint16_t ziel_;
    std::chrono::milliseconds halb_;
    int hoerer_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> ende_{false};
    std::atomic<bool> angehalten_{false};
    std::atomic<uint64_t> hin_{0};
    std::mutex sperre_;
    std::vector<uint8_t> einfuegen_;
    std::vector<std::thread> faeden_;
    std::thread annahme_;
};

} // namespace qxr::test
