#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qxr::test {

// The floors of the source tree as docs/architecture.md draws them: lines
// "floor N name: folder folder ...", where a folder may hold one "*"
// ("src/*/ui").
struct Stockwerk {
    int nummer = 0;
    std::string name;
    std::vector<std::string> ordner;
};

std::vector<Stockwerk> StockwerkeLesen(const std::filesystem::path& architektur);

// One include that reaches a higher floor than its file's.
struct Verstoss {
    std::string datei; // relative to the root
    int zeile = 0;
    std::string include;
    std::string text() const;
};

// Reads every #include "..." of the files below the given folders of root
// (paths relative to root; includes name a path below root/src or a file
// beside the includer) and returns each that goes up a floor. A file in no
// floor's folder is reported too, with line 0, so no folder escapes.
std::vector<Verstoss> StockwerkePruefen(const std::filesystem::path& root,
                                        const std::vector<Stockwerk>& stockwerke,
                                        const std::vector<std::string>& ordner);

} // namespace qxr::test
