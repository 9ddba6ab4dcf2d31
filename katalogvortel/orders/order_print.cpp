#include "orders/order_print.h"

#include "base/message_texts.h"
#include "orders/order_error.h"

#include <QBuffer>
#include <QDialog>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <optional>

namespace {

// Column starts in print units from x0, columns 1 to 6.
constexpr std::array<int, 6> kColumnUnits = {1, 3, 7, 25, 30, 35};

// The order being laid out: the pages so far, the current font and the running row height.
class OrderPager {
public:
    explicit OrderPager(const OrderPrintGeometry& g) : g_(g) { pages_.emplace_back(); }

    const OrderPrintGeometry& g() const { return g_; }
    PrintFont font;
    int y = 0;

    void text(int x, int top, const QString& s) { page().texts.push_back({QPoint(x, top), s, font}); }
    void line(int x1, int y1, int x2, int y2) { page().lines.push_back({QPoint(x1, y1), QPoint(x2, y2)}); }

    // A table row at the current y; cells[k - 1] empty leaves column k (and its separator) out.
    void row(const std::array<std::optional<QString>, 6>& cells) {
        const int top = y + 3 * g_.unit;
        const int bottom = y + 4 * g_.unit;
        line(g_.separator(1), top, g_.rightBorder(), top);
        for (int k = 1; k <= 6; ++k) {
            if (!cells[k - 1])
                continue;
            line(g_.separator(k), top, g_.separator(k), bottom);
            text(g_.column(k), top + 10, *cells[k - 1]);
        }
        line(g_.rightBorder(), top, g_.rightBorder(), bottom);
    }

    // Moves to the next row. A row is drawn from y + 3u down to y + 4u; with pageCheck, a row that
    // would reach below the page limit goes to the top of a new page instead.
    void advance(bool pageCheck) {
        y += g_.rowAdvance();
        if (pageCheck && !fits(y, 1))
            newPage();
    }

    // Whether `rows` rows starting at row height `top` end above the page limit.
    bool fits(int top, int rows) const {
        return top + (rows - 1) * g_.rowAdvance() + 4 * g_.unit <= g_.pageLimit();
    }

    // Starts a new page whose first row stands at unit + 10.
    void newPage() {
        pages_.emplace_back();
        y = g_.unit + 10;
    }

    std::vector<PrintPage> take() { return std::move(pages_); }

private:
    PrintPage& page() { return pages_.back(); }

    OrderPrintGeometry g_;
    std::vector<PrintPage> pages_;
};

void setFont(QPainter& painter, const QFont& base, const PrintFont& f) {
    QFont font = base;
    if (!f.family.isEmpty())
        font.setFamily(f.family);
    font.setPointSize(f.pointSize);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    painter.setFont(font);
}

} // namespace

int RoundHalfEven(int n, int d) {
    const int q = n / d;
    const int twice = 2 * (n % d);
    if (twice > d || (twice == d && q % 2 != 0))
        return q + 1;
    return q;
}

OrderPrintGeometry::OrderPrintGeometry(int width, int height, int leftMargin)
    : width(width), height(height), leftMargin(leftMargin), unit(RoundHalfEven(width, 50)),
      rightHalf(RoundHalfEven(width, 2)) {}

int OrderPrintGeometry::column(int k) const {
    return x0() + kColumnUnits.at(static_cast<std::size_t>(k - 1)) * unit;
}

int OrderPrintGeometry::separator(int k) const {
    return column(k) - 12;
}

std::vector<PrintPage> LayOutOrder(int width, int height, int leftMargin, const OrderSheet& order) {
    const OrderPrintGeometry g(width, height, leftMargin);
    OrderPager p(g);
    const int unit = g.unit;
    const OrderCaptions& c = order.captions;

    p.line(1, kOrderTopRuleStart + 6, g.width, kOrderTopRuleStart + 6);

    // Date, title, purchaser data.
    p.font = PrintFont::Italic(10);
    p.text(g.leftMargin + unit, unit, order.date);
    p.font = PrintFont::Bold(10);
    p.text(g.rightHalf, unit, c.order + order.number);
    p.text(g.leftMargin + unit, 3 * unit, c.purchaser);
    p.font.bold = false;
    // Purchaser lines one unit apart from 5u; the table head one step below the last of them.
    p.y = 4 * unit;
    for (const QString& line : order.purchaserLines) {
        p.y += unit;
        if (p.y + unit > g.pageLimit())
            p.newPage();
        p.text(g.leftMargin + unit + 20, p.y, line);
    }
    p.y += unit;

    // Table head and the order's lines.
    if (!p.fits(p.y, 1))
        p.newPage();
    p.font = PrintFont::Bold(9);
    p.row({c.pos, c.code, c.partDescription, c.price, c.quantityColumn, c.valueColumn});
    p.font.bold = false;
    for (const OrderSheetLine& line : order.lines) {
        p.advance(true);
        p.font = PrintFont::Regular(9);
        p.row({line.poz, line.code, line.nazwa, line.cena, line.ilosc, line.wartosc});
    }

    // Totals, the rule closing them and the remarks heading stay together: when the three rows do not
    // fit below the last line, they start the next page.
    if (p.fits(p.y + g.rowAdvance(), 3))
        p.advance(false);
    else
        p.newPage();
    p.font = PrintFont::Bold(9);
    p.row({std::nullopt, std::nullopt, std::nullopt, std::nullopt, order.totalQuantity, order.totalValue});
    p.advance(false);
    p.line(g.separator(5), p.y + 3 * unit, g.rightBorder(), p.y + 3 * unit);
    p.advance(false);
    p.font = PrintFont::BoldUnderlined(9);
    p.text(g.leftMargin + 2 * unit, p.y + 3 * unit + 10, c.remarks);

    // Remarks.
    for (const QString& remark : order.remarkLines) {
        p.advance(true);
        p.font = PrintFont::Regular(9);
        p.text(g.leftMargin + 2 * unit, p.y + 3 * unit + 10, remark);
    }
    return p.take();
}

void PaintOrderPages(QPagedPaintDevice& printer, const std::vector<PrintPage>& pages) {
    QPainter painter;
    if (!painter.begin(&printer))
        throw OrderError(texts::PrinterCannotStartDocument());
    const QFont base = painter.font();
    // Rules about a quarter of a point thick (one pixel up to 300 dpi), so that they stay visible
    // on printers of high resolution.
    painter.setPen(QPen(Qt::black, std::max(1, printer.logicalDpiX() / 300), Qt::SolidLine, Qt::FlatCap));
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0 && !printer.newPage()) {
            painter.end();
            throw OrderError(texts::PrinterCannotStartPage());
        }
        for (const PrintLine& line : pages[i].lines)
            painter.drawLine(line.from, line.to);
        for (const PrintText& text : pages[i].texts) {
            if (text.text.isEmpty())
                continue;
            setFont(painter, base, text.font);
            const QFontMetricsF metrics(painter.font(), &printer);
            painter.drawText(QPointF(text.topLeft.x(), text.topLeft.y() + metrics.ascent()), text.text);
        }
    }
    if (!painter.end())
        throw OrderError(texts::PrinterCannotFinishDocument());
}

namespace {

std::vector<PrintPage> LayOutOn(const QPaintDevice& device, const OrderSheet& order) {
    return LayOutOrder(device.width(), device.height(), kOrderLeftMargin, order);
}

// A print to a PDF file: the document is made in memory and then saved whole (under a fresh name,
// renamed over the file at the end), so that a file that cannot be written in full is reported and
// no part of it is left behind.
void PrintToPdfFile(QPrinter& printer, const OrderSheet& order) {
    QBuffer document;
    document.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&document);
        writer.setResolution(printer.resolution());
        writer.setPageLayout(printer.pageLayout());
        writer.setTitle(printer.docName());
        writer.setCreator(printer.creator());
        PaintOrderPages(writer, LayOutOn(writer, order));
    }
    const QString path = printer.outputFileName();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(document.data()) != document.data().size() ||
        !file.commit())
        throw OrderError(texts::PrintFileNotWritten(path, file.errorString()));
}

} // namespace

void PrintOrder(QPrinter& printer, const OrderSheet& order, const OrderPagePainter& painter) {
    // The layout works in the printer's own pixels (its fixed offsets of 10, 12, 20 and 200 pixels
    // assume a printer's resolution); a printer set up at screen resolution prints at 600 dpi.
    if (printer.resolution() < kOrderMinimumResolution)
        printer.setResolution(600);
    if (painter)
        painter(printer, LayOutOn(printer, order));
    else if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        PrintToPdfFile(printer, order);
    else
        PaintOrderPages(printer, LayOutOn(printer, order));
}

bool RunPrintDialog(QPrinter& printer, QWidget* parent, const PrintDialogRunner& runner) {
    if (runner)
        return runner(printer, parent);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}
