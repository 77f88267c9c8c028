#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qxr {

// One TCP connection, non-blocking, the same calls on POSIX and Winsock.
// Reasons are German (ASCII), for the user.
class NetSocket {
public:
    NetSocket();
    ~NetSocket();
    NetSocket(const NetSocket&) = delete;
    NetSocket& operator=(const NetSocket&) = delete;

    // Resolves host and connects, waiting at most `frist`; on failure
    // `grund` says why and `hostFehlt` whether the name was unknown.
    bool verbinden(const std::string& host, uint16_t port, std::chrono::milliseconds frist,
                   std::string& grund, bool& hostFehlt);
    bool offen() const;
    // Sends what the connection takes, waiting up to `frist` for room:
    // the bytes taken, or -1 when the connection is gone.
    long senden(const uint8_t* daten, size_t n, std::chrono::milliseconds frist);
    // What has arrived, never waiting: > 0 bytes, 0 none, -1 gone.
    long empfangen(uint8_t* ziel, size_t n);
    void schliessen();
    // Waits up to `frist` for bytes (or the peer leaving); true when any.
    bool lesbar(std::chrono::milliseconds frist);
    // Why the connection went (empty while it holds).
    const std::string& verlustGrund() const { return verlust_; }

    // POSIX: the socket for a watch on readability; -1 elsewhere.
    int descriptor() const;
    // Windows: an event signalled when bytes arrive or the peer leaves;
    // each call watches anew. Null elsewhere.
    void* ereignis();

private:
    std::intptr_t s_;
#ifdef _WIN32
    void* ereignis_ = nullptr;
#endif
    std::string verlust_;
};

} // namespace qxr
