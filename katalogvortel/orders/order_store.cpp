/*
 * Reads and writes orders in SQL: headers in zamowienie (stan 0 for the open order, 2 for archived
 * ones) and lines in zamowienie_e, all through one Dataset whose connection also runs prepared
 * Statements. Each public writer wraps its statements in OrderTransaction, so several updates
 * commit or fail together. Writers call Close on the dataset before ExecSQL, releasing the result
 * of a preceding select such as ComputeTotals. After lines are added or deleted, the header totals
 * are stored again and the lines renumbered 1..n.
 */
#include "orders/order_store.h"

#include "numtext.h"
#include "write_turn.h"

#include <limits>

namespace order_store {

// Commits only when writes returns true. An exception thrown by writes passes through before
// commit, so the statements are not committed.
bool OrderTransaction(Dataset& work, const std::function<bool()>& writes) {
    work.Close();
    // In a write turn at the catalogue, with the write lock taken at once (write_turn.h).
    WriteTransaction transaction(work.Connection());
    if (!writes())
        return false; // rolled back
    transaction.commit();
    return true;
}

namespace {
// A value the statement uses as a number (ids, quantities, prices, line numbers).
SqlValue asNumber(const QString& text) {
    return SqlValue::number(text.toStdString());
}
// Any other value (codes, names, dates, remarks).
SqlValue asText(const QString& text) {
    return SqlValue::text(text.toStdString());
}
QString fieldOf(const Dataset& dataset, const char* field) {
    return QString::fromStdString(dataset.FieldByName(field).AsString());
}
// A row's field as the field reads it, without moving the cursor.
QString cellOf(const Dataset& dataset, int row, const Field& field) {
    if (dataset.CellIsNull(row, field.Index()))
        return {};
    return QString::fromStdString(
        readText(field.DataType(), dataset.CellText(row, field.Index())).value_or(std::string()));
}

// The statements below run inside the caller's transaction (OrderTransaction).

// Sums of the order's lines on the work connection.
void storeTotals(Dataset& work, const QString& id) {
    // ComputeTotals leaves a select open on work, so it is closed before the update runs.
    const Totals totals = ComputeTotals(work, id);
    work.Close();
    work.ExecSQL("update zamowienie set ilosc=?, wartosc=? where id_zamowienie=?",
                 {asNumber(totals.quantity), asNumber(totals.value), asNumber(id)});
}

void storeHeader(Dataset& work, const QString& id, const QString& number, const QString& remarks) {
    const Totals totals = ComputeTotals(work, id);
    work.Close();
    work.ExecSQL(
        "update zamowienie set ilosc=?, wartosc=?, cid_zamowienia=?, uwagi=? where id_zamowienie=?",
        {asNumber(totals.quantity), asNumber(totals.value), asText(number), asText(remarks), asNumber(id)});
}

void closeOrder(Dataset& work, const QString& id, const QString& remarks, const QString& number) {
    work.Close();
    work.ExecSQL("update zamowienie set stan=2, uwagi=?, cid_zamowienia=? where id_zamowienie=?",
                 {asText(remarks), asText(number), asNumber(id)});
}

void updateLineQuantity(Dataset& work, const QString& id, const QString& poz, const QString& quantity,
                        const QString& value) {
    work.Close();
    work.ExecSQL("update zamowienie_e set ilosc=?, wartosc=? where id_zamowienie=? and poz=?",
                 {asNumber(quantity), asNumber(value), asNumber(id), asNumber(poz)});
}

// Numbers the order's lines 1..n in the order OpenLines gives them, on the work connection: the row
// ids are read first, then one prepared update runs per line whose number changes.
void renumber(Dataset& work, const QString& id) {
    work.Close();
    Database& db = work.Connection();
    std::vector<std::pair<std::int64_t, std::int64_t>> rows; // oid, and poz when it is a whole number
    {
        // A poz that is not stored as an integer reads as -1, which never equals a line number, so
        // such a row is always rewritten. Ordering by oid after poz gives duplicate numbers
        // distinct places. For example, poz 1, 2, 2 keeps the first two rows and sets the third to
        // 3.
        Statement select(db,
                         "select oid, case when typeof(poz)='integer' then poz else -1 end from zamowienie_e "
                         "where id_zamowienie=? order by poz, oid",
                         work.Name());
        select.bindAll({asNumber(id)});
        while (select.step())
            rows.emplace_back(select.columnInt(0), select.columnInt(1));
    }
    // The select is finished in its own scope before any update is prepared.
    Statement update(db, "update zamowienie_e set poz=? where oid=?", work.Name());
    std::int64_t n = 0;
    for (const auto& [oid, poz] : rows) {
        // For example, poz 1, 3, 4 leaves the first row and sets the others to 2 and 3.
        if (++n == poz)
            continue;
        update.run({SqlValue::integer(n), SqlValue::integer(oid)});
    }
}
} // namespace

// Returns the first open order, in the order the rows come, whose id parses as a whole number.
// Open rows with any other id are skipped, and nullopt means no usable open order.
std::optional<QString> FindOpenOrder(Dataset& work) {
    work.Open("select * from zamowienie where stan=0");
    const Field& idField = work.FieldByName("id_zamowienie");
    for (int row = 0; row < work.RecordCount(); ++row) {
        const QString id = cellOf(work, row, idField);
        if (numtext::parseInteger(id.toStdString()))
            return id;
    }
    return std::nullopt;
}

bool HasLines(Dataset& lines, const QString& id) {
    OpenLines(lines, id);
    return lines.RecordCount() > 0;
}

// Both statements are prepared before the transaction starts. Deleting the lines and zeroing the
// header totals commit together. A DbError gives false, and other exceptions pass through.
bool DeleteLines(Dataset& work, const QString& id) {
    work.Close();
    Database& db = work.Connection();
    Statement del(db, "delete from zamowienie_e where id_zamowienie=?", work.Name());
    Statement zero(db, "update zamowienie set ilosc=0, wartosc=0 where id_zamowienie=?", work.Name());
    try {
        OrderTransaction(work, [&] {
            del.run({asNumber(id)});
            zero.run({asNumber(id)});
            return true;
        });
    } catch (const DbError&) {
        return false;
    }
    return true;
}

// Only archived orders with integer ids count. Without any, the first id is "0". For example, a
// highest id of 41 gives "42".
QString NextOrderId(Dataset& work) {
    // The highest id is read as it is: adding one in SQL would turn the largest whole number into a
    // real number.
    work.Open("select max(id_zamowienie) as max_zam from zamowienie "
              "where stan=2 and typeof(id_zamowienie)='integer'");
    const QString highest = fieldOf(work, "max_zam");
    if (highest.isEmpty())
        return QStringLiteral("0");
    const auto value = numtext::parseInteger(highest.toStdString());
    // The largest int64 has no successor, and a maximum that does not parse cannot be incremented,
    // so both throw.
    if (!value || *value == std::numeric_limits<std::int64_t>::max())
        throw NoNextOrderIdError(highest.toStdString());
    return QString::number(*value + 1);
}

// The order number starts out as the id's text, with zero totals and stan 0, the open state.
void CreateOrder(Dataset& work, const QString& id, const QString& date) {
    OrderTransaction(work, [&] {
        work.ExecSQL("insert into zamowienie (id_zamowienie, data, ilosc, wartosc, stan, cid_zamowienia) "
                     "values (?, ?, 0, 0, 0, ?)",
                     {asNumber(id), asText(date), asText(id)});
        return true;
    });
}

void OpenHeader(Dataset& header, const QString& id) {
    header.Open("select * from zamowienie where id_zamowienie=?", {asNumber(id)});
    header.First();
}

// The extra oid column lets callers address a line by row id, for example in
// DeleteLineAndRenumber.
void OpenLines(Dataset& lines, const QString& id) {
    lines.Open("select zamowienie_e.*, oid as oid from zamowienie_e where id_zamowienie=? order by poz, oid",
               {asNumber(id)});
    lines.First();
}

Totals ComputeTotals(Dataset& work, const QString& id) {
    work.Open(
        "select sum(ilosc) as ilosc, sum(cena*ilosc) as wartosc from zamowienie_e where id_zamowienie=?",
        {asNumber(id)});
    Totals t{fieldOf(work, "ilosc"), fieldOf(work, "wartosc")};
    // An order without lines gives null sums, which read as empty.
    if (t.quantity.isEmpty())
        t.quantity = QStringLiteral("0");
    // Lines without a price add nothing to the value; only such lines leave the sum empty.
    if (t.value.isEmpty())
        t.value = QStringLiteral("0");
    return t;
}

void StoreHeader(Dataset& work, const QString& id, const QString& number, const QString& remarks) {
    OrderTransaction(work, [&] {
        storeHeader(work, id, number, remarks);
        return true;
    });
}

void StoreOrderNumber(Dataset& work, const QString& id, const QString& number) {
    OrderTransaction(work, [&] {
        work.ExecSQL("update zamowienie set cid_zamowienia=? where id_zamowienie=?",
                     {asText(number), asNumber(id)});
        return true;
    });
}

void CloseOrder(Dataset& work, const QString& id, const QString& remarks, const QString& number) {
    OrderTransaction(work, [&] {
        closeOrder(work, id, remarks, number);
        return true;
    });
}

// handOver runs inside the transaction, after the close statement. If it returns false, nothing is
// committed and false is returned. A DbError raised after handOver returned true, for example
// while committing, becomes ArchiveAfterHandOverError: the hand-over took place but the order was
// not archived.
bool CloseOrderWithHandOver(Dataset& work, const QString& id, const QString& remarks, const QString& number,
                            const std::function<bool()>& handOver) {
    bool handedOver = false;
    try {
        return OrderTransaction(work, [&] {
            closeOrder(work, id, remarks, number);
            handedOver = handOver();
            return handedOver;
        });
    } catch (const DbError& e) {
        if (handedOver)
            throw ArchiveAfterHandOverError(e.what());
        throw;
    }
}

void StoreTotalsAndRenumber(Dataset& work, const QString& id) {
    OrderTransaction(work, [&] {
        storeTotals(work, id);
        renumber(work, id);
        return true;
    });
}

// Counts the lines, so the result matches the next number only while lines are numbered 1..n, as
// renumber leaves them. For example, three lines give "4".
QString NextLineNumber(Dataset& work, const QString& id) {
    work.Open("select count(*)+1 as ile from zamowienie_e where id_zamowienie=?", {asNumber(id)});
    return fieldOf(work, "ile");
}

namespace {
const char* const kInsertLine =
    "insert into zamowienie_e (id_zamowienie, poz, code, cena, ilosc, wartosc, nazwa) "
    "values (?, ?, ?, ?, ?, ?, ?)";
SqlParams lineParams(const QString& id, const Line& line) {
    return {asNumber(id),         asNumber(line.poz),     asText(line.code), asNumber(line.cena),
            asNumber(line.ilosc), asNumber(line.wartosc), asText(line.nazwa)};
}
} // namespace

// The number is taken inside the transaction, so it counts the order's lines as they stand at the
// insert. Close releases the count before the insert. storeHeader then sums the totals with the
// new line included.
void AddLine(Dataset& work, const QString& id, const Line& line, const QString& number,
             const QString& remarks) {
    OrderTransaction(work, [&] {
        Line numbered = line;
        numbered.poz = NextLineNumber(work, id);
        work.Close();
        work.ExecSQL(kInsertLine, lineParams(id, numbered));
        storeHeader(work, id, number, remarks);
        return true;
    });
}

// Each line's own poz is inserted as given; renumber then replaces the numbers with 1..n after the
// existing lines. The insert statement is finished in its scope before storeTotals opens a select
// on the dataset.
void AddLinesAndRenumber(Dataset& work, const QString& id, const std::vector<Line>& lines) {
    OrderTransaction(work, [&] {
        {
            Statement insert(work.Connection(), kInsertLine, work.Name());
            for (const Line& line : lines)
                insert.run(lineParams(id, line));
        }
        storeTotals(work, id);
        renumber(work, id);
        return true;
    });
}

// Leaves the header totals and number as they are; ChangeLineQuantity also stores the header.
void UpdateLineQuantity(Dataset& work, const QString& id, const QString& poz, const QString& quantity,
                        const QString& value) {
    OrderTransaction(work, [&] {
        updateLineQuantity(work, id, poz, quantity, value);
        return true;
    });
}

void ChangeLineQuantity(Dataset& work, const QString& id, const QString& poz, const QString& quantity,
                        const QString& value, const QString& number, const QString& remarks) {
    OrderTransaction(work, [&] {
        updateLineQuantity(work, id, poz, quantity, value);
        storeHeader(work, id, number, remarks);
        return true;
    });
}

// The oid is matched together with the order id, so a line of another order is never deleted.
// Renumbering closes the gap the deleted line leaves.
void DeleteLineAndRenumber(Dataset& work, const QString& id, const QString& oid) {
    OrderTransaction(work, [&] {
        work.ExecSQL("delete from zamowienie_e where oid=? and id_zamowienie=?",
                     {asNumber(oid), asNumber(id)});
        storeTotals(work, id);
        renumber(work, id);
        return true;
    });
}

// Empty when the price does not parse. For example, 3 and "2.5" format 7.5.
QString LineValue(long long quantity, const QString& price) {
    const auto p = numtext::parseFloat(price.toStdString());
    if (!p)
        return {};
    return QString::fromStdString(numtext::formatFloat(static_cast<double>(quantity) * *p));
}

// Line breaks are dropped without a separator, so "a\r\nb" becomes "ab".
QString JoinRemarks(const QString& memoText) {
    QString out = memoText;
    out.remove(QLatin1Char('\r'));
    out.remove(QLatin1Char('\n'));
    return out;
}

// Positions the dataset on the first part with the code and reports whether any was found.
bool FindPart(Dataset& parts, const QString& code) {
    parts.Open("select * from czesci where code=?", {asText(code)});
    parts.First();
    return parts.RecordCount() > 0;
}

// afterDelete additionally leaves out archived orders whose id is not above zero.
void OpenArchiveList(Dataset& list, bool afterDelete) {
    list.Open(
        afterDelete
            ? "select zamowienie.*, cid_zamowienia as Nr from zamowienie where stan=2 and id_zamowienie>0"
            : "select zamowienie.*, cid_zamowienia as Nr from zamowienie where stan=2");
}

// Empty when the dataset is not open or has no current record.
QString FieldText(const Dataset& dataset, const char* field) {
    if (!dataset.Active() || dataset.RecNo() < 0)
        return {};
    return fieldOf(dataset, field);
}

// An empty id opens a result with the table's columns and no rows, since "where 0" is never true.
void OpenArchiveLines(Dataset& lines, const QString& id) {
    if (id.isEmpty())
        lines.Open("select * from zamowienie_e where 0");
    else
        lines.Open("select * from zamowienie_e where id_zamowienie=?", {asNumber(id)});
}

void OpenArchiveLinesLike(Dataset& lines, const QString& id) {
    lines.Open("select * from zamowienie_e where id_zamowienie like ?", {asNumber(id)});
}

// The fields are looked up once, and every row is then read by index with cellOf.
std::vector<Line> ReadLines(const Dataset& lines) {
    const Field& poz = lines.FieldByName("poz");
    const Field& code = lines.FieldByName("code");
    const Field& cena = lines.FieldByName("cena");
    const Field& ilosc = lines.FieldByName("ilosc");
    const Field& wartosc = lines.FieldByName("wartosc");
    const Field& nazwa = lines.FieldByName("nazwa");
    std::vector<Line> out;
    out.reserve(static_cast<std::size_t>(lines.RecordCount()));
    for (int row = 0; row < lines.RecordCount(); ++row)
        out.push_back({cellOf(lines, row, poz), cellOf(lines, row, code), cellOf(lines, row, cena),
                       cellOf(lines, row, ilosc), cellOf(lines, row, wartosc), cellOf(lines, row, nazwa)});
    return out;
}

// The lines are deleted before their header, in the same transaction.
void DeleteOrder(Dataset& work, const QString& id) {
    OrderTransaction(work, [&] {
        work.ExecSQL("delete from zamowienie_e where id_zamowienie=?", {asNumber(id)});
        work.Close();
        work.ExecSQL("delete from zamowienie where id_zamowienie=?", {asNumber(id)});
        return true;
    });
}

// Reopens only when an archived order with this id and number exists and no open order has lines.
// All open headers are then deleted and this order set to stan 0. Otherwise false is returned and
// nothing is committed.
bool ReopenArchivedOrder(Dataset& work, const QString& id, const QString& number) {
    return OrderTransaction(work, [&] {
        work.Open(
            "select count(*) as n from zamowienie where id_zamowienie=? and stan=2 and cid_zamowienia=?",
            {asNumber(id), asText(number)});
        const bool archived = fieldOf(work, "n") != QStringLiteral("0");
        work.Open("select count(*) as n from zamowienie_e where id_zamowienie in "
                  "(select id_zamowienie from zamowienie where stan=0)");
        const bool openHasLines = fieldOf(work, "n") != QStringLiteral("0");
        if (!archived || openHasLines)
            return false;
        work.Close();
        work.ExecSQL("delete from zamowienie where stan=0");
        work.Close();
        work.ExecSQL("update zamowienie set stan=0 where id_zamowienie=?", {asNumber(id)});
        return true;
    });
}

} // namespace order_store
