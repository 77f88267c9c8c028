#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace qxr::sim {

// L is the index of a frame's last byte: the frame is L + 1 bytes long.
inline constexpr int LaengeMin = 4;
inline constexpr int LaengeMaxAnfrage = 63; // the terminal's send buffer holds 64 bytes
inline constexpr int LaengeMaxAntwort = 80; // the terminal rejects longer frames

// Byte 2 of a frame: makes bytes 1 .. L sum to 0 modulo 256.
uint8_t pruefsummeFuer(const uint8_t* rahmen, int L);
bool pruefsummeOk(const uint8_t* rahmen, int L);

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
    std::array<uint8_t, LaengeMaxAntwort + 1> b_{};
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

    std::array<uint8_t, LaengeMaxAnfrage + 1> b_{};
    size_t n_ = 0;
    int64_t letzteUs_ = 0;
    uint64_t verworfen_ = 0;
};

} // namespace qxr::sim
