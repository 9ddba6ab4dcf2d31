#include "widgets/column_filler.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHeaderView>

#include <algorithm>

ColumnFiller::ColumnFiller(QAbstractItemView* view, QHeaderView* header, int column, int least)
    : QObject(view), view_(view), header_(header), column_(column), least_(least) {
    header_->setStretchLastSection(false);
    view_->viewport()->installEventFilter(this);
    Fit();
}

void ColumnFiller::Fit() {
    // Hidden again first: after the view's rows were replaced the header can go on counting the
    // widths its hidden sections had, and show a horizontal bar for nothing.
    for (int c = 0; c < header_->count(); ++c)
        if (header_->isSectionHidden(c)) {
            header_->showSection(c);
            header_->hideSection(c);
        }
    int others = 0;
    for (int c = 0; c < header_->count(); ++c)
        if (c != column_ && !header_->isSectionHidden(c))
            others += header_->sectionSize(c);
    header_->resizeSection(column_, std::max(least_, view_->viewport()->width() - others));
}

bool ColumnFiller::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize)
        Fit();
    return QObject::eventFilter(watched, event);
}
