// Laying reports out: bands over datasets, page breaks with headers and footers, special names,
// stretching rows, and the sample templates with datasets of their own.
#include "report/report_engine.h"

#include "dataset.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

QString sample(const char* name) {
    return QStringLiteral(KV_LRF_SAMPLES) + QLatin1Char('/') + QLatin1String(name);
}

// A small database of albums by country for the master-detail samples.
class SampleData : public ::testing::Test {
protected:
    void SetUp() override {
        file = dir.filePath("albums.db").toStdString();
        Database db(file);
        db.exec("create table master(ID INTEGER, COUNTRY VARCHAR(40));"
                "create table detail(MASTER_ID INTEGER, AUTHOR VARCHAR(40), TITLE VARCHAR(40), COMPANY1 "
                "VARCHAR(40),"
                " YEAR INTEGER, QTY INTEGER, PRICE FLOAT, IN_STOCK INTEGER);"
                "insert into master values(1, 'Norway'), (2, 'Chile'), (3, 'Empty land');"
                "insert into detail values(1, 'Grieg', 'Peer Gynt', 'Nordic', 1876, 2, 1000.5, 1),"
                " (1, 'Ibsen', 'Brand', 'Nordic', 1865, 1, 20, 0), (2, 'Parra', 'Gracias a la vida', "
                "'Andes', 1966,"
                " 3, 10, 1);");
        master.SetFileName(file);
        master.Open("select * from master order by ID");
        detail.SetFileName(file);
        data.datasets = {
            {{"frDbMaster", "Master"}, &master, {}},
            {{"frDbDetail", "Detail"},
             &detail,
             [this] {
                 const std::string id = master.RecordCount() ? master.FieldByName("ID").AsString() : "0";
                 detail.Open("select * from detail where MASTER_ID = ? order by rowid",
                             {SqlValue::number(id)});
             }},
        };
    }

    QTemporaryDir dir;
    std::string file;
    Dataset master{"Master"};
    Dataset detail{"Detail"};
    ReportData data;
};

int indexOf(const QStringList& texts, const QString& t) {
    return int(texts.indexOf(t));
}

} // namespace

TEST_F(SampleData, MasterDetailPrintsEachCountryWithItsAlbumsAndTotals) {
    const ReportTemplate t = LoadReportTemplate(sample("masterdetail.lrf"));
    detail.Open("select * from detail where 0"); // the binding reopens it for every master row
    const PreparedReport r = PrepareReport(t, data);
    ASSERT_EQ(r.pages.size(), 1u);
    const QStringList texts = r.pages[0].Texts();
    // The country without albums is not printed: its master band has no "print if empty".
    EXPECT_FALSE(texts.contains("Empty land"));
    const int norway = indexOf(texts, "Norway"), chile = indexOf(texts, "Chile");
    ASSERT_GE(norway, 0);
    ASSERT_GT(chile, norway);
    EXPECT_GT(indexOf(texts, "Peer Gynt"), norway);
    EXPECT_LT(indexOf(texts, "Peer Gynt"), chile);
    EXPECT_GT(indexOf(texts, "Gracias a la vida"), chile);
    EXPECT_TRUE(texts.contains("$2,001.00")) << texts.join("|").toStdString(); // [[QTY]*[PRICE]]
    EXPECT_TRUE(texts.contains("2 Albums -> $2,021.00"));
    EXPECT_TRUE(texts.contains("1 Albums -> $30.00"));
    EXPECT_EQ(texts.count("Title"), 2); // detail header once per country
    EXPECT_TRUE(r.warnings.isEmpty());
}

TEST_F(SampleData, AHostFunctionNobodyOffersPrintsEmptyAndHeadersFollowTheirType) {
    const ReportTemplate t = LoadReportTemplate(sample("salidaimg.lrf"));
    data.datasets[1].beforeStart = [this] { detail.Open("select * from detail order by rowid"); };
    const PreparedReport r = PrepareReport(t, data);
    ASSERT_EQ(r.pages.size(), 1u);
    const QStringList texts = r.pages[0].Texts();
    EXPECT_TRUE(texts.contains("Page 1/1 "));
    EXPECT_TRUE(texts.contains("Gracias a la vida"));
    // The page header (flag 48: also on the first page) follows the report title although the design
    // puts it below the data band.
    const auto title = r.pages[0].ItemsNamed("Memo1");
    const auto header = r.pages[0].ItemsNamed("Memo6");
    ASSERT_EQ(title.size(), 1u);
    ASSERT_EQ(header.size(), 1u);
    EXPECT_LT(title[0]->object.rect.top(), header[0]->object.rect.top());
    const auto flag = r.pages[0].ItemsNamed("Memo5");
    ASSERT_EQ(flag.size(), 3u);
    EXPECT_EQ(flag[0]->object.memo, QStringList{""});
    const auto rows = r.pages[0].ItemsNamed("Memo2");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_GT(rows[0]->object.rect.top(), header[0]->object.rect.top()); // data below the page header
}

TEST(ReportEngine, EightyVirtualRowsBreakIntoPagesWithHeaderFooterAndPageCount) {
    const ReportTemplate t = LoadReportTemplate(sample("rpta.lrf"));
    const PreparedReport r = PrepareReport(t, ReportData{});
    ASSERT_EQ(r.pages.size(), 2u);
    int rows = 0;
    for (size_t i = 0; i < r.pages.size(); ++i) {
        const QStringList texts = r.pages[i].Texts();
        EXPECT_TRUE(texts.contains(QStringLiteral("Page %1 of 2").arg(i + 1)));
        EXPECT_TRUE(texts.contains("Page Footer, Report A"));
        rows += int(r.pages[i].ItemsNamed("Memo5").size());
        for (const PreparedItem& it : r.pages[i].items)
            EXPECT_LE(it.object.rect.bottom(), r.pages[i].heightUnits - 18) << it.object.name.toStdString();
    }
    EXPECT_EQ(rows, 80);
    EXPECT_EQ(r.pages[0].Texts().count("Composite Report Test, Report A"), 1);
    EXPECT_EQ(r.pages[1].Texts().count("Composite Report Test, Report A"), 0);
    EXPECT_TRUE(r.pages[1].Texts().contains("Line 80, Line Through 80, Current 80, Report A"));
    EXPECT_TRUE(r.pages[1].Texts().contains("Master Footer, Report A"));
}

TEST(ReportEngine, PicturesAndFreeObjectsStayWhereTheFilePutsThem) {
    const ReportTemplate t = LoadReportTemplate(sample("images.lrf"));
    const PreparedReport r = PrepareReport(t, ReportData{});
    ASSERT_EQ(r.pages.size(), 1u);
    const auto pic = r.pages[0].ItemsNamed("Picture2");
    ASSERT_EQ(pic.size(), 1u);
    EXPECT_EQ(pic[0]->object.rect, QRect(356, 32, 220, 186));
    EXPECT_EQ(pic[0]->object.picture.size(), QSize(256, 256));
    EXPECT_TRUE(r.pages[0].Texts().contains("bmp 2 colors"));
}

TEST(ReportEngine, ABandReadingADatasetNobodyOffersPrintsNoRowsAndSaysSo) {
    const ReportTemplate t = LoadReportTemplate(sample("masterdetail.lrf"));
    const PreparedReport r = PrepareReport(t, ReportData{});
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_TRUE(r.pages[0].items.empty());
    EXPECT_EQ(r.warnings.size(), 2);
}

TEST(ReportEngine, ALongTextWrapsAndItsStretchedRowGrows) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("rows.db").toStdString();
    Database(file).exec("create table t(txt VARCHAR(300)); insert into t values('short'), ('" +
                        std::string(40, 'w') + " " + std::string("a long description that needs ") +
                        "several lines in a narrow column of the parts list'), ('last');");
    Dataset ds("t");
    ds.SetFileName(file);
    ds.Open("select * from t order by rowid");
    const QByteArray xml = R"(<CONFIG><LazReport><Pages><Page1><PgSize Value="9"/>
<Object1><Name Value="Rows"/><Typ Value="gtBand"/><BandType Value="btMasterData"/><Flags Value="49"/>
<DatasetStr Value="frDBDataSet1"/><Size><Left Value="0"/><Top Value="100"/><Width Value="752"/><Height Value="20"/></Size></Object1>
<Object2><Name Value="Text"/><Typ Value="gtMemo"/><Flags Value="3"/><Data><Memo Value="[txt]"/></Data>
<Frames><FrameBorders Value="frbBottom"/></Frames>
<Size><Left Value="40"/><Top Value="100"/><Width Value="160"/><Height Value="20"/></Size></Object2>
</Page1></Pages></LazReport></CONFIG>)";
    const ReportTemplate t = ParseReportTemplate(xml, "rows");
    ReportData data;
    data.datasets = {{{"frDBDataSet1"}, &ds, {}}};
    const PreparedReport r = PrepareReport(t, data);
    ASSERT_EQ(r.pages.size(), 1u);
    const auto rows = r.pages[0].ItemsNamed("Text");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]->object.memo, QStringList{"short"});
    const int lines = int(rows[1]->object.memo.size());
    EXPECT_GE(lines, 4);
    for (const QString& l : rows[1]->object.memo)
        EXPECT_LE(l.size(), 40) << l.toStdString(); // the unbroken word is cut to the box
    EXPECT_EQ(rows[1]->object.rect.height(), rows[2]->object.rect.top() - rows[1]->object.rect.top());
    EXPECT_GE(rows[1]->object.rect.height(), lines * 15);
    EXPECT_EQ(rows[2]->object.rect.height(), 20);
}

namespace {

ReportObject wrappingMemo(int width, int height, int angle = 0) {
    ReportObject o;
    o.kind = ObjectKind::Memo;
    o.rect = QRect(0, 0, width, height);
    o.flags = kMemoStretched | kMemoWordWrap;
    o.angle = angle;
    return o;
}

} // namespace

// A word longer than its box is cut where it reaches the box edge, finding each cut by halving: a
// word of 100 000 characters, or 400 codes joined by ";", wraps at once and loses no character.
TEST(ReportEngine, AVeryLongWordIsCutToTheBoxWithoutLosingACharacter) {
    QString codes;
    for (int i = 0; i < 400; ++i)
        codes += QStringLiteral("%1.%2;").arg(1000 + i).arg(i % 1000, 3, 10, QChar(u'0'));
    const ReportObject o = wrappingMemo(160, 40);
    for (const QString& word : {QString(100000, u'w'), codes, QString(3000, u'x') + " tail"}) {
        const QStringList lines = WrapMemoLines(o, {word});
        ASSERT_GT(lines.size(), 1);
        EXPECT_EQ(lines.join("").remove(u' '), QString(word).remove(u' '));
        if (word.front() != u'1') // a word of one letter: every cut line is full
            for (const QString& l : lines.mid(0, lines.size() - 1))
                EXPECT_EQ(l.size(), lines.front().size());
    }
    // No more lines than asked for: what could never be seen is not laid out.
    EXPECT_EQ(WrapMemoLines(o, {QString(100000, u'w')}, 5).size(), 5);
}

// A memo turned by 90 degrees runs its lines up its height: a word that fits the height stays whole.
TEST(ReportEngine, ARotatedMemoWrapsToItsHeight) {
    EXPECT_EQ(WrapMemoLines(wrappingMemo(20, 120, 90), {"Code39"}), QStringList{"Code39"});
    EXPECT_GT(WrapMemoLines(wrappingMemo(20, 120), {"Code39"}).size(), 1);
    EXPECT_GT(WrapMemoLines(wrappingMemo(120, 20, 90), {"Code39"}).size(), 1);
}

// Rows of a band of no height still fill pages: a page takes no more bands than it has units, so the
// page limit applies to them.
TEST(ReportEngine, RowsOfNoHeightCountAgainstThePageLimit) {
    const QByteArray xml = R"(<CONFIG><LazReport><Pages><Page1><PgSize Value="9"/>
<Object1><Name Value="Rows"/><Typ Value="gtBand"/><BandType Value="btMasterData"/><Flags Value="48"/>
<DatasetStr Value="3000"/><Size><Left Value="0"/><Top Value="100"/><Width Value="752"/><Height Value="0"/></Size></Object1>
<Object2><Name Value="Text"/><Typ Value="gtMemo"/><Flags Value="3"/><Data><Memo Value="[LINE#]"/></Data>
<Size><Left Value="40"/><Top Value="100"/><Width Value="160"/><Height Value="0"/></Size></Object2>
</Page1></Pages></LazReport></CONFIG>)";
    const ReportTemplate t = ParseReportTemplate(xml, "rows");
    const PreparedReport r = PrepareReport(t, ReportData{});
    ASSERT_EQ(r.pages.size(), 3u);
    EXPECT_EQ(r.pages[0].ItemsNamed("Text").size(), 1071u);
    EXPECT_EQ(r.pages[2].ItemsNamed("Text").back()->object.memo, QStringList{"3000"});
    EXPECT_THROW(PrepareReport(t, ReportData{}, QDateTime::currentDateTime(), ReportLimits{2}), ReportError);
}
