#pragma once
// The statements of the open order and of the order archive, on the datasets of the windows that
// own them. Every value is bound; ids, quantities, prices and values are bound as numbers, codes,
// names, dates and remarks as text. Numbers travel as text with "." as the decimal separator.
#include "dataset.h"

#include <optional>
#include <string>

namespace order_store {

// ---- open order ----

// Id of the first open order (stan 0) that the database returns, or nothing.
std::optional<std::string> FindOpenOrder(Dataset& work);

// Id for a new open order: one above the highest id of the sent orders, "0" when there is none.
std::string NextOrderId(Dataset& work);

// Inserts the open order `id` dated `date` ("yyyy-mm-dd") with totals 0 and the id as its number.
void CreateOrder(Dataset& work, const std::string& id, const std::string& date);

// Opens `header` on the order's row and `lines` on its lines (all columns and the row id as "oid",
// ordered by poz, lines of equal number in the order they were added); both stand on their first row.
void OpenHeader(Dataset& header, const std::string& id);
void OpenLines(Dataset& lines, const std::string& id);

struct Totals {
    std::string quantity; // sum of ilosc
    std::string value;    // sum of cena * ilosc
};

// Sums over the order's lines, as the database writes them; "0" and "0" for an order without lines.
Totals ComputeTotals(Dataset& work, const std::string& id);

// Stores the totals in the order's header.
void StoreTotals(Dataset& work, const std::string& id, const Totals& totals);

// Stores totals, order number and remarks in the order's header.
void StoreHeader(Dataset& work, const std::string& id, const Totals& totals, const std::string& number,
                 const std::string& remarks);

// Stores the order number the user typed.
void StoreOrderNumber(Dataset& work, const std::string& id, const std::string& number);

// Closes the order into the archive (stan 2) with its remarks and order number.
void CloseOrder(Dataset& work, const std::string& id, const std::string& remarks, const std::string& number);

// Renumbers the lines 1..n in the order `lines` holds them (reopened here as by OpenLines); the
// cursor of `lines` ends past the last row.
void RenumberLines(Dataset& work, Dataset& lines, const std::string& id);

// Number for a new line: the count of the order's lines plus one.
std::string NextLineNumber(Dataset& work, const std::string& id);

struct Line {
    std::string poz;
    std::string code;
    std::string cena; // "" when the part has no price: stored as NULL
    std::string ilosc;
    std::string wartosc; // "" when there is no price: stored as NULL
    std::string nazwa;
};

void InsertLine(Dataset& work, const std::string& id, const Line& line);

// Sets quantity and value of the order's line(s) numbered `poz`.
void UpdateLineQuantity(Dataset& work, const std::string& id, const std::string& poz,
                        const std::string& quantity, const std::string& value);

// Deletes the line with row id `oid` of the order.
void DeleteLine(Dataset& work, const std::string& id, const std::string& oid);

// Line value: quantity times unit price in double precision, at most 15 significant digits, "."
// separator, not rounded to cents. "" when the price is empty.
std::string LineValue(long long quantity, const std::string& price);

// Remarks as stored: the memo's text with every carriage return and line feed removed.
std::string JoinRemarks(const std::string& memoText);

// ---- parts ----

// Opens `parts` on the czesci rows whose code equals `code`; true when at least one row came back.
bool FindPart(Dataset& parts, const std::string& code);

// ---- archive ----

// Opens `list` on the sent orders, with cid_zamowienia also as "Nr". After a delete the list leaves
// out the orders with id 0 and below.
void OpenArchiveList(Dataset& list, bool afterDelete);

// Opens `lines` on the lines of the archived order `id` (equality), or on no rows when `id` is empty.
void OpenArchiveLines(Dataset& lines, const std::string& id);

// Opens `lines` on the lines whose order id matches `id` under LIKE (the id is the whole pattern).
void OpenArchiveLinesLike(Dataset& lines, const std::string& id);

// Deletes the lines, then the header, of the order `id`; two statements, each on its own.
void DeleteOrder(Dataset& work, const std::string& id);

} // namespace order_store
