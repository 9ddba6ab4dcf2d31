#include "orders/order_store.h"

#include "numtext.h"

namespace order_store {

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
} // namespace

std::optional<QString> FindOpenOrder(Dataset& work) {
    work.Open("select * from zamowienie where stan=0");
    if (work.RecordCount() == 0)
        return std::nullopt;
    work.First();
    return fieldOf(work, "id_zamowienie");
}

bool HasLines(Dataset& lines, const QString& id) {
    OpenLines(lines, id);
    return lines.RecordCount() > 0;
}

bool DeleteLines(Dataset& work, const QString& id) {
    work.Close();
    Statement del(work.Connection(), "delete from zamowienie_e where id_zamowienie=?", work.Name());
    try {
        del.run({asNumber(id)});
    } catch (const DbError&) {
        return false;
    }
    return true;
}

QString NextOrderId(Dataset& work) {
    work.Open("select max(id_zamowienie)+1 as max_zam from zamowienie where stan=2");
    const QString id = fieldOf(work, "max_zam");
    return id.isEmpty() ? QStringLiteral("0") : id;
}

void CreateOrder(Dataset& work, const QString& id, const QString& date) {
    work.Close();
    work.ExecSQL("insert into zamowienie (id_zamowienie, data, ilosc, wartosc, stan, cid_zamowienia) "
                 "values (?, ?, 0, 0, 0, ?)",
                 {asNumber(id), asText(date), asText(id)});
}

void OpenHeader(Dataset& header, const QString& id) {
    header.Open("select * from zamowienie where id_zamowienie=?", {asNumber(id)});
    header.First();
}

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
    if (t.quantity.isEmpty())
        t.quantity = QStringLiteral("0");
    // Lines without a price add nothing to the value; only such lines leave the sum empty.
    if (t.value.isEmpty())
        t.value = QStringLiteral("0");
    return t;
}

void StoreTotals(Dataset& work, const QString& id, const Totals& totals) {
    work.Close();
    work.ExecSQL("update zamowienie set ilosc=?, wartosc=? where id_zamowienie=?",
                 {asNumber(totals.quantity), asNumber(totals.value), asNumber(id)});
}

void StoreHeader(Dataset& work, const QString& id, const Totals& totals, const QString& number,
                 const QString& remarks) {
    work.Close();
    work.ExecSQL(
        "update zamowienie set ilosc=?, wartosc=?, cid_zamowienia=?, uwagi=? where id_zamowienie=?",
        {asNumber(totals.quantity), asNumber(totals.value), asText(number), asText(remarks), asNumber(id)});
}

void StoreOrderNumber(Dataset& work, const QString& id, const QString& number) {
    work.Close();
    work.ExecSQL("update zamowienie set cid_zamowienia=? where id_zamowienie=?",
                 {asText(number), asNumber(id)});
}

void CloseOrder(Dataset& work, const QString& id, const QString& remarks, const QString& number) {
    work.Close();
    work.ExecSQL("update zamowienie set stan=2, uwagi=?, cid_zamowienia=? where id_zamowienie=?",
                 {asText(remarks), asText(number), asNumber(id)});
}

void RenumberLines(Dataset& work, Dataset& lines, const QString& id) {
    OpenLines(lines, id);
    work.Close();
    long long n = 0;
    for (lines.First(); !lines.Eof(); lines.Next()) {
        ++n;
        work.ExecSQL("update zamowienie_e set poz=? where oid=?",
                     {SqlValue::integer(n), asNumber(fieldOf(lines, "oid"))});
    }
}

QString NextLineNumber(Dataset& work, const QString& id) {
    work.Open("select count(*)+1 as ile from zamowienie_e where id_zamowienie=?", {asNumber(id)});
    return fieldOf(work, "ile");
}

void InsertLine(Dataset& work, const QString& id, const Line& line) {
    work.Close();
    work.ExecSQL("insert into zamowienie_e (id_zamowienie, poz, code, cena, ilosc, wartosc, nazwa) "
                 "values (?, ?, ?, ?, ?, ?, ?)",
                 {asNumber(id), asNumber(line.poz), asText(line.code), asNumber(line.cena),
                  asNumber(line.ilosc), asNumber(line.wartosc), asText(line.nazwa)});
}

void UpdateLineQuantity(Dataset& work, const QString& id, const QString& poz, const QString& quantity,
                        const QString& value) {
    work.Close();
    work.ExecSQL("update zamowienie_e set ilosc=?, wartosc=? where id_zamowienie=? and poz=?",
                 {asNumber(quantity), asNumber(value), asNumber(id), asNumber(poz)});
}

void DeleteLine(Dataset& work, const QString& id, const QString& oid) {
    work.Close();
    work.ExecSQL("delete from zamowienie_e where oid=? and id_zamowienie=?", {asNumber(oid), asNumber(id)});
}

QString LineValue(long long quantity, const QString& price) {
    const auto p = numtext::parseFloat(price.toStdString());
    if (!p)
        return {};
    return QString::fromStdString(numtext::formatFloat(static_cast<double>(quantity) * *p));
}

QString JoinRemarks(const QString& memoText) {
    QString out = memoText;
    out.remove(QLatin1Char('\r'));
    out.remove(QLatin1Char('\n'));
    return out;
}

bool FindPart(Dataset& parts, const QString& code) {
    parts.Open("select * from czesci where code=?", {asText(code)});
    parts.First();
    return parts.RecordCount() > 0;
}

void OpenArchiveList(Dataset& list, bool afterDelete) {
    list.Open(
        afterDelete
            ? "select zamowienie.*, cid_zamowienia as Nr from zamowienie where stan=2 and id_zamowienie>0"
            : "select zamowienie.*, cid_zamowienia as Nr from zamowienie where stan=2");
}

QString FieldText(const Dataset& dataset, const char* field) {
    if (!dataset.Active() || dataset.RecNo() < 0)
        return {};
    return fieldOf(dataset, field);
}

void OpenArchiveLines(Dataset& lines, const QString& id) {
    if (id.isEmpty())
        lines.Open("select * from zamowienie_e where 0");
    else
        lines.Open("select * from zamowienie_e where id_zamowienie=?", {asNumber(id)});
}

void OpenArchiveLinesLike(Dataset& lines, const QString& id) {
    lines.Open("select * from zamowienie_e where id_zamowienie like ?", {asNumber(id)});
}

std::vector<Line> ReadLines(Dataset& lines) {
    std::vector<Line> out;
    for (lines.First(); !lines.Eof(); lines.Next())
        out.push_back({fieldOf(lines, "poz"), fieldOf(lines, "code"), fieldOf(lines, "cena"),
                       fieldOf(lines, "ilosc"), fieldOf(lines, "wartosc"), fieldOf(lines, "nazwa")});
    return out;
}

void DeleteOrder(Dataset& work, const QString& id) {
    work.Close();
    work.ExecSQL("delete from zamowienie_e where id_zamowienie=?", {asNumber(id)});
    work.Close();
    work.ExecSQL("delete from zamowienie where id_zamowienie=?", {asNumber(id)});
}

} // namespace order_store
