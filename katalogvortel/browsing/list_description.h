#pragma once
// List description: which parts list a window shows (the parts search result or the parts list of
// one device) and the values bound into that list's statement, carried as one text. The exploded view
// and the parts search keep it and hand it to the part card, which runs the same statement again with
// the same values; no statement text passes between windows.
#include "database.h"

#include <QString>
#include <optional>

// The five conditions of a parts search; a condition that is not set is off. Prices are finite.
struct PartsSearchConditions {
    std::optional<QString> codePattern;        // LIKE pattern of czesci.code
    std::optional<QString> descriptionPattern; // LIKE pattern of czesci.description
    std::optional<double> lowestPrice;         // czesci.price >= value
    std::optional<double> highestPrice;        // czesci.price <= value
    std::optional<qint64> producerId;          // czesci.id_producenci = value

    bool operator==(const PartsSearchConditions&) const = default;
};

class ListDescription {
public:
    enum class Kind { None, DeviceParts, PartsSearch };

    ListDescription() = default;
    static ListDescription deviceParts(const QString& deviceId);
    static ListDescription partsSearch(const PartsSearchConditions& conditions);

    // The one-text form, and back: a compact JSON object that keeps every text whole, whatever
    // separators, quotes, line breaks or letters it holds. A text that is empty or not a well-formed
    // list description (unknown list, a value of the wrong kind, a price that is no finite number, a
    // producer id that is no whole number) gives Kind::None.
    QString encode() const;
    static ListDescription decode(const QString& text);

    Kind kind() const { return kind_; }
    const QString& deviceId() const { return deviceId_; }
    const PartsSearchConditions& search() const { return search_; }

    // The list's statement and the values bound into it; Kind::None has neither.
    //  - DeviceParts: the device's parts with their positions, drawings and producers, one row per
    //    position, ordered by cposition; the device id is bound as text.
    //  - PartsSearch: every part with its producer's name as nazwa_prod ("-" when the part has no
    //    producer name) that passes the conditions that are on, ordered by code; an off condition is
    //    bound as NULL and holds for every part, the patterns are bound as they are (a "%" or "_" in
    //    them is a wildcard), prices as floating-point numbers, the producer id as a whole number.
    std::string statement() const;
    SqlParams params() const;

    bool operator==(const ListDescription&) const = default;

private:
    Kind kind_ = Kind::None;
    QString deviceId_;
    PartsSearchConditions search_;
};
