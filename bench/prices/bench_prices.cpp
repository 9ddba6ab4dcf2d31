// bench-prices: a 100 000-line price list into a 100 000-part catalogue, by the catalogue's import
// against the best set-based import that SQLite offers (the file's codes and prices in a temporary
// table, then one UPDATE ... FROM with the same case folding, all in one transaction).
//
// The price list has a header, "," decimals, CR LF line ends, lines in no particular order, a third of
// the codes in lower case, codes that match no part and prices that are no number. Each variant runs
// on a fresh copy of the catalogue; both must leave the same prices. Also shown: the longest stretch
// the import runs without calling back (the window handles events only then) and the longest time a
// log window takes to append one block of the log, and the import's time while another connection
// writes the parts table in back-to-back transactions.
//   bench-prices [--lines N] [--parts N] [--batch N]   (--batch: parts per transaction)
#include "../support/bench_measure.h"
#include "database.h"
#include "numtext.h"
#include "schema.h"
#include "update/price_list_import.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Rounds = 5;

double since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

std::string partCode(int i) {
    return "VT-" + std::to_string(100000 + i);
}

void generateCatalogue(const fs::path& file, int parts) {
    Database db(file.string());
    demo::createSchema(db);
    Transaction tx(db);
    Statement ins(db,
                  "INSERT INTO czesci(id_czesci, code, scode, description, price, id_producenci, klucz, wer)"
                  " VALUES (?1, ?2, '', ?3, ?4, ?5, ?6, 1)");
    for (int i = 1; i <= parts; ++i)
        ins.run({SqlValue::integer(i), SqlValue::text(partCode(i)),
                 SqlValue::text("Spare part no. " + std::to_string(i)),
                 SqlValue::real(1.0 + (i % 5000) / 100.0), SqlValue::integer(i % 40 + 1),
                 SqlValue::text("czesci:" + std::to_string(i))});
    tx.commit();
}

void generatePriceList(const fs::path& file, int lines, int parts) {
    std::mt19937 rng(16);
    std::vector<int> order(static_cast<size_t>(lines));
    for (int i = 0; i < lines; ++i)
        order[static_cast<size_t>(i)] = i + 1;
    for (size_t i = order.size(); i > 1; --i) // our own shuffle: the same file on every library
        std::swap(order[i - 1], order[rng() % i]);
    std::string text = "Kod;Cena\r\n";
    for (int n : order) {
        std::string code = n <= parts && n % 20 != 0 ? partCode(n) : "ZZ-" + std::to_string(n); // 5 % unknown
        if (n % 3 == 0)
            for (char& c : code)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::string price =
            n % 100 == 7 ? "n/a" : std::to_string(n % 900) + "," + std::to_string(n % 100);
        text += code + ";" + price + "\r\n";
    }
    std::ofstream out(file, std::ios::binary);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

struct Timing {
    double seconds = 0;
    double longestWithoutLog = 0; // the longest stretch between two calls back (log block or batch)
};

Timing runImport(const fs::path& dbFile, const fs::path& list, int batch) {
    Database db(dbFile.string());
    price_list::Options o;
    o.started = "Price list is updating! Please wait \xe2\x80\xa6";
    o.finished = "Price list updated!!!";
    o.batchRows = batch;
    Timing t;
    size_t logged = 0;
    Clock::time_point last = Clock::now();
    const auto backInTheWindow = [&] {
        const Clock::time_point now = Clock::now();
        t.longestWithoutLog =
            std::max(t.longestWithoutLog, std::chrono::duration<double>(now - last).count());
        last = now;
    };
    o.log = [&](const std::vector<std::string>& lines) {
        logged += lines.size();
        backInTheWindow();
    };
    o.afterBatch = backInTheWindow;
    const Clock::time_point start = Clock::now();
    last = start;
    price_list::ImportFile(QString::fromStdString(list.string()), db, o);
    t.seconds = since(start);
    if (logged == 0)
        throw std::runtime_error("the import logged nothing");
    return t;
}

// The set-based import: the file read whole and split the same way, the numbers in a temporary table
// keyed by the folded code (a later line of a code replaces an earlier one), one UPDATE ... FROM.
Timing runSetBased(const fs::path& dbFile, const fs::path& list, int) {
    const Clock::time_point start = Clock::now();
    std::ifstream in(list, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();

    Database db(dbFile.string());
    Transaction tx(db);
    db.exec("CREATE TEMP TABLE price_list(code TEXT PRIMARY KEY, price) WITHOUT ROWID");
    Statement ins(db, "INSERT OR REPLACE INTO price_list(code, price) VALUES (upper(?1), ?2)");
    size_t pos = 0;
    bool header = true;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + pos, end - pos);
        pos = end;
        if (pos < text.size())
            pos += text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n' ? 2 : 1;
        if (header) {
            header = false;
            continue;
        }
        const size_t semi = line.find(';');
        const std::string_view code =
            semi == std::string_view::npos ? std::string_view() : line.substr(0, semi);
        std::string price(semi == std::string_view::npos ? line : line.substr(semi + 1));
        std::replace(price.begin(), price.end(), ',', '.');
        std::string_view trimmed = price;
        while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t'))
            trimmed.remove_prefix(1);
        while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t'))
            trimmed.remove_suffix(1);
        SqlValue value;
        if (auto whole = numtext::parseInteger(trimmed))
            value = SqlValue::integer(*whole);
        else if (auto number = numtext::parseFloat(trimmed))
            value = SqlValue::real(*number);
        else
            continue;
        ins.run({SqlValue::text(std::string(code)), value});
    }
    db.exec("UPDATE czesci SET price = p.price FROM temp.price_list AS p WHERE upper(czesci.code) = p.code");
    tx.commit();
    db.exec("DROP TABLE temp.price_list");
    Timing t;
    t.seconds = since(start);
    return t;
}

// The import while another connection writes the parts table in back-to-back transactions of about
// 100 ms each (as the catalogue update's worker does): the import's time and its longest wait for a
// batch; the other side's rows written meanwhile.
struct Contended {
    double seconds = 0;
    double longestBatch = 0;
    long otherRows = 0;
};

Contended runContended(const fs::path& dbFile, const fs::path& list, int batch, int parts) {
    std::atomic<bool> stop{false};
    std::atomic<long> otherRows{0};
    std::string otherError;
    std::thread other([&] {
        try {
            Database db(dbFile.string());
            Statement upd(db, "UPDATE czesci SET description = ?1 WHERE rowid = ?2");
            long n = 0;
            while (!stop) {
                Transaction tx(db);
                const Clock::time_point t = Clock::now();
                while (Clock::now() - t < std::chrono::milliseconds(100)) {
                    upd.run({SqlValue::text("Part " + std::to_string(n)),
                             SqlValue::integer(1 + (n * 7919) % parts)});
                    ++n;
                }
                tx.commit();
                otherRows = n;
            }
        } catch (const std::exception& e) {
            otherError = e.what();
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Contended c;
    Database db(dbFile.string());
    price_list::Options o;
    o.batchRows = batch;
    Clock::time_point last = Clock::now();
    o.afterBatch = [&] {
        c.longestBatch = std::max(c.longestBatch, since(last));
        last = Clock::now();
    };
    const Clock::time_point start = Clock::now();
    last = start;
    try {
        price_list::ImportFile(QString::fromStdString(list.string()), db, o);
    } catch (...) {
        stop = true;
        other.join();
        throw;
    }
    c.seconds = since(start);
    c.longestBatch = std::max(c.longestBatch, since(last));
    stop = true;
    other.join();
    if (!otherError.empty())
        throw std::runtime_error("the other writer failed: " + otherError);
    c.otherRows = otherRows;
    return c;
}

// Every part's price (its row id, the value and its storage class), hashed.
std::string fingerprint(const fs::path& dbFile) {
    Database db(dbFile.string());
    return std::to_string(
        bench::hashRows(db, "SELECT rowid, price, typeof(price) FROM czesci ORDER BY rowid"));
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The longest time a plain-text log takes to append one block of the import's size.
double longestAppend(int lines, int batch) {
    QPlainTextEdit memo;
    memo.resize(440, 160);
    memo.show();
    double longest = 0;
    for (int done = 0; done < lines; done += batch) {
        QString block;
        for (int i = done; i < std::min(lines, done + batch); ++i) {
            if (i != done)
                block += '\n';
            block += QString::fromStdString(partCode(i) + " - " + std::to_string(i % 900) + ".5");
        }
        const Clock::time_point t = Clock::now();
        memo.appendPlainText(block);
        QApplication::processEvents();
        longest = std::max(longest, since(t));
    }
    return longest;
}

} // namespace

int main(int argc, char** argv) {
    int lines = 100000, parts = 100000, batch = price_list::DefaultBatchRows;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--lines") == 0)
            lines = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--parts") == 0)
            parts = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--batch") == 0)
            batch = std::atoi(argv[i + 1]);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const fs::path root =
        fs::temp_directory_path() / ("bench-prices-" + std::to_string(std::random_device()()));
    int status = 0;
    try {
        fs::create_directories(root);
        const fs::path templ = root / "template.db", work = root / "baza11.db", list = root / "prices.csv";
        std::printf("generating %d parts and a price list of %d lines ...\n", parts, lines);
        generateCatalogue(templ, parts);
        generatePriceList(list, lines, parts);

        using Variant = std::function<Timing(const fs::path&, const fs::path&, int)>;
        const auto once = [&](const Variant& v, std::string& print) {
            fs::remove(work);
            fs::copy_file(templ, work);
            const Timing t = v(work, list, batch);
            print = fingerprint(work);
            return t;
        };
        // The two variants take turns, so that both meet the same load of the machine.
        std::string printImport, printSet;
        std::vector<double> importTimes, setTimes, stretches;
        for (int r = 0; r < Rounds; ++r) {
            const Timing a = once(runImport, printImport);
            importTimes.push_back(a.seconds);
            stretches.push_back(a.longestWithoutLog);
            setTimes.push_back(once(runSetBased, printSet).seconds);
        }
        const double ours = median(importTimes), set = median(setTimes);
        std::printf("medians of %d rounds, %d lines into %d parts\n", Rounds, lines, parts);
        std::printf("price-list import (codes hashed, parts in row-id order, batches of %d parts): %8.3f s\n",
                    batch, ours);
        std::printf("set-based SQL (temporary table, one UPDATE ... FROM, one transaction):   %8.3f s\n",
                    set);
        std::printf("ratio: %.2f (goal: at most 1.5)\n", ours / set);
        std::printf("longest stretch without calling back (log block or batch): %.1f ms; longest append of "
                    "a log block (%d lines) to a log window: %.1f ms\n",
                    median(stretches) * 1000, price_list::DefaultLogBlockLines,
                    longestAppend(lines, price_list::DefaultLogBlockLines) * 1000);
        std::printf("same result (every part's price hashed): %s; peak memory of the process %.1f MiB\n",
                    printImport == printSet ? "yes" : "NO", bench::peakMiB());

        fs::remove(work);
        fs::copy_file(templ, work);
        const Contended c = runContended(work, list, batch, parts);
        std::printf("while another connection writes in back-to-back 100 ms transactions: import %.3f s, "
                    "longest batch with its wait %.3f s, %ld rows written by the other side\n",
                    c.seconds, c.longestBatch, c.otherRows);
        if (printImport != printSet) {
            std::printf("  import: %s\n  sql:    %s\n", printImport.c_str(), printSet.c_str());
            status = 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-prices: %s\n", e.what());
        status = 1;
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    return status;
}
