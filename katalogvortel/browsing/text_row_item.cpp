/*
 * Picks a compact form for each text once, when the row is made, and turns it back into a string
 * whenever the list asks. The display and edit texts and the tool tips of the first `tipColumns`
 * columns come from those texts; other columns and roles go to the base item.
 */
#include "browsing/text_row_item.h"

#include "base/kvwindow.h"

#include <charconv>
#include <cstring>

TextRowItem::Text::Text(std::string_view utf8) {
    const char* end = utf8.data() + utf8.size();
    const auto [rest, error] = std::from_chars(utf8.data(), end, number);
    char again[24];
    const auto written = std::to_chars(again, again + sizeof again, number);
    // A text counts as a number only when printing the parsed value gives back the same bytes, so
    // "007" parses to 7, prints "7", and stays text.
    if (error == std::errc() && rest == end && std::string_view(again, size_t(written.ptr - again)) == utf8) {
        kind = Kind::Number;
    } else if (utf8.size() <= ShortBytes) {
        kind = Kind::Short;
        shortSize = std::uint8_t(utf8.size());
        std::memcpy(shortText, utf8.data(), utf8.size());
    } else {
        // The kind stays Long from its default.
        longText = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    }
}

QString TextRowItem::Text::toString() const {
    switch (kind) {
    case Kind::Number:
        return QString::number(number);
    case Kind::Short:
        return QString::fromUtf8(shortText, shortSize);
    case Kind::Long:
        break;
    }
    return longText;
}

TextRowItem::TextRowItem(std::string_view first, std::string_view second, int tipColumns)
    : texts_{Text(first), Text(second)}, tipColumns_(tipColumns) {}

QVariant TextRowItem::data(int column, int role) const {
    if (column >= 0 && column < int(texts_.size())) {
        const Text& text = texts_[size_t(column)];
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return text.toString();
        if (role == Qt::ToolTipRole && column < tipColumns_)
            return PlainToolTip(text.toString());
    }
    return QTreeWidgetItem::data(column, role);
}
