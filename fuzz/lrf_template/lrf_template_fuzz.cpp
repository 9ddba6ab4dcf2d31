// The report-template reader over any bytes: the text is read or refused with ReportError, never
// anything else; a template read has pages of a positive size with margins that are no negative
// number, fonts of 1 to 1000 points, frames of 0 to 1000 units, a finite line spacing, and every
// object is found again by its name.
#include "fuzz_check.h"
#include "report/lrf_template.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Picture formats other than the built-in ones come as plugins, found through the application.
    static int argc = 1;
    static char name[] = "fuzz-lrf_template";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    const QByteArray xml(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ReportTemplate t;
    try {
        t = ParseReportTemplate(xml, QStringLiteral("fuzz.lrf"));
    } catch (const ReportError&) {
        return 0;
    }
    for (const TemplatePage& page : t.pages) {
        FUZZ_CHECK(page.widthUnits > 0 && page.heightUnits > 0, "a page has a positive size");
        FUZZ_CHECK(page.marginLeft >= 0 && page.marginTop >= 0 && page.marginRight >= 0 &&
                       page.marginBottom >= 0,
                   "no margin is negative");
        for (const ReportObject& o : page.objects) {
            FUZZ_CHECK(o.font.pointSize > 0 && o.font.pointSize <= 1000,
                       "a font has a size of 1 to 1000 points");
            FUZZ_CHECK(std::isfinite(o.frameWidth) && o.frameWidth >= 0 && o.frameWidth <= 1000,
                       "a frame is 0 to 1000 units wide");
            FUZZ_CHECK(std::isfinite(o.lineSpacing), "line spacing is a finite number");
            const ReportObject* found = t.FindObject(o.name);
            FUZZ_CHECK(found && found->name.compare(o.name, Qt::CaseInsensitive) == 0,
                       "an object is found by its name");
        }
    }
    return 0;
}
