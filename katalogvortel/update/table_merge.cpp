#include "update/table_merge.h"

#include "base/message_texts.h"
#include "numtext.h"
#include "write_turn.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <future>
#include <limits>
#include <memory>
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

// The result of running a statement: "" when it went through, SQLite's message otherwise.
struct RunResult {
    std::string failure;
    int code = SQLITE_OK;
};

// Runs a statement whose values are bound.
RunResult runBound(Statement& st) {
    sqlite3_stmt* h = st.handle();
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(h);
    RunResult r;
    if (rc != SQLITE_DONE) {
        sqlite3* db = sqlite3_db_handle(h);
        r.code = sqlite3_extended_errcode(db);
        r.failure = sqlite3_errmsg(db);
    }
    sqlite3_reset(h);
    return r;
}

// The stop request, met while a batch waits for its turn or for the database.
struct StopRequested {};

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

// The keys of a catalogue table with their rows: an open-addressing hash table over blocks of entries
// and blocks of key texts, so that a million keys cost a few allocations, and growing never holds
// the entries or the texts twice. A removed key stays as an entry marked absent and comes back, in the same
// entry, when it is added again; so an entry number found once names the key for good.
class KeyIndex {
public:
    // Room for `keys` keys without rehashing.
    void reserve(size_t keys) {
        size_t wanted = 16;
        while (wanted < keys * 2)
            wanted <<= 1;
        if (wanted > slots_.size())
            rehash(wanted);
    }

    // The entry number of the key (from 1), present or not; 0 when the key never was in the index.
    std::uint32_t entryOf(std::string_view key) const {
        return slots_.empty() ? 0 : slotOf(key, hashOf(key));
    }
    // The rows of an entry, or null while its key is absent.
    KeyRows* rowsOf(std::uint32_t entry) {
        Entry& e = at(entry);
        return e.present ? &e.rows : nullptr;
    }

    KeyRows* find(std::string_view key) {
        const std::uint32_t at = entryOf(key);
        return at ? rowsOf(at) : nullptr;
    }

    // The rows of the key, made (or brought back) empty when the key was absent: then `added`.
    KeyRows& insert(std::string_view key, bool& added) {
        if ((count_ + 1) * 2 > slots_.size())
            rehash(std::max<size_t>(16, slots_.size() * 2));
        const std::uint64_t hash = hashOf(key);
        size_t i = hash & (slots_.size() - 1);
        while (const std::uint32_t n = slots_[i]) {
            Entry& e = at(n);
            if (e.hash == std::uint32_t(hash) && keyOf(e) == key) {
                added = !e.present;
                if (added)
                    e.rows = KeyRows();
                e.present = true;
                return e.rows;
            }
            i = (i + 1) & (slots_.size() - 1);
        }
        if (count_ % BlockEntries == 0)
            blocks_.emplace_back(new Entry[BlockEntries]);
        Entry& e = at(std::uint32_t(++count_));
        e = {store(key), std::uint32_t(key.size()), true, std::uint32_t(hash), KeyRows()};
        slots_[i] = std::uint32_t(count_);
        added = true;
        return e.rows;
    }

    void erase(std::string_view key) {
        if (const std::uint32_t entry = entryOf(key))
            at(entry).present = false;
    }

private:
    struct Entry {
        const char* text; // in a block of key texts
        std::uint32_t length : 31;
        std::uint32_t present : 1;
        std::uint32_t hash; // its low half
        KeyRows rows;
    };

    static constexpr size_t BlockEntries = size_t(1) << 16;

    Entry& at(std::uint32_t entry) { return blocks_[(entry - 1) / BlockEntries][(entry - 1) % BlockEntries]; }
    const Entry& at(std::uint32_t entry) const {
        return blocks_[(entry - 1) / BlockEntries][(entry - 1) % BlockEntries];
    }

    static std::uint64_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }
    std::string_view keyOf(const Entry& e) const { return std::string_view(e.text, e.length); }

    // The entry number (from 1) of the key, or 0.
    std::uint32_t slotOf(std::string_view key, std::uint64_t hash) const {
        for (size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            const std::uint32_t n = slots_[i];
            if (!n)
                return 0;
            const Entry& e = at(n);
            if (e.hash == std::uint32_t(hash) && keyOf(e) == key)
                return n;
        }
    }

    void rehash(size_t count) {
        slots_.assign(count, 0);
        for (size_t n = 1; n <= count_; ++n) {
            size_t i = at(std::uint32_t(n)).hash & (count - 1); // the low half serves while count < 2^32
            while (slots_[i])
                i = (i + 1) & (count - 1);
            slots_[i] = std::uint32_t(n);
        }
    }

    std::vector<std::unique_ptr<Entry[]>> blocks_;
    size_t count_ = 0;
    // The key texts one after the other in blocks that never move; a key longer than a block has a
    // block of its own.
    const char* store(std::string_view key) {
        constexpr size_t BlockBytes = size_t(1) << 20;
        char* at = nullptr;
        if (key.size() > BlockBytes) {
            longKeys_.emplace_back(new char[key.size()]);
            at = longKeys_.back().get();
        } else {
            if (keyBlocks_.empty() || key.size() > BlockBytes - keyBlockUsed_) {
                keyBlocks_.emplace_back(new char[BlockBytes]);
                keyBlockUsed_ = 0;
            }
            at = keyBlocks_.back().get() + keyBlockUsed_;
            keyBlockUsed_ += key.size();
        }
        std::memcpy(at, key.data(), key.size());
        return at;
    }

    std::vector<std::unique_ptr<char[]>> keyBlocks_;
    size_t keyBlockUsed_ = 0; // of the last block
    std::vector<std::unique_ptr<char[]>> longKeys_;
    std::vector<std::uint32_t> slots_;
};

// The rows of a package table read ahead, up to a memory budget: each row's cells packed one after
// the other (a kind byte; a whole number in 8 bytes; any other value as its text, 4 bytes of length
// and the bytes), and the order in which they are applied.
class PackageRun {
public:
    // A value of a package row as read back.
    struct Cell {
        int kind = SQLITE_NULL;
        std::int64_t integer = 0;
        std::string_view text;
    };
    struct Row {
        std::int64_t at = 0;      // local row id of the key before the run; none: after all others
        std::uint32_t seq = 0;    // place in the package order
        std::uint32_t entry = 0;  // of the key in the key index before the run; 0: none
        std::uint64_t offset = 0; // of its cells
    };

    void clear() {
        cells_.clear();
        rows_.clear();
    }
    size_t bytes() const { return cells_.size() + rows_.size() * sizeof(Row); }
    size_t size() const { return rows_.size(); }

    // Room for a run of `bytes` at once, so that the buffer never grows to twice its need.
    void reserve(size_t bytes) {
        if (cells_.capacity() < bytes)
            cells_.reserve(bytes);
    }

    // A value of the current row of `st`, as it is packed; its text is valid until the statement
    // moves on.
    static Cell cellOf(const Statement& st, int c) {
        Cell cell;
        cell.kind = sqlite3_column_type(st.handle(), c);
        if (cell.kind == SQLITE_INTEGER)
            cell.integer = sqlite3_column_int64(st.handle(), c);
        else if (cell.kind != SQLITE_NULL)
            cell.text = st.columnTextView(c);
        return cell;
    }

    // Packs the current row of `st`; the row's place in the package order is `seq`.
    Row& add(const Statement& st, int cols, std::uint32_t seq) {
        rows_.push_back({0, seq, 0, cells_.size()});
        for (int c = 0; c < cols; ++c) {
            const Cell cell = cellOf(st, c);
            cells_ += char(cell.kind);
            if (cell.kind == SQLITE_INTEGER) {
                cells_.append(reinterpret_cast<const char*>(&cell.integer), sizeof cell.integer);
            } else if (cell.kind != SQLITE_NULL) {
                const std::uint32_t n = std::uint32_t(cell.text.size());
                cells_.append(reinterpret_cast<const char*>(&n), sizeof n);
                cells_.append(cell.text);
            }
        }
        return rows_.back();
    }

    // The rows of keys found locally in the order of their row ids, the others after them; rows of
    // one key keep their package order.
    void sort() {
        std::sort(rows_.begin(), rows_.end(),
                  [](const Row& a, const Row& b) { return a.at != b.at ? a.at < b.at : a.seq < b.seq; });
    }
    const Row& row(size_t i) const { return rows_[i]; }
    Row& row(size_t i) { return rows_[i]; }

    // The cells of a row, or its first `count` cells.
    void read(const Row& row, std::vector<Cell>& out, size_t count = SIZE_MAX) const {
        size_t at = row.offset;
        for (Cell& cell : out) {
            if (count-- == 0)
                break;
            cell.kind = std::uint8_t(cells_[at++]);
            cell.text = {};
            if (cell.kind == SQLITE_INTEGER) {
                std::memcpy(&cell.integer, cells_.data() + at, sizeof cell.integer);
                at += sizeof cell.integer;
            } else if (cell.kind != SQLITE_NULL) {
                std::uint32_t n = 0;
                std::memcpy(&n, cells_.data() + at, sizeof n);
                at += sizeof n;
                cell.text = std::string_view(cells_).substr(at, n);
                at += n;
            }
        }
    }

private:
    std::string cells_;
    std::vector<Row> rows_;
};

// A package value as the dataset reads it (see ReadCell); `scratch` holds the text of a whole number.
CellReading readPackageCell(const PackageRun::Cell& cell, FieldType type, std::string& scratch) {
    CellReading r;
    if (cell.kind == SQLITE_NULL)
        return r;
    if (cell.kind == SQLITE_INTEGER) {
        scratch = std::to_string(cell.integer);
        r.text = scratch;
        r.null = false;
        return r;
    }
    r.text = cell.text;
    r.null = readsAsNull(type, r.text);
    return r;
}

// Binds a package value: null as null; a value of a text field (long text excluded) as text; any
// other value as the number its text spells, or as the text when it spells none.
void bindPackageValue(Statement& target, int param, const PackageRun::Cell& cell, FieldType type,
                      std::string& scratch) {
    sqlite3_stmt* t = target.handle();
    if (cell.kind == SQLITE_INTEGER && type != FieldType::String) {
        // A stored whole number reads as itself in every number and long-text field.
        check(sqlite3_bind_int64(t, param, cell.integer), target, param);
        return;
    }
    const CellReading r = readPackageCell(cell, type, scratch);
    if (r.null) {
        check(sqlite3_bind_null(t, param), target, param);
        return;
    }
    if (type != FieldType::String) {
        if (auto i = numtext::parseInteger(r.text)) {
            check(sqlite3_bind_int64(t, param, *i), target, param);
            return;
        }
        if (auto d = numtext::parseFloat(r.text)) {
            check(sqlite3_bind_double(t, param, *d), target, param);
            return;
        }
    }
    // A text of the run stays in place until the run is done; a whole number's text is copied.
    check(sqlite3_bind_text(t, param, r.text.data(), int(r.text.size()),
                            cell.kind == SQLITE_INTEGER ? SQLITE_TRANSIENT : SQLITE_STATIC),
          target, param);
}

// The package rows fetched in the order of the whole table are read ahead in runs of this many bytes.
constexpr size_t OrderedRunBytes = size_t(1) << 20;

// One catalogue table being merged: its key index and its prepared statements.
//
// Once the local keys are read, the package's keys are read and looked up, and the package rows are
// put in order: the rows whose key the catalogue holds in the order of the local row ids, the new
// keys after them in package order. They are then fetched by row id in that order, in short runs
// read ahead on the reading thread, and applied in short batches. So each batch writes a narrow
// stretch of the table, and each page is written about once, whatever order the package lists its
// rows in. A package table without row ids is read as it lists its rows, in runs as large as the
// memory budget allows, each put in that order (each page then written about once per run). The rows of one
// key keep their package order, and every decision (insert, update, delete, nothing) is taken when the row is
// applied, against the keys and versions as the rows before it left them.
class TableMerge {
public:
    TableMerge(Database& catalogue, Database& package, const std::string& table, const LogSink& log,
               bool wholeTableOrder)
        : catalogue_(catalogue), table_(table), log_(log),
          source_(package, "select * from " + quoteIdentifier(table), "Sqlite3Dataset2") {
        const int cols = source_.columnCount();
        for (int c = 0; c < cols; ++c) {
            names_.push_back(source_.columnName(c));
            types_.push_back(fieldTypeOf(source_.declaredType(c)));
        }
        cells_.resize(names_.size());
        scratch_.resize(names_.size());
        keyCol_ = fieldIndex(source_, "klucz", "Sqlite3Dataset2");
        verCol_ = fieldIndex(source_, "wer", "Sqlite3Dataset2");
        rowId_ = rowIdName(catalogue_, table_);
        if (rowId_.empty())
            throw DbError(texts::TableWithoutRowId(QString::fromStdString(table_)).toStdString());
        prepare();
        if (wholeTableOrder)
            prepareWholeTableOrder(package);
        package_ = &package;
    }

    ~TableMerge() {
        finishReading();
        fetchRow_.reset();
        packageRead_.reset();
    }
    TableMerge(const TableMerge&) = delete;
    TableMerge& operator=(const TableMerge&) = delete;

    // Begins to read the package rows on a thread of its own, while this one reads the keys and
    // then applies each run: the next run is read while the one before it is applied. Only the
    // reading thread uses the package connection, and nothing else on it runs meanwhile. In the
    // order of the whole table the reading begins once the package rows are put in order.
    void startReading(const MergeOptions& options) {
        if (!planned_)
            readNext(options);
    }

    // Reads the catalogue table's keys; false when stopped.
    bool readIndex(const StopCheck& stop);

    // Merges the package rows; false when stopped at a batch boundary.
    bool run(const MergeOptions& options, const StopCheck& stop, MergeCounters& c) {
        if (planned_) {
            if (!makePlan(stop))
                return false;
            readNext(options); // in that order, or as the package lists its rows when it had no row ids
        }
        while (reading_.valid()) {
            if (!awaitRun(stop))
                return false;
            takeRun(options);
            if (run_->size() == 0)
                return true;
            if (!applyRun(options, stop, c))
                return false;
        }
        return true;
    }

private:
    // Reads the next run of package rows into the buffer not being applied, on the reading thread.
    void readNext(const MergeOptions& options) {
        PackageRun& into = runs_[run_ == &runs_[0] ? 1 : 0];
        // Rows fetched in order need runs only as long as keep the applying fed: the first one is
        // there at once, and each next one long before the applying needs it.
        const size_t bytes = planned_ ? std::min(options.runBytes, OrderedRunBytes) : options.runBytes;
        reading_ = std::async(std::launch::async, [this, &into, bytes] { fill(into, bytes); });
    }

    // On the reading thread: packs package rows into `into` up to `bytes`, or until abandoned.
    void fill(PackageRun& into, size_t bytes) {
        into.clear();
        into.reserve(bytes + (size_t(1) << 16));
        const int cols = int(names_.size());
        if (planned_) {
            fillInOrder(into, bytes, cols);
            return;
        }
        while (!sourceDone_ && into.bytes() < bytes) {
            if (!source_.step()) {
                sourceDone_ = true; // a step after the end would start the statement again
                break;
            }
            into.add(source_, cols, std::uint32_t(into.size()));
            if ((into.size() & 1023) == 0 && abandon_.load(std::memory_order_relaxed))
                return;
        }
    }

    // The same, fetching the rows by row id in the order of the plan.
    void fillInOrder(PackageRun& into, size_t bytes, int cols) {
        Statement& fetch = *fetchRow_;
        while (planNext_ < plan_.size() && into.bytes() < bytes) {
            const Planned& p = plan_[planNext_++];
            sqlite3_bind_int64(fetch.handle(), 1, p.source);
            // Only this merge reads the package, and nothing writes it: every row read as a key is there.
            if (fetch.step())
                into.add(fetch, cols, p.seq).entry = p.entry;
            fetch.reset();
            if ((into.size() & 1023) == 0 && abandon_.load(std::memory_order_relaxed))
                return;
        }
        sourceDone_ = planNext_ == plan_.size();
    }

    // Where the package table has row ids: the statements that read its keys and fetch a row.
    void prepareWholeTableOrder(Database& package) {
        const std::string id = rowIdName(package, table_);
        if (id.empty())
            return;
        const std::string t = quoteIdentifier(table_);
        try {
            packageKeys_.emplace(
                package, "select " + id + ", " + quoteIdentifier(names_[size_t(keyCol_)]) + " from " + t,
                "Sqlite3Dataset2");
            fetchRow_.emplace(package, "select * from " + t + " where " + id + " = ?", "Sqlite3Dataset2");
            rowIdSpan_.emplace(package, "select max(" + id + ") - min(" + id + ") + 1 from " + t,
                               "Sqlite3Dataset2");
            planned_ = true;
        } catch (const DbError&) {
            // No row ids (WITHOUT ROWID, a view): read as the package lists its rows.
            packageKeys_.reset();
            fetchRow_.reset();
            rowIdSpan_.reset();
        }
    }

    // Reads the package's keys, looks them up and puts the rows in the order in which they are
    // applied; false when stopped. Where the package gives no row ids after all, the rows are read
    // as the package lists them.
    bool makePlan(const StopCheck& stop) {
        // The keys and then the rows are read in one read of the package, which is not locked and
        // checked anew for each row fetched.
        if (sqlite3_get_autocommit(package_->handle()))
            packageRead_.emplace(*package_);
        if (rowIdSpan_->step())
            plan_.reserve(size_t(std::clamp<std::int64_t>(rowIdSpan_->columnInt(0), 0, 1 << 22)));
        rowIdSpan_.reset();
        Statement& keys = *packageKeys_;
        const FieldType keyType = types_[size_t(keyCol_)];
        std::uint32_t seq = 0;
        while (keys.step()) {
            if ((seq & 1023) == 0 && stop && stop()) {
                keys.reset();
                return false;
            }
            if (sqlite3_column_type(keys.handle(), 0) != SQLITE_INTEGER) {
                keys.reset();
                packageRead_.reset();
                std::vector<Planned>().swap(plan_);
                planned_ = false;
                return true;
            }
            const std::string key =
                keyText(readPackageCell(PackageRun::cellOf(keys, 1), keyType, keyScratch_), keyType);
            const std::uint32_t entry = index_.entryOf(key);
            const KeyRows* found = entry ? index_.rowsOf(entry) : nullptr;
            plan_.push_back({keys.columnInt(0),
                             found ? found->first : std::numeric_limits<std::int64_t>::max(), seq++, entry});
        }
        keys.reset();
        std::sort(plan_.begin(), plan_.end(), [](const Planned& a, const Planned& b) {
            return a.at != b.at ? a.at < b.at : a.seq < b.seq;
        });
        return true;
    }

    // Waits for the run being read and makes it the one to apply; false when stopped meanwhile.
    bool awaitRun(const StopCheck& stop) {
        while (reading_.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
            if (stop && stop()) {
                finishReading();
                return false;
            }
        }
        return true;
    }

    // Makes the run that has been read the one to apply (from its first row), begins to read the
    // next one and puts the run in order where the package was not.
    void takeRun(const MergeOptions& options) {
        PackageRun* read = run_ == &runs_[0] ? &runs_[1] : &runs_[0];
        reading_.get(); // what the reading threw
        run_ = read;
        next_ = 0;
        if (!sourceDone_ && run_->size() > 0)
            readNext(options);
        if (!planned_)
            placeRun();
    }

    // Whether the batch under way has a next row without waiting: in the run applied, or in the
    // next one if that has been read.
    bool rowAtHand(const MergeOptions& options) {
        if (next_ < run_->size())
            return true;
        if (!reading_.valid() || reading_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return false;
        takeRun(options);
        return next_ < run_->size();
    }

    // Stops the reading thread, if it reads, and waits for it.
    void finishReading() {
        abandon_ = true;
        if (reading_.valid())
            reading_.wait();
    }

    // Looks the keys of the run up and sorts it: the rows of keys found locally in the order of
    // their row ids, the others after them.
    void placeRun() {
        const FieldType keyType = types_[size_t(keyCol_)];
        for (size_t i = 0; i < run_->size(); ++i) {
            PackageRun::Row& row = run_->row(i);
            run_->read(row, cells_, size_t(keyCol_) + 1);
            const std::string key =
                keyText(readPackageCell(cells_[size_t(keyCol_)], keyType, keyScratch_), keyType);
            row.entry = index_.entryOf(key);
            const KeyRows* found = row.entry ? index_.rowsOf(row.entry) : nullptr;
            row.at = found ? found->first : std::numeric_limits<std::int64_t>::max();
        }
        run_->sort();
    }

    // The pages of the catalogue file that hold data, those of the transaction under way included,
    // and how often the page cache had to write changed pages out before a commit.
    struct PagesInUse {
        std::int64_t pages = 0;
        int spilled = 0;
    };

    // Applies the rows of the run, and of the runs read meanwhile, in batches; false when stopped at
    // a batch boundary.
    bool applyRun(const MergeOptions& options, const StopCheck& stop, MergeCounters& c) {
        const auto whileWaiting = [&stop] {
            if (stop && stop())
                throw StopRequested();
        };
        catalogue_.setWhileBusy(whileWaiting);
        try {
            while (next_ < run_->size()) {
                WriteTransaction batch(catalogue_, whileWaiting);
                const auto start = std::chrono::steady_clock::now();
                const auto usual = batchLength(options);
                const auto longest = std::max<std::chrono::steady_clock::duration>(
                    usual, std::chrono::milliseconds(options.longestBatchMilliseconds));
                const PagesInUse before = pagesInUse();
                int wrote = 0;
                bool wentOn = false;
                // A batch goes on into the next run when it has been read.
                for (int n = 1; wrote < options.batchRows && rowAtHand(options); ++n) {
                    if (mergeRow(run_->row(next_++), c))
                        ++wrote;
                    const auto elapsed = std::chrono::steady_clock::now() - start;
                    if (elapsed < usual)
                        continue;
                    if (elapsed >= longest)
                        break;
                    // Past its usual length: asked at once, then every 64 rows.
                    if (!wentOn || n % 64 == 0) {
                        if (!mayGoOn(batch, before, options))
                            break;
                        wentOn = true;
                    }
                }
                const auto committing = std::chrono::steady_clock::now();
                batch.commit();
                // A batch that went on commits more pages: its commit says nothing of the disk.
                if (!wentOn)
                    lastCommit_ = std::chrono::steady_clock::now() - committing;
                flushFailures();
                if (stop && stop()) {
                    catalogue_.setWhileBusy({});
                    return false;
                }
            }
        } catch (const StopRequested&) {
            failures_.clear();
            catalogue_.setWhileBusy({});
            return false;
        } catch (const DbError&) {
            failures_.clear();
            catalogue_.setWhileBusy({});
            if (catalogue_.takeBusyFailure())
                return false; // stopped while waiting for the database
            throw;
        }
        catalogue_.setWhileBusy({});
        return true;
    }

    // Whether a batch that has gone on for its usual length may go on: while no other writer of this
    // program waits for its turn, no writer of another program has been met lately, and the pages
    // it changed still fit three quarters of the page cache (beyond it, SQLite writes them out under
    // a lock that keeps every reader out until the commit). The stop request is heard when the batch
    // ends.
    bool mayGoOn(const WriteTransaction& batch, const PagesInUse& before, const MergeOptions& options) {
        if (batch.OthersWaiting() || batch.OtherWriterLately())
            return false;
        const std::int64_t journal = journalBytes();
        const PagesInUse now = pagesInUse();
        if (journal < 0 || now.spilled != before.spilled)
            return false;
        // Each page that held data is copied to the journal before it changes; a page added at the
        // end or taken from the free list is not.
        const std::int64_t changed = journal + (now.pages - before.pages) * pageSize_;
        return changed < std::int64_t(options.cacheKiB) * 1024 / 4 * 3;
    }

    // The size of the catalogue's rollback journal; -1 when unknown (another journal mode).
    std::int64_t journalBytes() {
        sqlite3_file* journal = nullptr;
        if (sqlite3_file_control(catalogue_.handle(), "main", SQLITE_FCNTL_JOURNAL_POINTER, &journal) !=
                SQLITE_OK ||
            !journal || !journal->pMethods)
            return -1;
        sqlite3_int64 size = 0;
        return journal->pMethods->xFileSize(journal, &size) == SQLITE_OK ? std::int64_t(size) : -1;
    }

    // See PagesInUse.
    PagesInUse pagesInUse() {
        PagesInUse p;
        p.pages = pagesInUse_->step() ? pagesInUse_->columnInt(0) : 0;
        pagesInUse_->reset(); // ends the read
        int high = 0;
        sqlite3_db_status(catalogue_.handle(), SQLITE_DBSTATUS_CACHE_SPILL, &p.spilled, &high, 0);
        return p;
    }

    // How long a batch goes on: the batch time of the options, or four times as long as the last
    // commit took (a disk that syncs slowly), at most a second.
    std::chrono::steady_clock::duration batchLength(const MergeOptions& options) const {
        const std::chrono::steady_clock::duration least =
            std::chrono::milliseconds(options.batchMilliseconds);
        return std::max(
            least, std::min<std::chrono::steady_clock::duration>(4 * lastCommit_, std::chrono::seconds(1)));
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
        pagesInUse_.emplace(catalogue_, "select (select page_count from pragma_page_count) - "
                                        "(select freelist_count from pragma_freelist_count)");
        Statement size(catalogue_, "PRAGMA page_size");
        pageSize_ = size.step() ? size.columnInt(0) : 4096;
    }

    std::int64_t localVersion(const KeyRows& rows) const {
        if (rows.badVersion >= 0)
            throw DbError(badVersions_[size_t(rows.badVersion)]);
        return rows.version;
    }

    // The lines of the statements that failed in a batch go to the log in package order once it is
    // committed: the log may wait for another thread, which must not find the database locked
    // meanwhile.
    void flushFailures() {
        std::sort(failures_.begin(), failures_.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& failure : failures_)
            log_(failure.second);
        failures_.clear();
    }

    // Runs a statement on every local row of a key (the row id as its last parameter), all or none.
    RunResult runOnRows(Statement& st, int rowIdParam, const KeyRows& rows) {
        if (rows.more < 0) {
            sqlite3_bind_int64(st.handle(), rowIdParam, rows.first);
            return runBound(st);
        }
        catalogue_.exec("SAVEPOINT merge_key");
        RunResult result;
        for (size_t i = 0; result.failure.empty(); ++i) {
            const std::vector<std::int64_t>& extra = more_[size_t(rows.more)];
            if (i > extra.size())
                break;
            sqlite3_bind_int64(st.handle(), rowIdParam, i == 0 ? rows.first : extra[i - 1]);
            result = runBound(st);
        }
        if (!result.failure.empty() && !IsWholeDatabaseFailure(result.code))
            catalogue_.exec("ROLLBACK TO merge_key");
        if (!IsWholeDatabaseFailure(result.code))
            catalogue_.exec("RELEASE merge_key");
        return result;
    }

    // A statement that failed while running: a refused row is logged and not counted. A failure of
    // the whole database (locked, read-only, full, corrupt) or one that took the transaction with it
    // ends the merge, the batch rolled back.
    bool failed(const RunResult& result, const std::string& key, std::uint32_t seq) {
        if (result.failure.empty())
            return false;
        if (IsWholeDatabaseFailure(result.code) || sqlite3_get_autocommit(catalogue_.handle()))
            throw DbError(result.failure);
        failures_.emplace_back(seq, StatementFailedLine(key, result.failure));
        return true;
    }

    // Merges a package row of the run; true when it ran a statement.
    bool mergeRow(const PackageRun::Row& row, MergeCounters& c) {
        run_->read(row, cells_);
        const FieldType keyType = types_[size_t(keyCol_)];
        const CellReading keyCell = readPackageCell(cells_[size_t(keyCol_)], keyType, keyScratch_);
        const std::string key = keyText(keyCell, keyType);
        const FieldType verType = types_[size_t(verCol_)];
        const std::int64_t version = VersionOf(readPackageCell(cells_[size_t(verCol_)], verType, keyScratch_),
                                               verType, names_[size_t(verCol_)]);
        ++c.count;

        bool wrote = false;
        KeyRows* found = row.entry ? index_.rowsOf(row.entry) : index_.find(key);
        if (found) {
            if (version > localVersion(*found)) {
                wrote = true;
                int param = 1;
                for (int col : updateCols_)
                    bindPackageValue(*update_, param++, cells_[size_t(col)], types_[size_t(col)],
                                     scratch_[size_t(col)]);
                if (!failed(runOnRows(*update_, param, *found), key, row.seq)) {
                    ++c.update;
                    found->version = version;
                    found->badVersion = -1;
                }
            }
        } else {
            wrote = true;
            for (int col = 0; col < int(names_.size()); ++col)
                bindPackageValue(*insert_, col + 1, cells_[size_t(col)], types_[size_t(col)],
                                 scratch_[size_t(col)]);
            if (!failed(runBound(*insert_), key, row.seq)) {
                ++c.add;
                // A row inserted with a null key is found by no later lookup.
                if (!keyCell.null) {
                    bool added = false;
                    found = &index_.insert(key, added);
                    found->first = catalogue_.lastInsertRowId();
                    found->version = version;
                    found->badVersion = -1;
                    found->more = -1;
                }
            }
        }

        if (version == -1) {
            wrote = true;
            RunResult result;
            if (found)
                result = runOnRows(*delete_, 1, *found);
            if (!failed(result, key, row.seq)) {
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
    std::vector<std::pair<std::uint32_t, std::string>> failures_;

    PackageRun runs_[2];
    PackageRun* run_ = &runs_[0]; // the run being applied; the reading thread fills the other
    size_t next_ = 0;             // the row of the run to apply next

    // The package rows in the order in which they are applied: the package row id, the local row id
    // of the key when they were put in order (none: after all others), the place in the package
    // order and the key's entry in the key index (0: none).
    struct Planned {
        std::int64_t source = 0;
        std::int64_t at = 0;
        std::uint32_t seq = 0;
        std::uint32_t entry = 0;
    };
    bool planned_ = false;
    Database* package_ = nullptr;
    std::optional<Transaction> packageRead_;
    std::optional<Statement> packageKeys_;
    std::optional<Statement> fetchRow_;
    std::optional<Statement> rowIdSpan_;
    std::vector<Planned> plan_;
    size_t planNext_ = 0;     // the reading thread's while it reads
    bool sourceDone_ = false; // the reading thread's while it reads
    std::atomic<bool> abandon_{false};
    std::future<void> reading_;
    std::chrono::steady_clock::duration lastCommit_{};
    std::vector<PackageRun::Cell> cells_;
    std::vector<std::string> scratch_;
    std::string keyScratch_;

    std::vector<int> updateCols_;
    std::optional<Statement> insert_;
    std::optional<Statement> update_;
    std::optional<Statement> delete_;
    std::optional<Statement> pagesInUse_;
    std::int64_t pageSize_ = 4096;
};

// The keys are read in chunks of row ids, each chunk a read of its own, so that no read holds the
// database for long (a writer of another connection may commit between two chunks), and the stop
// request is heard between them.
bool TableMerge::readIndex(const StopCheck& stop) {
    constexpr int ChunkRows = 20000;
    const std::string select = "select " + rowId_ + ", " + quoteIdentifier("klucz") + ", " +
                               quoteIdentifier("wer") + " from " + quoteIdentifier(table_);
    Statement first(catalogue_, select + " order by " + rowId_ + " limit ?1", "Sqlite3Dataset3");
    Statement next(catalogue_, select + " where " + rowId_ + " > ?1 order by " + rowId_ + " limit ?2",
                   "Sqlite3Dataset3");
    localVerType_ = fieldTypeOf(first.declaredType(2));
    {
        Statement count(catalogue_,
                        "select max(" + rowId_ + ") - min(" + rowId_ + ") + 1 from " +
                            quoteIdentifier(table_),
                        "Sqlite3Dataset3");
        if (count.step())
            index_.reserve(
                size_t(std::max<std::int64_t>(0, std::min<std::int64_t>(count.columnInt(0), 1 << 22))));
    }
    std::optional<std::int64_t> after;
    for (;;) {
        if (stop && stop())
            return false;
        Statement& st = after ? next : first;
        st.reset();
        if (after) {
            sqlite3_bind_int64(st.handle(), 1, *after);
            sqlite3_bind_int64(st.handle(), 2, ChunkRows);
        } else {
            sqlite3_bind_int64(st.handle(), 1, ChunkRows);
        }
        int read = 0;
        while (st.step()) {
            ++read;
            const std::int64_t rowid = st.columnInt(0);
            after = rowid;
            // The lookup binds the key as text, which finds stored texts (an empty one too) only.
            const int kind = sqlite3_column_type(st.handle(), 1);
            if (kind == SQLITE_NULL || kind == SQLITE_BLOB)
                continue;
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
        st.reset(); // ends the read
        if (read < ChunkRows)
            return true;
    }
}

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
    cell.null = !ReadCellText(st, col, type, cell.text);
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
    package.exec("PRAGMA cache_size = -2048"); // read once, front to back
    JournalForBatches journal(catalogue);
    log(options.pleaseWait);
    const int total = int(tables.size());
    for (int n = 1; n <= total; ++n) {
        if (stop && stop())
            return MergeEnd::Stopped;
        const std::string& table = tables[size_t(n - 1)];
        log(TableHeadingLine(n, total, table));
        MergeCounters counters;
        TableMerge merge(catalogue, package, table, log, options.wholeTableOrder);
        merge.startReading(options);
        if (!merge.readIndex(stop) || !merge.run(options, stop, counters))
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
