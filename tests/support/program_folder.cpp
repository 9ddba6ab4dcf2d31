/*
 * Points the shared program paths at a fresh temporary folder and opens the test's own connection
 * to a new baza11.db there, built by the catalogue schema. InitParametry runs before the paths are
 * assigned, so the test folder is the value left in place. Because path() ends with a separator,
 * dbPath is a plain concatenation.
 */
#include "program_folder.h"

#include "base/parametry.h"
#include "schema.h"

#include <QDir>

TestProgramFolder::TestProgramFolder() {
    InitParametry();
    KATALOGPROGRAMU = path();
    BAZA_KAT = KATALOGPROGRAMU;
    db_ = std::make_unique<Database>(dbPath());
    demo::createSchema(*db_);
}

TestProgramFolder::~TestProgramFolder() = default;

QString TestProgramFolder::path() const {
    return QDir::toNativeSeparators(dir_.path()) + QDir::separator();
}

std::string TestProgramFolder::dbPath() const {
    return (path() + QStringLiteral("baza11.db")).toStdString();
}

Database& TestProgramFolder::db() {
    return *db_;
}

void TestProgramFolder::exec(const std::string& sql, const SqlParams& params) {
    Statement st(*db_, sql);
    st.run(params);
}

// Both "no row" and NULL return an empty string, so a caller cannot tell them from a stored empty
// text.
std::string TestProgramFolder::scalar(const std::string& sql, const SqlParams& params) {
    Statement st(*db_, sql);
    st.bindAll(params);
    if (!st.step() || st.columnIsNull(0))
        return {};
    return st.columnText(0);
}
