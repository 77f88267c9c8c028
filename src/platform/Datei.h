#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qxr {

// Whole files, as bytes. Failures come back with their reason in German
// (Windows-1252), never as exceptions.

struct DateiGeschrieben {
    bool ok = false;
    std::string grund; // why not; empty when written
};

// Writes inhalt as the file's whole new content, all or nothing: the bytes
// go into a temporary file in the same folder, which replaces the file only
// once every byte is on the disk. On failure the file is as it was and no
// temporary file is left. A link is followed, so the file it points at gets
// the content; a file the user may not write stays untouched.
DateiGeschrieben DateiSchreiben(const std::filesystem::path& pfad, std::string_view inhalt);
// The same, the content being the lines, each followed by zeilenende: a
// file of many lines is written without first becoming one string.
DateiGeschrieben DateiZeilenSchreiben(const std::filesystem::path& pfad,
                                      const std::vector<std::string>& zeilen, std::string_view zeilenende);

struct DateiGelesen {
    bool ok = false;    // false: missing, not a regular file, or unreadable
    std::string inhalt; // at most the bytes asked for, from the start
    bool mehr = false;  // the file holds more than that
};

// Reads at most hoechstens bytes from the start of a regular file. Anything
// else (a folder, a pipe, a device) counts as unreadable and is not even
// opened, so reading never waits and never touches a port.
DateiGelesen DateiLesen(const std::filesystem::path& pfad, std::size_t hoechstens);

// The same file read in portions of at most 64 KiB, each handed to teil as
// it is read (one buffer for all: nothing of the file's size is held);
// teil returns false to stop reading. inhalt stays empty; mehr tells
// whether the file held more than hoechstens bytes (when not stopped).
DateiGelesen DateiLesenInTeilen(const std::filesystem::path& pfad, std::size_t hoechstens,
                                const std::function<bool(std::string_view)>& teil);

// The reason for an errno value, as DateiSchreiben reports it.
std::string DateiFehlerGrund(int fehlernummer);

} // namespace qxr
