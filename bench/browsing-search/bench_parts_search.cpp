// bench-parts-search: generates a catalogue of 100 000 parts (database only) into a temporary folder
// and times the parts search window's search that lists every part: from the press of the search
// button to the list filled, its first row selected and the window painted. In the same run a bare
// SQLite query prepares the same statement and steps the same rows, reading every column as text;
// the ratio of the two is the window's cost over the bare query.
//   bench-parts-search [--parts N] [--devices N] [--runs N]
#include "../support/bench_support.h"
#include "app/app.h"
#include "base/parametry.h"
#include "browsing/czesci_view.h"
#include "browsing/list_description.h"
#include "generator.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// The bare alternative: the same statement with every condition off, every row stepped and every
// column read as text. Returns the rows and adds the characters read to `chars`.
int bareQuery(sqlite3* db, const std::string& sql, size_t& chars) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    int rows = 0;
    const int cols = sqlite3_column_count(st);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int c = 0; c < cols; ++c)
            if (sqlite3_column_text(st, c))
                chars += static_cast<size_t>(sqlite3_column_bytes(st, c));
        ++rows;
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
    return rows;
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

        sqlite3* db = nullptr;
        const std::string file = dir + "/baza11.db";
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + file);
        const std::string sql = ListDescription::partsSearch({}).statement();

        double windowBest = 1e9, bareBest = 1e9;
        int listed = 0, bareRows = 0;
        size_t chars = 0;
        for (int r = 0; r < runs; ++r) {
            t = Clock::now();
            search->click();
            QCoreApplication::processEvents(); // the window repaints the new list
            const double window = since(t);
            listed = list->model()->rowCount();
            const QModelIndexList selected = list->selectionModel()->selectedRows();
            if (selected.size() != 1 || selected[0].row() != 0 || czesci_view->RirCode().isEmpty())
                throw std::runtime_error("the first row is not selected after the search");
            windowBest = std::min(windowBest, window);

            t = Clock::now();
            bareRows = bareQuery(db, sql, chars);
            bareBest = std::min(bareBest, since(t));
        }
        sqlite3_close(db);
        if (listed != parts || bareRows != parts)
            throw std::runtime_error("listed " + std::to_string(listed) + " rows, the query stepped " +
                                     std::to_string(bareRows) + ", the catalogue has " +
                                     std::to_string(parts));

        std::printf("parts search, every part (best of %d):\n", runs);
        std::printf("  window: search button to %d rows listed, first row selected, painted: %.3f s\n",
                    listed, windowBest);
        std::printf("  bare SQLite: prepare and step the same statement, every column as text: %.3f s "
                    "(%zu characters a run)\n",
                    bareBest, chars / static_cast<size_t>(runs));
        std::printf("  ratio window / bare query: %.2f\n", windowBest / bareBest);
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
