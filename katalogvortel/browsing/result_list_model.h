#pragma once
// The parts search's result list: an item model over the rows of a Dataset with fixed columns. The
// dataset it shows can be exchanged, so that a new result replaces the old one only once it has been
// read whole; a search that fails leaves the list as it was.
#include "dataset.h"

#include <QAbstractTableModel>
#include <QString>

#include <vector>

class ResultListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field; // field name, letter case ignored
        QString title; // header text
    };

    explicit ResultListModel(std::vector<Column> columns, QObject* parent = nullptr);

    // Shows the rows of `dataset` (nullptr or a closed dataset: no rows). The dataset must stay open and
    // unchanged while it is shown.
    void setDataset(const Dataset* dataset);
    const Dataset* dataset() const { return ds_; }

    // The text a cell shows: the dataset's text of the value; floating-point numbers with "." as the
    // decimal separator; "" for NULL and for a field the result lacks.
    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<Column> columns_;
    const Dataset* ds_ = nullptr;
    std::vector<int> fieldOfColumn_; // -1 when the result has no such field
};
