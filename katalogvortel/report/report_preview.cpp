/*
 * Shows prepared pages in a modal dialog, and sends preview and direct printing through
 * replaceable functions. The dialog keeps its own copy of the report and builds one PageView per
 * page in a scrolling column. Relayout sizes each view from the page's paper in millimetres, the
 * screen's dots per inch and the zoom. The zoom box, SetZoom and viewport resizes all lead to
 * Relayout. Each view stretches its page over its own rectangle, so resizing the widget is all a
 * zoom needs.
 */
#include "report/report_preview.h"

#include "base/kvwindow.h"
#include "base/message_texts.h"
#include "report/report_render.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <vector>

namespace {

struct ZoomChoice {
    QString text;
    double zoom;
};
// The zoom box's choices: 0 fits the whole page, -1 the page width.
std::vector<ZoomChoice> zoomChoices() {
    return {{texts::ZoomWholePage(), 0},   {texts::ZoomPageWidth(), -1},  {QStringLiteral("50%"), 0.5},
            {QStringLiteral("75%"), 0.75}, {QStringLiteral("100%"), 1.0}, {QStringLiteral("150%"), 1.5},
            {QStringLiteral("200%"), 2.0}};
}

// One sheet of the preview, painted at the widget's size.
class PageView : public QWidget {
public:
    // page_ refers into the dialog's own report_, which nothing here changes once the views exist.
    PageView(const PreparedPage& page, QWidget* parent) : QWidget(parent), page_(page) {}

    QSizeF paperMm() const {
        const QPageLayout layout(page_.pageSize, page_.orientation, QMarginsF());
        return layout.fullRect(QPageLayout::Millimeter).size();
    }

protected:
    // The page is stretched over the whole widget, across and down separately; the grey border
    // stops one pixel short at the right and bottom so it stays inside the widget.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        PaintReportPage(p, page_, QRectF(rect()));
        p.setPen(QColor(120, 120, 120));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    const PreparedPage& page_;
};

// Function-local statics keep the installed function for the rest of the run; an empty one means
// the built-in behaviour.
ReportPreviewer& previewer() {
    static ReportPreviewer p;
    return p;
}
ReportDirectPrinter& directPrinter() {
    static ReportDirectPrinter p;
    return p;
}

} // namespace

TReportPreview::TReportPreview(const PreparedReport& report, QWidget* parent)
    : QDialog(parent), report_(report) {
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(texts::PreviewTitle());
    setModal(true);

    zoomBox_ = new QComboBox(this);
    zoomBox_->setObjectName(QStringLiteral("ZoomBox"));
    // Each choice keeps its factor as item data, so ZoomBoxChanged needs only the index.
    for (const ZoomChoice& z : zoomChoices())
        zoomBox_->addItem(z.text, z.zoom);
    printButton_ = new QPushButton(texts::PreviewPrint(), this);
    printButton_->setObjectName(QStringLiteral("PrintButton"));
    closeButton_ = new QPushButton(texts::PreviewClose(), this);
    closeButton_->setObjectName(QStringLiteral("CloseButton"));
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("PageLabel"));

    auto* bar = new QHBoxLayout;
    bar->addWidget(zoomBox_);
    bar->addWidget(printButton_);
    bar->addWidget(closeButton_);
    bar->addStretch(1);
    bar->addWidget(pageLabel_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("PagesArea"));
    scroll_->setBackgroundRole(QPalette::Dark);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    pagesWidget_ = new QWidget;
    auto* pages = new QVBoxLayout(pagesWidget_);
    pages->setSpacing(12);
    pages->setContentsMargins(12, 12, 12, 12);
    for (const PreparedPage& page : report_.pages)
        pages->addWidget(new PageView(page, pagesWidget_), 0, Qt::AlignHCenter);
    scroll_->setWidget(pagesWidget_);
    // Resize events of the viewport reach eventFilter, where the fitting zooms are worked out
    // again.
    scroll_->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(scroll_, 1);

    const int n = int(report_.pages.size());
    pageLabel_->setText(texts::PageCount(n));

    // This is connected after the items are added, so filling the box fires no zoom change.
    connect(zoomBox_, &QComboBox::currentIndexChanged, this,
            [this](int i) { RunHandler([this, i] { ZoomBoxChanged(i); }); });
    connect(printButton_, &QPushButton::clicked, this,
            [this] { RunHandler([this] { PrintButtonClick(); }); });
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::accept);

    // Without a screen, a 1280 by 900 area is assumed; the window is at most 900 by 1000 and stays
    // 40 pixels inside the available area.
    const QRect avail = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 900);
    resize(std::min(900, avail.width() - 40), std::min(1000, avail.height() - 40));
    // Index 1 differs from the current 0, so this emits the signal connected above, just as a
    // user's choice would.
    zoomBox_->setCurrentIndex(1); // page width
    Relayout();
}

// A factor found among the choices is selected in the box, and the box's signal sets zoom_. Any
// other factor, such as 1.25, is set directly, and the box keeps its previous text.
void TReportPreview::SetZoom(double zoom) {
    for (int i = 0; i < zoomBox_->count(); ++i)
        if (zoomBox_->itemData(i).toDouble() == zoom) {
            zoomBox_->setCurrentIndex(i);
            return;
        }
    zoom_ = zoom;
    Relayout();
}

void TReportPreview::ZoomBoxChanged(int index) {
    zoom_ = zoomBox_->itemData(index).toDouble();
    Relayout();
}

bool TReportPreview::eventFilter(QObject* watched, QEvent* event) {
    // The fitting zooms follow the visible area.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize && zoom_ <= 0)
        Relayout();
    return QDialog::eventFilter(watched, event);
}

void TReportPreview::Relayout() {
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    // The 24 are the column's 12-pixel margins on both sides. A vertical scroll bar's width is
    // also taken off, so a fitted page leaves room for the bar.
    const QSize view =
        scroll_->viewport()->size() - QSize(24 + scroll_->verticalScrollBar()->sizeHint().width(), 24);
    for (PageView* page : pagesWidget_->findChildren<PageView*>()) {
        const QSizeF mm = page->paperMm();
        // This is the paper in pixels at 100 %: A4's 210 mm at 96 dpi gives 210 / 25.4 * 96 ≈ 794
        // pixels across.
        const QSizeF real(mm.width() / 25.4 * dpi, mm.height() / 25.4 * dpi);
        double k = zoom_;
        // A whole-page fit takes the smaller ratio, so both sides fit. A page-width fit uses the
        // across ratio alone: a view 859 wide gives 859 / 794 ≈ 1.08.
        if (zoom_ == 0)
            k = std::min(view.width() / real.width(), view.height() / real.height());
        else if (zoom_ < 0)
            k = view.width() / real.width();
        k = std::max(k, 0.1);
        page->setFixedSize(int(real.width() * k), int(real.height() * k));
    }
    // The column resizes to the new page sizes, so the scroll range follows.
    pagesWidget_->adjustSize();
}

void TReportPreview::PrintButtonClick() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, int(report_.pages.size()));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A from and to of 0 and 0 makes PrintReportPages print every page. The current-page choice
    // prints page 1.
    int from = 0, to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = 1;
    }
    PrintReportPages(printer, report_, from, to);
}

// An empty function restores the default, because ShowReportPreview and PrintReportDirect test it
// before calling.
void SetReportPreviewer(ReportPreviewer p) {
    previewer() = std::move(p);
}

void SetReportDirectPrinter(ReportDirectPrinter p) {
    directPrinter() = std::move(p);
}

void ShowReportPreview(const PreparedReport& report) {
    if (previewer()) {
        previewer()(report);
        return;
    }
    // The active window becomes the parent; exec returns only when the dialog is closed.
    TReportPreview preview(report, QApplication::activeWindow());
    preview.exec();
}

void PrintReportDirect(const PreparedReport& report) {
    if (directPrinter()) {
        directPrinter()(report);
        return;
    }
    // The printer's own defaults choose the device; it prints one copy of every page with no
    // dialog.
    QPrinter printer(QPrinter::HighResolution);
    printer.setCopyCount(1);
    PrintReportPages(printer, report);
}
