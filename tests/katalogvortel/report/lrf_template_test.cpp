// Reading report templates: the six public sample templates and small templates written here.
#include "report/lrf_template.h"

#include "base/message_texts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Joins the KV_LRF_SAMPLES folder macro and the file name with a slash; nothing checks that the
// file exists, so a wrong name only shows up when LoadReportTemplate throws.
QString sample(const char* name) {
    return QStringLiteral(KV_LRF_SAMPLES) + QLatin1Char('/') + QLatin1String(name);
}

// Adds the bool comparison as 0 or 1 for every object on every page. For example, a page with two
// memos and one band gives 2 for ObjectKind::Memo.
int countKind(const ReportTemplate& t, ObjectKind k) {
    int n = 0;
    for (const TemplatePage& p : t.pages)
        for (const ReportObject& o : p.objects)
            n += o.kind == k;
    return n;
}

// Expected figures for one sample file. Objects of any kind besides the four counted, such as
// Other, are not checked, so the counts need not add up to the number of objects.
struct SampleCase {
    const char* file;
    int width, height; // page in units
    int bands, memos, pictures, lines;
    bool doublePass;
};

class SampleTemplates : public ::testing::TestWithParam<SampleCase> {};

} // namespace

// Every sample must load as exactly one page, with its paper size, its object counts per kind and
// its double-pass setting as listed in the instantiation below.
TEST_P(SampleTemplates, LoadWithTheirPaperAndObjects) {
    const SampleCase& c = GetParam();
    const ReportTemplate t = LoadReportTemplate(sample(c.file));
    // ASSERT rather than EXPECT, because pages[0] is read below and must exist.
    ASSERT_EQ(t.pages.size(), 1u);
    EXPECT_EQ(t.pages[0].widthUnits, c.width);
    EXPECT_EQ(t.pages[0].heightUnits, c.height);
    EXPECT_EQ(countKind(t, ObjectKind::Band), c.bands);
    EXPECT_EQ(countKind(t, ObjectKind::Memo), c.memos);
    EXPECT_EQ(countKind(t, ObjectKind::Picture), c.pictures);
    EXPECT_EQ(countKind(t, ObjectKind::Line), c.lines);
    EXPECT_EQ(t.doublePass, c.doublePass);
    // The bands span the whole paper: the paper was found from code, points or band width alike.
    for (const ReportObject& o : t.pages[0].objects)
        if (o.isBand())
            EXPECT_EQ(o.rect.width(), c.width) << o.name.toStdString();
    // A null picture here would mean the embedded picture data was not decoded, although the
    // object count above could still be right.
    for (const ReportObject& o : t.pages[0].objects)
        if (o.kind == ObjectKind::Picture)
            EXPECT_FALSE(o.picture.isNull()) << o.name.toStdString();
}

// Two paper sizes occur, 773 by 1008 and 752 by 1071 units. The band-width loop checks nothing for
// images.lrf and imgtester.lrf, which have no bands.
INSTANTIATE_TEST_SUITE_P(Lazarus, SampleTemplates,
                         ::testing::Values(SampleCase{"rpta.lrf", 773, 1008, 6, 7, 0, 0, true},
                                           SampleCase{"masterdetail.lrf", 773, 1008, 4, 16, 0, 2, true},
                                           SampleCase{"disks.lrf", 773, 1008, 3, 14, 1, 3, false},
                                           SampleCase{"salidaimg.lrf", 752, 1071, 3, 7, 1, 0, true},
                                           SampleCase{"images.lrf", 773, 1008, 0, 2, 2, 0, false},
                                           SampleCase{"imgtester.lrf", 752, 1071, 0, 6, 15, 0, true}));

// Reads single named objects and compares geometry, font, colour, alignment, frame, dataset, memo
// text, fill and paper size with the values stored in the samples.
TEST(LrfTemplate, SampleDetailsComeOutAsWritten) {
    const ReportTemplate disks = LoadReportTemplate(sample("disks.lrf"));
    const ReportObject* logo = disks.FindObject(QStringLiteral("picture1"));
    ASSERT_TRUE(logo);
    // The decoded image is 64 by 72 pixels while its box is 128 by 142 units, so the picture's own
    // size is kept apart from the rectangle it is drawn in.
    EXPECT_EQ(logo->picture.size(), QSize(64, 72));
    EXPECT_EQ(logo->rect, QRect(23, 46, 128, 142));
    EXPECT_EQ(logo->flags, 5);
    const ReportObject* header = disks.FindObject(QStringLiteral("Memo11"));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->font.family, "Arial Black");
    EXPECT_EQ(header->font.pointSize, 48);
    EXPECT_EQ(header->font.color, QColor(0xC4, 0x7B, 0xDF)); // $00DF7BC4 is blue-green-red
    EXPECT_EQ(header->align, HAlign::Right);
    EXPECT_EQ(disks.FindObject(QStringLiteral("Line3"))->frameWidth, 3);
    EXPECT_EQ(disks.FindObject(QStringLiteral("Band2"))->datasetStr, "frDBDataSet1");

    const ReportTemplate rpta = LoadReportTemplate(sample("rpta.lrf"));
    // The name is built from UTF-8 bytes, so the loader must keep non-ASCII characters in names
    // for FindObject to match.
    const ReportObject* title = rpta.FindObject(QString::fromUtf8("t\xC3\xADtulodel REPORTE1"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->bandType, BandType::ReportTitle);
    // A dataset given as a plain number stays the string "80"; it is not turned into a count here.
    EXPECT_EQ(rpta.FindObject(QStringLiteral("DatosMaestros1"))->datasetStr, "80");
    EXPECT_EQ(rpta.FindObject(QStringLiteral("Memo1"))->memo, QStringList{"Composite Report Test, Report A"});
    // frameSides holds side flags; only the bottom one is set for this memo.
    EXPECT_EQ(rpta.FindObject(QStringLiteral("Memo1"))->frameSides, kFrameBottom);

    const ReportTemplate img = LoadReportTemplate(sample("salidaimg.lrf"));
    EXPECT_EQ(img.FindObject(QStringLiteral("Picture1"))->picture.size(), QSize(450, 300));
    // Field expressions in memo text are kept as written, brackets and quotes included, and are
    // not evaluated at load time.
    EXPECT_EQ(img.FindObject(QStringLiteral("Memo2"))->memo, QStringList{"[Detail.\"TITLE\"]"});
    EXPECT_EQ(img.FindObject(QStringLiteral("Memo1"))->fill, QColor(192, 192, 192));
    EXPECT_EQ(img.pages[0].pageSize.id(), QPageSize::A4);
}

TEST(LrfTemplate, ReadsByNameInAnyOrderAndIgnoresWhatItDoesNotKnow) {
    // ObjectCount after the objects, Object2 before Object1, unknown elements, "1" booleans, numeric
    // Typ, CR LF memo lines, zero margins, landscape A4 from the built-in printer's tenths of mm.
    const QByteArray xml = R"(<?xml version="1.0"?>
<CONFIG><LazReport><Future Value="x"/><Pages><DoublePass Value="1"/><SelectedPrinter Value="Default printer"/>
<Page1><Object2><Name Value="Title"/><Typ Value="0"/><Size><Top Value="10"/><Left Value="20"/><Width Value="200"/>
<Height Value="30"/></Size><Data><Memo Value="one&#xD;&#xA;&#xD;&#xA;three&#xD;&#xA;"/></Data><Unknown><Deep Value="1"/></Unknown>
<Font><Style Value="fsBold,fsItalic"/><Size Value="0"/></Font><Visible Value="0"/></Object2>
<Object1><Typ Value="gtAddIn"/><ClassName Value="TfrBarCodeView"/><Name Value="Bar"/></Object1>
<ObjectCount Value="2"/><ClassName Value="TfrPageReport"/><Width Value="2970"/><Height Value="2100"/>
<PgSize Value="256"/><Orientation Value="poLandscape"/><Margins><left Value="0"/><Top Value="40"/></Margins></Page1>
<Page2><ClassName Value="TfrPageDialog"/></Page2><PageCount Value="2"/></Pages></LazReport></CONFIG>)";
    // The second argument is the name used in error messages; "test" is enough, because nothing
    // here fails.
    const ReportTemplate t = ParseReportTemplate(xml, QStringLiteral("test"));
    ASSERT_EQ(t.pages.size(), 1u); // the dialog page is no printable page
    const TemplatePage& p = t.pages[0];
    EXPECT_TRUE(t.doublePass);
    EXPECT_EQ(p.orientation, QPageLayout::Landscape);
    // The 2970 by 2100 given in tenths of a millimetre come out as 1064 by 758 units, wider than
    // high as the landscape orientation says.
    EXPECT_EQ(QSize(p.widthUnits, p.heightUnits), QSize(1064, 758));
    // The zero left margin reads as 18 units, the same value the overflow test below expects for
    // negative or unreadable margins, while Top 40 is taken as written.
    EXPECT_EQ(p.marginLeft, 18);
    EXPECT_EQ(p.marginTop, 40);
    ASSERT_EQ(p.objects.size(), 2u);
    // Object1 comes first although it is written after Object2, so objects are ordered by the
    // number in their element name. The add-in object without a known class becomes Other.
    EXPECT_EQ(p.objects[0].kind, ObjectKind::Other);
    const ReportObject& m = p.objects[1];
    EXPECT_EQ(m.kind, ObjectKind::Memo);
    EXPECT_EQ(m.rect, QRect(20, 10, 200, 30));
    // The CR LF text "one, empty, three, newline" gives three lines: the empty middle line is
    // kept, and the final line break adds no empty fourth line.
    EXPECT_EQ(m.memo, (QStringList{"one", "", "three"}));
    EXPECT_FALSE(m.visible);
    EXPECT_TRUE(m.font.bold && m.font.italic);
    // A font size of 0 is replaced by 10 points.
    EXPECT_EQ(m.font.pointSize, 10);
}

// Colours come as names, as $00BBGGRR hex or as decimal numbers. In the decimal 255 the low byte
// is red. clNone gives an invalid QColor, and an unknown name gives the fallback argument.
TEST(LrfTemplate, ColoursAsTheFormatWritesThem) {
    EXPECT_EQ(ParseReportColor("clRed", Qt::black), QColor(255, 0, 0));
    EXPECT_EQ(ParseReportColor("$00DF7BC4", Qt::black), QColor(0xC4, 0x7B, 0xDF));
    EXPECT_EQ(ParseReportColor("255", Qt::black), QColor(255, 0, 0));
    EXPECT_FALSE(ParseReportColor("clNone", Qt::black).isValid());
    EXPECT_EQ(ParseReportColor("clSomething", Qt::blue), QColor(Qt::blue));
}

// Three ways a file can fail: it is absent, its XML breaks off, or it is well-formed XML of
// another kind. Each must throw a ReportError whose text holds the full path.
TEST(LrfTemplate, AFileThatCannotServeFailsNamingIt) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("none.lrf");
    const QString broken = dir.filePath("broken.lrf");
    const QString other = dir.filePath("other.lrf");
    {
        // The block closes the file before loading, so the written bytes are on disk when
        // LoadReportTemplate reads them.
        QFile f(broken);
        f.open(QIODevice::WriteOnly);
        f.write("<CONFIG><LazReport><Pages>");
    }
    {
        QFile f(other);
        f.open(QIODevice::WriteOnly);
        f.write("<html><body/></html>");
    }
    for (const QString& file : {missing, broken, other}) {
        try {
            LoadReportTemplate(file);
            // Reached only when no exception was thrown; the loop still goes on to the remaining
            // files.
            ADD_FAILURE() << file.toStdString();
        } catch (const ReportError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(file)) << e.what();
        }
    }
}

TEST(LrfTemplate, NumbersOutOfAnyPaperAreHeldWithoutOverflow) {
    // Found by fuzzing: a left edge and a width of INT_MAX overflowed the object's rectangle. Sizes
    // are held to a million units either way, and a number no int can hold reads as no value.
    struct Case {
        const char *left, *width, *gapX;
        QRect rect;
        int gap;
    };
    // Traces: INT_MAX is held to 1000000 and INT_MIN to -1000000. 99999999999, 1e300, inf and nan
    // cannot be held by an int, so they give 0. -1e9 is held to -1000000, and 12.6 rounds to 13.
    // Top 5 and Height 7 pass unchanged.
    for (const Case& c :
         {Case{"2147483647", "2147483647", "-2147483648", QRect(1000000, 5, 1000000, 7), -1000000},
          Case{"99999999999", "1e300", "inf", QRect(0, 5, 0, 7), 0},
          Case{"-1e9", "12.6", "nan", QRect(-1000000, 5, 13, 7), 0}}) {
        // %1 fills both the page's left margin and the object's left edge, so one value tests
        // both.
        const QByteArray xml =
            QStringLiteral(R"(<CONFIG><LazReport><Pages><Page1><Margins><left Value="%1"/></Margins>
<Object1><Name Value="M"/><ClassName Value="TfrMemoView"/><Size><Left Value="%1"/><Top Value="5"/>
<Width Value="%2"/><Height Value="7"/></Size><Data><GapX Value="%3"/></Data></Object1></Page1></Pages></LazReport></CONFIG>)")
                .arg(QLatin1String(c.left), QLatin1String(c.width), QLatin1String(c.gapX))
                .toUtf8();
        const ReportTemplate t = ParseReportTemplate(xml, QStringLiteral("test"));
        ASSERT_EQ(t.pages.size(), 1u);
        ASSERT_EQ(t.pages[0].objects.size(), 1u);
        const ReportObject& m = t.pages[0].objects[0];
        EXPECT_EQ(m.rect, c.rect) << c.left << " " << c.width;
        EXPECT_EQ(m.gapX, c.gap) << c.gapX;
        // A positive held value becomes the margin (1000000 in the first case); 0 and -1000000
        // give the 18-unit margin.
        EXPECT_EQ(t.pages[0].marginLeft, c.rect.left() > 0 ? c.rect.left() : 18) << c.left;
    }
}

// A depth of 200 inside LazReport is accepted. Depths of 300 and 150000 are refused with the exact
// depth-limit message for a limit of 256, even though those documents have no LazReport element,
// so the depth error wins over any structural one.
TEST(LrfTemplate, ElementsNestedTooDeepAreRefusedWithoutRecursion) {
    const QByteArray ok = "<CONFIG><LazReport>" + QByteArray("<a>").repeated(200) +
                          QByteArray("</a>").repeated(200) + "</LazReport></CONFIG>";
    EXPECT_NO_THROW(ParseReportTemplate(ok, "ok"));
    for (int depth : {300, 150000}) {
        const QByteArray xml =
            "<CONFIG>" + QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth) + "</CONFIG>";
        try {
            ParseReportTemplate(xml, "deep.lrf");
            ADD_FAILURE() << depth << " levels were read";
        } catch (const ReportError& e) {
            // The whole message is compared, so it must name the file given to ParseReportTemplate
            // and the limit 256.
            EXPECT_EQ(QString::fromUtf8(e.what()), texts::ReportTemplateTooDeep("deep.lrf", 256));
        }
    }
}

// Picture data that no reader decodes leaves an empty box, and the template says why once.
TEST(LrfTemplate, AnUndecodablePictureIsAnEmptyBoxWithAWarning) {
    // Photo has picture data that no image reader decodes; Logo has a picture type but no data at
    // all.
    const QByteArray xml = R"(<CONFIG><LazReport><Pages><Page1>
<Object1><Name Value="Photo"/><Typ Value="gtPicture"/><Picture><Type Ext="jpg" Value="255"/>
<Data Value="FFD8FFE000104A464946DEADBEEF"/></Picture></Object1>
<Object2><Name Value="Logo"/><Typ Value="gtPicture"/><Picture><Type Value="0"/></Picture></Object2>
</Page1></Pages></LazReport></CONFIG>)";
    const ReportTemplate t = ParseReportTemplate(xml, "broken");
    ASSERT_NE(t.FindObject("Photo"), nullptr);
    EXPECT_TRUE(t.FindObject("Photo")->picture.isNull());
    // Exactly one warning: the Logo object, which has no data, adds none, and Photo is named once.
    EXPECT_EQ(t.warnings, QStringList{texts::TemplatePictureUnreadable("Photo")});
}
