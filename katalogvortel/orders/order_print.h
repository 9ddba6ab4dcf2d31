#pragma once
// The printed order: the open order drawn directly on the printer's pages as a table, without a
// report template.
//
// LayOutOrder computes every text and line of every page in device pixels from the printable
// area's size, so the drawing can be checked without a printer; PaintOrderPages puts such a list
// on a printer; PrintOrder does both for the printer the user chose.
#include "orders/order_mail.h"

#include <QPoint>
#include <QString>

#include <functional>
#include <vector>

class QPagedPaintDevice;
class QPrinter;
class QWidget;

// The font of a text. An empty family is the printer's default typeface.
struct PrintFont {
    QString family;
    int pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    // The printer's default typeface in these styles.
    static PrintFont Regular(int pointSize) { return {QString(), pointSize, false, false, false}; }
    static PrintFont Bold(int pointSize) { return {QString(), pointSize, true, false, false}; }
    static PrintFont Italic(int pointSize) { return {QString(), pointSize, false, true, false}; }
    static PrintFont BoldUnderlined(int pointSize) { return {QString(), pointSize, true, false, true}; }
};

// A text whose top left corner stands at topLeft.
struct PrintText {
    QPoint topLeft;
    QString text;
    PrintFont font;
};

struct PrintLine {
    QPoint from;
    QPoint to;
};

struct PrintPage {
    std::vector<PrintText> texts;
    std::vector<PrintLine> lines;
};

// Left margin added to the left-aligned positions of the printed order. Zero: the printable
// area's origin already lies inside the printer's own margin, so the date, the purchaser data and
// the table start one print unit from its left edge, as the right border stands one unit from its
// right edge, and the table keeps the full width of the page.
inline constexpr int kOrderLeftMargin = 0;

// Height above which the rule at the top of the first page is drawn, less 6 pixels: the rule lies
// at y = 6, above the date and the title.
inline constexpr int kOrderTopRuleStart = 0;

// Geometry of the printed order on a printable area of `width` by `height` device pixels.
struct OrderPrintGeometry {
    OrderPrintGeometry(int width, int height, int leftMargin);

    int width;
    int height;
    int leftMargin;
    int unit;      // print unit: width / 50, rounded half to even
    int rightHalf; // where the right half begins: width / 2, rounded half to even

    int x0() const { return leftMargin + unit; }
    int column(int k) const;    // x of column k = 1..6
    int separator(int k) const; // x of the vertical line before column k
    int rightBorder() const { return width - unit; }
    int rowAdvance() const { return unit + 10; }
    int pageLimit() const { return height - 200; }
};

// n / d rounded to the nearest whole number, an exact half to the even neighbour (n >= 0, d > 0).
int RoundHalfEven(int n, int d);

// Every page of the printed order on a printable area of `width` by `height` device pixels, the
// origin at the printable area's top left corner. A table row at height y is drawn from
// y + 3 * unit down to y + 4 * unit; an order line or remark line that would reach below
// height - 200 starts a new page, where it stands at y = unit + 10 (nothing is repeated there). The
// totals row, the rule under it and the remarks heading are kept together on one page. Purchaser
// lines take the same check: a purchaser line (one unit high) that would reach below height - 200
// starts a new page at unit + 10, and so does the table head.
std::vector<PrintPage> LayOutOrder(int width, int height, int leftMargin, const OrderSheet& order);

// Draws the pages on the printer (or PDF writer): begins the print document, starts a new page
// between pages and ends the document. Texts use the device's default typeface; rules are drawn a
// quarter of a point thick (resolution / 300 pixels, at least one). Throws OrderError when the
// printer refuses to begin, to start a page or to finish the document.
void PaintOrderPages(QPagedPaintDevice& printer, const std::vector<PrintPage>& pages);

// Puts laid-out pages on the printer (PaintOrderPages unless replaced).
using OrderPagePainter = std::function<void(QPrinter& printer, const std::vector<PrintPage>& pages)>;

// Lowest printer resolution (dpi) the layout is drawn at.
inline constexpr int kOrderMinimumResolution = 300;

// Prints the order on the chosen printer: begins the document, lays the order out on the printable
// area the printer reports (left margin kOrderLeftMargin) and paints it. A printer below
// kOrderMinimumResolution (a QPrinter made in ScreenResolution mode) is set to 600 dpi first; make
// the printer with QPrinter::HighResolution to print at the printer's own resolution. The pages go
// through `painter` (PaintOrderPages when empty). A printer that prints to a PDF file gets the whole
// document written and checked (a full disk included). Throws OrderError when printing fails.
void PrintOrder(QPrinter& printer, const OrderSheet& order, const OrderPagePainter& painter = {});

// Lets the user choose and set up the printer; true when the dialog was accepted.
using PrintDialogRunner = std::function<bool(QPrinter& printer, QWidget* parent)>;

// Runs the print dialog through `runner` (the system print dialog, modal over `parent`, when empty).
bool RunPrintDialog(QPrinter& printer, QWidget* parent, const PrintDialogRunner& runner = {});
