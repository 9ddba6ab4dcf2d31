// bench-dataset: generates a catalogue of 100 000 parts (database only) into a temporary folder,
// opens "select * from czesci" into a Dataset against bare SQLite stepping the same statement and
// reading every cell's text (five interleaved rounds, medians, the same cells checked on both sides
// by a hash), and reports rows per second, the memory the rows take, and the cost of reading every
// row's fields by name.
//   bench-dataset [--parts N] [--devices N]
#include "../support/bench_support.h"
#include "dataset.h"
#include "generator.h"
#include "stored_value.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// A "VmRSS" or "VmHWM" line of /proc/self/status, in kB.
long procStatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':')
            return std::atol(line.c_str() + n + 1);
    return -1;
}

long maxRssKb() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

void printMemory(const char* when) {
    std::printf("  memory %-22s VmRSS %8.1f MB   VmHWM %8.1f MB   ru_maxrss %8.1f MB\n", when,
                procStatusKb("VmRSS") / 1024.0, procStatusKb("VmHWM") / 1024.0, maxRssKb() / 1024.0);
}

// Hashes one cell: NULL (as the dataset reads it) differs from every text.
void hashCell(std::uint64_t& h, bool isNull, std::string_view text) {
    h = (h ^ (isNull ? 0xffu : 0xfeu)) * 1099511628211ull;
    for (char c : text)
        h = (h ^ std::uint8_t(c)) * 1099511628211ull;
}

// The bare alternative: prepare, step every row and read every cell's text, nothing kept.
size_t bareRead(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    const int cols = sqlite3_column_count(st);
    size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < cols; ++c)
            if (sqlite3_column_text(st, c))
                bytes += size_t(sqlite3_column_bytes(st, c));
    sqlite3_finalize(st);
    return bytes;
}

// The same cells read the bare way, hashed as the dataset reads them.
std::uint64_t bareHash(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    const int cols = sqlite3_column_count(st);
    std::uint64_t h = 1469598103934665603ull;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < cols; ++c) {
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            const std::string_view text(t ? t : "", size_t(sqlite3_column_bytes(st, c)));
            const char* decl = sqlite3_column_decltype(st, c);
            const bool isNull = !t || readsAsNull(fieldTypeOf(decl ? decl : ""), text);
            hashCell(h, isNull, isNull ? std::string_view() : text);
        }
    sqlite3_finalize(st);
    return h;
}

std::uint64_t datasetHash(const Dataset& ds) {
    std::uint64_t h = 1469598103934665603ull;
    for (int r = 0; r < ds.RecordCount(); ++r)
        for (int c = 0; c < ds.FieldCount(); ++c) {
            const bool isNull = ds.CellIsNull(r, c);
            hashCell(h, isNull, isNull ? std::string() : ds.CellText(r, c));
        }
    return h;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const bench::CatalogueSize size = bench::catalogueSizeFrom(argc, argv);
    const int parts = size.parts, devices = size.devices;

    const std::string dir = bench::makeScratchFolder("bench-dataset");
    if (dir.empty())
        return 1;
    const std::string db = (fs::path(dir) / "baza11.db").string();

    // The catalogue is generated in a child process, so that the generator's memory does not count
    // in this process's peak.
    auto t = Clock::now();
    if (!bench::generateInChild(dir, size, "bench-dataset")) {
        std::fprintf(stderr, "bench-dataset: generating the catalogue failed\n");
        fs::remove_all(dir);
        return 1;
    }
    std::printf("catalogue: %d parts, %d devices generated in %.2f s (%.1f MB database)\n", parts, devices,
                since(t), fs::file_size(db) / 1048576.0);

    int rc = 0;
    try {
        Dataset ds("BenchDataset");
        ds.SetFileName(db);
        ds.Open("select 1"); // connect first, so that the open below measures the query alone
        ds.Close();

        printMemory("before open:");
        t = Clock::now();
        ds.Open("select * from czesci");
        const double open = since(t);
        const int rowCount = ds.RecordCount();
        std::printf("open \"select * from czesci\": %d rows, %d fields in %.3f s = %.0f rows/s\n", rowCount,
                    ds.FieldCount(), open, rowCount / open);
        printMemory("after open:");

        // Again, interleaved with bare SQLite on a connection of its own with the same cache, with
        // the file in the page cache.
        sqlite3* bare = nullptr;
        sqlite3_open_v2(db.c_str(), &bare, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_exec(bare, ("PRAGMA cache_size = -" + std::to_string(Database::CacheKiB)).c_str(), nullptr,
                     nullptr, nullptr);
        const char* const sql = "select * from czesci";
        bareRead(bare, sql);
        std::vector<double> ours, plain;
        for (int i = 0; i < 5; ++i) {
            t = Clock::now();
            ds.Open(sql);
            ours.push_back(since(t));
            t = Clock::now();
            bareRead(bare, sql);
            plain.push_back(since(t));
        }
        const bool same = datasetHash(ds) == bareHash(bare, sql);
        sqlite3_close(bare);
        std::printf("open again, median of 5: %.3f s = %.0f rows/s; bare sqlite3_step reading every cell's "
                    "text: %.3f s\n",
                    median(ours), rowCount / median(ours), median(plain));
        std::printf("ratio Dataset::Open / bare step: %.2f (goal: at most 1.5); same cells: %s\n",
                    median(ours) / median(plain), same ? "yes" : "NO");
        if (!same)
            rc = 1;
        printMemory("after 6 opens:");

        // Every row, four fields looked up by name each time, as the windows read them.
        static const char* names[] = {"CODE", "Description", "price", "photo"};
        size_t chars = 0;
        t = Clock::now();
        for (ds.First(); !ds.Eof(); ds.Next())
            for (const char* n : names)
                chars += ds.FieldByName(n).AsString().size();
        const double byName = since(t);
        const double calls = double(rowCount) * 4;
        std::printf("FieldByName + AsString, 4 fields x %d rows: %.3f s = %.0f ns a call (%zu chars)\n",
                    rowCount, byName, byName * 1e9 / calls, chars);

        // The same with the fields looked up once.
        const Field* fields[4];
        for (int i = 0; i < 4; ++i)
            fields[i] = &ds.FieldByName(names[i]);
        chars = 0;
        t = Clock::now();
        for (ds.First(); !ds.Eof(); ds.Next())
            for (const Field* f : fields)
                chars += f->AsString().size();
        const double byRef = since(t);
        std::printf("AsString on fields found once, 4 fields x %d rows: %.3f s = %.0f ns a call\n", rowCount,
                    byRef, byRef * 1e9 / calls);

        t = Clock::now();
        int walked = 0;
        for (ds.First(); !ds.Eof(); ds.Next())
            ++walked;
        std::printf("walk First..Eof with Next: %d rows in %.4f s\n", walked, since(t));

        t = Clock::now();
        ds.Close();
        std::printf("close: %.4f s\n", since(t));
        printMemory("after close:");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-dataset: %s\n", e.what());
        rc = 1;
    }
    fs::remove_all(dir);
    return rc;
}
