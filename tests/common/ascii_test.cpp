// ASCII letter case: only 'a'..'z' and 'A'..'Z' fold; other bytes, UTF-8 letters among them, stay.
#include "ascii.h"

#include <gtest/gtest.h>

TEST(AsciiCase, FoldsOnlyAsciiLetters) {
    EXPECT_EQ(ascii::upper("Id_Zamowienie 1"), "ID_ZAMOWIENIE 1");
    EXPECT_EQ(ascii::upper("\xc4\x85"), "\xc4\x85"); // "ą" stays, it is no ASCII letter
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"Description", "DESCRIPTION", true},
        {"oid", "OID", true},
        {"nazwa", "nazwy", false},
        {"\xc4\x85", "\xc4\x84", false}, // "ą" and "Ą" differ beyond ASCII
        {"abc", "abcd", false},
        {"", "", true},
        {"a_1", "A_1", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ascii::equalsIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
}
