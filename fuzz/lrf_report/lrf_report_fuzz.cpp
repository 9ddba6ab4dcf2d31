// A report template over any bytes followed through the whole engine, as a print run does: read,
// prepared over two datasets of catalogue rows (texts with brackets, quotes, long words, numbers,
// NULL) and any datasets of empty rows it names, every memo's bracketed parts evaluated and its
// lines wrapped, every page painted onto a small image. The program's own data lines go in too: a
// slice of the input is written into the first memo as the device name would be.
//
// Any input ends in pages or in ReportError (unreadable, too deep, too many pages), nothing else,
// within the run's time and memory limits (scripts/run-fuzz: 10 s and 2 GB per input) and without a
// stack deep enough for the sanitizer to notice. Pages stay within the limit given; a page holds no
// more bands than it is units high, so no more items than that many times the template's objects;
// the data line prints exactly as it was given.
#include "dataset.h"
#include "fuzz_check.h"
#include "report/lrf_template.h"
#include "report/report_engine.h"
#include "report/report_render.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>

namespace {

constexpr int kMaxPages = 3;
// Inputs beyond this are cut: templates of the size of the seeds reach every path, and the time
// limit is per input.
constexpr std::size_t kMaxInput = 64 * 1024;

// Rows as the catalogue's datasets hold them, with texts that look like expressions.
const char* const kPartRows =
    "select 1 as id_czesci, '1100.070' as code, 'Heater [DE] 2000 [1+1]' as description, 12.5 as price,"
    " 'x' as nazwa_prod, '1' as position, null as notes "
    "union all select 2, 'pump[1].jpg', 'it''s ''quoted'' \"twice\"', -0.001, null, '2', "
    "'1100.070;1100.071;1100.072;1100.073;1100.074;1100.075;1100.076;1100.077;1100.078;1100.079' "
    "union all select 3, '', '" // a word of 300 letters
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww"
    "wwwwwwwwwwww', 1e300, '-', '3', 'line one' || char(10) || 'line two'";
const char* const kDeviceRows = "select 7 as id_urzadzenia, 'Convection heater [CH] 2000' as description "
                                "union all select 8, '[[[[[[[[[[[[1]]]]]]]]]]]]'";

struct Datasets {
    Dataset parts{"Sqlite3Dataset1"};
    Dataset devices{"Sqlite3Dataset2"};
    ReportData data;

    Datasets() {
        parts.SetFileName(":memory:");
        parts.Open(kPartRows);
        devices.SetFileName(":memory:");
        devices.Open(kDeviceRows);
        data.datasets = {{{"frDBDataSet1", "Sqlite3Dataset1"}, &parts, {}},
                         {{"frDBDataSet2", "Sqlite3Dataset2"}, &devices, {}}};
        data.mainDataset = QStringLiteral("frDBDataSet1");
    }
};

} // namespace

// fontconfig keeps what it allocates while it first loads its configuration for the rest of the
// process, out of the leak checker's sight; the run checks for leaks after every input.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    static int argc = 1;
    static char name[] = "fuzz-lrf_report";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    static Datasets sets;

    const QByteArray xml(reinterpret_cast<const char*>(bytes), qsizetype(std::min(size, kMaxInput)));
    ReportTemplate t;
    try {
        t = ParseReportTemplate(xml, QStringLiteral("fuzz.lrf"));
    } catch (const ReportError&) {
        return 0;
    }
    // The device name, as the data module writes it: any text, printed as it stands.
    const QString dataLine = QString::fromUtf8(xml.left(64)).remove(u'\n').remove(u'\r');
    ReportObject* named = nullptr;
    size_t objects = 0;
    for (TemplatePage& page : t.pages) {
        objects += page.objects.size();
        for (ReportObject& o : page.objects)
            if (!named && o.kind == ObjectKind::Memo && !(o.flags & (kMemoWordWrap | kMemoHideZero)) &&
                o.visible) {
                o.name = QStringLiteral("\x01data line"); // a name no other object has
                o.SetDataText(dataLine);
                named = &o;
            }
    }

    PreparedReport r;
    try {
        r = PrepareReport(t, sets.data, QDateTime(QDate(2024, 3, 5), QTime(9, 5)), ReportLimits{kMaxPages});
    } catch (const ReportError&) {
        return 0;
    }
    FUZZ_CHECK(int(r.pages.size()) <= kMaxPages, "no more pages than the limit");
    for (const PreparedPage& page : r.pages) {
        FUZZ_CHECK(page.widthUnits > 0 && page.heightUnits > 0, "a page has a positive size");
        FUZZ_CHECK(page.items.size() <= (size_t(page.heightUnits) + 2) * std::max<size_t>(objects, 1),
                   "a page holds no more bands than it is units high");
        if (named)
            for (const PreparedItem* it : page.ItemsNamed(named->name))
                if (!it->object.memo.isEmpty() && !dataLine.isEmpty())
                    FUZZ_CHECK(it->object.memo.front() == dataLine, "a data line prints as it stands");
    }
    // Painted as a preview paints: a small sheet, every object clipped to it.
    QImage sheet(60, 85, QImage::Format_RGB32);
    for (const PreparedPage& page : r.pages) {
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        PaintReportPage(painter, page, QRectF(0, 0, sheet.width(), sheet.height()));
    }
    return 0;
}
