/*
 * Checks how the numbers on the axes become text. FormatFixed and FormatScientific round to a
 * number of places, drop trailing zeros and use the separator they are given. FormatMark picks one
 * of the two by the size of the value.
 */
#include "diagram/PlotFormat.h"

#include <gtest/gtest.h>

using namespace qxr;

namespace {

TEST(PlotFormat, PatternsOfTheMarks)
{
    // One value with its number of places; the flag selects which of the two functions formats it.
    struct Fall {
        long double wert;
        int stellen;
        bool wissenschaftlich;
        const char* text;
    };
    const Fall faelle[] = {
        // "0.##"
        {0, 2, false, "0"},
        {13.12L, 2, false, "13,12"},
        {13.1L, 2, false, "13,1"},
        {13.0L, 2, false, "13"},
        {0.5L, 2, false, "0,5"},
        {-0.5L, 2, false, "-0,5"},
        {0.125L, 2, false, "0,13"}, // halves away from zero
        {-0.125L, 2, false, "-0,13"},
        {0.004L, 2, false, "0"},
        {-0.004L, 2, false, "0"}, // no "-0"
        {0.006L, 2, false, "0,01"},
        {999.996L, 2, false, "1000"}, // the carry reaches a new digit
        {-32768, 2, false, "-32768"},
        {2.675L, 2, false, "2,68"}, // rounded on its decimal digits
        {123456789012.0L, 2, false, "123456789012"},
        // "0.#"
        {13.12L, 1, false, "13,1"},
        {6.58L, 1, false, "6,6"},
        {0.05L, 1, false, "0,1"},
        {0.0L, 1, false, "0"},
        // "0.##e-0"
        {13120, 2, true, "1,31e4"},
        {1000, 2, true, "1e3"},
        {32767, 2, true, "3,28e4"},
        {9999, 2, true, "1e4"},
        {0.00123L, 2, true, "1,23e-3"},
        {-45600, 2, true, "-4,56e4"},
        {1.5e-20L, 2, true, "1,5e-20"},
        {0, 2, true, "0e0"},
    };
    // The expected texts use a decimal comma, so the separator passed in must be the one that
    // appears.
    for (const auto& f : faelle) {
        const std::string text = f.wissenschaftlich ? FormatScientific(f.wert, f.stellen, ',')
                                                    : FormatFixed(f.wert, f.stellen, ',');
        EXPECT_EQ(text, f.text) << static_cast<double>(f.wert) << " " << f.stellen;
    }
}

TEST(PlotFormat, MarkChoosesThePatternAtOneThousand)
{
    EXPECT_EQ(FormatMark(999.5L, '.'), "999.5");
    EXPECT_EQ(FormatMark(999.999L, '.'), "1000"); // below 1000, rounded in "0.##"
    // 1000 itself already takes the scientific pattern, while 999.999 only reaches 1000 by
    // rounding.
    EXPECT_EQ(FormatMark(1000, '.'), "1e3");
    EXPECT_EQ(FormatMark(33768, '.'), "3.38e4");
    // The comparison respects the sign: -32768 is below 1000 and is written out in full.
    EXPECT_EQ(FormatMark(-32768, '.'), "-32768");
    EXPECT_EQ(FormatMark(0.25L, ','), "0,25");
}

} // namespace
