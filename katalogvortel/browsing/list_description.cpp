/*
 * Builds the one-text list description and gives each kind's statement with its bound values. The
 * two factories set the kind and its payload, and every other field keeps its default. encode
 * writes a compact JSON object keyed by "list" and leaves out the conditions that are off. decode
 * checks every key and gives a default description (Kind::None) at the first value that does not
 * fit. statement() and params() have to agree by position: the five values of a parts search fill
 * ?1 to ?5 in the order that params() lists them.
 */
#include "browsing/list_description.h"

#include "report/device_parts.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// Every part that passes the conditions that are on; an off condition is bound as NULL and is true.
const char* const PartsSearchStatement =
    "select czesci.*, ifnull(producenci.description, '-') as nazwa_prod "
    "from czesci left join producenci on czesci.id_producenci = producenci.id_producenci "
    "where (?1 is null or czesci.code like ?1) and (?2 is null or czesci.description like ?2) "
    "and (?3 is null or czesci.price >= ?3) and (?4 is null or czesci.price <= ?4) "
    "and (?5 is null or czesci.id_producenci = ?5) order by czesci.code";

// encode and decode share these key texts, so a renamed key has to change here only, or older
// texts stop decoding.
const QString KindKey = QStringLiteral("list");
const QString DeviceKind = QStringLiteral("device");
const QString SearchKind = QStringLiteral("search");
const QString DeviceKey = QStringLiteral("device");
const QString CodeKey = QStringLiteral("code");
const QString DescriptionKey = QStringLiteral("description");
const QString LowestKey = QStringLiteral("lowest");
const QString HighestKey = QStringLiteral("highest");
const QString ProducerKey = QStringLiteral("producer");

// An off condition becomes NULL, which makes its "?n is null" clause true for every part.
SqlValue textValue(const std::optional<QString>& v) {
    return v ? SqlValue::text(v->toStdString()) : SqlValue::null();
}
SqlValue realValue(const std::optional<double>& v) {
    return v ? SqlValue::real(*v) : SqlValue::null();
}
SqlValue integerValue(const std::optional<qint64>& v) {
    return v ? SqlValue::integer(*v) : SqlValue::null();
}

// One optional value of a decoded object: absent is off; present with the wrong kind fails.
bool readText(const QJsonObject& o, const QString& key, std::optional<QString>& out) {
    // An absent key leaves the optional empty. encode leaves off conditions out, so a round trip
    // keeps each condition off or on.
    if (!o.contains(key))
        return true;
    if (!o[key].isString())
        return false;
    out = o[key].toString();
    return true;
}

bool readPrice(const QJsonObject& o, const QString& key, std::optional<double>& out) {
    if (!o.contains(key))
        return true;
    // A JSON number that gives no finite double fails the whole decode rather than becoming an
    // unbounded price.
    if (!o[key].isDouble() || !std::isfinite(o[key].toDouble()))
        return false;
    out = o[key].toDouble();
    return true;
}

// Ids travel as text, so that no 64-bit id is rounded through a double.
bool readId(const QJsonObject& o, const QString& key, std::optional<qint64>& out) {
    if (!o.contains(key))
        return true;
    if (!o[key].isString())
        return false;
    bool ok = false;
    // toLongLong fails on text that is not a whole number or that is outside the qint64 range, for
    // example "12a" or "1.5". It pairs with QString::number in encode.
    const qint64 id = o[key].toString().toLongLong(&ok);
    if (!ok)
        return false;
    out = id;
    return true;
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

// Kind::None encodes as empty text, and decode turns that back into Kind::None because an empty
// text parses to no JSON object.
QString ListDescription::encode() const {
    QJsonObject o;
    switch (kind_) {
    case Kind::None:
        return QString();
    case Kind::DeviceParts:
        o[KindKey] = DeviceKind;
        o[DeviceKey] = deviceId_;
        break;
    case Kind::PartsSearch:
        o[KindKey] = SearchKind;
        // Only conditions that are set are written. An empty pattern that is set, such as "", is
        // still written and decodes as on.
        if (search_.codePattern)
            o[CodeKey] = *search_.codePattern;
        if (search_.descriptionPattern)
            o[DescriptionKey] = *search_.descriptionPattern;
        if (search_.lowestPrice)
            o[LowestKey] = *search_.lowestPrice;
        if (search_.highestPrice)
            o[HighestKey] = *search_.highestPrice;
        if (search_.producerId)
            o[ProducerKey] = QString::number(*search_.producerId);
        break;
    }
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

ListDescription ListDescription::decode(const QString& text) {
    // Malformed JSON, an array or an empty text all give a document that is no object.
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return {};
    const QJsonObject o = doc.object();
    // A missing or non-text "list" value gives an empty kind, which matches neither kind below.
    const QString kind = o[KindKey].toString();
    if (kind == DeviceKind) {
        if (!o[DeviceKey].isString())
            return {};
        return deviceParts(o[DeviceKey].toString());
    }
    if (kind != SearchKind)
        return {};
    PartsSearchConditions c;
    // The checks run in order and stop at the first failure. One bad value voids the whole
    // description, not just that condition.
    if (!readText(o, CodeKey, c.codePattern) || !readText(o, DescriptionKey, c.descriptionPattern) ||
        !readPrice(o, LowestKey, c.lowestPrice) || !readPrice(o, HighestKey, c.highestPrice) ||
        !readId(o, ProducerKey, c.producerId))
        return {};
    return partsSearch(c);
}

// The DeviceParts statement comes from device_parts::Statement, and its single ? takes the device
// id from params().
std::string ListDescription::statement() const {
    switch (kind_) {
    case Kind::DeviceParts:
        return device_parts::Statement(true);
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
        return {SqlValue::text(deviceId_.toStdString())};
    case Kind::PartsSearch:
        // The order here is code, description, lowest, highest, producer, the same as ?1 to ?5 in
        // PartsSearchStatement. Swapping two entries would compare prices against patterns.
        return {textValue(search_.codePattern), textValue(search_.descriptionPattern),
                realValue(search_.lowestPrice), realValue(search_.highestPrice),
                integerValue(search_.producerId)};
    case Kind::None:
        break;
    }
    return {};
}
