// order-store-runner: the writes of the order window through the order store, in a loop, for the
// crash trials (bench/crash-trials/run kills it at a random moment).
//   order-store-runner --init DB           makes a database with the catalogue's tables
//   order-store-runner DB SEED             adds, deletes and archives order lines until killed;
//                                          each completed step is written to stdout and synced
//   order-store-runner --check DB LOG      "ok" when the database is sound and every step the log
//                                          reports completed is there; the reason otherwise
// Log lines: "open ORDER", "add ORDER CODE", "del ORDER CODE", "close ORDER" once the step is done;
// "try del ORDER CODE" and "try close ORDER" before those steps begin: a step under way when the
// program is killed may or may not have been made.
#include "dataset.h"
#include "orders/order_store.h"
#include "schema.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void logStep(const std::string& line) {
    const std::string text = line + "\n";
    if (::write(1, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        throw std::runtime_error("cannot write the log");
    ::fsync(1);
}

int run(const std::string& db, unsigned seed) {
    Dataset work("Work");
    work.SetFileName(db);
    Dataset lines("Lines");
    lines.SetFileName(db);
    std::mt19937 rng(seed);
    std::vector<std::string> live; // codes of the open order's lines
    std::optional<QString> order = order_store::FindOpenOrder(work);
    for (long step = 0;; ++step) {
        if (!order) {
            const QString id = order_store::NextOrderId(work);
            order_store::CreateOrder(work, id, QStringLiteral("2026-12-17"));
            order = id;
            live.clear();
            logStep("open " + id.toStdString());
            continue;
        }
        const std::string id = order->toStdString();
        const int action = int(rng() % 10);
        if (action < 6 || live.empty()) {
            const std::string code = "C" + std::to_string(seed) + "-" + std::to_string(step);
            const QString poz = order_store::NextLineNumber(work, *order);
            order_store::AddLinesAndRenumber(
                work, *order,
                {{poz, QString::fromStdString(code), QStringLiteral("2.5"), QStringLiteral("2"),
                  QStringLiteral("5"), QStringLiteral("part")}});
            live.push_back(code);
            logStep("add " + id + " " + code);
        } else if (action < 9) {
            const size_t which = rng() % live.size();
            order_store::OpenLines(lines, *order);
            if (!lines.Locate("code", live[which]))
                throw std::runtime_error("line " + live[which] + " not found");
            const QString oid = order_store::FieldText(lines, "oid");
            lines.Close();
            logStep("try del " + id + " " + live[which]);
            order_store::DeleteLineAndRenumber(work, *order, oid);
            logStep("del " + id + " " + live[which]);
            live.erase(live.begin() + std::ptrdiff_t(which));
        } else {
            logStep("try close " + id);
            order_store::StoreTotalsAndRenumber(work, *order);
            order_store::CloseOrder(work, *order, QStringLiteral("trial"), *order);
            logStep("close " + id);
            order.reset();
        }
    }
}

std::string scalar(Database& d, const std::string& sql, const std::vector<std::string>& params) {
    Statement st(d, sql);
    for (size_t i = 0; i < params.size(); ++i)
        st.bind(int(i) + 1, SqlValue::text(params[i]));
    return st.step() ? st.columnText(0) : std::string();
}

int check(const std::string& db, const std::string& logFile) {
    Database d(db);
    const std::string integrity = scalar(d, "pragma integrity_check", {});
    if (integrity != "ok") {
        std::printf("integrity_check: %s\n", integrity.c_str());
        return 1;
    }
    std::map<std::string, std::pair<std::string, bool>> codes; // code -> order, still there
    std::set<std::string> opened, closed;
    std::ifstream in(logFile);
    std::string line;
    long steps = 0;
    std::string pendingDel, pendingClose; // a step begun and not reported done
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string what, order, code;
        words >> what >> order >> code;
        pendingDel.clear();
        pendingClose.clear();
        if (what == "try") {
            std::string third;
            words >> third;
            (order == "del" ? pendingDel : pendingClose) = order == "del" ? third : code;
            continue;
        }
        if (what == "open")
            opened.insert(order);
        else if (what == "close")
            closed.insert(order);
        else if (what == "add")
            codes[code] = {order, true};
        else if (what == "del")
            codes[code].second = false;
        else
            continue; // a last line cut short by the kill
        ++steps;
    }
    for (const std::string& o : opened)
        if (scalar(d, "select count(*) from zamowienie where id_zamowienie = ?", {o}) != "1") {
            std::printf("lost: order %s\n", o.c_str());
            return 1;
        }
    for (const std::string& o : closed)
        if (o != pendingClose &&
            scalar(d, "select stan from zamowienie where id_zamowienie = ?", {o}) != "2") {
            std::printf("lost: the archiving of order %s\n", o.c_str());
            return 1;
        }
    for (const auto& [code, where] : codes) {
        if (code == pendingDel)
            continue; // deleted or not, as the kill fell
        const std::string n = scalar(
            d, "select count(*) from zamowienie_e where code = ? and id_zamowienie = ?", {code, where.first});
        if (n != (where.second ? "1" : "0")) {
            std::printf("lost: the %s of line %s (%s rows)\n", where.second ? "adding" : "deleting",
                        code.c_str(), n.c_str());
            return 1;
        }
    }
    std::printf("ok %ld\n", steps);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 3 && std::string(argv[1]) == "--init") {
            Database d(argv[2]);
            demo::createSchema(d);
            return 0;
        }
        if (argc == 4 && std::string(argv[1]) == "--check")
            return check(argv[2], argv[3]);
        if (argc == 3)
            return run(argv[1], unsigned(std::stoul(argv[2])));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "order-store-runner: %s\n", e.what());
        return 2;
    }
    std::fputs("usage: order-store-runner --init DB | DB SEED | --check DB LOG\n", stderr);
    return 2;
}
