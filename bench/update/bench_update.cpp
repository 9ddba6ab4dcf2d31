// bench-update: the catalogue update's table merge of a large package against the best set-based
// SQLite merge of the same data (ATTACH, UPDATE ... FROM of the newer rows sparing the price, INSERT
// ... SELECT of the new keys, DELETE of the -1 keys, one transaction).
//
// The catalogue's czesci holds 500 000 rows; the package's czesci 500 000 rows: one third new, one
// third newer, one third older or equal, among them 3 000 deletes. Each variant runs in a process of
// its own on fresh copies of the two files, so that its peak memory is its own; the variants take
// turns. Both must leave the same table. The package lists its rows as a dump of the manufacturer's
// table does (the catalogue's rows in their order, the new ones after them); `--shuffled` puts them
// in a random order. `--rows N` sets both tables' size (the deletes stay 3 000, fewer when N is small).
#include "database.h"
#include "progfolder.h"
#include "update/table_merge.h"
#include "update_package.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int DefaultRows = 500000;
constexpr int Deletes = 3000;
constexpr int Rounds = 3;

update::MergeOptions mergeOptions;

void runMerge(const fs::path& dir) {
    // As the update pass opens them.
    Database catalogue((dir / "baza11.db").string(), true);
    Database package((dir / "package.db").string(), true);
    update::MergeOptions options = mergeOptions;
    options.pleaseWait = "Please wait";
    std::vector<std::string> log;
    if (update::MergeCatalogue(catalogue, package, options, [&log](const std::string& l) {
            log.push_back(l);
        }) != update::MergeEnd::Finished)
        throw std::runtime_error("the merge did not finish");
}

void runSetBased(const fs::path& dir) {
    Database db((dir / "baza11.db").string());
    db.exec("ATTACH DATABASE " + std::string("'") + (dir / "package.db").string() + "' AS pk");
    const std::vector<std::string> cols = db.columns("czesci");
    std::string list, sets, values;
    for (const std::string& c : cols) {
        const std::string q = quoteIdentifier(c);
        list += (list.empty() ? "" : ",") + q;
        values += (values.empty() ? "n." : ",n.") + q;
        if (c != "price")
            sets += (sets.empty() ? "" : ",") + q + "=n." + q;
    }
    Transaction tx(db);
    db.exec("UPDATE main.czesci SET " + sets +
            " FROM pk.czesci AS n WHERE main.czesci.klucz = n.klucz AND n.wer > ifnull(main.czesci.wer, 0)");
    db.exec("INSERT INTO main.czesci (" + list + ") SELECT " + values +
            " FROM pk.czesci AS n WHERE NOT EXISTS (SELECT 1 FROM main.czesci AS c WHERE c.klucz = n.klucz)");
    db.exec("DELETE FROM main.czesci WHERE klucz IN (SELECT klucz FROM pk.czesci WHERE wer = -1)");
    tx.commit();
}

// The table's rows in key order, hashed, and their number.
std::string fingerprint(const fs::path& dir) {
    Database db((dir / "baza11.db").string());
    std::string expr;
    for (const std::string& c : db.columns("czesci"))
        expr += (expr.empty() ? "" : "||'|'||") + std::string("quote(") + quoteIdentifier(c) + ")";
    Statement st(db, "select " + expr + " from czesci order by klucz");
    std::uint64_t h = 1469598103934665603ull;
    long rows = 0;
    while (st.step()) {
        for (char c : st.columnTextView(0))
            h = (h ^ std::uint8_t(c)) * 1099511628211ull;
        h = (h ^ '\n') * 1099511628211ull;
        ++rows;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%ld rows, %016llx", rows, static_cast<unsigned long long>(h));
    return buf;
}

// One variant in a child process: its time and its peak resident memory in MiB.
struct Result {
    double seconds = 0;
    double peakMiB = 0;
};

Result runChild(const std::string& variant, const fs::path& dir) {
    const std::string self = progfolder::executablePath();
    std::vector<std::string> args = {self,
                                     "--variant",
                                     variant,
                                     dir.string(),
                                     "--batch-rows",
                                     std::to_string(mergeOptions.batchRows),
                                     "--batch-ms",
                                     std::to_string(mergeOptions.batchMilliseconds),
                                     "--run-mib",
                                     std::to_string(mergeOptions.runBytes >> 20),
                                     "--longest-batch-ms",
                                     std::to_string(mergeOptions.longestBatchMilliseconds)};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const fs::path out = dir / "result.txt";
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + self);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("variant " + variant + " failed");
    Result r;
    FILE* f = std::fopen(out.string().c_str(), "r");
    if (!f || std::fscanf(f, "%lf %lf", &r.seconds, &r.peakMiB) != 2)
        throw std::runtime_error("no result from variant " + variant);
    std::fclose(f);
    return r;
}

// "--batch-rows N", "--batch-ms N", "--run-mib N", "--longest-batch-ms N": the merge's options, for
// trying other sizes.
void readMergeOptions(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--batch-rows") == 0)
            mergeOptions.batchRows = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--batch-ms") == 0)
            mergeOptions.batchMilliseconds = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--run-mib") == 0)
            mergeOptions.runBytes = size_t(std::atoi(argv[i + 1])) << 20;
        else if (std::strcmp(argv[i], "--longest-batch-ms") == 0)
            mergeOptions.longestBatchMilliseconds = std::atoi(argv[i + 1]);
    }
}

int childMain(const std::string& variant, const fs::path& dir) {
    try {
        const auto t0 = std::chrono::steady_clock::now();
        if (variant == "merge")
            runMerge(dir);
        else
            runSetBased(dir);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        FILE* f = std::fopen((dir / "result.txt").string().c_str(), "w");
        std::fprintf(f, "%.6f %.1f\n", s, double(usage.ru_maxrss) / 1024.0);
        std::fclose(f);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-update (%s): %s\n", variant.c_str(), e.what());
        return 1;
    }
}

void freshCopy(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::create_directories(to);
    for (const char* f : {"baza11.db", "package.db"})
        fs::copy_file(from / f, to / f);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    readMergeOptions(argc, argv);
    if (argc >= 4 && std::strcmp(argv[1], "--variant") == 0)
        return childMain(argv[2], argv[3]);
    // --shuffled: the package rows in a random order instead of the manufacturer's table order.
    bool shuffled = false;
    bool keep = false; // --keep: the generated files stay, for profiling one variant alone
    int rows = DefaultRows;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--shuffled") == 0)
            shuffled = true;
        else if (std::strcmp(argv[i], "--rows") == 0 && i + 1 < argc)
            rows = std::max(1000, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--keep") == 0)
            keep = true;
    }
    const int deletes = std::min(Deletes, rows / 10);

    const fs::path root =
        fs::temp_directory_path() / ("bench-update-" + std::to_string(std::random_device()()));
    const fs::path templ = root / "template";
    int status = 0;
    try {
        std::printf("generating a catalogue table and a package table of %d rows each (%d deletes), package "
                    "rows in %s ...\n",
                    rows, deletes, shuffled ? "random order" : "catalogue order");
        demo::writeLargeDatabases(templ.string(), (templ / "package.db").string(), {rows, deletes, shuffled});

        std::vector<double> mergeTimes, setTimes;
        double mergePeak = 0, setPeak = 0;
        std::string printMerge, printSet;
        for (int r = 0; r < Rounds; ++r) {
            const fs::path work = root / "work";
            freshCopy(templ, work);
            const Result m = runChild("merge", work);
            mergeTimes.push_back(m.seconds);
            mergePeak = std::max(mergePeak, m.peakMiB);
            printMerge = fingerprint(work);

            freshCopy(templ, work);
            const Result s = runChild("set", work);
            setTimes.push_back(s.seconds);
            setPeak = std::max(setPeak, s.peakMiB);
            printSet = fingerprint(work);
        }
        const double merge = median(mergeTimes);
        const double set = median(setTimes);
        std::printf("medians of %d interleaved rounds, each variant in a process of its own\n", Rounds);
        std::printf(
            "table merge (hash index, package keys looked up first, rows fetched and applied in row-id order "
            "in runs of up to %zu MiB, batches of %d ms, up to %d ms while no one waits): %8.3f s = %.2f us "
            "a "
            "row, peak memory %6.1f MiB\n",
            std::min<size_t>(mergeOptions.runBytes >> 20, 1), mergeOptions.batchMilliseconds,
            mergeOptions.longestBatchMilliseconds, merge, merge * 1e6 / rows, mergePeak);
        std::printf(
            "set-based SQL (ATTACH, UPDATE ... FROM, INSERT ... SELECT, DELETE, one transaction): %8.3f s, "
            "peak memory %6.1f MiB\n",
            set, setPeak);
        std::printf("ratio (%s): %.2f (goal: at most 1.5); peak memory goal: under 300 MiB\n",
                    shuffled ? "package in random order" : "package in catalogue order", merge / set);
        std::printf("same table: %s (%s)\n", printMerge == printSet ? "yes" : "NO", printMerge.c_str());
        if (printMerge != printSet) {
            std::printf("  set-based: %s\n", printSet.c_str());
            status = 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-update: %s\n", e.what());
        status = 1;
    }
    std::error_code ec;
    if (keep)
        std::printf("generated files kept in %s\n", templ.string().c_str());
    else
        fs::remove_all(root, ec);
    return status;
}
