#include "widgets/mask_edit.h"

#include <QFocusEvent>
#include <QMouseEvent>

#include <vector>

MaskEdit::MaskEdit(QWidget* parent) : QLineEdit(parent) {}

namespace {

// For each position of an input mask: true for an input position, false for a separator the mask
// writes itself. "<", ">" and "!" take no position; "\" makes the next character a separator.
std::vector<bool> InputPositions(const QString& mask) {
    static const QString kInput = QStringLiteral("AaNnXx90Dd#HhBb");
    std::vector<bool> input;
    const QString spec = mask.section(QLatin1Char(';'), 0, 0);
    for (qsizetype i = 0; i < spec.size(); ++i) {
        const QChar c = spec.at(i);
        if (c == u'<' || c == u'>' || c == u'!')
            continue;
        if (c == u'\\') {
            ++i;
            input.push_back(false);
            continue;
        }
        input.push_back(kInput.contains(c));
    }
    return input;
}

QChar BlankOf(const QString& mask) {
    const QString blank = mask.section(QLatin1Char(';'), 1, 1);
    return blank.isEmpty() ? QLatin1Char(' ') : blank.at(0);
}

} // namespace

int MaskEdit::FirstEmptyPosition() const {
    if (inputMask().isEmpty())
        return -1;
    // The display text shows every position of the mask; an empty input position shows the blank.
    const std::vector<bool> input = InputPositions(inputMask());
    const QString shown = displayText();
    const QChar blank = BlankOf(inputMask());
    for (int i = 0; i < static_cast<int>(input.size()) && i < shown.size(); ++i)
        if (input[static_cast<std::size_t>(i)] && shown.at(i) == blank)
            return i;
    return -1;
}

// A cursor in the empty stretch after the first empty position (or after the mask) moves back to
// that position; one among typed characters stays.
void MaskEdit::KeepCursorInReach() {
    if (hasSelectedText())
        return;
    const int first = FirstEmptyPosition();
    const int cursor = cursorPosition();
    if (first < 0 || cursor <= first)
        return;
    const std::vector<bool> input = InputPositions(inputMask());
    const QString shown = displayText();
    const QChar blank = BlankOf(inputMask());
    for (int i = first; i < cursor && i < static_cast<int>(input.size()); ++i)
        if (input[static_cast<std::size_t>(i)] && shown.at(i) != blank)
            return;
    setCursorPosition(first);
}

void MaskEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // By keyboard the line edit puts the cursor on the mask's first position, where typing would
    // overwrite what is there: it goes to the first empty position instead.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
        reason == Qt::ShortcutFocusReason) {
        const int first = FirstEmptyPosition();
        if (first >= 0 && !hasSelectedText())
            setCursorPosition(first);
        return;
    }
    KeepCursorInReach();
}

void MaskEdit::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    KeepCursorInReach();
}

void MaskEdit::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    KeepCursorInReach();
}
