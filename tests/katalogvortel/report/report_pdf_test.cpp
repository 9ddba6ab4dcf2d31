// Prepared pages painted into a PDF and read back with poppler: where every word landed, and that
// what cannot be seen is not written at all.
#include "report/report_render.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// A word of the PDF with its box in points.
struct PdfWord {
    int page = 0;
    QRectF box;
    QString text;
};

// Every word of the PDF as `pdftotext -bbox` reads it; empty when poppler is missing.
std::vector<PdfWord> pdfWords(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    std::vector<PdfWord> words;
    static const QRegularExpression re(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    int page = -1;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0) == u"<page ") {
            ++page;
            continue;
        }
        const double x0 = m.captured(1).toDouble(), y0 = m.captured(2).toDouble();
        words.push_back({page,
                         QRectF(QPointF(x0, y0), QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                         m.captured(5)});
    }
    return words;
}

bool havePoppler() {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-v")});
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit;
}

// A wrapping memo of the given font on an A4 page.
ReportObject memo(const QString& name, const QRect& rect, const QString& family, int size, bool bold,
                  const QStringList& lines) {
    ReportObject o;
    o.name = name;
    o.kind = ObjectKind::Memo;
    o.rect = rect;
    o.flags = kMemoStretched | kMemoWordWrap;
    o.fill = QColor();
    o.font.family = family;
    o.font.pointSize = size;
    o.font.bold = bold;
    o.memo = WrapMemoLines(o, lines);
    return o;
}

const char* const kParagraph =
    "Spare parts for software or hardware are listed with their code, description, producer and "
    "price; the catalogue prints long notes wrapped at the width of the memo without losing a "
    "single word, whatever the font and its size, in columns narrow or wide.";

} // namespace

// Lines are measured and painted at one and the same font size: in every family and size the last
// word of a wrapped line stays inside its box, and every word is printed.
TEST(ReportPdf, EveryWordOfAWrappedParagraphStaysInsideItsMemo) {
    if (!havePoppler())
        GTEST_SKIP() << "poppler-utils are missing (scripts/install-deps installs them)";
    const QStringList families = {"Arial",       "Times New Roman", "Courier New",
                                  "DejaVu Sans", "DejaVu Serif",    "helvetica [urw]"};
    const int sizes[] = {7, 8, 9, 10, 11, 14};
    const QStringList expected = QString::fromLatin1(kParagraph).split(u' ');
    PreparedReport report;
    struct Placed {
        int page;
        QRect rect;
        QString what;
    };
    std::vector<Placed> memos;
    for (int f = 0; f < families.size(); ++f) {
        PreparedPage page; // A4: 752 x 1071 units
        for (int s = 0; s < 6; ++s) {
            // Two columns of three, of slightly different widths so that lines break differently.
            const QRect rect(30 + (s % 2) * 370, 30 + (s / 2) * 340, 250 + 17 * s + 5 * f, 320);
            const QString what = families[f] + u' ' + QString::number(sizes[s]);
            page.items.push_back({memo(what, rect, families[f], sizes[s], s % 2 == 1, {kParagraph})});
            memos.push_back({f, rect, what});
        }
        report.pages.push_back(page);
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath("words.pdf");
    WriteReportPdf(report, pdf);
    const std::vector<PdfWord> words = pdfWords(pdf);
    ASSERT_FALSE(words.empty());
    const double ptPerUnitX = QPageSize(QPageSize::A4).sizePoints().width() / 752.0;
    const double ptPerUnitY = QPageSize(QPageSize::A4).sizePoints().height() / 1071.0;
    for (const Placed& m : memos) {
        const QRectF box(m.rect.left() * ptPerUnitX, m.rect.top() * ptPerUnitY, m.rect.width() * ptPerUnitX,
                         m.rect.height() * ptPerUnitY);
        QStringList printed;
        for (const PdfWord& w : words) {
            if (w.page != m.page || !box.contains(w.box.center()))
                continue;
            printed << w.text;
            EXPECT_LE(w.box.right(), box.right()) << m.what.toStdString() << ": " << w.text.toStdString();
            EXPECT_GE(w.box.left(), box.left()) << m.what.toStdString() << ": " << w.text.toStdString();
        }
        EXPECT_EQ(printed, expected) << m.what.toStdString();
    }
}

// Lines below the page or the box are not written into the PDF; those that can be seen are.
TEST(ReportPdf, LinesThatCannotBeSeenAreNotWritten) {
    if (!havePoppler())
        GTEST_SKIP() << "poppler-utils are missing (scripts/install-deps installs them)";
    QStringList lines;
    for (int i = 1; i <= 20000; ++i)
        lines << QStringLiteral("line%1").arg(i);
    PreparedPage page;
    ReportObject tall = memo("tall", QRect(30, 30, 200, 20000 * 15), "Arial", 10, false, {});
    tall.memo = lines; // taller than the page: 69 lines reach into it
    ReportObject small = memo("small", QRect(400, 30, 200, 46), "Arial", 10, false, {});
    small.memo = lines; // three lines fit
    page.items = {{tall}, {small}};
    PreparedReport report;
    report.pages.push_back(page);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("clipped.pdf");
    WriteReportPdf(report, pdf);
    QStringList left, right;
    for (const PdfWord& w : pdfWords(pdf))
        (w.box.left() < 300 ? left : right) << w.text;
    ASSERT_FALSE(left.isEmpty());
    EXPECT_EQ(left.first(), "line1");
    EXPECT_GE(left.size(), 65);
    EXPECT_LE(left.size(), 72);
    EXPECT_EQ(right.first(), "line1");
    EXPECT_LE(right.size(), 4);
    EXPECT_LT(QFileInfo(pdf).size(), 200 * 1024);
}
