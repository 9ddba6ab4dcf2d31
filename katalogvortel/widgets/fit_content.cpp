#include "widgets/fit_content.h"

#include <QLayout>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

void MakeRoomForText(QLineEdit* edit, const QString& sample) {
    // As the line edit measures itself: the text, its margins of 2 pixels a side and the text
    // margins, inside the style's frame.
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth =
        edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QMargins text = edit->textMargins();
    const int contents =
        edit->fontMetrics().horizontalAdvance(sample) + 2 * 2 + text.left() + text.right() + 1;
    const int width =
        edit->style()
            ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(contents, edit->height()), edit)
            .width();
    edit->setMinimumWidth(width);
    edit->setMaximumWidth(std::max(edit->maximumWidth(), width));
}

void OpenLargeEnough(QWidget* window) {
    QLayout* layout = window->layout();
    if (!layout)
        return;
    // Captions just set have not reached the window's layout yet: every layout measures afresh.
    for (QLayout* inner : window->findChildren<QLayout*>())
        inner->invalidate();
    layout->invalidate();
    const QSize need = window->minimumSize().expandedTo(layout->minimumSize());
    window->setMinimumSize(need);
    if (window->width() < need.width() || window->height() < need.height())
        window->resize(window->size().expandedTo(need));
}
