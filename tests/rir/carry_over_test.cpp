#include "rir_test_support.h"

#include "numtext.h"
#include "progfolder.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <streambuf>

using namespace rirtest;

namespace {

const std::string kCatalogue = progfolder::executableFolder() + "katalogvortel.exe";

// Two orders (one sent, one open), three lines, and parts with positive, zero, negative and
// missing prices; part 99 does not exist in the new database.
const char* kPreviousData = R"sql(
INSERT INTO zamowienie(oid, id_zamowienie, data, ilosc, wartosc, stan, cid_zamowienia, uwagi)
  VALUES (1, 1, '2023-01-05', 3, 0.1 + 0.2, 2, 'Z/1', 'pilne'),
         (2, 2, '2024-02-01', 1, 7.5, 0, '2', NULL);
INSERT INTO zamowienie_e(oid, id_zamowienie, poz, code, cena, ilosc, wartosc, nazwa)
  VALUES (1, 1, 1, 'A-1', 10.5, 2, 21, 'Filtr'),
         (2, 1, 2, 'B-2', 4.25, 1, 4.25, 'Uszczelka'),
         (3, 2, 1, 'C-3', 7.5, 1, 7.5, 'Pompa');
INSERT INTO czesci(id_czesci, code, description, price) VALUES
  (10, 'A-1', 'Filtr', 10.5), (11, 'B-2', 'Uszczelka', 4.25), (12, 'C-3', 'Pompa', 0),
  (13, 'D-4', 'Zawor', -2), (14, 'E-5', 'Grzalka', NULL), (99, 'Z-9', 'Brak', 5);
)sql";

const char* kCurrentData = R"sql(
INSERT INTO czesci(id_czesci, code, description, price) VALUES
  (10, 'A-1', 'Filtr', 1), (11, 'B-2', 'Uszczelka', 2), (12, 'C-3', 'Pompa', 3),
  (13, 'D-4', 'Zawor', 4), (14, 'E-5', 'Grzalka', 5);
)sql";

const std::string kFullConsole = "     Checking changes       .....\n"
                                 "     Actualization Start\n"
                                 "     Order headers rewrite\n"
                                 "1 2023-01-05\n"
                                 "2 2024-02-01\n"
                                 "     Order details rewrite\n"
                                 "1 Filtr\n"
                                 "1 Uszczelka\n"
                                 "2 Pompa\n"
                                 "Prices rewrite \n"
                                 "Filtr\n"
                                 "Uszczelka\n"
                                 "Brak\n";

std::vector<std::string> prices(const std::string& file) {
    Database db(file);
    Statement st(db, "select id_czesci || '=' || quote(price) from czesci order by id_czesci");
    std::vector<std::string> out;
    while (st.step())
        out.push_back(st.columnText(0));
    return out;
}

std::vector<std::string> rowIds(const std::string& file, const std::string& table) {
    Database db(file);
    Statement st(db, "select oid from " + quoteIdentifier(table) + " order by oid");
    std::vector<std::string> out;
    while (st.step())
        out.push_back(st.columnText(0));
    return out;
}

// The console must be `prefix` followed by one exception report carrying `message`.
void expectReport(const std::string& console, const std::string& prefix, const std::string& message) {
    ASSERT_GE(console.size(), prefix.size()) << console;
    EXPECT_EQ(console.substr(0, prefix.size()), prefix);
    const std::string report = console.substr(prefix.size());
    std::smatch m;
    ASSERT_TRUE(std::regex_match(report, m, std::regex("exception at [0-9A-F]{8,}:\n([^\n]*)\n"))) << report;
    EXPECT_EQ(m[1].str(), message);
}

// A console that runs `action` once, as soon as `line` has been written to it.
class HookedConsole : public std::streambuf {
public:
    HookedConsole(std::string line, std::function<void()> action)
        : line_(std::move(line)), action_(std::move(action)) {}
    const std::string& text() const { return text_; }

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            const char ch = traits_type::to_char_type(c);
            xsputn(&ch, 1);
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        text_.append(s, static_cast<size_t>(n));
        if (action_ && text_.find(line_) != std::string::npos) {
            auto action = std::move(action_);
            action_ = nullptr;
            action();
        }
        return n;
    }

private:
    std::string text_;
    std::string line_;
    std::function<void()> action_;
};

// Makes a file or folder unwritable for as long as it lives, for root too (by the immutable
// attribute of the file system); ok() is false where that cannot be done.
class Unwritable {
public:
    explicit Unwritable(fs::path path) : path_(std::move(path)) {
        fs::permissions(path_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        if (::geteuid() == 0)
            immutable_ = setImmutable(true);
        ok_ = immutable_ || ::geteuid() != 0;
    }
    ~Unwritable() {
        if (immutable_)
            setImmutable(false);
        fs::permissions(path_, fs::perms::owner_write, fs::perm_options::add);
    }
    Unwritable(const Unwritable&) = delete;
    Unwritable& operator=(const Unwritable&) = delete;
    bool ok() const { return ok_; }

private:
    bool setImmutable(bool on) {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    fs::path path_;
    bool immutable_ = false;
    bool ok_ = false;
};

const std::string kHead = "     Checking changes       .....\n     Actualization Start\n";
const std::string kHeaders = "     Order headers rewrite\n1 2023-01-05\n2 2024-02-01\n";
const std::vector<std::string> kUntouchedPrices = {"10=1.0", "11=2.0", "12=3.0", "13=4.0", "14=5.0"};
const std::vector<std::string> kCarriedPrices = {"10=10.5", "11=4.25", "12=3.0", "13=4.0", "14=5.0"};

// The message of a failure that concerns the whole of "baza11.db".
std::string wholeFile(const std::string& failure) {
    return failure + " " + rir::RunAgainHint;
}

} // namespace

class CarryOverTest : public WorkDirTest {
protected:
    // The run wrote `console` and, when `report` is not empty, an exception report carrying it after
    // that: then it failed and started nothing; otherwise it started the catalogue.
    static void expectEnd(const RunResult& r, const std::string& console, const std::string& report) {
        if (report.empty()) {
            EXPECT_EQ(r.console, console);
            EXPECT_EQ(r.started, std::vector<std::string>{kCatalogue});
            EXPECT_EQ(r.exitCode, 0);
        } else {
            expectReport(r.console, console, report);
            EXPECT_TRUE(r.started.empty());
            EXPECT_EQ(r.exitCode, 1);
        }
    }

    // An empty "baza.db" of the catalogue schema, and no "baza11.db".
    static std::unique_ptr<Database> freshPreviousDb() {
        fs::remove("baza.db");
        fs::remove("baza11.db");
        return makeDb("baza.db");
    }
};

TEST_F(CarryOverTest, CopiesOrdersAndPricesAndASecondRunCopiesNothingTwice) {
    makeDb("baza.db", kPreviousData);
    makeDb("baza11.db", kCurrentData);

    auto first = run();
    EXPECT_EQ(first.console, kFullConsole);
    EXPECT_EQ(first.started, std::vector<std::string>{kCatalogue});
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_EQ(dump("baza11.db", "zamowienie"), dump("baza.db", "zamowienie"));
    EXPECT_EQ(dump("baza11.db", "zamowienie_e"), dump("baza.db", "zamowienie_e"));
    const std::vector<std::string> carried = {"10=10.5", "11=4.25", "12=3.0", "13=4.0", "14=5.0"};
    EXPECT_EQ(prices("baza11.db"), carried);
    // Numbers are carried exactly, not rounded through their text.
    EXPECT_EQ(scalar("baza11.db", "select wartosc = 0.1 + 0.2 from zamowienie where oid = 1"), "1");

    // Since then the user changed a price and deleted a line; the next run restores both and
    // copies nothing twice.
    Database(std::string("baza11.db"))
        .exec("UPDATE czesci SET price = 99 WHERE id_czesci = 10;"
              "DELETE FROM zamowienie_e WHERE oid = 2;");
    auto second = run();
    EXPECT_EQ(second.console, kFullConsole);
    EXPECT_EQ(second.started, std::vector<std::string>{kCatalogue});
    EXPECT_EQ(dump("baza11.db", "zamowienie"), dump("baza.db", "zamowienie"));
    EXPECT_EQ(dump("baza11.db", "zamowienie_e"), dump("baza.db", "zamowienie_e"));
    EXPECT_EQ(prices("baza11.db"), carried);
}

TEST_F(CarryOverTest, OrdersOfEveryStateAndLinesKeepTheirRowIdsBesideHigherOnes) {
    makeDb("baza.db", R"sql(
INSERT INTO zamowienie(oid, id_zamowienie, data, stan) VALUES
  (1, 5, '2022-03-01', 2), (3, 6, '2022-04-01', 0), (60, 60, '2022-05-01', 2);
INSERT INTO zamowienie_e(oid, id_zamowienie, poz, code, nazwa) VALUES
  (4, 6, 1, 'X', 'Lina'), (9, 5, 1, 'Y', 'Kabel'), (40, 5, 2, 'Z', 'old forty');
)sql");
    makeDb("baza11.db", R"sql(
INSERT INTO zamowienie(oid, id_zamowienie, data, stan) VALUES (50, 50, '2025-01-01', 0), (60, 61, 'kept', 2);
INSERT INTO zamowienie_e(oid, id_zamowienie, poz, code, nazwa) VALUES (40, 50, 1, 'Q', 'new forty');
)sql");

    run();
    EXPECT_EQ(dump("baza11.db", "zamowienie"), (std::vector<std::string>{
                                                   "i:1|i:5|t:2022-03-01|null|null|i:2|null|null",
                                                   "i:3|i:6|t:2022-04-01|null|null|i:0|null|null",
                                                   "i:50|i:50|t:2025-01-01|null|null|i:0|null|null",
                                                   "i:60|i:61|t:kept|null|null|i:2|null|null",
                                               }));
    EXPECT_EQ(dump("baza11.db", "zamowienie_e"), (std::vector<std::string>{
                                                     "i:4|i:6|i:1|t:X|null|null|null|t:Lina",
                                                     "i:9|i:5|i:1|t:Y|null|null|null|t:Kabel",
                                                     "i:40|i:50|i:1|t:Q|null|null|null|t:new forty",
                                                 }));
}

TEST_F(CarryOverTest, OnlyPricesAboveZeroAreWritten) {
    struct Case {
        const char* previous; // SQL literal of the price in "baza.db"
        const char* expected; // quote(price) in "baza11.db" afterwards
    };
    const Case cases[] = {
        {"12.5", "12.5"}, {"3", "3.0"},    {"0.01", "0.01"}, {"0", "7.0"},
        {"-3", "7.0"},    {"NULL", "7.0"}, {"''", "7.0"},    {"'abc'", "7.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.previous);
        fs::remove("baza.db");
        fs::remove("baza11.db");
        makeDb("baza.db", std::string("INSERT INTO czesci(id_czesci, description, price) VALUES (1, 'p', ") +
                              c.previous + "), (2, 'q', 8);");
        makeDb("baza11.db", "INSERT INTO czesci(id_czesci, price) VALUES (1, 7), (3, 9);");
        auto r = run();
        EXPECT_EQ(r.started.size(), 1u);
        EXPECT_EQ(prices("baza11.db"), (std::vector<std::string>{std::string("1=") + c.expected, "3=9.0"}));
    }
}

TEST_F(CarryOverTest, EmptyAndNullValuesTakeTheDestinationDefaults) {
    makeDb("baza.db", R"sql(
INSERT INTO zamowienie(oid, id_zamowienie, data, ilosc, wartosc, stan, cid_zamowienia, uwagi)
  VALUES (7, 7, '', NULL, 12.75, 0, '', NULL);
)sql");
    makeDb("baza11.db", R"sql(
DROP TABLE zamowienie;
CREATE TABLE zamowienie (
  id_zamowienie INTEGER, data VARCHAR(10) DEFAULT '2000-01-01', ilosc INTEGER DEFAULT 0,
  wartosc FLOAT DEFAULT 0, stan INTEGER DEFAULT 2, cid_zamowienia VARCHAR(40) DEFAULT 'none',
  uwagi VARCHAR(200) DEFAULT 'brak');
)sql");
    auto r = run();
    EXPECT_NE(r.console.find("     Order headers rewrite\n7 \n     Order details rewrite\n"),
              std::string::npos)
        << r.console;
    EXPECT_EQ(dump("baza11.db", "zamowienie"),
              std::vector<std::string>{"i:7|i:7|t:2000-01-01|i:0|f:12.75|i:0|t:none|t:brak"});
}

// A whole-number column holding 2.5 reads as NULL, in the catalogue and on rir's console alike; the
// copy still carries the 2.5 that the database holds, so that nothing is lost.
TEST_F(CarryOverTest, AFractionInAWholeNumberColumnReadsAsTheCatalogueReadsItAndIsCarriedWhole) {
    makeDb("baza.db", R"sql(
INSERT INTO zamowienie(oid, id_zamowienie, data, ilosc, stan) VALUES (4, 2.5, '2024-05-06', 2.5, 2);
INSERT INTO zamowienie_e(oid, id_zamowienie, poz, ilosc, nazwa) VALUES (8, 2.5, 1, 2.5, 'Pompa');
)sql");
    makeDb("baza11.db");

    const auto r = run();
    EXPECT_NE(r.console.find("     Order headers rewrite\n 2024-05-06\n     Order details rewrite\n Pompa\n"),
              std::string::npos)
        << r.console;
    Dataset catalogue("catalogue");
    catalogue.SetFileName("baza.db");
    catalogue.Open("select oid as oid,* from zamowienie");
    EXPECT_TRUE(catalogue.FieldByName("id_zamowienie").IsNull());
    EXPECT_EQ(dump("baza11.db", "zamowienie"),
              std::vector<std::string>{"i:4|f:2.5|t:2024-05-06|f:2.5|null|i:2|null|null"});
    EXPECT_EQ(dump("baza11.db", "zamowienie_e"),
              std::vector<std::string>{"i:8|f:2.5|i:1|null|null|f:2.5|null|t:Pompa"});
}

TEST_F(CarryOverTest, WithoutThePreviousDatabaseOnlyTheFirstLineIsWrittenAndTheCatalogueStarts) {
    makeDb("baza11.db", kCurrentData);
    const std::string before = readFile("baza11.db");
    auto r = run();
    EXPECT_EQ(r.console, "     Checking changes       .....\n");
    EXPECT_EQ(r.started, std::vector<std::string>{kCatalogue});
    EXPECT_EQ(readFile("baza11.db"), before);

    fs::remove("baza11.db");
    r = run();
    EXPECT_EQ(r.console, "     Checking changes       .....\n");
    EXPECT_FALSE(fs::exists("baza11.db"));
}

TEST_F(CarryOverTest, AMissingTableEndsTheRunWithTheReportAndStartsNothing) {
    const std::string head = "     Checking changes       .....\n     Actualization Start\n";
    const std::string headers = "     Order headers rewrite\n1 2023-01-05\n2 2024-02-01\n";
    const std::string lines = "     Order details rewrite\n1 Filtr\n1 Uszczelka\n2 Pompa\n";
    struct Case {
        const char* name;
        const char* dropInCurrent;  // dropped in "baza11.db"; "*" removes the file
        const char* dropInPrevious; // dropped in "baza.db"
        std::string prefix;
        std::string message;
        size_t headersCarried;
    };
    const Case cases[] = {
        {"headers", "zamowienie", "", head, "DATASETNEW: no such table: zamowienie.", 0},
        {"lines", "zamowienie_e", "", head + headers + "     Order details rewrite\n",
         "DATASETNEW: no such table: zamowienie_e.", 2},
        {"parts", "czesci", "", head + headers + lines, "DATASETNEW: no such table: czesci.", 2},
        {"no file", "*", "", head, "DATASETNEW: no such table: zamowienie.", 0},
        {"old lines", "", "zamowienie_e", head + headers, "DATASETOLD: no such table: zamowienie_e.", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove("baza.db");
        fs::remove("baza11.db");
        makeDb("baza.db",
               kPreviousData + std::string(*c.dropInPrevious ? "DROP TABLE " : "") + c.dropInPrevious);
        if (std::string(c.dropInCurrent) != "*")
            makeDb("baza11.db",
                   *c.dropInCurrent ? std::string("DROP TABLE ") + c.dropInCurrent : std::string());
        auto r = run();
        expectReport(r.console, c.prefix, c.message);
        EXPECT_TRUE(r.started.empty());
        EXPECT_EQ(r.exitCode, 1);
        if (c.headersCarried) {
            EXPECT_EQ(dump("baza11.db", "zamowienie").size(), c.headersCarried);
        }
    }
}

TEST_F(CarryOverTest, AStatementFailingWhileRunningIsReportedAndTheRunGoesOnUnlessItsBatchIsLost) {
    // kFullConsole up to and including `line`, and the rest after it.
    auto upTo = [](const std::string& line) {
        return kFullConsole.substr(0, kFullConsole.find(line) + line.size());
    };
    auto withLineAfter = [&](const std::string& line, const std::string& added) {
        return upTo(line) + added + kFullConsole.substr(upTo(line).size());
    };
    const std::vector<std::string>& untouched = kUntouchedPrices;
    const std::vector<std::string>& carried = kCarriedPrices;
    struct Case {
        const char* name;
        std::string setup;              // run on "baza11.db" after kCurrentData
        std::string console;            // the whole console, or what comes before the report
        std::string report;             // message of the exception report; "" when the run goes on
        std::vector<std::string> lines; // row ids of the order lines in "baza11.db" afterwards
        std::vector<std::string> prices;
    };
    const Case cases[] = {
        {"line refused by a unique index",
         "CREATE UNIQUE INDEX line_once ON zamowienie_e(id_zamowienie, poz);"
         "INSERT INTO zamowienie_e(oid, id_zamowienie, poz, nazwa) VALUES (20, 1, 2, 'taken');",
         withLineAfter("1 Uszczelka\n",
                       "     Row 2 of zamowienie_e not copied: DATASETNEW: UNIQUE constraint failed: "
                       "zamowienie_e.id_zamowienie, zamowienie_e.poz\n"),
         "",
         {"1", "3", "20"},
         carried},
        {"line whose refusal rolls the batch back",
         "CREATE TRIGGER no_seals BEFORE INSERT ON zamowienie_e WHEN NEW.nazwa = 'Uszczelka'"
         " BEGIN SELECT RAISE(ROLLBACK, 'no seals'); END;",
         upTo("1 Uszczelka\n"),
         "DATASETNEW: no seals.",
         {},
         untouched},
        {"price refused",
         "CREATE TRIGGER dear BEFORE UPDATE OF price ON czesci WHEN NEW.price > 10"
         " BEGIN SELECT RAISE(ABORT, 'too dear'); END;",
         withLineAfter("Prices rewrite \nFiltr\n",
                       "     Price of part 10 not written: DATASETNEW: too dear\n"),
         "",
         {"1", "2", "3"},
         {"10=1.0", "11=4.25", "12=3.0", "13=4.0", "14=5.0"}},
        {"price whose refusal rolls the batch back",
         "CREATE TRIGGER dear BEFORE UPDATE OF price ON czesci WHEN NEW.price > 10"
         " BEGIN SELECT RAISE(ROLLBACK, 'too dear'); END;",
         upTo("Prices rewrite \nFiltr\n"),
         "DATASETNEW: too dear.",
         {"1", "2", "3"},
         untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove("baza.db");
        fs::remove("baza11.db");
        makeDb("baza.db", kPreviousData);
        makeDb("baza11.db", kCurrentData + c.setup);
        expectEnd(run(), c.console, c.report);
        // Headers are carried in a batch of their own before the lines.
        EXPECT_EQ(dump("baza11.db", "zamowienie"), dump("baza.db", "zamowienie"));
        EXPECT_EQ(rowIds("baza11.db", "zamowienie_e"), c.lines);
        EXPECT_EQ(prices("baza11.db"), c.prices);
    }
}

TEST_F(CarryOverTest, AFileThatCannotBeUsedAtAllEndsTheRunAtItsFirstRowAndStartsNothing) {
    const std::string firstHeader = kHead + "     Order headers rewrite\n1 2023-01-05\n";
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Unwritable>()> spoil; // done after both databases are made
        std::string prefix;                                 // the console before the exception report
        std::string failure;
    };
    const Case cases[] = {
        {"not a database",
         [] {
             std::string junk;
             while (junk.size() < 8192)
                 junk += "no database here\n";
             std::ofstream("baza11.db", std::ios::binary | std::ios::trunc) << junk;
             return nullptr;
         },
         kHead, "DATASETNEW: file is not a database."},
        {"journal that cannot be read",
         [] {
             fs::create_directory("baza11.db-journal");
             return nullptr;
         },
         kHead, "DATASETNEW: disk I/O error."},
        {"read-only file", [] { return std::make_unique<Unwritable>("baza11.db"); }, firstHeader,
         "DATASETNEW: attempt to write a readonly database."},
        {"read-only folder", [] { return std::make_unique<Unwritable>(fs::current_path()); }, firstHeader,
         "DATASETNEW: unable to open database file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all("baza.db");
        fs::remove_all("baza11.db");
        fs::remove_all("baza11.db-journal");
        makeDb("baza.db", kPreviousData);
        makeDb("baza11.db", kCurrentData);
        const std::string before = readFile("baza11.db");
        const auto unwritable = c.spoil();
        if (unwritable && !unwritable->ok()) {
            std::cout << "[ SKIPPED  ] " << c.name << ": cannot be made unwritable here\n";
            continue;
        }
        const std::string spoilt = readFile("baza11.db");
        auto r = run();
        expectReport(r.console, c.prefix, wholeFile(c.failure));
        EXPECT_TRUE(r.started.empty());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(readFile("baza11.db"), spoilt);
        if (unwritable) {
            EXPECT_EQ(spoilt, before);
        }
    }
}

TEST_F(CarryOverTest, ALockHeldPastTheBusyTimeoutStopsTheRunAndTheNextRunCarriesTheRest) {
    makeDb("baza.db", kPreviousData);
    makeDb("baza11.db", kCurrentData);
    // Once the headers are in, another program takes the write lock and keeps it.
    std::unique_ptr<Database> other;
    HookedConsole hooked("     Order details rewrite\n", [&] {
        other = std::make_unique<Database>("baza11.db");
        other->exec("BEGIN IMMEDIATE");
    });
    std::ostream console(&hooked);
    auto r = run({}, "/opt/vortel/rir.exe", &console);
    // One wait for the lock, then the report: no line after the first is tried.
    expectReport(hooked.text(), kHead + kHeaders + "     Order details rewrite\n1 Filtr\n",
                 wholeFile("DATASETNEW: database is locked."));
    EXPECT_TRUE(r.started.empty());
    EXPECT_EQ(r.exitCode, 1);
    other.reset();
    EXPECT_EQ(dump("baza11.db", "zamowienie"), dump("baza.db", "zamowienie"));
    EXPECT_TRUE(dump("baza11.db", "zamowienie_e").empty());
    EXPECT_EQ(prices("baza11.db"), kUntouchedPrices);

    auto again = run();
    EXPECT_EQ(again.console, kFullConsole);
    EXPECT_EQ(again.started, std::vector<std::string>{kCatalogue});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(dump("baza11.db", "zamowienie"), dump("baza.db", "zamowienie"));
    EXPECT_EQ(dump("baza11.db", "zamowienie_e"), dump("baza.db", "zamowienie_e"));
    EXPECT_EQ(prices("baza11.db"), kCarriedPrices);
}

// A batch that cannot be written at its commit (a full disk shows there; here a reader keeps the
// file from being written) is reported as every other failure of the whole file.
TEST_F(CarryOverTest, ABatchThatCannotBeCommittedIsReportedInTheFormOfTheOtherFileFailures) {
    makeDb("baza.db", kPreviousData);
    makeDb("baza11.db", kCurrentData);
    std::unique_ptr<Database> other;
    std::unique_ptr<Statement> reading;
    HookedConsole hooked("2 Pompa\n", [&] {
        other = std::make_unique<Database>("baza11.db");
        reading = std::make_unique<Statement>(*other, "select * from czesci");
        ASSERT_TRUE(reading->step());
    });
    std::ostream console(&hooked);
    auto r = run({}, "/opt/vortel/rir.exe", &console);
    expectReport(hooked.text(),
                 kHead + kHeaders + "     Order details rewrite\n1 Filtr\n1 Uszczelka\n2 Pompa\n",
                 wholeFile("DATASETNEW: database is locked."));
    EXPECT_TRUE(r.started.empty());
    EXPECT_EQ(r.exitCode, 1);
    reading.reset();
    other.reset();
    EXPECT_TRUE(dump("baza11.db", "zamowienie_e").empty());
}

TEST_F(CarryOverTest, AFullDiskRollsBackTheBatchUnderWayAndTheNextRunCarriesTheRest) {
    // Lines big enough that each needs a page of its own.
    makeDb("baza.db", kPreviousData + std::string("UPDATE zamowienie_e SET code = printf('%.3000c', 'x');"));
    makeDb("baza11.db", kCurrentData);
    // From the first line on the file can grow no more: the first line still fits into the table's
    // empty page, the second needs a page of its own. (A console line is written once its row's group
    // is about to go in or went in, so the hook sits at the first line, written before its row.)
    rir::TForm1* app = nullptr;
    HookedConsole hooked("1 Filtr\n", [&] {
        Statement size(*app->DATASETNEW, "PRAGMA page_count");
        ASSERT_TRUE(size.step());
        app->DATASETNEW->exec("PRAGMA max_page_count = " + size.columnText(0));
    });
    std::ostream console(&hooked);
    std::vector<std::string> started;
    {
        rir::TForm1 full(console, "/x/rir.exe", {}, [&](const std::string& cmd) { started.push_back(cmd); });
        app = &full;
        full.Run();
        EXPECT_EQ(full.ExitCode(), 1);
    }
    expectReport(hooked.text(), kHead + kHeaders + "     Order details rewrite\n1 Filtr\n1 Uszczelka\n",
                 wholeFile("DATASETNEW: database or disk is full."));
    EXPECT_TRUE(started.empty());
    // The headers' batch was committed; the lines' batch, with its first line, is gone.
    EXPECT_EQ(dump("baza11.db", "zamowienie"), dump("baza.db", "zamowienie"));
    EXPECT_TRUE(dump("baza11.db", "zamowienie_e").empty());
    EXPECT_EQ(prices("baza11.db"), kUntouchedPrices);

    auto again = run();
    EXPECT_EQ(again.console, kFullConsole);
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(dump("baza11.db", "zamowienie_e"), dump("baza.db", "zamowienie_e"));
    EXPECT_EQ(prices("baza11.db"), kCarriedPrices);
}

TEST_F(CarryOverTest, AFailureRollsBackOnlyTheBatchUnderWay) {
    // Rows up to `bad` leave `uwagi` empty; row `bad` fills it, and the destination lacks that column.
    const int bad = rir::CommitBatchRows + rir::CommitBatchRows / 2 + 1;
    {
        auto db = makeDb("baza.db");
        Transaction tx(*db);
        Statement ins(*db,
                      "INSERT INTO zamowienie(oid, id_zamowienie, data, uwagi) VALUES (?1, ?1, 'd', ?2)");
        for (int i = 1; i <= bad; ++i)
            ins.run({SqlValue::integer(i), i == bad ? SqlValue::text("x") : SqlValue::null()});
        tx.commit();
    }
    makeDb("baza11.db",
           "DROP TABLE zamowienie; CREATE TABLE zamowienie (id_zamowienie INTEGER, data VARCHAR(10));");
    auto r = run();
    EXPECT_TRUE(r.started.empty());
    EXPECT_NE(r.console.find(std::to_string(bad - 1) + " d\n" + std::to_string(bad) + " d\nexception at "),
              std::string::npos);
    EXPECT_NE(r.console.find("DATASETNEW: table zamowienie has no column named uwagi.\n"), std::string::npos);
    EXPECT_EQ(scalar("baza11.db", "select count(*) || ' ' || max(oid) from zamowienie"),
              std::to_string(rir::CommitBatchRows) + " " + std::to_string(rir::CommitBatchRows));
}

// Rows go in by groups of up to rir::GroupRows; a group with a refused row goes again row by row. Every
// row still shows on the console in its place, each refusal right after its row, and the table ends
// as if each row had gone in alone.
TEST_F(CarryOverTest, ManyLinesGoInTogetherAndEachRefusalShowsAtItsRow) {
    const int g = static_cast<int>(rir::GroupRows);
    const int n = 2 * g + 40;
    struct Case {
        const char* name;
        std::set<int> refused; // another line holds the same code in "baza11.db"
        std::set<int> present; // "baza11.db" holds a line with this row id
    };
    std::set<int> everyOther;
    for (int i = 2; i <= 100; i += 2)
        everyOther.insert(i);
    const Case cases[] = {
        {"refusals at the edges of groups", {2, 3, g + 1, g + 2, g + 44, n}, {5, g + 4}},
        {"nothing refused", {}, {1, 100, n - 1}},
        {"every other line refused", everyOther, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto old = freshPreviousDb();
            Transaction tx(*old);
            // Every tenth line has no price.
            Statement line(*old, "INSERT INTO zamowienie_e(oid, id_zamowienie, poz, code, cena, ilosc, nazwa)"
                                 " VALUES (?1, ?1 % 9 + 1, 1, 'C' || ?1, ?2, 1, 'L' || ?1)");
            for (int i = 1; i <= n; ++i)
                line.run({SqlValue::integer(i), i % 10 ? SqlValue::real(i * 0.5) : SqlValue::null()});
            tx.commit();
            auto cur = makeDb("baza11.db", "CREATE UNIQUE INDEX line_code ON zamowienie_e(code);");
            Statement taken(*cur, "INSERT INTO zamowienie_e(oid, code, nazwa) VALUES (?1, ?2, ?3)");
            for (int i : c.refused)
                taken.run({SqlValue::integer(100000 + i), SqlValue::text("C" + std::to_string(i)),
                           SqlValue::text("taken")});
            for (int i : c.present)
                taken.run(
                    {SqlValue::integer(i), SqlValue::text("P" + std::to_string(i)), SqlValue::text("here")});
        }
        std::vector<std::string> expected = dump("baza11.db", "zamowienie_e");
        for (const std::string& row : dump("baza.db", "zamowienie_e")) {
            const int oid = std::stoi(row.substr(2));
            if (!c.refused.count(oid) && !c.present.count(oid))
                expected.push_back(row);
        }
        std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
            return std::stoll(a.substr(2)) < std::stoll(b.substr(2));
        });
        std::string console = kHead + "     Order headers rewrite\n     Order details rewrite\n";
        for (int i = 1; i <= n; ++i) {
            console += std::to_string(i % 9 + 1) + " L" + std::to_string(i) + "\n";
            if (c.refused.count(i))
                console +=
                    "     Row " + std::to_string(i) +
                    " of zamowienie_e not copied: DATASETNEW: UNIQUE constraint failed: zamowienie_e.code\n";
        }
        console += "Prices rewrite \n";

        auto r = run();
        EXPECT_EQ(r.console, console);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(dump("baza11.db", "zamowienie_e"), expected);
    }
}

// Rows whose row ids come in any order, some twice, are carried once each, the first that comes,
// however the groups of rows before them stand.
TEST_F(CarryOverTest, RowIdsInAnyOrderAreCarriedOnceEachTheFirstThatComes) {
    const int g = static_cast<int>(rir::GroupRows);
    // In reading order: 1 .. 2g ascending, then 2g + 500 down to g (again, and beyond), then 1 .. 50.
    std::vector<int> order;
    for (int i = 1; i <= 2 * g; ++i)
        order.push_back(i);
    for (int i = 2 * g + 500; i >= g; --i)
        order.push_back(i);
    for (int i = 1; i <= 50; ++i)
        order.push_back(i);
    {
        auto old = freshPreviousDb();
        old->exec(
            "DROP TABLE zamowienie_e;"
            "CREATE TABLE lines_read (k INTEGER PRIMARY KEY, line INTEGER, id_zamowienie INTEGER,"
            " code VARCHAR(20), nazwa VARCHAR(200));"
            "CREATE VIEW zamowienie_e AS SELECT line AS oid, id_zamowienie, 1 AS poz, code, NULL AS cena,"
            " 1 AS ilosc, NULL AS wartosc, nazwa FROM lines_read ORDER BY k;");
        Transaction tx(*old);
        Statement line(*old, "INSERT INTO lines_read VALUES (?1, ?2, ?2 % 9 + 1, 'C' || ?1, 'L' || ?1)");
        for (size_t k = 0; k < order.size(); ++k)
            line.run({SqlValue::integer(static_cast<std::int64_t>(k) + 1), SqlValue::integer(order[k])});
        tx.commit();
        makeDb("baza11.db", "INSERT INTO zamowienie_e(oid, nazwa) VALUES (7, 'here'), (" +
                                std::to_string(2 * g + 100) + ", 'here');");
    }
    std::string console = kHead + "     Order headers rewrite\n     Order details rewrite\n";
    std::map<int, std::string> expected = {
        {7, "i:7|null|null|null|null|null|null|t:here"},
        {2 * g + 100, "i:" + std::to_string(2 * g + 100) + "|null|null|null|null|null|null|t:here"}};
    for (size_t k = 0; k < order.size(); ++k) {
        const int oid = order[k];
        const std::string n = std::to_string(k + 1);
        console += std::to_string(oid % 9 + 1) + " L" + n + "\n";
        expected.emplace(oid, "i:" + std::to_string(oid) + "|i:" + std::to_string(oid % 9 + 1) + "|i:1|t:C" +
                                  n + "|null|i:1|null|t:L" + n);
    }
    console += "Prices rewrite \n";
    std::vector<std::string> rows;
    for (const auto& [oid, row] : expected)
        rows.push_back(row);

    const auto r = run();
    EXPECT_EQ(r.console, console);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(dump("baza11.db", "zamowienie_e"), rows);
}

// Rows that lack values in different columns still go in together: a column without a default takes
// null where the copy takes no value, one with a default takes its default, as each row would alone.
TEST_F(CarryOverTest, RowsLackingValuesTakeNullOrTheColumnDefaultAcrossGroups) {
    const int n = 2 * static_cast<int>(rir::GroupRows) + 7;
    {
        auto old = freshPreviousDb();
        Transaction tx(*old);
        // Every third line has no price, every fifth no quantity, every seventh an empty code.
        Statement line(*old, "INSERT INTO zamowienie_e(oid, id_zamowienie, poz, code, cena, ilosc, nazwa)"
                             " VALUES (?1, ?1 % 9 + 1, 1, ?2, ?3, ?4, 'L' || ?1)");
        for (int i = 1; i <= n; ++i)
            line.run({SqlValue::integer(i), SqlValue::text(i % 7 ? "C" + std::to_string(i) : std::string()),
                      i % 3 ? SqlValue::real(i * 0.5) : SqlValue::null(),
                      i % 5 ? SqlValue::integer(i % 4 + 1) : SqlValue::null()});
        tx.commit();
        makeDb("baza11.db", R"sql(
DROP TABLE zamowienie_e;
CREATE TABLE zamowienie_e (
  id_zamowienie INTEGER, poz INTEGER, code VARCHAR(20), cena FLOAT DEFAULT 9.5, ilosc INTEGER,
  wartosc FLOAT, nazwa VARCHAR(200));
)sql");
    }
    std::vector<std::string> expected;
    for (int i = 1; i <= n; ++i)
        expected.push_back(
            "i:" + std::to_string(i) + "|i:" + std::to_string(i % 9 + 1) + "|i:1|" +
            (i % 7 ? "t:C" + std::to_string(i) : std::string("null")) + "|" +
            (i % 3 ? "f:" + std::to_string(i / 2) + (i % 2 ? ".5" : ".0") : std::string("f:9.5")) + "|" +
            (i % 5 ? "i:" + std::to_string(i % 4 + 1) : std::string("null")) + "|null|t:L" +
            std::to_string(i));

    const auto r = run();
    EXPECT_EQ(r.exitCode, 0) << r.console;
    EXPECT_EQ(dump("baza11.db", "zamowienie_e"), expected);
}

// The parts are read in the order of their query, whatever indexes "baza.db" has; a missing field is
// reported at the first part, as always.
TEST_F(CarryOverTest, PartsAreReadInTheOrderOfTheirQueryAndAMissingFieldIsReported) {
    struct Case {
        const char* name;
        const char* setup; // run on "baza.db" after its parts went in
        const char* missingField;
    };
    const Case cases[] = {
        {"table order", "", ""},
        {"an index on the price", "CREATE INDEX czesci_price ON czesci(price); ANALYZE;", ""},
        {"no description", "ALTER TABLE czesci DROP COLUMN description;", "description"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto old = freshPreviousDb();
            Transaction tx(*old);
            // Prices fall as the row ids rise; a third of the parts has no price.
            Statement part(*old,
                           "INSERT INTO czesci(oid, id_czesci, description, price) VALUES (?1, ?1, ?2, ?3)");
            for (int k = 1; k <= 300; ++k)
                part.run({SqlValue::integer(k), SqlValue::text("D" + std::to_string(k)),
                          k % 3 ? SqlValue::real(1000 - k) : SqlValue::integer(0)});
            tx.commit();
            old->exec(c.setup);
            auto cur = makeDb("baza11.db");
            Statement part11(*cur, "INSERT INTO czesci(id_czesci, price) VALUES (?1, 1)");
            for (int k = 1; k <= 300; ++k)
                part11.run({SqlValue::integer(k)});
        }
        std::string console =
            kHead + "     Order headers rewrite\n     Order details rewrite\nPrices rewrite \n";
        std::vector<std::string> expected;
        if (!*c.missingField) {
            // What the query itself gives, on the previous file.
            Database old("baza.db");
            Statement parts(old, "select * from czesci where price>0");
            const int description = 3;
            ASSERT_EQ(parts.columnName(description), "description");
            while (parts.step())
                console += parts.columnText(description) + "\n";
            for (int k = 1; k <= 300; ++k)
                expected.push_back(std::to_string(k) + "=" +
                                   (k % 3 ? std::to_string(1000 - k) + ".0" : "1.0"));
        }

        expectEnd(run(), console,
                  *c.missingField ? std::string("DATASETOLD: Field not found : \"") + c.missingField + "\"."
                                  : std::string());
        if (!*c.missingField) {
            EXPECT_EQ(prices("baza11.db"), expected);
        }
    }
}

// Prices go in by groups too. A part that comes again (its id as a number or as a text) takes the
// price that comes last; a refused price is reported at its part; a refusal that takes the batch with
// it ends the run with the console up to that part and no price written.
TEST_F(CarryOverTest, ManyPricesGoInTogetherAndTheLastPriceOfAPartHolds) {
    const int parts = 250;
    const int n = 600; // part k has the id k % parts + 1, so most ids come twice or three times
    auto idOf = [&](int k) { return k % parts + 1; };
    auto priceOf = [](int k) { return k + 0.25; };
    struct Case {
        const char* name;
        std::string trigger;
        int refusedAt;      // the part whose price is refused, 0 for none
        bool takesTheBatch; // the refusal rolls the batch back
    };
    const Case cases[] = {
        {"one price refused", "RAISE(ABORT, 'refused')", 77, false},
        {"a refusal that takes the batch", "RAISE(ROLLBACK, 'refused')", 300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto old = freshPreviousDb();
            Transaction tx(*old);
            Statement part(*old, "INSERT INTO czesci(id_czesci, description, price) VALUES (?1, ?2, ?3)");
            for (int k = 1; k <= n; ++k)
                part.run({k % 50 ? SqlValue::integer(idOf(k)) : SqlValue::text(std::to_string(idOf(k))),
                          SqlValue::text("D" + std::to_string(k)), SqlValue::real(priceOf(k))});
            tx.commit();
            auto cur =
                makeDb("baza11.db", "CREATE TRIGGER no BEFORE UPDATE OF price ON czesci WHEN NEW.price = " +
                                        std::to_string(priceOf(c.refusedAt)) + " BEGIN SELECT " + c.trigger +
                                        "; END;");
            Statement part11(*cur, "INSERT INTO czesci(id_czesci, price) VALUES (?1, 0)");
            for (int id = 1; id <= parts; ++id)
                part11.run({SqlValue::integer(id)});
        }
        std::string console =
            kHead + "     Order headers rewrite\n     Order details rewrite\nPrices rewrite \n";
        std::map<int, double> last;
        for (int k = 1; k <= n; ++k) {
            console += "D" + std::to_string(k) + "\n";
            if (k == c.refusedAt) {
                if (c.takesTheBatch)
                    break;
                console +=
                    "     Price of part " + std::to_string(idOf(k)) + " not written: DATASETNEW: refused\n";
                continue;
            }
            last[idOf(k)] = priceOf(k);
        }
        std::vector<std::string> expected;
        for (int id = 1; id <= parts; ++id)
            expected.push_back(std::to_string(id) + "=" +
                               (c.takesTheBatch ? std::string("0.0") : numtext::formatFloat(last.at(id))));

        expectEnd(run(), console, c.takesTheBatch ? "DATASETNEW: refused." : "");
        EXPECT_EQ(prices("baza11.db"), expected);
    }
}

TEST_F(CarryOverTest, AFailedStartOfTheCatalogueIsReportedAfterTheCarryOver) {
    makeDb("baza.db", kPreviousData);
    makeDb("baza11.db", kCurrentData);
    std::ostringstream out;
    rir::TForm1 app(out, "/x/rir.exe", {},
                    [](const std::string& cmd) { rir::startDetached(cmd + ".missing"); });
    app.Run();
    expectReport(out.str(), kFullConsole, "Failed to execute " + kCatalogue + ".missing : 2.");
    EXPECT_EQ(app.ExitCode(), 0); // the orders are carried
    EXPECT_EQ(dump("baza11.db", "zamowienie_e").size(), 3u);
}

// ---- command line ----

struct OptionCase {
    std::vector<std::string> args;
    std::string console;
    bool runs; // carries over and starts the catalogue
};

class OptionTest : public WorkDirTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(OptionTest, ConsoleAndEffect) {
    const OptionCase& c = GetParam();
    auto r = run(c.args, "/opt/vortel/rir.exe");
    EXPECT_EQ(r.console, c.console);
    EXPECT_EQ(r.started.size(), c.runs ? 1u : 0u);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(fs::exists("baza11.db"));
}

const std::string kRunOnly = "     Checking changes       .....\n";
const std::string kHelp = "Usage: /opt/vortel/rir.exe -h\n";

INSTANTIATE_TEST_SUITE_P(
    CommandLine, OptionTest,
    ::testing::Values(
        OptionCase{{}, kRunOnly, true}, OptionCase{{"-h"}, kHelp, false},
        OptionCase{{"--help"}, kHelp, false}, OptionCase{{"baza", "-h"}, kHelp, false},
        OptionCase{{"-hh"}, kRunOnly, true},
        OptionCase{{"-H"}, "exception at 00000000:\nInvalid option at position 1: \"H\".\n", false},
        OptionCase{{"-x"}, "exception at 00000000:\nInvalid option at position 1: \"x\".\n", false},
        OptionCase{{"--help=1"},
                   "exception at 00000000:\nOption at position 1 does not allow an argument: help.\n",
                   false},
        OptionCase{{"--help="},
                   "exception at 00000000:\nOption at position 1 does not allow an argument: help.\n",
                   false},
        OptionCase{{"--Help"}, "exception at 00000000:\nInvalid option at position 1: \"Help\".\n", false},
        OptionCase{
            {"--verbose=2"}, "exception at 00000000:\nInvalid option at position 1: \"verbose\".\n", false},
        OptionCase{
            {"plik", "-h", "-q"}, "exception at 00000000:\nInvalid option at position 3: \"q\".\n", false},
        // Only the first bad letter of a group is named.
        OptionCase{{"-xy", "-z"}, "exception at 00000000:\nInvalid option at position 1: \"x\".\n", false},
        OptionCase{{"-hx"}, "exception at 00000000:\nInvalid option at position 1: \"x\".\n", false},
        OptionCase{{"-help"}, "exception at 00000000:\nInvalid option at position 1: \"e\".\n", false},
        OptionCase{{"--h"}, "exception at 00000000:\nInvalid option at position 1: \"h\".\n", false},
        // A lone "-" and "--" begin with "-" too: refused, "--" as a long option without a name.
        OptionCase{{"plik", "-"}, "exception at 00000000:\nInvalid option at position 2: \"-\".\n", false},
        OptionCase{{"--", "-h"}, "exception at 00000000:\nInvalid option at position 1: \"\".\n", false},
        OptionCase{{"-h", "--"}, "exception at 00000000:\nInvalid option at position 2: \"\".\n", false},
        OptionCase{{"plik"}, kRunOnly, true}, OptionCase{{"plik", "x-h"}, kRunOnly, true},
        OptionCase{{""}, kRunOnly, true}));

TEST(ExceptionReport, AddsAFullStopAndCutsTo255Characters) {
    EXPECT_EQ(rir::exceptionReport("00000000", "Boom"), "exception at 00000000:\nBoom.\n");
    EXPECT_EQ(rir::exceptionReport("00000000", "Done."), "exception at 00000000:\nDone.\n");
    const std::string head = "exception at 00000000:\n"; // 23 characters
    const std::string longAscii(300, 'a');
    EXPECT_EQ(rir::exceptionReport("00000000", longAscii), head + std::string(255 - head.size(), 'a') + "\n");
    // Characters, not bytes: "ż" takes two bytes and is never split.
    std::string polish;
    for (int i = 0; i < 300; ++i)
        polish += "\xC5\xBC";
    std::string expected = head;
    for (size_t i = 0; i < 255 - head.size(); ++i)
        expected += "\xC5\xBC";
    EXPECT_EQ(rir::exceptionReport("00000000", polish), expected + "\n");
}
