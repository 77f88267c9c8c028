#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qxr {

// A text of at most N characters stored with its own length, so that
// trailing blanks are part of the text. Built at compile time: a literal
// longer than N does not compile.
template <std::size_t N> class FesterText {
    static_assert(N <= 255, "length is held in one byte");

public:
    static constexpr std::size_t kapazitaet = N;

    constexpr FesterText() = default;
    template <std::size_t M>
    constexpr FesterText(const char (&literal)[M]) : FesterText(std::string_view(literal, M - 1))
    {
        static_assert(M - 1 <= N, "text longer than its capacity");
    }
    // Longer text cannot be stored: refused during constant evaluation.
    constexpr explicit FesterText(std::string_view text)
    {
        if (text.size() > N)
            throw "text longer than its capacity";
        for (std::size_t i = 0; i < text.size(); ++i)
            zeichen_[i] = text[i];
        laenge_ = static_cast<std::uint8_t>(text.size());
    }

    constexpr std::string_view text() const { return {zeichen_.data(), laenge_}; }
    constexpr operator std::string_view() const { return text(); }
    constexpr std::size_t size() const { return laenge_; }

private:
    std::array<char, N> zeichen_{};
    std::uint8_t laenge_ = 0;
};

// A constant table of texts, each within the same capacity.
template <std::size_t Kapazitaet, std::size_t Anzahl>
using TextTabelle = std::array<FesterText<Kapazitaet>, Anzahl>;

// A field of exactly N characters: a shorter text is filled with blanks.
template <std::size_t N> class Feld {
public:
    static constexpr std::size_t laenge = N;

    template <std::size_t M> constexpr Feld(const char (&literal)[M])
    {
        static_assert(M - 1 <= N, "text longer than its field");
        zeichen_.fill(' ');
        for (std::size_t i = 0; i + 1 < M; ++i)
            zeichen_[i] = literal[i];
    }

    constexpr std::string_view text() const { return {zeichen_.data(), N}; }
    constexpr operator std::string_view() const { return text(); }

private:
    std::array<char, N> zeichen_{};
};

} // namespace qxr
