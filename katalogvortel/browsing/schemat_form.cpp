/*
 * Shows one device's exploded view: the parts list, a panel with the data of the chosen part, and
 * one tab page per drawing, each with two scroll bars and clickable position rectangles.
 * ShowDevice sets the device, fills the list and rectangles through Wyp_liste, then loads the
 * drawings through wyp_dane, adding pages when there are more drawings than pages. Mouse events on
 * the drawings reach eventFilter, which hands them to handlers through RunHandler. The hit test
 * SZUKAJ_POZYCJI stores SEL_POSITION, which a click then uses to select the matching list row.
 * Page changes made by code run under FlagGuard on changingPages_, so the tab signal handler skips
 * them.
 */
#include "browsing/schemat_form.h"

#include "base/message_texts.h"
#include "base/messages.h"
#include "base/parametry.h"
#include "base/window_calls.h"
#include "browsing/list_description.h"
#include "browsing/picture_file.h"
#include "orders/dod_form.h"
#include "report/wydruk_form.h"
#include "ui_schemat_form.h"
#include "widgets/column_filler.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

Tschemat_form* schemat_form = nullptr;

namespace {

// Sets a flag for the life of the object: page changes made from code raise no change event.
class FlagGuard {
public:
    // The old value is restored instead of false, so a guard inside another guard leaves the flag
    // set for the outer one.
    explicit FlagGuard(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
    ~FlagGuard() { flag_ = old_; }

private:
    bool& flag_;
    bool old_;
};

QString Qs(const std::string& s) {
    return QString::fromStdString(s);
}

void StyleHeading(QFrame* panel, QLabel* heading) {
    panel->setStyleSheet(QStringLiteral(
        "QFrame#Panel1 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fafafa, stop:1 #e2e2e2);"
        " border: none; border-bottom: 2px solid #800000; }"));
    QFont font = heading->font();
    font.setBold(true);
    font.setPixelSize(26);
    heading->setFont(font);
    heading->setStyleSheet(QStringLiteral("color: rgb(73, 73, 73);")); // 4802889
}

} // namespace

// setupUi has to run before any ui member is used. FormCreate comes last, after the pages and
// connections exist.
Tschemat_form::Tschemat_form(QWidget* parent) : KvWindow(parent), ui(std::make_unique<Ui::schemat_form>()) {
    ui->setupUi(this);
    move(2, 130);
    ui->ListView1->setHeaderLabels({texts::ColumnPosition(), texts::FieldCode(), texts::FieldDescription(),
                                    texts::FieldPrice(), texts::FieldProducer(), QStringLiteral("id")});
    ui->ListView2->setHeaderLabels({texts::ColumnData(), texts::ColumnValue()});
    StyleHeading(ui->Panel1, ui->Label3);
    // A long device name is cut in the heading instead of widening the window.
    ui->Label3->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ui->Label3->setMinimumWidth(1);
    for (QLabel* label : {ui->Label1, ui->Label2}) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
    }

    ui->ListView1->setColumnWidth(PosColumn, 40);
    ui->ListView1->setColumnWidth(CodeColumn, 60);
    ui->ListView1->setColumnWidth(DescriptionColumn, 300);
    // The hidden columns still hold the price and producer that wyp_memo copies into the data
    // panel.
    for (int hidden : {PriceColumn, ProducerColumn, IdColumn})
        ui->ListView1->setColumnHidden(hidden, true);
    ui->ListView2->setColumnWidth(0, 80);
    ui->ListView2->setColumnWidth(1, 200);
    // The descriptions and values take the width the lists have (a text cut short shows whole as a
    // hint).
    partsFiller_ = new ColumnFiller(ui->ListView1, ui->ListView1->header(), DescriptionColumn, 120);
    new ColumnFiller(ui->ListView2, ui->ListView2->header(), 1, 100);

    // Two status panels, 150 and 50 wide; nothing writes them.
    for (int width : {150, 50}) {
        auto* panel = new QLabel(ui->StatusBar1);
        panel->setFixedWidth(width);
        panel->setFrameShape(QFrame::StyledPanel);
        ui->StatusBar1->addWidget(panel);
    }

    // Pages are added in tab order, so an index into pages_ equals the tab index. ActivePage and
    // the handlers rely on that when indexing pages_.
    AddPage(ui->TabSheet1, ui->Image1, ui->ScrollBar1, ui->ScrollBar2);
    AddPage(ui->TabSheet2, ui->Image3, ui->ScrollBar3, ui->ScrollBar6);
    AddPage(ui->TabSheet3, ui->Image4, ui->ScrollBar4, ui->ScrollBar7);
    AddPage(ui->TabSheet4, ui->Image5, ui->ScrollBar5, ui->ScrollBar8);
    // Code such as FORMREFRESH changes the current tab itself. Without the flag check, each such
    // change would call FORMREFRESH again through PageControl1Change.
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (!changingPages_)
            RunHandler([this] { PageControl1Change(); });
    });

    connect(ui->ListView1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected, const QItemSelection& deselected) {
                ListView1SelectionChanged(selected, deselected);
            });
    // Mouse events of a tree widget reach its viewport, so the double-click filter sits there
    // rather than on the list.
    ui->ListView1->viewport()->installEventFilter(this);
    OnClick(ui->Button1, [this] { Button1Click(); });
    OnClick(ui->Button2, [this] { Button2Click(); });
    OnClick(ui->Button3, [this] { Button3Click(); });
    OnClick(ui->Button4, [this] { Button4Click(); });
    FormCreate();
}

Tschemat_form::~Tschemat_form() = default;

// The part data panel is as high as its four rows, no more.
void Tschemat_form::FitPanelToFourRows() {
    QTreeWidget* panel = ui->ListView2;
    // sizeHintForRow(0) needs a row to measure, so a temporary item is added and deleted at once.
    auto* probe = new QTreeWidgetItem(panel, {QStringLiteral("Code"), QStringLiteral("Ag")});
    const int rows = 4 * panel->sizeHintForRow(0);
    delete probe;
    // The height is the header, four rows and the frame on both edges.
    panel->setFixedHeight(panel->header()->sizeHint().height() + rows + 2 * panel->frameWidth());
}

void Tschemat_form::FormCreate() {
    // Both datasets use the same database file: one for drawings and parts, the other for
    // rectangles.
    const std::string db = DatabasePath().toStdString();
    Sqlite3Dataset1.SetFileName(db);
    Sqlite3Dataset3.SetFileName(db);
    hide();
}

// ---- drawing pages ----

void Tschemat_form::AddPage(QWidget* sheet, QLabel* image, QScrollBar* dol, QScrollBar* bok) {
    // Mouse tracking reports moves without a button held, which the hit test needs to show hints.
    image->setMouseTracking(true);
    image->setCursor(Qt::ArrowCursor);
    image->installEventFilter(this);
    sheet->installEventFilter(this);
    sheet->setAutoFillBackground(true);
    sheet->setBackgroundRole(QPalette::Base);
    // The bars run from 0 to 100. ImageWheel converts pixels into these units in proportion to how
    // far the drawing sticks out.
    for (QScrollBar* bar : {dol, bok}) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setEnabled(true);
        bar->raise();
    }
    connect(dol, &QScrollBar::actionTriggered, this,
            [this, dol] { RunHandler([this, dol] { ScrollBar1Scroll(dol); }); });
    connect(bok, &QScrollBar::actionTriggered, this,
            [this, bok] { RunHandler([this, bok] { ScrollBar2Scroll(bok); }); });
    // The image's laid-out position is kept as the page's origin. ResetDrawingPlace and
    // FitDrawingToPage move the drawing back to it.
    pages_.push_back({sheet, image, {dol, bok}, image->pos(), QString(), false});
    PlaceBars(pages_.back());
}

// A page beyond the four laid out, made the same way: TabSheet5 with Image6, ScrollBar9 and
// ScrollBar10, and so on.
void Tschemat_form::AddExtraPage() {
    const int p = PageCount();
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("TabSheet%1").arg(p + 1));
    auto* image = new QLabel(sheet);
    image->setObjectName(QStringLiteral("Image%1").arg(p + 2));
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* dol = new QScrollBar(Qt::Horizontal, sheet);
    dol->setObjectName(QStringLiteral("ScrollBar%1").arg(2 * p + 1));
    auto* bok = new QScrollBar(Qt::Vertical, sheet);
    bok->setObjectName(QStringLiteral("ScrollBar%1").arg(2 * p + 2));
    dol->setPageStep(10);
    bok->setPageStep(10);
    {
        const FlagGuard quiet(changingPages_);
        // The caption stays NoDrawingCaption until wyp_dane writes a file name. Button3Click
        // leaves such pages out of the printout.
        ui->PageControl1->addTab(sheet, NoDrawingCaption);
    }
    AddPage(sheet, image, dol, bok);
}

void Tschemat_form::PlaceBars(const Page& page) {
    const int w = page.sheet->width();
    const int h = page.sheet->height();
    const int barHeight = page.bars.DOL->sizeHint().height();
    const int barWidth = page.bars.BOK->sizeHint().width();
    // Example: a 600×400 sheet with 16-pixel bars puts the horizontal bar at (0, 384, 584, 16) and
    // the vertical one at (584, 0, 16, 384). The vertical bar is never shorter than 200.
    page.bars.DOL->setGeometry(0, h - barHeight, std::max(0, w - barWidth), barHeight);
    page.bars.BOK->setGeometry(w - barWidth, 0, barWidth, std::max(200, h - barHeight));
    page.bars.DOL->raise();
    page.bars.BOK->raise();
}

int Tschemat_form::ActivePage() const {
    return ui->PageControl1->currentIndex();
}

int Tschemat_form::PageOfImage(const QObject* image) const {
    for (size_t p = 0; p < pages_.size(); ++p)
        if (pages_[p].image == image)
            return static_cast<int>(p);
    return -1;
}

void Tschemat_form::ActivatePage(int index) {
    // Indexes out of range and hidden tabs are ignored, so FormShow and FormClose can ask for page
    // 0 even when no drawing is shown.
    if (index < 0 || index >= PageCount() || !ui->PageControl1->isTabVisible(index))
        return;
    const FlagGuard quiet(changingPages_);
    ui->PageControl1->setCurrentIndex(index);
}

void Tschemat_form::wyp_dane() {
    Sqlite3Dataset1.Close();
    const SqlQuery drawings = DrawingsQuery(RIR_ID_URZADZENIA);
    Sqlite3Dataset1.Open(drawings.sql, drawings.params);
    // TABCOUNT is the number of drawing rows. Pages from TABCOUNT on are hidden below and again in
    // FORMREFRESH.
    TABCOUNT = Sqlite3Dataset1.RecordCount();
    while (PageCount() < TABCOUNT)
        AddExtraPage();

    const FlagGuard quiet(changingPages_);
    // The file column is resolved once, and each drawing is read by its row number p, which is
    // also its page index.
    const int fileField = Sqlite3Dataset1.FieldByName("file").Index();
    const QString folder = KATALOGPROGRAMU + QStringLiteral("schemat") + QDir::separator();
    QStringList failures;
    for (int p = 0; p < TABCOUNT; ++p) {
        const QString file = Qs(Sqlite3Dataset1.CellText(p, fileField));
        const Page& page = pages_[static_cast<size_t>(p)];
        ui->PageControl1->setTabText(p, file);
        ui->PageControl1->setTabVisible(p, true);
        // A drawing that cannot be read shows why on its own page; the other pages, the parts list
        // and the positions work as usual.
        try {
            // LoadJpegPictureIn refuses names that leave the schemat folder, reporting them as
            // missing drawings.
            const QImage picture = LoadJpegPictureIn(folder, file);
            page.image->setWordWrap(false);
            page.image->setPixmap(QPixmap::fromImage(picture));
            page.image->resize(picture.size());
        } catch (const PictureError& e) {
            failures << QString::fromStdString(e.what());
            page.image->setWordWrap(true);
            // The failure text takes the drawing's place on its page, wrapped and as wide as the
            // page.
            page.image->setText(failures.last());
            page.image->resize(page.sheet->size());
        }
        // Each loaded page starts at its origin with both bars at 0. The bars are enabled only
        // where the picture is larger than the tab widget.
        ResetDrawingPlace(page);
    }
    Sqlite3Dataset1.Close();
    // Pages beyond the drawings are kept for later devices but hidden and captioned
    // NoDrawingCaption.
    for (int p = TABCOUNT; p < PageCount(); ++p) {
        ui->PageControl1->setTabText(p, NoDrawingCaption);
        ui->PageControl1->setTabVisible(p, false);
    }
    if (!failures.isEmpty())
        msg::ShowMessage(failures.join(QLatin1Char('\n')));
}

// After the page changed its size: a drawing that no longer sticks out goes back to its corner and
// its bar is disabled at 0; where it still sticks out its bar is enabled.
void Tschemat_form::FitDrawingToPage(const Page& page) {
    // With position 0, DragAxis is used only for whether the drawing still sticks out along that
    // axis.
    const DragStep across = DragAxis(page.image->width(), ui->PageControl1->width(), 0);
    const DragStep down = DragAxis(page.image->height(), ui->PageControl1->height(), 0);
    QPoint at = page.image->pos();
    if (!across.barEnabled) {
        page.bars.DOL->setValue(0);
        at.setX(page.origin.x());
    }
    if (!down.barEnabled) {
        page.bars.BOK->setValue(0);
        at.setY(page.origin.y());
    }
    page.bars.DOL->setEnabled(across.barEnabled);
    page.bars.BOK->setEnabled(down.barEnabled);
    page.image->move(at);
}

void Tschemat_form::ResetDrawingPlace(const Page& page) {
    page.image->move(page.origin);
    page.bars.DOL->setValue(0);
    page.bars.BOK->setValue(0);
    page.bars.DOL->setEnabled(DragAxis(page.image->width(), ui->PageControl1->width(), 0).barEnabled);
    page.bars.BOK->setEnabled(DragAxis(page.image->height(), ui->PageControl1->height(), 0).barEnabled);
}

void Tschemat_form::FORMREFRESH() {
    const FlagGuard quiet(changingPages_);
    // The page is remembered before the tabs change, because making hidden tabs visible can move
    // the current index.
    const int remembered = ActivePage();
    for (int p = 0; p < PageCount(); ++p)
        ui->PageControl1->setTabVisible(p, true);
    // The last page is made current before the remembered page is restored. When no page was
    // current (-1), the last one stays current.
    ui->PageControl1->setCurrentIndex(PageCount() - 1);
    if (remembered >= 0)
        ui->PageControl1->setCurrentIndex(remembered);
    // Showing every tab above also showed the unused pages, so they are hidden again here.
    for (int p = TABCOUNT; p < PageCount(); ++p) {
        ui->PageControl1->setTabText(p, NoDrawingCaption);
        ui->PageControl1->setTabVisible(p, false);
    }
}

void Tschemat_form::PageControl1Change() {
    FORMREFRESH();
}

// ---- hit test, hint and click ----

int Tschemat_form::SZUKAJ_POZYCJI(int X, int Y) {
    const int p = ActivePage();
    // It returns 1 when the mouse is over a position rectangle and 0 otherwise. With no current
    // page, nothing is tested.
    if (p < 0)
        return 0;
    Page& page = pages_[static_cast<size_t>(p)];
    // FindRectangle gives the index in WSP_TAB of a rectangle of page p at (X, Y), or a negative
    // number.
    const int hit = FindRectangle(WSP_TAB, p, X, Y);
    if (hit >= 0) {
        const Wsp& w = WSP_TAB[static_cast<size_t>(hit)];
        page.hint = w.CPOSITION;
        page.hintOn = true;
        page.image->setToolTip(PlainToolTip(page.hint));
        page.image->setCursor(Qt::PointingHandCursor);
        SEL_POSITION = w.POSITION;
        // The hint shows at once and goes when the mouse leaves the rectangle.
        const QRect area(QPoint(w.X1, w.Y1), QPoint(w.X2, w.Y2));
        // The rectangle passed to showText hides the hint as soon as the mouse leaves it.
        QToolTip::showText(page.image->mapToGlobal(QPoint(X, Y)), PlainToolTip(page.hint), page.image, area);
        return 1;
    }
    // The hint is hidden only when this page showed one, so tooltips from elsewhere are left
    // alone.
    if (page.hintOn)
        QToolTip::hideText();
    page.hintOn = false;
    page.image->setToolTip(QString());
    page.image->setCursor(Qt::ArrowCursor);
    // "-1" marks that no position is under the mouse, and Image1Click ignores a click then.
    SEL_POSITION = QStringLiteral("-1");
    return 0;
}

void Tschemat_form::Image1MouseDown(Qt::MouseButton button) {
    // MKLAWISZ 1 marks a drag in progress. The right button starts none, and any release ends it
    // in Image3MouseUp.
    if (button != Qt::RightButton)
        MKLAWISZ = 1;
}

void Tschemat_form::Image3MouseUp() {
    MKLAWISZ = 0;
}

void Tschemat_form::Image1MouseMove(int X, int Y) {
    // The hit test runs on every move, so hints and the cursor update during a drag as well.
    SZUKAJ_POZYCJI(X, Y);
    const int p = ActivePage();
    if (MKLAWISZ != 1 || p < 0)
        return;
    const Page& page = pages_[static_cast<size_t>(p)];
    QLabel* image = page.image;
    // DragAxis gives the drawing's new offset, the bar's matching position and whether the bar
    // applies on that axis.
    const DragStep across = DragAxis(image->width(), ui->PageControl1->width(), X);
    const DragStep down = DragAxis(image->height(), ui->PageControl1->height(), Y);
    page.bars.DOL->setEnabled(across.barEnabled);
    page.bars.DOL->setValue(across.barPosition);
    page.bars.BOK->setEnabled(down.barEnabled);
    page.bars.BOK->setValue(down.barPosition);
    image->move(across.offset, down.offset);
}

void Tschemat_form::ScrollBar1Scroll(QScrollBar* bar) {
    const int p = ActivePage();
    if (p < 0)
        return;
    QLabel* image = pages_[static_cast<size_t>(p)].image;
    const ScrollStep step = ScrollAxis(image->width(), ui->PageControl1->width(), bar->sliderPosition());
    image->move(step.offset, image->y());
    // The corrected position is written back only when it differs. Setting the slider can trigger
    // this handler again, and the check stops that once bar and drawing agree.
    if (step.barPosition != bar->sliderPosition())
        bar->setSliderPosition(step.barPosition);
}

void Tschemat_form::ScrollBar2Scroll(QScrollBar* bar) {
    const int p = ActivePage();
    if (p < 0)
        return;
    QLabel* image = pages_[static_cast<size_t>(p)].image;
    const ScrollStep step = ScrollAxis(image->height(), ui->PageControl1->height(), bar->sliderPosition());
    image->move(image->x(), step.offset);
    if (step.barPosition != bar->sliderPosition())
        bar->setSliderPosition(step.barPosition);
}

void Tschemat_form::ImageWheel(const QWheelEvent* wheel) {
    const int p = ActivePage();
    if (p < 0)
        return;
    const Page& page = pages_[static_cast<size_t>(p)];
    const QPoint delta = wheel->angleDelta();
    // Shift, or a purely sideways turn, scrolls across; otherwise the drawing scrolls down or up.
    const bool across = wheel->modifiers().testFlag(Qt::ShiftModifier) || delta.y() == 0;
    const int turned = delta.y() != 0 ? delta.y() : delta.x();
    QScrollBar* bar = across ? page.bars.DOL : page.bars.BOK;
    const int over = across ? Overhang(page.image->width(), ui->PageControl1->width())
                            : Overhang(page.image->height(), ui->PageControl1->height());
    // Nothing moves when the drawing fits the tab widget on that axis or the wheel reports no
    // turn.
    if (over <= 0 || turned == 0)
        return;
    // One notch (120) moves the drawing by about 60 pixels, at least one step of the bar.
    const double pixels = -turned / 120.0 * 60.0;
    // Example: one notch up (turned 120) with 300 pixels of overhang gives pixels = -60 and units
    // = -20, a fifth of the bar's range.
    const int units = static_cast<int>(std::lround(pixels * 100.0 / over));
    // A turn too small to round to a whole unit still moves one unit. Example: -60 pixels over
    // 20000 pixels of overhang rounds to 0 and becomes -1.
    const int step = units != 0 ? units : (pixels < 0 ? -1 : 1);
    // After clamping, the move goes through the same handler as dragging the bar, so the drawing
    // and the bar stay matched.
    bar->setSliderPosition(std::clamp(bar->sliderPosition() + step, bar->minimum(), bar->maximum()));
    if (across)
        ScrollBar1Scroll(bar);
    else
        ScrollBar2Scroll(bar);
}

void Tschemat_form::Image1Click() {
    if (SEL_POSITION == QStringLiteral("-1"))
        return;
    // RIR_POSITION keeps the clicked position even when no list row has it.
    RIR_POSITION = SEL_POSITION;
    QStringList captions;
    captions.reserve(ui->ListView1->topLevelItemCount());
    for (int r = 0; r < ui->ListView1->topLevelItemCount(); ++r)
        captions.append(ui->ListView1->topLevelItem(r)->text(PosColumn));
    // The row is looked up by the texts of the position column. No matching row clears the
    // selection and leaves the data panel as it was.
    const int row = FindPositionRow(captions, RIR_POSITION);
    if (row < 0) {
        ui->ListView1->clearSelection();
        ui->ListView1->setFocus();
        return;
    }
    QTreeWidgetItem* item = ui->ListView1->topLevelItem(row);
    ui->ListView1->setCurrentItem(item);
    ui->ListView1->setFocus();
    // The list is scrolled so the chosen row is in view, and its selection change fills the data
    // panel.
    ui->ListView1->scrollToItem(item, QAbstractItemView::EnsureVisible);
}

bool Tschemat_form::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Resize) {
        // Resizing a page moves its bars and refits its drawing. The event still goes to KvWindow.
        for (const Page& page : pages_)
            if (page.sheet == watched) {
                PlaceBars(page);
                FitDrawingToPage(page);
            }
        return KvWindow::eventFilter(watched, event);
    }
    if (watched == ui->ListView1->viewport()) {
        // A left double-click in the parts list opens the part card, the same as Button2.
        if (type == QEvent::MouseButtonDblClick &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            RunHandler([this] { Button2Click(); });
        return KvWindow::eventFilter(watched, event);
    }
    if (PageOfImage(watched) < 0)
        return KvWindow::eventFilter(watched, event);
    auto* image = static_cast<QLabel*>(watched);
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        RunHandler([this, mouse] { Image1MouseDown(mouse->button()); });
        // Returning true keeps the image label from handling these events any further.
        return true;
    }
    case QEvent::MouseMove: {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        RunHandler([this, at] { Image1MouseMove(at.x(), at.y()); });
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A click counts only when the left button is released over the image. Every release ends
        // the drag.
        if (mouse->button() == Qt::LeftButton && image->rect().contains(mouse->position().toPoint()))
            RunHandler([this] { Image1Click(); });
        RunHandler([this] { Image3MouseUp(); });
        return true;
    }
    case QEvent::Wheel: {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        RunHandler([this, wheel] { ImageWheel(wheel); });
        return true;
    }
    case QEvent::ToolTip:
        // The hint follows the hit test: shown over a position, nothing elsewhere.
        if (!pages_[static_cast<size_t>(PageOfImage(watched))].hintOn)
            return true;
        break;
    default:
        break;
    }
    return KvWindow::eventFilter(watched, event);
}

// ---- parts list and part data panel ----

void Tschemat_form::Wyp_liste() {
    FillPartsList();
    FillRectangles();
}

void Tschemat_form::FillPartsList() {
    Sqlite3Dataset1.Close();
    const ListDescription list = ListDescription::deviceParts(RIR_ID_URZADZENIA);
    // G_ZAP keeps the encoded description, so the part card can run the same list again to step
    // through it.
    G_ZAP = list.encode();
    Sqlite3Dataset1.Open(list.statement(), list.params());
    ui->ListView1->clear();
    // Field indexes are resolved once for the whole fill, and rows are read by number.
    const int position = Sqlite3Dataset1.FieldByName("position").Index();
    const int code = Sqlite3Dataset1.FieldByName("code").Index();
    const int sdesc = Sqlite3Dataset1.FieldByName("sdesc").Index();
    const int price = Sqlite3Dataset1.FieldByName("price").Index();
    const int producer = Sqlite3Dataset1.FieldByName("nazwa_prod").Index();
    const int id = Sqlite3Dataset1.FieldByName("id_czesci").Index();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(Sqlite3Dataset1.RecordCount());
    for (int r = 0; r < Sqlite3Dataset1.RecordCount(); ++r) {
        auto* row = new QTreeWidgetItem;
        row->setText(PosColumn, Qs(Sqlite3Dataset1.CellText(r, position)));
        row->setText(CodeColumn, Qs(Sqlite3Dataset1.CellText(r, code)));
        row->setText(DescriptionColumn, Qs(Sqlite3Dataset1.CellText(r, sdesc)));
        row->setText(PriceColumn, Qs(Sqlite3Dataset1.CellText(r, price)));
        row->setText(ProducerColumn, Qs(Sqlite3Dataset1.CellText(r, producer)));
        row->setText(IdColumn, Qs(Sqlite3Dataset1.CellText(r, id)));
        // The tooltip shows the whole description when the column cuts it.
        row->setToolTip(DescriptionColumn, PlainToolTip(row->text(DescriptionColumn)));
        rows.append(row);
    }
    ui->ListView1->addTopLevelItems(rows);
    // The code column keeps its laid-out width unless the codes need more in the font in use.
    ui->ListView1->resizeColumnToContents(CodeColumn);
    // The code column never becomes narrower than 60 pixels.
    ui->ListView1->setColumnWidth(CodeColumn, std::max(60, ui->ListView1->columnWidth(CodeColumn)));
    // The description column is refitted after the code column's width is known, so it takes only
    // the remaining width.
    partsFiller_->Fit();
    // The dataset can be closed because the list items hold their own copies of the texts.
    Sqlite3Dataset1.Close();
}

void Tschemat_form::FillRectangles() {
    Sqlite3Dataset3.Close();
    const SqlQuery rectangles = RectanglesQuery(RIR_ID_URZADZENIA);
    Sqlite3Dataset3.Open(rectangles.sql, rectangles.params);
    const Field& x1 = Sqlite3Dataset3.FieldByName("x1");
    const Field& x2 = Sqlite3Dataset3.FieldByName("x2");
    const Field& y1 = Sqlite3Dataset3.FieldByName("y1");
    const Field& y2 = Sqlite3Dataset3.FieldByName("y2");
    const Field& drawing = Sqlite3Dataset3.FieldByName("nr_rys");
    const int part = Sqlite3Dataset3.FieldByName("id_czesci").Index();
    const int device = Sqlite3Dataset3.FieldByName("id_schematy").Index();
    const int pos = Sqlite3Dataset3.FieldByName("position").Index();
    const int description = Sqlite3Dataset3.FieldByName("description").Index();
    WSP_TAB.clear();
    WSP_TAB.reserve(static_cast<size_t>(Sqlite3Dataset3.RecordCount()));
    // The x1 to nr_rys Field references are read at the cursor in each step. The other columns are
    // read by the row number that RecNo gives.
    for (Sqlite3Dataset3.First(); !Sqlite3Dataset3.Eof(); Sqlite3Dataset3.Next()) {
        const int r = Sqlite3Dataset3.RecNo();
        Wsp w;
        w.X1 = static_cast<int>(x1.AsInteger());
        w.X2 = static_cast<int>(x2.AsInteger());
        w.Y1 = static_cast<int>(y1.AsInteger());
        w.Y2 = static_cast<int>(y2.AsInteger());
        w.NR_RYS = static_cast<int>(drawing.AsInteger());
        w.ID_CZESCI = Qs(Sqlite3Dataset3.CellText(r, part));
        w.ID_SCHEMATY = Qs(Sqlite3Dataset3.CellText(r, device));
        w.POSITION = Qs(Sqlite3Dataset3.CellText(r, pos));
        // The hint text comes from PositionHint, built from the position and its description.
        w.CPOSITION = PositionHint(w.POSITION, Qs(Sqlite3Dataset3.CellText(r, description)));
        WSP_TAB.push_back(std::move(w));
    }
    // The rectangles' dataset stays open until its next use.
}

void Tschemat_form::wyp_memo(int row) {
    QTreeWidgetItem* item = ui->ListView1->topLevelItem(row);
    // A row number outside the list leaves the panel and RIR_CODE unchanged.
    if (!item)
        return;
    ui->ListView2->clear();
    const struct {
        QString caption;
        int column;
    } lines[] = {{texts::FieldCode(), CodeColumn},
                 {texts::FieldDescription(), DescriptionColumn},
                 {texts::FieldPrice(), PriceColumn},
                 {texts::FieldProducer(), ProducerColumn}};
    for (const auto& line : lines) {
        auto* panelRow = new QTreeWidgetItem(ui->ListView2);
        panelRow->setText(0, line.caption);
        panelRow->setText(1, item->text(line.column));
        panelRow->setToolTip(1, PlainToolTip(item->text(line.column)));
    }
    // RIR_CODE is the code that Button1, Button2 and Button4 act on.
    RIR_CODE = item->text(CodeColumn);
}

// Every row whose selected state changed, the one that lost it first.
void Tschemat_form::ListView1SelectionChanged(const QItemSelection& selected,
                                              const QItemSelection& deselected) {
    // The newly selected row is handled last, so it decides the final RIR_POSITION, panel and
    // RIR_CODE. Only column 0 is taken, so each row counts once, even though its selection covers
    // every column.
    for (const QItemSelection* changed : {&deselected, &selected})
        for (const QModelIndex& index : changed->indexes())
            if (index.column() == 0)
                if (QTreeWidgetItem* row = ui->ListView1->topLevelItem(index.row()))
                    RunHandler([this, row] { ListView1SelectItem(row); });
}

void Tschemat_form::ListView1SelectItem(QTreeWidgetItem* row) {
    RIR_POSITION = row->text(PosColumn);
    wyp_memo(ui->ListView1->indexOfTopLevelItem(row));
    RepaintImages();
}

void Tschemat_form::RepaintImages() {
    for (const Page& page : pages_)
        page.image->update();
}

// ---- showing and closing ----

void Tschemat_form::ShowDevice(const QString& id, const QString& name) {
    // The device id and name are set before filling, because Wyp_liste and wyp_dane read
    // RIR_ID_URZADZENIA.
    RIR_ID_URZADZENIA = id;
    NAZWA_URZADZENIA = name;
    hide();
    // The parts list and rectangles are filled before the drawings, and all of it happens while
    // the window is hidden.
    Wyp_liste();
    wyp_dane();
    show();
    // The window is shown, closed and shown again, then raised and activated so it comes to the
    // front.
    close();
    show();
    raise();
    activateWindow();
}

void Tschemat_form::SetCaptions() {
    setWindowTitle(TLUM[text::ExplodedView]);
    ui->Label1->setText(TLUM[text::DrawingPartsList]);
    ui->Label2->setText(TLUM[text::DrawingDescription]);
    ui->Button1->setText(TLUM[text::OtherDevicesWithThisPart]);
    ui->Button2->setText(TLUM[text::PartCardButton]);
    ui->Button4->setText(TLUM[text::OrderPart]);
    ui->Button3->setText(TLUM[text::Printout]);
}

void Tschemat_form::FormShow() {
    SetCaptions();
    FitPanelToFourRows();
    KeepMinimumSize(QSize(854, 545));
    ui->ListView1->setFocus();
    if (ui->ListView1->topLevelItemCount() > 0) {
        // With no parts, the panel is emptied and RIR_CODE is cleared, so the buttons' CODECOND
        // check sees no code from the previous device.
        wyp_memo(0);
    } else {
        ui->ListView2->clear();
        RIR_CODE.clear();
    }
    ActivatePage(0);
}

void Tschemat_form::FormActivate() {
    // The device name and database file are set once per showing. FormClose resets FORM_SHOW, so
    // the next activation after a close reads the name again.
    if (!FORM_SHOW) {
        const std::string db = DatabasePath().toStdString();
        Sqlite3Dataset1.SetFileName(db);
        Sqlite3Dataset3.SetFileName(db);
        ui->Label3->setText(NAZWA_URZADZENIA);
        ui->Label3->setToolTip(PlainToolTip(NAZWA_URZADZENIA)); // a long name is cut
        RepaintImages();
        FORM_SHOW = true;
    }
    // FORMREFRESH runs on every activation and keeps unused pages hidden.
    FORMREFRESH();
}

void Tschemat_form::FormClose(CloseAction& action) {
    Q_UNUSED(action);
    FORM_SHOW = false;
    // Page 0 is made current on close, so the next showing starts there.
    ActivatePage(0);
    // The next showing opens in the normal state, not minimized, maximized or full screen.
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

// ---- buttons ----

void Tschemat_form::Button1Click() {
    // A code that CODECOND rejects is ignored here and in Button2Click without a message.
    // Button4Click shows one.
    if (!VFUNC->CODECOND(RIR_CODE))
        return;
    calls::ShowDevicesUsing(RIR_CODE);
}

void Tschemat_form::Button2Click() {
    if (!VFUNC->CODECOND(RIR_CODE))
        return;
    // G_ZAP goes with the code, so the part card can step through this device's parts list.
    calls::OpenPartCard(RIR_CODE, G_ZAP);
}

void Tschemat_form::Button4Click() {
    if (!VFUNC->CODECOND(RIR_CODE)) {
        msg::ShowMessage(TLUM[text::CannotOrderPart]);
        return;
    }
    dod_form->ShowForCode(RIR_CODE);
}

// A new dialog per click, owned by this window: the device's parts list and every shown drawing.
void Tschemat_form::Button3Click() {
    // Each click creates a new dialog owned by this window.
    TWydrukForm* dialog = TWydrukForm::CREATE(this, RIR_ID_URZADZENIA, ui->Label3->text());
    for (int page = 0; page < PageCount(); ++page) {
        const QString caption = ui->PageControl1->tabText(page);
        // Pages captioned NoDrawingCaption have no drawing and are left out of the printout.
        if (caption != NoDrawingCaption)
            dialog->NAMESLIST << caption;
    }
    dialog->ShowModal();
}
