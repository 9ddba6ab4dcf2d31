#pragma once
// The exploded view of one device: its drawings on tab pages, where the mouse over a position shows
// the position's hint and a click selects its row; the device's parts list with a panel of the chosen
// part's data; and buttons to the devices that use the part, to the part card, to the order and to
// printing. The device window fills it (Wyp_liste, wyp_dane) while it is hidden and then shows it.
#include "base/kvwindow.h"
#include "browsing/exploded_view.h"
#include "dataset.h"

#include <QString>

#include <memory>
#include <vector>

namespace Ui {
class schemat_form;
}
class QLabel;
class QItemSelection;
class QScrollBar;
class QTreeWidgetItem;

class Tschemat_form : public KvWindow {
    Q_OBJECT
public:
    explicit Tschemat_form(QWidget* parent = nullptr);
    ~Tschemat_form() override;

    QString RIR_ID_URZADZENIA;                   // the device shown; written by the device window
    QString RIR_POSITION;                        // position last selected in the list or clicked on a drawing
    QString SEL_POSITION = QStringLiteral("-1"); // position under the mouse, "-1" for none
    QString NAZWA_URZADZENIA;                    // the device's name; written by the device window
    QString RIR_CODE;       // code of the part in the part data panel; the buttons act on it
    RectangleTable WSP_TAB; // every position rectangle of the device, in statement order
    bool FORM_SHOW = false; // the set-up of the first activation after showing has run
    int MKLAWISZ = 0;       // 1 while a drawing is dragged
    QString G_ZAP;          // list description of the parts list, for the part card
    int TABCOUNT = 0;       // drawings of the device

    Dataset Sqlite3Dataset1{"Sqlite3Dataset1"};
    Dataset Sqlite3Dataset2{"Sqlite3Dataset2"};
    Dataset Sqlite3Dataset3{"Sqlite3Dataset3"};

    // Fills the parts list, G_ZAP and the rectangle table of RIR_ID_URZADZENIA.
    void Wyp_liste();
    // Loads the device's drawings, one page each; pages without a drawing are hidden ("x").
    void wyp_dane();
    // Shows parts-list row `row` in the part data panel and makes its code RIR_CODE.
    void wyp_memo(int row);
    // Shows every drawing's tab again and hides the tabs of pages without a drawing.
    void FORMREFRESH();
    // The hit test at a point of the active page's picture: 1 when a position is there, else 0.
    int SZUKAJ_POZYCJI(int X, int Y);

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
        QString hint; // the image's hint text
        bool hintOn = false;
    };

    void AddPage(QWidget* sheet, QLabel* image, QScrollBar* dol, QScrollBar* bok);
    void AddExtraPage();
    void PlaceBars(const Page& page);
    // Makes a page active from code: no change event; a hidden tab cannot be made active.
    void ActivatePage(int index);
    void SetCaptions();

    void ListView1SelectionChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void ListView1SelectItem(QTreeWidgetItem* row);
    void PageControl1Change();
    void Image1MouseDown(Qt::MouseButton button);
    void Image1MouseMove(int X, int Y);
    void Image3MouseUp();
    void Image1Click();
    void ScrollBar1Scroll(QScrollBar* bar);
    void ScrollBar2Scroll(QScrollBar* bar);
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void RepaintImages();

    int ActivePage() const;
    int PageOfImage(const QObject* image) const;

    std::unique_ptr<Ui::schemat_form> ui;
    std::vector<Page> pages_;
    bool changingPages_ = false; // page changes made from code raise no change event
};

extern Tschemat_form* schemat_form;

// Text of the "x" caption that marks a page without a drawing.
inline const QString NoDrawingCaption = QStringLiteral("x");
