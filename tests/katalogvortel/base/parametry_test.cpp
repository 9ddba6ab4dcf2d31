/*
 * Tests the shared parameters: which part codes CODECOND refuses, the globals InitParametry sets,
 * the text table filled in each language, and the length cap of a text slot.
 */
#include "base/parametry.h"

#include <gtest/gtest.h>

#include <QDir>

// Only the exact upper-case placeholders are refused. Lower case, a leading or trailing blank, and
// the empty code all pass.
TEST(Parametry, CodeCondRefusesOnlyTheExactPlaceholders) {
    VortelFunc f;
    const struct {
        const char* code;
        bool ok;
    } cases[] = {
        {"N/A", false}, {"S/R", false}, {"n/a", true}, {"s/r", true},      {" N/A", true},
        {"N/A ", true}, {"S/R ", true}, {"", true},    {"1234.567", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.CODECOND(QString::fromUtf8(c.code)), c.ok) << c.code;
}

TEST(Parametry, InitialisationSetsTheSharedState) {
    // Must run before the checks, which read the globals it sets. The title then follows whichever
    // JEZYK the build has.
    InitParametry();
    ASSERT_NE(VFUNC, nullptr);
    EXPECT_TRUE(KATALOGPROGRAMU.endsWith(QDir::separator()));
    EXPECT_EQ(BAZA_KAT, KATALOGPROGRAMU);
    EXPECT_EQ(BAZA_FILE, "baza11.db");
    EXPECT_EQ(DatabasePath(), KATALOGPROGRAMU + "baza11.db");
    EXPECT_EQ(SP_VERSION, "1.1");
    EXPECT_TRUE(GMAIL.isEmpty());
    EXPECT_EQ(TLUM[text::CatalogueTitle], JEZYK == 0 ? QString::fromUtf8("Katalog części zamiennych VORTEL")
                                                     : QString("Spare parts catalogue VORTEL"));
}

TEST(Parametry, TextTableInBothLanguages) {
    TextTable en, pl;
    FillTextTable(en, 1);
    FillTextTable(pl, 0);
    const struct {
        int slot;
        const char* english;
        const char* polish;
    } cases[] = {
        {1, "Order", "Zamówienie"},
        {11, "Code", "Code"},
        {78, "date", "data"},
        {101, "You can not order this part!", "Zamówienie tej części nie jest możliwe!"},
        {125, "Price list is updating! Please wait …", "Trwa aktualizacja cennika! Proszę czekać ..."},
        {136, "Please wait …", "Prosze czekać!"},
        {155, "Start in", "Zaczyna sie"},
        {160, "Cancel", "Anuluj"},
        {2, "", ""}, // read by nothing: not stored
    };
    // Slot 2 holds no text in either language, and slots 0, 201 and 161–200 read as empty.
    for (const auto& c : cases) {
        EXPECT_EQ(en[c.slot], QString::fromUtf8(c.english)) << c.slot;
        EXPECT_EQ(pl[c.slot], QString::fromUtf8(c.polish)) << c.slot;
    }
    // The English text ends in the single ellipsis character, not three dots.
    EXPECT_EQ(en[125].right(1), QString::fromUtf8("…"));
    for (int slot = 161; slot <= 200; ++slot)
        EXPECT_TRUE(en[slot].isEmpty() && pl[slot].isEmpty()) << slot;
    EXPECT_TRUE(en[0].isEmpty());
    EXPECT_TRUE(en[201].isEmpty());
}

TEST(Parametry, SlotsHoldAtMostSixtyCharacters) {
    TextTable t;
    // Seventy characters go in and sixty are stored.
    t.set(5, QString(70, 'x'));
    EXPECT_EQ(t[5].size(), 60);
}
