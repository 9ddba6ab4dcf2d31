// bench-rir: the carry-over as the user runs it, the built rir.exe started from a program folder of
// its own with its console going to a file, against the best plain SQLite copy of the same data: one
// process that ATTACHes "baza.db" to "baza11.db" and runs INSERT OR IGNORE ... SELECT for the two order
// tables and UPDATE ... FROM for the prices. The plain copy runs twice: with a commit per table, the
// commits rir makes (a failure in one table keeps the tables before it), and in one transaction.
//
// "baza.db" holds N order lines (--lines, 100 000 by default) in N/5 orders and N priced parts;
// "baza11.db" the same parts with other prices and no orders. Every run takes fresh copies of the two
// files; the sides take turns (--rounds, 5 by default), each a process of its own whose wall time, CPU
// time and peak memory are measured. All sides must leave the same rows (a hash of every value of the
// three tables, with its storage class), and rir must write its console line for every row.
#include "database.h"
#include "schema.h"

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int LinesPerOrder = 5;

struct Size {
    int lines = 100000;
    int orders() const { return std::max(1, lines / LinesPerOrder); }
    int parts() const { return lines; }
    // Rows that rir reads and writes a console line for.
    long long rows() const { return static_cast<long long>(orders()) + lines + parts(); }
};

void generate(const fs::path& dir, const Size& size) {
    Database old((dir / "baza.db").string());
    demo::createSchema(old);
    Database cur((dir / "baza11.db").string());
    demo::createSchema(cur);
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> partOf(1, size.parts());
    std::uniform_int_distribution<int> qty(1, 9);

    Transaction to(old), tc(cur);
    Statement part(old,
                   "INSERT INTO czesci(id_czesci, code, scode, description, price, id_producenci, tech_data,"
                   " remarks, photo, klucz, wer) VALUES (?1, ?2, '', ?3, ?4, ?5, ?6, ?7, ?8, ?9, 1)");
    Statement partNew(
        cur, "INSERT INTO czesci(id_czesci, code, scode, description, price, id_producenci, tech_data,"
             " remarks, photo, klucz, wer) VALUES (?1, ?2, '', ?3, ?4, ?5, ?6, ?7, ?8, ?9, 2)");
    for (int i = 1; i <= size.parts(); ++i) {
        const std::string code = "VT-" + std::to_string(100000 + i);
        SqlParams p = {SqlValue::integer(i),
                       SqlValue::text(code),
                       SqlValue::text("Część zamienna nr " + std::to_string(i)),
                       SqlValue::real(1.0 + (i % 5000) / 100.0),
                       SqlValue::integer(i % 40 + 1),
                       SqlValue::text("Wymiary 10x20x" + std::to_string(i % 97)),
                       SqlValue::text(""),
                       SqlValue::text(code + ".jpg"),
                       SqlValue::text("K" + std::to_string(i))};
        part.run(p);
        p[3] = SqlValue::real(0.5 + (i % 300) / 10.0);
        partNew.run(p);
    }
    Statement order(
        old, "INSERT INTO zamowienie(oid, id_zamowienie, data, ilosc, wartosc, stan, cid_zamowienia, uwagi)"
             " VALUES (?1, ?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    Statement line(old, "INSERT INTO zamowienie_e(id_zamowienie, poz, code, cena, ilosc, wartosc, nazwa)"
                        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    for (int o = 1; o <= size.orders(); ++o) {
        int total = 0;
        double value = 0;
        for (int k = 1; k <= LinesPerOrder; ++k) {
            const int id = partOf(rng);
            const int q = qty(rng);
            const double price = 1.0 + (id % 5000) / 100.0;
            total += q;
            value += q * price;
            line.run({SqlValue::integer(o), SqlValue::integer(k),
                      SqlValue::text("VT-" + std::to_string(100000 + id)), SqlValue::real(price),
                      SqlValue::integer(q), SqlValue::real(q * price),
                      SqlValue::text("Część zamienna nr " + std::to_string(id))});
        }
        order.run({SqlValue::integer(o),
                   SqlValue::text("2024-" + std::to_string(10 + o % 3) + "-1" + std::to_string(o % 10)),
                   SqlValue::integer(total), SqlValue::real(value),
                   SqlValue::integer(o == size.orders() ? 0 : 2), SqlValue::text(std::to_string(o)),
                   o % 7 ? SqlValue::null() : SqlValue::text("pilne")});
    }
    to.commit();
    tc.commit();
}

void freshCopy(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::create_directories(to);
    for (const char* f : {"baza.db", "baza11.db"})
        fs::copy_file(from / f, to / f);
}

std::string columnList(Database& db, const std::string& table) {
    std::string list;
    for (const std::string& c : db.columns(table))
        list += "," + quoteIdentifier(c);
    return list;
}

// The plain side, run in a process of its own in the working folder: each statement a transaction of
// its own (a commit per table, as rir makes them), or all three in one transaction.
void runSetBased(bool oneTransaction) {
    Database db("baza11.db");
    db.exec("ATTACH DATABASE 'baza.db' AS old");
    std::optional<Transaction> tx;
    if (oneTransaction)
        tx.emplace(db);
    for (const char* t : {"zamowienie", "zamowienie_e"}) {
        const std::string cols = columnList(db, t);
        db.exec(std::string("INSERT OR IGNORE INTO main.") + t + "(oid" + cols + ") SELECT oid" + cols +
                " FROM old." + t);
    }
    db.exec("UPDATE main.czesci SET price = o.price FROM old.czesci AS o"
            " WHERE o.price > 0 AND main.czesci.id_czesci = o.id_czesci");
    if (tx)
        tx->commit();
    db.exec("DETACH DATABASE old");
}

// FNV-1a over every value of the carried tables in row-id order, each with its storage class.
std::uint64_t rowsHash(const fs::path& file) {
    Database db(file.string());
    std::uint64_t h = 1469598103934665603ULL;
    auto mix = [&h](const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ b[i]) * 1099511628211ULL;
    };
    for (const char* t : {"zamowienie", "zamowienie_e", "czesci"}) {
        Statement st(db, std::string("SELECT oid, * FROM ") + t + " ORDER BY oid");
        sqlite3_stmt* s = st.handle();
        while (st.step()) {
            for (int c = 0; c < st.columnCount(); ++c) {
                const int kind = sqlite3_column_type(s, c);
                mix(&kind, sizeof kind);
                if (kind == SQLITE_INTEGER) {
                    const sqlite3_int64 v = sqlite3_column_int64(s, c);
                    mix(&v, sizeof v);
                } else if (kind == SQLITE_FLOAT) {
                    const double v = sqlite3_column_double(s, c);
                    mix(&v, sizeof v);
                } else if (kind != SQLITE_NULL) {
                    const void* v = sqlite3_column_blob(s, c);
                    mix(v, static_cast<size_t>(sqlite3_column_bytes(s, c)));
                }
            }
        }
    }
    return h;
}

struct Run {
    double seconds = 0;
    double cpuSeconds = 0; // user and system
    double peakMiB = 0;
    int status = -1;
};

// Starts `argv` in `dir` with its standard output and error going to `console`; waits for it.
Run runProcess(const std::vector<std::string>& args, const fs::path& dir, const fs::path& console) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::fflush(nullptr); // nothing buffered here is written twice by the child
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        FILE* out = std::freopen(console.c_str(), "w", stdout);
        if (!out || chdir(dir.c_str()) != 0 || dup2(fileno(stdout), STDERR_FILENO) < 0)
            _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Run r;
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child)
        return r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    r.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

long long countLines(const fs::path& file, bool& sawException) {
    std::ifstream in(file, std::ios::binary);
    std::string line;
    long long n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (line.rfind("exception at ", 0) == 0)
            sawException = true;
    }
    return n;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int argValue(int argc, char** argv, const char* name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    return fallback;
}

// One side of the comparison: its runs and what they left.
struct Side {
    explicit Side(const char* n) : name(n) {}
    const char* name;
    std::vector<double> seconds, cpu, peak;
    std::uint64_t hash = 0;

    void add(const Run& r, std::uint64_t rows) {
        seconds.push_back(r.seconds);
        cpu.push_back(r.cpuSeconds);
        peak.push_back(r.peakMiB);
        hash = rows;
    }
    void print(double perRow) const {
        const double s = median(seconds);
        std::printf("%-58s %8.3f s  %6.2f us/row  cpu %6.3f s  peak %6.1f MiB\n", name, s, s * perRow,
                    median(cpu), *std::max_element(peak.begin(), peak.end()));
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && (std::strcmp(argv[1], "--plain") == 0 || std::strcmp(argv[1], "--plain-one") == 0)) {
        try {
            fs::current_path(argv[2]);
            runSetBased(std::strcmp(argv[1], "--plain-one") == 0);
            return 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "bench-rir (plain side): %s\n", e.what());
            return 1;
        }
    }
    Size size;
    size.lines = argValue(argc, argv, "--lines", 100000);
    const int rounds = std::max(1, argValue(argc, argv, "--rounds", 5));
    const fs::path root = fs::temp_directory_path() / ("bench-rir-" + std::to_string(std::random_device()()));
    const fs::path templ = root / "template";
    const fs::path prog = root / "prog";
    const fs::path work = root / "work";
    const fs::path console = root / "console.txt";
    int status = 0;
    try {
        fs::create_directories(templ);
        fs::create_directories(prog);
        // rir.exe from a program folder of its own, beside a stand-in catalogue that it starts at the end.
        fs::copy_file(RIR_EXE, prog / "rir.exe");
        std::ofstream(prog / "katalogvortel.exe") << "#!/bin/sh\nexit 0\n";
        fs::permissions(prog / "katalogvortel.exe", fs::perms::owner_all);
        const std::string self = fs::read_symlink("/proc/self/exe").string();

        std::printf("generating %d orders, %d lines, %d parts ...\n", size.orders(), size.lines,
                    size.parts());
        generate(templ, size);

        Side carry{"rir.exe, console to a file (a commit per table)"};
        Side perTable{"plain SQL, a commit per table"};
        Side oneTx{"plain SQL, one transaction"};
        bool same = true, consoleComplete = true;
        // The sides take turns, so that all meet the same load of the machine.
        for (int r = 0; r < rounds; ++r) {
            freshCopy(templ, work);
            const Run run = runProcess({(prog / "rir.exe").string()}, work, console);
            bool sawException = false;
            const long long lines = countLines(console, sawException);
            // Four headings, the prices' heading and a line for every row.
            if (run.status != 0 || sawException || lines != size.rows() + 5) {
                consoleComplete = false;
                std::printf("rir: status %d, %lld console lines (expected %lld)%s\n", run.status, lines,
                            size.rows() + 5, sawException ? ", with an exception report" : "");
            }
            carry.add(run, rowsHash(work / "baza11.db"));
            for (Side* plain : {&perTable, &oneTx}) {
                freshCopy(templ, work);
                const Run p = runProcess({self, plain == &oneTx ? "--plain-one" : "--plain", work.string()},
                                         work, root / "plain.txt");
                if (p.status != 0)
                    throw std::runtime_error("the plain side failed");
                plain->add(p, rowsHash(work / "baza11.db"));
                same = same && plain->hash == carry.hash;
            }
        }
        const double perRow = 1e6 / static_cast<double>(size.rows());
        std::printf("%d lines, %d orders, %d prices (%lld rows); medians of %d interleaved rounds\n",
                    size.lines, size.orders(), size.parts(), size.rows(), rounds);
        std::printf(
            "plain SQL: ATTACH \"baza.db\"; INSERT OR IGNORE ... SELECT (orders, lines), UPDATE ... FROM\n");
        for (const Side* side : {&carry, &perTable, &oneTx})
            side->print(perRow);
        std::printf(
            "ratio to plain with a commit per table: %.2f; to plain in one transaction: %.2f (goal: at most "
            "1.5)\n",
            median(carry.seconds) / median(perTable.seconds), median(carry.seconds) / median(oneTx.seconds));
        std::printf("same rows (hash %016llx): %s; console complete: %s\n",
                    static_cast<unsigned long long>(carry.hash), same ? "yes" : "NO",
                    consoleComplete ? "yes" : "NO");
        if (!same || !consoleComplete)
            status = 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-rir: %s\n", e.what());
        status = 1;
    }
    std::error_code ec;
    if (!std::getenv("BENCH_RIR_KEEP"))
        fs::remove_all(root, ec);
    else
        std::printf("files kept in %s\n", root.string().c_str());
    return status;
}
