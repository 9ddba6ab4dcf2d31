#pragma once
// A temporary program folder for the catalogue's tests: an empty catalogue database with the full
// schema, the shared state pointing at it, and helpers to run statements against it.
#include "database.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <string>

class TestProgramFolder {
public:
    // Creates the folder and "baza11.db" with every table (no rows), and points KATALOGPROGRAMU,
    // BAZA_KAT and BAZA_FILE at it. The text table is filled in the build's language.
    TestProgramFolder();
    ~TestProgramFolder();

    QString path() const; // ends with the separator
    std::string dbPath() const;
    Database& db(); // a connection of the test's own

    // Runs a statement with bound values.
    void exec(const std::string& sql, const SqlParams& params = {});
    // The first column of the first row as text ("" when there is no row or it is NULL).
    std::string scalar(const std::string& sql, const SqlParams& params = {});

private:
    QTemporaryDir dir_;
    std::unique_ptr<Database> db_;
};
