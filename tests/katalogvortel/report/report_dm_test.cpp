// The report data module: templates filled by name, rows offered to the templates, pictures
// converted and fitted, previews and direct prints.
#include "report/report_dm.h"

#include "base/message_texts.h"
#include "base/messages.h"
#include "base/parametry.h"
#include "language.h"
#include "report_fixture.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace reportfx;

namespace {

class ReportDMTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every message box is recorded and answered with true, so tests can compare the exact
        // texts shown.
        msg::SetResponder([this](const msg::Box& b) {
            boxes << b.text;
            return true;
        });
        WriteTemplates(folder);
        AddProducer(folder, 1, "Thermotec GmbH");
        AddDevice(folder, 7, "Convection heater CH-2000");
    }
    // Clearing the responder keeps the lambda, which captures this, from being called after the
    // fixture is gone.
    void TearDown() override { msg::SetResponder(nullptr); }

    // A template of our own in reps/ under the name of an installation template.
    void WriteTemplate(const QString& name, const QByteArray& objects, const char* pgSize = "9") {
        QFile f(FolderFile(folder, QStringLiteral("reps/") + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("<CONFIG><LazReport><Pages><Page1><PgSize Value=\"" + QByteArray(pgSize) + "\"/>" + objects +
                "</Page1></Pages></LazReport></CONFIG>");
    }

    TestProgramFolder folder;
    ReportCatcher catcher;
    QStringList boxes;
};

QByteArray memoXml(int n, const char* name, const char* text, int top = 40) {
    // A memo at left 40 and the given top, 300 by 40 units, Flags 3. The text is inserted raw, so
    // callers may put entities such as &#xA; in it.
    return QStringLiteral(
               "<Object%1><Name Value=\"%2\"/><Typ Value=\"gtMemo\"/><Data><Memo Value=\"%3\"/></Data>"
               "<Size><Left Value=\"40\"/><Top Value=\"%4\"/><Width Value=\"300\"/><Height Value=\"40\"/>"
               "</Size><Flags Value=\"3\"/></Object%1>")
        .arg(n)
        .arg(QLatin1String(name), QLatin1String(text))
        .arg(top)
        .toUtf8();
}

QByteArray pictureXml(int n, int w, int h) {
    // The object is always named Picture1, at 50,60 with Flags 5; only its width and height vary.
    return QStringLiteral(
               "<Object%1><Name Value=\"Picture1\"/><Typ Value=\"gtPicture\"/><Flags Value=\"5\"/>"
               "<Size><Left Value=\"50\"/><Top Value=\"60\"/><Width Value=\"%2\"/><Height Value=\"%3\"/>"
               "</Size></Object%1>")
        .arg(n)
        .arg(w)
        .arg(h)
        .toUtf8();
}

} // namespace

TEST_F(ReportDMTest, APartsListOfManyPartsRunsOverPagesWithHeadersOnEach) {
    // The transaction wraps the 300 inserts; positions run 1 to 150 on device 7.
    Transaction tx(folder.db());
    for (int i = 1; i <= 150; ++i) {
        AddPart(folder, i, "1000." + std::to_string(100 + i), "Part number " + std::to_string(i), 1);
        Use(folder, i, 7, i, "Position text " + std::to_string(i));
    }
    tx.commit();
    TReportDM dm;
    dm.RIR_ID_URZADZENIA = "7";
    dm.HEADERTEXT = "Convection heater CH-2000";
    dm.SCHOWSCHEMATTAB();
    ASSERT_EQ(catcher.previews.size(), 1u);
    const PreparedReport& r = catcher.previews[0];
    ASSERT_GE(r.pages.size(), 3u);
    int rows = 0;
    for (size_t p = 0; p < r.pages.size(); ++p) {
        const QStringList texts = r.pages[p].Texts();
        EXPECT_TRUE(texts.contains(TLUM[text::DrawingPartsList])) << p;
        EXPECT_TRUE(texts.contains("Convection heater CH-2000")) << p;
        EXPECT_TRUE(texts.contains(TLUM[text::PosColumn])) << p; // column captions repeated
        // The sample template's footer, in the build's language.
        const QString pageOf = demo::inLanguage("Page %1 of %2", "Strona %1 z %2");
        // The footer numbers each page as p+1 of the total page count.
        EXPECT_TRUE(texts.contains(pageOf.arg(p + 1).arg(r.pages.size()))) << p;
        // The RowCode items summed over every page must equal the 150 parts, so no row is lost or
        // repeated at page breaks.
        rows += int(r.pages[p].ItemsNamed("RowCode").size());
    }
    EXPECT_EQ(rows, 150);
    // In position order, 10 after 9.
    const QStringList first = r.pages[0].Texts();
    // Position order is numeric: a text sort would put "Position text 10" before "Position text
    // 9".
    EXPECT_LT(first.indexOf("Position text 9"), first.indexOf("Position text 10"));
    // The dataset is closed once the report has been handed over.
    EXPECT_FALSE(dm.Sqlite3Dataset1.Active());
}

TEST_F(ReportDMTest, FilledMemosGetExactlyOneLineAndAMissingObjectIsSkipped) {
    AddPart(folder, 1, "1100.070", "Heating element", 1);
    // replace renames the third memo to Pricey, a name the data module does not fill, so its own
    // text must stay.
    WriteTemplate("Czesci.lrf", memoXml(1, "CODE", "line one&#xA;line two&#xA;") +
                                    memoXml(2, "Notes", "x", 100) +
                                    memoXml(3, "Price", "kept", 160).replace("Price", "Pricey"));
    TReportDM dm;
    dm.ID_CZESCI = "1";
    // The photo path points to no file; this must not raise a message box.
    dm.SHOWCZESCI(FolderFile(folder, "cphoto/none.jpg"));
    ASSERT_EQ(catcher.previews.size(), 1u);
    const PreparedPage& page = catcher.previews[0].pages[0];
    // The two-line memo written as CODE is found as Code and holds exactly one line, the caption.
    EXPECT_EQ(page.ItemsNamed("Code")[0]->object.memo, QStringList{TLUM[text::PartCode]});
    EXPECT_EQ(page.ItemsNamed("Notes")[0]->object.memo, QStringList{TLUM[text::Notes]});
    EXPECT_EQ(page.ItemsNamed("Pricey")[0]->object.memo, QStringList{"kept"});
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(ReportDMTest, ADrawingIsConvertedShrunkOnlyWhenSmallerBothWaysAndNamedUnderTheTemplatesLine) {
    struct Case {
        int w, h;
        QSize object;
    };
    // Traces: a 300 by 200 drawing is smaller both ways than the 400 by 300 box, so the box
    // shrinks to 300 by 200. 500 by 200 is wider, so the box stays. An equal size also leaves the
    // box as it is.
    for (const Case c :
         {Case{300, 200, {300, 200}}, Case{500, 200, {400, 300}}, Case{400, 300, {400, 300}}}) {
        WriteTemplate("SchematPicture.lrf",
                      pictureXml(1, 400, 300) + memoXml(2, "Memo1", "Exploded view&#xA;", 400));
        WriteJpeg(folder, "schemat/d.jpg", c.w, c.h);
        // The catcher lives for the whole test, so each case starts with no previews.
        catcher.previews.clear();
        TReportDM dm;
        dm.ADDPICT("d.jpg");
        dm.SHOWREPPICTURES();
        ASSERT_EQ(catcher.previews.size(), 1u);
        const PreparedPage& page = catcher.previews[0].pages[0];
        const ReportObject& pic = page.ItemsNamed("Picture1")[0]->object;
        EXPECT_EQ(pic.rect, QRect(QPoint(50, 60), c.object)) << c.w << "x" << c.h;
        EXPECT_EQ(pic.picture.size(), QSize(c.w, c.h));
        // The template's line comes first without a trailing empty line, and the file name is
        // added below it.
        EXPECT_EQ(page.ItemsNamed("Memo1")[0]->object.memo, (QStringList{"Exploded view", "d.jpg"}));
    }
    // The drawing is also written as a BMP file under temp/.
    EXPECT_TRUE(QFile::exists(FolderFile(folder, "temp/repImg.bmp")));
}

TEST_F(ReportDMTest, CatalogueTextsPrintAsStoredAndOnlyTheTemplatesOwnTextIsEvaluated) {
    // 3000 nested brackets around 1: text that could only be read with deep evaluation.
    const QString deep = QString(3000, u'[') + "1" + QString(3000, u']');
    WriteTemplate("SchematTab.lrf", memoXml(1, "NazwaUrzadzenia", "[DATE]") + memoXml(2, "Memo1", "x", 100));
    WriteTemplate("SchematPicture.lrf",
                  pictureXml(1, 400, 300) + memoXml(2, "Memo1", "Drawing [1+1]&#xA;", 400));
    WriteJpeg(folder, "schemat/pump[1].jpg", 40, 30);
    // Both names must print as stored, while the template's own "[1+1]" becomes 2 and the file
    // name pump[1].jpg stays as written.
    for (const QString& name : {QStringLiteral("Heater [DE] 2000 [1+1]"), deep}) {
        catcher.previews.clear();
        TReportDM dm;
        dm.RIR_ID_URZADZENIA = "7";
        dm.HEADERTEXT = name;
        dm.SCHOWSCHEMATTAB();
        dm.ADDPICT("pump[1].jpg");
        dm.SHOWREPPICTURES();
        ASSERT_EQ(catcher.previews.size(), 2u);
        const QStringList list = catcher.previews[0].pages[0].ItemsNamed("NazwaUrzadzenia")[0]->object.memo;
        ASSERT_FALSE(list.isEmpty());
        EXPECT_EQ(list[0].left(6), name.left(6)); // what fits of a very long name, as it stands
        // The printed lines joined together form a start of the name, so a long name may be cut
        // but not changed.
        EXPECT_TRUE(name.startsWith(list.join("")));
        EXPECT_EQ(catcher.previews[1].pages[0].ItemsNamed("Memo1")[0]->object.memo,
                  (QStringList{"Drawing 2", "pump[1].jpg"}));
    }
}

TEST_F(ReportDMTest, TwoDrawingsGiveTwoPreviewsAndAMissingOneEndsTheRun) {
    WriteJpeg(folder, "schemat/a.jpg", 120, 80, Qt::red);
    WriteJpeg(folder, "schemat/b.jpg", 90, 60, Qt::blue);
    TReportDM dm;
    // The third drawing is missing, so the run stops there and the fourth is never shown.
    for (const char* name : {"a.jpg", "b.jpg", "missing.jpg", "a.jpg"})
        dm.ADDPICT(name);
    EXPECT_THROW(dm.SHOWREPPICTURES(), ReportError);
    ASSERT_EQ(catcher.previews.size(), 2u);
    EXPECT_EQ(catcher.previews[0].pages[0].ItemsNamed("Picture1")[0]->object.picture.size(), QSize(120, 80));
    EXPECT_EQ(catcher.previews[1].pages[0].ItemsNamed("Picture1")[0]->object.picture.size(), QSize(90, 60));
    // A name that leads out of the drawing folder is refused with ReportError.
    EXPECT_THROW(dm.SHOWREPPICTURE("../baza11.db"), ReportError);
}

TEST_F(ReportDMTest, APartWithoutProducerHasADashOnItsCardAndIsMissingFromTheList) {
    AddPart(folder, 1, "1100.070", "Heating element", 1);
    // Producer 99 was never added, so this part has no producer.
    AddPart(folder, 2, "2300.110", "Orphan screw", 99);
    AddDevice(folder, 8, "Fan heater FH-20");
    Use(folder, 1, 7, 1, "Heating element 750 W");
    Use(folder, 2, 7, 2, "Screw M5x12");
    // Links part 2 to device 8 as well, so its card lists two devices.
    folder.exec("insert into czesci_urzadzenia(id_czesci, id_urzadzenia) values(2, 8)");
    TReportDM dm;
    dm.RIR_ID_URZADZENIA = "7";
    dm.SCHOWSCHEMATTAB();
    dm.ID_CZESCI = "2";
    dm.SHOWCZESCI(QString());
    ASSERT_EQ(catcher.previews.size(), 2u);
    const QStringList list = AllTexts(catcher.previews[0]);
    EXPECT_TRUE(list.contains("Heating element 750 W"));
    EXPECT_FALSE(list.contains("Screw M5x12"));
    const QStringList card = AllTexts(catcher.previews[1]);
    EXPECT_TRUE(card.contains("Orphan screw"));
    // The producer field shows a dash when there is no producer row.
    EXPECT_EQ(catcher.previews[1].pages[0].ItemsNamed("ProducerValue")[0]->object.memo, QStringList{"-"});
    EXPECT_TRUE(card.contains(QString::fromUtf8("\xE2\x96\xB8  Convection heater CH-2000")));
    EXPECT_TRUE(card.contains(QString::fromUtf8("\xE2\x96\xB8  Fan heater FH-20")));
    EXPECT_TRUE(card.contains("12.50")); // the price with two decimals
}

TEST_F(ReportDMTest, ACardWithoutItsPhotoKeepsTheTemplatesPictureNotAnEarlierOne) {
    AddPart(folder, 1, "1100.070", "Heating element", 1, "1100.070.jpg");
    WriteJpeg(folder, "cphoto/1100.070.jpg", 240, 180);
    // temp/ is removed first, so the card must create it again.
    ASSERT_TRUE(QDir(FolderFile(folder, "temp")).removeRecursively());
    // The template's own picture size, compared with the card that has no photo.
    const QSize templatePicture =
        LoadReportTemplate(FolderFile(folder, "reps/Czesci.lrf")).FindObject("Picture1")->picture.size();
    TReportDM dm;
    dm.ID_CZESCI = "1";
    dm.SHOWCZESCI(FolderFile(folder, "cphoto/1100.070.jpg"));
    EXPECT_TRUE(QFile::exists(FolderFile(folder, "temp/repImg.bmp"))); // temp/ made when missing
    dm.SHOWCZESCI(FolderFile(folder, "cphoto/gone.jpg"));
    ASSERT_EQ(catcher.previews.size(), 2u);
    const ReportObject& with = catcher.previews[0].pages[0].ItemsNamed("Picture1")[0]->object;
    const ReportObject& without = catcher.previews[1].pages[0].ItemsNamed("Picture1")[0]->object;
    EXPECT_EQ(with.picture.size(), QSize(240, 180));
    // The second card shows the template's picture, not the 240 by 180 photo left over from the
    // first.
    EXPECT_EQ(without.picture.size(), templatePicture);
    EXPECT_EQ(with.rect, without.rect); // the card's picture keeps its size
}

TEST_F(ReportDMTest, DirectPrintSendsEveryPageAndAFailedPreparationIsReported) {
    Transaction tx(folder.db());
    for (int i = 1; i <= 120; ++i) {
        AddPart(folder, i, "1000." + std::to_string(100 + i), "Part", 1);
        Use(folder, i, 7, i, "Row");
    }
    tx.commit();
    TReportDM dm;
    // With BPRINT set, the report goes to the printer catcher and no preview is shown.
    dm.BPRINT = true;
    dm.RIR_ID_URZADZENIA = "7";
    dm.SCHOWSCHEMATTAB();
    ASSERT_EQ(catcher.printed.size(), 1u);
    EXPECT_GE(catcher.printed[0].pages.size(), 3u);
    EXPECT_TRUE(catcher.previews.empty());

    // A report that would run past the page limit cannot be prepared.
    WriteTemplate("SchematTab.lrf",
                  "<Object1><Name Value=\"Rows\"/><Typ Value=\"gtBand\"/><BandType Value=\"btMasterData\"/>"
                  "<DatasetStr Value=\"999999\"/><Size><Top Value=\"40\"/><Width Value=\"752\"/>"
                  "<Height Value=\"400\"/></Size></Object1>"
                  "<Object2><Name Value=\"Rule\"/><Typ Value=\"gtLine\"/><Size><Left Value=\"40\"/>"
                  "<Top Value=\"50\"/><Width Value=\"300\"/><Height Value=\"0\"/></Size></Object2>");
    dm.SCHOWSCHEMATTAB();
    // The failed direct print sends nothing and shows only the general preparation-failed text.
    EXPECT_EQ(catcher.printed.size(), 1u);
    EXPECT_EQ(boxes, QStringList{texts::PrepareReportFailed()});
    dm.BPRINT = false;
    dm.SCHOWSCHEMATTAB();
    EXPECT_TRUE(catcher.previews.empty());
    ASSERT_EQ(boxes.size(), 2);
    // The preview path shows a second box whose text holds the too-long message built with 5000.
    EXPECT_TRUE(boxes[1].contains(texts::ReportTooLong(5000))) << boxes[1].toStdString();
}

TEST_F(ReportDMTest, AMissingTemplateEndsTheRunNamingTheFile) {
    // Without SchematTab.lrf, the call throws ReportError naming the file, and no preview is made.
    ASSERT_TRUE(QFile::remove(FolderFile(folder, "reps/SchematTab.lrf")));
    TReportDM dm;
    dm.RIR_ID_URZADZENIA = "7";
    try {
        dm.SCHOWSCHEMATTAB();
        FAIL();
    } catch (const ReportError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("SchematTab.lrf")) << e.what();
    }
    EXPECT_TRUE(catcher.previews.empty());
}

TEST_F(ReportDMTest, TheGlobalModuleIsTheLivingOne) {
    {
        // While it lives, the module is the global ReportDM and both datasets are open; after its
        // scope ends the global is null again.
        TReportDM dm;
        EXPECT_EQ(ReportDM, &dm);
        EXPECT_TRUE(dm.Sqlite3Dataset1.Active());
        EXPECT_TRUE(dm.Sqlite3Dataset2.Active());
    }
    EXPECT_EQ(ReportDM, nullptr);
}
