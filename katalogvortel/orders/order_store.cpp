#include "orders/order_store.h"

#include "numtext.h"

namespace order_store {

namespace {
SqlValue num(const std::string& text) {
    return SqlValue::number(text);
}
SqlValue txt(const std::string& text) {
    return SqlValue::text(text);
}
} // namespace

std::optional<std::string> FindOpenOrder(Dataset& work) {
    work.Open("select * from zamowienie where stan=0");
    if (work.RecordCount() == 0)
        return std::nullopt;
    work.First();
    return work.FieldByName("id_zamowienie").AsString();
}

std::string NextOrderId(Dataset& work) {
    work.Open("select max(id_zamowienie)+1 as max_zam from zamowienie where stan=2");
    const std::string id = work.FieldByName("max_zam").AsString();
    return id.empty() ? std::string("0") : id;
}

void CreateOrder(Dataset& work, const std::string& id, const std::string& date) {
    work.Close();
    work.ExecSQL("insert into zamowienie (id_zamowienie, data, ilosc, wartosc, stan, cid_zamowienia) "
                 "values (?, ?, 0, 0, 0, ?)",
                 {num(id), txt(date), txt(id)});
}

void OpenHeader(Dataset& header, const std::string& id) {
    header.Open("select * from zamowienie where id_zamowienie=?", {num(id)});
    header.First();
}

void OpenLines(Dataset& lines, const std::string& id) {
    lines.Open("select zamowienie_e.*, oid as oid from zamowienie_e where id_zamowienie=? order by poz, oid",
               {num(id)});
    lines.First();
}

Totals ComputeTotals(Dataset& work, const std::string& id) {
    work.Open(
        "select sum(ilosc) as ilosc, sum(cena*ilosc) as wartosc from zamowienie_e where id_zamowienie=?",
        {num(id)});
    Totals t{work.FieldByName("ilosc").AsString(), work.FieldByName("wartosc").AsString()};
    if (t.quantity.empty())
        t.quantity = "0";
    // Lines without a price add nothing to the value; only such lines leave the sum empty.
    if (t.value.empty())
        t.value = "0";
    return t;
}

void StoreTotals(Dataset& work, const std::string& id, const Totals& totals) {
    work.Close();
    work.ExecSQL("update zamowienie set ilosc=?, wartosc=? where id_zamowienie=?",
                 {num(totals.quantity), num(totals.value), num(id)});
}

void StoreHeader(Dataset& work, const std::string& id, const Totals& totals, const std::string& number,
                 const std::string& remarks) {
    work.Close();
    work.ExecSQL("update zamowienie set ilosc=?, wartosc=?, cid_zamowienia=?, uwagi=? where id_zamowienie=?",
                 {num(totals.quantity), num(totals.value), txt(number), txt(remarks), num(id)});
}

void StoreOrderNumber(Dataset& work, const std::string& id, const std::string& number) {
    work.Close();
    work.ExecSQL("update zamowienie set cid_zamowienia=? where id_zamowienie=?", {txt(number), num(id)});
}

void CloseOrder(Dataset& work, const std::string& id, const std::string& remarks, const std::string& number) {
    work.Close();
    work.ExecSQL("update zamowienie set stan=2, uwagi=?, cid_zamowienia=? where id_zamowienie=?",
                 {txt(remarks), txt(number), num(id)});
}

void RenumberLines(Dataset& work, Dataset& lines, const std::string& id) {
    OpenLines(lines, id);
    work.Close();
    long long n = 0;
    for (lines.First(); !lines.Eof(); lines.Next()) {
        ++n;
        work.ExecSQL("update zamowienie_e set poz=? where oid=?",
                     {SqlValue::integer(n), num(lines.FieldByName("oid").AsString())});
    }
}

std::string NextLineNumber(Dataset& work, const std::string& id) {
    work.Open("select count(*)+1 as ile from zamowienie_e where id_zamowienie=?", {num(id)});
    return work.FieldByName("ile").AsString();
}

void InsertLine(Dataset& work, const std::string& id, const Line& line) {
    work.Close();
    work.ExecSQL("insert into zamowienie_e (id_zamowienie, poz, code, cena, ilosc, wartosc, nazwa) "
                 "values (?, ?, ?, ?, ?, ?, ?)",
                 {num(id), num(line.poz), txt(line.code), num(line.cena), num(line.ilosc), num(line.wartosc),
                  txt(line.nazwa)});
}

void UpdateLineQuantity(Dataset& work, const std::string& id, const std::string& poz,
                        const std::string& quantity, const std::string& value) {
    work.Close();
    work.ExecSQL("update zamowienie_e set ilosc=?, wartosc=? where id_zamowienie=? and poz=?",
                 {num(quantity), num(value), num(id), num(poz)});
}

void DeleteLine(Dataset& work, const std::string& id, const std::string& oid) {
    work.Close();
    work.ExecSQL("delete from zamowienie_e where oid=? and id_zamowienie=?", {num(oid), num(id)});
}

std::string LineValue(long long quantity, const std::string& price) {
    const auto p = numtext::parseFloat(price);
    if (!p)
        return {};
    return numtext::formatFloat(static_cast<double>(quantity) * *p);
}

std::string JoinRemarks(const std::string& memoText) {
    std::string out;
    out.reserve(memoText.size());
    for (char c : memoText)
        if (c != '\r' && c != '\n')
            out += c;
    return out;
}

bool FindPart(Dataset& parts, const std::string& code) {
    parts.Open("select * from czesci where code=?", {txt(code)});
    parts.First();
    return parts.RecordCount() > 0;
}

void OpenArchiveList(Dataset& list, bool afterDelete) {
    list.Open(
        afterDelete
            ? "select zamowienie.*, cid_zamowienia as Nr from zamowienie where stan=2 and id_zamowienie>0"
            : "select zamowienie.*, cid_zamowienia as Nr from zamowienie where stan=2");
}

void OpenArchiveLines(Dataset& lines, const std::string& id) {
    if (id.empty())
        lines.Open("select * from zamowienie_e where 0");
    else
        lines.Open("select * from zamowienie_e where id_zamowienie=?", {num(id)});
}

void OpenArchiveLinesLike(Dataset& lines, const std::string& id) {
    lines.Open("select * from zamowienie_e where id_zamowienie like ?", {num(id)});
}

void DeleteOrder(Dataset& work, const std::string& id) {
    work.Close();
    work.ExecSQL("delete from zamowienie_e where id_zamowienie=?", {num(id)});
    work.Close();
    work.ExecSQL("delete from zamowienie where id_zamowienie=?", {num(id)});
}

} // namespace order_store
