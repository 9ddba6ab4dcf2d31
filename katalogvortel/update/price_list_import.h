#pragma once
// The price-list import: a text file of part codes and prices sets the prices of the catalogue's
// parts. A plain unit: the update window's Load button of the price-list group calls ImportPriceList().
//
// The file is read as bytes, line by line; a line ends with CR LF, LF or CR, and a last line without
// an end is read too. The first line is a header and is dropped. Every further line holds a code and
// a price: the code is the text before the first ";", the price all the text after it (further ";"
// stay in it); a line without ";" is an empty code with the whole line as its price. Nothing is
// trimmed, and every "," of the price becomes "." before it is logged or written.
//
// The price goes to every part whose code equals the line's code apart from the case of ASCII
// letters; every other byte, "%" and "_" included, matches only itself, an empty code matches only an
// empty code and a part without a code matches nothing. A price that is no number once the blanks
// around it are ignored ("n/a", "", "12.5.0") is not written, since it would wipe the part's price
// with a text that reads as no price; its line is logged like any other.
//
// The log: the "started" text, then "<code> - <price>" for every further line, whether or not a part
// matches, then the "finished" text once every price is written. The lines are handed out in blocks
// as the file is read.
//
// Speed and concurrency: the file is read whole first, its prices kept in a hash table by folded code
// (a later line of a code replaces an earlier one, as its statement would). Then the parts are read
// in the order of their row ids, a short batch per transaction, and every part whose folded code has
// a price gets it through one prepared update by row id; so each page of the parts table is written
// once, not once per batch. Another connection (the catalogue update on its worker) may write the
// database between two batches: a batch first waits for its write turn (write_turn.h), so
// that the import and the update alternate batch by batch, then takes the write lock and reads its
// parts inside its own transaction, so it sees them as they are then. While it waits for its turn,
// or for a lock another connection holds (Database::BusyTimeoutMs at a time), it lets the caller go
// on with its own work (Options::whileLocked), so that a worker waiting for the user-interface
// thread can finish its batch.
#include "database.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class Dataset;
class QIODevice;

namespace price_list {

// A price-list file that cannot be opened or read; the message names the file.
class PriceListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parts read and written per transaction: a batch holds the write lock for some tens of milliseconds.
inline constexpr int DefaultBatchRows = 10000;
// Lines of the log per block handed out.
inline constexpr int DefaultLogBlockLines = 2000;

// What parts a line into code and price.
inline constexpr char Separator = ';';

// One further line of the file split into code and price; "," in the price already turned into ".".
struct PriceLine {
    std::string code;
    std::string price;
};
PriceLine SplitLine(std::string_view line);

// The value written for a price: a whole or floating-point number when the text is one ("."
// separator) once blanks (space, tab, vertical tab, form feed) before and after it are ignored;
// nothing otherwise.
std::optional<SqlValue> PriceValue(std::string_view price);

// The code as the match compares it: ASCII letters in upper case, every other byte as it is.
void FoldCode(std::string_view code, std::string& out);

// Reads the lines of a device opened for reading, bytes as they stand, without their line ends.
class LineReader {
public:
    // `fileName` names the file in error messages.
    LineReader(QIODevice& device, std::string fileName);

    // The next line into `line`; false at the end of the file. Throws PriceListError when reading
    // fails.
    bool Next(std::string& line);

private:
    bool fill();

    QIODevice& device_;
    std::string fileName_;
    std::vector<char> buffer_;
    size_t pos_ = 0;
    size_t end_ = 0;
    bool eof_ = false;
    bool skipLf_ = false; // the last line ended with CR: an LF that follows belongs to it
};

struct Options {
    std::string started;  // first line of the log, once the header is read
    std::string finished; // last line of the log, once every price is written
    // Receives the log in blocks of whole lines, in order.
    std::function<void(const std::vector<std::string>& lines)> log;
    // Called again and again while another writer has the write turn or another connection holds the
    // database locked (for instance to let the user-interface thread take a log line from the update
    // worker). Must not throw.
    std::function<void()> whileLocked;
    // Called after each committed batch but the last.
    std::function<void()> afterBatch;
    int batchRows = DefaultBatchRows;
    int logBlockLines = DefaultLogBlockLines;
    // Names the connection in database error messages.
    std::string owner = "Sqlite3Dataset4";
};

struct Result {
    std::int64_t lines = 0;        // further lines read
    std::int64_t notNumber = 0;    // lines whose price is no number (not written)
    std::int64_t partsUpdated = 0; // parts written
};

// Imports the price list that `device` (open for reading) holds into the database of `db`.
// `fileName` names the file in error messages.
// - A file that cannot be read: the lines before the failure are logged and their prices written,
//   then PriceListError leaves (no "finished" line).
// - A statement that cannot be prepared (the parts table or a column missing): DbError at the first
//   further line, once that line is logged.
// - A statement that fails while running: DbError; the batch under way is rolled back and the
//   batches before it stay, so importing the same file again completes the work.
Result Import(QIODevice& device, const std::string& fileName, Database& db, const Options& options);

// Opens the file and imports it; throws PriceListError when it cannot be opened.
Result ImportFile(const QString& path, Database& db, const Options& options);

// What the Load button of the price-list group needs of the update window.
struct LoadControls {
    // Shows the open-file dialog (`OpenDialog2`); the chosen file's full path, nothing when cancelled.
    std::function<std::optional<QString>()> chooseFile;
    // Sets the text of the path edit (`Edit2`).
    std::function<void(const QString&)> setPath;
    // Clears the price-list log (`Memo2`).
    std::function<void()> clearLog;
    // Appends lines to the log as new last lines; the block holds them with "\n" between them and is
    // plain text.
    std::function<void(const QString&)> appendLog;
};

// The database and the texts of the price-list group's Load, in the catalogue's language.
struct LoadSettings {
    QString databasePath; // the catalogue database
    QString fileMissing;  // the path edit's text for a file that does not exist ("File does not exist!")
    std::string started;  // the log's first line ("Price list is updating! Please wait …")
    std::string finished; // the log's last line ("Price list updated!!!")
};

// The Load button of the price-list group (`Button2Click`): the dialog; the chosen path into the path
// edit, or `fileMissing` when there is no such file, and then nothing more; else the log cleared and
// the file imported through `dataset` (`Sqlite3Dataset4`, set to `databasePath` here) with the log
// texts `started` and `finished`. The log is appended block by block, and pending events other than
// user input (painting, the update worker's log lines) are handled between blocks, between batches
// and while the database is locked. A file that cannot be read and a failing statement raise their
// error to the caller.
void ImportPriceList(const LoadControls& controls, Dataset& dataset, const LoadSettings& settings);

} // namespace price_list
