#pragma once

#include "platform/Datei.h"

#include <filesystem>
#include <functional>
#include <string>

namespace qxr {

// Writes whole files for the core, at once or in the background. The core
// hands over a copy of the content and learns the result later, on its own
// thread: a slow disk (a USB stick, a network share) never holds up the
// reception of records. A writer that uses a thread of its own does nothing
// on it but write the file (docs/architecture.md, "Threads").
class Dateischreiber {
public:
    using Fertig = std::function<void(const DateiGeschrieben&)>;

    virtual ~Dateischreiber() = default;
    // inhalt becomes the whole file pfad, all or nothing (DateiSchreiben).
    // fertig runs with the result on the caller's thread: at once, or from
    // its event loop once the file is on the disk. Files are written in
    // the order they were handed over.
    virtual void schreiben(std::filesystem::path pfad, std::string inhalt, Fertig fertig) = 0;
};

// Writes before schreiben returns: tests, tools, and surroundings without
// an event loop.
class SofortSchreiber final : public Dateischreiber {
public:
    void schreiben(std::filesystem::path pfad, std::string inhalt, Fertig fertig) override
    {
        const DateiGeschrieben ergebnis = DateiSchreiben(pfad, inhalt);
        if (fertig)
            fertig(ergebnis);
    }
};

} // namespace qxr
