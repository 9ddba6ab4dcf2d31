#pragma once
// The exploded view of one device: its drawings on tab pages, where the mouse over a position shows
// the position's hint and a click selects its row; the device's parts list with a panel of the chosen
// part's data; and buttons to the devices that use the part, to the part card, to the order and to
// printing. The device window opens it for a device with ShowDevice.
#include "base/kvwindow.h"
#include "browsing/exploded_view.h"
#include "dataset.h"

#include <QString>

#include <memory>
#include <vector>

namespace Ui {
class schemat_form;
}
class ColumnFiller;
class QLabel;
class QItemSelection;
class QScrollBar;
class QTreeWidgetItem;
class QWheelEvent;

class Tschemat_form : public KvWindow {
    Q_OBJECT
public:
    explicit Tschemat_form(QWidget* parent = nullptr);
    ~Tschemat_form() override;

    // Columns of the parts list: the position is the row's caption, then its five sub-items, the last
    // three hidden.
    enum PartsColumn { PosColumn, CodeColumn, DescriptionColumn, PriceColumn, ProducerColumn, IdColumn };

    // Opens the view for a device: fills the parts list, the rectangles and the drawings while the
    // window is hidden, then shows, closes and shows it again, so that its show, close and activation
    // handlers run at every opening, and brings it to the front. Each drawing starts at its top-left
    // corner with its scroll bars set for it.
    void ShowDevice(const QString& id, const QString& name);

    // Fills the parts list, the list description and the rectangle table of the device shown.
    void Wyp_liste();
    // Loads the device's drawings, one page each; pages without a drawing are hidden ("x"). A drawing
    // that cannot be read shows the reason on its page; the others show as usual.
    void wyp_dane();
    // The hit test at a point of the active page's picture: 1 when a position is there, else 0.
    int SZUKAJ_POZYCJI(int X, int Y);

    // What the view shows, for the windows it hands over to and for tests.
    const QString& DeviceId() const { return RIR_ID_URZADZENIA; }
    const QString& RirCode() const { return RIR_CODE; }
    const QString& RirPosition() const { return RIR_POSITION; }
    const QString& SelPosition() const { return SEL_POSITION; }
    const QString& ListDescriptionText() const { return G_ZAP; }
    const RectangleTable& Rectangles() const { return WSP_TAB; }
    int DrawingCount() const { return TABCOUNT; }
    bool FormShown() const { return FORM_SHOW; }
    bool Dragging() const { return MKLAWISZ == 1; }
    // Pages of the page control: four, more when a device has more drawings.
    int PageCount() const { return static_cast<int>(pages_.size()); }

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;
    void FormClose(CloseAction& action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The image of a drawing page and the page's two scroll bars (DOL along the bottom, BOK along
    // the right edge).
    struct TSB {
        QScrollBar* DOL = nullptr;
        QScrollBar* BOK = nullptr;
    };
    struct Page {
        QWidget* sheet = nullptr;
        QLabel* image = nullptr;
        TSB bars;
        QPoint origin; // where the image sits when its drawing is not moved
        QString hint;  // the image's hint text
        bool hintOn = false;
    };

    // The parts list and the list description of the device.
    void FillPartsList();
    // The rectangle table of the device.
    void FillRectangles();
    // Shows row `row` of the parts list in the part data panel and makes its code RIR_CODE.
    void wyp_memo(int row);
    // Shows every drawing's tab again and hides the tabs of pages without a drawing.
    void FORMREFRESH();

    void AddPage(QWidget* sheet, QLabel* image, QScrollBar* dol, QScrollBar* bok);
    void AddExtraPage();
    void PlaceBars(const Page& page);
    // A page's drawing at its top-left corner, its bars at 0 and enabled only where it sticks out.
    void ResetDrawingPlace(const Page& page);
    void FitDrawingToPage(const Page& page);
    // Makes a page active from code: no change event; a hidden tab cannot be made active.
    void ActivatePage(int index);
    void SetCaptions();
    void FitPanelToFourRows();

    void ListView1SelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void ListView1SelectItem(QTreeWidgetItem* row);
    void PageControl1Change();
    void Image1MouseDown(Qt::MouseButton button);
    void Image1MouseMove(int X, int Y);
    void Image3MouseUp();
    void Image1Click();
    void ScrollBar1Scroll(QScrollBar* bar);
    void ScrollBar2Scroll(QScrollBar* bar);
    // The mouse wheel over a drawing moves it as its side bar does (with Shift: its bottom bar).
    void ImageWheel(const QWheelEvent* wheel);
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void RepaintImages();

    int ActivePage() const;
    int PageOfImage(const QObject* image) const;

    QString RIR_ID_URZADZENIA;                   // the device shown
    QString RIR_POSITION;                        // position last selected in the list or clicked on a drawing
    QString SEL_POSITION = QStringLiteral("-1"); // position under the mouse, "-1" for none
    QString NAZWA_URZADZENIA;                    // the device's name, taken into the heading
    QString RIR_CODE;       // code of the part in the part data panel; the buttons act on it
    RectangleTable WSP_TAB; // every position rectangle of the device, in statement order
    bool FORM_SHOW = false; // the set-up of the first activation after showing has run
    int MKLAWISZ = 0;       // 1 while a drawing is dragged
    QString G_ZAP;          // list description of the parts list, for the part card
    int TABCOUNT = 0;       // drawings of the device

    Dataset Sqlite3Dataset1{"Sqlite3Dataset1"};
    Dataset Sqlite3Dataset3{"Sqlite3Dataset3"};

    std::unique_ptr<Ui::schemat_form> ui;
    std::vector<Page> pages_;
    ColumnFiller* partsFiller_ = nullptr;
    bool changingPages_ = false; // page changes made from code raise no change event
};

extern Tschemat_form* schemat_form;

// Text of the "x" caption that marks a page without a drawing.
inline const QString NoDrawingCaption = QStringLiteral("x");
