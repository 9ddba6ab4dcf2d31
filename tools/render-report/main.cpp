// render-report: fills a report template exactly as the catalogue does for a parts list, a part
// card or a drawing, and writes the pages as PDF, so that a template can be checked without the
// catalogue.
//
//   render-report TEMPLATE DATABASE OUT.pdf [--device ID | --part ID | --drawing FILE]
//                 [--preview] [--screenshot PNG]
//
// Pictures (cphoto/, schemat/) and temp/ are taken beside DATABASE, as the catalogue takes them
// beside itself. Without --device, --part or --drawing the template gets the rows the report data
// module offers before any request (one part, five devices).
#include "base/messages.h"
#include "base/parametry.h"
#include "report/report_dm.h"
#include "report/report_preview.h"
#include "report/report_render.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <exception>

namespace {

// Prints the synopsis to stdout for --help, which exits 0, or to stderr for bad arguments, which
// exit 2.
void usage(FILE* to) {
    std::fputs("usage: render-report TEMPLATE DATABASE OUT.pdf [--device ID | --part ID | --drawing FILE]\n"
               "                     [--preview] [--screenshot PNG]\n"
               "  --device ID       the parts list of device ID (as SchematTab.lrf is filled)\n"
               "  --part ID         the card of part ID with its photo from cphoto/ (as Czesci.lrf)\n"
               "  --drawing FILE    one drawing from schemat/ (as SchematPicture.lrf)\n"
               "  --preview         also show the report in the preview window\n"
               "  --screenshot PNG  save a picture of the preview window instead of showing it\n",
               to);
}

// Runs the query with id bound as its one parameter and returns the first column of the first row.
// It returns an empty string when no row matches, so a missing part gives an empty photo name.
std::string scalar(const std::string& sql, const QString& id) {
    Dataset ds("render-report");
    ds.SetFileName(DatabasePath().toStdString());
    ds.Open(sql, {SqlValue::number(id.toStdString())});
    return ds.RecordCount() > 0 ? ds.Fields(0).AsString() : std::string();
}

} // namespace

int main(int argc, char** argv) {
    // Writing a PDF needs no screen: without a display the tool draws offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString mode, value, screenshot;
    bool preview = false;
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == u"--help" || a == u"-h") {
            usage(stdout);
            return 0;
        }
        // An option needing a value that comes last falls through to the "--" branch. For example,
        // a trailing "--part" is reported as unknown or incomplete and exits 2.
        if ((a == u"--device" || a == u"--part" || a == u"--drawing") && i + 1 < args.size()) {
            // Any second mode option fails, even the same one, as in "--device 1 --device 2".
            if (!mode.isEmpty()) {
                std::fputs("render-report: give only one of --device, --part, --drawing\n", stderr);
                return 2;
            }
            mode = a;
            value = args[++i];
        } else if (a == u"--preview") {
            preview = true;
        } else if (a == u"--screenshot" && i + 1 < args.size()) {
            screenshot = args[++i];
            // --screenshot implies --preview, so BPRINT is also false for it.
            preview = true;
        } else if (a.startsWith(u"--")) {
            std::fprintf(stderr, "render-report: unknown or incomplete option %s\n", qPrintable(a));
            usage(stderr);
            return 2;
        } else {
            positional << a;
        }
    }
    // Exactly three positional words are required: template, database and output. Options may
    // appear anywhere among them.
    if (positional.size() != 3) {
        usage(stderr);
        return 2;
    }
    const QString templateFile = positional[0];
    const QFileInfo database(positional[1]);
    const QString out = positional[2];
    if (!database.isFile()) {
        std::fprintf(stderr, "render-report: the database %s does not exist\n", qPrintable(positional[1]));
        return 1;
    }

    InitParametry();
    // The program folder becomes the database's own folder with a trailing native separator, so
    // cphoto/, schemat/ and temp/ are taken from beside the database.
    KATALOGPROGRAMU = QDir::toNativeSeparators(database.absolutePath() + u'/');
    BAZA_KAT = KATALOGPROGRAMU;
    BAZA_FILE = database.fileName();

    int failures = 0;
    // Every message box is printed, answered true and counted. Any count above zero skips the PDF
    // and exits 1.
    msg::SetResponder([&](const msg::Box& box) {
        std::fprintf(stderr, "render-report: %s\n", qPrintable(box.text));
        ++failures;
        return true;
    });
    PreparedReport all;
    // Pages from every prepared report are appended in arrival order, and warnings are merged
    // without duplicates.
    auto collect = [&](const PreparedReport& r) {
        for (const PreparedPage& p : r.pages)
            all.pages.push_back(p);
        for (const QString& w : r.warnings)
            if (!all.warnings.contains(w))
                all.warnings << w;
    };
    // Both the print path and the preview path feed collect, so the PDF gets the pages whichever
    // path the data module takes.
    SetReportDirectPrinter(collect);
    SetReportPreviewer([&](const PreparedReport& r) {
        collect(r);
        if (!preview)
            return;
        TReportPreview window(r);
        if (screenshot.isEmpty()) {
            window.exec();
            return;
        }
        window.show();
        // After 600 ms the shown window is grabbed and saved, then accept ends the exec below. A
        // failed save is printed but does not change the exit code.
        QTimer::singleShot(600, &window, [&] {
            if (!window.grab().save(screenshot))
                std::fprintf(stderr, "render-report: cannot write %s\n", qPrintable(screenshot));
            window.accept();
        });
        window.exec();
    });

    try {
        TReportDM dm(nullptr);
        dm.UseTemplateFile(templateFile);
        dm.BPRINT = !preview;
        if (mode == u"--device") {
            dm.RIR_ID_URZADZENIA = value;
            dm.HEADERTEXT = QString::fromStdString(
                scalar("select description from urzadzenia where id_urzadzenia = ?", value));
            dm.SCHOWSCHEMATTAB();
        } else if (mode == u"--part") {
            dm.ID_CZESCI = value;
            const std::string photo = scalar("select photo from czesci where id_czesci = ?", value);
            // The photo path is the program folder, "cphoto", a separator and the photo column. An
            // empty column leaves the folder path itself.
            dm.SHOWCZESCI(KATALOGPROGRAMU + QStringLiteral("cphoto") + QDir::separator() +
                          QString::fromStdString(photo));
        } else if (mode == u"--drawing") {
            dm.SHOWREPPICTURE(value);
        } else {
            // With no mode, the template is loaded and printed with the rows the data module holds
            // before any request.
            dm.frReport1.LoadFromFile(templateFile);
            dm.DOPRINT();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "render-report: %s\n", e.what());
        return 1;
    }
    // Warnings are only printed and never change the exit code.
    for (const QString& w : std::as_const(all.warnings))
        std::fprintf(stderr, "render-report: warning: %s\n", qPrintable(w));
    if (failures)
        return 1;
    try {
        WriteReportPdf(all, out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "render-report: %s\n", e.what());
        return 1;
    }
    std::printf("render-report: %d page%s written to %s\n", int(all.pages.size()),
                all.pages.size() == 1 ? "" : "s", qPrintable(out));
    return 0;
}
