#pragma once
// Preparing a report: the template's bands are bound to the datasets the program offers and laid out
// page after page (report title once, page header and footer on every page, master header, data
// and footer over the rows, detail bands over a second dataset for each master row, page breaks),
// every memo's bracketed parts are filled from the current row and the special names (PAGE#,
// TOTALPAGES, DATE ...), and long texts wrap and stretch their band. The result is a list of pages of
// positioned objects in template units, which report_render.h paints.
#include "report/lrf_template.h"

#include <QDateTime>

#include <functional>
#include <limits>
#include <vector>

class Dataset;

// A dataset the program offers to a template, under every name by which a band's DatasetStr or a
// field reference may name it (report dataset and database dataset, e.g. "frDBDataSet1" and
// "Sqlite3Dataset1"; a module prefix such as "ReportDM." is removed before comparing).
struct ReportDatasetBinding {
    QStringList names;
    Dataset* dataset = nullptr;
    // Runs whenever a band starts the dataset (a detail dataset re-reading the rows of the current
    // master row); may be empty.
    std::function<void()> beforeStart;
};

struct ReportData {
    std::vector<ReportDatasetBinding> datasets;
    // The dataset of a master data band whose DatasetStr is empty.
    QString mainDataset;
};

// One object as printed: its rectangle on the page (units) and, for a memo, its lines after
// substitution and word wrap.
struct PreparedItem {
    ReportObject object;
};

struct PreparedPage {
    int widthUnits = 752;
    int heightUnits = 1071;
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    std::vector<PreparedItem> items;

    // Every memo line of the page, in drawing order.
    QStringList Texts() const;
    // The items of that object name (letter case ignored).
    std::vector<const PreparedItem*> ItemsNamed(const QString& name) const;
};

struct PreparedReport {
    std::vector<PreparedPage> pages;
    // Things a template author should know (a band bound to a dataset nobody offers ...).
    QStringList warnings;
};

// Safety limit: a report that would need more pages fails to prepare.
inline constexpr int kMaxReportPages = 5000;

struct ReportLimits {
    // More pages than this and the report fails to prepare. A page takes at most as many bands as it
    // is units high, and a dataset of empty rows ("80") no more rows than the pages can take.
    int maxPages = kMaxReportPages;
};

// Lays the report out. `now` is the moment printed by DATE and TIME. Throws ReportError (or the
// dataset's DbError) when the report cannot be prepared.
PreparedReport PrepareReport(const ReportTemplate& report, const ReportData& data,
                             const QDateTime& now = QDateTime::currentDateTime(),
                             const ReportLimits& limits = {});

// Text geometry of memos in template units, shared by layout and painting.
struct MemoMetrics {
    double hInset = 0;
    double vInset = 0;
    double pitch = 15;
};
MemoMetrics MemoMetricsOf(const ReportObject& memo);
// The width a memo's lines may take: the box width less the insets (the height for a rotated memo).
double MemoLineWidth(const ReportObject& memo);
// The memo's lines as printed: each paragraph broken to the line width when the memo wraps; no more
// than `maxLines` lines (those after them could never be seen).
QStringList WrapMemoLines(const ReportObject& memo, const QStringList& paragraphs,
                          qsizetype maxLines = std::numeric_limits<qsizetype>::max());
// Text is measured and painted at this many times its size: a font's pixel size is a whole number,
// and at ten times the size the rounding is too small to move a word out of its box.
inline constexpr double kTextScale = 10;
// Font of a memo for a painter whose logical unit is 1/kTextScale template unit on a device of that
// vertical resolution (dots per inch): the very font that wrapping measures with.
QFont ReportQFont(const ReportFont& font, double deviceDpiY);
