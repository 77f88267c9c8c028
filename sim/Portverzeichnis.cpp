/*
 * Picks the directory for the port links and keeps one comN symlink in it for as long as a
 * Portlink holds it. portVerzeichnis() returns an empty path when nothing usable is set, which
 * anlegen() turns into an error message. pfad_ and ziel_ are set only after the link exists, so
 * entfernen() has nothing to do after a failed call.
 */
#include "Portverzeichnis.h"

#include <system_error>

namespace qxr::sim {

namespace fs = std::filesystem;

fs::path portVerzeichnis(const std::string& dir, const char* xdgConfigHome, const char* home)
{
    if (!dir.empty())
        return dir;
    // A relative $XDG_CONFIG_HOME is passed over, and $HOME decides.
    if (xdgConfigHome && *xdgConfigHome == '/')
        return fs::path(xdgConfigHome) / "qxr-terminal" / "ports";
    if (home && *home)
        return fs::path(home) / ".config" / "qxr-terminal" / "ports";
    return {};
}

bool Portlink::anlegen(const fs::path& verzeichnis, int com, const std::string& geraet, std::string& fehler)
{
    // The object's own earlier link goes first, or it could count as occupying the name below.
    entfernen();
    std::error_code ec;
    if (verzeichnis.empty()) {
        fehler = "Kein Port-Verzeichnis: weder --ports-dir noch $XDG_CONFIG_HOME oder $HOME gesetzt";
        return false;
    }
    fs::create_directories(verzeichnis, ec);
    if (ec) {
        fehler = "Port-Verzeichnis " + verzeichnis.string() + " kann nicht angelegt werden: " + ec.message();
        return false;
    }
    const fs::path link = verzeichnis / ("com" + std::to_string(com));
    const fs::file_status status = fs::symlink_status(link, ec);
    if (fs::exists(status)) {
        // symlink_status() looks at the link itself, exists(link) at its target; a dangling link
        // is stale.
        if (fs::is_symlink(status) && fs::exists(link, ec)) {
            fehler = "COM" + std::to_string(com) + " ist bereits belegt: " + link.string() + " zeigt auf " +
                     fs::read_symlink(link, ec).string() + " (andere Nummer mit --com waehlen)";
            return false;
        }
        if (fs::is_directory(status)) {
            fehler = link.string() + " ist ein Verzeichnis";
            return false;
        }
        fs::remove(link, ec); // a link left behind by a program that did not end properly
    }
    fs::create_symlink(geraet, link, ec);
    if (ec) {
        fehler = "Link " + link.string() + " kann nicht angelegt werden: " + ec.message();
        return false;
    }
    pfad_ = link;
    ziel_ = geraet;
    return true;
}

void Portlink::entfernen()
{
    if (pfad_.empty())
        return;
    std::error_code ec;
    // A link that another program has since pointed elsewhere stays.
    if (fs::is_symlink(fs::symlink_status(pfad_, ec)) && fs::read_symlink(pfad_, ec).string() == ziel_)
        fs::remove(pfad_, ec);
    pfad_.clear();
    ziel_.clear();
}

} // namespace qxr::sim
