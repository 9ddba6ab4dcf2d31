// order-store-runner: the writes of the order and archive windows through the order store, in a
// loop, for the crash trials (bench/crash-trials/run kills it at a random moment).
//   order-store-runner --init DB           makes a database with the catalogue's tables
//   order-store-runner DB SEED             adds lines (with the header update), deletes lines,
//                                          hands orders over (as the e-mail does) and deletes
//                                          archived orders until killed; each completed step is
//                                          written to stdout and synced
//   order-store-runner --check DB LOG      "ok" when the database is sound, every step the log
//                                          reports completed is there, a step under way is there
//                                          wholly or not at all, and every order's totals equal
//                                          the sums over its lines; the reason otherwise
// Log lines: "open ORDER", "add ORDER CODE", "del ORDER CODE", "close ORDER", "delarch ORDER" once
// the step is done; "try del ORDER CODE", "try close ORDER" and "try delarch ORDER" before those
// steps begin: a step under way when the program is killed may or may not have been made.
#include "dataset.h"
#include "orders/order_store.h"
#include "schema.h"

#include <algorithm>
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
    std::vector<std::string> live;     // codes of the open order's lines
    std::vector<std::string> archived; // archived orders not deleted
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
        const int action = int(rng() % 12);
        if (action >= 10 && !archived.empty()) {
            // The archive window's "Delete".
            const size_t which = rng() % archived.size();
            const std::string gone = archived[which];
            logStep("try delarch " + gone);
            order_store::DeleteOrder(work, QString::fromStdString(gone));
            logStep("delarch " + gone);
            archived.erase(archived.begin() + std::ptrdiff_t(which));
        } else if (action < 6 || live.empty()) {
            // "Add to order": the line and the header in one step; a stored value that differs
            // from price times quantity shows a total summed from the stored values.
            const std::string code = "C" + std::to_string(seed) + "-" + std::to_string(step);
            const int quantity = 1 + int(rng() % 5);
            order_store::AddLine(work, *order,
                                 {QString(), QString::fromStdString(code), QStringLiteral("2.5"),
                                  QString::number(quantity), QStringLiteral("999"), QStringLiteral("part")},
                                 *order, QStringLiteral("trial"));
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
            // The e-mail: the archive row and the hand-over together.
            logStep("try close " + id);
            if (!order_store::CloseOrderWithHandOver(work, *order, QStringLiteral("trial"), *order,
                                                     [] { return true; }))
                throw std::runtime_error("the hand-over was refused");
            logStep("close " + id);
            archived.push_back(id);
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
    std::set<std::string> opened, closed, deleted;
    std::ifstream in(logFile);
    std::string line;
    long steps = 0;
    std::string pendingDel, pendingClose, pendingDelArch; // a step begun and not reported done
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string what, order, code;
        words >> what >> order >> code;
        pendingDel.clear();
        pendingClose.clear();
        pendingDelArch.clear();
        if (what == "try") {
            std::string third;
            words >> third;
            if (order == "del")
                pendingDel = third;
            else if (order == "close")
                pendingClose = code;
            else
                pendingDelArch = code;
            continue;
        }
        if (what == "open") { // an id may be given again after its order was deleted
            opened.insert(order);
            closed.erase(order);
            deleted.erase(order);
        } else if (what == "close") {
            closed.insert(order);
        } else if (what == "delarch") {
            deleted.insert(order);
            for (auto& [c, where] : codes)
                if (where.first == order)
                    where.second = false;
        } else if (what == "add")
            codes[code] = {order, true};
        else if (what == "del")
            codes[code].second = false;
        else
            continue; // a last line cut short by the kill
        ++steps;
    }
    const auto headers = [&](const std::string& o) {
        return scalar(d, "select count(*) from zamowienie where id_zamowienie = ?", {o});
    };
    const auto lineCount = [&](const std::string& o) {
        return scalar(d, "select count(*) from zamowienie_e where id_zamowienie = ?", {o});
    };
    for (const std::string& o : opened)
        if (!deleted.count(o) && o != pendingDelArch && headers(o) != "1") {
            std::printf("lost: order %s\n", o.c_str());
            return 1;
        }
    for (const std::string& o : closed)
        if (o != pendingClose && !deleted.count(o) && o != pendingDelArch &&
            scalar(d, "select stan from zamowienie where id_zamowienie = ?", {o}) != "2") {
            std::printf("lost: the archiving of order %s\n", o.c_str());
            return 1;
        }
    for (const std::string& o : deleted)
        if (headers(o) != "0" || lineCount(o) != "0") {
            std::printf("lost: the delete of archived order %s (%s header, %s lines left)\n", o.c_str(),
                        headers(o).c_str(), lineCount(o).c_str());
            return 1;
        }
    // An archive delete under way is all done or not begun: never a header without its lines.
    if (!pendingDelArch.empty() && headers(pendingDelArch) == "0" && lineCount(pendingDelArch) != "0") {
        std::printf("half done: archived order %s lost its header but kept its lines\n",
                    pendingDelArch.c_str());
        return 1;
    }
    if (!pendingDelArch.empty() && headers(pendingDelArch) == "1" &&
        scalar(d, "select count(*) from zamowienie_e where id_zamowienie = ?", {pendingDelArch}) !=
            std::to_string(std::count_if(codes.begin(), codes.end(), [&](const auto& c) {
                return c.second.first == pendingDelArch && c.second.second;
            }))) {
        std::printf("half done: archived order %s lost lines but kept its header\n", pendingDelArch.c_str());
        return 1;
    }
    // Every order's totals are the sums over its lines (quantity, and price times quantity).
    const std::string wrongTotals = scalar(
        d,
        "select group_concat(z.id_zamowienie, ' ') from zamowienie z where z.ilosc <> "
        "(select coalesce(sum(e.ilosc), 0) from zamowienie_e e where e.id_zamowienie = z.id_zamowienie) "
        "or abs(z.wartosc - (select coalesce(sum(e.cena * e.ilosc), 0) from zamowienie_e e "
        "where e.id_zamowienie = z.id_zamowienie)) > 1e-6",
        {});
    if (!wrongTotals.empty()) {
        std::printf("wrong totals in order(s) %s\n", wrongTotals.c_str());
        return 1;
    }
    for (const auto& [code, where] : codes) {
        if (code == pendingDel || where.first == pendingDelArch)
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
