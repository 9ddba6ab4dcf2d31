#pragma once
// The schema of the catalogue database ("baza11.db", "baza.db" and the database of an update
// package). The programs never create tables; the sample installation and the tests do, from here.
#include <string>
#include <vector>

class Database;

namespace demo {

// The whole schema as one script: every table with declared types, and the indexes that keep
// look-ups by key fast on a large catalogue.
const char* schemaSql();

// The catalogue tables that an update merges; `tabele` names them, and each carries `klucz` and `wer`.
const std::vector<std::string>& catalogueTables();

// Creates every table and index in an empty database.
void createSchema(Database& db);

} // namespace demo
