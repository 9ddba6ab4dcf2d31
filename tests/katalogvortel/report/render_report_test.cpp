// The render-report tool from the outside: every sample template and every installation template
// becomes a PDF whose pages, texts and pictures can be checked with poppler's tools.
#include "base/parametry.h"
#include "base/text_slots.h"
#include "database.h"
#include "generator.h"
#include "language.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// exitCode stays -1 when the tool did not start, did not finish in time or did not exit normally.
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Waits at most 60 seconds. If the program cannot start, waitForFinished returns false and the
// result keeps -1 and empty output; the QProcess destructor then kills any process still running.
ToolRun run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    ToolRun r;
    if (!p.waitForFinished(60000))
        return r;
    // A crash counts as -1, so it never equals a real exit code checked by the tests.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Takes the number from pdfinfo's "Pages:" line; -1 when the line is missing, for example when the
// PDF was not written.
int pageCount(const QString& pdf) {
    const QString info = run("pdfinfo", {pdf}).out;
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pdfText(const QString& pdf) {
    // -layout keeps the columns of a row on one line, and "-" sends the text to standard output.
    return run("pdftotext", {"-layout", pdf, "-"}).out;
}

// Width x height of every picture in the PDF.
QStringList pictureSizes(const QString& pdf) {
    QStringList sizes;
    // pdfimages -list prints two header lines, then page, number, type, width and height as the
    // first five fields of each row. Only rows of type image count, so masks are left out, and the
    // order follows the listing.
    const QStringList lines = run("pdfimages", {"-list", pdf}).out.split(u'\n');
    for (const QString& line : lines.mid(2)) {
        const QStringList f = line.simplified().split(u' ');
        if (f.size() > 4 && f[2] == u"image")
            sizes << f[3] + u'x' + f[4];
    }
    return sizes;
}

// True when `words` stand in `text` as whole words ("Pos" is not found in "Positions").
bool hasWords(const QString& text, const QString& words) {
    // Word boundaries are non-word characters or the text ends. For example, "Pos" matches "Pos
    // Code" but not "Positions".
    return text.contains(QRegularExpression(QStringLiteral("(^|\\W)") + QRegularExpression::escape(words) +
                                            QStringLiteral("($|\\W)")));
}

// The first column of every row of `sql`.
QStringList column(Database& db, const std::string& sql) {
    // Each row's first column is read as text, in the order the query returns it; an empty result
    // gives an empty list.
    Statement st(db, sql);
    QStringList values;
    while (st.step())
        values << QString::fromStdString(st.columnText(0));
    return values;
}

class RenderReport : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // pdfinfo -v gives -1 only when it cannot be run. GTEST_SKIP in SetUpTestSuite skips every
        // test of the suite.
        if (run("pdfinfo", {"-v"}).exitCode < 0)
            GTEST_SKIP() << "poppler-utils are missing (scripts/install-deps installs them)";
    }
    // Arguments are template, database and output PDF, then the extras. Each call writes the same
    // out.pdf, so earlier output is overwritten.
    ToolRun render(const QString& tmpl, const QStringList& extra = {}) {
        pdf = dir.filePath("out.pdf");
        return run(QStringLiteral(KV_RENDER_REPORT), QStringList{tmpl, db, pdf} + extra);
    }
    QTemporaryDir dir;
    // The default database none.db is what AMissingTemplateOrDatabaseIsNamed expects to see named
    // in the error.
    QString db = QStringLiteral(KV_LRF_SAMPLES) + "/none.db";
    QString pdf;
};

struct SampleCase {
    const char* file;
    int pages;
    // An empty texts string checks no text, because the split below skips empty parts.
    const char* texts; // "|"-separated
    // Space-separated width x height in pdfimages order; the comparison is exact, so count and
    // order both matter.
    const char* pictures;
};

class RenderSample : public RenderReport, public ::testing::WithParamInterface<SampleCase> {};

} // namespace

TEST_P(RenderSample, BecomesAPdfWithItsTextsAndPictures) {
    const SampleCase& c = GetParam();
    // A catalogue database of the sample installation offers frDBDataSet1 and frDBDataSet2.
    demo::Options opt;
    // A small generated installation with 40 parts and one device; the database path is switched
    // to its baza11.db before rendering.
    opt.outDir = dir.filePath("inst").toStdString();
    opt.parts = 40;
    opt.devices = 1;
    opt.pictures = false;
    demo::generate(opt);
    db = dir.filePath("inst/baza11.db");
    const ToolRun r = render(QStringLiteral(KV_LRF_SAMPLES) + "/" + c.file);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(pageCount(pdf), c.pages);
    const QString text = pdfText(pdf);
    for (const QString& t : QString::fromUtf8(c.texts).split(u'|', Qt::SkipEmptyParts))
        EXPECT_TRUE(text.contains(t)) << t.toStdString() << "\n" << text.toStdString();
    EXPECT_EQ(pictureSizes(pdf).join(u' '), QString::fromUtf8(c.pictures));
}

INSTANTIATE_TEST_SUITE_P(
    Lazarus, RenderSample,
    ::testing::Values(
        SampleCase{"rpta.lrf", 2, "Composite Report Test|Page 1 of 2|Page 2 of 2|Line 80, Line Through 80",
                   ""},
        SampleCase{"masterdetail.lrf", 1, "", ""},
        SampleCase{"disks.lrf", 1, "Report Header|AUTHOR|QTY|Page 1", "64x72"},
        SampleCase{"salidaimg.lrf", 1, "TITLE OF REPORT|Encabezado de pagina|Page 1/1", "450x300"},
        SampleCase{"images.lrf", 1, "bmp b/w|bmp 2 colors", "256x256 256x256"},
        SampleCase{"imgtester.lrf", 1, "Stretched=true, keepaspect=false",
                   "450x300 450x300 450x300 450x300 450x300 450x300 450x300 450x300 86x98 86x98 86x98 86x98 "
                   "86x98 86x98 86x98"}));

// Each installation template is rendered from a generated catalogue of 80 parts and two devices,
// and its captions and data must appear in the PDF.
TEST_F(RenderReport, FillsTheInstallationTemplatesAsTheCatalogueDoes) {
    demo::Options opt;
    opt.outDir = dir.filePath("inst").toStdString();
    opt.parts = 80;
    opt.devices = 2;
    demo::generate(opt);
    const QString inst = dir.filePath("inst/");
    db = inst + "baza11.db";

    // What the catalogue fills in: the captions from the text table (whole words: the template's own
    // texts hold some of them inside longer words), the device's name and its parts' codes.
    Database catalogue(db.toStdString());
    ToolRun r = render(inst + "reps/SchematTab.lrf", {"--device", "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QString text = pdfText(pdf);
    for (text::Slot caption :
         {text::DrawingPartsList, text::PosColumn, text::CodeColumn, text::DescriptionColumn})
        EXPECT_TRUE(hasWords(text, TLUM[caption])) << TLUM[caption].toStdString();
    // The device's description followed by its parts' codes. The inner joins keep only parts that
    // have a drawing mapping and a producer.
    const QStringList deviceTexts = column(
        catalogue, "select description from urzadzenia where id_urzadzenia = 1 union all "
                   "select c.code from czesci c join czesci_urzadzenia cu on cu.id_czesci = c.id_czesci "
                   "join schematy_map m on m.id_czesci = c.id_czesci and m.id_schematy = cu.id_urzadzenia "
                   "join producenci p on p.id_producenci = c.id_producenci where cu.id_urzadzenia = 1");
    // At least two values: the description and one part code; otherwise the loop below would prove
    // little.
    ASSERT_GE(deviceTexts.size(), 2);
    for (const QString& t : deviceTexts)
        EXPECT_TRUE(text.contains(t)) << t.toStdString();
    EXPECT_TRUE(text.contains(demo::inLanguage("Page 1 of", "Strona 1 z"))); // the page numbers

    // Part 1's card must fit on one page and show its code, the devices that use it and a 240 by
    // 180 photo.
    r = render(inst + "reps/Czesci.lrf", {"--part", "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(pageCount(pdf), 1);
    text = pdfText(pdf);
    for (text::Slot caption : {text::PartCode, text::PartPrice, text::Producer, text::OtherDevices})
        EXPECT_TRUE(hasWords(text, TLUM[caption])) << TLUM[caption].toStdString();
    const QStringList partTexts =
        column(catalogue,
               "select code from czesci where id_czesci = 1 union all select u.description from urzadzenia u "
               "join czesci_urzadzenia cu on cu.id_urzadzenia = u.id_urzadzenia where cu.id_czesci = 1");
    ASSERT_GE(partTexts.size(), 2); // the code and at least one device that uses the part
    for (const QString& t : partTexts)
        EXPECT_TRUE(text.contains(t)) << t.toStdString();
    EXPECT_TRUE(pictureSizes(pdf).contains("240x180")); // the part's photo

    // The drawing is chosen by file name; its 1400 by 1000 picture and its name must appear.
    r = render(inst + "reps/SchematPicture.lrf", {"--drawing", "ch-2000_1.jpg"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    text = pdfText(pdf);
    EXPECT_TRUE(text.contains(demo::inLanguage("Exploded view", "Schemat urządzenia"))); // the sheet's title
    EXPECT_TRUE(text.contains("ch-2000_1.jpg"));
    EXPECT_TRUE(pictureSizes(pdf).contains("1400x1000"));

    // An unknown drawing fails with exit code 1 and names the file on standard error.
    r = render(inst + "reps/SchematPicture.lrf", {"--drawing", "no-such.jpg"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("no-such.jpg")) << r.err.toStdString();
}

TEST_F(RenderReport, AMissingTemplateOrDatabaseIsNamed) {
    // Both the template and the default database are absent here; the error must name the
    // database.
    ToolRun r = render(dir.filePath("none.lrf"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("none.db")) << r.err.toStdString();
    // A single argument ends with exit code 2, apart from the 1 used for missing files.
    r = run(QStringLiteral(KV_RENDER_REPORT), {"a.lrf"});
    EXPECT_EQ(r.exitCode, 2);
}
