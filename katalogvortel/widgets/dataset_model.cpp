/*
 * Presents a Dataset as a read-only Qt table and keeps a QTableView's current row in step with the
 * dataset's cursor. DatasetModel subscribes to the dataset when it is built and unsubscribes when
 * it is destroyed. Opening or closing the dataset resets the model and maps the configured columns
 * to field indexes again, and every dataset event re-announces the cursor through
 * currentRowChanged. GridLink, made by BindGrid as a child of the view, moves the view to the
 * cursor on that signal and moves the cursor to the view on the selection model's signals. A busy
 * flag stops each direction from echoing back into the other.
 */
#include "widgets/dataset_model.h"

#include "numtext.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTableView>
#include <QTextDocument>

#include <cmath>

// Groups the absolute value's fixed text and adds the sign afterwards, so the minus sign is never
// counted in a group. Example: -1234567.5 with 2 decimals gives "1234567.50", whole part "1 234
// 567", result "-1 234 567.50".
QString FormatGroupedNumber(double value, int decimals) {
    const std::string fixed = numtext::formatFixed(std::fabs(value), decimals);
    const auto dot = fixed.find('.');
    const std::string whole = fixed.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? std::string() : fixed.substr(dot);
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        // A blank goes before each digit that starts a group of three counted from the right. For
        // a 7-digit whole part that is before indexes 1 and 4.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += ' ';
        grouped += whole[i];
    }
    // A value that rounds to zero is shown without a sign.
    const bool negative = value < 0 && fixed.find_first_not_of("0.") != std::string::npos;
    return QString::fromStdString((negative ? "-" : "") + grouped + fraction);
}

DatasetModel::DatasetModel(Dataset& dataset, QObject* parent) : QAbstractTableModel(parent), ds_(dataset) {
    // The callback captures this; only the destructor's Unsubscribe with token_ stops the dataset
    // from calling into a destroyed model.
    token_ = ds_.Subscribe([this](Dataset::Event e) { onDatasetEvent(e); });
    resolveFields();
}

DatasetModel::~DatasetModel() {
    ds_.Unsubscribe(token_);
}

void DatasetModel::setColumns(std::vector<Column> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    resolveFields();
    endResetModel();
}

void DatasetModel::setColumnTitle(int column, const QString& title) {
    if (column < 0 || column >= static_cast<int>(columns_.size()))
        return;
    columns_[static_cast<size_t>(column)].title = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void DatasetModel::resolveFields() {
    // While the dataset is closed the map stays empty, and fieldIndex returns -1 before looking
    // into it. A configured field missing from the result maps to -1, so its column shows empty
    // cells.
    fieldOfColumn_.clear();
    if (!ds_.Active())
        return;
    for (const Column& c : columns_) {
        const Field* f = ds_.FindField(c.field.toStdString());
        fieldOfColumn_.push_back(f ? f->Index() : -1);
    }
}

void DatasetModel::onDatasetEvent(Dataset::Event event) {
    // Only opening and closing change the field layout and row count and need a reset. Any other
    // event leaves the model as it is and only announces the cursor position.
    if (event == Dataset::Event::Opened || event == Dataset::Event::Closed) {
        beginResetModel();
        resolveFields();
        endResetModel();
    }
    emit currentRowChanged(ds_.RecNo());
}

int DatasetModel::fieldIndex(int column) const {
    if (!ds_.Active() || column < 0)
        return -1;
    // With no configured columns, each column shows the field with the same index.
    if (columns_.empty())
        return column < ds_.FieldCount() ? column : -1;
    if (column >= static_cast<int>(fieldOfColumn_.size()))
        return -1;
    return fieldOfColumn_[static_cast<size_t>(column)];
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !ds_.Active())
        return 0;
    return ds_.RecordCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    if (!columns_.empty())
        return static_cast<int>(columns_.size());
    return ds_.Active() ? ds_.FieldCount() : 0;
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    // rowCount() is 0 while the dataset is closed, so every index is refused then.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int field = fieldIndex(index.column());
    if (field < 0)
        return {};
    const FieldType type = ds_.Fields(field).DataType();
    if (role == Qt::TextAlignmentRole) {
        const bool number = type == FieldType::Integer || type == FieldType::Float;
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    if (role == Qt::ToolTipRole) {
        // Catalogue data, shown as it stands whatever markup it holds.
        const QString text = data(index, Qt::DisplayRole).toString();
        return text.isEmpty() ? QString() : Qt::convertFromPlainText(text);
    }
    if (role != Qt::DisplayRole)
        return {};
    // A NULL cell becomes an empty string before any formatter runs, so a Column's format only
    // ever sees non-NULL text.
    if (ds_.CellIsNull(index.row(), field))
        return QString();
    const std::string text = ds_.CellText(index.row(), field);
    if (columns_.size() > static_cast<size_t>(index.column())) {
        const Column& c = columns_[static_cast<size_t>(index.column())];
        if (c.format)
            return c.format(text);
    }
    // Float text is parsed and formatted again by numtext; text that does not parse is shown as
    // stored.
    if (type == FieldType::Float)
        if (auto v = numtext::parseFloat(text))
            return QString::fromStdString(numtext::formatFloat(*v));
    return QString::fromStdString(text);
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    // Configured titles come first; a section without a configured column falls back to the field
    // name.
    if (section >= 0 && section < static_cast<int>(columns_.size()))
        return columns_[static_cast<size_t>(section)].title;
    if (ds_.Active() && section >= 0 && section < ds_.FieldCount())
        return QString::fromStdString(ds_.Fields(section).FieldName());
    return {};
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // ItemIsEditable is never set, so the grid cannot edit cells.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

namespace {

// Keeps a grid's selected row and its dataset's cursor together. Lives as a child of the view.
class GridLink : public QObject {
public:
    GridLink(QTableView* view, DatasetModel* model) : QObject(view), view_(view), model_(model) {
        connect(model, &DatasetModel::currentRowChanged, this, [this](int row) { showRow(row); });
        connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& current) { takeRow(current); });
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { keepHighlight(); });
        showRow(model->dataset().RecNo());
    }

private:
    void showRow(int row) {
        // busy_ stops the selection-model signals raised by setCurrentIndex from moving the cursor
        // back. view_ is a QPointer, so it reads null once the view is destroyed.
        if (busy_ || !view_)
            return;
        busy_ = true;
        if (row < 0 || row >= model_->rowCount()) {
            view_->selectionModel()->clear();
        } else {
            const QModelIndex current = view_->currentIndex();
            // The current column is kept so that moving to another row does not scroll the grid
            // back to its first column.
            const int column = current.isValid() ? current.column() : 0;
            view_->selectionModel()->setCurrentIndex(
                model_->index(row, column), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            view_->scrollTo(model_->index(row, column));
        }
        busy_ = false;
    }

    // A click into the grid's empty part (or Ctrl+click on the selected row) clears the selection
    // while the current row stays: the dataset's current row is highlighted again.
    void keepHighlight() {
        if (busy_ || !view_ || view_->selectionModel()->hasSelection())
            return;
        const Dataset& ds = model_->dataset();
        if (ds.Active() && ds.RecNo() >= 0)
            showRow(ds.RecNo());
    }

    void takeRow(const QModelIndex& current) {
        if (busy_ || !current.isValid())
            return;
        Dataset& ds = model_->dataset();
        // Skipping the row the cursor already stands on avoids a needless SetRecNo. The
        // currentRowChanged that SetRecNo may raise arrives while busy_ is set, so showRow ignores
        // it.
        if (!ds.Active() || current.row() == ds.RecNo())
            return;
        busy_ = true;
        try {
            ds.SetRecNo(current.row());
        } catch (...) {
            // busy_ is cleared before the exception propagates; otherwise the link would ignore
            // every later change.
            busy_ = false;
            throw;
        }
        busy_ = false;
    }

    QPointer<QTableView> view_;
    DatasetModel* model_;
    bool busy_ = false;
};

} // namespace

void BindGrid(QTableView* view, DatasetModel* model) {
    // setModel comes before GridLink is made, because setting a model gives the view a new
    // selection model, which GridLink connects to.
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // One text line per row, as a database grid shows it.
    view->setWordWrap(false);
    // Row height is one line of the view's font plus 6 pixels.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    // Only positive widths are applied; -1 leaves the grid's default width.
    for (int c = 0; c < static_cast<int>(model->columns().size()); ++c)
        if (model->columns()[static_cast<size_t>(c)].width > 0)
            view->setColumnWidth(c, model->columns()[static_cast<size_t>(c)].width);
    new GridLink(view, model);
}

QString CurrentFieldText(const Dataset& dataset, const std::string& field) {
    // Returns an empty string when the dataset is closed, has no current row, or lacks the named
    // field.
    if (!dataset.Active() || dataset.RecNo() < 0)
        return QString();
    const Field* f = dataset.FindField(field);
    if (!f)
        return QString();
    return QString::fromStdString(f->AsString());
}
