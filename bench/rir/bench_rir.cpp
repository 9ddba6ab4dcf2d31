// bench-rir: the carry-over of a large archive against the same copy done by SQLite itself in
// three set-based statements (ATTACH, INSERT OR IGNORE ... SELECT, UPDATE ... FROM).
//
// "baza.db" holds 20 000 orders with 100 000 lines and 100 000 priced parts; "baza11.db" the same
// parts with other prices and no orders. Each variant runs on fresh copies of the two files.
#include "carry_over.h"
#include "database.h"
#include "schema.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <random>
#include <streambuf>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int Orders = 20000;
constexpr int LinesPerOrder = 5;
constexpr int Parts = 100000;
constexpr int Rounds = 5;

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

void generate(const fs::path& dir) {
    Database old((dir / "baza.db").string());
    demo::createSchema(old);
    Database cur((dir / "baza11.db").string());
    demo::createSchema(cur);
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> partOf(1, Parts);
    std::uniform_int_distribution<int> qty(1, 9);

    Transaction to(old), tc(cur);
    Statement part(old,
                   "INSERT INTO czesci(id_czesci, code, scode, description, price, id_producenci, tech_data,"
                   " remarks, photo, klucz, wer) VALUES (?1, ?2, '', ?3, ?4, ?5, ?6, ?7, ?8, ?9, 1)");
    Statement partNew(
        cur, "INSERT INTO czesci(id_czesci, code, scode, description, price, id_producenci, tech_data,"
             " remarks, photo, klucz, wer) VALUES (?1, ?2, '', ?3, ?4, ?5, ?6, ?7, ?8, ?9, 2)");
    for (int i = 1; i <= Parts; ++i) {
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
    for (int o = 1; o <= Orders; ++o) {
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
                   SqlValue::integer(total), SqlValue::real(value), SqlValue::integer(o == Orders ? 0 : 2),
                   SqlValue::text(std::to_string(o)), o % 7 ? SqlValue::null() : SqlValue::text("pilne")});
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

void runCarryOver() {
    NullBuffer nb;
    std::ostream null(&nb);
    bool started = false;
    rir::TForm1 app(null, "bench-rir", {}, [&started](const std::string&) { started = true; });
    app.Run();
    if (!started)
        throw std::runtime_error("the carry-over did not finish");
}

void runSetBased() {
    Database db("baza11.db");
    db.exec("ATTACH DATABASE 'baza.db' AS old");
    for (const char* t : {"zamowienie", "zamowienie_e"}) {
        const std::string cols = columnList(db, t);
        db.exec(std::string("INSERT OR IGNORE INTO main.") + t + "(oid" + cols + ") SELECT oid" + cols +
                " FROM old." + t);
    }
    db.exec("UPDATE main.czesci SET price = o.price FROM old.czesci AS o"
            " WHERE o.price > 0 AND main.czesci.id_czesci = o.id_czesci");
    db.exec("DETACH DATABASE old");
}

// A fingerprint of the carried data, to check that both variants give the same database.
std::string fingerprint() {
    Database db("baza11.db");
    Statement st(
        db,
        "SELECT (SELECT count(*) || '/' || total(wartosc) || '/' || total(oid) FROM zamowienie) || ' ' ||"
        " (SELECT count(*) || '/' || total(wartosc) || '/' || total(oid * poz) FROM zamowienie_e) || ' ' ||"
        " (SELECT total(price * id_czesci) FROM czesci)");
    st.step();
    return st.columnText(0);
}

double runOnce(const fs::path& templ, const fs::path& work, const std::function<void()>& body,
               std::string& print) {
    freshCopy(templ, work);
    fs::current_path(work);
    const auto t0 = std::chrono::steady_clock::now();
    body();
    const auto t1 = std::chrono::steady_clock::now();
    print = fingerprint();
    return std::chrono::duration<double>(t1 - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main() {
    rir::configureSqliteForOneThread(); // as rir.exe starts
    const fs::path start = fs::current_path();
    const fs::path root = fs::temp_directory_path() / ("bench-rir-" + std::to_string(std::random_device()()));
    const fs::path templ = root / "template";
    const fs::path work = root / "work";
    int status = 0;
    try {
        fs::create_directories(templ);
        std::printf("generating %d orders, %d lines, %d parts ...\n", Orders, Orders * LinesPerOrder, Parts);
        generate(templ);

        // The two variants take turns, so that both meet the same load of the machine.
        std::string printCarry, printSet;
        std::vector<double> carryTimes, setTimes;
        for (int r = 0; r < Rounds; ++r) {
            carryTimes.push_back(runOnce(templ, work, runCarryOver, printCarry));
            setTimes.push_back(runOnce(templ, work, runSetBased, printSet));
        }
        const double carry = median(carryTimes);
        const double set = median(setTimes);
        std::printf("files in %s; medians of %d rounds\n", root.string().c_str(), Rounds);
        std::printf("carry-over (rir, batches of %d rows): %8.3f s\n", rir::CommitBatchRows, carry);
        std::printf("set-based SQL (ATTACH, INSERT OR IGNORE ... SELECT, UPDATE ... FROM): %8.3f s\n", set);
        std::printf("ratio: %.2f (goal: at most 1.5)\n", carry / set);
        std::printf("same result: %s\n", printCarry == printSet ? "yes" : "NO");
        if (printCarry != printSet) {
            std::printf("  rir: %s\n  sql: %s\n", printCarry.c_str(), printSet.c_str());
            status = 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-rir: %s\n", e.what());
        status = 1;
    }
    fs::current_path(start);
    std::error_code ec;
    fs::remove_all(root, ec);
    return status;
}
