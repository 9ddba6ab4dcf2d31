// The parts search without its window: conditions from the boxes, the producer the combo's text
// chooses, and the price boxes' key filter.
#include "browsing/parts_search.h"

#include <gtest/gtest.h>

using namespace parts_search;

namespace {

// Types `keys` into a price box through the key filter; returns what the box holds.
QString TypePrice(const QString& keys) {
    // Mimics the box: PriceKey returns the character to apply, or nothing when the key is refused.
    // Backspace removes the last character, Enter changes nothing, and any other returned
    // character is appended.
    QString box;
    for (QChar k : keys)
        if (auto typed = PriceKey(k, box)) {
            if (*typed == QChar(Backspace))
                box.chop(1);
            else if (*typed != QChar(Enter))
                box += *typed;
        }
    return box;
}

} // namespace

// Empty boxes leave their condition off. Code and description become starts-with patterns, "12"
// giving "12%". Contains wraps the code in "%" without escaping, so "_" and "%" typed by the user
// stay wildcards: "%" gives "%%%". Price texts become doubles and the producer text becomes a
// number.
TEST(PartsSearchConditions, EmptyBoxesAreOffAndTextsBecomePatterns) {
    struct Case {
        const char* name;
        SearchInput in;
        PartsSearchConditions out;
    };
    SearchInput codeStartsIn;
    codeStartsIn.code = QStringLiteral("12");
    PartsSearchConditions codeStarts;
    codeStarts.codePattern = QStringLiteral("12%");

    SearchInput codeContainsIn;
    codeContainsIn.code = QStringLiteral("a_b");
    codeContainsIn.codeMatch = Match::Contains;
    PartsSearchConditions codeContains;
    codeContains.codePattern = QStringLiteral("%a_b%");

    SearchInput everythingIn;
    everythingIn.code = QStringLiteral("%");
    everythingIn.codeMatch = Match::Contains;
    everythingIn.description = QStringLiteral("fan motor");
    everythingIn.lowestPrice = QStringLiteral("12.5");
    everythingIn.highestPrice = QStringLiteral("100");
    everythingIn.producerId = QStringLiteral("7");
    PartsSearchConditions everything;
    everything.codePattern = QStringLiteral("%%%");
    everything.descriptionPattern = QStringLiteral("fan motor%");
    everything.lowestPrice = 12.5;
    everything.highestPrice = 100;
    everything.producerId = 7;

    const Case cases[] = {
        {"Nothing", {}, {}},
        {"CodeStartsWith", codeStartsIn, codeStarts},
        {"CodeContainsKeepsWildcards", codeContainsIn, codeContains},
        {"Everything", everythingIn, everything},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Conditions(c.in), c.out) << c.name;
}

TEST(PartsSearchConditions, APriceOrProducerThatIsNoNumberIsReported) {
    // Each bad text is tried in the lowest and the highest box on its own. It covers a decimal
    // comma, a lone point, two points, letters, and 1e999, which is beyond the range of a double.
    for (const char* price : {".", "12,5", "1.2.3", "abc", "1e999"}) {
        SearchInput in;
        in.lowestPrice = QString::fromUtf8(price);
        EXPECT_THROW(Conditions(in), SearchError) << price;
        in = {};
        in.highestPrice = QString::fromUtf8(price);
        EXPECT_THROW(Conditions(in), SearchError) << price;
    }
    SearchInput in;
    in.producerId = QStringLiteral("x");
    EXPECT_THROW(Conditions(in), SearchError);
}

// The current item wins when its text is exactly the typed text. Otherwise the first item equal
// apart from case is chosen, so "VENTARO" gives 1, not 2. A part of a name or an empty text
// chooses nothing, while a current item of -1 still allows a match.
TEST(PartsSearchProducer, TheComboTextChoosesAnItem) {
    const QStringList items = {"Thermotec", "Ventaro", "ventaro", "Calora"};
    struct Case {
        int current;
        const char* text;
        int chosen;
    } cases[] = {
        {0, "Thermotec", 0},  // untouched combo: the first producer
        {1, "Ventaro", 1},    //
        {2, "ventaro", 2},    // the current item when its text is the text
        {0, "VENTARO", 1},    // typed in another case: the first such item
        {3, "calora", 3},     //
        {1, "Vent", -1},      // a part of a name chooses nothing
        {0, "", -1},          //
        {-1, "Nowhere", -1},  //
        {-1, "Thermotec", 0}, //
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChosenItem(items, c.current, QString::fromUtf8(c.text)), c.chosen) << c.text;
    EXPECT_EQ(ChosenItem({}, 0, QStringLiteral("")), -1);
}

// A comma becomes a point, and a second point or comma is refused, so "1,2,3" gives "1.23".
// Letters, signs and spaces are dropped. After a backspace removes the point, a comma is taken
// again, so "1.\b,5" gives "1.5".
TEST(PartsSearchPriceKeys, TypingGivesAPriceWithOnePoint) {
    struct Case {
        const char* keys;
        const char* box;
    } cases[] = {
        {"12,5", "12.5"},  {"12.5", "12.5"}, {"1.2.3", "1.23"}, {"1,2,3", "1.23"},
        {"1.2,3", "1.23"}, {"12a5", "125"},  {"-1 e5", "15"},   {"9\b8", "8"},
        {"1.\b,5", "1.5"}, {"\r12\r", "12"}, {",", "."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TypePrice(QString::fromUtf8(c.keys)), QString::fromUtf8(c.box)) << c.keys;
}

// On an empty box, letters, signs, space, letters beyond ASCII and tab are all refused. A comma is
// turned into a point only while the box has no point yet, and backspace passes through as itself.
TEST(PartsSearchPriceKeys, LettersAndSignsAreRefused) {
    for (QChar k : QStringLiteral("aZ+-e ;/ąż\t"))
        EXPECT_FALSE(PriceKey(k, QString())) << int(k.unicode());
    EXPECT_EQ(PriceKey(QChar(u','), QStringLiteral("12")), QChar(u'.'));
    EXPECT_FALSE(PriceKey(QChar(u','), QStringLiteral("1.2")));
    EXPECT_EQ(PriceKey(QChar(Backspace), QStringLiteral("1.2")), QChar(Backspace));
}
