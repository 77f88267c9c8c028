#pragma once

#include <filesystem>
#include <string>

namespace qxr::sim {

// The terminal finds its ports as links named comN in its port-links
// directory: dir (when given), else $XDG_CONFIG_HOME/qxr-terminal/ports,
// else $HOME/.config/qxr-terminal/ports. Empty when none can be told.
std::filesystem::path portVerzeichnis(const std::string& dir, const char* xdgConfigHome, const char* home);

// Link comN → device, removed again when the object goes (only while it
// still points at that device).
class Portlink {
public:
    Portlink() = default;
    ~Portlink() { entfernen(); }
    Portlink(const Portlink&) = delete;
    Portlink& operator=(const Portlink&) = delete;

    // Creates the directory when needed. Refuses a name whose link leads to
    // a device that exists (another program holds that COM number); a stale
    // link is replaced. fehler: a German message.
    bool anlegen(const std::filesystem::path& verzeichnis, int com, const std::string& geraet,
                 std::string& fehler);
    void entfernen();
    const std::filesystem::path& pfad() const { return pfad_; }

private:
    std::filesystem::path pfad_;
    std::string ziel_;
};

} // namespace qxr::sim
