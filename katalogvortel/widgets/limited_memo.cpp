/*
 * Enforces the memo's limits in two places. keyPressEvent refuses a typed character, or Enter at
 * the line limit, before the editor sees it, while LimitInsertedText trims any other insertion
 * afterwards. The contentsChange handler records where the latest insertion ends; the textChanged
 * handler then cuts the excess from that insertion's tail and stores the new length.
 */
#include "widgets/limited_memo.h"

#include "widgets/memo_lines.h"

#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

LimitedMemo::LimitedMemo(QWidget* parent) : QPlainTextEdit(parent) {
    length_ = Length();
    connect(document(), &QTextDocument::contentsChange, this, [this](int position, int, int added) {
        if (added > 0)
            insertedEnd_ = position + added;
    });
    connect(this, &QPlainTextEdit::textChanged, this, [this] { LimitInsertedText(); });
}

void LimitedMemo::SetTextWhole(const QString& text) {
    takingWhole_ = true;
    setPlainText(text);
    takingWhole_ = false;
}

int LimitedMemo::DisplayedLineCount() const {
    return static_cast<int>(MemoDisplayLines(*document()).size());
}

int LimitedMemo::Length() const {
    // characterCount() includes the document's closing paragraph separator, hence the -1.
    return document()->characterCount() - 1;
}

void LimitedMemo::LimitInsertedText() {
    const int length = Length();
    const int end = std::min(insertedEnd_, length);
    insertedEnd_ = -1;
    // A memo that already holds more (taken whole) keeps it, but takes nothing further.
    const int allowed = std::max(MaxLength, length_);
    if (takingWhole_ || length <= allowed || end < 0) {
        length_ = length;
        return;
    }
    QTextCursor cut(document());
    // Example: allowed 160, length 170, and the insertion ends at 50. This removes positions 40 to
    // 50, the last 10 inserted characters.
    cut.setPosition(std::max(0, end - (length - allowed)));
    cut.setPosition(end, QTextCursor::KeepAnchor);
    cut.removeSelectedText();
    length_ = Length();
}

void LimitedMemo::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && DisplayedLineCount() >= MaxLines)
        return;
    const QString text = enter ? QStringLiteral("\n") : event->text();
    if (!text.isEmpty() && (enter || text.at(0).isPrint())) {
        const QTextCursor cursor = textCursor();
        // Selected text is replaced by the typed character, so it does not count against the
        // limit.
        const int selected = cursor.selectionEnd() - cursor.selectionStart();
        if (Length() - selected + text.size() > MaxLength)
            return;
    }
    QPlainTextEdit::keyPressEvent(event);
}
