/*
 * Checks the layering of the source tree. StockwerkeLesen takes the floors and their folders from
 * the architecture document; StockwerkePruefen walks the given folders, finds the floor of each
 * source file and of each quoted include, and collects the includes that lead upwards. Both sides
 * go through stockwerkVon, which picks the deepest folder pattern that passt accepts. No state is
 * kept between calls, so the caller passes the floors read by the first function on to the second.
 */
#include "floors/Stockwerke.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace qxr::test {

namespace {

// True for the folder itself and for what lies below it. The added "/" keeps "src/app" from
// matching "src/apparat".
bool passt(const std::string& muster, const std::string& ordner)
{
    const size_t stern = muster.find('*');
    if (stern == std::string::npos)
        return ordner == muster || ordner.rfind(muster + "/", 0) == 0;
    // "src/*/ui": one folder name in place of the star, then the rest.
    const std::string vorn = muster.substr(0, stern);
    const std::string hinten = muster.substr(stern + 1);
    if (ordner.rfind(vorn, 0) != 0)
        return false;
    const size_t schraegstrich = ordner.find('/', vorn.size());
    if (schraegstrich == std::string::npos)
        return false;
    const std::string rest = ordner.substr(schraegstrich);
    return rest == hinten || rest.rfind(hinten + "/", 0) == 0;
}

// The floor of a path relative to root: the deepest folder that holds it
// ("src/*/ui" before "src/parameters").
std::optional<int> stockwerkVon(const std::string& pfad, const std::vector<Stockwerk>& stockwerke)
{
    std::optional<int> bestes;
    // Depth is the number of slashes in the pattern. Starting at -1 lets a pattern without a
    // slash, depth 0, be chosen.
    long tiefe = -1;
    for (const Stockwerk& s : stockwerke)
        for (const std::string& o : s.ordner) {
            const long t = std::count(o.begin(), o.end(), '/');
            // At equal depth the floor listed first stays.
            if (passt(o, pfad) && t > tiefe) {
                bestes = s.nummer;
                tiefe = t;
            }
        }
    return bestes;
}

} // namespace

std::string Verstoss::text() const
{
    return datei + ":" + std::to_string(zeile) + ": " + include;
}

std::vector<Stockwerk> StockwerkeLesen(const fs::path& architektur)
{
    // If the file cannot be opened, no line is read and the list comes back empty.
    std::ifstream ein(architektur);
    const std::regex zeile(R"(^floor ([0-9]+) ([A-Za-z]+): (.*)$)");
    std::vector<Stockwerk> stockwerke;
    std::string text;
    while (std::getline(ein, text)) {
        std::smatch m;
        if (!std::regex_match(text, m, zeile))
            continue;
        Stockwerk s{std::stoi(m[1]), m[2], {}};
        // The matches point into text, so they must be copied out before the next getline
        // overwrites it.
        std::istringstream ordner(m[3]);
        for (std::string o; ordner >> o;)
            s.ordner.push_back(o);
        stockwerke.push_back(std::move(s));
    }
    return stockwerke;
}

std::vector<Verstoss> StockwerkePruefen(const fs::path& root, const std::vector<Stockwerk>& stockwerke,
                                        const std::vector<std::string>& ordner)
{
    // Includes in angle brackets do not match. The delimiter "re" is needed because the pattern
    // itself contains )" and would end a plain raw string there.
    const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<Verstoss> verstoesse;
    for (const std::string& o : ordner) {
        if (!fs::exists(root / o))
            continue;
        std::vector<fs::path> dateien;
        for (const auto& e : fs::recursive_directory_iterator(root / o))
            if (e.is_regular_file() && (e.path().extension() == ".h" || e.path().extension() == ".cpp"))
                dateien.push_back(e.path());
        // The directory walk has no fixed order; sorting makes the report the same in each run.
        std::sort(dateien.begin(), dateien.end());
        for (const fs::path& datei : dateien) {
            const std::string rel = fs::relative(datei, root).generic_string();
            const std::optional<int> eigenes =
                stockwerkVon(fs::path(rel).parent_path().generic_string(), stockwerke);
            if (!eigenes) {
                verstoesse.push_back({rel, 0, "(in keinem Stockwerk)"});
                // Without a floor of its own there is nothing to compare with, so the file's
                // includes are not looked at.
                continue;
            }
            std::ifstream ein(datei);
            std::string text;
            for (int nr = 1; std::getline(ein, text); ++nr) {
                std::smatch m;
                if (!std::regex_search(text, m, include))
                    continue;
                const std::string name = m[1];
                // A name without a folder is a file beside the includer.
                const std::string ziel = name.find('/') == std::string::npos
                                             ? fs::path(rel).parent_path().generic_string()
                                             : ("src/" + fs::path(name).parent_path().generic_string());
                const std::optional<int> zielStock = stockwerkVon(ziel, stockwerke);
                // The same floor or a lower one is allowed. A target in no floor is passed over
                // here. From "src/link" on floor 1, "terminal/Terminal.h" leads to "src/terminal"
                // on floor 2 and is reported.
                if (zielStock && *zielStock > *eigenes)
                    verstoesse.push_back({rel, nr, name});
            }
        }
    }
    return verstoesse;
}

} // namespace qxr::test
