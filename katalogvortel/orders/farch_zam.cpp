/*
 * Lists the archived orders (Sqlite3Dataset1) beside the lines of the current one
 * (Sqlite3Dataset2), and deletes orders through Sqlite3Dataset3. Every list event except Closed
 * runs DATA_ZMIANA, which reopens the lines for the current order id and sets Load and Delete from
 * whether any lines came back. ShowModal shows the window application-modal over its owner and
 * keeps `closed` until a hide the program itself causes, when it runs once; the owner then reads
 * LoadChosen and ChosenOrderLines. A click on the orders grid, or a drag detected by the
 * viewport's event filter, also reloads the lines.
 */
#include "orders/farch_zam.h"

#include "base/parametry.h"
#include "orders/order_store.h"
#include "ui_farch_zam.h"

#include <QApplication>
#include <QHeaderView>
#include <QHideEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>

Tfarch_zam* farch_zam = nullptr;

Tfarch_zam::Tfarch_zam(QWidget* parent) : KvWindow(parent), ui(std::make_unique<Ui::farch_zam>()) {
    ui->setupUi(this);
    BindToCatalogue({&Sqlite3Dataset1, &Sqlite3Dataset2, &Sqlite3Dataset3});

    ordersModel_ = std::make_unique<DatasetModel>(Sqlite3Dataset1);
    // FormShow sets these titles again at each showing, in the same column order.
    ordersModel_->setColumns({
        {QStringLiteral("Nr"), TLUM[text::Number], -1, {}},
        {QStringLiteral("data"), TLUM[text::Date], -1, {}},
        {QStringLiteral("ilosc"), TLUM[text::Quantity], -1, {}},
        {QStringLiteral("wartosc"), TLUM[text::ArchiveValue], -1, {}},
    });
    BindGrid(ui->DBGrid1, ordersModel_.get());

    linesModel_ = std::make_unique<DatasetModel>(Sqlite3Dataset2);
    linesModel_->setColumns({
        {QStringLiteral("code"), TLUM[text::PartCode], 66, {}},
        {QStringLiteral("nazwa"), TLUM[text::DescriptionColumn], 100, {}},
        {QStringLiteral("ilosc"), TLUM[text::Quantity], 62, {}},
        {QStringLiteral("cena"), TLUM[text::ArchivePrice], 50, {}},
        {QStringLiteral("wartosc"), TLUM[text::ArchiveValue], 72, {}},
    });
    BindGrid(ui->DBGrid2, linesModel_.get());
    // The narrow window shares its width out: names take what the other columns leave.
    ui->DBGrid1->horizontalHeader()->setStretchLastSection(false);
    ui->DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // An order number is shown whole ("ZAM/2026/0017"); the other columns share the rest.
    ui->DBGrid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    ui->DBGrid2->horizontalHeader()->setStretchLastSection(false);
    // Only the description column takes spare width; the others keep the widths given to the model
    // above.
    ui->DBGrid2->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);

    // The list's data source: opening the list or moving its cursor reloads the lines.
    Sqlite3Dataset1.Subscribe([this](Dataset::Event e) {
        // Closing the list leaves the lines as they are; any other event reloads them for the new
        // current order.
        if (e != Dataset::Event::Closed)
            RunHandler([this] { Datasource1DataChange(); });
    });

    OnClick(ui->Button1, [this] { Button1Click(); });
    OnClick(ui->Button2, [this] { Button2Click(); });
    OnClick(ui->Button3, [this] { Button3Click(); });
    connect(ui->DBGrid1, &QTableView::clicked, this, [this] { RunHandler([this] { DBGrid1CellClick(); }); });
    // Mouse events of a table view reach its viewport, not the view, so the drag is watched there.
    ui->DBGrid1->viewport()->installEventFilter(this);
}

Tfarch_zam::~Tfarch_zam() {
    closed_ = nullptr;
}

void Tfarch_zam::ShowModal(QWidget* owner, std::function<void()> closed) {
    // A second call while shown keeps the first callback; the new one is dropped.
    if (isVisible())
        return;
    closed_ = std::move(closed);
    setWindowModality(Qt::ApplicationModal);
    if (owner) {
        // A dialog-type child of its owner's window: every window manager keeps it over its owner
        // (transient for it) and gives it no minimise or maximise button.
        if (parentWidget() != owner->window() || windowType() != Qt::Dialog)
            setParent(owner->window(), Qt::Dialog);
        // The size it will show in: its laid-out size until the user has resized it.
        if (!testAttribute(Qt::WA_Resized)) {
            // The style is applied first, so that adjustSize measures the final look.
            ensurePolished();
            adjustSize();
        }
        // Creates the native window, without which windowHandle() would be null.
        winId(); // the native window, to name its owner
        if (QWindow* ownerWindow = owner->window()->windowHandle())
            windowHandle()->setTransientParent(ownerWindow);
        move(CentredOver(owner->window()->frameGeometry(), frameGeometry().size(),
                         owner->window()->screen()->availableGeometry()));
    }
    show();
}

// The right and bottom edges are clamped before the left and top, so a window larger than the
// screen ends at the screen's top left. A 600-wide window whose right edge lands at 2099 on a
// screen ending at 1919 moves to left 1320.
QPoint CentredOver(const QRect& owner, const QSize& size, const QRect& screen) {
    QRect placed(QPoint(), size);
    placed.moveCenter(owner.center());
    // Kept on the owner's screen where it fits.
    placed.moveRight(std::min(placed.right(), screen.right()));
    placed.moveBottom(std::min(placed.bottom(), screen.bottom()));
    placed.moveLeft(std::max(placed.left(), screen.left()));
    placed.moveTop(std::max(placed.top(), screen.top()));
    return placed.topLeft();
}

void Tfarch_zam::hideEvent(QHideEvent* event) {
    KvWindow::hideEvent(event);
    // A hide from the window system (minimising) is not a close; close() and hide() are not
    // spontaneous.
    if (event->spontaneous() || !closed_)
        return;
    // The callback is taken out and cleared before it runs, so it runs once, and a ShowModal
    // inside it can store a new one that is not then wiped.
    auto closed = std::move(closed_);
    closed_ = nullptr;
    RunHandler(closed);
}

void Tfarch_zam::FormShow() {
    // Cleared at each showing, so leaving by the title bar or Escape counts as not Load.
    WART_ZWR = 0;
    setWindowTitle(TLUM[text::OrderArchives]);
    ui->Label10->setText(TLUM[text::OrderArchives]);
    ui->Button3->setText(TLUM[text::Delete]);
    ui->Button1->setText(TLUM[text::LoadArchivedOrder]);
    ui->Button2->setText(TLUM[text::CancelArchive]);
    const text::Slot orderTitles[] = {text::Number, text::Date, text::Quantity, text::ArchiveValue};
    for (int c = 0; c < 4; ++c)
        ordersModel_->setColumnTitle(c, TLUM[orderTitles[c]]);
    const text::Slot lineTitles[] = {text::PartCode, text::DescriptionColumn, text::Quantity,
                                     text::ArchivePrice, text::ArchiveValue};
    for (int c = 0; c < 5; ++c)
        linesModel_->setColumnTitle(c, TLUM[lineTitles[c]]);

    // Opening the list reloads the lines of its first order.
    order_store::OpenArchiveList(Sqlite3Dataset1, false);
    ui->DBGrid1->setFocus();
}

void Tfarch_zam::SetButtons() {
    // Delete is disabled with Load: an order without loaded lines cannot be deleted from here.
    const bool hasLines = Sqlite3Dataset2.Active() && Sqlite3Dataset2.RecordCount() > 0;
    ui->Button1->setEnabled(hasLines);
    ui->Button3->setEnabled(hasLines);
}

QString Tfarch_zam::CurrentOrderId() const {
    return CurrentFieldText(Sqlite3Dataset1, "id_zamowienie");
}

std::vector<order_store::Line> Tfarch_zam::ChosenOrderLines() {
    // With the lines closed, a Load hands over no lines at all.
    if (!Sqlite3Dataset2.Active())
        return {};
    return order_store::ReadLines(Sqlite3Dataset2);
}

void Tfarch_zam::DATA_ZMIANA() {
    const QString id = CurrentOrderId();
    // The lines are reopened even for an empty id, when the list has no current order.
    Sqlite3Dataset2.Close();
    order_store::OpenArchiveLines(Sqlite3Dataset2, id);
    SetButtons();
}

void Tfarch_zam::Datasource1DataChange() {
    DATA_ZMIANA();
}

void Tfarch_zam::DBGrid1CellClick() {
    const QString id = CurrentOrderId();
    // With no current order the lines shown stay unchanged.
    if (!id.isEmpty())
        order_store::OpenArchiveLinesLike(Sqlite3Dataset2, id);
    SetButtons();
}

void Tfarch_zam::DBGrid1StartDrag() {
    const QString id = CurrentOrderId();
    if (id.isEmpty())
        order_store::OpenArchiveLines(Sqlite3Dataset2, id);
    else
        order_store::OpenArchiveLinesLike(Sqlite3Dataset2, id);
    SetButtons();
}

void Tfarch_zam::Button1Click() {
    // The result is set before close(), whose hide runs `closed`, so the owner already sees it.
    WART_ZWR = 1;
    close();
}

void Tfarch_zam::Button2Click() {
    WART_ZWR = 0;
    close();
}

void Tfarch_zam::Button3Click() {
    // After the delete the list is reopened, both grids repainted and the lines reloaded for
    // whichever order is now current.
    order_store::DeleteOrder(Sqlite3Dataset3, CurrentOrderId());
    order_store::OpenArchiveList(Sqlite3Dataset1, true);
    ui->DBGrid1->viewport()->update();
    ui->DBGrid2->viewport()->update();
    DATA_ZMIANA();
}

bool Tfarch_zam::eventFilter(QObject* watched, QEvent* event) {
    // A drag that starts on the orders grid: the mouse moves the drag distance with the button held.
    if (watched == ui->DBGrid1->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* m = static_cast<QMouseEvent*>(event);
            if (m->button() == Qt::LeftButton) {
                // Each press resets dragStarted_, so StartDrag runs at most once per press.
                pressed_ = true;
                dragStarted_ = false;
                pressPos_ = m->position().toPoint();
            }
        } else if (event->type() == QEvent::MouseMove && pressed_ && !dragStarted_) {
            auto* m = static_cast<QMouseEvent*>(event);
            // Distance is the sum of horizontal and vertical movement: with a drag distance of 10,
            // a move 6 right and 4 down starts the drag.
            if ((m->buttons() & Qt::LeftButton) && (m->position().toPoint() - pressPos_).manhattanLength() >=
                                                       QApplication::startDragDistance()) {
                dragStarted_ = true;
                RunHandler([this] { DBGrid1StartDrag(); });
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            pressed_ = false;
        }
    }
    // The events are passed on, so the grid still selects and scrolls as usual.
    return KvWindow::eventFilter(watched, event);
}
