#pragma once
// The table merge of a catalogue update: every table that the catalogue's `tabele` lists is brought to
// the level of the package database's copy of it, row by row, by the text merge key `klucz` and the
// row version `wer`. A newer package row replaces the local rows of its key (all columns but a
// "PRICE" column, any letter case); an unknown key is inserted with all columns; version -1 deletes
// the key's rows. The log lines and the four counters of each table are the ones the user reads in
// the update window.
//
// How it stays fast on large tables: the catalogue table's keys, with the row ids and the version of
// their rows, are read once into a hash index (in chunks, each a short read of its own); the update
// and the delete reach those rows by row id (the same rows that a look-up by key finds); the
// statements are prepared once per table; the package's keys are read and looked up first, and its
// rows are then fetched by row id in the order of the local row ids (the new keys after them, in
// package order), in short runs, on a thread of their own while the run before is applied in
// batches. So whatever the package's row order, the table is written once
// from front to back and each batch writes a narrow stretch of it. A batch goes on past its
// usual length while no other writer waits and its pages fit the page cache. A failure rolls back
// only the batch under way; running the same package again completes the work.
#include "database.h"
#include "dataset.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace update {

// Receives each log line in order.
using LogSink = std::function<void(const std::string&)>;
// Asked between batches, while reading keys, while waiting for package rows being read, and while a
// batch waits for its turn or for the database (never while a batch holds the database); true ends
// the merge at a batch boundary.
using StopCheck = std::function<bool()>;

// Counters of one merged table.
struct MergeCounters {
    std::int64_t add = 0;    // rows inserted
    std::int64_t update = 0; // rows updated, plus rows deleted
    std::int64_t del = 0;    // rows deleted
    std::int64_t count = 0;  // package rows seen
};

struct MergeOptions {
    // The first line of the log ("Please wait …" in the user's language).
    std::string pleaseWait;
    // A batch is committed after this many package rows that wrote or this many milliseconds,
    // whichever comes first, so that the windows and the price-list import are never locked out for
    // long; each batch waits for its write turn at the catalogue (write_turn.h). Where a commit takes
    // long (a disk that syncs slowly) a batch goes on for four times as long as the last commit took,
    // at most a second, so that syncing never takes most of the time.
    int batchRows = 1000000;
    int batchMilliseconds = 100;
    // While no other writer of this program waits for its turn and no writer of another program has
    // been met lately, a batch goes on past that, up to this long, as long as the pages it changed
    // fit three quarters of the page cache: fewer commits, each page journaled and synced fewer
    // times. Well inside the 5 s that another connection waits for the lock.
    int longestBatchMilliseconds = 2000;
    // Package rows read ahead, in bytes of their values. Two runs are held at once: one applied while
    // the next is read. Where the package's rows are read as it lists them, each run is put in the
    // order of the local row ids, so the larger the runs the fewer times a page is written; rows
    // fetched in the order of the whole table go in runs of at most 1 MiB.
    size_t runBytes = size_t(40) << 20;
    // The package rows are applied in the order of the local row ids across the whole table. A
    // package table without row ids (WITHOUT ROWID, or every name of the row id taken by a column)
    // is read as it lists its rows instead, each run in that order; so is every table when this is
    // false (and with runs of one byte, the rows go in one by one, in package order).
    bool wholeTableOrder = true;
    // Page cache of the catalogue connection while it merges, in KiB: a batch then writes the file
    // only when it commits, so other connections read on until then.
    int cacheKiB = 65536;
};

enum class MergeEnd { Finished, Stopped };

// The log lines, exactly as the user reads them.
std::string TableHeadingLine(int n, int total, const std::string& table); // "3\12 [czesci] Please wait ..."
// The four counter lines of a table, in order: "  Add    : ", "  Update : ", "  Delete : ", "  Count  : ".
std::string AddLine(std::int64_t n);
std::string UpdateLine(std::int64_t n);
std::string DeleteLine(std::int64_t n);
std::string CountLine(std::int64_t n);
inline constexpr const char* TableEndLine = "....................................."; // 37 full stops
inline constexpr const char* FinishedLine = "OK! ";
// A statement that failed while running: the key of the package row and SQLite's message.
std::string StatementFailedLine(const std::string& key, const std::string& message);

// Merges every table listed in `catalogue`'s `tabele` from `package`. Writes the log lines of the
// merge through `log`, from the "Please wait" line to "OK! " (which is left out when stopped).
// Throws DbError when a statement cannot be prepared (a listed table or a package column missing, no
// `tabele`), when a version is no whole number, when the database as a whole fails (locked past the
// busy timeout, read-only, full, corrupt) or when a batch cannot be committed; the batch under way is
// then rolled back and the batches before it stay. A statement refused for its row alone (a
// constraint) is logged and the merge goes on.
MergeEnd MergeCatalogue(Database& catalogue, Database& package, const MergeOptions& options,
                        const LogSink& log, const StopCheck& stop = {});

// A value of a database row as the catalogue's datasets read it (common/dataset.h): null for SQL
// NULL, for an empty text, and for a number column whose text is no number of its kind.
struct CellReading {
    bool null = true;
    std::string_view text; // valid until the statement moves on
};
CellReading ReadCell(const Statement& st, int col, FieldType type);

// The whole number that a version field holds: 0 for null; throws DbError for a text that is none.
std::int64_t VersionOf(const CellReading& cell, FieldType type, const std::string& fieldName);

} // namespace update
