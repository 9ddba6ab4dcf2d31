#pragma once
// The device window: a search box, the tree of device groups and the device list on the left; the
// current device's description, photo and description rows on the right, with the button that opens
// its exploded view. Other windows list the devices that use a part through calls::ShowDevicesUsing
// (the named operation "wyp_liste_z").
#include "base/kvwindow.h"
#include "browsing/group_tree.h"
#include "dataset.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>

namespace Ui {
class urzadzenia_form;
}
class ColumnFiller;
class QMenu;
class QTreeWidgetItem;
class QPoint;

class Turzadzenia_form : public KvWindow {
    Q_OBJECT
public:
    explicit Turzadzenia_form(QWidget* parent = nullptr);
    ~Turzadzenia_form() override;

    // Id of the current device (whose description, photo and rows show); empty until one is chosen.
    QString RIR_ID_URZADZENIA;
    // Id of the current group, used by the group filter; empty: no current group.
    QString RIR_ID_GRU;
    // Devices put into the list by the last listing.
    int ILE_U = 0;

    // Groups placed by the last build of the tree, and the node made current last (or none).
    int GroupCount() const { return ILE_NODE_TAB; }
    const QTreeWidgetItem* CurrentNode() const { return RIR_NODE; }

    Dataset Sqlite3Dataset1{"Sqlite3Dataset1"};
    Dataset Sqlite3Dataset2{"Sqlite3Dataset2"};
    Dataset Dataset_max{"Dataset_max"};

    // Fills the device list from the search text and the filters; the first device becomes current.
    void wyp_liste();
    // Lists the devices that use the part; "Device is not found!" and the window closes when none.
    void wyp_liste_z(const QString& code);
    // Fills the description rows of the current device.
    void wyp_liste_p();
    // Rebuilds the group tree; the first group read becomes the current group.
    void wyp_tree();
    // Makes the node's group current (no node: no current group).
    void tree_gru(QTreeWidgetItem* node);
    // What the main window's "Catalogue" button does before showing the window: group filter on,
    // part-code filter off, device list empty.
    void ResetForCatalogue();

    // Opens the exploded view of the current device ("Select device!" when there is none).
    void Button1Click();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ListView1SelectItem(QTreeWidgetItem* item);
    void ListView1SelectionChanged();
    void ListView1Click();
    void TreeView1Click();
    void TreeView1Collapsed(QTreeWidgetItem* node);
    // Whether a point of the tree's viewport lies on a node's expand arrow.
    bool OnExpandArrow(const QPoint& at) const;
    void MenuItem1Click();
    void Edit3KeyPress(int key);
    void ListView1KeyPress(int key);
    void ShowPicture(const QString& file);
    void ShowDevicePhoto(const QString& file);
    void ClearTree();
    void SetCaptions();

    // One entry per group placed by the last build of the tree, in read order.
    struct TTab {
        QString ID_GRU;
        QTreeWidgetItem* NODE = nullptr;
    };
    std::vector<TTab> NODE_TAB;
    int ILE_NODE_TAB = 0;
    QTreeWidgetItem* RIR_NODE = nullptr;

    std::unique_ptr<Ui::urzadzenia_form> ui;
    QMenu* PopupMenu1 = nullptr;
    ColumnFiller* devicesFiller_ = nullptr;
    QHash<const QTreeWidgetItem*, int> entryOfNode_;
    GroupTreePlacement placement_;
    // True while the listing selects its first item itself (and runs the select handler for it).
    bool listingSelects_ = false;
    // The list item whose device the panel shows (none after the list was emptied).
    const QTreeWidgetItem* shownItem_ = nullptr;
    // The device photo file that Image1 shows, as it was when read (empty: another picture).
    struct ShownPhoto {
        QString file;
        QDateTime modified;
        qint64 size = -1;
        bool operator==(const ShownPhoto&) const = default;
    };
    ShownPhoto shownPhoto_;
};

extern Turzadzenia_form* urzadzenia_form;
