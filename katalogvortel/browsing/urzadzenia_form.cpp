#include "browsing/urzadzenia_form.h"

#include "base/message_texts.h"
#include "base/messages.h"
#include "base/parametry.h"
#include "base/window_calls.h"
#include "browsing/device_listing.h"
#include "browsing/picture_file.h"
#include "browsing/schemat_form.h"
#include "browsing/text_row_item.h"
#include "ui_urzadzenia_form.h"
#include "widgets/column_filler.h"
#include "widgets/dataset_model.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>

Turzadzenia_form* urzadzenia_form = nullptr;

namespace {

std::string Std(const QString& s) {
    return s.toStdString();
}

bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Column of the device list that holds the device id.
constexpr int IdColumn = 1;

// The rows of a statement as list items: the two named fields are the texts, the first `tipColumns`
// of them with a tool tip.
QList<QTreeWidgetItem*> ReadItems(Dataset& dataset, const SqlQuery& query, const std::string& first,
                                  const std::string& second, int tipColumns) {
    QList<QTreeWidgetItem*> items;
    try {
        dataset.ReadRows(query.sql, query.params, {first, second}, [&](const std::string_view* texts) {
            items.append(new TextRowItem(texts[0], texts[1], tipColumns));
        });
    } catch (...) {
        qDeleteAll(items);
        throw;
    }
    return items;
}

} // namespace

Turzadzenia_form::Turzadzenia_form(QWidget* parent)
    : KvWindow(parent), ui(std::make_unique<Ui::urzadzenia_form>()) {
    ui->setupUi(this);
    ui->ListView2->setHeaderLabels({texts::ColumnData(), texts::ColumnValue()});
    move(2, 132);

    // The heading strip: dark grey bold title over a light panel with the catalogue's maroon rule.
    ui->Panel1->setStyleSheet(QStringLiteral(
        "QFrame#Panel1 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fafafa, stop:1 #e2e2e2);"
        " border: none; border-bottom: 2px solid #800000; }"));
    QFont heading = ui->Label3->font();
    heading.setBold(true);
    heading.setPixelSize(26);
    ui->Label3->setFont(heading);
    ui->Label3->setStyleSheet(QStringLiteral("color: rgb(73, 73, 73);"));

    QFont bold = ui->Label1->font();
    bold.setBold(true);
    ui->Label1->setFont(bold);
    QFont edit = ui->DBEdit1->font();
    edit.setPixelSize(16);
    ui->DBEdit1->setFont(edit);
    ui->Image1->setFrameShape(QFrame::StyledPanel);
    ui->Image1->setBackgroundRole(QPalette::Base);
    ui->Image1->setAutoFillBackground(true);

    ui->ListView1->setColumnWidth(0, 200);
    ui->ListView1->setColumnHidden(IdColumn, true);
    ui->ListView2->setColumnWidth(0, 200);
    ui->ListView2->setColumnWidth(1, 250);
    // The names and values take the width the lists have; one cut short shows whole as a hint.
    devicesFiller_ = new ColumnFiller(ui->ListView1, ui->ListView1->header(), 0, 120);
    new ColumnFiller(ui->ListView2, ui->ListView2->header(), 1, 120);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* refresh = PopupMenu1->addAction(QStringLiteral("odświerz"));
    refresh->setObjectName(QStringLiteral("MenuItem1"));
    connect(refresh, &QAction::triggered, this, [this] { RunHandler([this] { MenuItem1Click(); }); });
    connect(ui->TreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (QTreeWidgetItem* node = ui->TreeView1->itemAt(pos))
            ui->TreeView1->setCurrentItem(node);
        PopupMenu1->popup(ui->TreeView1->viewport()->mapToGlobal(pos));
    });

    OnClick(ui->Button3, [this] { wyp_liste(); });
    OnClick(ui->Button2, [this] { wyp_liste(); });
    OnClick(ui->Button1, [this] { Button1Click(); });
    connect(ui->CheckBox1, &QCheckBox::toggled, this, [this](bool on) { ui->ComboBox1->setEnabled(on); });
    connect(ui->CheckBox2, &QCheckBox::toggled, this, [this](bool on) { ui->Edit1->setEnabled(on); });
    ui->ComboBox1->setEnabled(ui->CheckBox1->isChecked());
    ui->Edit1->setEnabled(ui->CheckBox2->isChecked());
    connect(ui->ListView1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { ListView1SelectionChanged(); });
    // A click on a device arrives after the click has changed the selection.
    connect(ui->ListView1, &QTreeWidget::clicked, this, [this] { RunHandler([this] { ListView1Click(); }); });
    ui->Edit3->installEventFilter(this);
    ui->ListView1->installEventFilter(this);
    ui->ListView1->viewport()->installEventFilter(this);
    ui->TreeView1->viewport()->installEventFilter(this);
    connect(ui->TreeView1, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* node) { RunHandler([this, node] { TreeView1Collapsed(node); }); });

    RegisterOperation(calls::ListDevicesUsingOperation, [this](const QString& code) { wyp_liste_z(code); });
    ui->ListView1->setFocus();
}

Turzadzenia_form::~Turzadzenia_form() = default;

bool Turzadzenia_form::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == ui->Edit3)
            RunHandler([&] { Edit3KeyPress(key); });
        else if (watched == ui->ListView1)
            RunHandler([&] { ListView1KeyPress(key); });
    } else if (type == QEvent::MouseButtonDblClick && watched == ui->ListView1->viewport()) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            RunHandler([this] { Button1Click(); });
    } else if (watched == ui->TreeView1->viewport() &&
               (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        const bool besideNodes = !ui->TreeView1->itemAt(at);
        // A click on a node's expand arrow only expands or collapses it.
        if (OnExpandArrow(at))
            return KvWindow::eventFilter(watched, event);
        if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
            RunHandler([this] { TreeView1Click(); }); // a click on a node has selected it by now
        // A click beside the nodes leaves the selection as it was.
        if (besideNodes) {
            ui->TreeView1->setFocus(Qt::MouseFocusReason);
            return true;
        }
    }
    return KvWindow::eventFilter(watched, event); // every key and click goes on unchanged
}

void Turzadzenia_form::SetCaptions() {
    setWindowTitle(TLUM[text::HeatersList]);
    ui->Label3->setText(TLUM[text::HeatersList]);
    ui->ListView1->headerItem()->setText(0, TLUM[text::Description]);
    ui->Label1->setText(TLUM[text::Device]);
    ui->Button1->setText(TLUM[text::ExplodedView]);
    ui->RadioButton1->setText(TLUM[text::StartsWith]);
    ui->RadioButton2->setText(TLUM[text::Contains]);
    ui->GroupBox1->setTitle(TLUM[text::Search]);
    ui->Button3->setText(TLUM[text::Search]);
}

void Turzadzenia_form::FormShow() {
    SetCaptions();
    KeepMinimumSize(QSize(772, 534));
    ui->ListView2->clear();
    ShowPicture(StartPictureFile(BAZA_KAT));
    const std::string db = Std(DatabasePath());
    Sqlite3Dataset1.SetFileName(db);
    Sqlite3Dataset2.SetFileName(db);
    Dataset_max.SetFileName(db);
    ui->CheckBox1->setChecked(true);
    ui->CheckBox2->setChecked(false);
    wyp_tree();
}

void Turzadzenia_form::ResetForCatalogue() {
    ui->CheckBox1->setChecked(true);
    ui->CheckBox2->setChecked(false);
    ui->ListView1->clear();
}

// ---- the device list ----

void Turzadzenia_form::wyp_liste() {
    const std::string db = Std(DatabasePath());
    Sqlite3Dataset1.SetFileName(db);
    Sqlite3Dataset2.SetFileName(db);
    listingSelects_ = true; // removing the items runs no select handler
    ui->ListView1->clear();
    shownItem_ = nullptr;
    listingSelects_ = false;
    Sqlite3Dataset1.Close();

    DeviceListFilter filter;
    filter.searchText = ui->Edit3->text();
    filter.contain = ui->RadioButton2->isChecked();
    filter.groupFilter = ui->CheckBox1->isChecked();
    filter.currentGroup = RIR_ID_GRU;
    filter.codeFilter = ui->CheckBox2->isChecked();
    filter.code = ui->Edit1->text();
    const std::optional<SqlQuery> query = DeviceListQuery(filter);
    if (!query)
        return;

    // Only the two shown columns of the rows are read, straight into the list's items.
    const QList<QTreeWidgetItem*> items =
        ReadItems(Sqlite3Dataset1, *query, "description", "id_urzadzenia", 1);
    ILE_U = int(items.size());
    ui->ListView1->addTopLevelItems(items);
    devicesFiller_->Fit();

    if (ILE_U > 0) {
        // Selecting the first device makes it current; its handler runs here, inside the listing.
        QTreeWidgetItem* first = ui->ListView1->topLevelItem(0);
        listingSelects_ = true;
        ui->ListView1->setCurrentItem(first);
        listingSelects_ = false;
        ListView1SelectItem(first);
    } else {
        Sqlite3Dataset2.Close();
        const SqlQuery none = NoDeviceRowQuery();
        Sqlite3Dataset2.Open(none.sql, none.params);
        ui->DBEdit1->setText(CurrentFieldText(Sqlite3Dataset2, "description"));
        ui->DBEdit2->setText(CurrentFieldText(Sqlite3Dataset2, "nazwa_grupy"));
    }
}

void Turzadzenia_form::wyp_liste_z(const QString& code) {
    ui->Edit3->clear();
    ui->Edit1->setText(code);
    ui->CheckBox1->setChecked(false);
    ui->CheckBox2->setChecked(true);
    wyp_liste();
    if (ILE_U == 0) {
        msg::ShowMessage(TLUM[text::DeviceNotFound]);
        close();
    }
}

// A change of the selection makes the list's current item the current device, once, and only when
// it is another device: the items that lost the selection are left alone, and selecting every item
// (Ctrl+A) or Ctrl-clicking the current one changes nothing.
void Turzadzenia_form::ListView1SelectionChanged() {
    if (listingSelects_)
        return;
    QTreeWidgetItem* current = ui->ListView1->currentItem();
    if (!current || current == shownItem_)
        return;
    RunHandler([this, current] { ListView1SelectItem(current); });
}

void Turzadzenia_form::ListView1SelectItem(QTreeWidgetItem* item) {
    shownItem_ = item;
    RIR_ID_URZADZENIA = item->text(IdColumn);
    wyp_liste_p();

    Sqlite3Dataset2.Close();
    const SqlQuery row = DeviceRowQuery(RIR_ID_URZADZENIA);
    Sqlite3Dataset2.Open(row.sql, row.params);
    ui->DBEdit1->setText(CurrentFieldText(Sqlite3Dataset2, "description"));
    ui->DBEdit1->setCursorPosition(0);
    ui->DBEdit2->setText(CurrentFieldText(Sqlite3Dataset2, "nazwa_grupy"));
    RIR_ID_GRU = CurrentFieldText(Sqlite3Dataset2, "id_grupy");

    ShowDevicePhoto(DevicePhotoFile(BAZA_KAT, CurrentFieldText(Sqlite3Dataset2, "photo")));
}

// A photo is decoded only when Image1 does not show that file already, unchanged since it was read.
void Turzadzenia_form::ShowDevicePhoto(const QString& file) {
    const QFileInfo info(file);
    const ShownPhoto photo{file, info.lastModified(), info.size()};
    if (photo == shownPhoto_)
        return;
    ui->Image1->setPixmap(QPixmap::fromImage(LoadJpegPicture(file)));
    shownPhoto_ = photo;
}

void Turzadzenia_form::wyp_liste_p() {
    ui->ListView2->clear();
    const SqlQuery rows = DescriptionRowsQuery(RIR_ID_URZADZENIA);
    const QList<QTreeWidgetItem*> items = ReadItems(Sqlite3Dataset1, rows, "tytul", "opis", 2);
    ui->ListView2->addTopLevelItems(items);
    if (!items.isEmpty())
        ui->ListView2->setCurrentItem(items.first());
}

void Turzadzenia_form::ShowPicture(const QString& file) {
    shownPhoto_ = {};
    ui->Image1->setPixmap(QPixmap::fromImage(LoadPicture(file)));
}

// ---- keys and clicks ----

void Turzadzenia_form::Edit3KeyPress(int key) {
    if (IsEnter(key))
        wyp_liste();
}

void Turzadzenia_form::ListView1KeyPress(int key) {
    if (IsEnter(key))
        Button1Click();
}

void Turzadzenia_form::Button1Click() {
    if (RIR_ID_URZADZENIA.isEmpty()) {
        msg::ShowMessage(TLUM[text::SelectDevice]);
        return;
    }
    schemat_form->ShowDevice(RIR_ID_URZADZENIA, ui->DBEdit1->text());
}

// ---- the group tree ----

void Turzadzenia_form::ClearTree() {
    // The nodes go from the last to the first; the entries that pointed at them go with them.
    QTreeWidget* tree = ui->TreeView1;
    tree->clear();
    NODE_TAB.clear();
    entryOfNode_.clear();
    placement_.clear();
    ILE_NODE_TAB = 0;
    RIR_NODE = nullptr;
}

void Turzadzenia_form::wyp_tree() {
    ClearTree();
    Dataset_max.Close();
    Dataset_max.Open("select * from grupy order by id_pot");
    // A failure while the rows are read and placed ends the build without a message: the groups
    // placed so far stay in the tree, and the window goes on as after a complete build.
    try {
        const int description = Dataset_max.FieldByName("description").Index();
        const int id = Dataset_max.FieldByName("id_grupy").Index();
        const int parentId = Dataset_max.FieldByName("id_pot").Index();
        const int rows = Dataset_max.RecordCount();
        NODE_TAB.reserve(static_cast<size_t>(rows));
        for (int r = 0; r < rows; ++r) {
            const QString group = QString::fromStdString(Dataset_max.CellText(r, id));
            const QString text = QString::fromStdString(Dataset_max.CellText(r, description));
            const int parent =
                placement_.place(group, QString::fromStdString(Dataset_max.CellText(r, parentId)));
            auto* node = parent == GroupTreePlacement::TopLevel
                             ? new QTreeWidgetItem(ui->TreeView1)
                             : new QTreeWidgetItem(NODE_TAB[static_cast<size_t>(parent)].NODE);
            node->setText(0, text);
            node->setToolTip(0, PlainToolTip(text));
            entryOfNode_.insert(node, static_cast<int>(NODE_TAB.size()));
            NODE_TAB.push_back({group, node});
            RIR_NODE = node;
            if (r == 0)
                RIR_ID_GRU = group;
            ILE_NODE_TAB = r + 1;
        }
    } catch (const std::exception&) {
    }
}

bool Turzadzenia_form::OnExpandArrow(const QPoint& at) const {
    const QTreeWidget* tree = ui->TreeView1;
    const QModelIndex index = tree->indexAt(at);
    // The arrow lies in the indentation left of the node's own rectangle.
    return index.isValid() && at.x() < tree->visualRect(index).left();
}

// Collapsing a branch that holds the selected node selects the collapsed node, so that no hidden group
// stays selected; nothing is listed.
void Turzadzenia_form::TreeView1Collapsed(QTreeWidgetItem* node) {
    const QList<QTreeWidgetItem*> selected = ui->TreeView1->selectedItems();
    if (selected.isEmpty())
        return;
    for (QTreeWidgetItem* up = selected.first()->parent(); up; up = up->parent())
        if (up == node) {
            ui->TreeView1->setCurrentItem(node);
            return;
        }
}

void Turzadzenia_form::tree_gru(QTreeWidgetItem* node) {
    RIR_NODE = node;
    if (!node) {
        RIR_ID_GRU.clear();
        return;
    }
    const auto entry = entryOfNode_.constFind(node);
    if (entry != entryOfNode_.constEnd())
        RIR_ID_GRU = NODE_TAB[static_cast<size_t>(*entry)].ID_GRU;
}

// A click on a group lists that group's devices, also after the devices of a part were listed.
void Turzadzenia_form::TreeView1Click() {
    ui->Edit3->clear();
    ui->CheckBox1->setChecked(true);
    ui->CheckBox2->setChecked(false);
    const QList<QTreeWidgetItem*> selected = ui->TreeView1->selectedItems();
    tree_gru(selected.isEmpty() ? nullptr : selected.first());
    wyp_liste();
}

void Turzadzenia_form::ListView1Click() {
    const int entry = placement_.entryOf(RIR_ID_GRU);
    if (entry >= 0 && entry < ILE_NODE_TAB) {
        RIR_NODE = NODE_TAB[static_cast<size_t>(entry)].NODE;
        ui->TreeView1->setCurrentItem(RIR_NODE);
        ui->TreeView1->scrollToItem(RIR_NODE);
    } else if (RIR_ID_GRU.isEmpty()) {
        ui->TreeView1->clearSelection();
        RIR_NODE = nullptr;
    }
}

void Turzadzenia_form::MenuItem1Click() {
    ui->CheckBox2->setChecked(false);
    wyp_liste();
}
