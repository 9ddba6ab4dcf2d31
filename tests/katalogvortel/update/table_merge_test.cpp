// The table merge: key and version rules, the price column, nulls and value binding, the log lines
// and counters, statements that fail, and batches.
#include "update/table_merge.h"

#include "base/message_texts.h"
#include "text_parts.h"
#include "write_turn.h"

#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using update::MergeCatalogue;
using update::MergeEnd;
using update::MergeOptions;

namespace {

// Tests update::MergeCatalogue, which walks the tables listed in the catalogue's `tabele` table
// and merges each package table of the same name into it by the `klucz` key and `wer` version.
// MergeTest gives each case a fresh catalogue and package database in a temporary directory. It
// creates matching tables, fills both sides, runs the merge while collecting every log line, and
// reads rows back as quote() literals so value types show. Parameterized suites cover the key and
// version rules, value binding by declared type, and whole-database and prepare failures. The
// remaining tests check exact log lines, refused statements, batching, stop requests, and that row
// order, run size and batch size leave the same result.
const char* const PleaseWait = "Please wait \xE2\x80\xA6";

// A catalogue and a package database with tables made by each case.
class MergeTest : public ::testing::Test {
protected:
    // The catalogue always gets `tabele`, the list of tables the merge walks; with no rows in it
    // the merge has no table to visit.
    MergeTest() : cat_(path("baza11.db")), pkg_(path("package.db")) {
        cat_.exec("create table tabele (nazwa VARCHAR(40))");
    }

    std::string path(const char* name) const {
        return dir_.filePath(QString::fromLatin1(name)).toStdString();
    }
    Database& cat() { return cat_; }
    Database& pkg() { return pkg_; }

    // Creates table `t` (the same name) in the catalogue and in the package and lists it.
    void Table(const std::string& catalogueColumns, const std::string& packageColumns,
               const std::string& name = "t") {
        cat_.exec("create table " + quoteIdentifier(name) + " (" + catalogueColumns + ")");
        pkg_.exec("create table " + quoteIdentifier(name) + " (" + packageColumns + ")");
        // Only the catalogue's `tabele` learns the name; it is bound as a value, so a name with
        // quotes needs no escaping here.
        Statement(cat_, "insert into tabele values (?)").run({SqlValue::text(name)});
    }
    // Values and the table name are pasted into the SQL as they are, so callers pass quoted
    // literals such as "'k1', 1, 'old', 5.5". A table name that needs quoting must also arrive
    // already quoted.
    void Local(const std::string& values, const std::string& table = "t") {
        cat_.exec("insert into " + table + " values (" + values + ")");
    }
    void Package(const std::string& values, const std::string& table = "t") {
        pkg_.exec("insert into " + table + " values (" + values + ")");
    }

    // Clears the previous run's lines so Lines and Counters see only this merge; an empty stop
    // check is passed through to the merge as given.
    MergeEnd Merge(const MergeOptions& options = Options(), const update::StopCheck& stop = {}) {
        lines_.clear();
        return MergeCatalogue(
            cat_, pkg_, options, [this](const std::string& l) { lines_.push_back(l); }, stop);
    }
    static MergeOptions Options() {
        MergeOptions o;
        o.pleaseWait = PleaseWait;
        return o;
    }

    // The rows of a catalogue table in row order, each value as an SQL literal (its kind shows).
    std::vector<std::string> Rows(const std::string& table = "t") { return RowsOf(cat_, table); }
    // Builds one expression joining quote() of every column with '|'. A row then reads like
    // 'k1'|2|'new'|5.5, and text '1', integer 1 and float 1.0 stay distinguishable.
    static std::vector<std::string> RowsOf(Database& db, const std::string& table = "t") {
        std::string expr;
        for (const std::string& c : db.columns(table))
            expr += (expr.empty() ? "" : " || '|' || ") + std::string("quote(") + quoteIdentifier(c) + ")";
        std::vector<std::string> rows;
        Statement st(db, "select " + expr + " from " + quoteIdentifier(table) + " order by rowid");
        while (st.step())
            rows.push_back(st.columnText(0));
        return rows;
    }

    // The four counter lines of the table at `n` (from 1) in the log.
    std::vector<std::string> Counters(int n = 1) {
        // The log starts with the please-wait line, then each table takes six lines: heading, four
        // counters and the dotted end line. Table n's counters therefore start at 2 + (n - 1) * 6,
        // e.g. table 2 at 8. This holds only when no failure lines come in between.
        const size_t at = 2 + size_t(n - 1) * 6;
        return std::vector<std::string>(lines_.begin() + long(at), lines_.begin() + long(at + 4));
    }
    // The order add, update, delete, count is the order in which the merge logs them.
    static std::vector<std::string> CounterLines(int add, int upd, int del, int count) {
        return {update::AddLine(add), update::UpdateLine(upd), update::DeleteLine(del),
                update::CountLine(count)};
    }

    const std::vector<std::string>& Lines() const { return lines_; }

private:
    QTemporaryDir dir_;
    Database cat_;
    Database pkg_;
    std::vector<std::string> lines_;
};

// ---- key and version rules ----

struct RuleCase {
    const char* name;
    const char* columns; // of both tables
    std::vector<const char*> local;
    std::vector<const char*> package;
    std::vector<std::string> expected; // catalogue rows afterwards
    // The fourth counter equals the number of package rows read in every case below, refused or
    // unchanged rows included.
    int add, upd, del, count;
};

// Runs the fixture once per RuleCase, each with a table `t` of the same columns on both sides.
class MergeRules : public MergeTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(MergeRules, EndsWithTheseRowsAndCounters) {
    const RuleCase& c = GetParam();
    Table(c.columns, c.columns);
    for (const char* r : c.local)
        Local(r);
    for (const char* r : c.package)
        Package(r);
    ASSERT_EQ(Merge(), MergeEnd::Finished);
    EXPECT_EQ(Rows(), c.expected);
    EXPECT_EQ(Counters(), CounterLines(c.add, c.upd, c.del, c.count));
}

// Key, version, a plain column and `price`, the one column an update leaves alone.
const char* const Std = "klucz VARCHAR(40), wer INTEGER, name VARCHAR(20), price FLOAT";

// What the cases show. An update takes every package value except the column named price in any
// letter case, at any position. Columns merely containing "price" are updated like any other. An
// insert takes all values, price included. A NULL version counts as 0 on either side. The first
// local row with the key decides, and every row with that key is then changed. Version -1 removes
// every local row with the key. Keys match only exactly, so case and trailing blanks matter. A
// later package row with the same key is weighed against the result of the earlier one.
INSTANTIATE_TEST_SUITE_P(
    Rules, MergeRules,
    ::testing::Values(RuleCase{"LowerLocalVersionTakesAllButThePrice",
                               Std,
                               {"'k1', 1, 'old', 5.5"},
                               {"'k1', 2, 'new', 9.0"},
                               {"'k1'|2|'new'|5.5"},
                               0,
                               1,
                               0,
                               1},
                      RuleCase{"EqualVersionChangesNothing",
                               Std,
                               {"'k1', 2, 'old', 5.5"},
                               {"'k1', 2, 'new', 9.0"},
                               {"'k1'|2|'old'|5.5"},
                               0,
                               0,
                               0,
                               1},
                      RuleCase{"HigherLocalVersionChangesNothing",
                               Std,
                               {"'k1', 7, 'old', 5.5"},
                               {"'k1', 2, 'new', 9.0"},
                               {"'k1'|7|'old'|5.5"},
                               0,
                               0,
                               0,
                               1},
                      RuleCase{"AbsentKeyIsInsertedWithItsPrice",
                               Std,
                               {"'k1', 1, 'a', 1.0"},
                               {"'k2', 1, 'b', 9.25"},
                               {"'k1'|1|'a'|1.0", "'k2'|1|'b'|9.25"},
                               1,
                               0,
                               0,
                               1},
                      RuleCase{"MinusOneFoundDeletes",
                               Std,
                               {"'k1', 1, 'a', 1.0", "'k2', 1, 'b', 2.0"},
                               {"'k1', -1, NULL, NULL"},
                               {"'k2'|1|'b'|2.0"},
                               0,
                               1,
                               1,
                               1},
                      RuleCase{"AKeyDeletedAndGivenAgainIsInsertedAnew",
                               Std,
                               {"'k', 1, 'a', 1.0"},
                               {"'k', -1, NULL, NULL", "'k', 2, 'b', 2.0"},
                               {"'k'|2|'b'|2.0"},
                               1,
                               1,
                               1,
                               2},
                      RuleCase{"MinusOneAboveTheLocalVersionUpdatesThenDeletes",
                               Std,
                               {"'k1', -5, 'a', 1.0"},
                               {"'k1', -1, 'x', 3.0"},
                               {},
                               0,
                               2,
                               1,
                               1},
                      RuleCase{"MinusOneAbsentIsInsertedAndDeletedAgain",
                               Std,
                               {"'k1', 1, 'a', 1.0"},
                               {"'k9', -1, 'x', 3.0"},
                               {"'k1'|1|'a'|1.0"},
                               1,
                               1,
                               1,
                               1},
                      RuleCase{"NullVersionsCountAsZero",
                               Std,
                               {"'k1', NULL, 'a', 1.0", "'k2', 0, 'b', 2.0"},
                               {"'k1', 1, 'A', 0", "'k2', NULL, 'B', 0"},
                               {"'k1'|1|'A'|1.0", "'k2'|0|'b'|2.0"},
                               0,
                               1,
                               0,
                               2},
                      RuleCase{"SeveralLocalRowsTheFirstDecidesAndAllAreUpdated",
                               Std,
                               {"'k', 1, 'a', 1.0", "'k', 9, 'b', 2.0"},
                               {"'k', 3, 'c', 7.0"},
                               {"'k'|3|'c'|1.0", "'k'|3|'c'|2.0"},
                               0,
                               1,
                               0,
                               1},
                      RuleCase{"SeveralLocalRowsTheFirstIsNewer",
                               Std,
                               {"'k', 9, 'a', 1.0", "'k', 1, 'b', 2.0"},
                               {"'k', 3, 'c', 7.0"},
                               {"'k'|9|'a'|1.0", "'k'|1|'b'|2.0"},
                               0,
                               0,
                               0,
                               1},
                      RuleCase{"SeveralLocalRowsAreAllDeleted",
                               Std,
                               {"'k', 1, 'a', 1.0", "'j', 1, 'x', 1.0", "'k', 2, 'b', 2.0"},
                               {"'k', -1, NULL, NULL"},
                               {"'j'|1|'x'|1.0"},
                               0,
                               1,
                               1,
                               1},
                      RuleCase{"KeysDifferingInCaseOrTrailingBlankAreOtherRows",
                               Std,
                               {"'K1', 1, 'a', 1.0", "'k2', 1, 'b', 2.0"},
                               {"'k1', 2, 'x', 3.0", "'k2 ', 2, 'y', 4.0"},
                               {"'K1'|1|'a'|1.0", "'k2'|1|'b'|2.0", "'k1'|2|'x'|3.0", "'k2 '|2|'y'|4.0"},
                               2,
                               0,
                               0,
                               2},
                      RuleCase{"AKeyTwiceWithFallingVersionsKeepsTheNewer",
                               Std,
                               {"'k', 1, 'one', 5.5"},
                               {"'k', 3, 'three', 1.0", "'k', 2, 'two', 2.0"},
                               {"'k'|3|'three'|5.5"},
                               0,
                               1,
                               0,
                               2},
                      RuleCase{"APackageKeyTwiceInsertsThenUpdates",
                               Std,
                               {},
                               {"'n', 1, 'a', 1.0", "'n', 2, 'b', 2.0", "'n', 1, 'c', 3.0"},
                               {"'n'|2|'b'|1.0"},
                               1,
                               1,
                               0,
                               3},
                      RuleCase{"NullsAreStoredAsNullForEveryType",
                               "klucz VARCHAR(40), wer INTEGER, s VARCHAR(9), m TEXT, i INTEGER, f FLOAT",
                               {"'k', 1, 'a', 'b', 1, 1.5", "'e', 1, 'a', 'b', 1, 1.5"},
                               {"'k', 2, NULL, NULL, NULL, NULL", "'e', 2, '', '', 'abc', 'x'"},
                               {"'k'|2|NULL|NULL|NULL|NULL", "'e'|2|NULL|NULL|NULL|NULL"},
                               0,
                               2,
                               0,
                               2},
                      RuleCase{"PriceFirst",
                               "PRICE FLOAT, klucz VARCHAR(40), wer INTEGER, name VARCHAR(20)",
                               {"5.5, 'k', 1, 'old'"},
                               {"9.0, 'k', 2, 'new'", "8.0, 'n', 1, 'ins'"},
                               {"5.5|'k'|2|'new'", "8.0|'n'|1|'ins'"},
                               1,
                               1,
                               0,
                               2},
                      RuleCase{"PriceInTheMiddleInMixedCase",
                               "klucz VARCHAR(40), Price FLOAT, wer INTEGER, name VARCHAR(20)",
                               {"'k', 5.5, 1, 'old'"},
                               {"'k', 9.0, 2, 'new'"},
                               {"'k'|5.5|2|'new'"},
                               0,
                               1,
                               0,
                               1},
                      RuleCase{"PriceLastInLowerCase",
                               "klucz VARCHAR(40), wer INTEGER, name VARCHAR(20), price FLOAT",
                               {"'k', 1, 'old', NULL"},
                               {"'k', 2, 'new', 9.0"},
                               {"'k'|2|'new'|NULL"},
                               0,
                               1,
                               0,
                               1},
                      RuleCase{"ColumnsLikePriceAreTaken",
                               "klucz VARCHAR(40), wer INTEGER, prices FLOAT, net_price FLOAT",
                               {"'k', 1, 1.0, 2.0"},
                               {"'k', 2, 3.0, 4.0"},
                               {"'k'|2|3.0|4.0"},
                               0,
                               1,
                               0,
                               1}),
    [](const auto& info) { return std::string(info.param.name); });

// Columns are matched by name, not position. A column only the catalogue has keeps its value on
// update and gets NULL on insert.
TEST_F(MergeTest, PackageColumnsTheCatalogueHasMoreOfStayUntouched) {
    Table("klucz VARCHAR(40), wer INTEGER, name VARCHAR(20), notes TEXT",
          "name VARCHAR(20), wer INTEGER, klucz VARCHAR(40)");
    Local("'k', 1, 'old', 'my notes'");
    Package("'new', 2, 'k'");
    Package("'ins', 1, 'n'");
    Merge();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"'k'|2|'new'|'my notes'", "'n'|1|'ins'|NULL"}));
}

// ---- value binding ----

struct BindingCase {
    const char* name;
    const char* declared; // the package column's declared type
    const char* stored;   // the value stored in the package, as an SQL literal
    const char* expected; // quote() of the value in a catalogue column without affinity
};

class MergeBinding : public MergeTest, public ::testing::WithParamInterface<BindingCase> {};

// The catalogue column v has no declared type, so nothing converts the bound value, and quote()
// shows exactly the type the merge chose from the package column's declared type.
TEST_P(MergeBinding, InsertAndUpdateBindTheValueSo) {
    const BindingCase& c = GetParam();
    Table("klucz VARCHAR(40), wer INTEGER, v",
          std::string("klucz VARCHAR(40), wer INTEGER, v ") + c.declared);
    Local("'old', 1, 'before'");
    Package(std::string("'old', 2, ") + c.stored);
    Package(std::string("'new', 1, ") + c.stored);
    Merge();
    const std::string v = c.expected;
    EXPECT_EQ(Rows(), (std::vector<std::string>{"'old'|2|" + v, "'new'|1|" + v}));
}

// By the cases: VARCHAR binds text and turns '' into NULL. INTEGER or INT binds a whole number,
// else NULL. FLOAT and NUMERIC bind a number, else NULL. TEXT binds a number when the text reads
// as one with a decimal point, and text otherwise. An undeclared column binds text.
INSTANTIATE_TEST_SUITE_P(
    Binding, MergeBinding,
    ::testing::Values(BindingCase{"VarcharNumberStaysText", "VARCHAR(10)", "'007'", "'007'"},
                      BindingCase{"VarcharEmptyIsNull", "VARCHAR(10)", "''", "NULL"},
                      BindingCase{"UndeclaredIsText", "", "12", "'12'"},
                      BindingCase{"IntegerIsWholeNumber", "INTEGER", "'42'", "42"},
                      BindingCase{"IntegerHoldingNoWholeNumberIsNull", "INTEGER", "'abc'", "NULL"},
                      BindingCase{"IntegerHoldingAFractionIsNull", "INT", "2.5", "NULL"},
                      BindingCase{"FloatIsNumber", "FLOAT", "2.5", "2.5"},
                      BindingCase{"FloatWholeValueStaysFloat", "FLOAT", "'3'", "3.0"},
                      BindingCase{"NumericWithExponent", "NUMERIC(10,2)", "'1e3'", "1000"},
                      BindingCase{"FloatHoldingNoNumberIsNull", "FLOAT", "'x'", "NULL"},
                      BindingCase{"LongTextNumberIsNumber", "TEXT", "'12'", "12"},
                      BindingCase{"LongTextDecimalIsNumber", "TEXT", "'1.5'", "1.5"},
                      BindingCase{"LongTextWithCommaIsText", "TEXT", "'1,5'", "'1,5'"},
                      BindingCase{"LongTextWordIsText", "TEXT", "'abc'", "'abc'"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- log lines ----

TEST_F(MergeTest, EmptyListOfTablesLogsPleaseWaitAndOk) {
    // With `tabele` empty there are no headings or counters, only the please-wait line and the
    // closing "OK! ".
    ASSERT_EQ(Merge(), MergeEnd::Finished);
    EXPECT_EQ(Lines(), (std::vector<std::string>{PleaseWait, "OK! "}));
}

TEST_F(MergeTest, LogLinesExactly) {
    Table(Std, Std, "czesci");
    Table(Std, Std, "grupy");
    Local("'a', 1, 'x', 1", "czesci");
    Package("'a', 2, 'y', 1", "czesci");
    Package("'b', 1, 'y', 1", "czesci");
    Package("'c', -1, 'y', 1", "czesci");
    ASSERT_EQ(Merge(), MergeEnd::Finished);
    // Every table's block ends with 37 dots, the same text as update::TableEndLine.
    const std::string dots(37, '.');
    // The lines' wording in both languages is checked with the catalogue's texts.
    using namespace update;
    // Worked counts for czesci: a goes from 2 to... rather, version 1 to 2 is one update. b is one
    // add. c, an absent key with -1, is inserted, updated and deleted. That totals add 2, update
    // 2, delete 1 over 3 package rows. The heading gives each table's place from 1 and the table
    // count, 2.
    EXPECT_EQ(Lines(), (std::vector<std::string>{PleaseWait, TableHeadingLine(1, 2, "czesci"), AddLine(2),
                                                 UpdateLine(2), DeleteLine(1), CountLine(3), dots,
                                                 TableHeadingLine(2, 2, "grupy"), AddLine(0), UpdateLine(0),
                                                 DeleteLine(0), CountLine(0), dots, "OK! "}));
    EXPECT_EQ(update::TableEndLine, dots);
}

// ---- failures ----

TEST_F(MergeTest, AStatementFailingWhileRunningIsLoggedWithItsKeyAndNotCounted) {
    // UNIQUE exists only in the catalogue, so package rows can collide with codes already there.
    Table("klucz VARCHAR(40), wer INTEGER, code VARCHAR(9) UNIQUE",
          "klucz VARCHAR(40), wer INTEGER, code VARCHAR(9)");
    Local("'a', 1, 'A'");
    Local("'b', 1, 'B'");
    Package("'n', 1, 'A'"); // insert: code taken
    Package("'b', 2, 'A'"); // update: code taken
    Package("'m', 1, 'M'");
    // The merge still finishes: each refused statement is logged with its key and the SQLite
    // message, and the next package row goes on.
    ASSERT_EQ(Merge(), MergeEnd::Finished);
    EXPECT_EQ(Lines()[2], update::StatementFailedLine("n", "UNIQUE constraint failed: t.code"));
    EXPECT_EQ(Lines()[3], update::StatementFailedLine("b", "UNIQUE constraint failed: t.code"));
    // Failure lines come before the counters. Only the 'm' insert is counted, yet the row count of
    // 3 still includes both refused rows.
    EXPECT_EQ(std::vector<std::string>(Lines().begin() + 4, Lines().begin() + 8), CounterLines(1, 0, 0, 3));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"'a'|1|'A'", "'b'|1|'B'", "'m'|1|'M'"}));
}

TEST_F(MergeTest, FailureLinesReachTheLogWhenNoBatchHoldsTheDatabase) {
    Table("klucz VARCHAR(40), wer INTEGER, code VARCHAR(9) UNIQUE",
          "klucz VARCHAR(40), wer INTEGER, code VARCHAR(9)");
    Local("'a', 1, 'A'");
    for (int i = 0; i < 5; ++i)
        Package("'n" + std::to_string(i) + "', 1, 'A'");
    // The log's receiver writes the database itself, without waiting for a lock.
    Database other(cat().fileName());
    sqlite3_busy_timeout(other.handle(), 0);
    std::vector<std::string> lines;
    MergeOptions o = Options();
    o.batchRows = 2;
    MergeCatalogue(cat(), pkg(), o, [&](const std::string& line) {
        other.exec("BEGIN IMMEDIATE; ROLLBACK;");
        lines.push_back(line);
    });
    // 2 (please-wait and heading) + 5 failure lines + 5 (four counters and the dots) + 1 "OK! ".
    EXPECT_EQ(lines.size(), 2u + 5 + 5 + 1);
}

// Both local rows carry key k, and setting code 'C' on both breaks UNIQUE on the second. The whole
// key's update is undone: both rows stay NULL and nothing is counted.
TEST_F(MergeTest, AFailingUpdateOfAKeyWithSeveralRowsChangesNoneOfThem) {
    Table("klucz VARCHAR(40), wer INTEGER, code VARCHAR(9) UNIQUE",
          "klucz VARCHAR(40), wer INTEGER, code VARCHAR(9)");
    Local("'k', 1, NULL");
    Local("'k', 1, NULL");
    Package("'k', 2, 'C'"); // the second row would take the same code
    Merge();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"'k'|1|NULL", "'k'|1|NULL"}));
    EXPECT_EQ(Lines()[2], update::StatementFailedLine("k", "UNIQUE constraint failed: t.code"));
    EXPECT_EQ(std::vector<std::string>(Lines().begin() + 3, Lines().begin() + 7), CounterLines(0, 0, 0, 1));
}

// A database that cannot be written at all is no refused row: the merge ends with the error, the
// batch under way rolled back and no "OK! ".
struct WholeDatabaseCase {
    const char* name;
    const char* otherConnection; // run on a connection that stays open during the merge
    const char* merging;         // run on the merging connection first
};

class MergeWholeDatabaseFailure : public MergeTest,
                                  public ::testing::WithParamInterface<WholeDatabaseCase> {};

// A DbError leaves the merge after the heading without counters. The catalogue row keeps its old
// values because the batch under way was rolled back.
TEST_P(MergeWholeDatabaseFailure, EndsTheMergeWithTheErrorAndNoOk) {
    Table(Std, Std);
    Local("'k', 1, 'old', 1.0");
    Package("'k', 2, 'new', 1.0");
    Package("'n', 1, 'ins', 1.0");
    Database other(cat().fileName());
    // The other connection's transaction stays open for the whole merge; in the locked case it
    // holds the write lock the merge needs.
    other.exec(GetParam().otherConnection);
    cat().exec(GetParam().merging);
    EXPECT_THROW(Merge(), DbError);
    EXPECT_EQ(Lines(), (std::vector<std::string>{PleaseWait, update::TableHeadingLine(1, 1, "t")}));
    // Ends the other connection's transaction and re-enables writes on the merging connection, so
    // the fixture is back to normal before reading rows.
    other.exec("rollback; select 1");
    cat().exec("PRAGMA query_only = 0");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"'k'|1|'old'|1.0"}));
}

// ReadOnly forbids writes on the merging connection itself. LockedByAnotherWriter keeps the write
// lock on a second connection, so the merge fails only after its busy wait.
INSTANTIATE_TEST_SUITE_P(WholeDatabase, MergeWholeDatabaseFailure,
                         ::testing::Values(WholeDatabaseCase{"ReadOnly", "begin", "PRAGMA query_only = 1"},
                                           // waits out the busy timeout
                                           WholeDatabaseCase{"LockedByAnotherWriter", "begin immediate",
                                                             "select 1"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PrepareCase {
    const char* name;
    const char* catalogueColumns;
    const char* packageColumns;
    bool packageTable;
};

class MergePrepareFailure : public MergeTest, public ::testing::WithParamInterface<PrepareCase> {};

// The tables are made by hand rather than with Table, so the package side can be missing or shaped
// differently. The error comes after the heading, before any counter.
TEST_P(MergePrepareFailure, EndsTheMergeWithAnErrorAfterTheHeading) {
    const PrepareCase& c = GetParam();
    cat().exec(std::string("create table t (") + c.catalogueColumns + ")");
    if (c.packageTable)
        pkg().exec(std::string("create table t (") + c.packageColumns + ")");
    cat().exec("insert into tabele values ('t')");
    pkg().exec("create table if not exists t2 (x)");
    EXPECT_THROW(Merge(), DbError);
    EXPECT_EQ(Lines(), (std::vector<std::string>{PleaseWait, update::TableHeadingLine(1, 1, "t")}));
}

// The merge refuses a package table that is absent, a package column the catalogue lacks, a
// package table without the `klucz` key, and a catalogue table without the `wer` version.
INSTANTIATE_TEST_SUITE_P(
    Prepare, MergePrepareFailure,
    ::testing::Values(PrepareCase{"TableMissingInPackage", "klucz, wer", "", false},
                      PrepareCase{"PackageColumnMissingInCatalogue", "klucz, wer", "klucz, wer, extra", true},
                      PrepareCase{"NoKeyColumn", "klucz, wer", "wer", true},
                      PrepareCase{"NoVersionColumnInCatalogue", "klucz", "klucz, wer", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Without `tabele` the merge fails before logging anything, not even the please-wait line.
TEST_F(MergeTest, NoTabeleIsAnError) {
    cat().exec("drop table tabele");
    EXPECT_THROW(Merge(), DbError);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(MergeTest, TableNamesAreQuotedAsIdentifiers) {
    Table(Std, Std, "we\"ird table");
    // The name is passed already quoted, with the inner quote doubled, because Package pastes it
    // into the SQL; the heading shows the raw name.
    Package("'k', 1, 'x', 1", "\"we\"\"ird table\"");
    ASSERT_EQ(Merge(), MergeEnd::Finished);
    EXPECT_EQ(Rows("we\"ird table"), (std::vector<std::string>{"'k'|1|'x'|1.0"}));
    EXPECT_EQ(Lines()[1], update::TableHeadingLine(1, 1, "we\"ird table"));
}

// ---- batches ----

TEST_F(MergeTest, AFailureRollsBackOnlyTheBatchUnderWayAndARerunCompletes) {
    // A version of 'bad' ends the whole merge with DbError instead of being logged as a refused
    // row. With batchRows 2 and a 60 s time limit, batches are cut by row count.
    Table("klucz VARCHAR(40), wer VARCHAR(9), name VARCHAR(9)",
          "klucz VARCHAR(40), wer VARCHAR(9), name VARCHAR(9)");
    for (const char* k : {"a", "b", "c"})
        Package(std::string("'") + k + "', '1', 'x'");
    Package("'d', 'bad', 'x'");
    Package("'e', '1', 'x'");
    MergeOptions o = Options();
    o.batchRows = 2;
    o.batchMilliseconds = 60000;
    EXPECT_THROW(Merge(o), DbError);
    // a and b went in the first batch; d ended the second before it was committed, with c in it.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"'a'|'1'|'x'", "'b'|'1'|'x'"}));

    // Rerun after correcting d: a and b already have version 1, so they are unchanged, and only c,
    // d and e are added, giving add 3 and count 5.
    pkg().exec("update t set wer = '1' where klucz = 'd'");
    ASSERT_EQ(Merge(o), MergeEnd::Finished);
    EXPECT_EQ(Rows().size(), 5u);
    EXPECT_EQ(Counters(), CounterLines(3, 0, 0, 5));
}

TEST_F(MergeTest, StopCommitsTheBatchUnderWayAndLogsNoMore) {
    Table(Std, Std);
    for (int i = 0; i < 10; ++i)
        Package("'k" + std::to_string(i) + "', 1, 'x', 1");
    MergeOptions o = Options();
    // Ten rows in batches of three. The stop answers yes once six rows are committed, i.e. after
    // the second batch.
    o.batchRows = 3;
    // Asked before the table, before the key read, while the package is being read (as often as that
    // takes) and after each batch: the answer is yes once two batches are in.
    const auto rowsIn = [this] {
        Statement count(cat(), "select count(*) from t");
        return count.step() ? count.columnInt(0) : -1;
    };
    EXPECT_EQ(Merge(o, [&rowsIn] { return rowsIn() >= 6; }), MergeEnd::Stopped);
    EXPECT_EQ(Rows().size(), 6u);
    // A stopped merge logs nothing after the heading, neither counters, dots nor "OK! ".
    EXPECT_EQ(Lines(), (std::vector<std::string>{PleaseWait, update::TableHeadingLine(1, 1, "t")}));
    // The rest comes with the next run.
    ASSERT_EQ(Merge(), MergeEnd::Finished);
    // The six rows already present have equal versions and stay as they are, so the second run
    // adds only k6 to k9 while still reading all ten.
    EXPECT_EQ(Counters(), CounterLines(4, 0, 0, 10));
}

TEST_F(MergeTest, TheKeyReadHearsTheStopRequest) {
    Table(Std, Std);
    // Fifty thousand local keys make the key read long enough to be asked about stopping more than
    // once.
    cat().exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 50000) "
               "insert into t select 'k' || i, 1, 'x', 1 from n");
    Package("'new', 1, 'x', 1");
    int asked = 0;
    // Before the table, then before each chunk of keys: the third question falls within the key read.
    EXPECT_EQ(Merge(Options(), [&asked] { return ++asked == 3; }), MergeEnd::Stopped);
    EXPECT_EQ(asked, 3);
    // Stopping during the key read adds nothing: the package's 'new' row never arrives.
    EXPECT_EQ(Rows().size(), 50000u);
}

TEST_F(MergeTest, ABatchDoesNotLockOutAnotherConnectionForLong) {
    Table(Std, Std);
    for (int i = 0; i < 300; ++i)
        Package("'k" + std::to_string(i) + "', 1, 'x', 1");
    Database other(cat().fileName());
    sqlite3_busy_timeout(other.handle(), 0);
    MergeOptions o = Options();
    // 300 rows in batches of 50 make six batches, with the stop check asked between them at least
    // that often.
    o.batchRows = 50;
    // The stop request is heard only where no batch holds the database: another connection writes
    // the same table then, without waiting.
    int writes = 0;
    Merge(o, [&] {
        Statement(other, "update t set price = 2 where klucz = 'k0'").run();
        ++writes;
        return false;
    });
    // Each write succeeded at once on a zero-timeout connection, showing that no batch held the
    // database whenever the stop check ran.
    EXPECT_GE(writes, 6);
    EXPECT_EQ(Rows().size(), 300u);
    // The price of 2 written by the other connection survives, since k0 was inserted before it and
    // the merge never overwrote it.
    EXPECT_EQ(Rows().front(), "'k0'|1|'x'|2.0");
}

// While no other writer waits for its turn, a batch goes on past its usual length as long as the
// pages it changed fit the page cache; a writer of this program that asks for its turn ends it.
TEST_F(MergeTest, ABatchGoesOnWhileNoOneWaitsAndThePagesFitTheCache) {
    struct Case {
        const char* what;
        int cacheKiB;
        bool anotherAsks;
        int commits; // at least; exactly when the batch went on to the end
        bool exact;
    };
    // Three cases. With a 64 MiB cache and no waiter, all 3000 rows go in one commit. A 32 KiB
    // cache forces at least two commits. A waiting writer ends the batch early, also giving at
    // least two commits.
    const Case cases[] = {
        {"no one waits, a large cache", 65536, false, 1, true},
        {"no one waits, a cache of a few pages", 32, false, 2, false},
        {"another writer asks for its turn", 65536, true, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cat().exec("drop table if exists t");
        pkg().exec("drop table if exists t");
        cat().exec("delete from tabele");
        Table(Std, Std);
        pkg().exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
                   "insert into t select 'k' || i, 1, 'name ' || i, 1.5 from n");
        int commits = 0;
        // Counts every commit on the catalogue connection; returning 0 lets each commit proceed.
        sqlite3_commit_hook(
            cat().handle(), [](void* n) { return ++*static_cast<int*>(n), 0; }, &commits);
        MergeOptions o = Options();
        // A time limit of 0 would end a batch at once, so any batch that reaches all 3000 rows did
        // so only because no one waited and the pages fitted the cache.
        o.batchMilliseconds = 0;
        o.cacheKiB = c.cacheKiB;
        // At the 500th row written, another writer of this program asks for its turn; once it has
        // it, it counts the rows written.
        struct Other {
            std::string file;
            bool asks = false;
            int written = 0;
            std::thread thread;
            // Atomic because the helper thread writes it while the test thread later reads it.
            std::atomic<long> rowsWhenItsTurnCame{-1};
        } other{cat().fileName(), c.anotherAsks, 0, {}, {-1}};
        sqlite3_update_hook(
            cat().handle(),
            [](void* p, int, const char*, const char*, sqlite3_int64) {
                Other& o = *static_cast<Other*>(p);
                // The update hook fires for every row written; only the 500th write in the asking
                // case starts the other writer.
                if (!o.asks || ++o.written != 500)
                    return;
                o.thread = std::thread([&o] {
                    // The helper takes its WriteTurn for the same file, which blocks until the
                    // merge yields. It then counts the rows visible to a fresh connection.
                    WriteTurn turn(o.file);
                    Database db(o.file);
                    Statement st(db, "select count(*) from t");
                    st.step();
                    o.rowsWhenItsTurnCame = long(st.columnInt(0));
                });
                // The hook spins until WriteTurn::Waiting for the file is no longer 0, so the
                // merge sees the request before writing its next row.
                while (WriteTurn::Waiting(o.file) == 0)
                    std::this_thread::yield();
            },
            &other);
        ASSERT_EQ(Merge(o), MergeEnd::Finished);
        // Joined before the hooks are cleared and rowsWhenItsTurnCame is read, since the thread
        // writes into `other`.
        if (other.thread.joinable())
            other.thread.join();
        // Both hooks point at locals of this pass, so they are removed before those go out of
        // scope.
        sqlite3_commit_hook(cat().handle(), nullptr, nullptr);
        sqlite3_update_hook(cat().handle(), nullptr, nullptr);
        EXPECT_EQ(Rows().size(), 3000u);
        if (c.exact)
            EXPECT_EQ(commits, c.commits);
        else
            EXPECT_GE(commits, c.commits);
        if (c.anotherAsks) {
            // The other writer got its turn after at least the 500 rows written before its
            // request, yet before the merge had written all 3000 rows.
            EXPECT_GE(other.rowsWhenItsTurnCame, 500);
            EXPECT_LT(other.rowsWhenItsTurnCame, 3000);
        }
    }
}

// The package rows in any order, read ahead in runs of any size and applied in batches of any size,
// leave the same table, counters and failure lines as the package order applied row by row.
TEST_F(MergeTest, AnyRowOrderRunAndBatchSizeGiveTheSameResult) {
    // Only the catalogue has the CHECK, so package rows named 'bad' arrive and are refused,
    // producing failure lines.
    Table("klucz VARCHAR(40), wer INTEGER, name VARCHAR(20) CHECK (name <> 'bad'), price FLOAT", Std);
    for (int i = 0; i < 60; ++i)
        Local("'k" + std::to_string(i) + "', 2, 'n" + std::to_string(i) + "', 1.5");
    Local("'k7', 5, 'second row of k7', 2.5");
    // Newer, older, deleted, new, new and deleted, twice with falling and rising versions, refused by
    // a constraint; in a scrambled order.
    std::vector<std::string> rows;
    for (int i = 0; i < 80; ++i) {
        // Because 37 and 80 share no factor, (i * 37) % 80 visits each of k0 to k79 once in
        // scrambled order, e.g. i = 1 gives k37 and i = 2 gives k74. Keys k60 to k79 are not
        // local, so they become inserts.
        const std::string k = "'k" + std::to_string((i * 37) % 80) + "'";
        // Every fifth row carries -1 and the rest 1 to 4, e.g. i = 3 gives 4. Against the local
        // version 2, versions 1 and 2 change nothing, while 3 and 4 update.
        const int v = i % 5 == 0 ? -1 : 1 + i % 4;
        rows.push_back(k + ", " + std::to_string(v) + ", 'p" + std::to_string(i) + "', 9.0");
        // Every ninth key also gets a version 4 row, and every thirteenth a version 3 row named
        // 'bad' that the CHECK refuses.
        if (i % 9 == 0)
            rows.push_back(k + ", 4, 'q" + std::to_string(i) + "', 8.0");
        if (i % 13 == 0)
            rows.push_back(k + ", 3, 'bad', 7.0");
    }
    for (const std::string& r : rows)
        Package(r);
    std::vector<std::string> copies;
    // One copy of the untouched catalogue per variant, taken before the reference merge changes
    // the original.
    for (const char* name : {"copy1.db", "copy2.db", "copy3.db", "copy4.db"}) {
        copies.push_back(path(name));
        std::filesystem::copy_file(cat().fileName(), copies.back());
    }

    // The reference applies the package in its own order, one row per batch and one row per
    // read-ahead run.
    MergeOptions rowByRow = Options();
    rowByRow.batchRows = 1;
    rowByRow.runBytes = 1;
    rowByRow.wholeTableOrder = false;
    ASSERT_EQ(Merge(rowByRow), MergeEnd::Finished);
    const std::vector<std::string> expectedRows = Rows();
    const std::vector<std::string> expectedLines = Lines();
    // Takes the merge error text up to TextMark, so the check below proves that the reference log
    // really holds failure lines to compare.
    const std::string errorStart = TextBefore(texts::MergeError(TextMark, QString())).toStdString();
    ASSERT_GT(std::count_if(expectedLines.begin(), expectedLines.end(),
                            [&](const std::string& l) { return l.rfind(errorStart, 0) == 0; }),
              0);

    // Runs of a few rows and of all rows, each in the order of the whole table and run by run.
    const struct {
        size_t runBytes;
        int batchRows;
        bool wholeTable;
    } variants[] = {
        {300, 7, true}, {size_t(64) << 20, 5000, true}, {300, 7, false}, {size_t(64) << 20, 5000, false}};
    for (size_t v = 0; v < copies.size(); ++v) {
        Database catalogue(copies[v]);
        MergeOptions o = Options();
        o.runBytes = variants[v].runBytes;
        o.batchRows = variants[v].batchRows;
        o.wholeTableOrder = variants[v].wholeTable;
        std::vector<std::string> lines;
        ASSERT_EQ(MergeCatalogue(catalogue, pkg(), o, [&](const std::string& l) { lines.push_back(l); }),
                  MergeEnd::Finished);
        const std::string what = "run of " + std::to_string(o.runBytes) + " bytes" +
                                 (o.wholeTableOrder ? ", whole table" : ", run by run");
        // Each copy must end with the reference rows and log lines, failure lines and counters
        // included.
        EXPECT_EQ(RowsOf(catalogue), expectedRows) << what;
        EXPECT_EQ(lines, expectedLines) << what;
    }
}

// A package table whose rows have no row ids to fetch them by is read as it lists its rows.
TEST_F(MergeTest, APackageTableWithoutRowIdsIsMergedToo) {
    const struct {
        const char* what;
        std::vector<const char*> package;
    } cases[] = {
        {"without rowid",
         {"create table t (klucz VARCHAR(40) primary key, wer INTEGER, name VARCHAR(20), "
          "price FLOAT) without rowid"}},
        {"a view",
         {"create table rows (klucz VARCHAR(40), wer INTEGER, name VARCHAR(20), price FLOAT)",
          "create view t as select * from rows"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cat().exec("drop table if exists t");
        cat().exec("delete from tabele");
        // Views are dropped before tables, and only objects present are dropped, because a plain
        // DROP of a missing table or view fails.
        for (const char* kind : {"view", "table"})
            for (const char* name : {"t", "rows"}) {
                bool there = false;
                {
                    Statement is(pkg(), "select 1 from sqlite_master where type = ? and name = ?");
                    is.bindAll({SqlValue::text(kind), SqlValue::text(name)});
                    there = is.step();
                }
                if (there)
                    pkg().exec(std::string("drop ") + kind + " " + name);
            }
        cat().exec(std::string("create table t (") + Std + ")");
        Statement(cat(), "insert into tabele values ('t')").run();
        for (const char* k : {"a", "b", "c", "d"})
            Local(std::string("'") + k + "', 1, 'old', 1.5");
        for (const char* sql : c.package)
            pkg().exec(sql);
        // For the view case, rows go into its base table `rows`, since the view itself cannot be
        // inserted into.
        const char* table = std::string(c.what) == "a view" ? "rows" : "t";
        for (const char* r :
             {"'d', 2, 'new d', 9.0", "'e', 1, 'new e', 9.0", "'b', -1, '', 9.0", "'a', 2, 'new a', 9.0"})
            Package(r, table);
        ASSERT_EQ(Merge(), MergeEnd::Finished);
        // a and d are updated but keep their price 1.5, b is deleted by -1, c is untouched, and e
        // is inserted with its 9.0. The counters read add 1, update 3 (a, d and b) and delete 1.
        EXPECT_EQ(Rows(), (std::vector<std::string>{"'a'|2|'new a'|1.5", "'c'|1|'old'|1.5",
                                                    "'d'|2|'new d'|1.5", "'e'|1|'new e'|9.0"}));
        EXPECT_EQ(Counters(), CounterLines(1, 3, 1, 4));
    }
}

} // namespace
