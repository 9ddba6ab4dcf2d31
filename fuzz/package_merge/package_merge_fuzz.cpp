// The table merge of a catalogue update over a package table that holds any values: keys repeated,
// known locally or new, empty or NULL; versions that are whole numbers, -1, NULL, texts, reals or
// out of range; values the catalogue refuses. Put in the order of the whole table or run by run,
// read ahead in runs and applied in batches of any size (chosen by the input), the merge ends as the
// package applied row by row ends: the same rows (a row
// inserted may take another row id, as the runs insert in another order), the same log lines (the
// failures of rows may come in another order) and counters; or both stop with an error (a version that is no
// whole number: the runs may meet another such row first).
#include "fuzz_check.h"
#include "update/table_merge.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path& folder() {
    static const fs::path f = [] {
        const char* tmp = std::getenv("TMPDIR");
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::path(tmp ? tmp : "/tmp");
        std::string pattern = (base / "fuzz-package-merge-XXXXXX").string();
        FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr, "scratch folder made");
        return fs::path(pattern);
    }();
    return f;
}

void removeDatabase(const fs::path& file) {
    for (const char* end : {"", "-journal", "-wal", "-shm"})
        fs::remove(file.string() + end);
}

SqlValue anyKey(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 9)) {
    case 0:
        return SqlValue::null();
    case 1:
        return SqlValue::text("");
    case 2:
        return SqlValue::text(in.ConsumeRandomLengthString(12));
    case 3:
        return SqlValue::integer(in.ConsumeIntegralInRange(0, 5));
    default:
        return SqlValue::text("k" + std::to_string(in.ConsumeIntegralInRange(0, 7)));
    }
}

SqlValue anyVersion(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 15)) {
    case 0:
        return SqlValue::null();
    case 1:
        return SqlValue::text(in.ConsumeRandomLengthString(8));
    case 2:
        return SqlValue::real(in.ConsumeFloatingPoint<double>());
    case 3:
        return SqlValue::real(double(in.ConsumeIntegralInRange(-1, 4)));
    case 4:
        return SqlValue::integer(in.ConsumeIntegral<std::int64_t>());
    case 5:
        return SqlValue::text(std::to_string(in.ConsumeIntegralInRange(-1, 4)));
    case 6:
        return SqlValue::text("");
    default:
        return SqlValue::integer(in.ConsumeIntegralInRange(-1, 4));
    }
}

// `refused`: the value that the catalogue's check refuses may come.
SqlValue anyValue(FuzzedDataProvider& in, bool refused) {
    switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0:
        return SqlValue::null();
    case 1:
        return refused ? SqlValue::text("bad") : SqlValue::null();
    case 2:
        return SqlValue::integer(in.ConsumeIntegral<std::int64_t>());
    case 3:
        return SqlValue::real(in.ConsumeFloatingPoint<double>());
    default:
        return SqlValue::text(in.ConsumeRandomLengthString(16));
    }
}

struct Outcome {
    bool finished = false; // false: stopped by an error
    std::string error;
    std::vector<std::string> lines;
    std::vector<std::string> rows;
};

std::vector<std::string> rowsOf(Database& db) {
    std::vector<std::string> rows;
    Statement st(db, "select quote(klucz) || '|' || quote(wer) || '|' || quote(name) || '|' || quote(price) "
                     "from t order by rowid");
    while (st.step())
        rows.push_back(st.columnText(0));
    return rows;
}

Outcome merge(const fs::path& catalogueFile, Database& package, size_t runBytes, int batchRows,
              bool wholeTable) {
    Outcome o;
    Database catalogue(catalogueFile.string());
    update::MergeOptions options;
    options.pleaseWait = "Please wait";
    options.runBytes = runBytes;
    options.batchRows = batchRows;
    options.wholeTableOrder = wholeTable;
    try {
        o.finished = update::MergeCatalogue(catalogue, package, options, [&](const std::string& l) {
                         o.lines.push_back(l);
                     }) == update::MergeEnd::Finished;
        FUZZ_CHECK(o.finished, "a merge that nobody stops finishes");
    } catch (const DbError& e) {
        o.error = e.what();
    }
    o.rows = rowsOf(catalogue);
    return o;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const fs::path rowByRowFile = folder() / "row-by-row.db", batchedFile = folder() / "batched.db",
                   packageFile = folder() / "package.db";
    for (const fs::path& f : {rowByRowFile, batchedFile, packageFile})
        removeDatabase(f);

    static const char* const keyTypes[] = {"VARCHAR(40)", "INTEGER", ""};
    static const char* const versionTypes[] = {"INTEGER", "VARCHAR(10)", "FLOAT", "NUMERIC(10,2)"};
    const std::string key = keyTypes[in.ConsumeIntegralInRange(0, 2)];
    const std::string version = versionTypes[in.ConsumeIntegralInRange(0, 3)];
    const std::string packageVersion = versionTypes[in.ConsumeIntegralInRange(0, 3)];
    int localRows = in.ConsumeIntegralInRange(0, 24);
    int packageRows = in.ConsumeIntegralInRange(0, 48);
    const size_t runBytes = in.ConsumeIntegralInRange<size_t>(1, 2048);
    const int batchRows = in.ConsumeIntegralInRange(1, 40);
    const bool wholeTable = in.ConsumeBool();

    {
        Database catalogue(rowByRowFile.string());
        catalogue.exec("create table tabele (nazwa VARCHAR(40))");
        catalogue.exec("insert into tabele values ('t')");
        catalogue.exec("create table t (klucz " + key + ", wer " + version +
                       ", name VARCHAR(20) CHECK (name IS NOT 'bad'), price FLOAT)");
        Statement insert(catalogue, "insert into t values (?, ?, ?, ?)");
        while (localRows-- > 0) {
            const SqlValue k = anyKey(in), v = anyVersion(in), n = anyValue(in, false),
                           p = anyValue(in, false);
            insert.run({k, v, n, p});
        }
    }
    fs::copy_file(rowByRowFile, batchedFile);

    Database package(packageFile.string());
    package.exec("create table t (klucz " + key + ", wer " + packageVersion + ", name, price)");
    {
        Statement insert(package, "insert into t values (?, ?, ?, ?)");
        for (int i = 0; i < packageRows; ++i) {
            const SqlValue k = anyKey(in), v = anyVersion(in), n = anyValue(in, true), p = anyValue(in, true);
            insert.run({k, v, n, p});
        }
    }

    const Outcome rowByRow = merge(rowByRowFile, package, 1, 1, false);
    const Outcome batched = merge(batchedFile, package, runBytes, batchRows, wholeTable);
    if (std::getenv("FUZZ_VERBOSE")) {
        std::fprintf(stderr, "key %s version %s package version %s run %zu batch %d%s\n", key.c_str(),
                     version.c_str(), packageVersion.c_str(), runBytes, batchRows,
                     wholeTable ? " whole table" : "");
        for (const Outcome* o : {&rowByRow, &batched}) {
            std::fprintf(stderr, "--- %s\n", o->error.c_str());
            for (const std::string& l : o->lines)
                std::fprintf(stderr, "  > %s\n", l.c_str());
        }
    }
    if (rowByRow.finished != batched.finished)
        std::fprintf(stderr, "row by row: %s\nbatched: %s\n", rowByRow.error.c_str(), batched.error.c_str());
    FUZZ_CHECK(rowByRow.finished == batched.finished, "both end the same way");
    if (rowByRow.finished) {
        std::vector<std::string> a = rowByRow.rows, b = batched.rows;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        FUZZ_CHECK(a == b, "the same rows");
        // Failure lines come in package order within a batch, and the batches in the order of the row ids.
        a = rowByRow.lines;
        b = batched.lines;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        FUZZ_CHECK(a == b, "the same log lines");
        FUZZ_CHECK(rowByRow.lines.size() < 8 ||
                       std::equal(rowByRow.lines.end() - 6, rowByRow.lines.end(), batched.lines.end() - 6),
                   "the counters at the end");
        bool counted = false;
        for (const std::string& l : batched.lines)
            counted = counted || l == update::CountLine(packageRows);
        FUZZ_CHECK(counted, "every package row counted");
    }
    return 0;
}
