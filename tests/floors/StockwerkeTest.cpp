// The floors of the source tree hold: no folder includes from a floor above
// its own.
#include "floors/Stockwerke.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>

namespace fs = std::filesystem;
using namespace qxr::test;

namespace {

const fs::path kQuellen = QXR_QUELLEN;

// One line for each finding, as the text of a failed check.
std::string alle(const std::vector<Verstoss>& v)
{
    std::string text;
    for (const Verstoss& x : v)
        text += x.text() + "\n";
    return text;
}

TEST(Stockwerke, NoFolderIncludesFromAHigherFloor)
{
    const std::vector<Stockwerk> stockwerke = StockwerkeLesen(kQuellen / "docs/architecture.md");
    // An unreadable document gives an empty list, and then each source file would be reported as
    // being in no floor. Stopping here names the real cause.
    ASSERT_GE(stockwerke.size(), 5u) << "the floors are drawn in docs/architecture.md";
    const auto verstoesse = StockwerkePruefen(kQuellen, stockwerke, {"src", "sim", "tool"});
    EXPECT_TRUE(verstoesse.empty()) << alle(verstoesse);
}

// A small source tree of its own for each test, below the temporary folder. The two random numbers
// keep runs at the same time apart. The root comes into being with the first file written.
struct Baum : ::testing::Test {
    fs::path root;
    void SetUp() override
    {
        std::random_device z;
        root = fs::temp_directory_path() / ("qxr-stockwerke-" + std::to_string(z()) + std::to_string(z()));
    }
    void TearDown() override { fs::remove_all(root); }
    void datei(const std::string& pfad, const std::string& inhalt)
    {
        // An ofstream creates no folders, so they must exist first. The stream is a temporary and
        // has written and closed the file when the statement ends.
        fs::create_directories((root / pfad).parent_path());
        std::ofstream(root / pfad) << inhalt;
    }
};

TEST_F(Baum, AnIncludeFromAboveIsNamedWithFileAndLine)
{
    // "src/parameters" is on floor 2, but its "ui" folder belongs to floor 3, since the deeper
    // pattern wins.
    const std::vector<Stockwerk> stockwerke = {
        {3, "application", {"src/app", "src/*/ui"}},
        {2, "features", {"src/parameters", "src/terminal"}},
        {1, "link", {"src/link"}},
    };
    datei("src/link/Leitung.cpp", "#include \"link/Leitung.h\"\n\n#include \"terminal/Terminal.h\"\n");
    // Allowed: one include on the same floor, one from below. The page in the next line is allowed
    // too, as it shares floor 3 with "src/app".
    datei("src/parameters/Lesen.cpp", "#include \"terminal/Terminal.h\"\n#include \"link/Leitung.h\"\n");
    datei("src/parameters/ui/Seite.cpp", "#include \"app/TForm1.h\"\n");
    // Goes from floor 2 to floor 3; the blanks around the # must not hide it.
    datei("src/parameters/Falsch.cpp", "  #  include \"parameters/ui/Seite.h\"\n");
    datei("src/sonst/Wo.cpp", "#include \"link/Leitung.h\"\n");

    const auto v = StockwerkePruefen(root, stockwerke, {"src"});
    ASSERT_EQ(v.size(), 3u) << alle(v);
    EXPECT_EQ(v[0].text(), "src/link/Leitung.cpp:3: terminal/Terminal.h");
    EXPECT_EQ(v[1].text(), "src/parameters/Falsch.cpp:1: parameters/ui/Seite.h");
    EXPECT_EQ(v[2].datei, "src/sonst/Wo.cpp") << "a folder in no floor";
}

// The floors docs/architecture.md draws, on small trees: a page reaches the
// main window only through Fensterteile, the shared views reach no page.
TEST_F(Baum, PagesSitBetweenTheSharedViewsAndTheMainWindow)
{
    // These are the real floors, so a change of the document that moves one of these folders can
    // fail here.
    const std::vector<Stockwerk> stockwerke = StockwerkeLesen(kQuellen / "docs/architecture.md");
    struct Fall {
        const char* datei;
        const char* include;
        bool verstoss;
    };
    const Fall faelle[] = {
        {"src/parameters/ui/ParameterSeite.cpp", "app/TForm1.h", true},
        {"src/diagram/ui/DiagrammSeite.h", "app/TForm1.h", true},
        {"src/widgets/StringGridView.cpp", "parameters/ui/ParameterGrid.h", true},
        {"src/widgets/MemoView.cpp", "app/TForm1.h", true},
        {"src/parameters/ui/ParameterSeite.cpp", "widgets/Fensterteile.h", false},
        {"src/app/TForm1.cpp", "parameters/ui/ParameterSeite.h", false},
        {"src/widgets/StringGridModel.h", "stores/StringGrid.h", false},
    };
    for (size_t i = 0; i < std::size(faelle); ++i) {
        const Fall& f = faelle[i];
        SCOPED_TRACE(std::string(f.datei) + " includes " + f.include);
        // Each case has its own root, or the files of earlier cases would be checked again and add
        // their findings.
        const std::string baum = "fall" + std::to_string(i);
        // The included file is not written: its floor follows from the name alone.
        datei(baum + "/" + f.datei, std::string("#include \"") + f.include + "\"\n");
        const auto v = StockwerkePruefen(root / baum, stockwerke, {"src"});
        if (f.verstoss) {
            ASSERT_EQ(v.size(), 1u) << alle(v);
            EXPECT_EQ(v[0].text(), std::string(f.datei) + ":1: " + f.include);
        } else {
            EXPECT_TRUE(v.empty()) << alle(v);
        }
    }
}

} // namespace
