// bench-orders: an open order of N lines (2 000 by default) in a fresh program folder, driven
// through the order window offscreen as a user drives it:
//   delete  "Delete" on a line in the middle: the delete, the totals, the renumbering of the rest and
//           the reload of the grid;
//   load    "Load from archives" with an archived order of N lines: the archive window's Load, the
//           inserts, the totals, the renumbering and the reload;
// each against bare SQLite doing the same work in one transaction with set-based statements (one
// delete or one insert ... select, one totals update, one window-function renumbering), in the same
// run on the same database. Also the store's own statements without the window.
//   bench-orders [--lines N] [--rounds R] [--old]
// --old also times the renumbering as one autocommitted update per line (the earlier way).
#include "../support/bench_measure.h"
#include "app/app.h"
#include "base/parametry.h"
#include "database.h"
#include "orders/dod_form.h"
#include "orders/farch_zam.h"
#include "orders/order_store.h"
#include "schema.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kOpenOrder = 1000000; // the open order's id; the archived order is 0

double seconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void run(Database& db, const std::string& sql, const SqlParams& params = {}) {
    Statement st(db, sql);
    st.run(params);
}

std::string scalar(Database& db, const std::string& sql, const SqlParams& params = {}) {
    Statement st(db, sql);
    st.bindAll(params);
    return st.step() ? st.columnText(0) : std::string();
}

// Lines 1..n of an order, priced and named as real lines are.
void fillOrder(Database& db, int order, int lines) {
    Transaction t(db);
    Statement insert(db, "insert into zamowienie_e (id_zamowienie, poz, code, cena, ilosc, wartosc, nazwa) "
                         "values (?, ?, ?, ?, ?, ?, ?)");
    for (int i = 1; i <= lines; ++i) {
        const double price = 1.25 * (i % 97 + 1);
        const int quantity = i % 5 + 1;
        char code[16];
        std::snprintf(code, sizeof code, "%04d.%03d", 1000 + i % 9000, i % 1000);
        insert.run({SqlValue::integer(order), SqlValue::integer(i), SqlValue::text(code),
                    SqlValue::real(price), SqlValue::integer(quantity), SqlValue::real(price * quantity),
                    SqlValue::text("Spare part number " + std::to_string(i))});
    }
    t.commit();
}

// Bare SQLite: totals and the renumbering 1..n (by poz, then row id) as two set-based statements.
void setBasedTotalsAndRenumber(Database& db, int order) {
    run(db,
        "update zamowienie set ilosc=(select sum(ilosc) from zamowienie_e where id_zamowienie=?1), "
        "wartosc=(select sum(cena*ilosc) from zamowienie_e where id_zamowienie=?1) where id_zamowienie=?1",
        {SqlValue::integer(order)});
    run(db,
        "update zamowienie_e set poz=r.n from (select oid as line, row_number() over (order by poz, oid) as "
        "n "
        "from zamowienie_e where id_zamowienie=?1) as r where zamowienie_e.oid=r.line and poz<>r.n",
        {SqlValue::integer(order)});
}

// The open order back to lines 1..n with totals, for the next round.
void resetOpenOrder(Database& db, int lines) {
    run(db, "delete from zamowienie_e where id_zamowienie=?", {SqlValue::integer(kOpenOrder)});
    fillOrder(db, kOpenOrder, lines);
    Transaction t(db);
    setBasedTotalsAndRenumber(db, kOpenOrder);
    t.commit();
}

// The open order as it stands: its lines in order and its totals.
std::uint64_t openOrderHash(Database& db) {
    const SqlParams order{SqlValue::integer(kOpenOrder)};
    return bench::hashRows(db,
                           "select poz, code, cena, ilosc, wartosc, nazwa from zamowienie_e where "
                           "id_zamowienie=? order by poz, oid",
                           order) ^
           bench::hashRows(db, "select ilosc, wartosc from zamowienie where id_zamowienie=?", order) * 31;
}

// Every side of a round must leave the same order; the first difference is printed and counted.
int sameOrder(const char* what, std::uint64_t ours, std::uint64_t plain) {
    if (ours == plain)
        return 0;
    std::printf("  %s: NOT the same order as bare SQLite left\n", what);
    return 1;
}

void report(const char* what, double ours, double plain) {
    std::printf("  %-58s %9.1f ms   bare SQLite %8.1f ms   ratio %6.1f\n", what, ours * 1e3, plain * 1e3,
                plain > 0 ? ours / plain : 0.0);
}

} // namespace

int main(int argc, char** argv) {
    int lines = 2000, rounds = 5;
    bool old = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--lines") == 0 && i + 1 < argc)
            lines = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--old") == 0)
            old = true;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    KvApplication app(argc, argv);

    QTemporaryDir dir;
    InitParametry();
    KATALOGPROGRAMU = QDir::toNativeSeparators(dir.path()) + QDir::separator();
    BAZA_KAT = KATALOGPROGRAMU;
    Database db(DatabasePath().toStdString());
    demo::createSchema(db);
    run(db, "insert into zamowienie (id_zamowienie, data, ilosc, wartosc, stan, cid_zamowienia) "
            "values (0, '2024-01-02', 0, 0, 2, 'archived')");
    fillOrder(db, 0, lines);
    run(db,
        "insert into zamowienie (id_zamowienie, data, ilosc, wartosc, stan, cid_zamowienia) "
        "values (?, '2024-01-02', 0, 0, 0, 'open')",
        {SqlValue::integer(kOpenOrder)});

    CreateWindows();
    std::printf("bench-orders: an open order of %d lines, median of %d rounds\n", lines, rounds);

    // The store's work dataset keeps its connection from round to round, as the window's does.
    Dataset work("PomDataset");
    work.SetFileName(db.fileName());

    // ---- delete a line in the middle ----
    std::vector<double> window, store, plain;
    int differences = 0;
    for (int r = 0; r < rounds; ++r) {
        resetOpenOrder(db, lines);
        dod_form->ShowForCode(QString());
        auto* grid = dod_form->findChild<QTableView*>(QStringLiteral("DBGrid1"));
        grid->selectRow(lines / 2 - 1); // the grid's rows count from 0, the lines from 1
        window.push_back(seconds([] { dod_form->Button4Click(); }));
        dod_form->close();
        const std::uint64_t windowHash = openOrderHash(db);

        resetOpenOrder(db, lines);
        const std::string oid = scalar(db, "select oid from zamowienie_e where id_zamowienie=? and poz=?",
                                       {SqlValue::integer(kOpenOrder), SqlValue::integer(lines / 2)});
        store.push_back(seconds([&] {
            order_store::DeleteLineAndRenumber(work, QString::number(kOpenOrder),
                                               QString::fromStdString(oid));
        }));
        const std::uint64_t storeHash = openOrderHash(db);

        resetOpenOrder(db, lines);
        const std::string oid2 = scalar(db, "select oid from zamowienie_e where id_zamowienie=? and poz=?",
                                        {SqlValue::integer(kOpenOrder), SqlValue::integer(lines / 2)});
        plain.push_back(seconds([&] {
            Transaction t(db);
            run(db, "delete from zamowienie_e where oid=?", {SqlValue::integer(std::stoll(oid2))});
            setBasedTotalsAndRenumber(db, kOpenOrder);
            t.commit();
        }));
        const std::uint64_t plainHash = openOrderHash(db);
        differences += sameOrder("delete, order window", windowHash, plainHash);
        differences += sameOrder("delete, order store", storeHash, plainHash);
    }
    std::printf("delete one line of %d:\n", lines);
    report("order window (delete, totals, renumber, reload grid)", median(window), median(plain));
    report("order store (delete, totals, renumber)", median(store), median(plain));

    // ---- load an archived order of as many lines into an empty open order ----
    window.clear();
    store.clear();
    plain.clear();
    for (int r = 0; r < rounds; ++r) {
        run(db, "delete from zamowienie_e where id_zamowienie=?", {SqlValue::integer(kOpenOrder)});
        dod_form->ShowForCode(QString());
        dod_form->findChild<QPushButton*>(QStringLiteral("Button7"))->click(); // the archive opens
        auto* load = farch_zam->findChild<QPushButton*>(QStringLiteral("Button1"));
        window.push_back(seconds([&] { load->click(); }));
        dod_form->close();
        const std::uint64_t windowHash = openOrderHash(db);

        run(db, "delete from zamowienie_e where id_zamowienie=?", {SqlValue::integer(kOpenOrder)});
        Dataset archived("Sqlite3Dataset2");
        archived.SetFileName(db.fileName());
        order_store::OpenArchiveLines(archived, QStringLiteral("0"));
        const std::vector<order_store::Line> archivedLines = order_store::ReadLines(archived);
        store.push_back(seconds(
            [&] { order_store::AddLinesAndRenumber(work, QString::number(kOpenOrder), archivedLines); }));
        const std::uint64_t storeHash = openOrderHash(db);

        run(db, "delete from zamowienie_e where id_zamowienie=?", {SqlValue::integer(kOpenOrder)});
        plain.push_back(seconds([&] {
            Transaction t(db);
            run(db,
                "insert into zamowienie_e (id_zamowienie, poz, code, cena, ilosc, wartosc, nazwa) "
                "select ?, poz, code, cena, ilosc, wartosc, nazwa from zamowienie_e where id_zamowienie=0",
                {SqlValue::integer(kOpenOrder)});
            setBasedTotalsAndRenumber(db, kOpenOrder);
            t.commit();
        }));
        const std::uint64_t plainHash = openOrderHash(db);
        differences += sameOrder("load, order window", windowHash, plainHash);
        differences += sameOrder("load, order store", storeHash, plainHash);
    }
    std::printf("load an archived order of %d lines:\n", lines);
    report("order window (Load: inserts, totals, renumber, reload grid)", median(window), median(plain));
    report("order store (inserts, totals, renumber)", median(store), median(plain));

    if (old) {
        resetOpenOrder(db, lines);
        run(db, "update zamowienie_e set poz=poz+1 where id_zamowienie=?", {SqlValue::integer(kOpenOrder)});
        const double perLine = seconds([&] {
            Statement ids(db, "select oid from zamowienie_e where id_zamowienie=? order by poz, oid");
            ids.bindAll({SqlValue::integer(kOpenOrder)});
            std::vector<std::int64_t> oids;
            while (ids.step())
                oids.push_back(ids.columnInt(0));
            std::int64_t n = 0;
            for (std::int64_t oid : oids)
                run(db, "update zamowienie_e set poz=? where oid=?",
                    {SqlValue::integer(++n), SqlValue::integer(oid)});
        });
        std::printf("renumbering %d lines, one autocommitted update per line (the earlier way): %.1f ms\n",
                    lines, perLine * 1e3);
    }
    std::printf("same orders on every side (lines and totals hashed): %s; peak memory %.1f MiB\n",
                differences == 0 ? "yes" : "NO", bench::peakMiB());
    DestroyWindows();
    return differences == 0 ? 0 : 1;
}
