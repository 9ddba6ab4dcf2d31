// bench-part-card: generates a catalogue of 100 000 parts (database only) into a temporary folder and
// times opening the part card as the parts search does after listing every part: the part's code and
// the list of the whole search handed over by name, the card shown and painted. In the same run, runs
// interleaved with the card's, a bare SQLite query prepares the card's part statement for the same
// code and steps its row, reading every column as text; both must give the same part. The ratio of
// the two is the card's cost over the bare query, which should not grow with the list. The first step
// to the next part (which reads the list) and a later step are timed too.
//   bench-part-card [--parts N] [--devices N] [--runs N]
#include "../support/bench_measure.h"
#include "../support/bench_support.h"
#include "app/app.h"
#include "base/parametry.h"
#include "base/window_calls.h"
#include "browsing/czesc_e.h"
#include "browsing/list_description.h"
#include "browsing/part_card.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>

#include <sqlite3.h>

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

// The bare alternative: the card's part statement for `code`, its row stepped and every column read
// as text. Returns the row's description ("" when there is no row).
std::string bareQuery(sqlite3* db, const std::string& code) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, part_card::PartStatement, -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    sqlite3_bind_text(st, 1, code.c_str(), -1, SQLITE_TRANSIENT);
    std::string description;
    const int cols = sqlite3_column_count(st);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int c = 0; c < cols; ++c) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            if (text && std::strcmp(sqlite3_column_name(st, c), "description") == 0 && description.empty())
                description = text;
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
    return description;
}

// A part code `n` rows into the search's list (ordered by code).
std::string codeAt(sqlite3* db, int n) {
    sqlite3_stmt* st = nullptr;
    const std::string sql = "select code from czesci order by code limit 1 offset " + std::to_string(n);
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK || sqlite3_step(st) != SQLITE_ROW)
        throw std::runtime_error("no part at row " + std::to_string(n));
    std::string code = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return code;
}

} // namespace

int main(int argc, char** argv) {
    const bench::CatalogueSize size = bench::catalogueSizeFrom(argc, argv);
    int runs = 7;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));

    const std::string dir = bench::makeScratchFolder("bench-part-card");
    if (dir.empty())
        return 1;
    auto t = Clock::now();
    if (!bench::generateInChild(dir, size, "bench-part-card")) {
        std::fprintf(stderr, "bench-part-card: generating the catalogue failed\n");
        fs::remove_all(dir);
        return 1;
    }
    std::printf("catalogue: %d parts, %d devices generated in %.2f s\n", size.parts, size.devices, since(t));

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    KvApplication app(argc, argv);
    int rc = 0;
    try {
        InitParametry();
        KATALOGPROGRAMU = QDir::toNativeSeparators(QString::fromStdString(dir)) + QDir::separator();
        BAZA_KAT = KATALOGPROGRAMU;
        // The database-only catalogue has no pictures: the card shows "no photo.jpg".
        QDir(KATALOGPROGRAMU).mkpath(QStringLiteral("graf"));
        QImage noPhoto(320, 240, QImage::Format_RGB32);
        noPhoto.fill(Qt::gray);
        if (!noPhoto.save(KATALOGPROGRAMU + QStringLiteral("graf/no photo.jpg"), "JPG"))
            throw std::runtime_error("cannot write graf/no photo.jpg");

        czesc_e = new Tczesc_e;
        auto* code = czesc_e->findChild<QLineEdit*>(QStringLiteral("DBEdit2"));
        auto* description = czesc_e->findChild<QLineEdit*>(QStringLiteral("DBEdit1"));
        auto* next = czesc_e->findChild<QPushButton*>(QStringLiteral("Button4"));
        if (!code || !description || !next)
            throw std::runtime_error("the card lacks DBEdit2, DBEdit1 or Button4");

        sqlite3* db = nullptr;
        const std::string file = dir + "/baza11.db";
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + file);
        // The whole search result, as the parts search hands it over with every box empty.
        const QString list = ListDescription::partsSearch({}).encode();
        const std::string partCode = codeAt(db, size.parts / 2);

        double cardBest = 1e9, bareBest = 1e9;
        for (int r = 0; r < runs; ++r) {
            czesc_e->hide();
            t = Clock::now();
            calls::OpenPartCard(QString::fromStdString(partCode), list);
            QCoreApplication::processEvents(); // the card paints the part
            cardBest = std::min(cardBest, since(t));
            if (code->text().toStdString() != partCode)
                throw std::runtime_error("the card shows " + code->text().toStdString() + ", not " +
                                         partCode);

            t = Clock::now();
            const std::string bare = bareQuery(db, partCode);
            bareBest = std::min(bareBest, since(t));
            if (bare != description->text().toStdString())
                throw std::runtime_error("the card and the bare query show different parts");
        }

        // Stepping: the first step reads the list of every part, a later one does not.
        t = Clock::now();
        next->click();
        QCoreApplication::processEvents();
        const double firstStep = since(t);
        t = Clock::now();
        next->click();
        QCoreApplication::processEvents();
        const double laterStep = since(t);
        const std::string stepped = code->text().toStdString();
        sqlite3_close(db);

        std::printf("part card opened on part %s from the list of every part (%d rows), best of %d:\n",
                    partCode.c_str(), size.parts, runs);
        std::printf("  card: handed over by name, shown and painted: %.4f s\n", cardBest);
        std::printf("  bare SQLite: the card's part statement for the code, every column as text: %.4f s\n",
                    bareBest);
        std::printf("  ratio card / bare query: %.2f (card minus bare query: %.4f s)\n", cardBest / bareBest,
                    cardBest - bareBest);
        std::printf("  first step (reads the list): %.3f s; a later step: %.4f s (now on %s)\n", firstStep,
                    laterStep, stepped.c_str());
        std::printf("  peak memory: %.1f MiB\n", bench::peakMiB());
        std::fflush(stdout);
        delete czesc_e;
        czesc_e = nullptr;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-part-card: %s\n", e.what());
        rc = 1;
    }
    fs::remove_all(dir);
    return rc;
}
