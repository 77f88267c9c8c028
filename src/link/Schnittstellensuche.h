#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qxr {

class Registry;
class Leitung;

// Fills the port box with the serial ports that exist and can be opened,
// and traces in the protocol log, line by numbered line, why a port is
// offered or not.
class Schnittstellensuche {
public:
    explicit Schnittstellensuche(Leitung& l);
    Schnittstellensuche(const Schnittstellensuche&) = delete;
    Schnittstellensuche& operator=(const Schnittstellensuche&) = delete;

    // Appends the usable ports to the port box (after "OFFLINE").
    void SchnittstellenSuche();
    void SchnittstellenSucheNT();
    void SchnittstellenSuche9x(const std::string& key);

    bool PortVerfuegbar(std::string_view name);
    bool PortPruefen(uint8_t n);

private:
    void aufnehmen(const std::string& name);

    Leitung& l_;
    const Registry* registry_ = nullptr; // during a search
};

} // namespace qxr
