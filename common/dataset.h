#pragma once
// Dataset: a query result held in memory, read by column name, with a cursor.
//
// A dataset is bound to one database file and keeps its own connection to it. Opening prepares the
// statement, binds the parameters and reads every row into memory as text. Fields are found by
// name ignoring the case of ASCII letters; their kind and how a stored value reads (NULL, empty
// text and numbers of the wrong kind) follow the one rule of stored_value.h.
#include "database.h"
#include "stored_value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The text of a result column of the statement's present row as a dataset reads it (valid until the
// statement moves on): false when it reads as NULL.
bool ReadCellText(const Statement& st, int col, FieldType type, std::string_view& text);

class Dataset;

class Field {
public:
    const std::string& FieldName() const { return name_; }
    FieldType DataType() const { return type_; }
    int Index() const { return index_; }

    bool IsNull() const;
    std::string AsString() const; // "" for NULL; floats with "." as separator
    // 0 for NULL; a float rounded (halves to even); throws DbError for a text that is no number and
    // for a float outside the range of 64-bit integers.
    std::int64_t AsInteger() const;
    double AsFloat() const; // 0 for NULL; throws DbError for a text that is no number

private:
    friend class Dataset;
    Field(const Dataset* ds, int index, std::string name, FieldType type)
        : ds_(ds), index_(index), name_(std::move(name)), type_(type) {}
    const Dataset* ds_;
    int index_;
    std::string name_;
    FieldType type_;
};

class Dataset {
public:
    enum class Event { Opened, Closed, Scrolled };
    using Listener = std::function<void(Event)>;

    // `name` identifies the dataset in error messages ("ZamowienieDataset: no such table ...").
    explicit Dataset(std::string name = "Dataset");
    ~Dataset();
    Dataset(const Dataset&) = delete;
    Dataset& operator=(const Dataset&) = delete;

    const std::string& Name() const { return name_; }

    // Binding to a file: the same name may be set again at any time; a different name on an open
    // dataset is an error. The connection is made at first use.
    void SetFileName(const std::string& fileName);
    const std::string& FileName() const { return fileName_; }

    // Runs the statement last given again.
    void Open();
    // Close, set the statement and its parameters, open.
    void Open(const std::string& sql, SqlParams params = {});
    void Close();
    bool Active() const { return active_; }

    // Runs a statement as Open does but keeps no rows: `row` receives, for every row in order, the texts
    // of the named fields (names with the letter case ignored) as CellText would give them after Open,
    // valid during the call. The dataset is closed first and stays closed. Throws DbError as Open does,
    // and for a field the result lacks. Returns the rows.
    int ReadRows(const std::string& sql, const SqlParams& params, const std::vector<std::string>& fieldNames,
                 const std::function<void(const std::string_view* texts)>& row);

    // Runs the first statement of `sql` once, without reading rows, in a write turn at the file
    // (write_turn.h). Throws DbError when the statement cannot be prepared or fails while running.
    void ExecSQL(const std::string& sql, const SqlParams& params = {});

    // The cursor as a table has it: after opening or First it stands on the first row with Bof set;
    // Next past the last row keeps the last row and sets Eof, Prior before the first row keeps it
    // and sets Bof; a move forward clears Bof and a move back clears Eof; Last sets Eof. An empty
    // result has both set.
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    int RecordCount() const { return rowCount_; }
    int RecNo() const { return cur_; } // 0-based row of the cursor, -1 when empty or closed
    void SetRecNo(int row);            // moves the cursor to a row (clamped)

    int FieldCount() const { return static_cast<int>(fields_.size()); }
    const Field& Fields(int index) const;
    const Field* FindField(const std::string& name) const;
    const Field& FieldByName(const std::string& name) const; // throws DbError when missing

    // Moves to the first row whose field equals `value`; the cursor stays put when none does.
    bool Locate(const std::string& fieldName, const std::string& value, bool caseInsensitive = false);

    // Cell access for views: row and column from 0.
    bool CellIsNull(int row, int col) const;
    std::string CellText(int row, int col) const;

    // Listeners hear of opening, closing and cursor moves (views bound to the dataset).
    int Subscribe(Listener listener);
    void Unsubscribe(int token);

    Database& Connection();

private:
    friend class Field;
    void notify(Event e);
    void checkOpen() const;
    // raw cell: false for NULL
    bool cell(int row, int col, std::string_view& text) const;
    DbError missingField(const std::string& name) const;

    std::string name_;
    std::string fileName_;
    std::unique_ptr<Database> db_;
    std::string sql_;
    SqlParams params_;

    bool active_ = false;
    int rowCount_ = 0;
    int cur_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    std::vector<Field> fields_;
    // All cells' texts one after the other; cells_[r * cols + c] holds where the cell's text ends in
    // arena_, shifted left by one, with the lowest bit set when the cell is NULL.
    std::string arena_;
    std::vector<std::uint64_t> cells_;

    int nextToken_ = 1;
    std::vector<std::pair<int, Listener>> listeners_;
};
