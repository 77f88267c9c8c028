/*
 * Pins how the line store turns lines into text and back, and when it reports changes. Text()
 * closes each line with CR LF, while SetText() takes CR, LF or CR LF as a line end. The splitter
 * is also driven by itself, in portions, and must give the same lines as a single SetText().
 */
#include "stores/Memo.h"

#include <gtest/gtest.h>

using qxr::Memo;

namespace {

TEST(Memo, TextIsEveryLineFollowedByCrLf)
{
    Memo m;
    EXPECT_EQ(m.Text(), "");
    m.Add("a");
    m.Add("");
    m.Add("b");
    EXPECT_EQ(m.Text(), "a\r\n\r\nb\r\n");
}

TEST(Memo, SetTextSplitsAtEveryKindOfLineEnd)
{
    struct Fall {
        const char* text;
        std::vector<std::string> zeilen;
    };
    // A line end closes a line and opens none: "a\r\n" is one line, not two. In the last case the
    // first CR ends "a" and the CR LF pair ends one empty line.
    const Fall faelle[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\rc\r\n", {"a", "b", "c"}},
        {"\r\n\r\n", {"", ""}},
        {"a\r\r\nb", {"a", "", "b"}},
    };
    for (const auto& f : faelle) {
        Memo m;
        m.SetText(f.text);
        EXPECT_EQ(m.Lines(), f.zeilen) << f.text;
    }
}

TEST(Memo, TextInPortionsIsCutAsAWhole)
{
    const std::string text = "a\r\nbc\n\rd\r\r\n\ne\r\nlang" + std::string(300, 'x') + "\r\nf";
    Memo ganz;
    ganz.SetText(text);
    // Nine lines: a, bc, an empty one, d, two empty ones, e, the long one and f.
    ASSERT_EQ(ganz.Count(), 9);
    // Every cut into portions, a CR LF cut between two among them.
    for (size_t schnitt = 1; schnitt <= text.size(); ++schnitt) {
        std::vector<std::string> zeilen;
        const qxr::Zeilenteiler::Zeile zeile = [&](std::string_view z) {
            zeilen.emplace_back(z);
            return true;
        };
        qxr::Zeilenteiler teiler;
        for (size_t i = 0; i < text.size(); i += schnitt)
            ASSERT_TRUE(teiler.teil(std::string_view(text).substr(i, schnitt), zeile));
        // The closing "f" has no line end, so it takes ende() to finish it.
        ASSERT_TRUE(teiler.ende(zeile));
        ASSERT_EQ(zeilen, ganz.Lines()) << "portions of " << schnitt;
    }
}

TEST(Memo, TheCuttingStopsWhenAskedTo)
{
    std::vector<std::string> zeilen;
    qxr::Zeilenteiler teiler;
    const qxr::Zeilenteiler::Zeile zwei = [&](std::string_view z) {
        zeilen.emplace_back(z);
        // False on the second line, as 2 < 2 fails, so "3" is never handed over.
        return zeilen.size() < 2;
    };
    EXPECT_FALSE(teiler.teil("1\n2\n3\n", zwei));
    EXPECT_EQ(zeilen, (std::vector<std::string>{"1", "2"}));
}

TEST(Memo, NotifiesAppendsAndSuspendsDuringUpdate)
{
    Memo m;
    std::vector<std::pair<Memo::Aenderung, int>> spur;
    m.geaendert.verbinden([&](Memo::Aenderung a, int z) { spur.push_back({a, z}); });
    m.Add("x");
    m.BeginUpdate();
    m.Put(0, "y");
    m.Add("z");
    EXPECT_EQ(spur.size(), 1u);
    m.EndUpdate();
    ASSERT_EQ(spur.size(), 2u);
    EXPECT_EQ(spur[0], std::make_pair(Memo::Aenderung::Angefuegt, 0));
    // Put and Add between BeginUpdate and EndUpdate arrive as one report without a line number,
    // -1.
    EXPECT_EQ(spur[1], std::make_pair(Memo::Aenderung::Neu, -1));
    EXPECT_EQ(m.Lines(), (std::vector<std::string>{"y", "z"}));
}

TEST(Memo, OutOfRangeAccessIsHarmless)
{
    Memo m;
    m.Put(3, "x");
    m.Delete(-1);
    m.Insert(5, "x");
    EXPECT_EQ(m.Count(), 0);
    EXPECT_EQ(m.Zeile(7), "");
}

} // namespace
