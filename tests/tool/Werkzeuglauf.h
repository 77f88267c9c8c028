#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace qxr::test {

// What a run of the qxr-tool program gave.
struct Lauf {
    int ende = -1; // exit code; -1 when it did not end by itself in time
    std::string aus;
    std::string fehler;
};

// Runs qxr-tool with these arguments and extra environment variables
// ("NAME=wert") in a folder (empty: the test's own), waiting at most
// sekunden; reads its standard output and error. POSIX. Visit folders go
// to one temporary folder of the test run unless QXR_BESUCHE is given.
Lauf werkzeug(const std::vector<std::string>& argumente, const std::vector<std::string>& umgebung = {},
              const std::filesystem::path& verzeichnis = {}, int sekunden = 120);

// Another program (found in PATH) with its arguments, e.g. pdftotext.
Lauf programm(const std::vector<std::string>& argumente, int sekunden = 60);

// A temporary folder, removed at the end.
struct Ordner {
    Ordner();
    ~Ordner();
    Ordner(const Ordner&) = delete;
    Ordner& operator=(const Ordner&) = delete;
    std::filesystem::path pfad;
};

// A config home whose port-links directory names the given devices as
// COMn, the way qxr-sim registers itself: XDG_CONFIG_HOME=... for qxr-tool.
struct Portverzeichnis {
    Ordner ordner;
    std::filesystem::path ports() const { return ordner.pfad / "qxr-terminal" / "ports"; }
    void eintragen(unsigned com, const std::string& geraet);
    std::string umgebung() const { return "XDG_CONFIG_HOME=" + ordner.pfad.string(); }
};

std::string dateiInhalt(const std::filesystem::path& pfad);
void dateiAnlegen(const std::filesystem::path& pfad, const std::string& inhalt);

} // namespace qxr::test
