#pragma once

#include <string>

namespace qxr::sim {

// The device end of a pseudo-terminal: the terminal opens the other end
// (the path geraet()) as its serial port. Raw mode is set from this end and
// stays while the terminal closes and reopens its end.
class Pty {
public:
    Pty() = default;
    ~Pty() { schliesse(); }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    // Raw, non-blocking. fehler: a German message.
    bool oeffne(std::string& fehler);
    // Hangs up: the terminal's end reads an error from now on.
    void schliesse();

    int master() const { return master_; }
    const std::string& geraet() const { return geraet_; }

private:
    int master_ = -1;
    std::string geraet_;
};

} // namespace qxr::sim
