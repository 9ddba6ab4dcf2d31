#pragma once
// The order archive: the sent orders and the lines of the chosen one. Shown modally by the order
// window, which copies the chosen order's lines when the user leaves with Load.
#include "base/kvwindow.h"
#include "dataset.h"
#include "orders/order_store.h"
#include "widgets/dataset_model.h"

#include <functional>
#include <memory>
#include <vector>

namespace Ui {
class farch_zam;
}

class Tfarch_zam : public KvWindow {
    Q_OBJECT
public:
    explicit Tfarch_zam(QWidget* parent = nullptr);
    ~Tfarch_zam() override;

    // Shows the window application-modal, centred over `owner` as a dialog-type child of its
    // window (kept over it by the window manager); `closed` runs once when it has been closed again. Returns
    // at once: the rest of the program is blocked by the modality, not by a nested loop.
    void ShowModal(QWidget* owner, std::function<void()> closed);

    // True when the window was last closed with Load.
    bool LoadChosen() const { return WART_ZWR == 1; }
    // The lines of the order chosen in the list (none when the lines are not loaded).
    std::vector<order_store::Line> ChosenOrderLines();

    // Reloads the lines of the list's current order and sets Load and Delete.
    void DATA_ZMIANA();

    // Handlers.
    void Datasource1DataChange();
    void DBGrid1CellClick();
    void DBGrid1StartDrag();
    void Button1Click(); // Load
    void Button2Click(); // Cancel
    void Button3Click(); // Delete

protected:
    void FormShow() override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetButtons();
    // Id of the list's current order ("" when there is none).
    QString CurrentOrderId() const;

    std::unique_ptr<Ui::farch_zam> ui;

    // 1 when the window was closed with Load, 0 otherwise.
    int WART_ZWR = 0;

    // All three work on the catalogue database, bound once when the window is made.
    Dataset Sqlite3Dataset1{"Sqlite3Dataset1"}; // sent orders
    Dataset Sqlite3Dataset2{"Sqlite3Dataset2"}; // lines of the chosen order
    Dataset Sqlite3Dataset3{"Sqlite3Dataset3"}; // deletes

    std::function<void()> closed_;
    QPoint pressPos_;
    bool pressed_ = false;
    bool dragStarted_ = false;

    // Declared after the datasets they show, so that they go first.
    std::unique_ptr<DatasetModel> ordersModel_;
    std::unique_ptr<DatasetModel> linesModel_;
};

extern Tfarch_zam* farch_zam;

// Top left corner of a window of `size` centred over the frame `owner`, moved into `screen` where it
// would reach past its edges.
QPoint CentredOver(const QRect& owner, const QSize& size, const QRect& screen);
