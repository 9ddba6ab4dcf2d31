#pragma once
// The statements of the open order and of the order archive, on the datasets of the windows that
// own them. Every value is bound; ids, quantities, prices and values are bound as numbers, codes,
// names, dates and remarks as text. Numbers travel as text with "." as the decimal separator.
#include "dataset.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace order_store {

// ---- writing ----

// Runs `writes` (statements on the work connection) as one transaction: it commits when `writes`
// returns true and rolls back when `writes` returns false or throws (the exception goes on). A
// commit that fails throws DbError, with nothing written. Every write of an order goes through here,
// so that each action of the user changes the database entirely or not at all.
bool OrderTransaction(Dataset& work, const std::function<bool()>& writes);

// ---- open order ----

// Id of the first open order (stan 0) that the database returns, or nothing. A row whose id does not
// read as a whole number (NULL, "12a", beyond 64 bits), as a carried-over database can hold, is passed
// over and left as it is: lines added to it could never be shown.
std::optional<QString> FindOpenOrder(Dataset& work);

// Whether the order has lines (run on `lines`, left open on them as by OpenLines).
bool HasLines(Dataset& lines, const QString& id);

// Deletes every line of the order and sets its totals to 0, in one transaction; the order's own row
// stays. A statement that cannot be prepared throws DbError; false when the work failed while
// running (a locked file, say): then nothing changed.
bool DeleteLines(Dataset& work, const QString& id);

// Id for a new open order: one above the highest whole-number id of the sent orders, "0" when there
// is none. Throws NoNextOrderIdError when that id would not fit in 64 bits.
QString NextOrderId(Dataset& work);

class NoNextOrderIdError : public DbError {
public:
    using DbError::DbError;
};

// Inserts the open order `id` dated `date` ("yyyy-mm-dd") with totals 0 and the id as its number.
void CreateOrder(Dataset& work, const QString& id, const QString& date);

// Opens `header` on the order's row and `lines` on its lines (all columns and the row id as "oid",
// ordered by poz, lines of equal number in the order they were added); both stand on their first row.
void OpenHeader(Dataset& header, const QString& id);
void OpenLines(Dataset& lines, const QString& id);

struct Totals {
    QString quantity; // sum of ilosc
    QString value;    // sum of cena * ilosc
};

// Sums over the order's lines, as the database writes them; "0" and "0" for an order without lines.
Totals ComputeTotals(Dataset& work, const QString& id);

// Stores the totals computed from the lines, the order number and the remarks in the order's header.
void StoreHeader(Dataset& work, const QString& id, const QString& number, const QString& remarks);

// Stores the order number the user typed.
void StoreOrderNumber(Dataset& work, const QString& id, const QString& number);

// Closes the order into the archive (stan 2) with its remarks and order number.
void CloseOrder(Dataset& work, const QString& id, const QString& remarks, const QString& number);

// The archive row was written and the order handed over, but the write could not be made final; the
// order stays open. The message is the database's.
class ArchiveAfterHandOverError : public DbError {
public:
    using DbError::DbError;
};

// Closes the order into the archive and hands it over (mail, printer) as one step: the archive row
// is written in a transaction, `handOver` runs, and the transaction commits only when it returned
// true. False, with the order still open, when the hand-over failed or threw (the exception goes on).
// A write that fails throws DbError before anything is handed over; a commit that fails after the
// hand-over throws ArchiveAfterHandOverError.
bool CloseOrderWithHandOver(Dataset& work, const QString& id, const QString& remarks, const QString& number,
                            const std::function<bool()>& handOver);

// Stores the totals from the lines and renumbers the lines 1..n in the order OpenLines gives them
// (poz, then the order they were added), in one transaction.
void StoreTotalsAndRenumber(Dataset& work, const QString& id);

// Number for a new line: the count of the order's lines plus one.
QString NextLineNumber(Dataset& work, const QString& id);

struct Line {
    QString poz;
    QString code;
    QString cena; // "" when the part has no price: stored as NULL
    QString ilosc;
    QString wartosc; // "" when there is no price: stored as NULL
    QString nazwa;
};

// Adds `line` as the order's last line (its number: the count of lines plus one; `line.poz` is not
// used) and stores the header as StoreHeader does, in one transaction.
void AddLine(Dataset& work, const QString& id, const Line& line, const QString& number,
             const QString& remarks);

// Adds the lines to the order (numbers, prices and values as they are), stores the totals and
// renumbers all lines 1..n, in one transaction: a line that fails leaves the order as it was.
void AddLinesAndRenumber(Dataset& work, const QString& id, const std::vector<Line>& lines);

// Sets quantity and value of the order's line(s) numbered `poz`; the lines of other orders stay.
void UpdateLineQuantity(Dataset& work, const QString& id, const QString& poz, const QString& quantity,
                        const QString& value);

// UpdateLineQuantity and then StoreHeader, in one transaction.
void ChangeLineQuantity(Dataset& work, const QString& id, const QString& poz, const QString& quantity,
                        const QString& value, const QString& number, const QString& remarks);

// Deletes the line with row id `oid` of the order, stores the totals and renumbers the remaining
// lines 1..n, in one transaction.
void DeleteLineAndRenumber(Dataset& work, const QString& id, const QString& oid);

// Line value: quantity times unit price in double precision, at most 15 significant digits, "."
// separator, not rounded to cents. "" when the price is empty.
QString LineValue(long long quantity, const QString& price);

// Remarks as stored: the memo's text with every carriage return and line feed removed.
QString JoinRemarks(const QString& memoText);

// ---- parts ----

// Opens `parts` on the czesci rows whose code equals `code`; true when at least one row came back.
bool FindPart(Dataset& parts, const QString& code);

// The current row's field as text ("" for NULL, for no row and for a closed dataset); throws
// DbError when the result has no such field.
QString FieldText(const Dataset& dataset, const char* field);

// ---- archive ----

// Opens `list` on the sent orders, with cid_zamowienia also as "Nr". After a delete the list leaves
// out the orders with id 0 and below.
void OpenArchiveList(Dataset& list, bool afterDelete);

// Opens `lines` on the lines of the archived order `id` (equality), or on no rows when `id` is empty.
void OpenArchiveLines(Dataset& lines, const QString& id);

// Opens `lines` on the lines whose order id matches `id` under LIKE (the id is the whole pattern).
void OpenArchiveLinesLike(Dataset& lines, const QString& id);

// Every row of an open `lines` dataset as order lines, from its first row to its last. The cursor
// does not move (a grid over the dataset stays where it is).
std::vector<Line> ReadLines(const Dataset& lines);

// Deletes the lines and the header of the order `id`, in one transaction.
void DeleteOrder(Dataset& work, const QString& id);

// Puts the archived order `id` with the number `number` back to open after its hand-over failed
// late, in one transaction: only while it is still archived under that number and every open order
// is still without lines, which are then deleted (the order has not moved on). False, with nothing
// changed, otherwise.
bool ReopenArchivedOrder(Dataset& work, const QString& id, const QString& number);

} // namespace order_store
