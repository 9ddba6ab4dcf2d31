#pragma once
// A thin layer over the SQLite C API: one connection, prepared statements, bound values, and the one
// helper that quotes identifiers. Dataset builds on it; bulk work (carry-over, merge, price list)
// uses Statement directly so that a statement is prepared once and run many times.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A database failure; the message is meant for the user.
class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value bound to a statement parameter.
class SqlValue {
public:
    using Storage = std::variant<std::monostate, std::int64_t, double, std::string>;

    SqlValue() = default;
    static SqlValue null() { return SqlValue(); }
    static SqlValue integer(std::int64_t v) { return SqlValue(Storage(v)); }
    static SqlValue real(double v) { return SqlValue(Storage(v)); }
    static SqlValue text(std::string v) { return SqlValue(Storage(std::move(v))); }
    // A number given as text ("." separator): bound as a whole or floating-point number when it
    // parses as one; any other text is bound as text, an empty text as NULL.
    static SqlValue number(std::string_view text);

    const Storage& storage() const { return value_; }
    bool isNull() const { return std::holds_alternative<std::monostate>(value_); }

private:
    explicit SqlValue(Storage v) : value_(std::move(v)) {}
    Storage value_;
};

using SqlParams = std::vector<SqlValue>;

// Whether an SQLite result code (primary or extended) means that the database file as a whole
// cannot be used (read-only, locked past the busy timeout, unreadable or unwritable, full, corrupt, no
// database), as opposed to one statement or one row being refused (a constraint, a type).
bool IsWholeDatabaseFailure(int sqliteCode);

// Quotes a table or column name for use in a statement text: "name" with inner quotes doubled.
std::string quoteIdentifier(std::string_view name);

// One connection to one database file. Opening a file that does not exist creates it.
class Database {
public:
    // Milliseconds a statement waits for a file that another connection holds locked. It tries
    // again every 20 µs, so that it takes the file soon after the other connection let it go.
    static constexpr int BusyTimeoutMs = 5000;
    // Page cache of a connection, in KiB: enough for the parts table and its indexes of a large
    // catalogue, so that a listing in index order does not read the same table pages again and
    // again. It takes memory only as pages are read.
    static constexpr int CacheKiB = 65536;

    explicit Database(const std::string& fileName);
    // `oneThread`: the connection is used by one thread only, so SQLite skips its own locking on it.
    Database(const std::string& fileName, bool oneThread);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::string& fileName() const { return fileName_; }
    sqlite3* handle() const { return db_; }

    // Runs one or more statements without parameters and without reading rows.
    void exec(const std::string& sql);
    std::int64_t lastInsertRowId() const;
    int changes() const;
    std::string errorMessage() const;

    // Called about every millisecond while a statement waits for a lock another connection holds
    // (none: just wait). What it throws ends the wait, the statement failing as locked, and is
    // kept for takeBusyFailure().
    void setWhileBusy(std::function<void()> whileBusy);
    std::exception_ptr takeBusyFailure();
    // How many waits for a lock another connection held have begun on this connection.
    std::uint64_t busyWaits() const { return busyWaits_; }

    bool tableExists(const std::string& table);
    // Column names of a table in declaration order (empty when the table does not exist).
    std::vector<std::string> columns(const std::string& table);

private:
    static int onBusy(void* self, int count);

    std::string fileName_;
    sqlite3* db_ = nullptr;
    std::function<void()> whileBusy_;
    std::exception_ptr busyFailure_;
    std::uint64_t busyWaits_ = 0;
    std::int64_t busySinceUs_ = 0;
    std::int64_t busyCalledUs_ = 0;
};

// Begins a transaction on construction; rolls back on destruction unless commit() ran.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    void commit();

private:
    Database& db_;
    bool done_ = false;
};

// A prepared statement. Only the first statement of the text is prepared.
class Statement {
public:
    // `owner` names the component that runs the statement and is put into error messages.
    Statement(Database& db, const std::string& sql, const std::string& owner = std::string());
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int parameterCount() const;
    void bind(int index, const SqlValue& value); // index from 1
    void bindAll(const SqlParams& params);
    void clearBindings();

    // Steps once; true when a row is ready. Throws DbError when the step fails.
    bool step();
    void reset();
    // Binds, runs to the end and resets; throws DbError on failure.
    void run(const SqlParams& params = {});

    int columnCount() const;
    std::string columnName(int col) const;
    std::string declaredType(int col) const; // "" for a computed column
    bool columnIsNull(int col) const;
    std::string columnText(int col) const;
    // The same text without a copy; valid until the next step, reset or column call.
    std::string_view columnTextView(int col) const;
    std::int64_t columnInt(int col) const;
    double columnDouble(int col) const;

    sqlite3_stmt* handle() const { return stmt_; }

private:
    std::string failure(const std::string& what) const;
    Database& db_;
    std::string owner_;
    sqlite3_stmt* stmt_ = nullptr;
};
