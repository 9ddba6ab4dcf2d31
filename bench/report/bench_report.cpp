// bench-report: a device's parts list of N rows (2 000 by default) written as PDF by the render-report
// tool through the catalogue's parts-list template ("reps/SchematTab.lrf", as the catalogue fills
// it), against a plain program that reads the same statement and draws the same four columns per row
// with one font through QPdfWriter, breaking pages when they are full. Both run as child processes,
// interleaved, so that each one's wall time and peak memory (ru_maxrss) are its own; both PDFs are
// read back with pdftotext and must hold every part code.
//   bench-report [--rows N] [--rounds R]
#include "database.h"
#include "report_templates.h"
#include "schema.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Device id shared by the catalogue rows, the plain side's bound parameter and the render-report
// `--device` argument, so both sides list the same parts.
constexpr int kDevice = 7;

// The parts of one device as the report data module reads them.
const char* const kDevicePartsStatement =
    "select distinct czesci.*, schematy_map.nr_rys, schematy_map.position, producenci.description as "
    "nazwa_prod, schematy_map.description as sdesc from czesci, czesci_urzadzenia, schematy_map, producenci "
    "where czesci.id_czesci = czesci_urzadzenia.id_czesci and czesci.id_producenci = "
    "producenci.id_producenci "
    "and czesci.id_czesci = schematy_map.id_czesci and schematy_map.id_schematy = "
    "czesci_urzadzenia.id_urzadzenia "
    "and czesci_urzadzenia.id_urzadzenia = ? order by cposition";

// Builds a part code from i as four digits, a dot and three digits: i = 1 gives "1000.001", i =
// 2000 gives "1002.000", so each i up to several million gets a distinct code.
std::string code(int i) {
    char c[24];
    std::snprintf(c, sizeof c, "%04d.%03d", 1000 + i / 1000, i % 1000);
    return c;
}

// Fills a new baza.db in dir with one producer, one device and `rows` parts, each joined to the
// device through czesci_urzadzenia and schematy_map. The prepared statements are reused per row,
// and all inserts share the one transaction committed at the end.
void makeCatalogue(const QString& dir, int rows) {
    Database db((dir + "/baza.db").toStdString());
    demo::createSchema(db);
    Transaction t(db);
    db.exec("insert into producenci(id_producenci, description) values(1, 'Thermotec GmbH')");
    Statement device(db, "insert into urzadzenia(id_urzadzenia, id_grupy, description) values(?, 1, ?)");
    device.run({SqlValue::integer(kDevice), SqlValue::text("Convection heater CH-2000")});
    Statement part(
        db, "insert into czesci(id_czesci, code, description, price, id_producenci) values(?, ?, ?, ?, 1)");
    Statement use(db, "insert into czesci_urzadzenia(id_czesci, id_urzadzenia) values(?, ?)");
    Statement map(
        db, "insert into schematy_map(id_schematy, id_czesci, position, cposition, nr_rys, description) "
            "values(?, ?, ?, ?, 0, ?)");
    for (int i = 1; i <= rows; ++i) {
        // Part id is i, and the price cycles with period 97: i = 96 gives 1.25 * 97 = 121.25, and
        // i = 97 wraps back to 1.25.
        part.run({SqlValue::integer(i), SqlValue::text(code(i)), SqlValue::text("Part " + std::to_string(i)),
                  SqlValue::real(1.25 * (i % 97 + 1))});
        use.run({SqlValue::integer(i), SqlValue::integer(kDevice)});
        // Every fifth description is long enough to wrap in its column.
        std::string text = "Heating element " + std::to_string(i) + ", 750 W";
        if (i % 5 == 0)
            text += " with thermostat, mounting bracket, two screws M4 and the sealing ring for the housing";
        // cposition is i, so the statement's `order by cposition` returns the parts in the order
        // they were inserted.
        map.run({SqlValue::integer(kDevice), SqlValue::integer(i), SqlValue::text(std::to_string(i)),
                 SqlValue::integer(i), SqlValue::text(text)});
    }
    t.commit();
}

// The plain alternative: the same rows in four columns, one font, a page break when a page is full.
int plainPdf(const char* dbFile, const char* out) {
    // QGuiApplication keeps references to argc and argv, so both stay alive as locals for the
    // whole function.
    int argc = 1;
    char name[] = "bench-report";
    char* argv[] = {name, nullptr};
    // The offscreen platform lets the child draw with fonts without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Database db(dbFile);
    Statement st(db, kDevicePartsStatement);
    st.bindAll({SqlValue::text(std::to_string(kDevice))});
    QPdfWriter writer(QString::fromLocal8Bit(out));
    writer.setResolution(600);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    QPainter p(&writer);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(10);
    p.setFont(font);
    // At 600 dpi one point is 600 / 72 ≈ 8.33 device units, so a 14-point line advances y by about
    // 116.7 units.
    const double dot = writer.resolution() / 72.0, line = 14 * dot;
    // A row is drawn only while its baseline is at most one line above the page height; y starts
    // one line down so the first baseline clears the top.
    const double bottom = writer.height() - line;
    double y = line;
    int position = -1, codeCol = -1, sdesc = -1, producer = -1;
    while (st.step()) {
        // Column indexes are looked up by name on the first row, once the statement has stepped
        // and `position` is found, and are reused for every later row.
        if (position < 0)
            for (int c = 0; c < st.columnCount(); ++c) {
                const std::string n = st.columnName(c);
                position = n == "position" ? c : position;
                codeCol = n == "code" ? c : codeCol;
                sdesc = n == "sdesc" ? c : sdesc;
                producer = n == "nazwa_prod" ? c : producer;
            }
        // Page breaks are checked before drawing, so a row never starts below `bottom`.
        if (y > bottom) {
            writer.newPage();
            y = line;
        }
        // Columns sit at x = 0, 40, 110 and 400 points; each text is drawn as a single line from
        // its point.
        p.drawText(QPointF(0, y), QString::fromStdString(st.columnText(position)));
        p.drawText(QPointF(40 * dot, y), QString::fromStdString(st.columnText(codeCol)));
        p.drawText(QPointF(110 * dot, y), QString::fromStdString(st.columnText(sdesc)));
        p.drawText(QPointF(400 * dot, y), QString::fromStdString(st.columnText(producer)));
        y += line;
    }
    // The exit status is 0 only if the painter finished the PDF; `child()` reads it as success or
    // failure.
    return p.end() ? 0 : 1;
}

struct Run {
    double seconds = 0;
    double peakMb = 0;
    bool ok = false;
};

// A child process: its wall time and its own peak resident memory.
Run child(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Timing starts before fork, so the measured wall time includes process start-up and exec.
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (!std::getenv("BENCH_VERBOSE")) {
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
        }
        // execv returns only on failure; `_exit(127)` then ends the child without running the
        // parent's destructors and gives a nonzero status.
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    // wait4 reports the child's own resource use; on Linux ru_maxrss is in kilobytes, so dividing
    // by 1024 gives megabytes.
    wait4(pid, &status, 0, &ru);
    Run r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peakMb = ru.ru_maxrss / 1024.0;
    // A child killed by a signal, or exiting nonzero, counts as failed.
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

// How many of the part codes 1..rows the PDF's text holds.
int codesIn(const QString& pdf, int rows) {
    QProcess p;
    // The "-" argument makes pdftotext write the text to standard output; a timeout after 120 s,
    // or a program that cannot start, returns -1.
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!p.waitForFinished(120000))
        return -1;
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    int found = 0;
    for (int i = 1; i <= rows; ++i)
        found += text.contains(QString::fromStdString(code(i))) ? 1 : 0;
    return found;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // For an even count this picks the upper of the two middle values, e.g. index 2 of 4.
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // The same binary rerun with `--plain <db> <pdf>` acts as the plain side.
    if (argc == 4 && std::strcmp(argv[1], "--plain") == 0)
        return plainPdf(argv[2], argv[3]);
    // Rows are taken as given; rounds is raised to at least 1, so the medians always have a value.
    int rows = 2000, rounds = 5;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rows") == 0)
            rows = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // the templates' pictures are drawn
    QTemporaryDir dir;
    const QString d = dir.path();
    makeCatalogue(d, rows);
    // Writes the report templates into the temporary folder, including reps/SchematTab.lrf used by
    // render-report below.
    demo::writeReportTemplates(d.toStdString());
    char self[4096];
    // readlink does not null-terminate, so one byte is kept free and `self[n]` ends the path; the
    // path lets this program start itself as the plain side.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return 1;
    self[n] = 0;
    const std::string db = (d + "/baza.db").toStdString();
    const std::string enginePdf = (d + "/engine.pdf").toStdString(),
                      plainPdfFile = (d + "/plain.pdf").toStdString();
    std::vector<double> engineTimes, plainTimes;
    double enginePeak = 0, plainPeak = 0;
    // Each round runs the engine, then the plain side, overwriting the same two PDFs, so both
    // sides meet similar machine load.
    for (int r = 0; r < rounds; ++r) {
        const Run e = child({KV_RENDER_REPORT, (d + "/reps/SchematTab.lrf").toStdString(), db, enginePdf,
                             "--device", std::to_string(kDevice)});
        const Run p = child({self, "--plain", db, plainPdfFile});
        if (!e.ok || !p.ok) {
            std::fprintf(stderr, "bench-report: a run failed (render-report %s, plain %s)\n",
                         e.ok ? "ok" : "failed", p.ok ? "ok" : "failed");
            return 1;
        }
        engineTimes.push_back(e.seconds);
        plainTimes.push_back(p.seconds);
        // Peak memory is the maximum over all rounds, while times are reported as medians.
        enginePeak = std::max(enginePeak, e.peakMb);
        plainPeak = std::max(plainPeak, p.peakMb);
    }
    // Only the PDFs from the last round are checked for part codes.
    const int engineCodes = codesIn(QString::fromStdString(enginePdf), rows);
    const int plainCodes = codesIn(QString::fromStdString(plainPdfFile), rows);
    std::printf("parts list of %d rows to PDF, median of %d interleaved rounds (each a process of its own)\n",
                rows, rounds);
    std::printf("  render-report SchematTab.lrf  %7.3f s   peak %7.1f MB   codes in the PDF %d\n",
                median(engineTimes), enginePeak, engineCodes);
    std::printf("  plain QPdfWriter, one font    %7.3f s   peak %7.1f MB   codes in the PDF %d\n",
                median(plainTimes), plainPeak, plainCodes);
    std::printf("  ratio %.2fx (goal: within 3x)\n", median(engineTimes) / median(plainTimes));
    // The results are printed first; the exit status is 1 if either PDF misses any code.
    if (engineCodes != rows || plainCodes != rows) {
        std::fprintf(stderr, "bench-report: a PDF lacks part codes\n");
        return 1;
    }
    return 0;
}
