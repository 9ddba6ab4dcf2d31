#pragma once
// What the parts search window does without a window: the search conditions from the boxes' texts,
// the producer that the combo's text chooses, and the key filter of the price boxes.
#include "browsing/list_description.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace parts_search {

// A search box's text that cannot become a condition; the message is meant for the user.
class SearchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Match { StartsWith, Contains };

// The LIKE pattern of a box: the text followed by "%", or "%" + text + "%". The text enters as typed,
// so its own "%" and "_" act as wildcards.
QString Pattern(const QString& text, Match match);

// The boxes of the search window as the user left them.
struct SearchInput {
    QString code;
    Match codeMatch = Match::StartsWith;
    QString description;
    Match descriptionMatch = Match::StartsWith;
    QString lowestPrice;
    QString highestPrice;
    // Id text of the producer to keep to; empty when the producer filter is off or chooses none.
    QString producerId;
};

// The five conditions: an empty box is off. A price text must be a number with "." as the decimal
// separator and a producer id a whole number, else SearchError.
PartsSearchConditions Conditions(const SearchInput& input);

// The combo item that an editable combo's text chooses: the current item when its text is the typed
// text, otherwise the first item whose text equals it ignoring letter case; -1 when none does.
int ChosenItem(const QStringList& items, int currentIndex, const QString& text);

// Control characters of the key filters.
inline constexpr char16_t Backspace = 8;
inline constexpr char16_t Enter = 13;

// The price boxes' key filter: the character to type for `key`, or nothing when the key is refused.
// Backspace, Enter, digits, "," and "." pass; "," turns into "."; a "." (also one turned from ",") is
// refused when the box already holds a ".".
std::optional<QChar> PriceKey(QChar key, const QString& boxText);

} // namespace parts_search
