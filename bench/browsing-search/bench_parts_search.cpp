// bench-parts-search: generates a catalogue of 100 000 parts (database only) into a temporary folder
// and times the parts search window's search that lists every part: from the press of the search
// button to the list filled, its first row selected and the window painted. Interleaved with it, a
// bare SQLite query on a connection like the catalogue's prepares the same statement and steps the
// same rows, reading every column as text; medians of both, the ratio of the two (the window's cost
// over the bare query), the shown columns of every row checked on both sides by a hash, and the peak
// memory of the process.
//   bench-parts-search [--parts N] [--devices N] [--runs N]
#include "../support/bench_support.h"
#include "app/app.h"
#include "base/parametry.h"
#include "browsing/czesci_view.h"
#include "browsing/list_description.h"
#include "database.h"
#include "generator.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::uint64_t hashText(std::uint64_t h, std::string_view text) {
    for (char c : text)
        h = (h ^ std::uint8_t(c)) * 1099511628211ull;
    return (h ^ 0xff) * 1099511628211ull;
}

// A price as the hash takes it: whole cents, or none.
std::string cents(std::optional<double> price) {
    return price ? std::to_string(std::llround(*price * 100)) : std::string("-");
}

// The bare alternative: the same statement with every condition off, every row stepped and every
// column read as text. Returns the rows and adds the characters read to `chars`. With `hash`, the shown
// columns of every row (id, code, price, description, producer) go into it, as the list's hash takes
// them; that pass is not timed.
int bareQuery(sqlite3* db, const std::string& sql, size_t& chars, std::uint64_t* hash = nullptr) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    int rows = 0;
    const int cols = sqlite3_column_count(st);
    int shown[5] = {-1, -1, -1, -1, -1};
    const char* names[5] = {"id_czesci", "code", "price", "description", "nazwa_prod"};
    for (int c = 0; c < cols; ++c)
        for (int k = 0; k < 5; ++k)
            if (shown[k] < 0 && std::strcmp(sqlite3_column_name(st, c), names[k]) == 0)
                shown[k] = c;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int c = 0; c < cols; ++c)
            if (sqlite3_column_text(st, c))
                chars += static_cast<size_t>(sqlite3_column_bytes(st, c));
        if (hash)
            for (int k = 0; k < 5; ++k) {
                const int c = shown[k];
                if (k == 2)
                    *hash = hashText(*hash, cents(sqlite3_column_type(st, c) == SQLITE_NULL
                                                      ? std::nullopt
                                                      : std::optional<double>(sqlite3_column_double(st, c))));
                else
                    *hash = hashText(*hash, reinterpret_cast<const char*>(sqlite3_column_text(st, c))
                                                ? reinterpret_cast<const char*>(sqlite3_column_text(st, c))
                                                : "");
            }
        ++rows;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
    return rows;
}

// The same hash over the rows the window lists.
std::uint64_t listHash(const QAbstractItemModel& model) {
    std::uint64_t h = 1469598103934665603ull;
    for (int r = 0; r < model.rowCount(); ++r)
        for (int k = 0; k < 5; ++k) {
            const QString text = model.data(model.index(r, k)).toString();
            if (k == 2) {
                bool ok = false;
                const double price = text.toDouble(&ok);
                h = hashText(h, cents(ok ? std::optional<double>(price) : std::nullopt));
            } else {
                h = hashText(h, text.toStdString());
            }
        }
    return h;
}

} // namespace

int main(int argc, char** argv) {
    int parts = 100000, devices = 500, runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--parts") == 0)
            parts = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--devices") == 0)
            devices = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
    }

    const std::string dir = bench::makeScratchFolder("bench-parts-search");
    if (dir.empty())
        return 1;
    auto t = Clock::now();
    if (!bench::generateInChild(dir, {parts, devices}, "bench-parts-search")) {
        std::fprintf(stderr, "bench-parts-search: generating the catalogue failed\n");
        fs::remove_all(dir);
        return 1;
    }
    std::printf("catalogue: %d parts, %d devices generated in %.2f s\n", parts, devices, since(t));

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    KvApplication app(argc, argv);
    int rc = 0;
    try {
        InitParametry();
        KATALOGPROGRAMU = QDir::toNativeSeparators(QString::fromStdString(dir)) + QDir::separator();
        BAZA_KAT = KATALOGPROGRAMU;

        czesci_view = new Tczesci_view;
        czesci_view->resize(719, 482);
        auto* list = czesci_view->findChild<QTableView*>(QStringLiteral("ListView1"));
        auto* search = czesci_view->findChild<QPushButton*>(QStringLiteral("Button1"));
        if (!list || !search)
            throw std::runtime_error("the window lacks ListView1 or Button1");
        // The first showing searches too; it warms the file cache for both contestants.
        czesci_view->show();
        QCoreApplication::processEvents();

        // The bare side on a connection as the catalogue's own: one thread, the same page cache.
        const std::string file = dir + "/baza11.db";
        Database bareDb(file, true);
        sqlite3* db = bareDb.handle();
        const std::string sql = ListDescription::partsSearch({}).statement();

        // Interleaved: window, bare, window, bare ...; medians.
        std::vector<double> windowTimes, bareTimes;
        int listed = 0, bareRows = 0;
        size_t chars = 0;
        for (int r = 0; r < runs; ++r) {
            t = Clock::now();
            search->click();
            QCoreApplication::processEvents(); // the window repaints the new list
            windowTimes.push_back(since(t));
            listed = list->model()->rowCount();
            const QModelIndexList selected = list->selectionModel()->selectedRows();
            if (selected.size() != 1 || selected[0].row() != 0 || czesci_view->RirCode().isEmpty())
                throw std::runtime_error("the first row is not selected after the search");

            t = Clock::now();
            bareRows = bareQuery(db, sql, chars);
            bareTimes.push_back(since(t));
        }
        std::uint64_t bareHash = 1469598103934665603ull;
        size_t unused = 0;
        bareQuery(db, sql, unused, &bareHash);
        const bool same = listHash(*list->model()) == bareHash;
        if (listed != parts || bareRows != parts || !same)
            throw std::runtime_error("listed " + std::to_string(listed) + " rows, the query stepped " +
                                     std::to_string(bareRows) + ", the catalogue has " +
                                     std::to_string(parts) +
                                     (same ? "" : "; the listed rows differ from the query's"));

        const double window = median(windowTimes), bare = median(bareTimes);
        std::printf("parts search, every part (interleaved, medians of %d):\n", runs);
        std::printf("  window: search button to %d rows listed, first row selected, painted: %.3f s\n",
                    listed, window);
        std::printf("  bare SQLite: prepare and step the same statement, every column as text: %.3f s "
                    "(%zu characters a run)\n",
                    bare, chars / static_cast<size_t>(runs));
        std::printf("  same rows on both sides (hash of id, code, price, description, producer): yes\n");
        std::printf("  ratio window / bare query: %.2f; %.2f us a part; goal: ratio at most 1.5\n",
                    window / bare, window * 1e6 / std::max(1, listed));
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("  peak memory of the process: %.1f MiB\n", usage.ru_maxrss / 1024.0);
        std::fflush(stdout);
        delete czesci_view;
        czesci_view = nullptr;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-parts-search: %s\n", e.what());
        rc = 1;
    }
    fs::remove_all(dir);
    return rc;
}
