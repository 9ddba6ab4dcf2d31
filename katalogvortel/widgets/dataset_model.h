#pragma once
// Data-aware grids and edits over a Dataset.
//
// DatasetModel shows the rows of a Dataset as a table: one column per configured field (found by
// name, letter case ignored), or every field of the result when no columns are configured. It
// follows the dataset: opening or closing resets the model, a cursor move is announced through
// currentRowChanged(). BindGrid() ties a QTableView to the model so that the grid's selected row is
// always the dataset's current row, in both directions.
//
// The dataset must outlive the model: keep the model in a member declared after the dataset.
#include "dataset.h"

#include <QAbstractTableModel>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QTableView;

// "1 234 567.50": the integer part grouped by thousands with blanks, `decimals` decimals, "." as
// the decimal separator (the display format "999 999 999.99").
QString FormatGroupedNumber(double value, int decimals = 2);

class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;  // field name, letter case ignored
        QString title;  // header text
        int width = -1; // pixels; -1 leaves the grid's default
        // Display text of a non-NULL cell from its stored text; empty = default rendering.
        std::function<QString(const std::string&)> format;
    };

    explicit DatasetModel(Dataset& dataset, QObject* parent = nullptr);
    ~DatasetModel() override;

    Dataset& dataset() const { return ds_; }

    void setColumns(std::vector<Column> columns);
    const std::vector<Column>& columns() const { return columns_; }
    void setColumnTitle(int column, const QString& title);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The dataset's field shown in a column, or -1 (unknown field, dataset closed).
    int fieldIndex(int column) const;

signals:
    // The dataset's cursor now stands on `row` (-1: no row).
    void currentRowChanged(int row);

private:
    void onDatasetEvent(Dataset::Event event);
    void resolveFields();

    Dataset& ds_;
    int token_ = 0;
    std::vector<Column> columns_;
    std::vector<int> fieldOfColumn_;
};

// Shows `model` in `view` as a read-only grid with whole-row selection and keeps the view's selected
// row and the dataset's current row the same. Applies the columns' widths.
void BindGrid(QTableView* view, DatasetModel* model);

// Text of the current row's field for a data-aware edit: "" for NULL or when the dataset is closed
// or empty; floating-point fields with "." as separator.
QString CurrentFieldText(const Dataset& dataset, const std::string& field);
