/*
 * Checks the text and number helpers against fixed tables: Str and plain write doubles, Val reads
 * the leading number of a string, CInt rounds half to even within -32768..32767, and centre halves
 * a rounded difference.
 */
#include "platform/numtext.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(NumText, StrGivesLeadingBlankToNonNegative)
{
    // -0.0 still gets the blank and shows as 0.
    const struct { double v; const char* text; } cases[] = {
        {1280, " 1280"}, {0, " 0"}, {-5, "-5"}, {12, " 12"}, {2.5, " 2.5"}, {-0.0, " 0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Str(c.v), c.text) << c.v;
}

TEST(NumText, PlainHasNoBlankAndNoPointForWholeValues)
{
    const struct { double v; const char* text; } cases[] = {
        {1280, "1280"}, {5, "5"}, {-5, "-5"}, {0, "0"}, {0.5, "0.5"}, {87.5, "87.5"}, {100.0 / 3.0, "33.3333333333333"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plain(c.v), c.text) << c.v;
}

TEST(NumText, ValTakesTheLeadingNumber)
{
    // Unreadable text, a lone sign and an exponent too large for a double all read as 0; "1e"
    // stops before the e and reads 1.
    const struct { const char* text; double v; } cases[] = {
        {" 12", 12}, {"4", 4}, {"abc", 0}, {"", 0}, {"  -3x", -3}, {"7.5kg", 7.5}, {"1e2", 100},
        {"1e", 1}, {"+8", 8}, {"-", 0}, {".5", 0.5}, {"12 34", 12}, {"1e999", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Val(c.text), c.v) << '"' << c.text << '"';
}

TEST(NumText, CIntRoundsHalfToEvenAndRefusesOverflow)
{
    EXPECT_EQ(CInt(12.5), 12);
    EXPECT_EQ(CInt(37.5), 38);
    EXPECT_EQ(CInt(-2.5), -2);
    EXPECT_EQ(CInt(87.5), 88);
    EXPECT_EQ(CInt(32767.4), 32767);
    EXPECT_EQ(CInt(-32768), -32768);
    // 32767.5 rounds to the even 32768, one past the top of the range, so there is no value.
    EXPECT_FALSE(CInt(32767.5).has_value());
    EXPECT_FALSE(CInt(1e9).has_value());
    EXPECT_FALSE(CInt(std::numeric_limits<double>::quiet_NaN()).has_value());
}

TEST(NumText, CentreRoundsThenHalvesWithTruncation)
{
    // (15360 - 3720) \ 2 = 5820
    EXPECT_EQ(centre(15360, 3720), 5820);
    // 7.5 rounds to 8 (even), then 4; 8.5 rounds to 8, then 4; -3 halves toward zero.
    EXPECT_EQ(centre(10.5, 3), 4);
    EXPECT_EQ(centre(11.5, 3), 4);
    // 0 - 3 = -3, and halving toward zero gives -1.
    EXPECT_EQ(centre(0, 3), -1);
}
