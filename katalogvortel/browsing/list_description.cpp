#include "browsing/list_description.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Every part of one device with its position, drawing, rectangle and producer: one row per position.
const char* const DevicePartsStatement =
    "select distinct czesci.*, schematy_map.nr_rys, schematy_map.position, schematy_map.x1, schematy_map.x2, "
    "schematy_map.y1, schematy_map.y2, producenci.description as nazwa_prod, schematy_map.description as "
    "sdesc "
    "from czesci, czesci_urzadzenia, schematy_map, producenci "
    "where czesci.id_czesci = czesci_urzadzenia.id_czesci and czesci.id_producenci = "
    "producenci.id_producenci "
    "and czesci.id_czesci = schematy_map.id_czesci and schematy_map.id_schematy = "
    "czesci_urzadzenia.id_urzadzenia "
    "and czesci_urzadzenia.id_urzadzenia = ? order by cposition";

// Every part that passes the conditions that are on; an off condition is bound as NULL and is true.
const char* const PartsSearchStatement =
    "select czesci.*, ifnull(producenci.description, '-') as nazwa_prod "
    "from czesci left join producenci on czesci.id_producenci = producenci.id_producenci "
    "where (?1 is null or czesci.code like ?1) and (?2 is null or czesci.description like ?2) "
    "and (?3 is null or czesci.price >= ?3) and (?4 is null or czesci.price <= ?4) "
    "and (?5 is null or czesci.id_producenci = ?5) order by czesci.code";

const QString KindKey = QStringLiteral("list");
const QString DeviceKind = QStringLiteral("device");
const QString SearchKind = QStringLiteral("search");

template <typename T> SqlValue optionalValue(const std::optional<T>& v, SqlValue (*make)(T)) {
    return v ? make(*v) : SqlValue::null();
}

SqlValue textValue(QString s) {
    return SqlValue::text(s.toStdString());
}
SqlValue realValue(double d) {
    return SqlValue::real(d);
}
SqlValue integerValue(qint64 i) {
    return SqlValue::integer(i);
}

} // namespace

ListDescription ListDescription::deviceParts(const QString& deviceId) {
    ListDescription d;
    d.kind_ = Kind::DeviceParts;
    d.deviceId_ = deviceId;
    return d;
}

ListDescription ListDescription::partsSearch(const PartsSearchConditions& conditions) {
    ListDescription d;
    d.kind_ = Kind::PartsSearch;
    d.search_ = conditions;
    return d;
}

// JSON keeps every text whole (separators, quotes, line breaks); ids travel as text so that no
// 64-bit id is rounded through a double.
QString ListDescription::encode() const {
    QJsonObject o;
    switch (kind_) {
    case Kind::None:
        return QString();
    case Kind::DeviceParts:
        o[KindKey] = DeviceKind;
        o["device"] = deviceId_;
        break;
    case Kind::PartsSearch:
        o[KindKey] = SearchKind;
        if (search_.codePattern)
            o["code"] = *search_.codePattern;
        if (search_.descriptionPattern)
            o["description"] = *search_.descriptionPattern;
        if (search_.lowestPrice)
            o["lowest"] = *search_.lowestPrice;
        if (search_.highestPrice)
            o["highest"] = *search_.highestPrice;
        if (search_.producerId)
            o["producer"] = QString::number(*search_.producerId);
        break;
    }
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

ListDescription ListDescription::decode(const QString& text) {
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return {};
    const QJsonObject o = doc.object();
    const QString kind = o[KindKey].toString();
    if (kind == DeviceKind)
        return deviceParts(o["device"].toString());
    if (kind != SearchKind)
        return {};
    PartsSearchConditions c;
    if (o.contains("code"))
        c.codePattern = o["code"].toString();
    if (o.contains("description"))
        c.descriptionPattern = o["description"].toString();
    if (o.contains("lowest"))
        c.lowestPrice = o["lowest"].toDouble();
    if (o.contains("highest"))
        c.highestPrice = o["highest"].toDouble();
    if (o.contains("producer"))
        c.producerId = o["producer"].toString().toLongLong();
    return partsSearch(c);
}

std::string ListDescription::statement() const {
    switch (kind_) {
    case Kind::DeviceParts:
        return DevicePartsStatement;
    case Kind::PartsSearch:
        return PartsSearchStatement;
    case Kind::None:
        break;
    }
    return std::string();
}

SqlParams ListDescription::params() const {
    switch (kind_) {
    case Kind::DeviceParts:
        return {textValue(deviceId_)};
    case Kind::PartsSearch:
        return {optionalValue(search_.codePattern, textValue),
                optionalValue(search_.descriptionPattern, textValue),
                optionalValue(search_.lowestPrice, realValue), optionalValue(search_.highestPrice, realValue),
                optionalValue(search_.producerId, integerValue)};
    case Kind::None:
        break;
    }
    return {};
}
