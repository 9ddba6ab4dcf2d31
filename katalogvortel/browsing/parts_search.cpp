/*
 * Turns the search window's box texts into PartsSearchConditions, picks the combo item that typed
 * text chooses, and filters keys in the price boxes. Conditions throws SearchError with a message
 * for the user at the first box it cannot use. The boxes are checked as lowest price, then highest
 * price, then producer id.
 */
#include "browsing/parts_search.h"

#include "base/message_texts.h"
#include "numtext.h"

namespace parts_search {

namespace {

// An empty box switches the condition off. Any other text must parse, so a stray letter is
// reported instead of being ignored.
std::optional<double> Price(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    if (auto v = numtext::parseFloat(text.toStdString()))
        return v;
    throw SearchError(texts::InvalidPrice(text).toStdString());
}

} // namespace

QString Pattern(const QString& text, Match match) {
    const QString percent = QStringLiteral("%");
    // Example: "ab" gives "%ab%" with Contains and "ab%" with StartsWith.
    return match == Match::Contains ? percent + text + percent : text + percent;
}

PartsSearchConditions Conditions(const SearchInput& input) {
    PartsSearchConditions c;
    if (!input.code.isEmpty())
        c.codePattern = Pattern(input.code, input.codeMatch);
    if (!input.description.isEmpty())
        c.descriptionPattern = Pattern(input.description, input.descriptionMatch);
    c.lowestPrice = Price(input.lowestPrice);
    c.highestPrice = Price(input.highestPrice);
    if (!input.producerId.isEmpty()) {
        const auto id = numtext::parseInteger(input.producerId.toStdString());
        if (!id)
            throw SearchError(texts::InvalidProducerId(input.producerId).toStdString());
        c.producerId = *id;
    }
    return c;
}

int ChosenItem(const QStringList& items, int currentIndex, const QString& text) {
    // The current item wins when it matches exactly. Items that differ only in letter case keep
    // the user's own choice.
    if (currentIndex >= 0 && currentIndex < items.size() && items[currentIndex] == text)
        return currentIndex;
    for (int i = 0; i < items.size(); ++i)
        if (items[i].compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

std::optional<QChar> PriceKey(QChar key, const QString& boxText) {
    const char16_t c = key.unicode();
    if (c == Backspace || c == Enter || (c >= u'0' && c <= u'9'))
        return key;
    if (c != u',' && c != u'.')
        return std::nullopt;
    // Example: with "12" in the box a "," gives "."; with "12.5" in the box it is refused.
    if (boxText.contains(QLatin1Char('.')))
        return std::nullopt;
    return QChar(u'.');
}

} // namespace parts_search
