#pragma once
// List description: which parts list a window shows (the parts search result or the parts list of
// one device) and the values bound into that list's statement, carried as one text. The exploded view
// and the parts search keep it and hand it to the part card, which runs the same statement again with
// the same values; no statement text passes between windows.
#include "database.h"

#include <QString>
#include <optional>

// The five conditions of a parts search; a condition that is not set is off.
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

    // The one-text form, and back. A text that is empty or not a list description gives Kind::None.
    QString encode() const;
    static ListDescription decode(const QString& text);

    Kind kind() const { return kind_; }
    const QString& deviceId() const { return deviceId_; }
    const PartsSearchConditions& search() const { return search_; }

    // The list's statement and the values bound into it; Kind::None has neither.
    std::string statement() const;
    SqlParams params() const;

    bool operator==(const ListDescription&) const = default;

private:
    Kind kind_ = Kind::None;
    QString deviceId_;
    PartsSearchConditions search_;
};
