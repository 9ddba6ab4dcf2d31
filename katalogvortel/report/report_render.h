#pragma once
// Painting prepared report pages with QPainter: on a preview widget, into a PDF file, on a printer.
// The page rectangle in template units is mapped onto the whole sheet, across and down separately.
#include "report/report_engine.h"

#include <QRectF>

class QPainter;
class QPrinter;

// Paints one page into `target` (device coordinates of the whole sheet): memos with fill, frame and
// text, pictures (stretched, kept in aspect, centred or clipped), lines.
void PaintReportPage(QPainter& painter, const PreparedPage& page, const QRectF& target);

// Writes the pages into a PDF file, each on its own paper size. Throws ReportError when the file
// cannot be written.
void WriteReportPdf(const PreparedReport& report, const QString& fileName);

// Prints pages `from` to `to` (1-based, both included; 0 and 0 for all) on a printer that is set up
// already; the printer's own copy count applies. Throws ReportError when printing cannot start.
void PrintReportPages(QPrinter& printer, const PreparedReport& report, int from = 0, int to = 0);

// The area of picture `image` inside `box` for picture flags (stretch, centre, keep aspect).
QRectF PictureRect(const QRectF& box, const QSizeF& image, int flags);
