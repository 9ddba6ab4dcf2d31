#include "update/price_list_import.h"

#include "ascii.h"
#include "base/message_texts.h"
#include "caught_exception.h"
#include "dataset.h"
#include "numtext.h"
#include "write_turn.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>
#include <exception>
#include <unordered_map>
#include <utility>

namespace price_list {

namespace {

constexpr size_t ReadChunk = 64 * 1024;

std::string messageOf(const std::exception_ptr& failure) {
    const auto caught = catchException([&] { std::rethrow_exception(failure); });
    return texts::CaughtText(*caught).toStdString();
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// While this lives, a statement of `db` that finds the database locked by another connection calls
// `whileLocked` about every millisecond while it waits (Database::BusyTimeoutMs at most).
class LockWait {
public:
    LockWait(Database& db, std::function<void()> whileLocked) : db_(db) {
        db_.setWhileBusy(std::move(whileLocked));
    }
    ~LockWait() {
        db_.setWhileBusy({});
        db_.takeBusyFailure();
    }
    LockWait(const LockWait&) = delete;
    LockWait& operator=(const LockWait&) = delete;

    // What `whileLocked` threw, if it did; the wait then gave up.
    std::exception_ptr failure() {
        if (!failure_)
            failure_ = db_.takeBusyFailure();
        return failure_;
    }

private:
    Database& db_;
    std::exception_ptr failure_;
};

// The log lines not yet handed out.
class LogBuffer {
public:
    explicit LogBuffer(const std::function<void(const std::vector<std::string>&)>& sink) : sink_(sink) {}

    std::string& add() {
        lines_.emplace_back();
        return lines_.back();
    }
    size_t size() const { return lines_.size(); }
    void flush() {
        if (lines_.empty())
            return;
        if (sink_)
            sink_(lines_);
        lines_.clear();
    }

private:
    const std::function<void(const std::vector<std::string>&)>& sink_;
    std::vector<std::string> lines_;
};

// The prices of the file by folded code; a later line of a code replaces an earlier one.
using PriceTable = std::unordered_map<std::string, SqlValue>;

// Writes the prices into the parts in the order of their row ids, a batch of parts per transaction,
// so that the pages of the table are written once each. Each batch takes the write lock when it
// begins (it never has to wait for a lock in the middle) and reads its parts' codes inside its own
// transaction, so a change another connection made between two batches is seen.
class PriceWriter {
public:
    // Prepares the statements: throws DbError when the parts table or a column is missing.
    PriceWriter(Database& db, const Options& options)
        : db_(db), options_(options), rowId_(rowIdName(db, options.owner)),
          first_(db, "select " + rowId_ + ", code from czesci order by " + rowId_ + " limit ?1",
                 options.owner),
          next_(db,
                "select " + rowId_ + ", code from czesci where " + rowId_ + " > ?1 order by " + rowId_ +
                    " limit ?2",
                options.owner),
          update_(db, "update czesci set price=?1 where " + rowId_ + "=?2", options.owner) {}

    // Returns the number of parts written. Throws DbError when a statement fails; the batch under
    // way is then rolled back, the batches before it stay.
    std::int64_t apply(const PriceTable& prices) {
        std::int64_t written = 0;
        if (prices.empty())
            return written;
        const int rows = std::max(1, options_.batchRows);
        std::optional<std::int64_t> after;
        for (;;) {
            WriteTransaction batch(db_, options_.whileLocked);
            const bool more = readBatch(prices, rows, after);
            for (const auto& [rowId, value] : matches_) {
                update_.bind(1, *value);
                update_.bind(2, SqlValue::integer(rowId));
                runUpdate();
                written += db_.changes();
            }
            batch.commit();
            if (!more)
                return written;
            if (options_.afterBatch)
                options_.afterBatch();
        }
    }

private:
    // The name of the row id that no column of the parts table takes.
    static std::string rowIdName(Database& db, const std::string& owner) {
        const std::vector<std::string> columns = db.columns("czesci");
        for (const char* name : {"rowid", "_rowid_", "oid"})
            if (std::none_of(columns.begin(), columns.end(),
                             [&](const std::string& c) { return ascii::equalsIgnoringCase(c, name); }))
                return name;
        throw DbError(owner + ": " + texts::PartsTableWithoutRowId().toStdString());
    }

    // The parts of the next batch whose code has a price; true when more parts may follow.
    bool readBatch(const PriceTable& prices, int rows, std::optional<std::int64_t>& after) {
        matches_.clear();
        Statement& st = after ? next_ : first_;
        st.clearBindings();
        if (after) {
            st.bind(1, SqlValue::integer(*after));
            st.bind(2, SqlValue::integer(rows));
        } else {
            st.bind(1, SqlValue::integer(rows));
        }
        int read = 0;
        try {
            while (st.step()) {
                ++read;
                after = st.columnInt(0);
                if (st.columnIsNull(1))
                    continue; // a part without a code matches no line
                FoldCode(st.columnTextView(1), key_);
                auto it = prices.find(key_);
                if (it != prices.end())
                    matches_.emplace_back(*after, &it->second);
            }
        } catch (...) {
            st.reset();
            throw;
        }
        st.reset();
        return read == rows;
    }

    void runUpdate() {
        try {
            update_.step();
        } catch (...) {
            update_.reset();
            throw;
        }
        update_.reset();
    }

    Database& db_;
    const Options& options_;
    std::string rowId_;
    Statement first_;
    Statement next_;
    Statement update_;
    std::vector<std::pair<std::int64_t, const SqlValue*>> matches_;
    std::string key_;
};

} // namespace

PriceLine SplitLine(std::string_view line) {
    PriceLine out;
    const size_t semi = line.find(Separator);
    if (semi != std::string_view::npos) {
        out.code.assign(line.substr(0, semi));
        out.price.assign(line.substr(semi + 1));
    } else {
        out.price.assign(line);
    }
    for (char& c : out.price)
        if (c == ',')
            c = '.';
    return out;
}

std::optional<SqlValue> PriceValue(std::string_view price) {
    while (!price.empty() && isBlank(price.front()))
        price.remove_prefix(1);
    while (!price.empty() && isBlank(price.back()))
        price.remove_suffix(1);
    if (auto whole = numtext::parseInteger(price))
        return SqlValue::integer(*whole);
    if (auto number = numtext::parseFloat(price))
        return SqlValue::real(*number);
    return std::nullopt;
}

void FoldCode(std::string_view code, std::string& out) {
    out.assign(code);
    for (char& c : out)
        c = ascii::toUpper(c);
}

LineReader::LineReader(QIODevice& device, std::string fileName)
    : device_(device), fileName_(std::move(fileName)), buffer_(ReadChunk) {}

bool LineReader::fill() {
    if (eof_)
        return false;
    const qint64 n = device_.read(buffer_.data(), static_cast<qint64>(buffer_.size()));
    if (n < 0)
        throw PriceListError(
            texts::PriceListUnreadable(QString::fromStdString(fileName_), device_.errorString())
                .toStdString());
    pos_ = 0;
    end_ = static_cast<size_t>(n);
    if (n == 0)
        eof_ = true;
    return n > 0;
}

bool LineReader::Next(std::string& line) {
    line.clear();
    if (skipLf_) {
        if (pos_ == end_ && !fill())
            return false;
        if (buffer_[pos_] == '\n')
            ++pos_;
        skipLf_ = false;
    }
    bool any = false;
    for (;;) {
        if (pos_ == end_ && !fill())
            return any;
        any = true;
        const char* start = buffer_.data() + pos_;
        const char* stop = buffer_.data() + end_;
        const char* p = start;
        while (p != stop && *p != '\n' && *p != '\r')
            ++p;
        line.append(start, p);
        pos_ += static_cast<size_t>(p - start);
        if (p == stop)
            continue;
        skipLf_ = *p == '\r';
        ++pos_;
        return true;
    }
}

Result Import(QIODevice& device, const std::string& fileName, Database& db, const Options& options) {
    LineReader reader(device, fileName);
    LogBuffer log(options.log);
    LockWait lockWait(db, options.whileLocked);
    Result result;

    std::string line;
    reader.Next(line); // the header
    log.add() = options.started;

    // Every line is read and logged first; its price is kept by folded code.
    PriceTable prices;
    std::optional<PriceWriter> writer;
    std::exception_ptr readFailure;
    std::string key;
    try {
        while (reader.Next(line)) {
            const PriceLine parts = SplitLine(line);
            std::string& logged = log.add();
            logged.reserve(parts.code.size() + 3 + parts.price.size());
            logged.append(parts.code).append(" - ").append(parts.price);
            ++result.lines;
            if (!writer)
                writer.emplace(db, options);
            if (std::optional<SqlValue> value = PriceValue(parts.price)) {
                FoldCode(parts.code, key);
                prices.insert_or_assign(key, std::move(*value));
            } else {
                ++result.notNumber;
            }
            if (log.size() >= static_cast<size_t>(std::max(1, options.logBlockLines)))
                log.flush();
        }
    } catch (const PriceListError&) {
        readFailure = std::current_exception(); // the lines before it are still written
    } catch (...) {
        log.flush();
        if (lockWait.failure())
            std::rethrow_exception(lockWait.failure());
        throw;
    }
    log.flush();

    if (writer) {
        try {
            result.partsUpdated = writer->apply(prices);
        } catch (...) {
            std::exception_ptr failure = lockWait.failure() ? lockWait.failure() : std::current_exception();
            if (!readFailure)
                std::rethrow_exception(failure);
            throw PriceListError(messageOf(readFailure) + "\n" + messageOf(failure));
        }
    }
    if (readFailure)
        std::rethrow_exception(readFailure);
    log.add() = options.finished;
    log.flush();
    return result;
}

Result ImportFile(const QString& path, Database& db, const Options& options) {
    QFile file(path);
    const std::string name = QDir::toNativeSeparators(path).toStdString();
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw PriceListError(
            texts::PriceListNotOpened(QString::fromStdString(name), file.errorString()).toStdString());
    return Import(file, name, db, options);
}

void ImportPriceList(const LoadControls& controls, Dataset& dataset, const LoadSettings& settings) {
    const std::optional<QString> chosen = controls.chooseFile();
    if (!chosen)
        return;
    const QString path = QDir::toNativeSeparators(*chosen);
    controls.setPath(path);
    if (!QFileInfo(path).isFile()) {
        controls.setPath(settings.fileMissing);
        return;
    }
    controls.clearLog();

    // Repaints the window and lets the update worker hand over its log lines; no user input meanwhile.
    const auto keepWindowAlive = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    Options options;
    options.started = settings.started;
    options.finished = settings.finished;
    options.log = [&](const std::vector<std::string>& lines) {
        std::string block;
        for (const std::string& l : lines) {
            if (&l != &lines.front())
                block += '\n';
            block += l;
        }
        controls.appendLog(QString::fromUtf8(block.data(), static_cast<qsizetype>(block.size())));
        keepWindowAlive();
    };
    options.whileLocked = keepWindowAlive;
    options.afterBatch = keepWindowAlive;
    dataset.SetFileName(settings.databasePath.toStdString());
    ImportFile(path, dataset.Connection(), options);
}

} // namespace price_list
