#include "carry_over.h"

#include "ascii.h"
#include "caught_exception.h"
#include "numtext.h"
#include "progfolder.h"
#include "program_start.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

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

// Sets the price of one part of "baza11.db" from the current part of "baza.db"; both values are
// bound as numbers. A price that reads as no number is not written. Returns the database's message
// when the statement is refused while running, "" otherwise; throws WholeFileError when the file
// cannot take it at all.
std::string UPDATECENNIK(Statement& update, const SourceRows& source, int priceCol, int idCol) {
    if (source.IsNull(priceCol))
        return {};
    update.reset();
    source.BindValue(update, 1, priceCol);
    if (source.IsNull(idCol))
        update.bind(2, SqlValue::null());
    else
        source.BindValue(update, 2, idCol);
    try {
        while (update.step()) {
        }
    } catch (const DbError& e) {
        const int code = sqlite3_extended_errcode(sqlite3_db_handle(update.handle()));
        update.reset();
        if (concernsWholeFile(code))
            throw WholeFileError(e.what());
        return e.what();
    }
    update.reset();
    return {};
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

void configureSqliteForOneThread() {
    sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
}

void startDetached(const std::string& program) {
    if (const int error = startProgramDetached(program))
        throw std::runtime_error(programStartFailure(program, error));
}

// ---- source rows ----

namespace {
constexpr int StorageUnknown = -1;
}

SourceRows::SourceRows(Database& db, const std::string& sql, const std::string& owner)
    : owner_(owner), st_(db, sql, owner) {
    for (int c = 0; c < st_.columnCount(); ++c) {
        names_.push_back(st_.columnName(c));
        types_.push_back(fieldTypeOf(st_.declaredType(c)));
    }
    storage_.assign(names_.size(), StorageUnknown);
}

bool SourceRows::Next() {
    std::fill(storage_.begin(), storage_.end(), StorageUnknown);
    return st_.step();
}

int SourceRows::FieldIndex(const std::string& name) const {
    for (int c = 0; c < FieldCount(); ++c)
        if (ascii::equalsIgnoringCase(names_[static_cast<size_t>(c)], name))
            return c;
    throw DbError(owner_ + ": Field not found : \"" + name + "\"");
}

int SourceRows::storage(int col) const {
    // Taken before the value is first read: reading a value as text may change its reported type.
    int& s = storage_[static_cast<size_t>(col)];
    if (s == StorageUnknown)
        s = sqlite3_column_type(st_.handle(), col);
    return s;
}

std::string_view SourceRows::text(int col) const {
    sqlite3_stmt* h = st_.handle();
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(h, col));
    return t ? std::string_view(t, static_cast<size_t>(sqlite3_column_bytes(h, col))) : std::string_view();
}

bool SourceRows::IsNull(int col) const {
    return storage(col) == SQLITE_NULL || readsAsNull(DataType(col), text(col));
}

bool SourceRows::HoldsValue(int col) const {
    const int kind = storage(col);
    return kind == SQLITE_INTEGER || kind == SQLITE_FLOAT || !IsNull(col);
}

std::string SourceRows::AsString(int col) const {
    std::string out;
    AppendString(out, col);
    return out;
}

void SourceRows::AppendString(std::string& out, int col) const {
    if (storage(col) == SQLITE_NULL)
        return;
    if (auto read = readText(DataType(col), text(col)))
        out += *read;
}

std::optional<std::int64_t> SourceRows::AsRowId(int col) const {
    if (storage(col) == SQLITE_INTEGER)
        return static_cast<std::int64_t>(sqlite3_column_int64(st_.handle(), col));
    return numtext::parseInteger(text(col));
}

void SourceRows::BindValue(Statement& target, int param, int col) const {
    sqlite3_stmt* h = st_.handle();
    sqlite3_stmt* t = target.handle();
    const int kind = storage(col);
    int rc = SQLITE_OK;
    if (DataType(col) == FieldType::String || kind == SQLITE_TEXT || kind == SQLITE_BLOB) {
        const std::string_view value = text(col);
        if (DataType(col) != FieldType::String) {
            // A text in a number field goes as the number it spells, or as the text itself.
            target.bind(param, SqlValue::number(value));
            return;
        }
        // The text stays in place until this row's statement has run: the source moves on only after.
        rc = sqlite3_bind_text(t, param, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    } else if (kind == SQLITE_INTEGER) {
        rc = sqlite3_bind_int64(t, param, sqlite3_column_int64(h, col));
    } else {
        rc = sqlite3_bind_double(t, param, sqlite3_column_double(h, col));
    }
    if (rc != SQLITE_OK)
        throw DbError(owner_ + ": cannot bind parameter " + std::to_string(param) + ": " +
                      sqlite3_errstr(rc));
}

// ---- destination tables ----

CarryTable::CarryTable(Database& db, std::string table, std::string owner)
    : db_(db), table_(std::move(table)), owner_(std::move(owner)) {
    try {
        Statement st(db_, "select oid from " + quoteIdentifier(table_), owner_);
        while (st.step())
            rowIds_.insert(st.columnInt(0));
    } catch (const DbError& e) {
        rethrowOnCurrentFile(db_, e);
    }
}

bool CarryTable::FIELDEXIST(std::optional<std::int64_t> rowId) const {
    return rowId && rowIds_.count(*rowId) > 0;
}

Statement& CarryTable::insertFor(const SourceRows& source) {
    if (last_ && lastUsed_ == used_)
        return *last_;
    auto it = inserts_.find(used_);
    if (it == inserts_.end()) {
        std::string names;
        std::string values;
        for (int c = 0; c < source.FieldCount(); ++c) {
            if (used_[static_cast<size_t>(c)] != '1')
                continue;
            if (!names.empty()) {
                names += ',';
                values += ',';
            }
            names += quoteIdentifier(source.FieldName(c));
            values += '?';
        }
        const std::string into = "insert into " + quoteIdentifier(table_);
        const std::string sql =
            names.empty() ? into + " default values" : into + " (" + names + ") values (" + values + ")";
        it = inserts_.emplace(used_, std::make_unique<Statement>(db_, sql, owner_)).first;
    }
    lastUsed_ = used_;
    last_ = it->second.get();
    return *last_;
}

std::string CarryTable::INSERTPW(const SourceRows& source) {
    const int count = source.FieldCount();
    used_.assign(static_cast<size_t>(count), '0');
    for (int c = 0; c < count; ++c)
        if (source.HoldsValue(c))
            used_[static_cast<size_t>(c)] = '1';

    Statement* prepared = nullptr;
    try {
        prepared = &insertFor(source);
    } catch (const DbError& e) {
        rethrowOnCurrentFile(db_, e);
    }
    Statement& st = *prepared;
    st.reset();
    int param = 1;
    for (int c = 0; c < count; ++c)
        if (used_[static_cast<size_t>(c)] == '1')
            source.BindValue(st, param++, c);
    try {
        while (st.step()) {
        }
    } catch (const DbError& e) {
        const int code = sqlite3_extended_errcode(db_.handle());
        st.reset();
        if (concernsWholeFile(code))
            throw WholeFileError(e.what());
        return e.what(); // this row is refused; the next may go in
    }
    st.reset();
    rowIds_.insert(db_.lastInsertRowId());
    return {};
}

BatchedTransaction::BatchedTransaction(Database& db) : db_(db) {
    begin();
}

void BatchedTransaction::rowDone() {
    if (++rows_ < CommitBatchRows)
        return;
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

    carryRows("zamowienie", "select oid as oid,* from zamowienie", "     Order headers rewrite\n", "data",
              false);
    carryRows("zamowienie_e", "select oid as oid,* from zamowienie_e", "     Order details rewrite\n",
              "nazwa", true);
    carryPrices();
    DATASETOLD.reset();
    DATASETNEW.reset();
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
    BatchedTransaction batch(*DATASETNEW);
    while (source.Next()) {
        if (idCol < 0) {
            idCol = source.FieldIndex("id_zamowienie");
            textCol = source.FieldIndex(textColumn);
            oidCol = source.FieldIndex("oid");
        }
        line_.clear();
        source.AppendString(line_, idCol);
        line_ += ' ';
        source.AppendString(line_, textCol);
        line_ += '\n';
        out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
        if (!destination.FIELDEXIST(source.AsRowId(oidCol))) {
            const std::string failure = destination.INSERTPW(source);
            if (!failure.empty()) {
                // A refused row is reported and the rest goes on, unless the failure took the
                // batch under way with it.
                if (sqlite3_get_autocommit(DATASETNEW->handle()))
                    throw DbError(failure);
                out_ << "     Row " << source.AsString(oidCol) << " of " << table
                     << " not copied: " << failure << '\n';
            }
        }
        batch.rowDone();
    }
    batch.finish();
}

void TForm1::carryPrices() {
    SourceRows source(*DATASETOLD, "select * from czesci where price>0", "DATASETOLD");
    try {
        Statement probe(*DATASETNEW, "select * from czesci", "DATASETNEW"); // fails when the table is missing
    } catch (const DbError& e) {
        rethrowOnCurrentFile(*DATASETNEW, e);
    }
    out_ << "Prices rewrite \n";

    std::unique_ptr<Statement> update;
    int descriptionCol = -1, priceCol = -1, idCol = -1;
    BatchedTransaction batch(*DATASETNEW);
    while (source.Next()) {
        if (descriptionCol < 0) {
            descriptionCol = source.FieldIndex("description");
            priceCol = source.FieldIndex("price");
            idCol = source.FieldIndex("id_czesci");
            try {
                update = std::make_unique<Statement>(
                    *DATASETNEW, "update czesci set price=?1 where id_czesci=?2", "DATASETNEW");
            } catch (const DbError& e) {
                rethrowOnCurrentFile(*DATASETNEW, e);
            }
        }
        line_.clear();
        source.AppendString(line_, descriptionCol);
        line_ += '\n';
        out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
        const std::string failure = UPDATECENNIK(*update, source, priceCol, idCol);
        if (!failure.empty()) {
            // Like a refused row: reported, and the rest goes on unless the batch went with it.
            if (sqlite3_get_autocommit(DATASETNEW->handle()))
                throw DbError(failure);
            out_ << "     Price of part " << source.AsString(idCol) << " not written: " << failure << '\n';
        }
        batch.rowDone();
    }
    batch.finish();
}

} // namespace rir
