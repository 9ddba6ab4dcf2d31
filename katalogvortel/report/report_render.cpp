/*
 * Paints prepared pages with QPainter onto a widget, into a PDF or on a printer. PaintReportPage
 * maps the page's units onto the target and hands each item to the painter for its kind. A memo
 * gets fill, frame and its visible lines; a picture gets fill, the clipped image and frame; a line
 * gets one edge. Memo text is drawn with a font kTextScale times as large on a painter scaled down
 * by the same factor, matching the font that wrapping measured with. The PDF and printer paths set
 * each page's paper before starting that page, then paint it over the whole sheet.
 */
#include "report/report_render.h"

#include "base/message_texts.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace {

// Double has no Qt style, so it falls to solid here; drawEdge draws it as two lines.
Qt::PenStyle qtStyle(PenStyle s) {
    switch (s) {
    case PenStyle::Dash:
        return Qt::DashLine;
    case PenStyle::Dot:
        return Qt::DotLine;
    case PenStyle::DashDot:
        return Qt::DashDotLine;
    case PenStyle::DashDotDot:
        return Qt::DashDotDotLine;
    default:
        return Qt::SolidLine;
    }
}

// The pen is at least half a unit wide, so a frame of width 0 still shows. Square caps let
// adjoining edges close their corners.
QPen framePen(const ReportObject& o) {
    QPen pen(o.frameColor);
    pen.setWidthF(std::max(0.5, o.frameWidth));
    pen.setStyle(qtStyle(o.frameStyle));
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

// A double edge becomes two lines, frameWidth either side of it: with width 1, a top edge at y 50
// gives lines at 49 and 51.
void drawEdge(QPainter& p, const ReportObject& o, QLineF line, bool horizontal) {
    if (o.frameStyle != PenStyle::Double) {
        p.drawLine(line);
        return;
    }
    const double d = o.frameWidth;
    const QPointF shift = horizontal ? QPointF(0, d) : QPointF(d, 0);
    p.drawLine(line.translated(-shift));
    p.drawLine(line.translated(shift));
}

// Nothing is drawn when no side is set or the colour is invalid.
void drawFrame(QPainter& p, const ReportObject& o) {
    if (!o.frameSides || !o.frameColor.isValid())
        return;
    p.setPen(framePen(o));
    const QRectF r(o.rect.left(), o.rect.top(), o.rect.width(), o.rect.height());
    if (o.frameSides & kFrameLeft)
        drawEdge(p, o, QLineF(r.topLeft(), r.bottomLeft()), false);
    if (o.frameSides & kFrameRight)
        drawEdge(p, o, QLineF(r.topRight(), r.bottomRight()), false);
    if (o.frameSides & kFrameTop)
        drawEdge(p, o, QLineF(r.topLeft(), r.topRight()), true);
    if (o.frameSides & kFrameBottom)
        drawEdge(p, o, QLineF(r.bottomLeft(), r.bottomRight()), true);
}

void fillBox(QPainter& p, const ReportObject& o) {
    if (o.fill.isValid())
        p.fillRect(QRectF(o.rect.left(), o.rect.top(), o.rect.width(), o.rect.height()), o.fill);
}

// The range [first, last) of lines, stacked `pitch` apart from `start`, that reach into [from, to).
std::pair<qsizetype, qsizetype> linesWithin(qsizetype count, double start, double pitch, double from,
                                            double to) {
    const double a = std::floor((from - start) / pitch), b = std::ceil((to - start) / pitch);
    const auto clamp = [count](double v) { return qsizetype(std::clamp(v, 0.0, double(count))); };
    return {clamp(a), clamp(b)};
}

// `page` is the sheet in units: lines outside it or outside the box are not drawn at all.
void paintMemo(QPainter& p, const ReportObject& o, const QRectF& page) {
    // Fill and frame are drawn even for a memo with no lines.
    fillBox(p, o);
    drawFrame(p, o);
    if (o.memo.isEmpty())
        return;
    const MemoMetrics m = MemoMetricsOf(o);
    const QRectF box(o.rect.left(), o.rect.top(), o.rect.width(), o.rect.height());
    const QRectF visible = box.intersected(page);
    if (visible.isEmpty())
        return;
    const double block = o.memo.size() * m.pitch;
    double y = box.top() + m.vInset;
    // Top and bottom layouts keep the vertical inset; centring ignores it and centres the whole
    // block of lines in the box.
    if (o.layout == VLayout::Center)
        y = box.top() + (box.height() - block) / 2;
    else if (o.layout == VLayout::Bottom)
        y = box.bottom() - m.vInset - block;
    const double lineWidth = MemoLineWidth(o);
    const auto [first, last] = linesWithin(o.memo.size(), y, m.pitch, visible.top(), visible.bottom());
    // Wrapped lines are as wide as the box at most; when every line drawn also lies wholly inside
    // the box, nothing needs clipping (a clip costs the PDF a state of its own for every memo).
    const bool fitsBox = o.angle != 90 && (o.flags & kMemoWordWrap) && lineWidth > 1 &&
                         y + double(first) * m.pitch >= box.top() &&
                         y + double(last) * m.pitch <= box.bottom();
    p.save();
    // IntersectClip keeps any clip already set on the painter.
    if (!fitsBox)
        p.setClipRect(box, Qt::IntersectClip);
    p.setFont(ReportQFont(o.font, p.device()->logicalDpiY()));
    p.setPen(o.font.color.isValid() ? o.font.color : QColor(Qt::black));
    // Drawn at kTextScale times the size on a painter scaled down as much: the font then has exactly
    // the size that the lines were measured with. Each line sits on its baseline, centred in its pitch.
    const QFontMetricsF fm = p.fontMetrics();
    // Example: pitch 15 is 150 scaled; with ascent 110 and descent 30, the baseline sits (150 -
    // 140) / 2 + 110 = 115 below the line's top.
    const double baseline = (m.pitch * kTextScale - (fm.ascent() + fm.descent())) / 2 + fm.ascent();
    const auto draw = [&](double x, double top, const QString& line) {
        double left = x * kTextScale;
        // Alignment uses the room left in the memo's line width, not in the box: right-aligned
        // lines take all of it, centred lines half.
        if (o.align != HAlign::Left) {
            const double room = lineWidth * kTextScale - fm.horizontalAdvance(line);
            left += o.align == HAlign::Right ? room : room / 2;
        }
        p.drawText(QPointF(left, top * kTextScale + baseline), line);
    };
    if (o.angle == 90) {
        // Rotated counter-clockwise: lines run bottom to top, stacked from the left.
        const auto [from, to] =
            linesWithin(o.memo.size(), box.left() + m.vInset, m.pitch, visible.left(), visible.right());
        // After moving to the bottom-left corner and turning -90 degrees, x runs up the box and y
        // to the right. Line i then starts hInset up and lies vInset + i * pitch from the left
        // edge.
        p.translate(box.left(), box.bottom());
        p.rotate(-90);
        p.scale(1 / kTextScale, 1 / kTextScale);
        for (qsizetype i = from; i < to; ++i)
            draw(m.hInset, m.vInset + double(i) * m.pitch, o.memo[i]);
        // The painter is restored before returning, so the rotation and clip do not reach later
        // items.
        p.restore();
        return;
    }
    p.scale(1 / kTextScale, 1 / kTextScale);
    for (qsizetype i = first; i < last; ++i)
        draw(box.left() + m.hInset, y + double(i) * m.pitch, o.memo[i]);
    p.restore();
}

void paintPicture(QPainter& p, const ReportObject& o) {
    fillBox(p, o);
    // A null image or a box with no area gets fill and frame only. The frame is drawn after the
    // image, so the image never covers it.
    if (!o.picture.isNull() && o.rect.width() > 0 && o.rect.height() > 0) {
        const QRectF box(o.rect.left(), o.rect.top(), o.rect.width(), o.rect.height());
        p.save();
        p.setClipRect(box, Qt::IntersectClip);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(PictureRect(box, o.picture.size(), o.flags), o.picture);
        p.restore();
    }
    drawFrame(p, o);
}

void paintLine(QPainter& p, const ReportObject& o) {
    if (!o.frameColor.isValid())
        return;
    p.setPen(framePen(o));
    const QRectF r(o.rect.left(), o.rect.top(), o.rect.width(), o.rect.height());
    // A rectangle wider than high becomes a horizontal line along its top. Anything else, equal
    // sides included, becomes a vertical line along its left edge.
    const bool horizontal = o.rect.width() > o.rect.height();
    drawEdge(p, o, horizontal ? QLineF(r.topLeft(), r.topRight()) : QLineF(r.topLeft(), r.bottomLeft()),
             horizontal);
}

} // namespace

// Without stretching, the image keeps its own size. With stretching and kept aspect, the smaller
// ratio applies: a 200×100 box and a 400×100 image give k = 0.5, so 200×50. Other stretching, or
// an empty image, fills the box. Centring puts the image's middle on the box's; otherwise it
// starts at the top-left.
QRectF PictureRect(const QRectF& box, const QSizeF& image, int flags) {
    QSizeF size = image;
    if (flags & kPictureStretched) {
        if ((flags & kPictureKeepAspect) && image.width() > 0 && image.height() > 0) {
            const double k = std::min(box.width() / image.width(), box.height() / image.height());
            size = image * k;
        } else {
            size = box.size();
        }
    }
    QPointF at = box.topLeft();
    if (flags & kPictureCentered)
        at = box.center() - QPointF(size.width() / 2, size.height() / 2);
    return QRectF(at, size);
}

void PaintReportPage(QPainter& painter, const PreparedPage& page, const QRectF& target) {
    painter.save();
    painter.translate(target.topLeft());
    // Across and down are scaled separately, so the page fills the target even when its shape
    // differs.
    painter.scale(target.width() / page.widthUnits, target.height() / page.heightUnits);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Items are painted in list order, later ones over earlier ones; kinds other than memo,
    // picture and line are skipped.
    for (const PreparedItem& it : page.items) {
        switch (it.object.kind) {
        case ObjectKind::Memo:
            paintMemo(painter, it.object, QRectF(0, 0, page.widthUnits, page.heightUnits));
            break;
        case ObjectKind::Picture:
            paintPicture(painter, it.object);
            break;
        case ObjectKind::Line:
            paintLine(painter, it.object);
            break;
        default:
            break;
        }
    }
    painter.restore();
}

void WriteReportPdf(const PreparedReport& report, const QString& fileName) {
    QPdfWriter writer(fileName);
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("katalogvortel"));
    QPainter painter;
    // An empty report still produces one blank page on the default paper of PreparedPage.
    for (size_t i = 0; i < std::max<size_t>(report.pages.size(), 1); ++i) {
        const PreparedPage page = i < report.pages.size() ? report.pages[i] : PreparedPage();
        // The layout is set before begin for the first page and before newPage for the others, so
        // each page gets its own paper.
        writer.setPageLayout(QPageLayout(page.pageSize, page.orientation, QMarginsF()));
        if (i == 0) {
            if (!painter.begin(&writer))
                throw ReportError(texts::PdfNotWritten(fileName).toStdString());
        } else {
            writer.newPage();
        }
        // The whole sheet, in device pixels at 600 dpi with no margins, is the target.
        const QRectF full = writer.pageLayout().fullRectPixels(writer.resolution());
        PaintReportPage(painter, page, QRectF(0, 0, full.width(), full.height()));
    }
    painter.end();
}

void PrintReportPages(QPrinter& printer, const PreparedReport& report, int from, int to) {
    // With no pages, nothing is printed and no painter is begun.
    if (report.pages.empty())
        return;
    const int last = int(report.pages.size());
    // A value of 0 means the first or the last page, and values past the end are held to it: with
    // five pages, 3 to 9 prints pages 3 to 5.
    const int a = from > 0 ? std::min(from, last) : 1;
    const int b = to > 0 ? std::min(to, last) : last;
    // Full-page mode puts the painter's origin at the paper's corner rather than at the printable
    // area's.
    printer.setFullPage(true);
    QPainter painter;
    for (int n = a; n <= b; ++n) {
        const PreparedPage& page = report.pages[size_t(n - 1)];
        printer.setPageLayout(QPageLayout(page.pageSize, page.orientation, QMarginsF()));
        if (n == a) {
            if (!painter.begin(&printer))
                throw ReportError(texts::NoPrinter().toStdString());
        } else {
            printer.newPage();
        }
        const QRectF full = printer.pageLayout().fullRectPixels(printer.resolution());
        PaintReportPage(painter, page, QRectF(0, 0, full.width(), full.height()));
    }
    painter.end();
}
