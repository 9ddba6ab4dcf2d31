// The Dataset reading rules over a table whose cells hold any values (texts and blobs of any bytes,
// whole and floating-point numbers, NULL) under every kind of declared column type: a cell that a
// numeric field cannot read is NULL, every non-NULL numeric field reads as its kind without an error,
// a text field gives its bytes unchanged, Locate finds a row by the text a field shows, and rows read
// without keeping them give the same texts.
#include "dataset.h"
#include "fuzz_check.h"
#include "numtext.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The table's eight declared columns; the query below adds a ninth, "joined", so the dataset is
// expected to hold ColumnCount + 1 fields.
constexpr int ColumnCount = 8;

Dataset& dataset() {
    // Built once per process and never deleted, so every input reuses the same in-memory database
    // and clears the table instead of recreating it. Column nt has no declared type, next to
    // integer, float, numeric, text and varchar types.
    static Dataset* ds = [] {
        auto* d = new Dataset("FuzzDataset");
        d->SetFileName(":memory:");
        d->Connection().exec("create table t (i INTEGER, n INT, f FLOAT, num NUMERIC(10,2), tx TEXT, "
                             "vc VARCHAR(20), nt, bi BIGINT)");
        return d;
    }();
    return *ds;
}

void bindAnyValue(FuzzedDataProvider& in, Statement& st, int index) {
    // Five kinds of cell, cases 0 to 4; case 4 falls to the default, a blob of any bytes.
    switch (in.ConsumeIntegralInRange(0, 4)) {
    case 0:
        st.bind(index, SqlValue::null());
        break;
    case 1:
        st.bind(index, SqlValue::integer(in.ConsumeIntegral<std::int64_t>()));
        break;
    case 2:
        st.bind(index, SqlValue::real(in.ConsumeFloatingPoint<double>()));
        break;
    case 3:
        st.bind(index, SqlValue::text(in.ConsumeRandomLengthString(64)));
        break;
    default: {
        const std::string bytes = in.ConsumeRandomLengthString(64);
        // Bound on the raw SQLite handle with SQLITE_TRANSIENT, so SQLite copies the bytes before
        // the local string is destroyed.
        FUZZ_CHECK(sqlite3_bind_blob(st.handle(), index, bytes.data(), static_cast<int>(bytes.size()),
                                     SQLITE_TRANSIENT) == SQLITE_OK,
                   "blob bound");
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    Dataset& ds = dataset();
    // Closed before the rows change, so the Open below reads this input's rows and not the
    // previous input's.
    ds.Close();
    Database& db = ds.Connection();
    db.exec("delete from t");
    // At least one row, so the row loop and Locate always have something to read.
    const int rows = in.ConsumeIntegralInRange(1, 4);
    {
        Statement insert(db, "insert into t values (?,?,?,?,?,?,?,?)");
        for (int r = 0; r < rows; ++r) {
            // Reset before binding each row, so the same prepared insert can be stepped again.
            insert.reset();
            for (int c = 1; c <= ColumnCount; ++c)
                bindAnyValue(in, insert, c);
            while (insert.step()) {
            }
        }
    }
    (void)fieldTypeOf(in.ConsumeRandomLengthString(32));

    // Reading rows without keeping them gives the texts that Open keeps.
    const std::string sql = "select t.*, vc || nt as joined from t";
    // One name per selected column in select order, "joined" last; texts[c] in the callback
    // follows this order.
    const std::vector<std::string> names = {"i", "N", "f", "num", "tx", "vc", "nt", "bi", "joined"};
    std::vector<std::string> streamed;
    const int streamedRows = ds.ReadRows(sql, {}, names, [&](const std::string_view* texts) {
        for (size_t c = 0; c < names.size(); ++c)
            streamed.emplace_back(texts[c]);
    });
    ds.Open(sql);
    FUZZ_CHECK(ds.RecordCount() == rows && ds.FieldCount() == ColumnCount + 1, "every row and column read");
    FUZZ_CHECK(streamedRows == rows, "every row read without keeping it");
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < ds.FieldCount(); ++c)
            FUZZ_CHECK(ds.CellText(r, c) == streamed[size_t(r) * names.size() + size_t(c)],
                       "a row read without keeping it gives the texts Open keeps");
    // SQLite's own text of each cell, read beside the dataset; it has only the eight table
    // columns, so text fields are compared only for c < ColumnCount.
    Statement raw(db, "select * from t");
    // The dataset moves with Next while raw steps, so both stand on row r.
    for (int r = 0; r < rows; ++r, ds.Next()) {
        FUZZ_CHECK(raw.step(), "the same rows");
        for (int c = 0; c < ds.FieldCount(); ++c) {
            const Field& f = ds.Fields(c);
            const std::string shown = f.AsString();
            if (f.IsNull()) {
                FUZZ_CHECK(shown.empty() && f.AsInteger() == 0 && f.AsFloat() == 0, "NULL reads as nothing");
                continue;
            }
            switch (f.DataType()) {
            case FieldType::Integer:
                FUZZ_CHECK(std::to_string(f.AsInteger()) == std::to_string(std::stoll(shown)),
                           "a whole-number field reads as its text");
                break;
            case FieldType::Float: {
                const double v = f.AsFloat();
                FUZZ_CHECK(std::isfinite(v), "a number field is finite");
                // A float "fits" when its cell text parses as a whole number or its rounded value
                // lies in [-2^63, 2^63); AsInteger must then succeed, and otherwise must throw
                // DbError.
                const bool fits = numtext::parseInteger(ds.CellText(r, c)).has_value() ||
                                  (std::nearbyint(v) >= -0x1p63 && std::nearbyint(v) < 0x1p63);
                try {
                    (void)f.AsInteger();
                    FUZZ_CHECK(fits, "a float beyond 64 bits is no whole number");
                } catch (const DbError&) {
                    FUZZ_CHECK(!fits, "a float within 64 bits reads as a whole number");
                }
                break;
            }
            case FieldType::Memo:
            case FieldType::String:
                if (c < ColumnCount)
                    FUZZ_CHECK(shown == raw.columnText(c), "a text field gives its bytes unchanged");
                break;
            }
            // Locate may stop on an earlier row that shows the same text, hence RecNo() <= r;
            // SetRecNo(r) then returns the cursor so the remaining fields and Next carry on from
            // row r.
            FUZZ_CHECK(ds.Locate(f.FieldName(), shown) && ds.RecNo() <= r,
                       "Locate finds the row by its text");
            ds.SetRecNo(r);
        }
    }
    return 0;
}
