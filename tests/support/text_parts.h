#pragma once
// The fixed words of a named text around one of its arguments, for checks that find a text whose
// argument the test does not know in full (a library's detail, a size bound): the text is made with
// TextMark in place of that argument and split there.
#include <QString>

inline const QString TextMark = QStringLiteral("\x01");

// The words before the argument: TextBefore(texts::PackageDamaged(TextMark)).
inline QString TextBefore(const QString& text) {
    return text.section(TextMark, 0, 0);
}

// The words after the argument: TextAfter(texts::EntryLeavesStaging(TextMark)).
inline QString TextAfter(const QString& text) {
    return text.section(TextMark, 1);
}
