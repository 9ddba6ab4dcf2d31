/*
 * Wraps the SQLite C API: a Database opens one connection with a page cache and its own busy
 * handler, a Statement prepares, binds, steps and reads columns, and a Transaction rolls back
 * unless committed. Failures throw DbError, and a Statement's messages are prefixed by its owner.
 * onBusy, setWhileBusy and takeBusyFailure share the connection's wait state: a callback's
 * exception is parked during the wait and must be collected afterwards.
 */
#include "database.h"

#include "numtext.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>
#include <utility>

// Integer parsing is tried before floating point, so "42" binds as INTEGER rather than REAL; text
// that neither parser accepts is bound as it stands.
SqlValue SqlValue::number(std::string_view text) {
    if (text.empty())
        return null();
    if (auto i = numtext::parseInteger(text))
        return integer(*i);
    if (auto d = numtext::parseFloat(text))
        return real(*d);
    return SqlValue::text(std::string(text));
}

bool IsWholeDatabaseFailure(int sqliteCode) {
    // Masking the low byte reduces an extended code to its primary one: SQLITE_IOERR_READ (266) &
    // 0xff gives 10, SQLITE_IOERR.
    switch (sqliteCode & 0xff) {
    case SQLITE_PERM:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
    case SQLITE_NOLFS:
    case SQLITE_AUTH:
    case SQLITE_NOTADB:
        return true;
    default:
        return false;
    }
}

// Example: a"b becomes "a""b"; the reserve covers the two outer quotes only, and doubled inner
// quotes grow the string further.
std::string quoteIdentifier(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 2);
    out += '"';
    for (char c : name) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

Database::Database(const std::string& fileName) : Database(fileName, false) {}

namespace {
// Nothing asks SQLite for its memory figures, so its allocations need not count them under the one
// lock that every thread's allocations share (a merge reads the package on one thread and writes the
// catalogue on another). SQLite takes this only before its first use, which is the first connection.
void configureSqlite() {
    // A function-local static is initialised once, even across threads, so the comma expression
    // calls sqlite3_config a single time.
    static const bool configured = (sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0), true);
    (void)configured;
}
} // namespace

Database::Database(const std::string& fileName, bool oneThread) : fileName_(fileName) {
    configureSqlite();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | (oneThread ? SQLITE_OPEN_NOMUTEX : 0);
    int rc = sqlite3_open_v2(fileName.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open can still leave a handle that holds the message, and that handle must be
        // closed anyway.
        std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError("Cannot open database " + fileName + ": " + msg);
    }
    sqlite3_busy_handler(db_, &Database::onBusy, this);
    // A negative cache_size counts KiB rather than pages, so -65536 asks for 64 MiB; a failure
    // here is ignored.
    const std::string cache = "PRAGMA cache_size = -" + std::to_string(CacheKiB);
    sqlite3_exec(db_, cache.c_str(), nullptr, nullptr, nullptr);
}

namespace {
std::int64_t nowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

// SQLite's own busy timeout sleeps up to 100 ms between two tries: a connection waiting for a writer
// that commits batch after batch would seldom find the file free. This one tries again within 20 µs.
int Database::onBusy(void* self, int count) {
    Database& db = *static_cast<Database*>(self);
    const std::int64_t now = nowUs();
    // Count 0 starts a new wait: its start time is recorded and busyCalledUs_ is cleared so the
    // callback runs on this first try.
    if (count == 0) {
        db.busySinceUs_ = now;
        db.busyCalledUs_ = 0;
        ++db.busyWaits_;
    } else if (now - db.busySinceUs_ >= std::int64_t(BusyTimeoutMs) * 1000) {
        return 0;
    }
    // Calls the callback at most once per 1000 µs, however often the 20 µs retries come.
    if (db.whileBusy_ && now - db.busyCalledUs_ >= 1000) {
        db.busyCalledUs_ = now;
        try {
            db.whileBusy_();
        } catch (...) {
            // An exception may not unwind through SQLite's C frames, so it is stored and the wait
            // ends with 0, failing the statement as busy.
            db.busyFailure_ = std::current_exception();
            return 0;
        }
    }
    // Short sleeps: a writer that commits transaction after transaction leaves the lock free only
    // for a few microseconds between two of them.
    std::this_thread::sleep_for(std::chrono::microseconds(20));
    // Returning 1 tells SQLite to try the lock again.
    return 1;
}

void Database::setWhileBusy(std::function<void()> whileBusy) {
    whileBusy_ = std::move(whileBusy);
}

std::exception_ptr Database::takeBusyFailure() {
    // Hands out the stored failure and clears it, so each failure is returned once.
    return std::exchange(busyFailure_, nullptr);
}

Database::~Database() {
    sqlite3_close_v2(db_);
}

void Database::exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        // Prefers the text from sqlite3_exec, copied before it is freed, and falls back to the
        // connection's last error message.
        std::string msg = err ? err : errorMessage();
        sqlite3_free(err);
        throw DbError(msg);
    }
}

std::int64_t Database::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(db_);
}
int Database::changes() const {
    return sqlite3_changes(db_);
}
std::string Database::errorMessage() const {
    return sqlite3_errmsg(db_);
}

bool Database::tableExists(const std::string& table) {
    // Views count too, and nocase matches the name whatever its case.
    Statement st(*this,
                 "select 1 from sqlite_master where type in ('table','view') and name = ?1 collate nocase");
    st.bind(1, SqlValue::text(table));
    return st.step();
}

std::vector<std::string> Database::columns(const std::string& table) {
    std::vector<std::string> names;
    // The table name is bound as a parameter, so no quoting is needed; an unknown table yields no
    // rows.
    Statement st(*this, "select name from pragma_table_info(?1)");
    st.bind(1, SqlValue::text(table));
    while (st.step())
        names.push_back(st.columnText(0));
    return names;
}

Transaction::Transaction(Database& db) : db_(db) {
    db_.exec("BEGIN");
}
Transaction::~Transaction() {
    if (!done_) {
        try {
            // A destructor may run during unwinding, so a failing ROLLBACK is swallowed rather
            // than rethrown.
            db_.exec("ROLLBACK");
        } catch (...) {
        }
    }
}
void Transaction::commit() {
    db_.exec("COMMIT");
    // Set only after COMMIT succeeded, so a failed COMMIT is still rolled back by the destructor.
    done_ = true;
}

Statement::Statement(Database& db, const std::string& sql, const std::string& owner)
    : db_(db), owner_(owner) {
    if (sqlite3_prepare_v2(db.handle(), sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
        SQLITE_OK) {
        std::string msg = failure(db.errorMessage());
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw DbError(msg);
    }
    // SQLite reports success but yields no statement for blank or comment-only text.
    if (!stmt_) // the text held no statement (blank or only a comment)
        throw DbError(failure("no statement to run"));
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

std::string Statement::failure(const std::string& what) const {
    return owner_.empty() ? what : owner_ + ": " + what;
}

int Statement::parameterCount() const {
    return sqlite3_bind_parameter_count(stmt_);
}

void Statement::bind(int index, const SqlValue& value) {
    int rc = std::visit(
        [&](const auto& v) -> int {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return sqlite3_bind_null(stmt_, index);
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return sqlite3_bind_int64(stmt_, index, v);
            else if constexpr (std::is_same_v<T, double>)
                return sqlite3_bind_double(stmt_, index, v);
            else
                return sqlite3_bind_text(stmt_, index, v.data(), static_cast<int>(v.size()),
                                         SQLITE_TRANSIENT);
        },
        value.storage());
    if (rc != SQLITE_OK)
        throw DbError(failure("cannot bind parameter " + std::to_string(index) + ": " + sqlite3_errstr(rc)));
}

void Statement::bindAll(const SqlParams& params) {
    int count = parameterCount();
    // Values beyond the statement's parameter count are dropped; parameters with no value keep
    // their current binding.
    for (int i = 0; i < static_cast<int>(params.size()) && i < count; ++i)
        bind(i + 1, params[static_cast<size_t>(i)]);
}

void Statement::clearBindings() {
    sqlite3_clear_bindings(stmt_);
}

bool Statement::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The message is read before reset, which readies the statement for another run.
    std::string msg = failure(db_.errorMessage());
    sqlite3_reset(stmt_);
    throw DbError(msg);
}

void Statement::reset() {
    sqlite3_reset(stmt_);
}

void Statement::run(const SqlParams& params) {
    // Clears what a previous run, finished or not, left behind before binding the new values.
    reset();
    clearBindings();
    bindAll(params);
    while (step()) {
    }
    // Reset once the rows are exhausted, so the statement holds nothing open between runs.
    reset();
}

int Statement::columnCount() const {
    return sqlite3_column_count(stmt_);
}
std::string Statement::columnName(int col) const {
    const char* n = sqlite3_column_name(stmt_, col);
    return n ? n : "";
}
std::string Statement::declaredType(int col) const {
    const char* t = sqlite3_column_decltype(stmt_, col);
    return t ? t : "";
}
bool Statement::columnIsNull(int col) const {
    return sqlite3_column_type(stmt_, col) == SQLITE_NULL;
}
std::string Statement::columnText(int col) const {
    return std::string(columnTextView(col));
}
std::string_view Statement::columnTextView(int col) const {
    const unsigned char* t = sqlite3_column_text(stmt_, col);
    // A NULL column yields an empty view, the same as ""; columnIsNull tells the two apart.
    if (!t)
        return {};
    return std::string_view(reinterpret_cast<const char*>(t),
                            static_cast<size_t>(sqlite3_column_bytes(stmt_, col)));
}

std::int64_t Statement::columnInt(int col) const {
    // NULL reads as 0 here.
    return sqlite3_column_int64(stmt_, col);
}
double Statement::columnDouble(int col) const {
    return sqlite3_column_double(stmt_, col);
}
