// bench-dataset: generates a catalogue of 100 000 parts (database only) into a temporary folder,
// opens "select * from czesci" into a Dataset and reports rows per second, the memory the rows take,
// and the cost of reading every row's fields by name.
//   bench-dataset [--parts N] [--devices N]
#include "../support/bench_support.h"
#include "dataset.h"
#include "generator.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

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

} // namespace

int main(int argc, char** argv) {
    const bench::CatalogueSize size = bench::catalogueSizeFrom(argc, argv);
    const int parts = size.parts, devices = size.devices;

    char pattern[] = "/tmp/bench-dataset-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("bench-dataset: mkdtemp");
        return 1;
    }
    const std::string dir = pattern;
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

        // Again, with the file in the page cache and the first result released.
        double best = open;
        for (int i = 0; i < 3; ++i) {
            t = Clock::now();
            ds.Open("select * from czesci");
            best = std::min(best, since(t));
        }
        std::printf("open again (best of 3): %.3f s = %.0f rows/s\n", best, rowCount / best);
        printMemory("after 4 opens:");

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
