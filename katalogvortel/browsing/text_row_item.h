#pragma once
// A row of a list whose two texts are set once when it is made: each text shows as it stands, and its
// tool tip (the same text, shown as plain text whatever markup it holds) is made only when it is
// asked for. A text that is a whole number written plainly (an id) is kept as that number. So a list
// of many thousand rows costs little more than one small object a row.
#include <QString>
#include <QTreeWidgetItem>

#include <array>
#include <cstdint>
#include <string_view>

class TextRowItem : public QTreeWidgetItem {
public:
    // The two texts in UTF-8; `tipColumns`: the first that many columns have a tool tip.
    TextRowItem(std::string_view first, std::string_view second, int tipColumns);

    QVariant data(int column, int role) const override;

private:
    // A text: the whole number it spells exactly (no sign "+", no leading zero, no "-0"), a short text
    // kept in place as UTF-8, or a longer one as a string of its own.
    struct Text {
        enum class Kind : std::uint8_t { Number, Short, Long };
        static constexpr size_t ShortBytes = 38;

        std::int64_t number = 0;
        QString longText;
        Kind kind = Kind::Long;
        std::uint8_t shortSize = 0;
        char shortText[ShortBytes];

        explicit Text(std::string_view utf8);
        QString toString() const;
    };
    std::array<Text, 2> texts_;
    int tipColumns_;
};
