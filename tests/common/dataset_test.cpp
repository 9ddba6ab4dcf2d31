/*
 * Tests the Dataset wrapper over SQLite against a fresh database file for each test. SetUp creates
 * table t with eight columns of differing declared types, and helpers write rows through
 * short-lived Database connections before a test opens a Dataset on the same file. The tests cover
 * field kinds and texts, the reading rules for stored values, ReadRows, case-insensitive names and
 * aliases, and error messages. They also cover ExecSQL, cursor moves with Bof and Eof, Locate,
 * AsInteger rounding, listeners that change while an event is heard, parameter binding, file name
 * rules and number text under a comma-decimal locale.
 */
#include "dataset.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class DatasetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random seed and the test's name in the file name give each test its own file, so
        // tests never share rows.
        path_ = (std::filesystem::temp_directory_path() /
                 ("dataset_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db"))
                    .string();
        // Removes a file left by an interrupted earlier run, so that the create table below does
        // not fail because t already exists.
        std::filesystem::remove(path_);
        Database db(path_);
        // nt has no declared type and bi is BIGINT; DeclaredTypesGiveFieldKinds expects both to
        // read as String, unlike INTEGER and INT.
        db.exec("create table t (i INTEGER, n INT, f FLOAT, num NUMERIC(10,2), tx TEXT, vc VARCHAR(20), "
                "nt, bi BIGINT)");
    }
    void TearDown() override { std::filesystem::remove(path_); }

    // Each call opens its own connection, which closes when the function returns, so the row is on
    // file before a Dataset reads it.
    void insert(const SqlParams& values) {
        Database db(path_);
        Statement st(db, "insert into t values (?,?,?,?,?,?,?,?)");
        st.run(values);
    }

    // Makes `t` hold one row whose only non-NULL value is `value` in `column`, and opens it.
    void openWithOneValue(Dataset& ds, const std::string& column, const SqlValue& value) {
        // Must list the columns in the order of the create table in SetUp, since row[k] binds the
        // k-th placeholder.
        static const char* columns[] = {"i", "n", "f", "num", "tx", "vc", "nt", "bi"};
        // When `column` names none of the eight columns, the row is inserted with every value left
        // at its default.
        SqlParams row(8);
        for (size_t k = 0; k < row.size(); ++k)
            if (column == columns[k])
                row[k] = value;
        {
            Database db(path_);
            // Every case of a test reuses the same file, so the old row is deleted first and
            // exactly one row remains.
            db.exec("delete from t");
            Statement(db, "insert into t values (?,?,?,?,?,?,?,?)").run(row);
        }
        // The braces above close the writing connection before the dataset opens the file.
        ds.SetFileName(path_);
        ds.Open("select * from t");
    }

    std::string path_;
};

TEST_F(DatasetTest, DeclaredTypesGiveFieldKinds) {
    insert({SqlValue::integer(1), SqlValue::integer(2), SqlValue::real(1.5), SqlValue::real(2.25),
            SqlValue::text("memo"), SqlValue::text("short"), SqlValue::text("x"), SqlValue::integer(3)});
    Dataset ds("TypesDataset");
    ds.SetFileName(path_);
    // computed has no declared column type, so it reads as String even though i + 1 gives the
    // number 2.
    ds.Open("select t.*, i + 1 as computed from t");
    const struct {
        const char* field;
        FieldType type;
        const char* text;
    } cases[] = {
        {"i", FieldType::Integer, "1"},       {"n", FieldType::Integer, "2"},
        {"f", FieldType::Float, "1.5"},       {"num", FieldType::Float, "2.25"},
        {"tx", FieldType::Memo, "memo"},      {"vc", FieldType::String, "short"},
        {"nt", FieldType::String, "x"},       {"bi", FieldType::String, "3"},
        {"computed", FieldType::String, "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const Field& f = ds.FieldByName(c.field);
        EXPECT_EQ(f.DataType(), c.type);
        EXPECT_EQ(f.AsString(), c.text);
        EXPECT_FALSE(f.IsNull());
    }
}

TEST_F(DatasetTest, StoredValuesReadAsTheirFieldKindAllows) {
    // A numeric field whose text is no number reads as NULL; empty text is NULL everywhere.
    const struct {
        // stored is bound into the one column given; isNull and text are what the field then
        // shows. For example, 3 * 12.1 must still read as "36.3", so arithmetic noise in the last
        // bits does not show.
        SqlValue stored;
        const char* column;
        bool isNull;
        const char* text;
    } cases[] = {
        {SqlValue::text("abc"), "i", true, ""},
        {SqlValue::text("abc"), "f", true, ""},
        {SqlValue::text("12,5"), "f", true, ""},
        {SqlValue::text("12.50"), "f", false, "12.5"},
        {SqlValue::text(""), "vc", true, ""},
        {SqlValue::text(""), "tx", true, ""},
        {SqlValue::null(), "vc", true, ""},
        {SqlValue::text(" "), "vc", false, " "},
        {SqlValue::real(36.3), "f", false, "36.3"},
        {SqlValue::real(3 * 12.1), "f", false, "36.3"},
        // Round amounts of 100 000 and more are written out, not in exponent form.
        {SqlValue::real(300000), "f", false, "300000"},
        {SqlValue::integer(100000), "f", false, "100000"},
        {SqlValue::real(1234567.5), "f", false, "1234567.5"},
        {SqlValue::integer(-7), "i", false, "-7"},
        // A whole-number field takes whole numbers only.
        {SqlValue::real(3.5), "i", true, ""},
        {SqlValue::real(-0.25), "n", true, ""},
        {SqlValue::text("+-4"), "n", true, ""},
        {SqlValue::text("+-4"), "f", true, ""},
        {SqlValue::real(3.5), "num", false, "3.5"},
        {SqlValue::real(3.5), "vc", false, "3.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " <- " + c.text);
        Dataset ds;
        openWithOneValue(ds, c.column, c.stored);
        // ASSERT ends the test when the row is missing, since the field checks after it would mean
        // nothing.
        ASSERT_EQ(ds.RecordCount(), 1);
        EXPECT_EQ(ds.FieldByName(c.column).IsNull(), c.isNull);
        EXPECT_EQ(ds.FieldByName(c.column).AsString(), c.text);
    }
}

TEST_F(DatasetTest, ReadRowsGivesTheCellTextsOfAnOpenedResult) {
    insert({SqlValue::integer(7), SqlValue::text("abc"), SqlValue::text("12.50"), SqlValue::real(3.5),
            SqlValue::text(""), SqlValue::text("Fan <b>"), SqlValue::real(36.3), SqlValue::null()});
    insert({SqlValue::real(3.5), SqlValue::integer(-4), SqlValue::real(300000), SqlValue::text("x"),
            SqlValue::text("memo"), SqlValue::text(" "), SqlValue::integer(1), SqlValue::text("007")});
    insert({SqlValue::text("8"), SqlValue::null(), SqlValue::text("12,5"), SqlValue::null(), SqlValue::null(),
            SqlValue::null(), SqlValue::text(""), SqlValue::integer(9)});
    // Asks for the fields in an order unlike the table's, with "BI" in upper case. ReadRows must
    // therefore find names ignoring case and hand the texts over in the order asked.
    const std::vector<std::string> names = {"BI", "vc", "i", "nt", "tx", "f", "num", "n"};
    Dataset opened;
    opened.SetFileName(path_);
    opened.Open("select * from t order by rowid");
    std::vector<std::string> expected;
    for (int r = 0; r < opened.RecordCount(); ++r)
        for (const std::string& name : names)
            expected.push_back(opened.CellText(r, opened.FieldByName(name).Index()));

    Dataset ds("RowsDataset");
    ds.SetFileName(path_);
    // The dataset is opened on another query first; after ReadRows it is expected to be closed.
    ds.Open("select 1");
    std::vector<std::string> read;
    const int rows =
        ds.ReadRows("select * from t order by rowid", {}, names, [&](const std::string_view* texts) {
            for (size_t k = 0; k < names.size(); ++k)
                read.emplace_back(texts[k]);
        });
    // ReadRows returns the number of rows it handed over: three here.
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(read, expected);
    EXPECT_FALSE(ds.Active());

    try {
        // The missing field must be reported before any row is handed over, so the callback's FAIL
        // never runs. The message carries the dataset's name.
        ds.ReadRows("select * from t", {}, {"i", "missing"}, [](const std::string_view*) { FAIL(); });
        FAIL() << "a missing field was not reported";
    } catch (const DbError& e) {
        EXPECT_EQ(std::string(e.what()), "RowsDataset: Field not found : \"missing\"");
    }
    EXPECT_THROW(ds.ReadRows("select * from nowhere", {}, {}, [](const std::string_view*) {}), DbError);
}

TEST_F(DatasetTest, FieldNamesIgnoreCaseAndAliasesAreNames) {
    {
        Database db(path_);
        db.exec("create table zamowienie_e (poz INTEGER, code VARCHAR(20), nazwa VARCHAR(50))");
        db.exec("insert into zamowienie_e values (1, '1234.567', 'Fan')");
    }
    Dataset ds;
    ds.SetFileName(path_);
    // The alias "oid" makes the row id a named field; the single inserted row has row id 1.
    ds.Open("select oid as oid, * from zamowienie_e");
    EXPECT_EQ(ds.FieldByName("Poz").AsInteger(), 1);
    EXPECT_EQ(ds.FieldByName("CODE").AsString(), "1234.567");
    EXPECT_EQ(ds.FieldByName("Nazwa").AsString(), "Fan");
    EXPECT_EQ(ds.FieldByName("OID").AsInteger(), 1);
    // FindField answers nullptr for a missing name, whereas FieldByName throws.
    EXPECT_EQ(ds.FindField("missing"), nullptr);
    EXPECT_THROW(ds.FieldByName("missing"), DbError);
}

TEST_F(DatasetTest, PrepareErrorNamesTheDatasetAndCarriesSqliteMessage) {
    Dataset ds("ZamowienieDataset");
    ds.SetFileName(path_);
    try {
        ds.Open("select * from no_such_table");
        FAIL() << "no error";
    } catch (const DbError& e) {
        std::string m = e.what();
        EXPECT_NE(m.find("ZamowienieDataset"), std::string::npos) << m;
        EXPECT_NE(m.find("no such table: no_such_table"), std::string::npos) << m;
    }
    // A failed Open leaves the dataset inactive, and ExecSQL on a missing table throws just the
    // same.
    EXPECT_FALSE(ds.Active());
    EXPECT_THROW(ds.ExecSQL("delete from nothing_here"), DbError);
}

// The unique constraint fails only when the insert runs, not when it is prepared; that failure
// must also surface as DbError.
TEST_F(DatasetTest, FailureWhileRunningIsReported) {
    {
        Database db(path_);
        db.exec("create table u (k INTEGER UNIQUE)");
        db.exec("insert into u values (1)");
    }
    Dataset ds;
    ds.SetFileName(path_);
    EXPECT_THROW(ds.ExecSQL("insert into u values (?)", {SqlValue::integer(1)}), DbError);
}

TEST_F(DatasetTest, ExecSqlRunsOnlyTheFirstStatement) {
    Dataset ds;
    ds.SetFileName(path_);
    ds.ExecSQL("insert into t(i) values (1); insert into t(i) values (2)");
    ds.Open("select * from t");
    // One row proves that the second insert after the semicolon never ran.
    EXPECT_EQ(ds.RecordCount(), 1);
}

// Bof is true right after Open or First, and Eof is true after Last or after Next from the last
// row. Moving past either end keeps the cursor on the end row. On an empty result both are true.
TEST_F(DatasetTest, CursorMovesAndEndMarksAsATableHasThem) {
    for (int i = 1; i <= 3; ++i)
        insert({SqlValue::integer(i)});
    enum class Move { Open, First, Next, Prior, Last };
    struct Step {
        Move move;
        int row; // value of i on the cursor's row, 0: no row
        bool bof;
        bool eof;
    };
    const struct {
        const char* where;
        std::vector<Step> steps;
    } cases[] = {
        {"i <= 3",
         {{Move::Open, 1, true, false},
          {Move::Next, 2, false, false},
          {Move::Next, 3, false, false},
          {Move::Next, 3, false, true},
          {Move::Next, 3, false, true},
          {Move::Prior, 2, false, false},
          {Move::Prior, 1, false, false},
          {Move::Prior, 1, true, false},
          {Move::Prior, 1, true, false},
          {Move::Next, 2, false, false},
          {Move::Last, 3, false, true},
          {Move::Prior, 2, false, false},
          {Move::First, 1, true, false}}},
        {"i = 2",
         {{Move::Open, 2, true, false},
          {Move::Next, 2, false, true},
          {Move::Next, 2, false, true},
          {Move::Prior, 2, true, false},
          {Move::Prior, 2, true, false},
          {Move::Last, 2, false, true},
          {Move::First, 2, true, false}}},
        {"i > 5",
         {{Move::Open, 0, true, true},
          {Move::Next, 0, true, true},
          {Move::Prior, 0, true, true},
          {Move::Last, 0, true, true},
          {Move::First, 0, true, true}}},
    };
    // Each case uses a new Dataset on the same three rows (i = 1, 2, 3), so no cursor state
    // carries over between cases.
    for (const auto& c : cases) {
        Dataset ds;
        ds.SetFileName(path_);
        int n = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(std::string(c.where) + ", step " + std::to_string(++n));
            switch (step.move) {
            case Move::Open:
                ds.Open(std::string("select i from t where ") + c.where + " order by i");
                break;
            case Move::First:
                ds.First();
                break;
            case Move::Next:
                ds.Next();
                break;
            case Move::Prior:
                ds.Prior();
                break;
            case Move::Last:
                ds.Last();
                break;
            }
            // With no row (row 0), AsInteger reads 0 and IsNull is true.
            EXPECT_EQ(ds.FieldByName("i").AsInteger(), step.row);
            EXPECT_EQ(ds.FieldByName("i").IsNull(), step.row == 0);
            EXPECT_EQ(ds.Bof(), step.bof);
            EXPECT_EQ(ds.Eof(), step.eof);
        }
    }
}

TEST_F(DatasetTest, WalkingAndLocatingRows) {
    for (int i = 1; i <= 3; ++i)
        insert({SqlValue::integer(i)});
    Dataset ds;
    ds.SetFileName(path_);
    ds.Open("select i from t order by i");
    EXPECT_EQ(ds.RecordCount(), 3);
    std::string seen;
    for (ds.First(); !ds.Eof(); ds.Next())
        seen += ds.FieldByName("i").AsString();
    EXPECT_EQ(seen, "123");
    seen.clear();
    // Last sets Eof, and Prior then Next returns to row 3 with Eof cleared. The loop then collects
    // 3, 2 and 1; the Prior from row 1 sets Bof and ends the loop, which gives "321".
    for (ds.Last(), ds.Prior(), ds.Next(); !ds.Bof(); ds.Prior())
        seen += ds.FieldByName("i").AsString();
    EXPECT_EQ(seen, "321");
    EXPECT_TRUE(ds.Locate("i", "2"));
    // RecNo counts from 0, so the row holding 2 is record 1. The failed Locate below leaves the
    // cursor on that row.
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_FALSE(ds.Bof() || ds.Eof());
    EXPECT_FALSE(ds.Locate("i", "9"));
    EXPECT_EQ(ds.RecNo(), 1);
    // Closing and opening again runs the query again.
    insert({SqlValue::integer(4)});
    ds.Close();
    // Open without a query runs the last one again, so the row inserted after the first Open is
    // counted: 4 rows.
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 4);
}

TEST_F(DatasetTest, AsIntegerRoundsAFloatAndRefusesOtherText) {
    const struct {
        SqlValue stored;
        const char* column;
        std::int64_t value; // -999: DbError
    } cases[] = {
        {SqlValue::real(2.7), "f", 3},
        {SqlValue::real(-2.7), "f", -3},
        {SqlValue::real(2.5), "f", 2},
        {SqlValue::real(3.5), "num", 4},
        {SqlValue::integer(12), "i", 12},
        {SqlValue::null(), "i", 0},
        {SqlValue::text("12"), "vc", 12},
        {SqlValue::text("12.5"), "vc", -999},
        {SqlValue::text("Fan"), "vc", -999},
        // Near the ends of the 64-bit range (SQLite gives a float as text with 15 digits).
        {SqlValue::real(-9.22337203599585e18), "f", static_cast<std::int64_t>(-9.22337203599585e18)},
        {SqlValue::real(9.22337203685477e18), "f", static_cast<std::int64_t>(9.22337203685477e18)},
        {SqlValue::real(9.3e18), "f", -999},
        {SqlValue::real(-1e300), "num", -999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column + std::string(" ") + std::to_string(c.value));
        Dataset ds;
        openWithOneValue(ds, c.column, c.stored);
        if (c.value == -999)
            EXPECT_THROW(ds.FieldByName(c.column).AsInteger(), DbError);
        else
            EXPECT_EQ(ds.FieldByName(c.column).AsInteger(), c.value);
    }
}

TEST_F(DatasetTest, ListenersMayComeAndGoWhileTheyHearAnEvent) {
    insert({SqlValue::integer(1)});
    Dataset ds;
    ds.SetFileName(path_);
    std::vector<std::string> heard;
    int late = 0;
    int second = 0;
    int first = 0;
    // The first listener leaves at the first event it hears, takes the second one with it and brings
    // in a late one; the late one hears only later events, the second one none.
    first = ds.Subscribe([&](Dataset::Event) {
        heard.push_back("first");
        ds.Unsubscribe(first);
        ds.Unsubscribe(second);
        for (int k = 0; k < 20; ++k) // enough to make the table grow
            ds.Subscribe([&](Dataset::Event) { ++late; });
    });
    second = ds.Subscribe([&](Dataset::Event) { heard.push_back("second"); });
    // Open raises an event. first removes itself and second before second's turn, so second never
    // hears it, and the twenty listeners added during the event do not hear it either.
    ds.Open("select i from t");
    EXPECT_EQ(heard, std::vector<std::string>{"first"});
    EXPECT_EQ(late, 0);
    ds.Next();
    EXPECT_EQ(heard, std::vector<std::string>{"first"});
    // Only Next's event reaches the late listeners, once each: 20.
    EXPECT_EQ(late, 20);
}

TEST_F(DatasetTest, ParametersBindAsNumbersOrText) {
    // Fills i with 10, f with 2.5 and vc, the sixth column, with the text "0010".
    insert({SqlValue::integer(10), {}, SqlValue::real(2.5), {}, {}, SqlValue::text("0010")});
    Dataset ds;
    ds.SetFileName(path_);
    // "10" bound as a number matches the integer 10; "0010" as text matches the text only.
    ds.Open("select * from t where i = ? and vc = ? and f = ?",
            {SqlValue::number("10"), SqlValue::text("0010"), SqlValue::number("2.5")});
    EXPECT_EQ(ds.RecordCount(), 1);
    // The text "10x" is no number, so it does not equal the integer 10 stored in i and no row
    // matches.
    ds.Open("select * from t where i = ?", {SqlValue::text("10x")});
    EXPECT_EQ(ds.RecordCount(), 0);
    // A value can never change what the statement does.
    ds.Open("select * from t where vc = ?", {SqlValue::text("x' or '1'='1")});
    EXPECT_EQ(ds.RecordCount(), 0);
}

TEST_F(DatasetTest, FileNameRules) {
    Dataset ds;
    ds.SetFileName(path_);
    ds.Open("select * from t");
    EXPECT_NO_THROW(ds.SetFileName(path_));
    // While the dataset is open, setting the same file name is accepted, but another name throws.
    EXPECT_THROW(ds.SetFileName(path_ + ".other"), DbError);
    ds.Close();
    const std::string fresh = path_ + ".fresh";
    std::filesystem::remove(fresh);
    // After Close, a new name is accepted even for a file that does not exist yet.
    ds.SetFileName(fresh); // a missing file is created empty; the query then finds no table
    EXPECT_THROW(ds.Open("select * from t"), DbError);
    EXPECT_TRUE(std::filesystem::exists(fresh));
    std::filesystem::remove(fresh);
}

TEST_F(DatasetTest, CommaDecimalLocaleStillUsesFullStop) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    std::string saved = old ? old : "C";
    if (!std::setlocale(LC_ALL, "pl_PL.UTF-8") && !std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no comma-decimal locale installed";
    // The third value fills f; number("12.1") must parse with a full stop even under the
    // comma-decimal locale.
    insert({{}, {}, SqlValue::number("12.1")});
    Dataset ds;
    ds.SetFileName(path_);
    ds.Open("select f, f * 3 as triple from t where f = ?", {SqlValue::number("12.1")});
    // The old locale is restored before the ASSERT below, so a failing check cannot leave it
    // changed for later tests.
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldByName("f").AsString(), "12.1");
    EXPECT_DOUBLE_EQ(ds.FieldByName("f").AsFloat(), 12.1);
}

} // namespace
