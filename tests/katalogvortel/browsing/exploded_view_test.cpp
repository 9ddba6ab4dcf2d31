// The exploded view's plain parts: hit test, drag and scroll geometry, rounding, position rows, and
// the rectangle statement against a small catalogue.
#include "browsing/exploded_view.h"
#include "dataset.h"
#include "program_folder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Fills a Wsp with the corners (x1,y1) and (x2,y2), drawing page NR_RYS and position text.
// fromLatin1 takes each byte of the literal as one character, which is enough for the plain ASCII
// positions these tests use.
Wsp Rect(int x1, int y1, int x2, int y2, int page, const char* position) {
    Wsp w;
    w.X1 = x1;
    w.Y1 = y1;
    w.X2 = x2;
    w.Y2 = y2;
    w.NR_RYS = page;
    w.POSITION = QString::fromLatin1(position);
    return w;
}

} // namespace

// Page 0 holds overlapping rectangles, a wide one, a tall one and one that shares its place with a
// page 1 rectangle. An exclusive edge, swapped x and y, a missing page check or a last-match
// search would each break at least one case. For example, (110,110) on page 0 must give index 3
// even though index 2 sits at the same place earlier in the table.
TEST(HitTest, FindsTheFirstRectangleOfTheActivePageThatHoldsThePoint) {
    const RectangleTable table = {
        Rect(10, 10, 20, 20, 0, "1"),     // 0
        Rect(15, 15, 40, 40, 0, "2"),     // 1: overlaps 0
        Rect(100, 100, 120, 120, 1, "3"), // 2: page 1
        Rect(100, 100, 120, 120, 0, "4"), // 3: same place on page 0, later in the table
        Rect(200, 50, 300, 60, 0, "5"),   // 4: wide: x 200..300, y 50..60
        Rect(50, 200, 60, 300, 0, "6"),   // 5: tall: x 50..60, y 200..300
    };
    // hit is the expected table index, with -1 for no rectangle. what is streamed into the failure
    // message so a failing case names itself.
    const struct {
        int page, x, y, hit;
        const char* what;
    } cases[] = {
        {0, 10, 10, 0, "top-left corner is inside"},
        {0, 20, 20, 0, "bottom-right corner is inside"},
        {0, 9, 10, -1, "one pixel left is outside"},
        {0, 10, 9, -1, "one pixel above is outside"},
        {0, 21, 12, -1, "one pixel right of 0, left of 1"},
        {0, 18, 18, 0, "overlap: the lower index wins"},
        {0, 30, 30, 1, "only the second"},
        {0, 110, 110, 3, "page 1's rectangle is never hit on page 0"},
        {1, 110, 110, 2, "on page 1 it is"},
        {1, 12, 12, -1, "page 0's rectangles are never hit on page 1"},
        {2, 110, 110, -1, "a page without rectangles"},
        {0, 200, 50, 4, "wide: top-left corner"},
        {0, 300, 60, 4, "wide: bottom-right corner"},
        {0, 250, 55, 4, "wide: inside"},
        {0, 199, 55, -1, "wide: one pixel left"},
        {0, 301, 55, -1, "wide: one pixel right"},
        {0, 250, 49, -1, "wide: one pixel above"},
        {0, 250, 61, -1, "wide: one pixel below"},
        {0, 55, 250, 5, "tall: inside, where the wide one would be with x and y swapped"},
        {0, 60, 300, 5, "tall: bottom-right corner"},
        {0, 49, 250, -1, "tall: one pixel left"},
        {0, 61, 250, -1, "tall: one pixel right"},
        {0, 55, 199, -1, "tall: one pixel above"},
        {0, 55, 301, -1, "tall: one pixel below"},
        {0, 55, 55, -1, "both rectangles' x range, neither's y range"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindRectangle(table, c.page, c.x, c.y), c.hit) << c.what;
    // An empty table finds nothing, even at (0,0) on page 0.
    EXPECT_EQ(FindRectangle({}, 0, 0, 0), -1);
}

// The colon stays even when the description is empty, so "12" alone becomes "12:".
TEST(PositionHint, IsPositionColonDescription) {
    EXPECT_EQ(PositionHint("12", "Fan motor"), "12:Fan motor");
    EXPECT_EQ(PositionHint("12", ""), "12:");
}

TEST(RoundHalfEven, RoundsHalvesToTheEvenNeighbour) {
    const struct {
        double value;
        int rounded;
    } cases[] = {{0.5, 0},  {1.5, 2},  {2.5, 2},   {3.5, 4},   {0.49, 0},
                 {0.51, 1}, {-0.5, 0}, {-1.5, -2}, {99.5, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
}

// The expected numbers follow overhang = picture - control + 60. The bar position is the mouse
// place as a percentage of the picture, rounded half to even and held to 0..100. The offset is
// minus the overhang times that rounded percentage, rounded again. For example, mouse 3 of 200
// gives 1.5, which rounds to 2; the overhang is 200 - 100 + 60 = 160, and 0.02 * 160 = 3.2 rounds
// to 3. A negative overhang, as in "narrower by 61", disables the bar.
TEST(DragGeometry, TheDrawingFollowsTheMousePlaceInThePicture) {
    const struct {
        const char* what;
        int picture, control, mouse;
        DragStep step;
    } cases[] = {
        // More than 60 narrower than the control: stays at 0, bar disabled at 0.
        {"narrower by 61", 610, 671, 300, {false, 0, 0}},
        // Exactly 60 narrower: overhang 0, the bar is enabled and moves, the drawing stays.
        {"narrower by 60", 611, 671, 300, {true, 49, 0}},
        // Wider: overhang 1400 - 671 + 60 = 789.
        {"left edge", 1400, 671, 0, {true, 0, 0}},
        {"right edge", 1400, 671, 1400, {true, 100, -789}},
        {"middle", 1400, 671, 700, {true, 50, -394}}, // 394.5 rounds to even
        {"past the right edge", 1400, 671, 1500, {true, 100, -789}},
        {"past the left edge", 1400, 671, -20, {true, 0, 0}},
        // X = 1 on a 200-pixel picture: 0.5 rounds to 0.
        {"X = 1 of 200", 200, 100, 1, {true, 0, 0}},
        {"X = 3 of 200", 200, 100, 3, {true, 2, -3}}, // 1.5 -> 2; 0.02 * 160 = 3.2 -> 3
    };
    // Each field is checked on its own, so a failure tells which of the three values is wrong and
    // for which case.
    for (const auto& c : cases) {
        const DragStep s = DragAxis(c.picture, c.control, c.mouse);
        EXPECT_EQ(s.barEnabled, c.step.barEnabled) << c.what;
        EXPECT_EQ(s.barPosition, c.step.barPosition) << c.what;
        EXPECT_EQ(s.offset, c.step.offset) << c.what;
    }
}

// Here the bar position comes from the caller and is kept while the overhang is at least 1. It
// goes back to 0 when the overhang is 0 or less. For example, 612 - 671 + 60 = 1 at position 100
// gives offset -1. At position 50 with overhang 789, 394.5 rounds to 394.
TEST(ScrollGeometry, ABarMovesOnlyADrawingThatSticksOut) {
    const struct {
        const char* what;
        int picture, control, position;
        ScrollStep step;
    } cases[] = {
        {"narrower by 61: bar goes back", 610, 671, 40, {0, 0}},
        {"narrower by 60 (overhang 0): bar goes back", 611, 671, 40, {0, 0}},
        {"overhang 1", 612, 671, 100, {100, -1}},
        {"wider, start", 1400, 671, 0, {0, 0}},
        {"wider, half", 1400, 671, 50, {50, -394}},
        {"wider, end", 1400, 671, 100, {100, -789}},
    };
    for (const auto& c : cases) {
        const ScrollStep s = ScrollAxis(c.picture, c.control, c.position);
        EXPECT_EQ(s.barPosition, c.step.barPosition) << c.what;
        EXPECT_EQ(s.offset, c.step.offset) << c.what;
    }
}

// Only a whole-text match counts. Of the two "1" captions, row 1 is returned, the first one. A
// missing position or an empty list gives -1.
TEST(PositionRow, IsTheFirstCaptionEqualToThePosition) {
    const QStringList captions = {"10", "1", "2", "1"};
    EXPECT_EQ(FindPositionRow(captions, "1"), 1); // not "10", which only begins with it
    EXPECT_EQ(FindPositionRow(captions, "10"), 0);
    EXPECT_EQ(FindPositionRow(captions, "3"), -1);
    EXPECT_EQ(FindPositionRow({}, "1"), -1);
}

// Each test gets a fresh TestProgramFolder, whose database both the inserts and the statement use.
class RectangleStatement : public ::testing::Test {
protected:
    TestProgramFolder folder;

    // Runs RectanglesQuery for one device with its bound values and flattens each row to
    // "position|nr_rys|x1|description". The tests can then compare plain strings instead of
    // fields.
    std::vector<std::string> Read(const QString& device) {
        Dataset ds("rects");
        ds.SetFileName(folder.dbPath());
        const SqlQuery q = RectanglesQuery(device);
        ds.Open(q.sql, q.params);
        std::vector<std::string> out;
        // Rows are reached by record number through SetRecNo before their fields are read.
        for (int r = 0; r < ds.RecordCount(); ++r) {
            ds.SetRecNo(r);
            out.push_back(ds.FieldByName("position").AsString() + "|" + ds.FieldByName("nr_rys").AsString() +
                          "|" + ds.FieldByName("x1").AsString() + "|" +
                          ds.FieldByName("description").AsString());
        }
        return out;
    }
};

TEST_F(RectangleStatement, JoinsEachRectangleWithItsPositionDescriptionForOneDevice) {
    // Device 8's map row has the same id_czesci and position as device 7's first one. The expected
    // result holds position 1 once, with "Knob", so only the asked device's map rows take part in
    // the join.
    folder.exec("insert into schematy_map (id_schematy, id_czesci, position, description) values "
                "(7, 1, '1', 'Knob'), (7, 2, '2', ''), (8, 1, '1', 'Other device')");
    folder.exec("insert into schematy_poz (id_schematy, id_czesci, position, nr_rys, x1, y1, x2, y2) values "
                "(7, 1, '1', 0, 5, 5, 9, 9), (7, 2, '2', 1, 6, 6, 9, 9), (7, 3, '3', 0, 1, 1, 2, 2), "
                "(8, 1, '1', 0, 7, 7, 9, 9)");
    // Sorting makes the check independent of the order the statement returns rows in.
    std::vector<std::string> rows = Read("7");
    std::sort(rows.begin(), rows.end());
    // Position 3 has no schematy_map row: the inner join leaves it out.
    EXPECT_EQ(rows, (std::vector<std::string>{"1|0|5|Knob", "2|1|6|"}));
    // A device with no rows at all gives an empty result, not an error.
    EXPECT_TRUE(Read("9").empty());
}

// 1500 rectangles are stored, so a result cut off at a thousand rows would fail the size check.
TEST_F(RectangleStatement, KeepsEveryRectangleBeyondTheThousandth) {
    folder.exec("insert into schematy_map (id_schematy, id_czesci, position, description) values (3, 1, '1', "
                "'Screw')");
    // All 1500 inserts run in one transaction through one prepared statement. The commit comes
    // before Read, so the rows are stored when the Dataset opens the database.
    Transaction tx(folder.db());
    Statement ins(folder.db(),
                  "insert into schematy_poz (id_schematy, id_czesci, position, nr_rys, x1, y1, x2, y2) "
                  "values (3, 1, '1', 0, ?, 0, ?, 5)");
    for (int i = 0; i < 1500; ++i)
        ins.run({SqlValue::integer(i * 10), SqlValue::integer(i * 10 + 5)});
    tx.commit();
    EXPECT_EQ(Read("3").size(), 1500u);
}
