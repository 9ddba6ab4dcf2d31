// Where the device window's group tree places each group read from grupy.
#include "browsing/group_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Row {
    const char* id;
    const char* parent;
};

// The entry each row hangs under (-1: top level), rows placed in the given order.
std::vector<int> Place(const std::vector<Row>& rows) {
    GroupTreePlacement placement;
    std::vector<int> parents;
    for (const Row& r : rows)
        parents.push_back(placement.place(QString::fromLatin1(r.id), QString::fromLatin1(r.parent)));
    return parents;
}

} // namespace

TEST(GroupTreePlacement, PlacesEachRowUnderItsParentReadBeforeOrTheRowJustBefore) {
    const struct Case {
        const char* name;
        std::vector<Row> rows;
        std::vector<int> parents;
    } cases[] = {
        // All > A, B; A > A1.
        {"ParentsReadFirst", {{"1", "0"}, {"2", "1"}, {"3", "1"}, {"4", "2"}}, {-1, 0, 0, 1}},
        // No group 0: Y hangs under X, the only top-level node stays the first group.
        {"ParentNotThere", {{"1", "0"}, {"2", "0"}}, {-1, 0}},
        // Empty parent ids find no group either.
        {"EmptyParents", {{"1", ""}, {"2", ""}}, {-1, 0}},
        // C is read before its parent P and hangs under G, the row just before it; P under G.
        {"ParentReadLater", {{"1", "0"}, {"5", "1"}, {"2", "3"}, {"3", "5"}}, {-1, 0, 1, 1}},
        // Two rows with one id: the first one read is the parent of later children.
        {"DuplicateIdFirstWins", {{"1", "0"}, {"2", "1"}, {"2", "1"}, {"9", "2"}}, {-1, 0, 0, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Place(c.rows), c.parents) << c.name;
}

TEST(GroupTreePlacement, PlacesEveryGroupBeyondTheHundredth) {
    // A chain of 250 groups, each the child of the one before; then one more under the first.
    GroupTreePlacement placement;
    EXPECT_EQ(placement.place("g0", "none"), GroupTreePlacement::TopLevel);
    for (int i = 1; i < 250; ++i)
        ASSERT_EQ(placement.place(QString("g%1").arg(i), QString("g%1").arg(i - 1)), i - 1) << i;
    EXPECT_EQ(placement.place("late", "g0"), 0);
    EXPECT_EQ(placement.size(), 251);
    EXPECT_EQ(placement.entryOf("g199"), 199);
    EXPECT_EQ(placement.groupOf(249), "g249");
}

TEST(GroupTreePlacement, EmptyPlacementKnowsNoGroup) {
    GroupTreePlacement placement;
    EXPECT_EQ(placement.size(), 0);
    EXPECT_EQ(placement.entryOf("1"), -1);
    placement.place("1", "0");
    placement.clear();
    EXPECT_EQ(placement.entryOf("1"), -1);
    EXPECT_EQ(placement.place("7", "1"), GroupTreePlacement::TopLevel); // first again after clearing
}
