#pragma once
// Keeps one column of a list view as wide as the room the other visible columns leave in the view,
// at least its width when the filler is made, so that a wider window gives the room to that column
// and the list needs a horizontal bar only where the column cannot get narrower.
#include <QObject>

class QAbstractItemView;
class QHeaderView;

class ColumnFiller : public QObject {
public:
    // Owned by the view.
    ColumnFiller(QAbstractItemView* view, QHeaderView* header, int column, int least);

    // Fits the column to the view's present width (also done on every resize of the view); call it
    // after the view's rows were replaced.
    void Fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView* view_;
    QHeaderView* header_;
    int column_;
    int least_;
};
