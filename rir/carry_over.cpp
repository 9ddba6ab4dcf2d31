#include "carry_over.h"

#include "ascii.h"
#include "caught_exception.h"
#include "numtext.h"
#include "progfolder.h"
#include "program_start.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace rir {

namespace {

// Length in bytes of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
size_t utf8Length(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF7)
        return 4;
    if (lead >= 0xE0)
        return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

std::string invalidOption(size_t position, const std::string& name) {
    return "Invalid option at position " + std::to_string(position) + ": \"" + name + "\"";
}

std::string noArgumentAllowed(size_t position, const std::string& name) {
    return "Option at position " + std::to_string(position) + " does not allow an argument: " + name;
}

// The address shown in the report of a raised error: where the run step handles it.
std::string handlerAddress() {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%08llX",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&handlerAddress)));
    return buf;
}

// Called at once in the handler of a failure on "baza11.db", while the connection still holds the
// failure's result code: passes the failure on as WholeFileError when it concerns the whole file,
// unchanged otherwise.
[[noreturn]] void rethrowOnCurrentFile(Database& db, const DbError& e) {
    if (dynamic_cast<const WholeFileError*>(&e) == nullptr &&
        concernsWholeFile(sqlite3_extended_errcode(db.handle())))
        throw WholeFileError(e.what());
    throw;
}

// Runs `st`, bound, to its end. Returns the database's message when it is refused while running, ""
// when it ran; throws WholeFileError when the file cannot take it at all.
std::string runRefusable(Statement& st, Database& db) {
    try {
        while (st.step()) {
        }
    } catch (const DbError& e) {
        const int code = sqlite3_extended_errcode(db.handle());
        st.reset();
        if (concernsWholeFile(code))
            throw WholeFileError(e.what());
        return e.what();
    }
    st.reset();
    return {};
}

// The failure of a statement that wrote a whole group, as the run reports it.
std::exception_ptr groupFailure(Database& db, const DbError& e) {
    if (concernsWholeFile(sqlite3_extended_errcode(db.handle())))
        return std::make_exception_ptr(WholeFileError(e.what()));
    return std::make_exception_ptr(e);
}

// Prepares `statement` (or takes it prepared), binds every value of `values` in order and runs it to
// its end. Returns its failure as the run reports it, or null when it ran.
std::exception_ptr runWithAll(Database& db, const std::function<Statement&()>& statement,
                              const CarriedValues& values) {
    try {
        Statement& st = statement();
        st.reset();
        for (size_t v = 0; v < values.size(); ++v)
            values.bind(st, static_cast<int>(v) + 1, v);
        while (st.step()) {
        }
        st.reset();
    } catch (const DbError& e) {
        return groupFailure(db, e);
    }
    return nullptr;
}

// Sets the price of one part of "baza11.db" from waiting part `row` of `pending`: its price and
// its id, both bound as numbers (a price that reads as no number never waits). Returns the
// database's message when the statement is refused while running, "" otherwise; throws
// WholeFileError when the file cannot take it at all.
std::string UPDATECENNIK(Statement& update, Database& db, const PendingRows& pending, size_t row) {
    const size_t first = pending.rows[row].firstValue;
    update.reset();
    pending.values.bind(update, 1, first);
    pending.values.bind(update, 2, first + 1);
    return runRefusable(update, db);
}

} // namespace

// ---- failures of the whole file ----

WholeFileError::WholeFileError(const std::string& failure)
    : DbError(failure + (!failure.empty() && failure.back() == '.' ? " " : ". ") + RunAgainHint) {}

bool concernsWholeFile(int sqliteCode) {
    return IsWholeDatabaseFailure(sqliteCode);
}

// ---- command line and console ----

std::string checkOptions(const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& s = args[i];
        const size_t position = i + 1;
        if (s.empty() || s[0] != '-')
            continue;      // not an option: ignored
        if (s.size() == 1) // a lone "-"
            return invalidOption(position, s);
        if (s[1] == '-') {
            // A long option, "--" alone included (its name is empty).
            const size_t eq = s.find('=', 2);
            const std::string name = eq == std::string::npos ? s.substr(2) : s.substr(2, eq - 2);
            if (name != "help")
                return invalidOption(position, name);
            if (eq != std::string::npos)
                return noArgumentAllowed(position, name);
            continue;
        }
        // A group of short options: the first letter that is not an option is reported.
        for (size_t j = 1; j < s.size();) {
            const size_t len = std::min(utf8Length(static_cast<unsigned char>(s[j])), s.size() - j);
            const std::string letter = s.substr(j, len);
            if (letter != "h")
                return invalidOption(position, letter);
            j += len;
        }
    }
    return {};
}

bool hasHelpOption(const std::vector<std::string>& args) {
    for (const std::string& a : args) {
        if (a.size() < 2 || a[0] != '-')
            continue;
        std::string name = a.substr(1);
        if (!name.empty() && name[0] == '-') {
            name.erase(0, 1);
            if (auto eq = name.find('='); eq != std::string::npos)
                name.erase(eq);
        }
        if (name == "h" || name == "help")
            return true;
    }
    return false;
}

std::string exceptionReport(const std::string& address, const std::string& message) {
    std::string report = "exception at " + address + ":\n" + message;
    if (report.back() != '.')
        report += '.';
    // Cut to 255 characters, never inside a character.
    size_t bytes = 0;
    for (int chars = 0; bytes < report.size() && chars < 255; ++chars)
        bytes += utf8Length(static_cast<unsigned char>(report[bytes]));
    report.resize(std::min(bytes, report.size()));
    report += '\n';
    return report;
}

void configureSqliteWithoutLocks() {
    // (SQLite's memory figures are switched off for every program where the first Database opens.)
    sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
}

void startDetached(const std::string& program) {
    if (const int error = startProgramDetached(program))
        throw std::runtime_error(programStartFailure(program, error));
}

// ---- carried values ----

void CarriedValues::clear() {
    values_.clear();
    texts_.clear();
}

void CarriedValues::addNull() {
    Value& v = values_.emplace_back();
    v.kind = Kind::Null;
}

void CarriedValues::addInteger(std::int64_t i) {
    Value& v = values_.emplace_back();
    v.kind = Kind::Integer;
    v.integer = i;
}

void CarriedValues::addReal(double d) {
    Value& v = values_.emplace_back();
    v.kind = Kind::Real;
    v.real = d;
}

void CarriedValues::addText(std::string_view t) {
    Value& v = values_.emplace_back();
    v.kind = Kind::Text;
    v.offset = texts_.size();
    v.size = static_cast<std::uint32_t>(t.size());
    texts_.append(t);
}

void CarriedValues::bind(Statement& target, int param, size_t i) const {
    sqlite3_stmt* t = target.handle();
    const Value& v = values_[i];
    int rc = SQLITE_OK;
    switch (v.kind) {
    case Kind::Null:
        rc = sqlite3_bind_null(t, param);
        break;
    case Kind::Integer:
        rc = sqlite3_bind_int64(t, param, v.integer);
        break;
    case Kind::Real:
        rc = sqlite3_bind_double(t, param, v.real);
        break;
    case Kind::Text:
        // The texts stay in place until the group has been written.
        rc = sqlite3_bind_text(t, param, texts_.data() + v.offset, static_cast<int>(v.size), SQLITE_STATIC);
        break;
    }
    if (rc != SQLITE_OK)
        // The values are those read from "baza.db".
        throw DbError(std::string("DATASETOLD: cannot bind parameter ") + std::to_string(param) + ": " +
                      sqlite3_errstr(rc));
}

void CarriedValues::add(const CarriedValues& other, size_t i) {
    const Value& v = other.values_[i];
    if (v.kind == Kind::Text)
        addText(std::string_view(other.texts_).substr(v.offset, v.size));
    else
        values_.push_back(v);
}

std::optional<double> CarriedValues::number(size_t i) const {
    const Value& v = values_[i];
    if (v.kind == Kind::Integer)
        return static_cast<double>(v.integer);
    if (v.kind == Kind::Real)
        return v.real;
    return std::nullopt;
}

bool CarriedValues::mayMatchTheSame(size_t i, const CarriedValues& other, size_t j) const {
    const Value& x = values_[i];
    const Value& y = other.values_[j];
    if (x.kind == Kind::Text || y.kind == Kind::Text)
        return x.kind == y.kind && std::string_view(texts_).substr(x.offset, x.size) ==
                                       std::string_view(other.texts_).substr(y.offset, y.size);
    // Whole numbers as floating-point ones: two that differ may look the same, never the other way.
    const auto a = number(i);
    const auto b = other.number(j);
    return a && b && *a == *b;
}

// ---- statements for groups ----

Statement& GroupStatements::get(const std::string& key, size_t rows, size_t fullRows,
                                const std::function<std::unique_ptr<Statement>()>& make) {
    const bool keep = rows <= KeptGroupRows || rows == fullRows;
    if (keep) {
        std::unique_ptr<Statement>& st = kept_[key];
        if (!st)
            st = make();
        return *st;
    }
    if (!other_ || otherKey_ != key) {
        other_.reset();
        other_ = make();
        otherKey_ = key;
    }
    return *other_;
}

// ---- source rows ----

SourceRows::SourceRows(Database& db, const std::string& sql, const std::string& owner)
    : owner_(owner), st_(db, sql, owner) {
    for (int c = 0; c < st_.columnCount(); ++c) {
        names_.push_back(st_.columnName(c));
        types_.push_back(fieldTypeOf(st_.declaredType(c)));
    }
    cells_.assign(names_.size(), Cell{});
}

bool SourceRows::Next() {
    std::fill(cells_.begin(), cells_.end(), Cell{});
    return st_.step();
}

std::optional<int> SourceRows::FindField(std::string_view name) const {
    for (int c = 0; c < FieldCount(); ++c)
        if (ascii::equalsIgnoringCase(names_[static_cast<size_t>(c)], name))
            return c;
    return std::nullopt;
}

int SourceRows::FieldIndex(const std::string& name) const {
    if (const auto c = FindField(name))
        return *c;
    throw DbError(owner_ + ": Field not found : \"" + name + "\"");
}

sqlite3_value* SourceRows::value(int col) const {
    Cell& cell = cells_[static_cast<size_t>(col)];
    if (!cell.value) {
        // Read on this thread only, while the row stands: the value needs no lock of its own.
        cell.value = sqlite3_column_value(st_.handle(), col);
        // Taken before the value is first read: reading a value as text may change its reported type.
        cell.storage = sqlite3_value_type(cell.value);
    }
    return cell.value;
}

int SourceRows::storage(int col) const {
    value(col);
    return cells_[static_cast<size_t>(col)].storage;
}

std::string_view SourceRows::text(int col) const {
    Cell& cell = cells_[static_cast<size_t>(col)];
    if (!cell.text) {
        sqlite3_value* v = value(col);
        const char* t = reinterpret_cast<const char*>(sqlite3_value_text(v));
        cell.text = t ? t : "";
        cell.size = t ? static_cast<size_t>(sqlite3_value_bytes(v)) : 0;
    }
    return std::string_view(cell.text, cell.size);
}

bool SourceRows::IsNull(int col) const {
    const int kind = storage(col);
    if (kind == SQLITE_NULL)
        return true;
    if (kind == SQLITE_INTEGER) // a whole number reads as itself in every kind of field
        return false;
    if (kind == SQLITE_FLOAT && DataType(col) == FieldType::Float) {
        // Its text, SQLite's 15 digits, gives a number back unless it is no finite number or rounds
        // past the largest one: only those are asked of the text.
        const double v = sqlite3_value_double(value(col));
        if (std::isfinite(v) && std::fabs(v) < 1e300)
            return false;
    }
    return readsAsNull(DataType(col), text(col));
}

bool SourceRows::HoldsValue(int col) const {
    Cell& cell = cells_[static_cast<size_t>(col)];
    if (cell.holds < 0) {
        const int kind = storage(col);
        cell.holds = kind == SQLITE_INTEGER || kind == SQLITE_FLOAT || !IsNull(col) ? 1 : 0;
    }
    return cell.holds != 0;
}

std::string SourceRows::AsString(int col) const {
    std::string out;
    AppendString(out, col);
    return out;
}

void SourceRows::AppendString(std::string& out, int col) const {
    const int kind = storage(col);
    if (kind == SQLITE_NULL)
        return;
    const FieldType type = DataType(col);
    if (kind == SQLITE_INTEGER && type != FieldType::Float) {
        // Reads as it is stored: the whole number's digits.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, sqlite3_value_int64(value(col))).ptr;
        out.append(digits, end);
        return;
    }
    if (type == FieldType::String || type == FieldType::Memo) {
        out += text(col); // reads as it is stored (an empty text reads as null and adds nothing)
        return;
    }
    if (auto read = readText(type, text(col)))
        out += *read;
}

std::optional<std::int64_t> SourceRows::AsRowId(int col) const {
    if (storage(col) == SQLITE_INTEGER)
        return static_cast<std::int64_t>(sqlite3_value_int64(value(col)));
    return numtext::parseInteger(text(col));
}

bool SourceRows::IsStoredInteger(int col) const {
    return storage(col) == SQLITE_INTEGER;
}

void SourceRows::Capture(CarriedValues& into, int col) const {
    const int kind = storage(col);
    if (DataType(col) == FieldType::String || kind == SQLITE_TEXT || kind == SQLITE_BLOB) {
        const std::string_view value = text(col);
        if (DataType(col) == FieldType::String) {
            into.addText(value);
            return;
        }
        // A text in a number field goes as the number it spells, or as the text itself.
        const SqlValue number = SqlValue::number(value);
        if (const auto* i = std::get_if<std::int64_t>(&number.storage()))
            into.addInteger(*i);
        else if (const auto* d = std::get_if<double>(&number.storage()))
            into.addReal(*d);
        else if (const auto* t = std::get_if<std::string>(&number.storage()))
            into.addText(*t);
        else
            into.addNull();
    } else if (kind == SQLITE_INTEGER) {
        into.addInteger(sqlite3_value_int64(value(col)));
    } else {
        into.addReal(sqlite3_value_double(value(col)));
    }
}

// ---- rows that wait ----

void PendingRows::clear() {
    lines.clear();
    entries.clear();
    rows.clear();
    labels.clear();
    values.clear();
}

void PendingRows::addLine(const std::string& line, int row) {
    lines += line;
    entries.push_back(Entry{lines.size(), row});
}

int PendingRows::addRow(std::optional<std::int64_t> rowId, const std::string& label,
                        std::optional<std::int64_t> labelNumber) {
    labels += label;
    rows.push_back(Row{values.size(), rowId, labels.size(), labelNumber});
    return static_cast<int>(rows.size()) - 1;
}

std::string_view PendingRows::line(size_t entry) const {
    const size_t begin = entry ? entries[entry - 1].lineEnd : 0;
    return std::string_view(lines).substr(begin, entries[entry].lineEnd - begin);
}

std::string PendingRows::label(size_t row) const {
    if (rows[row].labelNumber)
        return std::to_string(*rows[row].labelNumber);
    const size_t begin = row ? rows[row - 1].labelEnd : 0;
    return labels.substr(begin, rows[row].labelEnd - begin);
}

// ---- destination tables ----

CarryTable::CarryTable(Database& db, std::string table, std::string owner)
    : db_(db), table_(std::move(table)), owner_(std::move(owner)),
      parameters_(static_cast<size_t>(sqlite3_limit(db_.handle(), SQLITE_LIMIT_VARIABLE_NUMBER, -1))) {
    try {
        Statement st(db_, "select oid from " + quoteIdentifier(table_), owner_);
        while (st.step())
            rowIds_.insert(st.columnInt(0));
    } catch (const DbError& e) {
        rethrowOnCurrentFile(db_, e);
    }
}

bool CarryTable::FIELDEXIST(std::optional<std::int64_t> rowId) {
    if (!rowId)
        return false;
    if (ascending_) {
        // Above every row id asked or carried so far: none of the carried rows.
        if (!ceiling_ || *rowId > *ceiling_) {
            ceiling_ = rowId;
            return rowIds_.count(*rowId) > 0;
        }
        ascending_ = false;
        rowIds_.insert(carried_.begin(), carried_.end());
        carried_.clear();
    }
    return rowIds_.count(*rowId) > 0;
}

void CarryTable::carried(std::int64_t rowId) {
    if (!ascending_) {
        rowIds_.insert(rowId);
        return;
    }
    carried_.push_back(rowId);
    if (!ceiling_ || rowId > *ceiling_)
        ceiling_ = rowId;
}

void CarryTable::prepare(const SourceRows& source) {
    const int count = source.FieldCount();
    withoutDefault_.assign(static_cast<size_t>(count), 0);
    try {
        Statement info(db_, "PRAGMA table_info(" + quoteIdentifier(table_) + ")", owner_);
        while (info.step()) {
            // A column with a default stays out where the copy takes no value; so does one of the
            // primary key, which may stand for the row id.
            if (!info.columnIsNull(4) || info.columnInt(5) != 0)
                continue;
            const std::string name = info.columnText(1);
            int found = -1;
            int matches = 0;
            for (int c = 1; c < count; ++c) // column 0 is the row id
                if (ascii::equalsIgnoringCase(source.FieldName(c), name)) {
                    found = c;
                    ++matches;
                }
            if (matches == 1)
                withoutDefault_[static_cast<size_t>(found)] = 1;
        }
    } catch (const DbError&) {
        // Each row fills the columns whose value it has.
        withoutDefault_.assign(static_cast<size_t>(count), 0);
    }
}

void CarryTable::usedColumns(const SourceRows& source, std::string& used) const {
    const int count = source.FieldCount();
    used.assign(static_cast<size_t>(count), '0');
    for (int c = 0; c < count; ++c) {
        const auto i = static_cast<size_t>(c);
        if ((i < withoutDefault_.size() && withoutDefault_[i]) || source.HoldsValue(c))
            used[i] = '1';
    }
}

size_t CarryTable::rowsPerInsert(const std::string& used) const {
    const auto columns = static_cast<size_t>(std::count(used.begin(), used.end(), '1'));
    // "default values" takes one row.
    return columns == 0 ? 1 : std::clamp<size_t>(parameters_ / columns, 1, GroupRows);
}

Statement& CarryTable::insertFor(const std::string& used, size_t rows, const SourceRows& source) {
    key_ = used;
    key_ += ':';
    key_ += std::to_string(rows);
    return inserts_.get(key_, rows, rowsPerInsert(used), [&] {
        std::string names;
        std::string row;
        for (int c = 0; c < source.FieldCount(); ++c) {
            if (used[static_cast<size_t>(c)] != '1')
                continue;
            if (!names.empty()) {
                names += ',';
                row += ',';
            }
            names += quoteIdentifier(source.FieldName(c));
            row += '?';
        }
        std::string sql = "insert into " + quoteIdentifier(table_);
        if (names.empty()) {
            sql += " default values";
        } else {
            sql += " (" + names + ") values ";
            for (size_t r = 0; r < rows; ++r)
                sql += (r ? ",(" : "(") + row + ')';
        }
        return std::make_unique<Statement>(db_, sql, owner_);
    });
}

std::string CarryTable::INSERTPW(const PendingRows& pending, size_t row, const SourceRows& source) {
    Statement* prepared = nullptr;
    try {
        prepared = &insertFor(pending.used, 1, source);
    } catch (const DbError& e) {
        rethrowOnCurrentFile(db_, e);
    }
    Statement& st = *prepared;
    st.reset();
    const size_t first = pending.rows[row].firstValue;
    const size_t end =
        row + 1 < pending.rows.size() ? pending.rows[row + 1].firstValue : pending.values.size();
    for (size_t v = first; v < end; ++v)
        pending.values.bind(st, static_cast<int>(v - first) + 1, v);
    const std::string failure = runRefusable(st, db_); // a refused row: the next may go in
    if (failure.empty())
        carried(db_.lastInsertRowId());
    return failure;
}

std::exception_ptr CarryTable::insertAll(const PendingRows& pending, const SourceRows& source) {
    return runWithAll(
        db_, [&]() -> Statement& { return insertFor(pending.used, pending.rows.size(), source); },
        pending.values);
}

void CarryTable::carriedAll(const PendingRows& pending) {
    for (const PendingRows::Row& r : pending.rows)
        if (r.rowId)
            carried(*r.rowId);
}

bool CarryTable::aboveAll(std::optional<std::int64_t> rowId) const {
    return rowId && ascending_ && (!ceiling_ || *rowId > *ceiling_);
}

BatchedTransaction::BatchedTransaction(Database& db) : db_(db) {
    begin();
}

void BatchedTransaction::next() {
    commit();
    rows_ = 0;
    begin();
}

void BatchedTransaction::finish() {
    commit();
}

void BatchedTransaction::begin() {
    try {
        tx_.emplace(db_);
    } catch (const DbError& e) {
        rethrowOnCurrentFile(db_, DbError(std::string("DATASETNEW: ") + e.what()));
    }
}

void BatchedTransaction::commit() {
    try {
        tx_->commit();
    } catch (const DbError& e) {
        // A full disk shows here, when the batch is written: named as every other failure of the file.
        // Still open: rolled back when the batch is destroyed.
        rethrowOnCurrentFile(db_, DbError(std::string("DATASETNEW: ") + e.what()));
    }
    tx_.reset();
}

GroupWriter::GroupWriter() : thread_([this] { run(); }) {}

GroupWriter::~GroupWriter() {
    stop();
}

void GroupWriter::start(std::function<std::exception_ptr()> job) {
    std::lock_guard<std::mutex> lock(mutex_);
    job_ = std::move(job);
    busy_ = true;
    changed_.notify_all();
}

std::exception_ptr GroupWriter::wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    if (thrown_)
        std::rethrow_exception(std::exchange(thrown_, nullptr));
    return std::exchange(failure_, nullptr);
}

void GroupWriter::stop() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !busy_; });
        stopping_ = true;
        changed_.notify_all();
    }
    if (thread_.joinable())
        thread_.join();
}

void GroupWriter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || busy_; });
        if (!busy_)
            return;
        std::function<std::exception_ptr()> job = std::move(job_);
        lock.unlock();
        std::exception_ptr failure, thrown;
        try {
            failure = job();
        } catch (...) {
            thrown = std::current_exception();
        }
        lock.lock();
        failure_ = failure;
        thrown_ = thrown;
        busy_ = false;
        changed_.notify_all();
    }
}

// ---- the application ----

TForm1::TForm1(std::ostream& console, std::string exeName, std::vector<std::string> params,
               StartProcess startProcess)
    : out_(console), exeName_(std::move(exeName)), params_(std::move(params)),
      startProcess_(std::move(startProcess)) {}

void TForm1::Run() {
    while (!terminated_) {
        if (const auto caught = catchException([this] { DORUN(); })) {
            out_ << exceptionReport(handlerAddress(), caught->hasMessage ? caught->message : "Unknown error")
                 << std::flush;
            Terminate();
        }
    }
    out_.flush();
}

void TForm1::DORUN() {
    const std::string error = checkOptions(params_);
    if (!error.empty()) {
        out_ << exceptionReport("00000000", error);
        Terminate();
        return;
    }
    if (hasHelpOption(params_)) {
        WRITEHELP();
        Terminate();
        return;
    }
    try {
        STARTAKT();
    } catch (...) {
        carryOverFailed_ = true;
        throw;
    }
    KATALOGPROGRAMU = progfolder::executableFolder();
    out_.flush();
    startProcess_(KATALOGPROGRAMU + progfolder::CatalogueExe);
    Terminate();
}

void TForm1::WRITEHELP() {
    out_ << "Usage: " << exeName_ << " -h\n";
}

void TForm1::STARTAKT() {
    out_ << "     Checking changes       .....\n";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(PreviousDatabase, ec))
        return;
    out_ << "     Actualization Start\n";
    DATASETOLD = std::make_unique<Database>(PreviousDatabase);
    // Read once from start to end: SQLite's default cache, not the catalogue's, so that the pages
    // read are used again rather than each taking new memory.
    DATASETOLD->exec("PRAGMA cache_size = -2000");

    carryRows("zamowienie", "select oid as oid,* from zamowienie", "     Order headers rewrite\n", "data",
              false);
    carryRows("zamowienie_e", "select oid as oid,* from zamowienie_e", "     Order details rewrite\n",
              "nazwa", true);
    carryPrices();
    DATASETOLD.reset();
    DATASETNEW.reset();
}

namespace {

// Whether the field reads as the text of the whole number it holds: a whole number stored in a field
// that is not read as floating-point. A label of such a field is made only when a refusal names it.
bool labelledByNumber(const SourceRows& source, int col) {
    return source.IsStoredInteger(col) && source.DataType(col) != FieldType::Float;
}

// Whether the fields named are among those of `rows`.
bool hasFields(const SourceRows& rows, std::initializer_list<const char*> names) {
    return std::all_of(names.begin(), names.end(),
                       [&](const char* name) { return rows.FindField(name).has_value(); });
}

// Whether `query` reads its one table, `table`, from start to end in the table's own order, as the
// same query with the table NOT INDEXED does.
bool readsWholeTable(Database& db, const std::string& query, const std::string& table) {
    try {
        Statement plan(db, "EXPLAIN QUERY PLAN " + query);
        int steps = 0;
        bool scan = false;
        while (plan.step()) {
            ++steps;
            const std::string detail = plan.columnText(3);
            scan = detail == "SCAN " + table || detail == "SCAN TABLE " + table;
        }
        return steps == 1 && scan;
    } catch (const DbError&) {
        return false;
    }
}

// The next row of `source`; when reading fails, what waits is written first, as it was read before.
bool nextRow(SourceRows& source, const std::function<void()>& writeWaiting) {
    try {
        return source.Next();
    } catch (...) {
        writeWaiting();
        throw;
    }
}

} // namespace

void TForm1::carryAll(SourceRows& source, PendingRows& pending,
                      const std::function<int(const Step&)>& takeRow, const WriteAll& writeAll,
                      const WriteOne& writeOne, const std::function<void(const PendingRows&)>& written) {
    // The first row of a transaction goes in by itself: it takes the write lock of the file, so that
    // a lock another program holds is met at that row.
    bool alone = true;
    // A group of rows is written on the writer's thread while the next one is read; its console lines
    // follow once it went in, or its rows go in one by one here.
    PendingRows writing;
    bool underWay = false;
    const auto finish = [&](const PendingRows& group, const std::exception_ptr& failure) {
        if (!failure) {
            out_.write(group.lines.data(), static_cast<std::streamsize>(group.lines.size()));
            written(group);
        } else {
            writeOneByOne(group, writeOne, sqlite3_get_autocommit(DATASETNEW->handle()) ? failure : nullptr);
        }
    };
    GroupWriter writer;
    settle_ = [&] {
        if (!underWay)
            return;
        underWay = false;
        finish(writing, writer.wait());
        writing.clear();
    };
    const Step writeWaiting = [&] {
        settle_();
        if (pending.entries.empty())
            return;
        if (!pending.rows.empty())
            alone = false;
        if (pending.rows.size() >= 2)
            finish(pending, writeAll(pending));
        else
            writeOneByOne(pending, writeOne, nullptr);
        pending.clear();
    };
    const Step handOver = [&] {
        if (pending.rows.size() < 2) {
            writeWaiting();
            return;
        }
        settle_();
        alone = false;
        std::swap(writing, pending);
        pending.clear();
        underWay = true;
        writer.start([&] { return writeAll(writing); });
    };
    BatchedTransaction batch(*DATASETNEW);
    try {
        while (nextRow(source, writeWaiting)) {
            line_.clear();
            const int row = takeRow(handOver);
            pending.addLine(line_, row);
            if (row >= 0 && alone)
                writeWaiting();
            else if (pending.entries.size() >= PendingLines)
                handOver();
            if (batch.rowDone()) {
                writeWaiting();
                batch.next();
                alone = true;
            }
        }
        writeWaiting();
    } catch (...) {
        writer.stop(); // nothing more is written on its thread once it returns
        settle_ = [] {};
        throw;
    }
    settle_ = [] {};
    batch.finish();
}

void TForm1::writeOneByOne(const PendingRows& pending, const WriteOne& writeRow,
                           std::exception_ptr lostWith) {
    // When the group took the batch under way with it, its rows run once more, by themselves, so that
    // the console shows the rows up to the one that fails, as if each had gone in alone.
    std::optional<Transaction> own;
    if (lostWith) {
        try {
            own.emplace(*DATASETNEW);
        } catch (const DbError&) {
            std::rethrow_exception(lostWith);
        }
    }
    for (size_t e = 0; e < pending.entries.size(); ++e) {
        const std::string_view line = pending.line(e);
        out_.write(line.data(), static_cast<std::streamsize>(line.size()));
        if (pending.entries[e].row >= 0)
            writeRow(pending, static_cast<size_t>(pending.entries[e].row));
    }
    if (lostWith)
        std::rethrow_exception(lostWith); // `own` is rolled back: the batch is lost as a whole
}

// Copies the rows of one order table whose row id "baza11.db" lacks, with their row ids. The
// lines' heading comes before the destination table is opened, the headers' after it.
void TForm1::carryRows(const std::string& table, const char* query, const char* heading,
                       const char* textColumn, bool headingFirst) {
    SourceRows source(*DATASETOLD, query, "DATASETOLD");
    if (headingFirst)
        out_ << heading;
    if (!DATASETNEW) { // opening creates an empty file when it is missing
        try {
            DATASETNEW = std::make_unique<Database>(CurrentDatabase);
        } catch (const DbError& e) {
            throw WholeFileError(e.what());
        }
    }
    CarryTable destination(*DATASETNEW, table, "DATASETNEW");
    if (!headingFirst)
        out_ << heading;

    int idCol = -1, textCol = -1, oidCol = -1;
    PendingRows pending;
    std::string used;
    const auto takeRow = [&](const Step& writeWaiting) {
        if (idCol < 0) {
            idCol = source.FieldIndex("id_zamowienie");
            textCol = source.FieldIndex(textColumn);
            oidCol = source.FieldIndex("oid");
            destination.prepare(source);
        }
        source.AppendString(line_, idCol);
        line_ += ' ';
        source.AppendString(line_, textCol);
        line_ += '\n';
        const std::optional<std::int64_t> rowId = source.AsRowId(oidCol);
        // The rows of the group being written count once they went in: a row id that may be among
        // them waits for that.
        if (!destination.aboveAll(rowId))
            settle_();
        if (destination.FIELDEXIST(rowId))
            return -1;
        destination.usedColumns(source, used);
        if (!pending.rows.empty() &&
            (used != pending.used || pending.rows.size() >= destination.rowsPerInsert(used)))
            writeWaiting();
        pending.used = used;
        const int row = labelledByNumber(source, oidCol) ? pending.addRow(rowId, {}, rowId)
                                                         : pending.addRow(rowId, source.AsString(oidCol));
        for (int c = 0; c < source.FieldCount(); ++c) {
            if (used[static_cast<size_t>(c)] != '1')
                continue; // left out: the column's default
            if (source.HoldsValue(c))
                source.Capture(pending.values, c);
            else
                pending.values.addNull();
        }
        return row;
    };
    std::vector<std::int64_t> carriedOneByOne; // row ids that went in since the rows of this group were read
    const auto writeOne = [&](const PendingRows& group, size_t row) {
        if (row == 0)
            carriedOneByOne.clear();
        const std::optional<std::int64_t> rowId = group.rows[row].rowId;
        // A row of the same group with the same row id may have gone in before it.
        if (rowId &&
            std::find(carriedOneByOne.begin(), carriedOneByOne.end(), *rowId) != carriedOneByOne.end())
            return;
        const std::string refused = destination.INSERTPW(group, row, source);
        if (refused.empty() && rowId)
            carriedOneByOne.push_back(*rowId);
        if (!refused.empty()) {
            // A refused row is reported and the rest goes on, unless the failure took the batch
            // under way with it.
            if (sqlite3_get_autocommit(DATASETNEW->handle()))
                throw DbError(refused);
            out_ << "     Row " << group.label(row) << " of " << table << " not copied: " << refused << '\n';
        }
    };
    carryAll(
        source, pending, takeRow,
        [&](const PendingRows& group) { return destination.insertAll(group, source); }, writeOne,
        [&](const PendingRows& group) { destination.carriedAll(group); });
}

void TForm1::carryPrices() {
    const char* const query = "select * from czesci where price>0";
    SourceRows allFields(*DATASETOLD, query, "DATASETOLD");
    try {
        Statement probe(*DATASETNEW, "select * from czesci", "DATASETNEW"); // fails when the table is missing
    } catch (const DbError& e) {
        rethrowOnCurrentFile(*DATASETNEW, e);
    }
    // Only the three fields used are read where the parts have them, from the same rows in the same
    // order: a part's other fields (long texts among them) need not be taken out of each row.
    std::unique_ptr<SourceRows> usedFields;
    if (hasFields(allFields, {"description", "price", "id_czesci"}) &&
        readsWholeTable(*DATASETOLD, query, "czesci")) {
        try {
            usedFields = std::make_unique<SourceRows>(
                *DATASETOLD, "select description,price,id_czesci from czesci not indexed where price>0",
                "DATASETOLD");
        } catch (const DbError&) {
            // all fields are read
        }
    }
    SourceRows& source = usedFields ? *usedFields : allFields;
    out_ << "Prices rewrite \n";

    int descriptionCol = -1, priceCol = -1, idCol = -1;
    PendingRows pending;
    CarriedValues id; // of the part being read
    double largestWaiting = -HUGE_VAL;
    const auto takeRow = [&](const Step& writeWaiting) {
        if (descriptionCol < 0) {
            descriptionCol = source.FieldIndex("description");
            priceCol = source.FieldIndex("price");
            idCol = source.FieldIndex("id_czesci");
            try {
                priceUpdate_ = std::make_unique<Statement>(
                    *DATASETNEW, "update czesci set price=?1 where id_czesci=?2", "DATASETNEW");
            } catch (const DbError& e) {
                rethrowOnCurrentFile(*DATASETNEW, e);
            }
        }
        source.AppendString(line_, descriptionCol);
        line_ += '\n';
        if (source.IsNull(priceCol)) // a price that reads as no number is not written
            return -1;
        id.clear();
        if (source.IsNull(idCol))
            id.addNull();
        else
            source.Capture(id, idCol);
        // A part that may be the same as a waiting one is written after it. Ids mostly come in
        // ascending order: one above every waiting id is none of them.
        if (pending.rows.empty())
            largestWaiting = -HUGE_VAL;
        const std::optional<double> number = id.number(0);
        bool same = pending.rows.size() >= GroupRows;
        if (!same && !(number && *number > largestWaiting))
            for (size_t r = 0; r < pending.rows.size() && !same; ++r)
                same = pending.values.mayMatchTheSame(pending.rows[r].firstValue + 1, id, 0);
        if (same) {
            writeWaiting();
            largestWaiting = -HUGE_VAL;
        }
        if (number)
            largestWaiting = std::max(largestWaiting, *number);
        const int row = labelledByNumber(source, idCol)
                            ? pending.addRow(std::nullopt, {}, source.AsRowId(idCol))
                            : pending.addRow(std::nullopt, source.AsString(idCol));
        source.Capture(pending.values, priceCol);
        pending.values.add(id, 0);
        return row;
    };
    const auto writeOne = [&](const PendingRows& group, size_t row) {
        const std::string refused = UPDATECENNIK(*priceUpdate_, *DATASETNEW, group, row);
        if (!refused.empty()) {
            // Like a refused row: reported, and the rest goes on unless the batch went with it.
            if (sqlite3_get_autocommit(DATASETNEW->handle()))
                throw DbError(refused);
            out_ << "     Price of part " << group.label(row) << " not written: " << refused << '\n';
        }
    };
    carryAll(
        source, pending, takeRow, [&](const PendingRows& group) { return updatePrices(group); }, writeOne,
        [](const PendingRows&) {});
}

std::exception_ptr TForm1::updatePrices(const PendingRows& pending) {
    const size_t parts = pending.rows.size();
    const auto statement = [&]() -> Statement& {
        return priceUpdates_.get(std::to_string(parts), parts, GroupRows, [&] {
            std::string sql = "update czesci set price=v.column1 from (values ";
            for (size_t p = 0; p < parts; ++p)
                sql += p ? ",(?,?)" : "(?,?)";
            return std::make_unique<Statement>(*DATASETNEW, sql + ") as v where czesci.id_czesci=v.column2",
                                               "DATASETNEW");
        });
    };
    return runWithAll(*DATASETNEW, statement, pending.values);
}

} // namespace rir
