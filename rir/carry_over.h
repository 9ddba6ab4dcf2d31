#pragma once
// rir: the console program that runs once after a program update. It carries the user's orders and
// part prices from the previous database "baza.db" into the newly shipped "baza11.db" (both found
// by bare name in the working directory) and then starts the catalogue program.
//
// Everything the program does lives here so that it can run in-process: the console is an output
// stream, and starting the catalogue is a callback.
#include "database.h"
#include "dataset.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

struct sqlite3_value;

namespace rir {

inline constexpr const char* PreviousDatabase = "baza.db";
inline constexpr const char* CurrentDatabase = "baza11.db";

// Rows read per transaction on "baza11.db". A failure rolls back only the batch under way. Each commit
// waits for the disk (on a slow one up to a few hundred milliseconds), so a batch holds about two
// seconds' work: one commit per table for an ordinary archive.
inline constexpr int CommitBatchRows = 500000;

// Rows written by one statement: the rows that wait go in together; when that fails, they go in one
// by one, so that a refusal is reported at its own row. The console line of a row is written once
// its group went in; at most PendingLines lines wait.
inline constexpr size_t GroupRows = 1024;
inline constexpr size_t PendingLines = 4096;

// Added to the message of a failure that concerns the whole of "baza11.db": the rows carried so far
// are kept, and a new run copies exactly what is still missing.
inline constexpr const char* RunAgainHint =
    "Not all orders were carried over: running \"rir.exe\" again in the program folder carries them.";

// A failure that concerns the whole of "baza11.db" rather than one row: the file cannot be written
// (read-only file or folder), stays locked past the busy timeout, cannot be read or written (I/O
// error, disk full) or is no database. The carry-over stops at once; its message ends with
// RunAgainHint.
class WholeFileError : public DbError {
public:
    explicit WholeFileError(const std::string& failure);
};

// Whether an SQLite result code (primary or extended) means that the database file as a whole
// cannot be used, as opposed to one statement or one row being refused (a constraint, a missing
// table).
bool concernsWholeFile(int sqliteCode);

// The command-line check of the platform's console application: the short option "h" and the long
// option "help", neither taking a value, letters and names compared case-sensitively. `args` are the
// arguments without the program name; every argument that begins with "-" is checked, a lone "-" and
// "--" included. Returns "" when the command line is acceptable, otherwise the message for the first
// offending argument (position counted from 1) and, in a group of short options, its first bad letter.
std::string checkOptions(const std::vector<std::string>& args);

// True when "-h" or "--help" (with or without a value) is among the arguments.
bool hasHelpOption(const std::vector<std::string>& args);

// The console exception report: "exception at <address>:", a line break and the message with a full
// stop added when it has none; cut to 255 characters; ended by a line break.
std::string exceptionReport(const std::string& address, const std::string& message);

// rir uses each connection on one thread at a time, so its connections can skip SQLite's own
// locking. Takes effect only when called before the first database is opened.
void configureSqliteWithoutLocks();

// Starts `program` without arguments, without a shell and without waiting. Throws
// std::runtime_error("Failed to execute <program> : <errno>") when it cannot be started.
void startDetached(const std::string& program);

// Values copied out of the rows of "baza.db" whose writes wait in a group, so that the source can
// move on meanwhile; each is bound as the row's own value would be (SourceRows::Capture).
class CarriedValues {
public:
    void clear();
    size_t size() const { return values_.size(); }
    void addNull();
    void addInteger(std::int64_t v);
    void addReal(double v);
    void addText(std::string_view v);
    void add(const CarriedValues& other, size_t i); // a copy of value `i` of `other`
    // Value `i` as a floating-point number; nothing for a text or null.
    std::optional<double> number(size_t i) const;
    // Binds value `i` to parameter `param` of `target`; a text is bound in place.
    void bind(Statement& target, int param, size_t i) const;
    // Whether value `i` and value `j` of `other` may pick the same row when compared with a column
    // of the database (numbers by value, texts byte for byte; null never).
    bool mayMatchTheSame(size_t i, const CarriedValues& other, size_t j) const;

private:
    enum class Kind : unsigned char { Null, Integer, Real, Text };
    struct Value {
        Kind kind;
        std::uint32_t size; // of a text (SQLite's texts stay below 2^31 bytes)
        union {
            std::int64_t integer;
            double real;
            size_t offset; // of a text in texts_
        };
    };
    std::vector<Value> values_;
    std::string texts_;
};

// The rows of one reading query on "baza.db", taken one at a time, each value read as the dataset
// reads it (the one rule of common/stored_value.h): fields found by name ignoring case, their kind
// given by the declared column type, an empty text and a number column holding no number of its
// kind read as null. A copy takes more: every number the database holds goes over as it is stored,
// also where the reading rule would show none (2.5 in an INTEGER column), so that no value is lost.
class SourceRows {
public:
    // Prepares the query; throws DbError (with `owner` in the message) when it cannot be prepared.
    SourceRows(Database& db, const std::string& sql, const std::string& owner);

    bool Next(); // the next row; false at the end
    int FieldCount() const { return static_cast<int>(names_.size()); }
    const std::string& FieldName(int col) const { return names_[static_cast<size_t>(col)]; }
    FieldType DataType(int col) const { return types_[static_cast<size_t>(col)]; }
    std::optional<int> FindField(std::string_view name) const; // letter case ignored
    int FieldIndex(const std::string& name) const;             // throws DbError when missing

    bool IsNull(int col) const; // as the dataset reads it
    // Whether the copy of the row takes this value: it reads as not null, or the database holds a
    // number for it.
    bool HoldsValue(int col) const;
    std::string AsString(int col) const; // "" for null
    void AppendString(std::string& out, int col) const;
    // The whole number that a row id field holds.
    std::optional<std::int64_t> AsRowId(int col) const;
    // Whether the database holds a whole number for this field.
    bool IsStoredInteger(int col) const;
    // Adds a non-null field to `into` as it is written: a text field as text; any other field as
    // the number it holds (whole or floating-point, exactly as stored), or as its text when it
    // holds no number.
    void Capture(CarriedValues& into, int col) const;

private:
    sqlite3_value* value(int col) const;
    int storage(int col) const;
    std::string_view text(int col) const;

    std::string owner_;
    Statement st_;
    std::vector<std::string> names_;
    std::vector<FieldType> types_;
    // Of each value of the current row, once asked: the value, its storage class, whether the copy
    // takes it (-1 not yet known) and its text.
    struct Cell {
        sqlite3_value* value = nullptr;
        int storage = 0;
        int holds = -1;
        const char* text = nullptr;
        size_t size = 0;
    };
    mutable std::vector<Cell> cells_;
};

// Rows read from "baza.db" that wait to be written to "baza11.db" together, with the console lines
// of every row read since the last group went in (rows that need no write too), in source order.
// Each waiting row is a run of values in `values` and a label that names it in a refusal line.
struct PendingRows {
    struct Row {
        size_t firstValue;
        std::optional<std::int64_t> rowId;
        size_t labelEnd;
        std::optional<std::int64_t> labelNumber; // the label is this number's text
    };
    struct Entry {
        size_t lineEnd;
        int row; // index into rows, -1 for a row that needs no write
    };
    std::string lines;
    std::vector<Entry> entries;
    std::vector<Row> rows;
    std::string labels;
    CarriedValues values;
    std::string used; // the columns that every waiting row fills ('1' each), for an insert

    void clear();
    void addLine(const std::string& line, int row);
    // Starts a waiting row: its values follow in `values`. Its label is `label`, or the text of
    // `labelNumber`.
    int addRow(std::optional<std::int64_t> rowId, const std::string& label,
               std::optional<std::int64_t> labelNumber = std::nullopt);
    std::string_view line(size_t entry) const;
    std::string label(size_t row) const;
};

// Statements that write a group of rows, prepared once: for small and for full groups each is kept; of
// the others (a group cut short, once per run of rows) only the last, so that few large ones are held.
class GroupStatements {
public:
    static constexpr size_t KeptGroupRows = 64;
    // The statement for `key`, made by `make` when missing; `fullRows`: the rows of a full group.
    Statement& get(const std::string& key, size_t rows, size_t fullRows,
                   const std::function<std::unique_ptr<Statement>()>& make);

private:
    std::map<std::string, std::unique_ptr<Statement>> kept_;
    std::string otherKey_;
    std::unique_ptr<Statement> other_;
};

// The destination side of one carried table in "baza11.db": the row ids it holds, read once, and
// the insert statements, prepared once per set of columns that source rows fill and number of rows.
class CarryTable {
public:
    // Reads the table's row ids; throws DbError when the table is missing.
    CarryTable(Database& db, std::string table, std::string owner);

    // Whether the table holds a row with this row id.
    bool FIELDEXIST(std::optional<std::int64_t> rowId);

    // Learns the source's columns, once, before its first row: a column of the table without a
    // default value is filled by every insert, with null where the copy takes no value. That is what
    // leaving it out gives, and rows whose values are missing in other columns go in together.
    void prepare(const SourceRows& source);
    // The columns that the insert of the current row of `source` fills: those whose value the copy
    // takes (SourceRows::HoldsValue) and those without a default; '1' for each, '0' for the others,
    // in the source's column order.
    void usedColumns(const SourceRows& source, std::string& used) const;
    // How many rows one insert takes when they fill `used`.
    size_t rowsPerInsert(const std::string& used) const;

    // Inserts waiting row `row` of `pending`, listing every column of pending.used in the source's
    // column order. Throws DbError when the statement cannot be prepared and WholeFileError when the
    // file cannot take the row at all; returns the database's message when the insert of this row is
    // refused (a constraint), "" when the row went in (its row id then joins the known ones).
    std::string INSERTPW(const PendingRows& pending, size_t row, const SourceRows& source);
    // Inserts every waiting row of `pending` in one statement. Returns its failure as the run would
    // report it (WholeFileError or DbError), with nothing of it written, or null when the rows went in;
    // then carriedAll(pending) makes their row ids known. Touches nothing that FIELDEXIST reads, so
    // that it can run on another thread while rows are read.
    std::exception_ptr insertAll(const PendingRows& pending, const SourceRows& source);
    void carriedAll(const PendingRows& pending);
    // Whether the row id is above every row id asked or carried so far, while they ascend: no row
    // carried since can have it.
    bool aboveAll(std::optional<std::int64_t> rowId) const;

private:
    Statement& insertFor(const std::string& used, size_t rows, const SourceRows& source);

    void carried(std::int64_t rowId);

    Database& db_;
    std::string table_;
    std::string owner_;
    size_t parameters_; // the most parameters one statement takes
    // The row ids the table held, and those carried once the source's row ids stopped ascending.
    std::unordered_set<std::int64_t> rowIds_;
    // While they ascend, the rows carried are only listed: no row id asked later can be among them.
    bool ascending_ = true;
    std::optional<std::int64_t> ceiling_; // the largest row id asked or carried
    std::vector<std::int64_t> carried_;
    std::string key_;
    GroupStatements inserts_;
    std::vector<char> withoutDefault_; // by source column
};

// Runs one job at a time on a thread of its own: writing a group of rows to "baza11.db" while the
// next group is read. The connection is used by one thread at a time: by the writer from start() to
// the end of wait().
class GroupWriter {
public:
    GroupWriter();
    ~GroupWriter(); // stop()
    GroupWriter(const GroupWriter&) = delete;
    GroupWriter& operator=(const GroupWriter&) = delete;
    void start(std::function<std::exception_ptr()> job);
    // Waits for the job started last; returns what it returned, or throws what it threw.
    std::exception_ptr wait();
    // Waits for the job under way, if any, and ends the thread.
    void stop();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<std::exception_ptr()> job_;
    bool busy_ = false;
    bool stopping_ = false;
    std::exception_ptr failure_;
    std::exception_ptr thrown_;
    std::thread thread_; // last: starts once the rest is made
};

// Transactions of at most CommitBatchRows rows: call rowDone() after each row; when it answers true,
// write what waits and call next(); call finish() at the end. Destroying it unfinished rolls back
// the batch under way. A transaction that cannot begin or commit throws WholeFileError.
class BatchedTransaction {
public:
    explicit BatchedTransaction(Database& db);
    bool rowDone() { return ++rows_ >= CommitBatchRows; }
    void next();
    void finish();

private:
    void begin();
    void commit();

    Database& db_;
    std::optional<Transaction> tx_;
    int rows_ = 0;
};

// The console application.
class TForm1 {
public:
    using StartProcess = std::function<void(const std::string& commandLine)>;

    // `exeName`: the program's full path as started; `params`: the arguments after it;
    // `startProcess`: starts the catalogue (startDetached in the real program).
    TForm1(std::ostream& console, std::string exeName, std::vector<std::string> params,
           StartProcess startProcess);

    // The run loop: DORUN until terminated; an exception that escapes DORUN is written as the
    // exception report and ends the run.
    void Run();
    // The program's exit status: 1 when the carry-over failed (the catalogue is then not started),
    // otherwise 0, also after a refused option or a catalogue that could not be started.
    int ExitCode() const { return carryOverFailed_ ? 1 : 0; }
    void Terminate() { terminated_ = true; }

    void DORUN();
    void WRITEHELP();
    // Carries orders and prices from "baza.db" into "baza11.db".
    void STARTAKT();

    std::string Title;
    // Connections on "baza.db" (read) and "baza11.db" (written), made by STARTAKT.
    std::unique_ptr<Database> DATASETOLD;
    std::unique_ptr<Database> DATASETNEW;
    std::string KATALOGPROGRAMU;

private:
    void carryRows(const std::string& table, const char* query, const char* heading, const char* textColumn,
                   bool headingFirst);
    void carryPrices();
    using Step = std::function<void()>;
    using WriteAll = std::function<std::exception_ptr(const PendingRows& group)>;
    using WriteOne = std::function<void(const PendingRows& group, size_t row)>;
    // Reads every row of `source`. `takeRow` writes the row's console line into line_ and adds the
    // write it needs to `pending`, returning its row there (-1 for none); it may first have what waits
    // written (the Step it is given). What waits is written by `writeAll` in one statement, on a
    // thread of its own while the next rows are read, and its console lines follow, then `written`
    // runs for it; when that fails, line by line with `writeOne` for each waiting row.
    void carryAll(SourceRows& source, PendingRows& pending, const std::function<int(const Step&)>& takeRow,
                  const WriteAll& writeAll, const WriteOne& writeOne,
                  const std::function<void(const PendingRows& group)>& written);
    // Writes the console lines of `pending` and runs `writeRow` for each waiting row in its place,
    // one by one. When the batch under way was lost with `lostWith` (a statement writing all waiting
    // rows at once), they run in a transaction of their own that is then rolled back, and the run
    // ends with `lostWith`.
    void writeOneByOne(const PendingRows& pending, const WriteOne& writeRow, std::exception_ptr lostWith);
    // Sets the prices of all waiting parts in one statement; returns its failure as the run reports
    // it, or null.
    std::exception_ptr updatePrices(const PendingRows& pending);

    std::ostream& out_;
    std::string exeName_;
    std::vector<std::string> params_;
    StartProcess startProcess_;
    bool terminated_ = false;
    bool carryOverFailed_ = false;
    std::string line_;                       // console line being built
    std::unique_ptr<Statement> priceUpdate_; // one part
    GroupStatements priceUpdates_;           // by number of parts
    // While carryAll runs: waits for the group being written on the writer's thread and finishes it.
    Step settle_ = [] {};
};

} // namespace rir
