#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qxr {

struct Zeitpunkt;

// One line of a visit's log: what was kept or changed on the drive, by
// whom and with what outcome. Texts are bytes (Windows-1252) as the window
// shows them.
//
//   2013-05-17 08:15:42 | Terminal | Parameter | P3 I_Nenn | 24,0 A -> 31,5 A | bestaetigt
//
// Six fields, " | " between them; the fifth is "vorher -> nachher" or empty
// where nothing was changed. A "|" inside a field is written as "/".
struct Besuchseintrag {
    std::string zeit;       // "yyyy-mm-dd hh:nn:ss", local time
    std::string wer;        // "Terminal" or "qxr-tool"
    std::string art;        // one of the kinds below
    std::string gegenstand; // "P3 I_Nenn", a command's caption, a file's name
    std::string vorher;     // as shown before; empty for none
    std::string nachher;    // as shown after
    std::string ergebnis;   // "bestaetigt", the drive's answer line, ...
};

namespace besuchsart {
inline constexpr std::string_view Sicherung = "Sicherung";     // the set before the first change
inline constexpr std::string_view Parameter = "Parameter";     // one parameter written
inline constexpr std::string_view Datensatz = "Datensatz";     // a set or the marked rows written
inline constexpr std::string_view Geraetetext = "Geraetetext"; // a device text written
inline constexpr std::string_view Befehl = "Befehl";           // a service command and its answer
inline constexpr std::string_view Ereignislog = "Ereignislog"; // the log kept before clearing
inline constexpr std::string_view Bericht = "Bericht";         // a service report made
} // namespace besuchsart

inline constexpr std::string_view kBestaetigt = "bestaetigt";
inline constexpr std::string_view kNichtBestaetigt = "NICHT bestaetigt";

// "2013-05-17 08:15:42".
std::string BesuchsZeit(const Zeitpunkt& z);
std::string BesuchseintragZeile(const Besuchseintrag& e);
// Nothing for a line of another form (a line written by hand).
std::optional<Besuchseintrag> BesuchseintragLesen(std::string_view zeile);
// The parameter number of a "Parameter" entry ("P3 I_Nenn" gives 3); -1
// for any other entry.
int BesuchseintragParameter(const Besuchseintrag& e);

} // namespace qxr
