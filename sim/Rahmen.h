#pragma once

#include "link/Datensatz.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace qxr::sim {

// Frames, their limits and checksum are the terminal's (link/Datensatz.h):
// what the terminal sends is a request here, what it receives an answer.

// One frame from the device, assembled in place. Data that would not fit
// into the longest frame the terminal accepts is cut off.
class Antwortrahmen {
public:
    Antwortrahmen(uint8_t typ, uint8_t unterkode);

    Antwortrahmen& byte(uint8_t b);
    // 16-bit values travel low byte first.
    Antwortrahmen& wort(uint16_t w);
    // Exactly breite bytes: the text as given, cut or filled with blanks.
    Antwortrahmen& text(std::string_view t, size_t breite);

    uint8_t typ() const { return b_[3]; }
    uint8_t unterkode() const { return b_[4]; }
    // Sets L and the checksum; the frame is then complete.
    const Antwortrahmen& fertig();
    const uint8_t* daten() const { return b_.data(); }
    size_t groesse() const { return n_; }

private:
    std::array<uint8_t, Datensatz::LaengeMaxEmpfang + 1> b_{};
    size_t n_ = 5;
};

// Cuts the bytes from the PC into request frames, however they are chunked.
// Bytes before a start byte and frames with an impossible length byte are
// skipped; a frame left unfinished for longer than ZeitLimitUs is given up
// when the next bytes arrive, so that a torn request cannot swallow the next.
class Anfrageleser {
public:
    static constexpr int64_t ZeitLimitUs = 100'000;

    // rahmen (L + 1 bytes) and whether its checksum holds.
    using Ausgabe = std::function<void(const uint8_t* rahmen, size_t n, bool pruefsummeOk)>;

    void hinzu(const uint8_t* daten, size_t n, int64_t zeitUs, const Ausgabe& ausgabe);
    // Bytes thrown away so far (outside frames).
    uint64_t verworfen() const { return verworfen_; }

private:
    void nimm(uint8_t b, const Ausgabe& ausgabe);

    std::array<uint8_t, Datensatz::LaengeMaxSende + 1> b_{};
    size_t n_ = 0;
    int64_t letzteUs_ = 0;
    uint64_t verworfen_ = 0;
};

} // namespace qxr::sim
