/*
 * Runs a query once, copies every cell's text out of SQLite into one string buffer with a parallel
 * table of end offsets, and serves the rows from memory through a cursor and Field objects. Open
 * fills arena_ and cells_, cell() slices them back out, and Field, CellText, CellIsNull and Locate
 * all read through cell(). A Field holds a pointer to its dataset and reads the dataset's current
 * row when it is called, and fields_ is emptied by Close and rebuilt by Open. Opening, closing and
 * every cursor move are reported to listeners through notify, which copes with listeners changing
 * the list while they run.
 */
#include "dataset.h"

#include "ascii.h"
#include "numtext.h"
#include "write_turn.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>

// ---- Field ----

bool Field::IsNull() const {
    std::string_view t;
    // cell() checks that the dataset is active and the cursor is on a row, so a closed dataset or
    // an empty result (cur_ of -1) also reads as NULL.
    return !ds_->cell(ds_->cur_, index_, t);
}

std::string Field::AsString() const {
    std::string_view t;
    if (!ds_->cell(ds_->cur_, index_, t))
        return {};
    return *readText(type_, t);
}

std::int64_t Field::AsInteger() const {
    std::string_view t;
    if (!ds_->cell(ds_->cur_, index_, t))
        return 0;
    // Integer text is taken as it is; only a Float field falls back to parsing a float, so "2.5"
    // throws below in an Integer field but gives 2 in a Float field, and "3.5" gives 4.
    if (auto i = numtext::parseInteger(t))
        return *i;
    if (auto d = numtext::parseFloat(t); d && type_ == FieldType::Float) {
        const double rounded = std::nearbyint(*d); // halves to even
        // Every whole double in [-2^63, 2^63) is a 64-bit integer.
        if (rounded >= -0x1p63 && rounded < 0x1p63)
            return static_cast<std::int64_t>(rounded);
        // The upper bound is exclusive because 2^63 itself does not fit; for example "1e19" in a
        // Float field ends here.
        throw DbError("\"" + std::string(t) + "\" is too large for a whole number (field " + name_ + ")");
    }
    throw DbError("\"" + std::string(t) + "\" is not a valid integer (field " + name_ + ")");
}

double Field::AsFloat() const {
    std::string_view t;
    if (!ds_->cell(ds_->cur_, index_, t))
        return 0;
    if (auto d = numtext::parseFloat(t))
        return *d;
    throw DbError("\"" + std::string(t) + "\" is not a valid number (field " + name_ + ")");
}

// ---- Dataset ----

Dataset::Dataset(std::string name) : name_(std::move(name)) {}
Dataset::~Dataset() = default;

void Dataset::SetFileName(const std::string& fileName) {
    if (fileName == fileName_)
        return;
    if (active_)
        throw DbError(name_ + ": cannot change the file name of an open dataset");
    // Dropping the connection makes the next Connection() open the new file; setting the same name
    // again returns above and keeps the connection.
    db_.reset();
    fileName_ = fileName;
}

Database& Dataset::Connection() {
    if (!db_) {
        if (fileName_.empty())
            throw DbError(name_ + ": no database file name set");
        // A dataset is used by one thread at a time, so its connection needs no locking of its own.
        db_ = std::make_unique<Database>(fileName_, true);
    }
    return *db_;
}

void Dataset::Open() {
    // Reopening closes first, so listeners hear Closed before Opened.
    if (active_)
        Close();
    Database& db = Connection();
    // The statement lives only for this call, and the texts SQLite hands out last only until the
    // next step, which is why each one is copied into arena_ below.
    Statement st(db, sql_, name_);
    st.bindAll(params_);

    const int cols = st.columnCount();
    std::vector<Field> fields;
    fields.reserve(static_cast<size_t>(cols));
    for (int c = 0; c < cols; ++c)
        fields.push_back(Field(this, c, st.columnName(c), fieldTypeOf(st.declaredType(c))));

    // The cells are read in place from SQLite and appended to buffers kept from the last opening, so
    // that a dataset opened again and again reuses its memory.
    arena_.clear();
    cells_.clear();
    int rows = 0;
    while (st.step()) {
        // Room for 64 rows of cells is reserved once, on the first row, and only when the kept
        // buffer is smaller.
        if (rows == 0 && cells_.capacity() < size_t(cols) * 64)
            cells_.reserve(size_t(cols) * 64);
        for (int c = 0; c < cols; ++c) {
            std::string_view text;
            const bool isNull = !ReadCellText(st, c, fields[static_cast<size_t>(c)].type_, text);
            if (!isNull)
                arena_.append(text);
            // For example, a row "ab", NULL, "xyz" gives arena_ "abxyz" and entries 4, 5, 10 (ends
            // 2, 2, 5); a NULL cell still records the current end so the next cell can find its
            // start.
            cells_.push_back(std::uint64_t(arena_.size()) << 1 | (isNull ? 1u : 0u));
        }
        ++rows;
    }

    // The state is set only after every row has been read, so if a step throws, the dataset stays
    // closed.
    fields_ = std::move(fields);
    rowCount_ = rows;
    active_ = true;
    // With rows, the cursor starts on row 0 with Bof set; an empty result gets cur_ -1 and both
    // flags set.
    cur_ = rows > 0 ? 0 : -1;
    bof_ = true;
    eof_ = rows == 0;
    notify(Event::Opened);
}

bool ReadCellText(const Statement& st, int col, FieldType type, std::string_view& text) {
    sqlite3_stmt* const h = st.handle();
    // The storage class is read before the text because asking for text may convert the stored
    // value; the byte count is asked after the text so it measures the converted text.
    const int kind = sqlite3_column_type(h, col);
    if (kind == SQLITE_NULL)
        return false;
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(h, col));
    // A null pointer from sqlite3_column_text becomes an empty view.
    text = std::string_view(t ? t : "", size_t(sqlite3_column_bytes(h, col)));
    // A stored whole number reads as itself in every kind of field.
    if (kind == SQLITE_INTEGER)
        return true;
    // For String and Memo fields only empty text reads as NULL; other kinds leave the decision to
    // readsAsNull.
    return type == FieldType::String || type == FieldType::Memo ? !text.empty() : !readsAsNull(type, text);
}

int Dataset::ReadRows(const std::string& sql, const SqlParams& params,
                      const std::vector<std::string>& fieldNames,
                      const std::function<void(const std::string_view* texts)>& row) {
    Close();
    Statement st(Connection(), sql, name_);
    st.bindAll(params);
    const int cols = st.columnCount();
    std::vector<int> columns;
    std::vector<FieldType> types;
    for (const std::string& name : fieldNames) {
        int c = 0;
        // Columns are searched in order, so when two columns share a name the first one is used.
        while (c < cols && !ascii::equalsIgnoringCase(st.columnName(c), name))
            ++c;
        if (c == cols)
            throw missingField(name);
        columns.push_back(c);
        types.push_back(fieldTypeOf(st.declaredType(c)));
    }
    std::vector<std::string_view> texts(columns.size());
    int rows = 0;
    while (st.step()) {
        for (size_t i = 0; i < columns.size(); ++i)
            if (!ReadCellText(st, columns[i], types[i], texts[i]))
                texts[i] = {};
        row(texts.data());
        ++rows;
    }
    return rows;
}

void Dataset::Open(const std::string& sql, SqlParams params) {
    Close();
    sql_ = sql;
    params_ = std::move(params);
    Open();
}

void Dataset::Close() {
    if (!active_)
        return;
    active_ = false;
    fields_.clear();
    // The buffers keep their memory for the next opening.
    arena_.clear();
    cells_.clear();
    rowCount_ = 0;
    cur_ = -1;
    bof_ = eof_ = true;
    notify(Event::Closed);
}

void Dataset::ExecSQL(const std::string& sql, const SqlParams& params) {
    Database& db = Connection();
    // The turn is taken before the statement is prepared and, being declared first, is released
    // only after the statement is destroyed.
    WriteTurn turn(fileName_); // a writer like every other of this program
    Statement st(db, sql, name_);
    st.bindAll(params);
    // Stepping until done runs the statement to its end; any rows it yields are discarded.
    while (st.step()) {
    }
}

void Dataset::checkOpen() const {
    if (!active_)
        throw DbError(name_ + ": dataset is not open");
}

void Dataset::First() {
    checkOpen();
    cur_ = rowCount_ > 0 ? 0 : -1;
    bof_ = true;
    eof_ = rowCount_ == 0;
    notify(Event::Scrolled);
}

// The cursor moves as a table's does: a step beyond the last row leaves the cursor on it and sets
// Eof, a step before the first sets Bof; a step forward clears Bof, a step back clears Eof; a step
// that is already at that end changes nothing.
void Dataset::Next() {
    checkOpen();
    if (eof_)
        return;
    bof_ = false;
    if (cur_ + 1 < rowCount_)
        ++cur_;
    else
        eof_ = true;
    notify(Event::Scrolled);
}

void Dataset::Prior() {
    checkOpen();
    if (bof_)
        return;
    eof_ = false;
    if (cur_ > 0)
        --cur_;
    else
        bof_ = true;
    notify(Event::Scrolled);
}

void Dataset::Last() {
    checkOpen();
    // Last always sets Eof, so a following Next does nothing while Prior clears Eof and steps back
    // from the last row; on an empty result cur_ becomes -1.
    cur_ = rowCount_ - 1;
    eof_ = true;
    bof_ = rowCount_ == 0;
    notify(Event::Scrolled);
}

void Dataset::SetRecNo(int row) {
    checkOpen();
    if (rowCount_ == 0)
        return;
    // Out-of-range rows are clamped, so 25 on a 10-row result goes to row 9; staying on the same
    // row returns without clearing Bof or Eof and without notifying.
    row = std::clamp(row, 0, rowCount_ - 1);
    if (row == cur_)
        return;
    cur_ = row;
    bof_ = eof_ = false;
    notify(Event::Scrolled);
}

const Field& Dataset::Fields(int index) const {
    checkOpen();
    if (index < 0 || index >= FieldCount())
        throw DbError(name_ + ": field index out of range");
    return fields_[static_cast<size_t>(index)];
}

const Field* Dataset::FindField(const std::string& name) const {
    for (const Field& f : fields_)
        if (ascii::equalsIgnoringCase(f.name_, name))
            return &f;
    return nullptr;
}

const Field& Dataset::FieldByName(const std::string& name) const {
    if (const Field* f = FindField(name))
        return *f;
    throw missingField(name);
}

DbError Dataset::missingField(const std::string& name) const {
    return DbError(name_ + ": Field not found : \"" + name + "\"");
}

bool Dataset::Locate(const std::string& fieldName, const std::string& value, bool caseInsensitive) {
    const Field& f = FieldByName(fieldName);
    for (int r = 0; r < rowCount_; ++r) {
        std::string_view stored;
        // A NULL cell compares as empty text, so an empty value matches a NULL cell.
        const std::string text = cell(r, f.index_, stored) ? *readText(f.type_, stored) : std::string();
        if (caseInsensitive ? ascii::equalsIgnoringCase(text, value) : text == value) {
            cur_ = r;
            bof_ = eof_ = false;
            notify(Event::Scrolled);
            return true;
        }
    }
    return false;
}

bool Dataset::cell(int row, int col, std::string_view& text) const {
    if (!active_ || row < 0 || row >= rowCount_)
        return false;
    const size_t i = static_cast<size_t>(row) * fields_.size() + static_cast<size_t>(col);
    if (cells_[i] & 1)
        return false;
    // A cell starts where the previous entry ends (its NULL bit shifted out), and the first cell
    // starts at 0; with the entries 4, 5, 10 above, the third cell spans arena_ offsets 2 to 5.
    const size_t begin = i == 0 ? 0 : size_t(cells_[i - 1] >> 1);
    text = std::string_view(arena_).substr(begin, size_t(cells_[i] >> 1) - begin);
    return true;
}

bool Dataset::CellIsNull(int row, int col) const {
    std::string_view t;
    return !cell(row, col, t);
}

std::string Dataset::CellText(int row, int col) const {
    std::string_view t;
    return cell(row, col, t) ? std::string(t) : std::string();
}

int Dataset::Subscribe(Listener listener) {
    listeners_.emplace_back(nextToken_, std::move(listener));
    // Each call hands out the next number, starting at 1, so an old token does not name a newer
    // listener; unsubscribing an unknown token does nothing.
    return nextToken_++;
}

void Dataset::Unsubscribe(int token) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [token](const auto& p) { return p.first == token; }),
                     listeners_.end());
}

void Dataset::notify(Event e) {
    // A listener may subscribe or unsubscribe listeners (itself too) while it hears the event: the
    // ones subscribed when the event began hear it unless they have gone in the meantime, and each
    // runs from a copy of its own.
    std::vector<int> tokens;
    tokens.reserve(listeners_.size());
    for (const auto& entry : listeners_)
        tokens.push_back(entry.first);
    // Each token is looked up again before its call because an earlier listener may have removed
    // it.
    for (int token : tokens) {
        auto it = std::find_if(listeners_.begin(), listeners_.end(),
                               [token](const auto& entry) { return entry.first == token; });
        if (it == listeners_.end())
            continue;
        // The copy keeps the callable alive even when the listener unsubscribes itself, which
        // erases its entry from listeners_ during the call.
        const Listener listener = it->second;
        listener(e);
    }
}
