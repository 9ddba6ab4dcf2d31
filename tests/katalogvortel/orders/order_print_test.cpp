// The printed order: the page layout in device pixels, and the pages that reach a printer.
#include "base/parametry.h"
#include "orders/order_print.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace {

// Same fixture as for the mail: TLUM is filled before each test, so the captions and column heads
// match the texts searched for below.
class OrderPrintTest : public ::testing::Test {
protected:
    void SetUp() override { FillTextTable(TLUM, 1); }
};

// Line i has code "C<i>", description "Part <i>", price 2.5 and quantity 1. The totals are count
// and count × 2.5: 3 lines give "3" and "7.5", 49 give "122.5" and 50 give "125". Those texts are
// what the tests search for.
OrderSheet orderWithLines(int count, QStringList purchaser = {"Service shop", "Phone 123"},
                          QStringList remarks = {}) {
    OrderSheet o;
    o.captions = OrderCaptions::FromTextTable(TLUM);
    o.number = "15";
    o.date = "2008-03-05";
    o.purchaserLines = std::move(purchaser);
    o.remarkLines = std::move(remarks);
    for (int i = 1; i <= count; ++i)
        o.lines.push_back(
            {QString::number(i), QString("C%1").arg(i), QString("Part %1").arg(i), "2.5", "1", "2.5"});
    o.totalQuantity = QString::number(count);
    o.totalValue = QString::number(count * 2.5);
    return o;
}

// Matches a rule only when both endpoints are equal and in the same order. A rule drawn from its
// end back to its start would not count.
bool hasLine(const PrintPage& page, QPoint from, QPoint to) {
    return std::any_of(page.lines.begin(), page.lines.end(),
                       [&](const PrintLine& l) { return l.from == from && l.to == to; });
}

// Page index and item of the first text equal to `text`; page -1 when there is none.
struct Found {
    int page = -1;
    PrintText item;
};

// Scans the pages in order and returns the first match. A text printed twice is found only where
// it first appears.
Found findText(const std::vector<PrintPage>& pages, const QString& text) {
    for (std::size_t p = 0; p < pages.size(); ++p)
        for (const PrintText& t : pages[p].texts)
            if (t.text == text)
                return {static_cast<int>(p), t};
    return {};
}

// Cases read as n / d. 4825/50 = 96.5 goes to the even 96, and 4875/50 = 97.5 goes to 98. 4826/50
// and 4874/50 lie off the half and go to the nearest value, 97. 25/50 = 0.5 gives 0 and 75/50 =
// 1.5 gives 2. 4801/2 = 2400.5 gives 2400, and 4803/2 = 2401.5 gives 2402.
TEST(OrderPrintGeometry, PrintUnitAndHalfRoundHalfToEven) {
    const struct {
        int n, d, expected;
    } cases[] = {
        {4800, 50, 96},  {4825, 50, 96},  {4875, 50, 98}, {4874, 50, 97}, {4826, 50, 97}, {4801, 2, 2400},
        {4803, 2, 2402}, {4800, 2, 2400}, {24, 50, 0},    {25, 50, 0},    {75, 50, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.n, c.d), c.expected) << c.n << "/" << c.d;
}

// For a page 4800 wide the unit is 4800 / 50 = 96 and rightHalf is 4800 / 2 = 2400. Columns start
// at 2, 4, 8, 26, 31 and 36 units, and each separator stands 12 pixels left of its column. The
// right border is the width less one unit (4704), and the page limit is the height less 200
// (6600).
TEST(OrderPrintGeometry, WorkedExampleColumns) {
    const OrderPrintGeometry g(4800, 6800, 0);
    EXPECT_EQ(g.unit, 96);
    EXPECT_EQ(g.rightHalf, 2400);
    const int starts[] = {192, 384, 768, 2496, 2976, 3456};
    for (int k = 1; k <= 6; ++k) {
        EXPECT_EQ(g.column(k), starts[k - 1]) << k;
        EXPECT_EQ(g.separator(k), starts[k - 1] - 12) << k;
    }
    EXPECT_EQ(g.rightBorder(), 4704);
    EXPECT_EQ(g.pageLimit(), 6600);

    // A left margin of 50 moves the columns (192 → 242) but not the right border.
    const OrderPrintGeometry shifted(4800, 6800, 50);
    EXPECT_EQ(shifted.column(1), 242);
    EXPECT_EQ(shifted.rightBorder(), 4704);
}

TEST_F(OrderPrintTest, WorkedExampleFirstPage) {
    const std::vector<PrintPage> pages = LayOutOrder(4800, 6800, 0, orderWithLines(3));
    ASSERT_EQ(pages.size(), 1u);
    const PrintPage& page = pages[0];

    // Date at the left in italics, title at the right half without a blank, purchaser block.
    const Found date = findText(pages, "2008-03-05");
    // The date stands at (unit, unit) = (96, 96).
    EXPECT_EQ(date.item.topLeft, QPoint(96, 96));
    EXPECT_TRUE(date.item.font.italic);
    EXPECT_FALSE(date.item.font.bold);
    EXPECT_EQ(date.item.font.pointSize, 10);
    // The title starts at rightHalf, 2400, on the same row as the date.
    const Found title = findText(pages, "ORDER15");
    EXPECT_EQ(title.item.topLeft, QPoint(2400, 96));
    EXPECT_TRUE(title.item.font.bold);
    EXPECT_FALSE(title.item.font.italic);
    const Found heading = findText(pages, "Purchaser name");
    // The purchaser heading is three units down (288). Its lines follow from five units (480), one
    // unit apart and indented 20 pixels more (x 116).
    EXPECT_EQ(heading.item.topLeft, QPoint(96, 288));
    EXPECT_TRUE(heading.item.font.bold);
    EXPECT_EQ(findText(pages, "Service shop").item.topLeft, QPoint(116, 480));
    EXPECT_EQ(findText(pages, "Phone 123").item.topLeft, QPoint(116, 576));
    EXPECT_FALSE(findText(pages, "Phone 123").item.font.bold);

    // Head row at y 672.
    const int starts[] = {192, 384, 768, 2496, 2976, 3456};
    const char* heads[] = {"Pos", "Code", "Description", "Price", "Quantity", "Value"};
    // A row's rule is drawn 288 (three units) below the row's y, and its texts 10 further down.
    // The head row at 672 gets its rule at 960 and its texts at 970. The row is one unit tall (960
    // to 1056), and the rule runs from the first separator, 180, to the right border, 4704.
    EXPECT_TRUE(hasLine(page, {180, 960}, {4704, 960}));
    EXPECT_TRUE(hasLine(page, {4704, 960}, {4704, 1056}));
    for (int k = 0; k < 6; ++k) {
        EXPECT_TRUE(hasLine(page, {starts[k] - 12, 960}, {starts[k] - 12, 1056})) << k;
        const Found head = findText(pages, heads[k]);
        EXPECT_EQ(head.item.topLeft, QPoint(starts[k], 970)) << heads[k];
        EXPECT_TRUE(head.item.font.bold);
        EXPECT_EQ(head.item.font.pointSize, 9);
    }

    // First order line at y 778, the next ones 106 further down.
    const QString line1[] = {"1", "C1", "Part 1", "2.5", "1", "2.5"};
    // Row 1 stands at 672 + 106 = 778, so its rule is at 1066 and its texts at 1076. Rows are 106
    // apart, one unit plus 10.
    EXPECT_TRUE(hasLine(page, {180, 1066}, {4704, 1066}));
    for (int k = 0; k < 6; ++k) {
        EXPECT_TRUE(hasLine(page, {starts[k] - 12, 1066}, {starts[k] - 12, 1162})) << k;
        EXPECT_TRUE(std::any_of(page.texts.begin(), page.texts.end(), [&](const PrintText& t) {
            return t.text == line1[k] && t.topLeft == QPoint(starts[k], 1076) && !t.font.bold &&
                   t.font.pointSize == 9;
        })) << k;
    }
    EXPECT_EQ(findText(pages, "C3").item.topLeft, QPoint(384, 1076 + 2 * 106));

    // Totals row (y 1096): full top rule, separators only before the two total columns.
    const int totalsTop = 672 + 4 * 106 + 288;
    EXPECT_TRUE(hasLine(page, {180, totalsTop}, {4704, totalsTop}));
    EXPECT_TRUE(hasLine(page, {2964, totalsTop}, {2964, totalsTop + 96}));
    EXPECT_TRUE(hasLine(page, {3444, totalsTop}, {3444, totalsTop + 96}));
    EXPECT_TRUE(hasLine(page, {4704, totalsTop}, {4704, totalsTop + 96}));
    // These x values are the separators of the first four columns. The totals row has no cells
    // there.
    for (int x : {180, 372, 756, 2484})
        EXPECT_FALSE(hasLine(page, {x, totalsTop}, {x, totalsTop + 96})) << x;
    // 7.5 is the value total, 3 × 2.5, placed in the value column at 3456.
    const Found total = findText(pages, "7.5");
    EXPECT_EQ(total.item.topLeft, QPoint(3456, totalsTop + 10));
    EXPECT_TRUE(total.item.font.bold);

    // Rule closing the totals, then the remarks heading, bold and underlined; nothing after it.
    EXPECT_TRUE(hasLine(page, {2964, totalsTop + 106}, {4704, totalsTop + 106}));
    // With no remark lines, the heading is the last text on the page. It stands two row steps
    // below the totals, at 1384 + 212 + 10.
    const PrintText& last = page.texts.back();
    EXPECT_EQ(last.text, "Remarks");
    EXPECT_EQ(last.topLeft, QPoint(192, totalsTop + 2 * 106 + 10));
    EXPECT_TRUE(last.font.bold);
    EXPECT_TRUE(last.font.underline);

    // The rule at the top of the page lies above date and title.
    EXPECT_TRUE(hasLine(page, {1, 6}, {4800, 6}));
}

TEST_F(OrderPrintTest, LeftMarginShiftsLeftPositionsButNotTitleOrRightBorder) {
    const std::vector<PrintPage> pages = LayOutOrder(4800, 6800, 40, orderWithLines(1, {}, {"Urgent"}));
    // Left-aligned items move by the margin of 40: date 96 → 136, heading 136, first column 192 →
    // 232, and first separator 180 → 220. Remark lines use the first column's x. The title keeps
    // rightHalf.
    EXPECT_EQ(findText(pages, "2008-03-05").item.topLeft, QPoint(136, 96));
    EXPECT_EQ(findText(pages, "ORDER15").item.topLeft, QPoint(2400, 96));
    EXPECT_EQ(findText(pages, "Purchaser name").item.topLeft, QPoint(136, 288));
    EXPECT_EQ(findText(pages, "Pos").item.topLeft.x(), 232);
    EXPECT_EQ(findText(pages, "Urgent").item.topLeft.x(), 232);
    // With no purchaser lines the head rule is at 768 in y, the same as without a margin.
    EXPECT_TRUE(hasLine(pages[0], {220, 768}, {4704, 768}));
}

TEST_F(OrderPrintTest, EmptyPurchaserPutsTheHeadRuleAtEightUnits) {
    // With no purchaser lines the head row takes the first line's place, 480, so its rule is at
    // 480 + 288 = 768 and the texts at 778.
    const std::vector<PrintPage> pages = LayOutOrder(4800, 6800, 0, orderWithLines(1, {}));
    EXPECT_TRUE(hasLine(pages[0], {180, 768}, {4704, 768}));
    EXPECT_EQ(findText(pages, "Pos").item.topLeft, QPoint(192, 778));
}

TEST_F(OrderPrintTest, LongOrderContinuesAtTheTopWithoutTitleOrHead) {
    // Line n stands at y = 672 + 106 n and reaches down to y + 384; line 53 would pass 6600.
    const std::vector<PrintPage> pages = LayOutOrder(4800, 6800, 0, orderWithLines(130));
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(findText(pages, "C52").page, 0);
    // 52 × 106 = 5512, so C52's row is at 6184, its text at 6482, and its bottom at 6568.
    EXPECT_EQ(findText(pages, "C52").item.topLeft.y(), 672 + 52 * 106 + 298);
    const Found first2 = findText(pages, "C53");
    EXPECT_EQ(first2.page, 1);
    // On a following page rows start at 106, one row step from the top. The first row's rule is at
    // 394 and its texts at 404.
    EXPECT_EQ(first2.item.topLeft.y(), 106 + 298);
    EXPECT_TRUE(hasLine(pages[1], {180, 394}, {4704, 394}));
    // From y 106, rows up to y 6148 fit: 58 lines on the second page.
    EXPECT_EQ(findText(pages, "C110").page, 1);
    // Row k of page two (counted from 0) stands at 106 + 106 k. k = 57 gives 6148, bottom 6532. k
    // = 58 would give 6254, bottom 6638, past 6600.
    EXPECT_EQ(findText(pages, "C110").item.topLeft.y(), 106 + 57 * 106 + 298);
    EXPECT_EQ(findText(pages, "C111").page, 2);
    EXPECT_EQ(findText(pages, "C111").item.topLeft.y(), 404);
    // Pages after the first repeat neither the title nor the date nor the column heads.
    for (std::size_t p = 1; p < pages.size(); ++p)
        for (const PrintText& t : pages[p].texts)
            EXPECT_TRUE(t.text != "ORDER15" && t.text != "Pos" && t.text != "2008-03-05")
                << t.text.toStdString();
}

// Nothing of any order is drawn below the page limit, whatever its length.
TEST_F(OrderPrintTest, EveryItemStaysAboveThePageLimit) {
    const QStringList remarks = {"Urgent", "Call first", "Third", "Fourth"};
    // Counts from 0 to 130 put the page break at every possible point, including inside the totals
    // block and the four remarks. Each check is also made for the pages that follow a break.
    for (int count = 0; count <= 130; ++count) {
        const std::vector<PrintPage> pages =
            LayOutOrder(4800, 6800, 0, orderWithLines(count, {"Service shop", "Phone 123"}, remarks));
        for (const PrintPage& page : pages) {
            for (const PrintLine& l : page.lines)
                EXPECT_LE(std::max(l.from.y(), l.to.y()), 6600) << count;
            for (const PrintText& t : page.texts)
                EXPECT_LE(t.topLeft.y() + 96 - 10, 6600) << count << " " << t.text.toStdString();
        }
        // Every line and remark is printed once.
        for (int i = 1; i <= count; ++i)
            EXPECT_NE(findText(pages, QString("C%1").arg(i)).page, -1) << i;
        for (const QString& r : remarks)
            EXPECT_NE(findText(pages, r).page, -1);
    }
}

// A long purchaser text breaks the page like the other rows: the table head never lands below it.
TEST_F(OrderPrintTest, PurchaserLinesBreakThePageAndTheHeadFollowsThem) {
    // Purchaser counts from 0 to 80 move the head row and every line after it across the break.
    // The limit checks are the same as for order lines.
    for (int count = 0; count <= 80; ++count) {
        QStringList purchaser;
        for (int i = 0; i < count; ++i)
            purchaser << QString("Purchaser %1").arg(i);
        const std::vector<PrintPage> pages =
            LayOutOrder(4800, 6800, 0, orderWithLines(3, purchaser, {"Urgent"}));
        for (const PrintPage& page : pages) {
            for (const PrintLine& l : page.lines)
                EXPECT_LE(std::max(l.from.y(), l.to.y()), 6600) << count;
            for (const PrintText& t : page.texts)
                EXPECT_LE(t.topLeft.y() + 96 - 10, 6600) << count << " " << t.text.toStdString();
        }
        for (const QString& line : purchaser)
            EXPECT_NE(findText(pages, line).page, -1) << line.toStdString();
    }

    // 70 lines: 5u + 96 i fits up to i = 62; line 63 opens page 2 at u + 10, the head follows line 69.
    QStringList purchaser;
    for (int i = 0; i < 70; ++i)
        purchaser << QString("Purchaser %1").arg(i);
    const std::vector<PrintPage> pages = LayOutOrder(4800, 6800, 0, orderWithLines(1, purchaser));
    EXPECT_EQ(findText(pages, "Purchaser 62").page, 0);
    EXPECT_EQ(findText(pages, "Purchaser 62").item.topLeft, QPoint(116, 480 + 62 * 96));
    EXPECT_EQ(findText(pages, "Purchaser 63").page, 1);
    // A continued purchaser block starts at 106 on the next page, at the same x of 116.
    EXPECT_EQ(findText(pages, "Purchaser 63").item.topLeft, QPoint(116, 106));
    EXPECT_EQ(findText(pages, "Purchaser 69").item.topLeft, QPoint(116, 106 + 6 * 96));
    const Found head = findText(pages, "Pos");
    EXPECT_EQ(head.page, 1);
    // The head row follows the last purchaser line by one line step: 682 + 96 = 778. The head
    // texts are at 778 + 298 = 1076.
    EXPECT_EQ(head.item.topLeft, QPoint(192, 106 + 7 * 96 + 298));
}

TEST_F(OrderPrintTest, TotalsRuleAndRemarksHeadingStayTogether) {
    // 49 lines: the last at y 5866; totals at 5972, rule at 6078, heading at 6184, ending at 6568.
    std::vector<PrintPage> pages = LayOutOrder(4800, 6800, 0, orderWithLines(49));
    ASSERT_EQ(pages.size(), 1u);
    // Each row's texts are drawn 298 below its y and its rules 288 below. The totals text is at
    // 5972 + 298, and the closing rule at 6078 + 288.
    EXPECT_EQ(findText(pages, "122.5").item.topLeft, QPoint(3456, 5972 + 298));
    EXPECT_TRUE(hasLine(pages[0], {2964, 6078 + 288}, {4704, 6078 + 288}));
    EXPECT_EQ(findText(pages, "Remarks").item.topLeft, QPoint(192, 6184 + 298));

    // 50 lines: the three rows would end at 6674, so they open the next page together.
    pages = LayOutOrder(4800, 6800, 0,
                        orderWithLines(50, {"Service shop", "Phone 123"}, {"Urgent", "Call first"}));
    // With 50 lines the last line still fits (5972, bottom 6356). The totals, the closing rule and
    // the heading move to page two as one block.
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(findText(pages, "C50").page, 0);
    const Found total = findText(pages, "125");
    EXPECT_EQ(total.page, 1);
    // On page two the block starts at 106: totals 106, rule 212, heading 318, then the remark rows
    // at 424 and 530, one row step apart.
    EXPECT_EQ(total.item.topLeft, QPoint(3456, 106 + 298));
    EXPECT_TRUE(hasLine(pages[1], {180, 394}, {4704, 394}));
    EXPECT_TRUE(hasLine(pages[1], {2964, 212 + 288}, {4704, 212 + 288}));
    EXPECT_EQ(findText(pages, "Remarks").page, 1);
    EXPECT_EQ(findText(pages, "Remarks").item.topLeft, QPoint(192, 318 + 298));
    const Found remark = findText(pages, "Urgent");
    EXPECT_EQ(remark.page, 1);
    EXPECT_EQ(remark.item.topLeft, QPoint(192, 424 + 298));
    // Remark lines are plain text, unlike their bold, underlined heading.
    EXPECT_FALSE(remark.item.font.bold);
    EXPECT_FALSE(remark.item.font.underline);
    EXPECT_EQ(findText(pages, "Call first").item.topLeft, QPoint(192, 530 + 298));
}

TEST_F(OrderPrintTest, RemarkLinesBreakThePageLikeOrderLines) {
    // 45 lines: the heading at y 5760; remark r at 5760 + 106 r, which fits up to y 6216.
    QStringList remarks;
    for (int r = 1; r <= 6; ++r)
        remarks << QString("Remark %1").arg(r);
    const std::vector<PrintPage> pages =
        LayOutOrder(4800, 6800, 0, orderWithLines(45, {"Service shop", "Phone 123"}, remarks));
    ASSERT_EQ(pages.size(), 2u);
    // The heading stays on page one with the remarks that fit, and remarks break one by one.
    // Remark 4 at 6184 fits, while remark 5 at 6290 would end at 6674 and opens page two at 106.
    EXPECT_EQ(findText(pages, "Remark 4").page, 0);
    EXPECT_EQ(findText(pages, "Remark 4").item.topLeft.y(), 5760 + 4 * 106 + 298);
    EXPECT_EQ(findText(pages, "Remark 5").page, 1);
    EXPECT_EQ(findText(pages, "Remark 5").item.topLeft, QPoint(192, 106 + 298));
    EXPECT_EQ(findText(pages, "Remark 6").item.topLeft.y(), 212 + 298);
}

// Counts the "/Type /Page" entries in the raw PDF, and the lookahead skips "/Type /Pages" of the
// page tree. Latin-1 maps each byte to one character, so the binary streams do not stop the
// search.
int pdfPageCount(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QString pdf = QString::fromLatin1(file.readAll());
    return static_cast<int>(pdf.count(QRegularExpression("/Type\\s*/Page(?!s)")));
}

// Fixes the device at 600 dpi on A4 portrait with 10 mm margins. The printable area is then the
// 4492 × 6551 pixels checked below.
void setUpPdf(QPrinter& printer, const QString& path) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setResolution(600);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
}

TEST_F(OrderPrintTest, LongOrderPrintsTheExpectedNumberOfPdfPages) {
    QTemporaryDir dir;
    const QString path = dir.filePath("order.pdf");
    QPrinter printer(QPrinter::HighResolution);
    setUpPdf(printer, path);
    // A4 less 10 mm on each side at 600 dpi: u 90, rows 100 apart, page limit 6351.
    ASSERT_EQ(printer.width(), 4492);
    ASSERT_EQ(printer.height(), 6551);

    const OrderSheet order = orderWithLines(150, {"Service shop", "Phone 123"}, {"Urgent"});
    PrintOrder(printer, order);
    // Line n at 630 + 100 n, drawn down to y + 360: 53 on the first page, 59 from y 100, the last 38.
    EXPECT_EQ(pdfPageCount(path), 3);
    // The layout for the same printable size with kOrderLeftMargin must agree with the PDF: C1 to
    // C53 on page one, C54 to C112 on page two, and the last 38 on page three.
    const std::vector<PrintPage> pages = LayOutOrder(4492, 6551, kOrderLeftMargin, order);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(findText(pages, "C53").page, 0);
    EXPECT_EQ(findText(pages, "C54").page, 1);
    EXPECT_EQ(findText(pages, "C112").page, 1);
    EXPECT_EQ(findText(pages, "C113").page, 2);

    // With 50 lines the totals still fit on the first page, with 51 they open a second one.
    const QString shortPath = dir.filePath("short.pdf");
    QPrinter shortPrinter(QPrinter::HighResolution);
    setUpPdf(shortPrinter, shortPath);
    PrintOrder(shortPrinter, orderWithLines(50));
    EXPECT_EQ(pdfPageCount(shortPath), 1);
    QPrinter longerPrinter(QPrinter::HighResolution);
    // The second printer writes to the same file, so the count reads the new output.
    setUpPdf(longerPrinter, shortPath);
    PrintOrder(longerPrinter, orderWithLines(51));
    EXPECT_EQ(pdfPageCount(shortPath), 2);
}

TEST_F(OrderPrintTest, ScreenResolutionPrinterPrintsAtPrinterResolution) {
    QTemporaryDir dir;
    // The printer starts at screen resolution. After PrintOrder it reports 600 dpi, so the layout
    // was made at printer resolution.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("order.pdf"));
    PrintOrder(printer, orderWithLines(2));
    EXPECT_EQ(printer.resolution(), 600);
    EXPECT_EQ(pdfPageCount(dir.filePath("order.pdf")), 1);
}

TEST_F(OrderPrintTest, PrinterThatCannotStartIsAnError) {
    QPrinter printer(QPrinter::HighResolution);
    // A path under a folder that does not exist keeps the printer from starting. PrintOrder must
    // throw runtime_error rather than return.
    setUpPdf(printer, "/nonexistent-folder/sub/order.pdf");
    EXPECT_THROW(PrintOrder(printer, orderWithLines(2)), std::runtime_error);
}

} // namespace
