#include "numtext.h"

#include <gtest/gtest.h>

TEST(NumText, ParsesOnlyWholeTexts) {
    EXPECT_EQ(numtext::parseInteger("42"), 42);
    EXPECT_EQ(numtext::parseInteger("-3"), -3);
    EXPECT_EQ(numtext::parseInteger("+3"), 3);
    for (const char* bad : {"", " 1", "1 ", "1.0", "x", "+", "-", "+-3", "++3", "1e3"})
        EXPECT_FALSE(numtext::parseInteger(bad)) << bad;
    EXPECT_DOUBLE_EQ(*numtext::parseFloat("12.5"), 12.5);
    EXPECT_DOUBLE_EQ(*numtext::parseFloat("1e3"), 1000);
    EXPECT_DOUBLE_EQ(*numtext::parseFloat("+2.5"), 2.5);
    EXPECT_DOUBLE_EQ(*numtext::parseFloat("-2.5"), -2.5);
    for (const char* bad : {"", "12,5", "1.2.3", "abc", "nan", "inf", " 1", "+", "+-2.5", "++2.5"})
        EXPECT_FALSE(numtext::parseFloat(bad)) << bad;
}

TEST(NumText, FormatsShortestWithFullStop) {
    EXPECT_EQ(numtext::formatFloat(36.3), "36.3");
    EXPECT_EQ(numtext::formatFloat(3 * 12.1), "36.3");
    EXPECT_EQ(numtext::formatFloat(0.1 + 0.2), "0.3");
    EXPECT_EQ(numtext::formatFloat(5), "5");
    EXPECT_EQ(numtext::formatFixed(1234.5, 2), "1234.50");
}
