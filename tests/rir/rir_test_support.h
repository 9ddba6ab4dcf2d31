#pragma once
// Fixtures of the rir tests: a fresh working directory per test, catalogue databases made from the
// shared schema, and table dumps that show each value with its storage class.
#include "carry_over.h"
#include "database.h"
#include "schema.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace rirtest {

namespace fs = std::filesystem;

inline fs::path makeTempDir(const std::string& prefix) {
    std::random_device rd;
    for (;;) {
        fs::path p = fs::temp_directory_path() / (prefix + std::to_string(rd()));
        if (fs::create_directory(p))
            return fs::canonical(p);
    }
}

// Every test runs in a working directory of its own, where the program finds "baza.db" and
// "baza11.db" by their bare names.
class WorkDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        dir_ = makeTempDir("rir-test-");
        fs::current_path(dir_);
    }
    void TearDown() override {
        fs::current_path(previous_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // A database of the catalogue schema in the working directory, with `sql` run on it.
    static std::unique_ptr<Database> makeDb(const std::string& name, const std::string& sql = {}) {
        auto db = std::make_unique<Database>(name);
        demo::createSchema(*db);
        if (!sql.empty())
            db->exec(sql);
        return db;
    }

    struct RunResult {
        std::string console;
        std::vector<std::string> started;
        int exitCode = -1;
    };

    // Runs the whole program in-process with these arguments, writing its console to `console`
    // (a string stream when none is given).
    static RunResult run(const std::vector<std::string>& args = {},
                         const std::string& exeName = "/opt/vortel/rir.exe",
                         std::ostream* console = nullptr) {
        RunResult r;
        std::ostringstream own;
        std::ostream& out = console ? *console : own;
        rir::TForm1 app(out, exeName, args, [&r](const std::string& cmd) { r.started.push_back(cmd); });
        app.Run();
        r.console = own.str();
        r.exitCode = app.ExitCode();
        return r;
    }

    fs::path previous_;
    fs::path dir_;
};

// All rows of a table in row-id order, each value tagged with its storage class.
inline std::vector<std::string> dump(const std::string& file, const std::string& table) {
    Database db(file);
    Statement st(db, "select oid, * from " + quoteIdentifier(table) + " order by oid");
    std::vector<std::string> rows;
    while (st.step()) {
        std::string row;
        for (int c = 0; c < st.columnCount(); ++c) {
            if (c)
                row += '|';
            switch (sqlite3_column_type(st.handle(), c)) {
            case SQLITE_NULL:
                row += "null";
                break;
            case SQLITE_INTEGER:
                row += "i:" + st.columnText(c);
                break;
            case SQLITE_FLOAT:
                row += "f:" + st.columnText(c);
                break;
            default:
                row += "t:" + st.columnText(c);
                break;
            }
        }
        rows.push_back(row);
    }
    return rows;
}

inline std::string scalar(const std::string& file, const std::string& sql) {
    Database db(file);
    Statement st(db, sql);
    if (!st.step() || st.columnIsNull(0))
        return "null";
    return st.columnText(0);
}

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace rirtest
