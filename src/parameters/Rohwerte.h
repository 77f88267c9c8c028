#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qxr {

class Parametersatz;

// The inverter's exact words beside a parameter file. A parameter file
// takes its values from the grid's texts, and a display form that drops
// digits (1234 shows as 12,3) cannot carry the word: a file of its own
// keeps what the inverter held, so that a restore puts back that very word.
//
//   <Rohwerte>
//   P0=0x044C Atr=0x8102        one line per parameter 0..127, in order;
//   P123=-                      "-" where the grid held no word
//   </Rohwerte>
//
// CR LF, ASCII. A file that is not whole, out of order or holds anything
// else is refused as a whole.
inline constexpr std::string_view kRohwerteEndung = ".rohwerte";

struct Rohwert {
    uint16_t wort = 0;
    uint16_t attribut = 0;
};
using Rohwertsatz = std::array<std::optional<Rohwert>, 128>;

// The lines of the file for the words behind the grid (Parametersatz::
// SendeWert) with the rows' attributes.
std::string RohwerteText(const Parametersatz& p);
std::string RohwerteText(const Rohwertsatz& satz);
// Reads the text of such a file; false with a German reason when it is not
// one, or not whole.
bool RohwerteLesen(std::string_view text, Rohwertsatz& satz, std::string& grund);

// The file beside a parameter file: the same name with kRohwerteEndung.
std::filesystem::path RohwertePfad(std::filesystem::path parameterdatei);
// Reads it when it is there (roh stays empty when not); false with the
// reason when it is there and cannot be read or is not whole.
bool RohwerteBeiDateiLesen(const std::filesystem::path& parameterdatei, std::optional<Rohwertsatz>& roh,
                           std::string& grund);
// After a take-over from the file: its exact words go behind the rows
// whose text they give (a line changed by hand since wins).
void RohwerteHinterlegen(Parametersatz& p, const Rohwertsatz& roh);

} // namespace qxr
