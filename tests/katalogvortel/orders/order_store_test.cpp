// Plain units of the orders: line values, remarks, number display, "zam.dat", the grid model.
#include "orders/order_store.h"
#include "orders/purchaser_file.h"
#include "program_folder.h"
#include "widgets/dataset_model.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>

TEST(OrderLineValue, IsQuantityTimesPriceWithoutRoundingToCents) {
    struct Case {
        long long quantity;
        const char* price;
        const char* value;
    } cases[] = {
        {3, "12.1", "36.3"},   // 36.300000000000004 in double precision
        {0, "2.5", "0"},       // quantity 0 is a line of value 0
        {7, "0.333", "2.331"}, // not rounded to cents
        {4, "2.5", "10"},      //
        {1, "", ""},           // no price: no value
        {2, "abc", ""},        // no number: no value
        {9999999, "1e3", "9999999000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(order_store::LineValue(c.quantity, c.price), c.value) << c.quantity << " x " << c.price;
}

TEST(OrderLineValue, UsesAPointWhateverTheLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    if (!std::setlocale(LC_NUMERIC, "pl_PL.UTF-8") && !std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    EXPECT_EQ(order_store::LineValue(3, "12.1"), "36.3");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(OrderRemarks, LineBreaksAreRemovedWithoutSeparator) {
    EXPECT_EQ(order_store::JoinRemarks("ring\r\nbefore\ndelivery\r"), "ringbeforedelivery");
    EXPECT_EQ(order_store::JoinRemarks("\n"), "");
    EXPECT_EQ(order_store::JoinRemarks("one line"), "one line");
}

TEST(GroupedNumber, ThousandsAreGroupedWithBlanks) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0, "0.00"},
        {36.3, "36.30"},
        {999.994, "999.99"},
        {999.995, "1 000.00"},
        {1000, "1 000.00"},
        {123456.7, "123 456.70"},
        {1234567.891, "1 234 567.89"},
        {-1234.5, "-1 234.50"},
        {-0.001, "0.00"},
        {999999999.99, "999 999 999.99"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatGroupedNumber(c.value).toStdString(), c.text) << c.value;
}

TEST(PurchaserFile, MissingFileReadsAsNothing) {
    QTemporaryDir dir;
    EXPECT_FALSE(purchaser_file::Read(dir.filePath("zam.dat")).has_value());
}

TEST(PurchaserFile, WritesCrLfBetweenLinesAndNothingAfterTheLast) {
    QTemporaryDir dir;
    const QString path = dir.filePath("zam.dat");
    struct Case {
        const char* memo;
        const char* bytes;
    } cases[] = {
        {"Jan\nKowalski", "Jan\r\nKowalski"},
        {"Change your personal details\n", "Change your personal details\r\n"},
        {"", ""},
        {"\xC5\x81\xC3\xB3\x64\xC5\xBA", "\xC5\x81\xC3\xB3\x64\xC5\xBA"}, // UTF-8
    };
    for (const Case& c : cases) {
        const QString memo = QString::fromUtf8(c.memo);
        purchaser_file::Write(path, memo);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray(c.bytes)) << c.memo;
        EXPECT_EQ(purchaser_file::Read(path).value_or("<none>"), memo) << c.memo;
    }
}

TEST(PurchaserFile, AFileThatCannotBeWrittenIsAnError) {
    QTemporaryDir dir;
    EXPECT_THROW(purchaser_file::Write(dir.filePath("no/such/folder/zam.dat"), "x"), std::runtime_error);
}

// ---- the grid model over a dataset ----

class DatasetModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.exec(
            "insert into zamowienie_e (id_zamowienie, poz, code, cena, ilosc, wartosc, nazwa) values "
            "(1, 1, 'a', 1.5, 2, 3, 'A'), (1, 2, 'b', NULL, 1, NULL, 'B'), (2, 1, 'c', 4, 1, 4, 'C')");
        ds.SetFileName(folder.dbPath());
    }
    TestProgramFolder folder;
    Dataset ds{"Lines"};
};

TEST_F(DatasetModelTest, ShowsConfiguredFieldsIgnoringCaseAndFollowsOpenAndClose) {
    DatasetModel model(ds);
    model.setColumns({{"Code", "Code", -1, {}}, {"CENA", "Price", -1, {}}, {"missing", "?", -1, {}}});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 3);

    ds.Open("select * from zamowienie_e where id_zamowienie=? order by poz", {SqlValue::integer(1)});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.index(0, 0).data().toString(), "a");
    EXPECT_EQ(model.index(0, 1).data().toString(), "1.5");
    EXPECT_EQ(model.index(1, 1).data().toString(), ""); // NULL
    EXPECT_FALSE(model.index(0, 2).data().isValid());
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Price");

    ds.Open("select * from zamowienie_e where id_zamowienie=?", {SqlValue::integer(2)});
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.index(0, 0).data().toString(), "c");
    ds.Close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(DatasetModelTest, WithoutColumnsEveryFieldIsShown) {
    DatasetModel model(ds);
    ds.Open("select code, nazwa from zamowienie_e order by oid");
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "nazwa");
    EXPECT_EQ(model.index(2, 1).data().toString(), "C");
}

TEST_F(DatasetModelTest, AnnouncesTheCursorRow) {
    DatasetModel model(ds);
    QSignalSpy spy(&model, &DatasetModel::currentRowChanged);
    ds.Open("select * from zamowienie_e order by oid");
    ds.Last();
    ds.SetRecNo(1);
    ASSERT_GE(spy.count(), 3);
    EXPECT_EQ(spy.at(spy.count() - 3).at(0).toInt(), 0);
    EXPECT_EQ(spy.at(spy.count() - 2).at(0).toInt(), 2);
    EXPECT_EQ(spy.at(spy.count() - 1).at(0).toInt(), 1);
}

TEST_F(DatasetModelTest, ADisplayFormatAppliesToNonNullCells) {
    DatasetModel model(ds);
    model.setColumns({{"wartosc", "Value", -1,
                       [](const std::string& t) { return QString::fromStdString("<" + t + ">"); }}});
    ds.Open("select * from zamowienie_e where id_zamowienie=1 order by poz");
    EXPECT_EQ(model.index(0, 0).data().toString(), "<3.0>");
    EXPECT_EQ(model.index(1, 0).data().toString(), "");
}
