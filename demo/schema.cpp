/*
 * Holds the catalogue schema as two SQL scripts, one for the tables and one for the indexes, plus
 * the fixed list of tables that updates merge. createTables runs the table script and records each
 * merged table's name in `tabele`, all inside one transaction. createIndexes runs the index script
 * on its own, so a caller can load rows between the two steps. createSchema runs both in that
 * order, which is required because every index names a table that createTables makes.
 */
#include "schema.h"

#include "database.h"

namespace demo {

// Declared types decide how the catalogue reads a column: INTEGER whole numbers, FLOAT prices and
// values (read as floating-point numbers, written with "." as separator), VARCHAR short texts, TEXT
// long texts. The parts list of a device is sorted by schematy_map.cposition, the numeric value of the
// position label, so that position 10 follows position 9.
const char* schemaSql() {
    // zamowienie, zamowienie_e and tabele carry no klucz or wer columns, so they are left out of
    // catalogueTables and get no row in `tabele`.
    return R"sql(
CREATE TABLE producenci (
  id_producenci INTEGER, description VARCHAR(100),
  klucz VARCHAR(40), wer INTEGER);
CREATE TABLE czesci (
  id_czesci INTEGER, code VARCHAR(20), scode VARCHAR(20), description VARCHAR(200),
  price FLOAT, id_producenci INTEGER, tech_data TEXT, remarks TEXT, notes TEXT, photo VARCHAR(100),
  klucz VARCHAR(40), wer INTEGER);
CREATE TABLE grupy (
  id_grupy INTEGER, id_pot INTEGER, description VARCHAR(100),
  klucz VARCHAR(40), wer INTEGER);
CREATE TABLE grupy_o (
  id_grupy INTEGER, id_pot INTEGER,
  klucz VARCHAR(40), wer INTEGER);
CREATE TABLE urzadzenia (
  id_urzadzenia INTEGER, id_grupy INTEGER, description VARCHAR(200), photo VARCHAR(100),
  klucz VARCHAR(40), wer INTEGER);
CREATE TABLE opist (
  id_urzadzenia INTEGER, tytul VARCHAR(100), opis TEXT,
  klucz VARCHAR(40), wer INTEGER);
CREATE TABLE czesci_urzadzenia (
  id_czesci INTEGER, id_urzadzenia INTEGER,
  klucz VARCHAR(40), wer INTEGER);
CREATE TABLE schematy (
  id_schematy INTEGER, file VARCHAR(100),
  klucz VARCHAR(40), wer INTEGER);
CREATE TABLE schematy_map (
  id_schematy INTEGER, id_czesci INTEGER, position VARCHAR(10), cposition INTEGER, nr_rys INTEGER,
  x1 INTEGER, y1 INTEGER, x2 INTEGER, y2 INTEGER, description VARCHAR(200),
  klucz VARCHAR(40), wer INTEGER);
CREATE TABLE schematy_poz (
  id_schematy INTEGER, id_czesci INTEGER, position VARCHAR(10), nr_rys INTEGER,
  x1 INTEGER, y1 INTEGER, x2 INTEGER, y2 INTEGER,
  klucz VARCHAR(40), wer INTEGER);
CREATE TABLE zamowienie (
  id_zamowienie INTEGER, data VARCHAR(10), ilosc INTEGER, wartosc FLOAT, stan INTEGER,
  cid_zamowienia VARCHAR(40), uwagi VARCHAR(200));
CREATE TABLE zamowienie_e (
  id_zamowienie INTEGER, poz INTEGER, code VARCHAR(20), cena FLOAT, ilosc INTEGER, wartosc FLOAT,
  nazwa VARCHAR(200));
CREATE TABLE tabele (nazwa VARCHAR(40));
)sql";
}

const char* indexSql() {
    // Indexes cover the id and klucz columns used for look-ups. The schematy_map index is
    // composite on (id_schematy, id_czesci), so it also serves look-ups on id_schematy alone.
    return R"sql(
CREATE INDEX czesci_id ON czesci(id_czesci);
CREATE INDEX czesci_code ON czesci(code);
CREATE INDEX czesci_klucz ON czesci(klucz);
CREATE INDEX producenci_id ON producenci(id_producenci);
CREATE INDEX producenci_klucz ON producenci(klucz);
CREATE INDEX grupy_klucz ON grupy(klucz);
CREATE INDEX grupy_o_grupy ON grupy_o(id_grupy);
CREATE INDEX grupy_o_klucz ON grupy_o(klucz);
CREATE INDEX urzadzenia_id ON urzadzenia(id_urzadzenia);
CREATE INDEX urzadzenia_grupy ON urzadzenia(id_grupy);
CREATE INDEX urzadzenia_klucz ON urzadzenia(klucz);
CREATE INDEX opist_urzadzenia ON opist(id_urzadzenia);
CREATE INDEX opist_klucz ON opist(klucz);
CREATE INDEX czesci_urzadzenia_czesci ON czesci_urzadzenia(id_czesci);
CREATE INDEX czesci_urzadzenia_urzadzenia ON czesci_urzadzenia(id_urzadzenia);
CREATE INDEX czesci_urzadzenia_klucz ON czesci_urzadzenia(klucz);
CREATE INDEX schematy_id ON schematy(id_schematy);
CREATE INDEX schematy_klucz ON schematy(klucz);
CREATE INDEX schematy_map_id ON schematy_map(id_schematy, id_czesci);
CREATE INDEX schematy_map_klucz ON schematy_map(klucz);
CREATE INDEX schematy_poz_id ON schematy_poz(id_schematy);
CREATE INDEX schematy_poz_klucz ON schematy_poz(klucz);
CREATE INDEX zamowienie_e_zam ON zamowienie_e(id_zamowienie);
)sql";
}

const std::vector<std::string>& catalogueTables() {
    // A function-local static is built once, on the first call, and the returned reference stays
    // valid for the rest of the program.
    static const std::vector<std::string> tables = {
        "producenci",        "czesci",   "grupy",        "grupy_o",      "urzadzenia", "opist",
        "czesci_urzadzenia", "schematy", "schematy_map", "schematy_poz",
    };
    return tables;
}

void createTables(Database& db) {
    // The schema script and the ten inserts into `tabele` run in one transaction, and the commit
    // comes only after the last insert.
    Transaction tx(db);
    db.exec(schemaSql());
    for (const std::string& t : catalogueTables())
        db.exec("INSERT INTO tabele(nazwa) VALUES ('" + t + "')");
    tx.commit();
}

void createIndexes(Database& db) {
    // This step is not wrapped in a transaction. It must follow createTables, because every index
    // refers to a table created there.
    db.exec(indexSql());
}

void createSchema(Database& db) {
    // Tables first and indexes second. The reverse order fails because the indexed tables would
    // not exist yet.
    createTables(db);
    createIndexes(db);
}

} // namespace demo
