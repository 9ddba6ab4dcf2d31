/*
 * Runs the parts search window. The constructor wires the result table, the status panels, the key
 * and double-click filter and the buttons, and each showing sets the captions, fills the producer
 * combo once and runs the search. The search builds a SearchInput from the boxes and turns it into
 * a list description, whose encoding G_ZAP is what the part card receives. It opens that
 * description on the spare one of two datasets before the model switches to it. A selection change
 * stores the row's code in RIR_CODE, and the buttons hand that code to the device window, the part
 * card or the order window.
 */
#include "browsing/czesci_view.h"

#include "base/message_texts.h"
#include "base/messages.h"
#include "base/parametry.h"
#include "base/window_calls.h"
#include "browsing/list_description.h"
#include "browsing/parts_search.h"
#include "browsing/result_list_model.h"
#include "orders/dod_form.h"
#include "ui_czesci_view.h"
#include "widgets/column_filler.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStatusBar>

Tczesci_view* czesci_view = nullptr;

namespace {

// Columns of the result list.
enum ResultColumn { IdColumn, CodeColumn, PriceColumn, DescriptionColumn, ProducerColumn };

// Entries follow the ResultColumn order, so the enum values index them; each pairs a dataset field
// name with its column heading.
std::vector<ResultListModel::Column> ResultColumns() {
    return {{QStringLiteral("id_czesci"), QStringLiteral("id")},
            {QStringLiteral("code"), texts::FieldCode()},
            {QStringLiteral("price"), texts::FieldPrice()},
            {QStringLiteral("description"), texts::FieldDescription()},
            {QStringLiteral("nazwa_prod"), texts::FieldProducer()}};
}

// The character a key press types, as a key handler receives it: backspace 8, Enter 13, otherwise the
// typed character; a null character for keys that type nothing (arrows, function keys).
QChar TypedChar(const QKeyEvent* e) {
    // Backspace and Enter are mapped by key rather than by text, so the handlers can compare them
    // with the parts_search constants.
    if (e->key() == Qt::Key_Backspace)
        return QChar(parts_search::Backspace);
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return QChar(parts_search::Enter);
    const QString text = e->text();
    // Empty text and multi-character text both give a null character, which makes eventFilter let
    // the box handle the key itself.
    return text.size() == 1 ? text[0] : QChar();
}

// Width that producer ids and names are cut to in APRODUCENCI; the combo items keep the full
// names.
constexpr int ProducerLength = 30;

} // namespace

Tczesci_view::Tczesci_view(QWidget* parent) : KvWindow(parent), ui(std::make_unique<Ui::czesci_view>()) {
    ui->setupUi(this);
    QPalette title = ui->Label3->palette();
    title.setColor(QPalette::WindowText, QColor(0x40, 0x40, 0x40)); // the title in dark grey
    ui->Label3->setPalette(title);

    // The second panel shows the current code (see ListView1SelectItem); the first is held at 50
    // pixels.
    for (int i = 0; i < 2; ++i) {
        statusPanels_[i] = new QLabel(ui->StatusBar1);
        statusPanels_[i]->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i + 1));
        statusPanels_[i]->setMinimumWidth(50);
        ui->StatusBar1->addWidget(statusPanels_[i], i);
    }
    statusPanels_[0]->setFixedWidth(50);

    BindToCatalogue({&searchDatasets_[0], &searchDatasets_[1], &Sqlite3Dataset2});
    listModel_ = std::make_unique<ResultListModel>(ResultColumns());
    QTableView* list = ui->ListView1;
    list->setModel(listModel_.get());
    // The id column stays in the model but is never shown.
    list->setColumnHidden(IdColumn, true);
    list->setColumnWidth(CodeColumn, 80);
    list->setColumnWidth(PriceColumn, 80);
    list->setColumnWidth(DescriptionColumn, 150);
    list->setColumnWidth(ProducerColumn, 100);
    // The descriptions take the width the list has; every cell shows whole as a hint.
    listFiller_ = new ColumnFiller(list, list->horizontalHeader(), DescriptionColumn, 100);
    list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are fixed at the font's height plus 4 pixels.
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 4);
    // The selected row stays marked while the list has no focus.
    QPalette p = list->palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    list->setPalette(p);

    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                RunHandler([&] { ListView1SelectionChanged(selected, deselected); });
            });
    // Double-clicks arrive at the viewport, not at the table, so the filter is installed there.
    list->viewport()->installEventFilter(this);
    for (QLineEdit* box : {ui->Edit1, ui->Edit2, ui->Edit3, ui->Edit4})
        box->installEventFilter(this);

    OnClick(ui->Button1, [this] { Button1Click(); });
    OnClick(ui->Button2, [this] { Button2Click(); });
    OnClick(ui->Button3, [this] { Button3Click(); });
    OnClick(ui->Button4, [this] { Button4Click(); });
    connect(ui->CheckBox1, &QCheckBox::toggled, this, [this] { RunHandler([this] { CheckBox1Change(); }); });
}

Tczesci_view::~Tczesci_view() {
    // The model is detached from its dataset before any member is destroyed.
    listModel_->setDataset(nullptr);
}

void Tczesci_view::SetCaptions() {
    setWindowTitle(TLUM[text::PartsList]);
    ui->Label3->setText(TLUM[text::PartsList]);
    ui->Label1->setText(TLUM[text::SearchLabel]);
    ui->GroupBox1->setTitle(TLUM[text::Code]);
    ui->GroupBox2->setTitle(TLUM[text::PartDescription]);
    ui->GroupBox4->setTitle(TLUM[text::Producer]);
    ui->CheckBox1->setText(TLUM[text::Include]);
    ui->Button1->setText(TLUM[text::Search]);
    ui->Button2->setText(TLUM[text::OtherDevices]);
    ui->Button3->setText(TLUM[text::PartCard]);
    ui->Button4->setText(TLUM[text::OrderPart]);
    ui->RadioButton1->setText(TLUM[text::StartsWith]);
    ui->RadioButton3->setText(TLUM[text::StartsWith]);
    ui->RadioButton2->setText(TLUM[text::Contains]);
    ui->RadioButton4->setText(TLUM[text::Contains]);
}

void Tczesci_view::FormShow() {
    SetCaptions();
    KeepMinimumSize(QSize(719, 482));
    WYP_COMBO();
    WYP_LISTE();
    ui->ListView1->setFocus();
}

// The producers, once per run of the program: every producer row becomes an item, in id order, and
// the first one is chosen.
void Tczesci_view::WYP_COMBO() {
    // A filled combo means the producers were read already. A producers table without rows leaves
    // the combo empty, so it is read again at every showing.
    if (ui->ComboBox1->count() > 0)
        return;
    APRODUCENCI.clear();
    Sqlite3Dataset2.Close();
    Sqlite3Dataset2.Open(ProducersStatement);
    const Field& id = Sqlite3Dataset2.FieldByName("id_producenci");
    const Field& description = Sqlite3Dataset2.FieldByName("description");
    QStringList items;
    for (Sqlite3Dataset2.First(); !Sqlite3Dataset2.Eof(); Sqlite3Dataset2.Next()) {
        const QString name = QString::fromStdString(description.AsString());
        items << name;
        // Item i of the combo and entry i of APRODUCENCI come from the same row, which is what
        // ChosenProducerId relies on.
        APRODUCENCI.push_back(
            {QString::fromStdString(id.AsString()).left(ProducerLength), name.left(ProducerLength)});
    }
    Sqlite3Dataset2.Close();
    ui->ComboBox1->addItems(items);
    if (!items.isEmpty()) {
        ui->ComboBox1->setCurrentIndex(0);
        // The combo's text is set to the first item as well, because ChosenItem also looks at the
        // current text.
        ui->ComboBox1->setEditText(items.first());
    }
}

QString Tczesci_view::ChosenProducerId() const {
    // With the checkbox off, the search gets no producer condition at all.
    if (!ui->CheckBox1->isChecked())
        return QString();
    QStringList items;
    for (int i = 0; i < ui->ComboBox1->count(); ++i)
        items << ui->ComboBox1->itemText(i);
    // ChosenItem picks an index from the items, the current index and the text. A negative index,
    // or one past the producers read, means no producer.
    const int chosen =
        parts_search::ChosenItem(items, ui->ComboBox1->currentIndex(), ui->ComboBox1->currentText());
    if (chosen < 0 || chosen >= static_cast<int>(APRODUCENCI.size()))
        return QString();
    return APRODUCENCI[static_cast<size_t>(chosen)].ID_PRODUCENCI;
}

// The search: the conditions from the boxes, the list description, the statement; the list then
// shows the new rows and its first row is selected.
void Tczesci_view::WYP_LISTE() {
    using parts_search::Match;
    parts_search::SearchInput input;
    input.code = ui->Edit1->text();
    // Only a checked RadioButton2 gives Contains; in every other state, including neither button
    // checked, the match is StartsWith.
    input.codeMatch = ui->RadioButton2->isChecked() ? Match::Contains : Match::StartsWith;
    input.description = ui->Edit2->text();
    input.descriptionMatch = ui->RadioButton4->isChecked() ? Match::Contains : Match::StartsWith;
    input.lowestPrice = ui->Edit3->text();
    input.highestPrice = ui->Edit4->text();
    input.producerId = ChosenProducerId();
    const ListDescription list = ListDescription::partsSearch(parts_search::Conditions(input));
    // G_ZAP always describes the latest search; Button3 passes it to the part card.
    G_ZAP = list.encode();

    // The two datasets take turns. With shownDataset_ 0, the search opens dataset 1 and the model
    // moves to it; dataset 0 is closed and shownDataset_ becomes 1, so the next search reuses 0.
    // The model is never left on a closed dataset.
    Dataset& next = searchDatasets_[1 - shownDataset_];
    next.Close();
    next.Open(list.statement(), list.params());
    listModel_->setDataset(&next);
    // The description column is fitted again to the new rows.
    listFiller_->Fit();
    searchDatasets_[shownDataset_].Close();
    shownDataset_ = 1 - shownDataset_;

    QTableView* view = ui->ListView1;
    // An empty result selects nothing; Button2 and Button3 then refuse through ResultIsEmpty.
    if (listModel_->rowCount() > 0) {
        const QModelIndex first = listModel_->index(0, CodeColumn);
        // Selecting row 0 fires selectionChanged, which makes its code RIR_CODE.
        view->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect |
                                                           QItemSelectionModel::Rows);
        view->scrollToTop();
    }
}

bool Tczesci_view::ResultIsEmpty() const {
    return listModel_->rowCount() == 0;
}

void Tczesci_view::Button1Click() {
    WYP_LISTE();
}

void Tczesci_view::Button2Click() {
    if (ResultIsEmpty()) {
        msg::ShowMessage(TLUM[text::WrongCode]);
        return;
    }
    calls::ShowDevicesUsing(RIR_CODE);
}

void Tczesci_view::Button3Click() {
    if (ResultIsEmpty()) {
        msg::ShowMessage(TLUM[text::WrongCode]);
        return;
    }
    calls::OpenPartCard(RIR_CODE, G_ZAP);
}

void Tczesci_view::ListView1DblClick() {
    Button3Click();
}

void Tczesci_view::Button4Click() {
    // A code that CODECOND rejects cannot be ordered, even when the list has rows.
    if (!VFUNC->CODECOND(RIR_CODE) || ResultIsEmpty()) {
        msg::ShowMessage(TLUM[text::CannotOrderPart]);
        return;
    }
    dod_form->ShowForCode(RIR_CODE);
}

void Tczesci_view::CheckBox1Change() {
    ui->ComboBox1->setEnabled(ui->CheckBox1->isChecked());
}

// A row that loses the selection and a row that gains it both make their code the current one, the
// losing row first.
void Tczesci_view::ListView1SelectionChanged(const QItemSelection& selected,
                                             const QItemSelection& deselected) {
    // Deselected rows are written first and selected rows last, so the code left in RIR_CODE is a
    // newly selected row's. For a selected range of rows 2 to 4, each row is written in turn and
    // row 4's code remains.
    for (const QItemSelection* s : {&deselected, &selected})
        for (const QItemSelectionRange& range : *s)
            for (int row = range.top(); row <= range.bottom(); ++row)
                ListView1SelectItem(row);
}

void Tczesci_view::ListView1SelectItem(int row) {
    RIR_CODE = listModel_->cellText(row, CodeColumn);
    statusPanels_[1]->setText(RIR_CODE);
}

void Tczesci_view::Edit1KeyPress(QChar& key) {
    // Enter only moves the focus to the search button; the key becomes null, so nothing is typed
    // and no search runs.
    if (key == QChar(parts_search::Enter)) {
        ui->Button1->setFocus();
        key = QChar();
    }
}

void Tczesci_view::Edit2KeyPress(QChar& key) {
    if (key == QChar(parts_search::Enter)) {
        ui->Button1->setFocus();
        key = QChar();
    }
}

void Tczesci_view::Edit3KeyPress(QChar& key) {
    PriceKeyPress(ui->Edit3, key);
}

void Tczesci_view::Edit4KeyPress(QChar& key) {
    PriceKeyPress(ui->Edit4, key);
}

void Tczesci_view::PriceKeyPress(QLineEdit* box, QChar& key) {
    // PriceKey gives either the character to type or nothing; nothing becomes a null key, which
    // refuses the press.
    key = parts_search::PriceKey(key, box->text()).value_or(QChar());
}

bool Tczesci_view::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->ListView1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // Only the left button opens the card.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            RunHandler([this] { ListView1DblClick(); });
        // Returning false lets the view still handle the double-click itself.
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return KvWindow::eventFilter(watched, event);
    auto* box = qobject_cast<QLineEdit*>(watched);
    const QChar typed = TypedChar(static_cast<QKeyEvent*>(event));
    // Keys aimed at anything but a line edit, and keys that type nothing, go on unchanged.
    if (!box || typed.isNull())
        return KvWindow::eventFilter(watched, event);
    QChar key = typed;
    RunHandler([&] {
        if (box == ui->Edit1)
            Edit1KeyPress(key);
        else if (box == ui->Edit2)
            Edit2KeyPress(key);
        else if (box == ui->Edit3)
            Edit3KeyPress(key);
        else if (box == ui->Edit4)
            Edit4KeyPress(key);
    });
    // If the key is unchanged, the box types the original event. If it was replaced, the filter
    // inserts the new character at the cursor and swallows the event. If it became null, the event
    // is swallowed with nothing typed, as with Enter in Edit1.
    if (key == typed)
        return false; // the box types it as usual
    if (!key.isNull())
        box->insert(QString(key));
    return true;
}
