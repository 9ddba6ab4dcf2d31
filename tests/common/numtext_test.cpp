/*
 * Checks that the numeric text helpers accept only a complete number, with at most one leading
 * sign and no spaces around it, and that floating-point formatting gives the same text as the C
 * library's "%.15g", so fifteen significant digits hide binary rounding such as 0.1 + 0.2 turning
 * into 0.3.
 */
#include "numtext.h"

#include <gtest/gtest.h>

#include <cstdio>

TEST(NumText, ParsesOnlyWholeTexts) {
    EXPECT_EQ(numtext::parseInteger("42"), 42);
    EXPECT_EQ(numtext::parseInteger("-3"), -3);
    EXPECT_EQ(numtext::parseInteger("+3"), 3);
    // Each refused text is streamed into the failure message, so a failing case names itself.
    // "1e3" is refused as an integer here although parseFloat accepts it below.
    for (const char* bad : {"", " 1", "1 ", "1.0", "x", "+", "-", "+-3", "++3", "1e3"})
        EXPECT_FALSE(numtext::parseInteger(bad)) << bad;
    EXPECT_DOUBLE_EQ(*numtext::parseFloat("12.5"), 12.5);
    EXPECT_DOUBLE_EQ(*numtext::parseFloat("1e3"), 1000);
    EXPECT_DOUBLE_EQ(*numtext::parseFloat("+2.5"), 2.5);
    EXPECT_DOUBLE_EQ(*numtext::parseFloat("-2.5"), -2.5);
    for (const char* bad : {"", "12,5", "1.2.3", "abc", "nan", "inf", " 1", "+", "+-2.5", "++2.5"})
        EXPECT_FALSE(numtext::parseFloat(bad)) << bad;
}

TEST(NumText, FormatsInTheGeneralFormatWithFifteenDigits) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {1e5, "100000"},
        {2e5, "200000"},
        {3e5, "300000"},
        {1e6, "1000000"},
        {-300000, "-300000"},
        {1234567.5, "1234567.5"},
        {0.1 + 0.2, "0.3"},
        {36.3, "36.3"},
        {3 * 12.1, "36.3"},
        {5, "5"},
        {0, "0"},
        {0.5, "0.5"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346e+15"},
        {1e15, "1e+15"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {1.0 / 3, "0.333333333333333"},
    };
    // Each value is checked twice, against the expected literal and against snprintf, so both must
    // agree. For example 1234567890123456.0 has sixteen digits and therefore switches to the
    // exponent form "1.23456789012346e+15", while 123456789012345.0 with fifteen digits stays
    // plain.
    for (const Case& c : cases) {
        EXPECT_EQ(numtext::formatFloat(c.value), c.text) << c.text;
        // The same text as the C library writes with "%.15g" in the C locale.
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15g", c.value);
        EXPECT_EQ(numtext::formatFloat(c.value), buf) << c.text;
    }
    // formatFixed takes the number of decimals, so 1234.5 with 2 is padded with a trailing zero.
    EXPECT_EQ(numtext::formatFixed(1234.5, 2), "1234.50");
}
