// The price-list import as a plain unit: reading lines, splitting them, the match of codes, the
// log, the batches, failures, and other connections writing the catalogue at the same time.
#include "update/price_list_import.h"

#include "base/parametry.h"
#include "dataset.h"
#include "program_folder.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

using price_list::Import;
using price_list::Options;
using price_list::PriceListError;
using price_list::Result;

namespace {

// A device that hands out at most `chunk` bytes per read and fails once `failAt` bytes are read.
class StingyDevice : public QIODevice {
public:
    StingyDevice(QByteArray data, qint64 chunk, qint64 failAt = -1)
        : data_(std::move(data)), chunk_(chunk), failAt_(failAt) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* out, qint64 max) override {
        if (failAt_ >= 0 && at_ >= failAt_) {
            setErrorString("Input/output error");
            return -1;
        }
        qint64 n = std::min({max, chunk_, qint64(data_.size()) - at_});
        if (failAt_ >= 0)
            n = std::min(n, failAt_ - at_);
        std::memcpy(out, data_.constData() + at_, size_t(n));
        at_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data_;
    qint64 chunk_;
    qint64 failAt_;
    qint64 at_ = 0;
};

// Reads every line the reader yields until Next returns false; "test.csv" is only the name handed
// to the reader, and no file is opened.
std::vector<std::string> ReadLines(QIODevice& device) {
    price_list::LineReader reader(device, "test.csv");
    std::vector<std::string> lines;
    std::string line;
    while (reader.Next(line))
        lines.push_back(line);
    return lines;
}

} // namespace

// Each case is read twice, once from a buffer that delivers all of its bytes in one read and once
// a byte at a time. A trailing line end adds no empty line ("a\n" gives {"a"}), but a second end
// does ("a\r\n\r\n" gives {"a", ""}). CR followed by LF is one end, while two CRs, or LF followed
// by CR, are two.
TEST(PriceListLines, EndWithCrLfLfOrCrAndALastLineNeedsNoEnd) {
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}}, // LF then CR: two line ends
        {"\r\n", {""}},
        {"a\r\n\r\n", {"a", ""}},
        {std::string("z\0;1\xc4\x85", 6), {std::string("z\0;1\xc4\x85", 6)}}, // bytes as they stand
    };
    for (const auto& c : cases) {
        // Built from a pointer and a length so the embedded NUL in the last case survives into the
        // device.
        const QByteArray bytes(c.text.data(), qsizetype(c.text.size()));
        QBuffer whole;
        whole.setData(bytes);
        whole.open(QIODevice::ReadOnly);
        EXPECT_EQ(ReadLines(whole), c.lines) << c.text;
        // With one byte per read, CR and LF always come in separate reads. The reader therefore
        // has to keep a pending CR across reads to avoid seeing an extra empty line.
        StingyDevice byteByByte(bytes, 1); // every line end split across reads
        EXPECT_EQ(ReadLines(byteByByte), c.lines) << c.text;
    }
}

TEST(PriceListLines, CrAtTheEndOfOneReadAndLfAtTheStartOfTheNextEndOneLine) {
    // A reader that closed the line at CR and then took the LF of the next read as a line end of
    // its own would yield {longLine, "", "next"}.
    const std::string longLine(64 * 1024 - 1, 'x'); // CR is the last byte of the first 64 KiB read
    const std::string text = longLine + "\r\nnext\r\n";
    QBuffer buffer;
    buffer.setData(text.data(), qsizetype(text.size()));
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(ReadLines(buffer), (std::vector<std::string>{longLine, "next"}));
}

// The code is everything before the first ';', and commas are replaced by dots only in the price
// part. "A,B;1,000,5" keeps the code "A,B" and gives the price "1.000.5". A line without ';' has
// an empty code and the whole line as its price.
TEST(PriceListLines, SplitAtTheFirstSemicolonWithNothingTrimmed) {
    const struct {
        const char* line;
        const char* code;
        const char* price;
    } cases[] = {
        {"AB-12;3,50", "AB-12", "3.50"},
        {"no semicolon", "", "no semicolon"},
        {"1,5", "", "1.5"},
        {";5", "", "5"},
        {"A;", "A", ""},
        {"A;1;2,5", "A", "1;2.5"},
        {" A ; 1,5 ", " A ", " 1.5 "},
        {"A,B;1,000,5", "A,B", "1.000.5"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const price_list::PriceLine l = price_list::SplitLine(c.line);
        EXPECT_EQ(l.code, c.code) << c.line;
        EXPECT_EQ(l.price, c.price) << c.line;
    }
}

// Plain decimals with a sign or an exponent are accepted, and spaces or tabs may surround them.
// Hex, "nan", "inf", blanks inside the number and a second dot all give no value.
TEST(PriceListLines, APriceIsWrittenOnlyWhenItIsANumberApartFromBlanksAroundIt) {
    const struct {
        const char* price;
        std::optional<double> value;
    } cases[] = {
        {"12.5", 12.5},
        {" 12.50 ", 12.5},
        {"\t7\t", 7},
        {"-3", -3},
        {"+4", 4},
        {"1e3", 1000},
        {"0", 0},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"n/a", std::nullopt},
        {"12.5.0", std::nullopt},
        {"1 000", std::nullopt},
        {"0x10", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"1;2", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<SqlValue> v = price_list::PriceValue(c.price);
        ASSERT_EQ(v.has_value(), c.value.has_value()) << c.price;
        if (!v)
            continue;
        // The value may be stored as an integer or as a double, so both are converted to double
        // before the comparison; "7" and "12.5" can come back in either form.
        const auto& s = v->storage();
        const double got =
            std::holds_alternative<std::int64_t>(s) ? double(std::get<std::int64_t>(s)) : std::get<double>(s);
        EXPECT_EQ(got, *c.value) << c.price;
    }
}

// Every part starts with a price equal to its id. Changed can therefore find written prices as
// rows whose price differs from id_czesci.
class PriceListImport : public ::testing::Test {
protected:
    // The parts every case starts from: code and price by part id.
    void SetUp() override {
        // Each code is optional so that part 8 can be inserted with a NULL code rather than an
        // empty one.
        const std::vector<std::pair<std::optional<std::string>, std::string>> parts = {
            {"AB-12", "1"},      // 1
            {"Ab-12", "2"},      // 2: the same code apart from letter case
            {"CD_3", "3"},       // 3
            {"CDX3", "4"},       // 4: what "CD_3" matches as a pattern
            {"50%", "5"},        // 5
            {"50%OFF", "6"},     // 6: what "50%" matches as a pattern
            {"", "7"},           // 7: empty code
            {std::nullopt, "8"}, // 8: no code
            {"ÄB", "9"},         // 9: only ASCII letters ignore case
            {"X ", "10"},        // 10: a trailing blank belongs to the code
            {"X", "11"},         // 11
            {"A\\B", "12"},      // 12: a backslash is an ordinary character
        };
        // The ids run 1 to 12 in list order, matching the numbers in the comments above.
        int id = 0;
        for (const auto& [code, price] : parts)
            folder.exec("insert into czesci (id_czesci, code, price) values (?, ?, ?)",
                        {SqlValue::integer(++id), code ? SqlValue::text(*code) : SqlValue::null(),
                         SqlValue::number(price)});
        // Import gets its own connection, separate from folder.db(). The queries in Changed and
        // folder.scalar therefore see only what the import has committed.
        db = std::make_unique<Database>(folder.dbPath());
    }

    // Each block the import hands over is recorded twice: as a block in blocks and as single lines
    // appended to log.
    Options MakeOptions() {
        Options o;
        o.started = "STARTED";
        o.finished = "FINISHED";
        o.log = [this](const std::vector<std::string>& lines) {
            blocks.push_back(lines);
            log.insert(log.end(), lines.begin(), lines.end());
        };
        return o;
    }

    // The text is wrapped in an in-memory buffer, and "prices.csv" is only the name passed to
    // Import.
    Result Run(const std::string& text, Options options) {
        QBuffer buffer;
        buffer.setData(text.data(), qsizetype(text.size()));
        buffer.open(QIODevice::ReadOnly);
        return Import(buffer, "prices.csv", *db, options);
    }
    Result Run(const std::string& text) { return Run(text, MakeOptions()); }

    // Prices that differ from the starting price i of part i, as "id=price".
    std::map<int, std::string> Changed() {
        std::map<int, std::string> out;
        // Parts with a NULL price are reported as "NULL". Prices come back in their stored text
        // form, so a written float shows as "30.0" and 12.5 as "12.5".
        Statement st(folder.db(), "select id_czesci, ifnull(price, 'NULL') from czesci where "
                                  "price is null or price <> id_czesci order by id_czesci");
        while (st.step())
            out[int(st.columnInt(0))] = st.columnText(1);
        return out;
    }

    TestProgramFolder folder;
    std::unique_ptr<Database> db;
    std::vector<std::string> log;
    std::vector<std::vector<std::string>> blocks;
};

// Each case logs "code - price" with the code as it stands and the price after commas become dots,
// untrimmed. For example, "AB-12; 12,50 " logs "AB-12 -  12.50 " and writes 12.5 to parts 1 and 2,
// because ASCII letters match regardless of case. The first line is always skipped as a header.
// When a code occurs twice, the last numeric price wins.
TEST_F(PriceListImport, LinesGiveTheirLogAndTheirPrices) {
    const struct {
        const char* what;
        std::string file;
        std::vector<std::string> logged; // between the started and the finished line
        std::map<int, std::string> changed;
    } cases[] = {
        {"header only", "code;price\r\n", {}, {}},
        {"header without line end", "code;price", {}, {}},
        {"empty file", "", {}, {}},
        {"line without ';': an empty code, the line as price", "h\n7,5\n", {" - 7.5"}, {{7, "7.5"}}},
        {"line without ';' and no number", "h\nJUST TEXT\n", {" - JUST TEXT"}, {}},
        {"blanks around a price are logged, the number is written",
         "h\nAB-12; 12,50 \n",
         {"AB-12 -  12.50 "},
         {{1, "12.5"}, {2, "12.5"}}},
        {"'_' matches only itself", "h\nCD_3;30\n", {"CD_3 - 30"}, {{3, "30.0"}}},
        {"'%' matches only itself", "h\n50%;40\n", {"50% - 40"}, {{5, "40.0"}}},
        {"lower-case code", "h\nab-12;9\n", {"ab-12 - 9"}, {{1, "9.0"}, {2, "9.0"}}},
        {"non-ASCII letters keep their case", "h\näb;9\n", {"äb - 9"}, {}},
        {"non-ASCII code of the same case", "h\nÄb;99\n", {"Äb - 99"}, {{9, "99.0"}}},
        {"blanks belong to the code", "h\nX ;5\nx;6\n", {"X  - 5", "x - 6"}, {{10, "5.0"}, {11, "6.0"}}},
        {"a backslash matches itself", "h\na\\b;1,25\n", {"a\\b - 1.25"}, {{12, "1.25"}}},
        {"further ';' stay in the price", "h\nAB-12;1;2\nX;3,5;x\n", {"AB-12 - 1;2", "X - 3.5;x"}, {}},
        {"code matching no part", "h\nZZ-99;5\n", {"ZZ-99 - 5"}, {}},
        {"CR, LF and CR LF endings, last line without end",
         "h\r\nX;1\rab-12;20\nCD_3;3,5",
         {"X - 1", "ab-12 - 20", "CD_3 - 3.5"},
         {{1, "20.0"}, {2, "20.0"}, {3, "3.5"}, {11, "1.0"}}},
        {"an empty line is an empty code without a price",
         "h\r\n\r\nX;4\r\n",
         {" - ", "X - 4"},
         {{11, "4.0"}}},
        {"non-number prices are not written",
         "h\nAB-12;n/a\nCD_3;\nX;12,5,0\n",
         {"AB-12 - n/a", "CD_3 - ", "X - 12.5.0"},
         {}},
        {"the first line is a header even when it holds a price",
         "AB-12;50\nX;6\n",
         {"X - 6"},
         {{11, "6.0"}}},
        {"the last line of a code wins", "h\nX;1\nx;2\n", {"X - 1", "x - 2"}, {{11, "2.0"}}},
        {"a later price that is no number changes nothing",
         "h\nX;5\nx;n/a\n",
         {"X - 5", "x - n/a"},
         {{11, "5.0"}}},
    };
    // Every case is repeated with batches of 1 part, of 3 parts and of the default size. This
    // shows the outcome does not depend on where batch boundaries fall.
    for (const int batchRows : {1, 3, price_list::DefaultBatchRows}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", batches of " + std::to_string(batchRows) + " parts");
            // Prices go back to their ids and the log is emptied, so each case starts from the
            // same table.
            folder.exec("update czesci set price = id_czesci");
            log.clear();
            Options o = MakeOptions();
            o.batchRows = batchRows;
            Run(c.file, o);
            std::vector<std::string> expected = {"STARTED"};
            expected.insert(expected.end(), c.logged.begin(), c.logged.end());
            expected.push_back("FINISHED");
            EXPECT_EQ(log, expected);
            EXPECT_EQ(Changed(), c.changed);
        }
    }
}

// The header is not counted, so there are 3 lines. Only "n/a" fails to be a number. "ab-12"
// updates parts 1 and 2, "none" matches no part, and part 11 keeps its price because "n/a" is not
// written, so 2 parts are updated.
TEST_F(PriceListImport, CountsLinesPartsAndPricesThatAreNoNumber) {
    const Result r = Run("h\nab-12;1\nX;n/a\nnone;2\n");
    EXPECT_EQ(r.lines, 3);
    EXPECT_EQ(r.notNumber, 1);
    EXPECT_EQ(r.partsUpdated, 2);
}

// Seven lines in blocks of 3: STARTED takes a place in the first block, the rest follow three at a
// time, and FINISHED comes alone after the last batch.
TEST_F(PriceListImport, TheLogComesInBlocksAndItsLastLineOnceThePricesAreWritten) {
    std::string text = "h\n";
    for (int i = 1; i <= 7; ++i)
        text += "X;" + std::to_string(100 + i) + "\n";
    Options o = MakeOptions();
    o.logBlockLines = 3;
    o.batchRows = 2;
    std::string priceAtTheEnd;
    o.log = [&](const std::vector<std::string>& lines) {
        blocks.push_back(lines);
        // folder.scalar reads through another connection, so it sees 107.0 here only if the prices
        // were committed before FINISHED was handed over.
        if (lines.back() == "FINISHED") // seen through another connection: committed
            priceAtTheEnd = folder.scalar("select price from czesci where id_czesci = 11");
    };
    Run(text, o);
    const std::vector<std::vector<std::string>> expected = {
        {"STARTED", "X - 101", "X - 102"},
        {"X - 103", "X - 104", "X - 105"},
        {"X - 106", "X - 107"},
        {"FINISHED"},
    };
    EXPECT_EQ(blocks, expected);
    EXPECT_EQ(priceAtTheEnd, "107.0");
}

TEST_F(PriceListImport, AReadErrorKeepsThePricesOfTheLinesBeforeIt) {
    const std::string text = "h\nX;1\nAB-12;20\nCD_3;3\n";
    Options o = MakeOptions();
    // Chunks of 4096 deliver everything up to the failure point in one read. The failure comes two
    // bytes into "CD_3", so the third line is cut when the error is reported.
    StingyDevice device(QByteArray::fromStdString(text), 4096, qint64(text.find("CD_3") + 2));
    EXPECT_THROW(Import(device, "prices.csv", *db, o), PriceListError);
    // The line cut by the failure is not applied; the lines before it are, and stay.
    EXPECT_EQ(log, (std::vector<std::string>{"STARTED", "X - 1", "AB-12 - 20"}));
    EXPECT_EQ(Changed(), (std::map<int, std::string>{{1, "20.0"}, {2, "20.0"}, {11, "1.0"}}));
}

// The trigger aborts any update of the row whose code is CD_3. The import raises the DbError
// carrying the trigger's message, and the batch holding part 3 is rolled back. Parts 1 and 2 were
// committed in the first batch and stay at 20. Part 11 comes in a later batch that never runs.
TEST_F(PriceListImport, AFailingStatementRollsBackOnlyItsBatchAndARerunCompletesTheWork) {
    folder.exec("create trigger refuse before update on czesci when new.code = 'CD_3' "
                "begin select raise(abort, 'price of CD_3 refused'); end");
    Options o = MakeOptions();
    o.batchRows = 2; // parts 1 and 2, then 3 (refused) and 4, ...
    const std::string file = "h\nX;1\nCD_3;30\nAB-12;20\n";
    try {
        Run(file, o);
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("price of CD_3 refused"), std::string::npos) << e.what();
    }
    // All three lines are logged before the failing batch runs, so lines are read and logged ahead
    // of the writes.
    EXPECT_EQ(log, (std::vector<std::string>{"STARTED", "X - 1", "CD_3 - 30", "AB-12 - 20"}));
    EXPECT_EQ(Changed(), (std::map<int, std::string>{{1, "20.0"}, {2, "20.0"}}));

    folder.exec("drop trigger refuse");
    // With the trigger gone, the same file writes every match, including the parts the failed run
    // never reached.
    Run(file, o);
    EXPECT_EQ(Changed(), (std::map<int, std::string>{{1, "20.0"}, {2, "20.0"}, {3, "30.0"}, {11, "1.0"}}));
}

TEST_F(PriceListImport, AMissingTableFailsAtTheFirstLineAfterItIsLogged) {
    folder.exec("drop table czesci");
    // No data line means no statement is prepared, so the missing table goes unnoticed and the run
    // finishes normally.
    Run("code;price\n"); // a header only runs no statement
    EXPECT_EQ(log, (std::vector<std::string>{"STARTED", "FINISHED"}));
    log.clear();
    try {
        Run("code;price\nX;1\nY;2\n");
        FAIL() << "no error";
    } catch (const DbError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("Sqlite3Dataset4"), std::string::npos) << message;
        EXPECT_NE(message.find("czesci"), std::string::npos) << message;
    }
    // The error comes after the first data line is logged and before the second, and no FINISHED
    // line follows.
    EXPECT_EQ(log, (std::vector<std::string>{"STARTED", "X - 1"}));
}

TEST_F(PriceListImport, AMissingPriceColumnFailsLikeAMissingTable) {
    folder.exec("create table parts_copy as select id_czesci, code from czesci");
    folder.exec("drop table czesci");
    folder.exec("alter table parts_copy rename to czesci");
    // The statement is prepared even for a price that is not a number, so the missing column fails
    // the run.
    EXPECT_THROW(Run("h\nX;n/a\n"), DbError); // prepared even when the price is no number
}

TEST_F(PriceListImport, AColumnNamedRowidDoesNotStandForTheRowId) {
    folder.exec("drop table czesci");
    // In SQLite, a declared column named rowid hides the built-in row id. Here all three rows hold
    // 1 in that column, and only the row coded B may change.
    folder.exec("create table czesci (rowid integer, code varchar(20), price float)");
    folder.exec("insert into czesci values (1, 'A', 1), (1, 'B', 2), (1, 'C', 3)");
    Run("h\nb;20\n");
    EXPECT_EQ(folder.scalar("select group_concat(code || '=' || price, ' ') from czesci"),
              "A=1.0 B=20.0 C=3.0");
}

TEST_F(PriceListImport, AFileThatCannotBeOpenedOrReadRaisesAnError) {
    QTemporaryDir dir;
    const QString missing = dir.path() + "/missing.csv";
    // A missing file and a folder both fail before anything is logged or written.
    EXPECT_THROW(price_list::ImportFile(missing, *db, MakeOptions()), PriceListError);
    EXPECT_THROW(price_list::ImportFile(dir.path(), *db, MakeOptions()), PriceListError); // a folder
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(Changed().empty());
}

// The header line differs from the one in other tests and is still skipped; lines end in CR LF.
TEST_F(PriceListImport, ReadsTheFileItIsGiven) {
    QTemporaryDir dir;
    QFile f(dir.path() + "/prices.csv");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Kod;Cena\r\nab-12;3,50\r\nCD_3;4\r\n");
    f.close();
    price_list::ImportFile(f.fileName(), *db, MakeOptions());
    EXPECT_EQ(log, (std::vector<std::string>{"STARTED", "ab-12 - 3.50", "CD_3 - 4", "FINISHED"}));
    EXPECT_EQ(Changed(), (std::map<int, std::string>{{1, "3.5"}, {2, "3.5"}, {3, "4.0"}}));
}

// Between two batches another connection changes the parts: every part gets the price of the code it
// has when its batch runs, and a row id that has become another part carries that part's price.
TEST_F(PriceListImport, AnotherConnectionMayChangeThePartsBetweenTwoBatches) {
    // The callback changes the table only after the first batch. EXPECT_GT then confirms at least
    // one batch ran after the change. Part 20 takes row id 12 and gets 3, the price of "NEW", not
    // 2, the price of the deleted "A\B". Part 4 gets 5 because its new code is CD_3.
    Database other(folder.dbPath());
    Options o = MakeOptions();
    o.batchRows = 2;
    int batches = 0;
    o.afterBatch = [&] {
        if (++batches != 1)
            return;
        // Parts 11 ("X") and 12 ("A\B", the last row) go; a new part "NEW" takes the row id of part 12,
        // a new part "x" takes a new one, and part 4 gets the code "CD_3".
        Statement(other, "delete from czesci where id_czesci in (11, 12)").run();
        Statement(other, "insert into czesci (rowid, id_czesci, code, price) values (12, 20, 'NEW', 0)")
            .run();
        Statement(other, "insert into czesci (id_czesci, code, price) values (21, 'x', 0)").run();
        Statement(other, "update czesci set code = 'CD_3' where id_czesci = 4").run();
    };
    Run("h\nA\\B;2\nNEW;3\nx;4\nCD_3;5\n", o);
    EXPECT_GT(batches, 1);
    EXPECT_EQ(Changed(), (std::map<int, std::string>{{3, "5.0"}, {4, "5.0"}, {20, "3.0"}, {21, "4.0"}}));
}

// The other connection holds the write lock and waits for this thread before it commits, as the
// update worker does when it hands a log line to the window in the middle of a batch. The import
// waits for the lock and meanwhile lets the other side go on through whileLocked.
TEST_F(PriceListImport, WaitsForALockHeldByAWriterThatWaitsForIt) {
    std::mutex m;
    std::condition_variable cv;
    bool locked = false, handedOver = false;
    // The writer takes the write lock with BEGIN IMMEDIATE and commits only once handedOver is
    // set. Only whileLocked and the block after the import set it, so the import must call
    // whileLocked while it waits, or both sides would wait for each other.
    std::thread writer([&] {
        Database other(folder.dbPath());
        other.exec("BEGIN IMMEDIATE");
        Statement(other, "insert into czesci (id_czesci, code, price) values (30, 'W', 0)").run();
        {
            std::unique_lock<std::mutex> lock(m);
            locked = true;
            cv.notify_all();
            cv.wait(lock, [&] { return handedOver; });
        }
        other.exec("COMMIT");
    });
    {
        // The import starts only once the writer holds the lock, so it is bound to meet the locked
        // database.
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return locked; });
    }
    Options o = MakeOptions();
    int waits = 0;
    o.whileLocked = [&] {
        ++waits;
        std::lock_guard<std::mutex> lock(m);
        handedOver = true;
        cv.notify_all();
    };
    EXPECT_NO_THROW(Run("h\nX;1\nW;2\n", o));
    {
        std::lock_guard<std::mutex> lock(m); // lets the writer go on should the import have failed
        handedOver = true;
        cv.notify_all();
    }
    writer.join();
    // waits above zero shows the lock was met. Part 30 getting 2 shows the import saw the writer's
    // committed row.
    EXPECT_GT(waits, 0);
    EXPECT_EQ(Changed(), (std::map<int, std::string>{{11, "1.0"}, {30, "2.0"}}));
}

// Another connection writes the parts table in short transactions for the whole import; neither
// side fails on the locked database and both results are complete.
TEST_F(PriceListImport, RunsWhileAnotherConnectionWritesInShortBatches) {
    constexpr int Lines = 20000;
    {
        Transaction tx(folder.db());
        Statement ins(folder.db(), "insert into czesci (id_czesci, code, price) values (?1, ?2, 0)");
        for (int i = 0; i < Lines; ++i)
            ins.run({SqlValue::integer(1000 + i), SqlValue::text("P-" + std::to_string(i))});
        tx.commit();
    }
    std::string text = "code;price\r\n";
    for (int i = 0; i < Lines; ++i)
        text += "p-" + std::to_string(i) + ";" + std::to_string(i % 100) + ",5\r\n";

    std::atomic<bool> done{false};
    std::atomic<int> written{0};
    std::string writerError;
    std::thread writer([&] {
        try {
            Database other(folder.dbPath());
            Statement ins(other, "insert into czesci (id_czesci, code, price) values (?1, ?2, 7)");
            Statement upd(other, "update czesci set code = code where id_czesci = ?1");
            // The writer keeps going until the import is done and it has written at least 2000
            // rows. Each transaction inserts 50 parts and makes 50 updates that change no value
            // but still need the write lock.
            while (!done || written < 2000) {
                Transaction tx(other);
                for (int k = 0; k < 50; ++k, ++written) {
                    ins.run({SqlValue::integer(100000 + written),
                             SqlValue::text("U-" + std::to_string(written))});
                    upd.run({SqlValue::integer(1000 + written % Lines)});
                }
                tx.commit();
            }
        } catch (const std::exception& e) {
            // The error text is read only after join, so the main thread sees it once the writer
            // has stopped.
            writerError = e.what();
        }
    });
    Options o = MakeOptions();
    o.batchRows = 500;
    Result r;
    EXPECT_NO_THROW(r = Run(text, o));
    done = true;
    writer.join();
    EXPECT_EQ(writerError, "");
    EXPECT_EQ(r.partsUpdated, Lines);
    // The price is recomputed from the code: substr(code, 3) of "P-1234" is "1234", which gives
    // 34.5. Every imported part must match this.
    EXPECT_EQ(folder.scalar("select count(*) from czesci where id_czesci >= 1000 and id_czesci < 100000 and "
                            "price = (cast(substr(code, 3) as integer) % 100) + 0.5"),
              std::to_string(Lines));
    // The writer's parts, coded "U-n", match no line and keep their price of 7.
    EXPECT_EQ(folder.scalar("select count(*) from czesci where id_czesci >= 100000 and price = 7"),
              std::to_string(written.load()));
    // One log line per data line, plus STARTED and FINISHED.
    EXPECT_EQ(log.size(), size_t(Lines + 2));
}

// The Load button of the price-list group, driven through stand-ins for the window's controls.
class PriceListLoad : public PriceListImport {
protected:
    // The four callbacks open the dialog (counting calls and returning chosen), set the path edit,
    // clear the memo, and append a log block. A block is several lines joined by '\n', so it is
    // split back into lines.
    price_list::LoadControls Controls() {
        return {[this]() -> std::optional<QString> {
                    ++dialogs;
                    return chosen;
                },
                [this](const QString& t) { edit = t; }, [this] { memo.clear(); },
                [this](const QString& block) { memo += block.split('\n'); }};
    }
    QString Write(const QString& name, const QByteArray& content) {
        QFile f(dir.path() + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    }
    // The database path, the text shown when a file is missing, and the started and finished
    // lines, all taken from TLUM.
    price_list::LoadSettings Settings() {
        return {QString::fromStdString(folder.dbPath()), TLUM[text::FileDoesNotExist],
                TLUM[text::PriceListUpdating].toStdString(), TLUM[text::PriceListUpdated].toStdString()};
    }
    void Click() { price_list::ImportPriceList(Controls(), dataset, Settings()); }

    QTemporaryDir dir;
    Dataset dataset{"Sqlite3Dataset4"};
    std::optional<QString> chosen;
    int dialogs = 0;
    QString edit;
    QStringList memo{""}; // the memo starts with one empty line
};

TEST_F(PriceListLoad, ImportsTheChosenFileWithTheTextsOfTheTable) {
    chosen = Write("prices.csv", "code;price\r\nab-12;3,50\r\n");
    Click();
    EXPECT_EQ(dialogs, 1);
    // The path edit shows the chosen file with native separators.
    EXPECT_EQ(edit, QDir::toNativeSeparators(*chosen));
    EXPECT_EQ(memo,
              (QStringList{TLUM[text::PriceListUpdating], "ab-12 - 3.50", TLUM[text::PriceListUpdated]}));
    EXPECT_EQ(Changed(), (std::map<int, std::string>{{1, "3.5"}, {2, "3.5"}}));
}

// The memo ends up with only the second file's lines, while the prices of both files remain.
TEST_F(PriceListLoad, ASecondImportClearsTheLog) {
    chosen = Write("a.csv", "h\nX;1\nCD_3;2\n");
    Click();
    chosen = Write("b.csv", "h\nX;5\n");
    Click();
    EXPECT_EQ(memo, (QStringList{TLUM[text::PriceListUpdating], "X - 5", TLUM[text::PriceListUpdated]}));
    EXPECT_EQ(Changed(), (std::map<int, std::string>{{3, "2.0"}, {11, "5.0"}}));
}

// A missing file and a folder both put the missing-file text into the path edit. The memo is
// neither cleared nor appended to, and no price changes.
TEST_F(PriceListLoad, AFileThatDoesNotExistIsNamedInThePathEditOnly) {
    memo = QStringList{"", "earlier log"};
    for (const QString& path : {dir.path() + "/typed.csv", dir.path()}) {
        chosen = path;
        Click();
        EXPECT_EQ(edit, TLUM[text::FileDoesNotExist]);
        EXPECT_EQ(memo, (QStringList{"", "earlier log"}));
    }
    EXPECT_TRUE(Changed().empty());
}

// Cancelling leaves the path edit and the memo as they were, after exactly one dialog.
TEST_F(PriceListLoad, ACancelledDialogChangesNothing) {
    edit = "earlier.csv";
    chosen.reset();
    Click();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(edit, "earlier.csv");
    EXPECT_EQ(memo, QStringList{""});
}

TEST_F(PriceListLoad, TheLogOfALongFileArrivesInBlocksOfWholeLines) {
    // With 2D + 1 data lines plus STARTED and FINISHED, there are 2D + 3 lines. Blocks of at most
    // D lines therefore need at least 3 appends.
    constexpr int Lines = 2 * price_list::DefaultLogBlockLines + 1;
    QByteArray text = "h\n";
    for (int i = 0; i < Lines; ++i)
        text += "Q" + QByteArray::number(i) + ";1\n";
    chosen = Write("long.csv", text);
    int appends = 0;
    price_list::LoadControls c = Controls();
    c.appendLog = [&](const QString& block) {
        ++appends;
        const QStringList lines = block.split('\n');
        EXPECT_LE(lines.size(), price_list::DefaultLogBlockLines);
        memo += lines;
    };
    price_list::ImportPriceList(c, dataset, Settings());
    EXPECT_GE(appends, 3);
    // The memo is cleared first, so it holds STARTED, every data line in order, and FINISHED, with
    // no line split across two blocks.
    ASSERT_EQ(memo.size(), Lines + 2);
    for (int i = 0; i < Lines; ++i)
        ASSERT_EQ(memo[i + 1], "Q" + QString::number(i) + " - 1");
    EXPECT_EQ(memo.last(), TLUM[text::PriceListUpdated]);
}
