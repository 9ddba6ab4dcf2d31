#pragma once
// The schema of the catalogue database ("baza11.db", "baza.db" and the database of an update
// package). The programs never create tables; the sample installation and the tests do, from here.
#include <string>
#include <vector>

class Database;

namespace demo {

// The tables of the schema as one script, every one with its declared types.
const char* schemaSql();
// The indexes that keep look-ups by key fast on a large catalogue, as one script.
const char* indexSql();

// The catalogue tables that an update merges; `tabele` names them, and each carries `klucz` and `wer`.
const std::vector<std::string>& catalogueTables();

// Creates every table and index in an empty database.
void createSchema(Database& db);
// The same in two steps, so that the rows of a large catalogue go in before the indexes are built:
// the tables (and the rows of `tabele`), then the indexes.
void createTables(Database& db);
void createIndexes(Database& db);

} // namespace demo
