/*
 * Walks every control of a window that is visible relative to it and estimates the width its text
 * needs from font metrics and style margins. It reports the control when that width exceeds its
 * own, or when a control with text leaves its parent's rectangle. neededWidth picks the estimate
 * by the control's class and gives 0 for other classes and for controls with no text, so those are
 * never reported as too narrow.
 */
#include "layout_check.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>

namespace {

// Falls back to the class name, so an unnamed control still gives a readable line such as "QLabel:
// needs 40 px, has 30".
QString nameOf(const QWidget& w) {
    return w.objectName().isEmpty() ? QString::fromLatin1(w.metaObject()->className()) : w.objectName();
}

// Multi-line text is measured line by line and the widest line wins: for "ab\nabcd" the result is
// the advance of "abcd" alone.
int textWidth(const QWidget& w, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, QFontMetrics(w.font()).horizontalAdvance(line));
    return widest;
}

// The width a control needs to show its whole text; 0 when it shows none that could be cut.
int neededWidth(const QWidget& w) {
    // Radio buttons and check boxes use the style's size hint, which covers the indicator and its
    // spacing as well as the text.
    if (auto* radio = qobject_cast<const QRadioButton*>(&w))
        return radio->text().isEmpty() ? 0 : radio->sizeHint().width();
    if (auto* check = qobject_cast<const QCheckBox*>(&w))
        return check->text().isEmpty() ? 0 : check->sizeHint().width();
    if (auto* button = qobject_cast<const QPushButton*>(&w)) {
        if (button->text().isEmpty())
            return 0;
        // Push buttons are measured by hand instead. Ampersands are dropped because they draw no
        // glyph, and the style's button margin plus one frame width on each side are added.
        const int margin = w.style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &w);
        const int frame = w.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &w);
        return textWidth(w, QString(button->text()).remove(QLatin1Char('&'))) + margin + 2 * frame;
    }
    if (auto* label = qobject_cast<const QLabel*>(&w)) {
        // A word-wrapped label can grow taller instead of being cut, and rich text is not measured
        // as plain characters, so both count as needing nothing.
        if (label->wordWrap() || label->text().isEmpty() || Qt::mightBeRichText(label->text()))
            return 0;
        return textWidth(w, label->text()) + 2 * label->frameWidth() + 2 * label->margin();
    }
    if (auto* edit = qobject_cast<const QLineEdit*>(&w)) {
        if (edit->text().isEmpty())
            return 0;
        const QMargins m = edit->textMargins();
        // QLineEdit's own inner margin (2 px each side) and its frame.
        const int frame =
            edit->hasFrame() ? w.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &w) : 0;
        return textWidth(w, edit->text()) + m.left() + m.right() + 2 * 2 + 2 * frame;
    }
    if (auto* combo = qobject_cast<const QComboBox*>(&w)) {
        if (combo->currentText().isEmpty())
            return 0;
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = combo->isEditable();
        // The gap between the combo box's width and its edit field, as the style lays it out,
        // covers the arrow and frame; adding it to the text width gives the width the whole box
        // needs.
        const QRect field =
            w.style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
        return textWidth(w, combo->currentText()) + (combo->width() - field.width());
    }
    // A group box is judged by its title only; the controls inside it are visited on their own as
    // children.
    if (auto* group = qobject_cast<const QGroupBox*>(&w))
        return group->title().isEmpty() ? 0 : textWidth(w, group->title()) + 16;
    return 0;
}

} // namespace

QStringList ControlsCutShort(const QWidget& window) {
    QStringList faults;
    // findChildren searches the whole tree, so controls inside group boxes and panels are checked
    // too, each against its direct parent.
    for (QWidget* w : window.findChildren<QWidget*>()) {
        // isVisibleTo skips controls hidden themselves or through an ancestor below the window,
        // and still counts a control whose window is not yet shown.
        if (!w->isVisibleTo(&window))
            continue;
        const int needed = neededWidth(*w);
        if (needed > w->width())
            faults << QStringLiteral("%1: needs %2 px, has %3").arg(nameOf(*w)).arg(needed).arg(w->width());
        const QWidget* parent = w->parentWidget();
        // The position check runs only for controls that show text; one control can give two
        // lines, one for its width and one for its position.
        if (needed > 0 && parent && !parent->rect().contains(w->geometry()))
            faults << QStringLiteral("%1: outside %2").arg(nameOf(*w), nameOf(*parent));
    }
    return faults;
}
