#pragma once

#include "platform/SerialPort.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qxr {

class Registry;
class Leitung;

// Fills the port box with the serial ports that exist and can be opened,
// and traces in the protocol log, line by numbered line, why a port is
// offered or not. Searches once at start and again whenever the user opens
// the box's list, so that an adapter plugged in later can be chosen.
class Schnittstellensuche {
public:
    explicit Schnittstellensuche(Leitung& l);
    Schnittstellensuche(const Schnittstellensuche&) = delete;
    Schnittstellensuche& operator=(const Schnittstellensuche&) = delete;

    // Appends the usable ports to the port box (after "OFFLINE").
    void SchnittstellenSuche();
    void SchnittstellenSucheNT();
    void SchnittstellenSuche9x(const std::string& key);

    // The user opens the port box's list: searches again. Ports that
    // appeared are added and ports that vanished dropped, in the order the
    // search finds them; the open port stays. Only what changed since the
    // last search is traced, with the lines the search gives it.
    void ComboBoxPortDropDown();

    bool PortVerfuegbar(std::string_view name);
    // The open port counts as available without a probe: opening it again
    // would fail on the terminal's own hold.
    bool PortPruefen(uint8_t n);

private:
    // One port name the search met, and the lines it traced for it.
    struct Fund {
        std::string name;
        std::string geraet;
        bool ok = false;
        std::vector<std::string> spur;
    };

    // The search path for this system; false when it lists no ports at all
    // (version unknown or too old).
    bool durchsuchen();
    void zeile(std::string text);
    // Found port p: traces gefunden + p, then ok + p or why not; a blank
    // line after it on the device-map path.
    void pruefen(const std::string& p, std::string_view gefunden, std::string_view ok, bool leerzeile);
    bool gelistet(const std::string& p) const;
    void nachsucheUebernehmen();
    // A port the user may not open is not offered, so the choice can never
    // tell why: the search says it, once per port and at most once a search.
    void berechtigungMelden();

    Leitung& l_;
    const Registry* registry_ = nullptr;                         // during a search
    bool nachsuche_ = false;                                     // lines are kept per port, not written
    std::vector<std::string> liste_;                             // the names taken so far, "OFFLINE" first
    std::vector<Fund> funde_;                                    // this search's
    std::vector<Fund> letzte_;                                   // the previous search's
    std::string probeGeraet_;                                    // of the last PortPruefen
    OpenFailure probeFehler_;                                    // of the last PortPruefen
    std::vector<std::pair<std::string, OpenFailure>> ohneRecht_; // this search's
    std::set<std::string> ohneRechtGemeldet_;
};

} // namespace qxr
