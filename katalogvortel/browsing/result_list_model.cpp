/*
 * Serves a Dataset's rows to item views as a table with fixed columns. setDataset resolves each
 * column's field index once, inside a model reset, so attached views reload all rows and headers.
 * cellText reads the dataset directly for each request, which is why the dataset must stay open
 * and unchanged while shown. Display text and tooltips both come from cellText, and alignment
 * comes from the field's type.
 */
#include "browsing/result_list_model.h"

#include "base/kvwindow.h"
#include "numtext.h"

ResultListModel::ResultListModel(std::vector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {}

void ResultListModel::setDataset(const Dataset* dataset) {
    beginResetModel();
    // A closed dataset is treated like none, so rowCount gives 0 and no cell is read from it.
    ds_ = dataset && dataset->Active() ? dataset : nullptr;
    fieldOfColumn_.clear();
    if (ds_)
        for (const Column& c : columns_) {
            const Field* f = ds_->FindField(c.field.toStdString());
            // A column whose field the result lacks gets -1, and its cells show empty text.
            fieldOfColumn_.push_back(f ? f->Index() : -1);
        }
    endResetModel();
}

QString ResultListModel::cellText(int row, int column) const {
    if (!ds_ || row < 0 || row >= ds_->RecordCount() || column < 0 || column >= columnCount())
        return QString();
    const int field = fieldOfColumn_[static_cast<size_t>(column)];
    if (field < 0 || ds_->CellIsNull(row, field))
        return QString();
    const std::string text = ds_->CellText(row, field);
    // Float cells are reformatted through numtext so the decimal separator is "."; text that does
    // not parse is shown as it stands.
    if (ds_->Fields(field).DataType() == FieldType::Float)
        if (auto v = numtext::parseFloat(text))
            return QString::fromStdString(numtext::formatFloat(*v));
    return QString::fromStdString(text);
}

int ResultListModel::rowCount(const QModelIndex& parent) const {
    // The model is flat: a valid parent has no children.
    return parent.isValid() || !ds_ ? 0 : ds_->RecordCount();
}

int ResultListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !ds_)
        return {};
    if (role == Qt::DisplayRole)
        return cellText(index.row(), index.column());
    if (role == Qt::ToolTipRole)
        return PlainToolTip(cellText(index.row(), index.column()));
    if (role == Qt::TextAlignmentRole) {
        // A valid index's column is within columns_, and fieldOfColumn_ holds one entry per column
        // whenever ds_ is set.
        const int field = fieldOfColumn_[static_cast<size_t>(index.column())];
        const bool number = field >= 0 && (ds_->Fields(field).DataType() == FieldType::Float ||
                                           ds_->Fields(field).DataType() == FieldType::Integer);
        // Float and Integer columns align right; missing and other fields align left.
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    return {};
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
        return columns_[static_cast<size_t>(section)].title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ResultListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
