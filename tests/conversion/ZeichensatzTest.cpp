/*
 * Checks the conversion between CP1252 bytes and UTF-8 in both directions, including characters
 * that have no CP1252 byte.
 */
#include "conversion/Zeichensatz.h"

#include <gtest/gtest.h>

using namespace qxr;

namespace {

TEST(Zeichensatz, GermanLettersAndSpecialsRoundTrip)
{
    const std::string cp = "Erregerflu\xDF \xE4\xF6\xFC\xC4\xD6\xDC \x80 \x84\x93";
    const std::string utf8 = cp1252NachUtf8(cp);
    EXPECT_EQ(utf8, "Erregerflu\xC3\x9F \xC3\xA4\xC3\xB6\xC3\xBC\xC3\x84\xC3\x96\xC3\x9C \xE2\x82\xAC "
                    "\xE2\x80\x9E\xE2\x80\x9C");
    EXPECT_EQ(utf8NachCp1252(utf8), cp);
}

TEST(Zeichensatz, EveryByteSurvivesTheWayThroughUtf8)
{
    // Includes the bytes CP1252 leaves undefined, such as 0x81, which must come back unchanged as
    // well.
    std::string alle;
    for (int b = 0; b < 256; ++b)
        alle += static_cast<char>(b);
    EXPECT_EQ(utf8NachCp1252(cp1252NachUtf8(alle)), alle);
}

TEST(Zeichensatz, CharactersWithoutAByteBecomeQuestionMarks)
{
    // The literal is split because b is a hex digit and would join the escape before it.
    EXPECT_EQ(utf8NachCp1252("a\xE2\x86\x92"
                             "b"),
              "a?b"); // arrow
    EXPECT_EQ(utf8NachCp1252("a\xF0\x9F\x98\x80"
                             "b"),
              "a?b");                         // emoji
    EXPECT_EQ(utf8NachCp1252("a\xC3"), "a?"); // cut short
}

} // namespace
