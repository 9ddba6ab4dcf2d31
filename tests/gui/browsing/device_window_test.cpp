// The device window: captions, the group tree, listing by group, search text and part code, the
// current device's panel, and the exploded view button without a device.
#include "device_fixture.h"

#include "base/kvwindow.h"
#include "base/message_texts.h"
#include "base/window_calls.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>

namespace {

// A catalogue of four groups: All (1) holds Electric (2) and Gas (3), and Convectors (4) sits
// under Electric. In grupy_o, All lists 2, 3 and 4 but not itself, and Electric lists itself and
// Convectors. So a click on Electric shows devices 10 and 12, and a click on All shows all three
// devices. Device 10 has a readable photo, device 11 names a file that is never written, and
// device 12 has no photo. Part 1100.001 is used by devices 10 and 11, and part N/A only by device
// 12.
class DeviceWindow : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        AddGroup(1, 0, "All");
        AddGroup(2, 1, "Electric");
        AddGroup(3, 1, "Gas");
        AddGroup(4, 2, "Convectors");
        ListsGroups(1, {2, 3, 4});
        ListsGroups(2, {2, 4});
        ListsGroups(3, {3});
        ListsGroups(4, {4});
        AddDevice(10, 4, "Convector CH-2000", "ch.jpg");
        // missing.jpg is never written, so this device falls back to the 320x240 no-photo picture.
        AddDevice(11, 3, "Gas cabinet GC-20", "missing.jpg");
        AddDevice(12, 2, "Fan heater FH-1");
        WritePicture("graf/ch.jpg", 480, 300);
        AddDescriptionRow(10, "Power", "2 kW");
        AddDescriptionRow(10, "Voltage", "230 V");
        AddProducer(1, "Vortel");
        AddPart(1, "1100.001", "Heating element");
        // Device 12 uses this part, yet a lookup by the code N/A is expected to report that no
        // device was found.
        AddPart(2, "N/A", "Housing");
        UsePart(10, 1);
        UsePart(11, 1);
        UsePart(12, 2);
    }

    QTreeWidget* Tree() { return Dev<QTreeWidget>("TreeView1"); }
    QTreeWidget* List() { return Dev<QTreeWidget>("ListView1"); }
    QTreeWidget* Rows() { return Dev<QTreeWidget>("ListView2"); }
    QLineEdit* SearchBox() { return Dev<QLineEdit>("Edit3"); }
    // Returns the size of the shown pixmap, not of the label: 944x60 means the start picture,
    // 320x240 the no-photo picture and 480x300 ch.jpg.
    QSize PhotoSize() { return Dev<QLabel>("Image1")->pixmap().size(); }

    // Matches the text exactly and searches the whole tree; it expects exactly one node and
    // returns null if there is none.
    QTreeWidgetItem* Node(const char* text) {
        const auto found = Tree()->findItems(QString::fromUtf8(text), Qt::MatchExactly | Qt::MatchRecursive);
        EXPECT_EQ(found.size(), 1) << text;
        return found.value(0);
    }
    void ClickNode(const char* text) {
        // Expanding and scrolling first give the node a valid rectangle on screen, so the click
        // lands on it and not on a collapsed or scrolled-away row.
        Tree()->expandAll();
        Tree()->scrollToItem(Node(text));
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {},
                          Tree()->visualItemRect(Node(text)).center());
    }
    // Clicks the middle of the row; with Ctrl as the modifier, the click adds the item to the
    // selection or takes it out.
    void ClickDevice(int row, Qt::KeyboardModifiers modifiers = {}) {
        QTreeWidgetItem* item = List()->topLevelItem(row);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, modifiers,
                          List()->visualItemRect(item).center());
    }
    // Return in the search box runs the search in whichever match mode, starts with or contains,
    // is checked.
    void Search(const char* text) {
        SearchBox()->setText(QString::fromUtf8(text));
        QTest::keyClick(SearchBox(), Qt::Key_Return);
    }
    std::vector<std::string> Devices() { return Column(List(), 0); }
};

using Names = std::vector<std::string>;

} // namespace

// Showing the window on its own lists no device. The start picture shows, the group filter is on
// and the part-code filter is off, the tree is collapsed with nothing selected, and the current
// group is the root's id 1. GroupCount counts all four grupy rows.
TEST_F(DeviceWindow, ShowingSetsCaptionsBuildsTheTreeAndListsNothing) {
    urzadzenia_form->show();
    EXPECT_EQ(urzadzenia_form->windowTitle(), TLUM[text::HeatersList]);
    EXPECT_EQ(Dev<QLabel>("Label3")->text(), TLUM[text::HeatersList]);
    EXPECT_EQ(List()->headerItem()->text(0), TLUM[text::Description]);
    EXPECT_EQ(Dev<QLabel>("Label1")->text(), TLUM[text::Device]);
    EXPECT_EQ(Dev<QPushButton>("Button1")->text(), TLUM[text::ExplodedView]);
    EXPECT_EQ(Dev<QRadioButton>("RadioButton1")->text(), TLUM[text::StartsWith]);
    EXPECT_EQ(Dev<QRadioButton>("RadioButton2")->text(), TLUM[text::Contains]);
    EXPECT_EQ(Dev<QGroupBox>("GroupBox1")->title(), TLUM[text::Search]);
    EXPECT_EQ(Dev<QPushButton>("Button3")->text(), TLUM[text::Search]);
    EXPECT_EQ(Rows()->headerItem()->text(0), texts::ColumnData());
    EXPECT_EQ(Rows()->headerItem()->text(1), texts::ColumnValue());
    EXPECT_TRUE(List()->isColumnHidden(1));

    // Only one top-level node exists, because only the group with parent 0 becomes a root and
    // every other group hangs under its parent's node.
    ASSERT_EQ(Tree()->topLevelItemCount(), 1);
    QTreeWidgetItem* all = Tree()->topLevelItem(0);
    EXPECT_EQ(all->text(0), "All");
    ASSERT_EQ(all->childCount(), 2);
    EXPECT_EQ(all->child(0)->text(0), "Electric");
    EXPECT_EQ(all->child(1)->text(0), "Gas");
    ASSERT_EQ(all->child(0)->childCount(), 1);
    EXPECT_EQ(all->child(0)->child(0)->text(0), "Convectors");
    EXPECT_FALSE(all->isExpanded());
    EXPECT_TRUE(Tree()->selectedItems().isEmpty());
    EXPECT_EQ(urzadzenia_form->RIR_ID_GRU, "1");
    EXPECT_EQ(urzadzenia_form->GroupCount(), 4);

    EXPECT_EQ(List()->topLevelItemCount(), 0);
    EXPECT_EQ(PhotoSize(), QSize(944, 60)); // the start picture, at its own size
    EXPECT_TRUE(Dev<QCheckBox>("CheckBox1")->isChecked());
    EXPECT_FALSE(Dev<QCheckBox>("CheckBox2")->isChecked());
    // These filter controls exist even though they stay hidden.
    for (const char* hidden : {"CheckBox1", "CheckBox2", "Edit1", "Button2"})
        EXPECT_FALSE(Dev<QWidget>(hidden)->isVisible()) << hidden;
    EXPECT_TRUE(Boxes().empty());
}

// Text is typed into the search box first, to show that a click on a group clears it.
TEST_F(DeviceWindow, AClickOnAGroupListsTheGroupsThatGrupyONamesAndTheFirstDeviceBecomesCurrent) {
    urzadzenia_form->show();
    SearchBox()->setText("xyz");
    ClickNode("Electric");
    EXPECT_EQ(SearchBox()->text(), "");
    EXPECT_EQ(Devices(), (Names{"Convector CH-2000", "Fan heater FH-1"}));
    EXPECT_EQ(urzadzenia_form->ILE_U, 2);
    // The hidden column 1 holds each device's id, in list order.
    EXPECT_EQ(Column(List(), 1), (Names{"10", "12"}));
    // The first device is current: its description, rows, photo and its own group.
    EXPECT_TRUE(List()->topLevelItem(0)->isSelected());
    EXPECT_EQ(urzadzenia_form->RIR_ID_URZADZENIA, "10");
    EXPECT_EQ(Dev<QLineEdit>("DBEdit1")->text(), "Convector CH-2000");
    EXPECT_EQ(Column(Rows(), 0), (Names{"Power", "Voltage"}));
    EXPECT_EQ(Column(Rows(), 1), (Names{"2 kW", "230 V"}));
    EXPECT_TRUE(Rows()->topLevelItem(0)->isSelected());
    EXPECT_EQ(PhotoSize(), QSize(480, 300));
    // RIR_ID_GRU follows the current device's own group, Convectors (4), and not the clicked
    // Electric (2).
    EXPECT_EQ(urzadzenia_form->RIR_ID_GRU, "4");
    EXPECT_TRUE(Boxes().empty());
}

// Device 11 names a file that does not exist and device 12 names none. Both show the 320x240
// no-photo picture, and neither has description rows.
TEST_F(DeviceWindow, APhotoThatIsNoFileShowsNoPhoto) {
    urzadzenia_form->show();
    for (const char* device : {"Gas cabinet", "Fan heater"}) { // a missing file, an empty photo
        Search(device);
        ASSERT_EQ(List()->topLevelItemCount(), 1) << device;
        EXPECT_EQ(PhotoSize(), QSize(320, 240)) << device;
        EXPECT_TRUE(Rows()->topLevelItemCount() == 0) << device;
    }
    EXPECT_TRUE(Boxes().empty());
}

// With the no-photo picture removed as well, the fallback cannot be read either. This gives one
// exception report, while device 11 and its group still become current and the 480x300 picture
// stays on screen.
TEST_F(DeviceWindow, APictureThatCannotBeReadIsReportedAndTheDeviceStaysCurrent) {
    QFile::remove(folder.path() + "graf/no photo.jpg");
    urzadzenia_form->show();
    Search("Convector");
    ASSERT_EQ(PhotoSize(), QSize(480, 300));
    Search("Gas");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].kind, msg::Kind::ExceptionReport);
    EXPECT_EQ(PhotoSize(), QSize(480, 300)); // the previous picture stays
    EXPECT_EQ(urzadzenia_form->RIR_ID_URZADZENIA, "11");
    EXPECT_EQ(Dev<QLineEdit>("DBEdit1")->text(), "Gas cabinet GC-20");
    EXPECT_EQ(urzadzenia_form->RIR_ID_GRU, "3");
}

// The search ignores the group filter and ignores case: in starts-with mode "c" finds Convector,
// and in contains mode it also finds Gas cabinet but not Fan heater.
TEST_F(DeviceWindow, SearchTextListsEveryGroupAndAnEmptyResultBlanksTheDescription) {
    urzadzenia_form->show();
    Search("c");
    EXPECT_EQ(Devices(), (Names{"Convector CH-2000"}));
    Dev<QRadioButton>("RadioButton2")->setChecked(true);
    Search("c");
    EXPECT_EQ(Devices(), (Names{"Convector CH-2000", "Gas cabinet GC-20"}));
    Search("nothing like it");
    EXPECT_EQ(List()->topLevelItemCount(), 0);
    EXPECT_EQ(Dev<QLineEdit>("DBEdit1")->text(), "");
    EXPECT_EQ(urzadzenia_form->RIR_ID_URZADZENIA, "10"); // the last current device stays
    // ILE_U holds the number of devices listed, which is 0 after an empty result.
    EXPECT_EQ(urzadzenia_form->ILE_U, 0);
}

// Once the tree has neither a current item nor a selection, a click on empty space empties
// RIR_ID_GRU. Listing by group then finds nothing, and ILE_U is not updated.
TEST_F(DeviceWindow, WithoutACurrentGroupTheGroupFilterListsNothing) {
    urzadzenia_form->show();
    ClickNode("Gas");
    ASSERT_EQ(Devices(), (Names{"Gas cabinet GC-20"}));
    // A click beside the nodes leaves the selection as it was.
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, QPoint(5, Tree()->viewport()->height() - 5));
    EXPECT_EQ(Tree()->selectedItems().value(0), Node("Gas"));
    EXPECT_EQ(urzadzenia_form->RIR_ID_GRU, "3");
    // Both the current item and the selection are cleared, because the earlier click beside the
    // nodes left the selection as it was.
    Tree()->setCurrentItem(nullptr);
    Tree()->clearSelection();
    // A click beside the nodes leaves the tree without a selection: no current group.
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, QPoint(5, Tree()->viewport()->height() - 5));
    EXPECT_EQ(urzadzenia_form->RIR_ID_GRU, "");
    EXPECT_EQ(List()->topLevelItemCount(), 0);
    EXPECT_EQ(urzadzenia_form->ILE_U, 1); // nothing was listed, so the count stays
}

TEST_F(DeviceWindow, SelectingAndDeselectingAnItemBothMakeItsDeviceCurrent) {
    urzadzenia_form->show();
    ClickNode("All");
    ASSERT_EQ(Devices(), (Names{"Convector CH-2000", "Fan heater FH-1", "Gas cabinet GC-20"}));
    ASSERT_EQ(urzadzenia_form->RIR_ID_URZADZENIA, "10");
    ClickDevice(1, Qt::ControlModifier); // adds Fan heater to the selection
    EXPECT_EQ(urzadzenia_form->RIR_ID_URZADZENIA, "12");
    ClickDevice(0, Qt::ControlModifier); // takes Convector out of it
    EXPECT_FALSE(List()->topLevelItem(0)->isSelected());
    // Taking an item out of the selection also makes its device current, so device 10 is current
    // again and its description is back in the panel.
    EXPECT_EQ(urzadzenia_form->RIR_ID_URZADZENIA, "10");
    EXPECT_EQ(Dev<QLineEdit>("DBEdit1")->text(), "Convector CH-2000");
    ClickDevice(2); // a plain click: the others lose the selection first, Gas cabinet ends current
    EXPECT_EQ(urzadzenia_form->RIR_ID_URZADZENIA, "11");
    EXPECT_EQ(List()->selectedItems().size(), 1);
}

// A click on a device selects its own group's node and makes it the window's CurrentNode, without
// listing the devices again.
TEST_F(DeviceWindow, AClickOnADeviceSelectsItsGroupInTheTree) {
    urzadzenia_form->show();
    ClickNode("All");
    ClickDevice(2);
    ASSERT_EQ(urzadzenia_form->RIR_ID_GRU, "3");
    EXPECT_EQ(Tree()->selectedItems().value(0), Node("Gas"));
    EXPECT_EQ(urzadzenia_form->CurrentNode(), Node("Gas"));
    EXPECT_EQ(List()->topLevelItemCount(), 3); // nothing listed anew
    ClickDevice(0);
    // Device 10 belongs to Convectors, a child of Electric, so the selection moves down to that
    // node.
    EXPECT_EQ(Tree()->selectedItems().value(0), Node("Convectors"));
}

// The exploded view is asked for in three ways before any device is listed: the button, Return in
// the list and a double click on the empty list. Each one gives one SelectDevice message, and the
// view stays closed.
TEST_F(DeviceWindow, TheExplodedViewNeedsACurrentDevice) {
    urzadzenia_form->show();
    QTest::mouseClick(Dev<QPushButton>("Button1"), Qt::LeftButton);
    QTest::keyClick(List(), Qt::Key_Return);
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, QPoint(20, 5));
    EXPECT_EQ(BoxTexts(), std::vector<QString>(3, TLUM[text::SelectDevice]));
    EXPECT_FALSE(schemat_form->isVisible());
}

// The test types text first to show that ShowDevicesUsing clears the search box. It then lists the
// devices that use the part, makes the first one current and shows the window.
TEST_F(DeviceWindow, DevicesOfAPartByName) {
    SearchBox()->setText("xyz");
    calls::ShowDevicesUsing("1100.001");
    EXPECT_TRUE(urzadzenia_form->isVisible());
    EXPECT_EQ(SearchBox()->text(), "");
    EXPECT_EQ(Devices(), (Names{"Convector CH-2000", "Gas cabinet GC-20"}));
    EXPECT_EQ(Dev<QLineEdit>("DBEdit1")->text(), "Convector CH-2000");
    // The showing afterwards put the filters back and rebuilt the tree.
    EXPECT_TRUE(Dev<QCheckBox>("CheckBox1")->isChecked());
    EXPECT_FALSE(Dev<QCheckBox>("CheckBox2")->isChecked());
    EXPECT_EQ(urzadzenia_form->RIR_ID_GRU, "1");
    EXPECT_TRUE(Boxes().empty());

    // On the visible window the filters stay at part code on, group off.
    urzadzenia_form->wyp_liste_z("1100.001");
    EXPECT_FALSE(Dev<QCheckBox>("CheckBox1")->isChecked());
    EXPECT_TRUE(Dev<QCheckBox>("CheckBox2")->isChecked());
    EXPECT_EQ(Dev<QLineEdit>("Edit1")->text(), "1100.001");
    // The refresh item lists again without the part code: every device of a known group.
    Dev<QAction>("MenuItem1")->trigger();
    EXPECT_FALSE(Dev<QCheckBox>("CheckBox2")->isChecked());
    // Without the part code, the refresh lists all three devices, since each belongs to a known
    // group.
    EXPECT_EQ(Devices(), (Names{"Convector CH-2000", "Fan heater FH-1", "Gas cabinet GC-20"}));
}

// These codes find no device: N/A, even though device 12 uses that part, two codes that no part
// has, and the empty code. Each gives exactly one DeviceNotFound message and hides the window with
// an empty list.
TEST_F(DeviceWindow, APartThatNoDeviceUsesClosesTheWindow) {
    for (const char* code : {"N/A", "S/R", "9999.999", ""}) {
        urzadzenia_form->show();
        // Boxes would otherwise pile up across rounds, so each round starts with none.
        ClearBoxes();
        urzadzenia_form->wyp_liste_z(QString::fromUtf8(code));
        EXPECT_EQ(BoxTexts(), (std::vector<QString>{TLUM[text::DeviceNotFound]})) << code;
        EXPECT_FALSE(urzadzenia_form->isVisible()) << code;
        EXPECT_EQ(List()->topLevelItemCount(), 0) << code;
    }
    // Called by name, the window is shown again afterwards, with the empty list.
    ClearBoxes();
    calls::ShowDevicesUsing("N/A");
    EXPECT_EQ(BoxTexts(), (std::vector<QString>{TLUM[text::DeviceNotFound]}));
    EXPECT_TRUE(urzadzenia_form->isVisible());
    EXPECT_EQ(List()->topLevelItemCount(), 0);
}

// Groups 5 to 150 are added. Each multiple of ten hangs under All and every other group under the
// one before it, so 5 goes under Convectors and 149 under 148. With the first four, that makes 150
// groups, and groups beyond the hundredth must still be placed and selectable.
TEST_F(DeviceWindow, EveryGroupIsPlacedBeyondTheHundredth) {
    // Groups 5 to 150 in chains of ten under "All".
    for (int g = 5; g <= 150; ++g)
        AddGroup(g, g % 10 == 0 ? 1 : g - 1, "Group " + std::to_string(g));
    // Only group 149 lists itself, so a click on it shows just the device in that group.
    ListsGroups(149, {149});
    AddDevice(20, 149, "Late device");
    urzadzenia_form->show();
    EXPECT_EQ(urzadzenia_form->GroupCount(), 150);
    QTreeWidgetItem* late = Node("Group 149");
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->parent()->text(0), "Group 148");
    ClickNode("Group 149");
    EXPECT_EQ(Devices(), (Names{"Late device"}));
    ClickDevice(0);
    EXPECT_EQ(Tree()->selectedItems().value(0), late);
}

// With no group rows the tree stays empty, and the preset current group 3 is kept rather than
// reset to the root.
TEST_F(DeviceWindow, AnEmptyGroupTableLeavesTheTreeEmptyAndTheCurrentGroup) {
    folder.exec("delete from grupy");
    urzadzenia_form->RIR_ID_GRU = "3";
    urzadzenia_form->show();
    EXPECT_EQ(Tree()->topLevelItemCount(), 0);
    EXPECT_EQ(urzadzenia_form->GroupCount(), 0);
    EXPECT_EQ(urzadzenia_form->RIR_ID_GRU, "3");
    EXPECT_TRUE(Boxes().empty());
}

// The grupy table is rebuilt without its description column. The tree then stays empty, no message
// is shown, and the group filter is still on as after a normal showing.
TEST_F(DeviceWindow, AGroupTableWithoutDescriptionsBuildsNothingAndSaysNothing) {
    folder.exec("drop table grupy");
    folder.exec("create table grupy (id_grupy integer, id_pot integer)");
    folder.exec("insert into grupy values (1, 0)");
    urzadzenia_form->show();
    EXPECT_EQ(Tree()->topLevelItemCount(), 0);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(Dev<QCheckBox>("CheckBox1")->isChecked());
}

// ResetForCatalogue undoes a part-code listing: the group filter goes back on, the part-code
// filter off, and the list is emptied, while the device panel still shows device 10.
TEST_F(DeviceWindow, ResetForCatalogueTurnsTheGroupFilterOnAndEmptiesTheList) {
    urzadzenia_form->show();
    ClickNode("All");
    urzadzenia_form->wyp_liste_z("1100.001");
    urzadzenia_form->ResetForCatalogue();
    EXPECT_TRUE(Dev<QCheckBox>("CheckBox1")->isChecked());
    EXPECT_FALSE(Dev<QCheckBox>("CheckBox2")->isChecked());
    EXPECT_EQ(List()->topLevelItemCount(), 0);
    EXPECT_EQ(Dev<QLineEdit>("DBEdit1")->text(), "Convector CH-2000"); // the panel stays
}

// A group click after a part-code listing switches the filters back to group on and part code off,
// so the group's own devices are listed.
TEST_F(DeviceWindow, AClickOnAGroupAfterThePartsDevicesListsThatGroup) {
    urzadzenia_form->show();
    urzadzenia_form->wyp_liste_z("1100.001");
    ASSERT_EQ(Devices(), (Names{"Convector CH-2000", "Gas cabinet GC-20"}));
    ClickNode("Electric");
    EXPECT_EQ(Devices(), (Names{"Convector CH-2000", "Fan heater FH-1"}));
    EXPECT_TRUE(Dev<QCheckBox>("CheckBox1")->isChecked());
    EXPECT_FALSE(Dev<QCheckBox>("CheckBox2")->isChecked());
    ClickNode("Gas");
    EXPECT_EQ(Devices(), (Names{"Gas cabinet GC-20"}));
}

// The expand arrow lies in the indentation to the left of the row, so the click aims half an
// indentation left of the row's left edge, at its vertical middle.
TEST_F(DeviceWindow, AnExpandArrowOnlyExpandsOrCollapses) {
    urzadzenia_form->show();
    ClickNode("Convectors");
    ASSERT_EQ(Devices(), (Names{"Convector CH-2000"}));
    ClickDevice(0);
    ASSERT_EQ(urzadzenia_form->RIR_ID_URZADZENIA, "10");
    // Collapsing "Electric" by its arrow: no hidden group stays selected and nothing is listed.
    QTreeWidgetItem* electric = Node("Electric");
    const QRect row = Tree()->visualItemRect(electric);
    const QPoint arrow(row.left() - Tree()->indentation() / 2, row.center().y());
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, arrow);
    EXPECT_FALSE(electric->isExpanded());
    // The selection ends on Electric, yet the list is not refilled and RIR_ID_GRU stays 4.
    EXPECT_EQ(Tree()->selectedItems().value(0), electric);
    EXPECT_EQ(Devices(), (Names{"Convector CH-2000"}));
    EXPECT_EQ(urzadzenia_form->RIR_ID_URZADZENIA, "10");
    EXPECT_EQ(urzadzenia_form->RIR_ID_GRU, "4");
    // Expanding it again by its arrow lists nothing either.
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, arrow);
    EXPECT_TRUE(electric->isExpanded());
    EXPECT_EQ(Devices(), (Names{"Convector CH-2000"}));
    EXPECT_EQ(urzadzenia_form->RIR_ID_GRU, "4");
}

// The gas cabinet's photo fails, which gives one report. Moving to device 0 and then selecting all
// with Ctrl+A add no further report, and device 10 stays current.
TEST_F(DeviceWindow, TheSelectHandlerActsOnceOnTheCurrentDevice) {
    QFile::remove(folder.path() + "graf/no photo.jpg"); // the gas cabinet's photo cannot be shown
    urzadzenia_form->show();
    ClickNode("All");
    ASSERT_EQ(Devices(), (Names{"Convector CH-2000", "Fan heater FH-1", "Gas cabinet GC-20"}));
    ClickDevice(2);
    ASSERT_EQ(Boxes().size(), 1u);
    // Leaving the device whose photo failed reports nothing again.
    ClickDevice(0);
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(urzadzenia_form->RIR_ID_URZADZENIA, "10");
    // Selecting every device keeps the current one and runs nothing for the others.
    QTest::keyClick(List(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(List()->selectedItems().size(), 3);
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(urzadzenia_form->RIR_ID_URZADZENIA, "10");
}

// Group, device and row texts contain markup; tips and labels must show them exactly as stored.
TEST_F(DeviceWindow, DataShowsAsPlainTextInTipsAndLabels) {
    AddGroup(5, 1, "Heaters <b>S</b>");
    AddDevice(13, 4, "Heater <b>S</b> <img src=\"graf/ch.jpg\">");
    AddDescriptionRow(13, "Note <s>x</s>", "<P>230 V</P>");
    urzadzenia_form->show();
    Search("Heater");
    ASSERT_EQ(Devices(), (Names{"Heater <b>S</b> <img src=\"graf/ch.jpg\">"}));
    EXPECT_EQ(ShownText(List()->topLevelItem(0)->toolTip(0)), "Heater <b>S</b> <img src=\"graf/ch.jpg\">");
    EXPECT_EQ(ShownText(Rows()->topLevelItem(0)->toolTip(0)), "Note <s>x</s>");
    EXPECT_EQ(ShownText(Rows()->topLevelItem(0)->toolTip(1)), "<P>230 V</P>");
    EXPECT_EQ(ShownText(Node("Heaters <b>S</b>")->toolTip(0)), "Heaters <b>S</b>");
    // Every label that is not a window of its own, that is, not a tool tip, must use plain text.
    for (QLabel* label : urzadzenia_form->findChildren<QLabel*>())
        if (!label->isWindow()) // a tool tip
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
}

// A photo name with .. points outside graf/. The no-photo picture is shown instead, and no message
// appears.
TEST_F(DeviceWindow, APhotoNameThatLeavesTheGraphicsFolderShowsNoPhoto) {
    WritePicture("outside.jpg", 200, 100);
    AddDevice(14, 4, "Sneaky heater", "../outside.jpg");
    urzadzenia_form->show();
    Search("Sneaky");
    EXPECT_EQ(PhotoSize(), QSize(320, 240)); // "no photo.jpg"
    EXPECT_TRUE(Boxes().empty());
}

// Names that look like numbers stay text, including values at and just past the 64-bit integer
// limit. They are shown as typed, and each item's hidden id is 20 plus the name's index in looks.
TEST_F(DeviceWindow, TextsThatLookLikeNumbersShowAsTheyStand) {
    const Names looks = {"+5", "-0", "-9223372036854775808", "007", "12", "1e3", "9223372036854775808"};
    for (size_t k = 0; k < looks.size(); ++k)
        AddDevice(20 + int(k), 4, looks[k]);
    AddDevice(30, 4, "Ściana grzewcza żółta");
    AddDescriptionRow(20, "0042", "-17");
    urzadzenia_form->show();
    // A search for % lists every device.
    Search("%");
    // The expected order is plain character order, not numeric: '+' before '-', digits before
    // letters, and Ś after all the ASCII names.
    Names expected = looks;
    for (const char* d :
         {"Convector CH-2000", "Fan heater FH-1", "Gas cabinet GC-20", "Ściana grzewcza żółta"})
        expected.push_back(d);
    ASSERT_EQ(Devices(), expected);
    for (int row = 0; row < int(looks.size()); ++row) {
        const QTreeWidgetItem* item = List()->topLevelItem(row);
        EXPECT_EQ(ShownText(item->toolTip(0)), item->text(0));
        EXPECT_EQ(item->text(1),
                  QString::number(20 + std::find(looks.begin(), looks.end(), item->text(0).toStdString()) -
                                  looks.begin()));
    }
    // +5 comes first in the list, so device 20 is current, and its row texts 0042 and -17 are
    // shown as typed.
    ASSERT_EQ(urzadzenia_form->RIR_ID_URZADZENIA, "20");
    EXPECT_EQ(Column(Rows(), 0), (Names{"0042"}));
    EXPECT_EQ(Column(Rows(), 1), (Names{"-17"}));
}

// The photo must be read again when its file has changed on disk, and also after another picture
// was shown in between, here the start picture after reopening.
TEST_F(DeviceWindow, APhotoIsReadAgainWhenItsFileChangedOrAnotherPictureShowed) {
    urzadzenia_form->show();
    Search("Convector");
    ASSERT_EQ(PhotoSize(), QSize(480, 300));
    // The file keeps its name but gets a new size, 200x100, so the next search can only show it by
    // reading the file again.
    WritePicture("graf/ch.jpg", 200, 100);
    Search("Convector");
    EXPECT_EQ(PhotoSize(), QSize(200, 100));
    urzadzenia_form->close();
    urzadzenia_form->show();
    ASSERT_EQ(PhotoSize(), QSize(944, 60)); // the start picture
    Search("Convector");
    EXPECT_EQ(PhotoSize(), QSize(200, 100));
    EXPECT_TRUE(Boxes().empty());
}
