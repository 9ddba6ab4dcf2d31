#include "update/table_merge.h"

#include "base/message_texts.h"
#include "numtext.h"
#include "update/write_turn.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

namespace update {

namespace {

bool sameNameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto up = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; };
        if (up(a[i]) != up(b[i]))
            return false;
    }
    return true;
}

bool isPriceColumn(std::string_view name) {
    return sameNameNoCase(name, "PRICE");
}

// The column of `st` named `name` (letter case ignored), or a DbError as the dataset gives it.
int fieldIndex(const Statement& st, const std::string& name, const std::string& owner) {
    for (int c = 0; c < st.columnCount(); ++c)
        if (sameNameNoCase(st.columnName(c), name))
            return c;
    throw DbError(owner + ": Field not found : \"" + name + "\"");
}

// The text by which a key is looked up: the field's text as the dataset gives it ("" for null).
std::string keyText(const CellReading& cell, FieldType type) {
    if (cell.null)
        return {};
    if (type == FieldType::Float)
        return numtext::formatFloat(*numtext::parseFloat(cell.text));
    return std::string(cell.text);
}

void check(int rc, Statement& target, int param) {
    if (rc != SQLITE_OK)
        throw DbError("cannot bind parameter " + std::to_string(param) + ": " + sqlite3_errstr(rc) + " (" +
                      sqlite3_sql(target.handle()) + ")");
}

// Binds a package value: null as null; a value of a text field (long text excluded) as text; any
// other value as the number its text spells, or as the text when it spells none. A text is bound in
// place: the target runs before the package statement moves on.
void bindPackageValue(Statement& target, int param, const Statement& source, int col, FieldType type) {
    sqlite3_stmt* t = target.handle();
    const int storage = sqlite3_column_type(source.handle(), col);
    if (storage == SQLITE_INTEGER && type != FieldType::String) {
        // A stored whole number reads as itself in every number and long-text field.
        check(sqlite3_bind_int64(t, param, sqlite3_column_int64(source.handle(), col)), target, param);
        return;
    }
    const CellReading cell = ReadCell(source, col, type);
    if (cell.null) {
        check(sqlite3_bind_null(t, param), target, param);
        return;
    }
    if (type != FieldType::String) {
        if (auto i = numtext::parseInteger(cell.text)) {
            check(sqlite3_bind_int64(t, param, *i), target, param);
            return;
        }
        if (auto d = numtext::parseFloat(cell.text)) {
            check(sqlite3_bind_double(t, param, *d), target, param);
            return;
        }
    }
    check(sqlite3_bind_text(t, param, cell.text.data(), int(cell.text.size()), SQLITE_STATIC), target, param);
}

// Runs a statement whose values are bound; "" when it went through, SQLite's message otherwise.
std::string runBound(Statement& st) {
    try {
        while (st.step()) {
        }
        st.reset();
        return {};
    } catch (const DbError& e) {
        st.reset();
        return e.what();
    }
}

// Transactions of a few thousand rows or about 100 ms, each in a write turn of its own, so that the
// price-list import can write between two of them. Destroying it unfinished rolls back the batch
// under way.
class Batch {
public:
    Batch(Database& db, const MergeOptions& o) : db_(db), rows_(o.batchRows), ms_(o.batchMilliseconds) {}

    // After each package row; `wrote` when it ran a statement. Rows that change nothing do not
    // count towards the batch's size, only towards its time.
    // True when it committed the batch.
    bool rowDone(bool wrote) {
        if (wrote)
            ++count_;
        if (count_ < rows_ && std::chrono::steady_clock::now() - start_ < std::chrono::milliseconds(ms_))
            return false;
        commit();
        return true;
    }
    void begin() {
        if (!tx_) {
            turn_.emplace(db_.fileName());
            tx_.emplace(db_);
            count_ = 0;
            start_ = std::chrono::steady_clock::now();
        }
    }
    void commit() {
        if (tx_) {
            tx_->commit();
            tx_.reset();
            turn_.reset();
        }
    }

private:
    Database& db_;
    int rows_;
    int ms_;
    std::optional<WriteTurn> turn_; // given up after the transaction has ended
    std::optional<Transaction> tx_;
    int count_ = 0;
    std::chrono::steady_clock::time_point start_;
};

// The local rows of one key: the first row (whose version decides) and any further rows.
struct KeyRows {
    std::int64_t first = 0;
    std::int64_t version = 0;
    int badVersion = -1; // index into the texts of versions that are no whole number
    int more = -1;       // index into the lists of further rows
};

// The row id under a name that no column of the table takes; "" when every name is taken.
std::string rowIdName(Database& db, const std::string& table) {
    const std::vector<std::string> cols = db.columns(table);
    for (const char* alias : {"rowid", "_rowid_", "oid"}) {
        bool taken = false;
        for (const std::string& c : cols)
            taken = taken || sameNameNoCase(c, alias);
        if (!taken)
            return alias;
    }
    return {};
}

// The keys of a catalogue table with their rows: an open-addressing hash table over one block of
// entries and one text of all keys, so that half a million keys cost a few allocations. A removed
// key stays as an entry marked absent and comes back when it is added again.
class KeyIndex {
public:
    void reserve(size_t keys) {
        entries_.reserve(keys);
        size_t wanted = 16;
        while (wanted < keys * 2)
            wanted <<= 1;
        if (wanted > slots_.size())
            rehash(wanted);
    }

    KeyRows* find(std::string_view key) {
        if (slots_.empty())
            return nullptr;
        const std::uint32_t at = slotOf(key, hashOf(key));
        return at && entries_[at - 1].present ? &entries_[at - 1].rows : nullptr;
    }

    // The rows of the key, made (or brought back) empty when the key was absent: then `added`.
    KeyRows& insert(std::string_view key, bool& added) {
        if ((entries_.size() + 1) * 2 > slots_.size())
            rehash(std::max<size_t>(16, slots_.size() * 2));
        const std::uint64_t hash = hashOf(key);
        size_t i = hash & (slots_.size() - 1);
        while (const std::uint32_t at = slots_[i]) {
            Entry& e = entries_[at - 1];
            if (e.hash == hash && keyOf(e) == key) {
                added = !e.present;
                if (added)
                    e.rows = KeyRows();
                e.present = true;
                return e.rows;
            }
            i = (i + 1) & (slots_.size() - 1);
        }
        entries_.push_back({hash, keys_.size(), key.size(), KeyRows(), true});
        keys_.append(key);
        slots_[i] = std::uint32_t(entries_.size());
        added = true;
        return entries_.back().rows;
    }

    void erase(std::string_view key) {
        if (const std::uint32_t at = slots_.empty() ? 0 : slotOf(key, hashOf(key)))
            entries_[at - 1].present = false;
    }

private:
    struct Entry {
        std::uint64_t hash;
        size_t offset; // in keys_
        size_t length;
        KeyRows rows;
        bool present;
    };

    static std::uint64_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }
    std::string_view keyOf(const Entry& e) const {
        return std::string_view(keys_).substr(e.offset, e.length);
    }

    // The entry number (from 1) of the key, or 0.
    std::uint32_t slotOf(std::string_view key, std::uint64_t hash) const {
        for (size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            const std::uint32_t at = slots_[i];
            if (!at)
                return 0;
            const Entry& e = entries_[at - 1];
            if (e.hash == hash && keyOf(e) == key)
                return at;
        }
    }

    void rehash(size_t count) {
        slots_.assign(count, 0);
        for (size_t n = 0; n < entries_.size(); ++n) {
            size_t i = entries_[n].hash & (count - 1);
            while (slots_[i])
                i = (i + 1) & (count - 1);
            slots_[i] = std::uint32_t(n + 1);
        }
    }

    std::vector<Entry> entries_;
    std::string keys_;
    std::vector<std::uint32_t> slots_;
};

// One catalogue table being merged: its key index and its prepared statements.
class TableMerge {
public:
    TableMerge(Database& catalogue, Database& package, const std::string& table, const LogSink& log)
        : catalogue_(catalogue), table_(table), log_(log),
          source_(package, "select * from " + quoteIdentifier(table), "Sqlite3Dataset2") {
        const int cols = source_.columnCount();
        for (int c = 0; c < cols; ++c) {
            names_.push_back(source_.columnName(c));
            types_.push_back(fieldTypeOf(source_.declaredType(c)));
        }
        keyCol_ = fieldIndex(source_, "klucz", "Sqlite3Dataset2");
        verCol_ = fieldIndex(source_, "wer", "Sqlite3Dataset2");
        rowId_ = rowIdName(catalogue_, table_);
        if (rowId_.empty())
            throw DbError(texts::TableWithoutRowId(QString::fromStdString(table_)).toStdString());
        readIndex();
        prepare();
    }

    // Merges the package rows; false when stopped at a batch boundary.
    bool run(const MergeOptions& options, const StopCheck& stop, MergeCounters& c) {
        Batch batch(catalogue_, options);
        while (source_.step()) {
            batch.begin();
            if (batch.rowDone(mergeRow(c)))
                flushFailures();
            if (stop && stop()) {
                batch.commit();
                flushFailures();
                return false;
            }
        }
        batch.commit();
        flushFailures();
        return true;
    }

private:
    void readIndex() {
        Statement st(catalogue_,
                     "select " + rowId_ + ", " + quoteIdentifier("klucz") + ", " + quoteIdentifier("wer") +
                         " from " + quoteIdentifier(table_) + " order by " + rowId_,
                     "Sqlite3Dataset3");
        localVerType_ = fieldTypeOf(st.declaredType(2));
        {
            Statement count(catalogue_, "select count(*) from " + quoteIdentifier(table_), "Sqlite3Dataset3");
            if (count.step())
                index_.reserve(size_t(count.columnInt(0)));
        }
        while (st.step()) {
            // The lookup binds the key as text, which finds stored texts (an empty one too) only.
            const int kind = sqlite3_column_type(st.handle(), 1);
            if (kind == SQLITE_NULL || kind == SQLITE_BLOB)
                continue;
            const std::int64_t rowid = st.columnInt(0);
            bool added = false;
            KeyRows& rows = index_.insert(st.columnTextView(1), added);
            if (added) {
                rows.first = rowid;
                const CellReading ver = ReadCell(st, 2, localVerType_);
                try {
                    rows.version = VersionOf(ver, localVerType_, "wer");
                } catch (const DbError& e) {
                    rows.badVersion = int(badVersions_.size());
                    badVersions_.push_back(e.what());
                }
            } else {
                if (rows.more < 0) {
                    rows.more = int(more_.size());
                    more_.emplace_back();
                }
                more_[size_t(rows.more)].push_back(rowid);
            }
        }
    }

    void prepare() {
        std::string cols, marks, sets;
        for (size_t c = 0; c < names_.size(); ++c) {
            const std::string q = quoteIdentifier(names_[c]);
            cols += (c ? "," : "") + q;
            marks += c ? ",?" : "?";
            if (!isPriceColumn(names_[c])) {
                sets += (sets.empty() ? "" : ",") + q + "=?";
                updateCols_.push_back(int(c));
            }
        }
        const std::string t = quoteIdentifier(table_);
        insert_.emplace(catalogue_, "insert into " + t + " (" + cols + ") values (" + marks + ")");
        update_.emplace(catalogue_, "update " + t + " set " + sets + " where " + rowId_ + "=?");
        delete_.emplace(catalogue_, "delete from " + t + " where " + rowId_ + "=?");
    }

    std::int64_t localVersion(const KeyRows& rows) const {
        if (rows.badVersion >= 0)
            throw DbError(badVersions_[size_t(rows.badVersion)]);
        return rows.version;
    }

    // The lines of the statements that failed in a batch go to the log once it is committed: the log
    // may wait for another thread, which must not find the database locked meanwhile.
    void flushFailures() {
        for (const std::string& line : failures_)
            log_(line);
        failures_.clear();
    }

    // Runs a statement on every local row of a key (the row id as its last parameter), all or none.
    std::string runOnRows(Statement& st, int rowIdParam, const KeyRows& rows) {
        if (rows.more < 0) {
            sqlite3_bind_int64(st.handle(), rowIdParam, rows.first);
            return runBound(st);
        }
        catalogue_.exec("SAVEPOINT merge_key");
        std::string failure;
        for (size_t i = 0; failure.empty(); ++i) {
            const std::vector<std::int64_t>& extra = more_[size_t(rows.more)];
            if (i > extra.size())
                break;
            sqlite3_bind_int64(st.handle(), rowIdParam, i == 0 ? rows.first : extra[i - 1]);
            failure = runBound(st);
        }
        if (!failure.empty())
            catalogue_.exec("ROLLBACK TO merge_key");
        catalogue_.exec("RELEASE merge_key");
        return failure;
    }

    // A statement that failed while running: logged, not counted. A failure that took the whole
    // transaction with it ends the merge.
    bool failed(const std::string& failure, const std::string& key) {
        if (failure.empty())
            return false;
        if (sqlite3_get_autocommit(catalogue_.handle()))
            throw DbError(failure);
        failures_.push_back(StatementFailedLine(key, failure));
        return true;
    }

    // Merges the current package row; true when it ran a statement.
    bool mergeRow(MergeCounters& c) {
        const CellReading keyCell = ReadCell(source_, keyCol_, types_[size_t(keyCol_)]);
        const std::string key = keyText(keyCell, types_[size_t(keyCol_)]);
        const std::int64_t version = VersionOf(ReadCell(source_, verCol_, types_[size_t(verCol_)]),
                                               types_[size_t(verCol_)], names_[size_t(verCol_)]);
        ++c.count;

        bool wrote = false;
        KeyRows* found = index_.find(key);
        if (found) {
            if (version > localVersion(*found)) {
                wrote = true;
                int param = 1;
                for (int col : updateCols_)
                    bindPackageValue(*update_, param++, source_, col, types_[size_t(col)]);
                if (!failed(runOnRows(*update_, param, *found), key)) {
                    ++c.update;
                    found->version = version;
                    found->badVersion = -1;
                }
            }
        } else {
            wrote = true;
            for (int col = 0; col < int(names_.size()); ++col)
                bindPackageValue(*insert_, col + 1, source_, col, types_[size_t(col)]);
            if (!failed(runBound(*insert_), key)) {
                ++c.add;
                // A row inserted with a null key is found by no later lookup.
                if (!keyCell.null) {
                    bool added = false;
                    found = &index_.insert(key, added);
                    found->first = catalogue_.lastInsertRowId();
                    found->version = version;
                }
            }
        }

        if (version == -1) {
            wrote = true;
            std::string failure;
            if (found)
                failure = runOnRows(*delete_, 1, *found);
            if (!failed(failure, key)) {
                ++c.update;
                ++c.del;
                if (found)
                    index_.erase(key);
            }
        }
        return wrote;
    }

    Database& catalogue_;
    std::string table_;
    const LogSink& log_;
    Statement source_;
    std::vector<std::string> names_;
    std::vector<FieldType> types_;
    int keyCol_ = 0;
    int verCol_ = 0;
    std::string rowId_;
    FieldType localVerType_ = FieldType::Integer;

    KeyIndex index_;
    std::vector<std::vector<std::int64_t>> more_;
    std::vector<std::string> badVersions_;
    std::vector<std::string> failures_;

    std::vector<int> updateCols_;
    std::optional<Statement> insert_;
    std::optional<Statement> update_;
    std::optional<Statement> delete_;
};

// The names that `tabele` lists, in the order the query returns them.
std::vector<std::string> listedTables(Database& catalogue) {
    Statement st(catalogue, "select * from tabele", "Sqlite3Dataset1");
    const int col = fieldIndex(st, "nazwa", "Sqlite3Dataset1");
    const FieldType type = fieldTypeOf(st.declaredType(col));
    std::vector<std::string> names;
    while (st.step())
        names.push_back(keyText(ReadCell(st, col, type), type));
    return names;
}

// While the merge commits its many batches, the rollback journal is emptied at each commit instead
// of being deleted and made anew (which costs a sync of the folder each time); afterwards it goes as
// usual. Only a connection in the default journal mode is switched, and back.
class JournalForBatches {
public:
    explicit JournalForBatches(Database& db) : db_(db) {
        Statement mode(db_, "PRAGMA journal_mode");
        switched_ = mode.step() && mode.columnText(0) == "delete";
        if (switched_)
            db_.exec("PRAGMA journal_mode = TRUNCATE");
    }
    ~JournalForBatches() {
        if (!switched_)
            return;
        try {
            db_.exec("PRAGMA journal_mode = DELETE");
        } catch (const DbError&) {
            // The connection goes with the pass; the next one opens in the default mode again.
        }
    }
    JournalForBatches(const JournalForBatches&) = delete;
    JournalForBatches& operator=(const JournalForBatches&) = delete;

private:
    Database& db_;
    bool switched_ = false;
};

} // namespace

CellReading ReadCell(const Statement& st, int col, FieldType type) {
    CellReading cell;
    if (st.columnIsNull(col))
        return cell;
    cell.text = st.columnTextView(col);
    if (cell.text.empty())
        return cell;
    if (type == FieldType::Integer)
        cell.null = !numtext::parseInteger(cell.text);
    else if (type == FieldType::Float)
        cell.null = !numtext::parseFloat(cell.text);
    else
        cell.null = false;
    return cell;
}

std::int64_t VersionOf(const CellReading& cell, FieldType type, const std::string& fieldName) {
    if (cell.null)
        return 0;
    if (auto i = numtext::parseInteger(cell.text))
        return *i;
    if (auto d = numtext::parseFloat(cell.text); d && type == FieldType::Float) {
        const double rounded = std::nearbyint(*d); // halves to even
        if (std::fabs(rounded) < 9.2e18)
            return static_cast<std::int64_t>(rounded);
    }
    throw DbError(
        texts::NotAWholeNumberInField(QString::fromUtf8(cell.text.data(), qsizetype(cell.text.size())),
                                      QString::fromStdString(fieldName))
            .toStdString());
}

std::string TableHeadingLine(int n, int total, const std::string& table) {
    return texts::MergeTableLine(n, total, QString::fromStdString(table)).toStdString();
}
std::string AddLine(std::int64_t n) {
    return texts::MergeAdded(n).toStdString();
}
std::string UpdateLine(std::int64_t n) {
    return texts::MergeUpdated(n).toStdString();
}
std::string DeleteLine(std::int64_t n) {
    return texts::MergeDeleted(n).toStdString();
}
std::string CountLine(std::int64_t n) {
    return texts::MergeCount(n).toStdString();
}
std::string StatementFailedLine(const std::string& key, const std::string& message) {
    return texts::MergeError(QString::fromStdString(key), QString::fromStdString(message)).toStdString();
}

MergeEnd MergeCatalogue(Database& catalogue, Database& package, const MergeOptions& options,
                        const LogSink& log, const StopCheck& stop) {
    const std::vector<std::string> tables = listedTables(catalogue);
    catalogue.exec("PRAGMA cache_size = -" + std::to_string(options.cacheKiB));
    JournalForBatches journal(catalogue);
    log(options.pleaseWait);
    const int total = int(tables.size());
    for (int n = 1; n <= total; ++n) {
        if (stop && stop())
            return MergeEnd::Stopped;
        const std::string& table = tables[size_t(n - 1)];
        log(TableHeadingLine(n, total, table));
        MergeCounters counters;
        TableMerge merge(catalogue, package, table, log);
        if (!merge.run(options, stop, counters))
            return MergeEnd::Stopped;
        log(AddLine(counters.add));
        log(UpdateLine(counters.update));
        log(DeleteLine(counters.del));
        log(CountLine(counters.count));
        log(TableEndLine);
    }
    log(FinishedLine);
    return MergeEnd::Finished;
}

} // namespace update
