// The exploded view: parts list and rectangles, drawing pages, hit test with hint and cursor, the
// click on a position, dragging and scroll bars, the hand-over from the device window, closing, and
// the four buttons.
#include "device_fixture.h"

#include "base/kvwindow.h"
#include "base/message_texts.h"
#include "browsing/list_description.h"
#include "orders/dod_form.h"
#include "report/wydruk_form.h"

#include <QHeaderView>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// Fixture for the exploded view. SetUp builds devices 10 and 11 with parts, positions, rectangles
// and drawings, and the helpers open the view through the device window or send mouse events
// straight to a drawing label.
class ExplodedView : public DeviceTest {
protected:
    // The group and the producer are added before the devices and parts that refer to them. Device
    // 10's positions are added out of order (10, 1, 2, 7, 3), so any order the tests see comes
    // from the view, not from insertion.
    void SetUp() override {
        DeviceTest::SetUp();
        AddGroup(1, 0, "All");
        ListsGroups(1, {1});
        AddProducer(1, "Vortel");
        // Device 10: drawings 1400 x 1000 and 300 x 200; positions 1, 2, 10 (part 1 twice).
        AddDevice(10, 1, "Convector CH-2000");
        // Device 11 is the small second device: one part, one position and one drawing of 400 x
        // 300.
        AddDevice(11, 1, "Fan heater FH-1");
        AddPart(1, "1100.001", "Heating element", "18.5");
        AddPart(2, "N/A", "Housing", "");
        AddPart(3, "2300.001", "Screw", "0.2");
        AddPart(4, "1400.001", "Orphan knob", "3", 99); // its producer row is missing
        // All four parts, the orphan knob included, are linked to device 10. So when the knob is
        // missing from the list, that comes from its missing producer row and not from a missing
        // link.
        for (int part : {1, 2, 3, 4})
            UsePart(10, part);
        AddPosition(10, 3, "10", 10, "Screw M4");
        AddPosition(10, 1, "1", 1, "Heating element (upper)");
        AddPosition(10, 2, "2", 2, "Housing", 1);
        AddPosition(10, 1, "7", 7, "Heating element (lower)");
        AddPosition(10, 4, "3", 3, "Knob");
        // The fourth argument picks the drawing: 0 is the first page's drawing and 1 is the
        // second's, as the page-two hit test below shows.
        AddRectangle(10, 1, "1", 0, 100, 100, 130, 130);
        AddRectangle(10, 3, "10", 0, 120, 120, 160, 160); // overlaps position 1
        AddRectangle(10, 2, "2", 1, 100, 100, 130, 130);  // same place, second drawing
        // Position 7's rectangle lies far from the others, so a click at about 510 hits it alone.
        AddRectangle(10, 1, "7", 0, 500, 500, 530, 530);
        AddDrawing(10, "ch_1.jpg", 1400, 1000);
        AddDrawing(10, "ch_2.jpg", 300, 200);
        // Device 11 reuses part 3, the screw, so the part-card tests can see a device list for a
        // shared part.
        UsePart(11, 3);
        AddPosition(11, 3, "1", 1, "Screw");
        AddRectangle(11, 3, "1", 0, 10, 10, 20, 20);
        AddDrawing(11, "fh_1.jpg", 400, 300);
    }

    // Opens the exploded view as the device window does, and waits for its activation.
    void Open(int device) {
        // Each name prefix matches exactly one fixture device: "Convector" matches device 10 and
        // "Fan heater" matches 11. Return confirms the prefix in the device window, and that
        // window's Button1 hands the device over.
        urzadzenia_form->show();
        Dev<QLineEdit>("Edit3")->setText(device == 10 ? "Convector" : "Fan heater");
        QTest::keyClick(Dev<QLineEdit>("Edit3"), Qt::Key_Return);
        QTest::mouseClick(Dev<QPushButton>("Button1"), Qt::LeftButton);
        Activated(schemat_form);
    }

    // Opens a device without parts, rectangles or drawings.
    void OpenBare() {
        // Device 12 is added on each call, and each test calls this at most once.
        AddDevice(12, 1, "Bare device");
        urzadzenia_form->show();
        Dev<QLineEdit>("Edit3")->setText("Bare");
        QTest::keyClick(Dev<QLineEdit>("Edit3"), Qt::Key_Return);
        QTest::mouseClick(Dev<QPushButton>("Button1"), Qt::LeftButton);
        Activated(schemat_form);
    }

    // The accessors find the view's widgets by object name. A wrong name gives a null pointer
    // rather than a failure here.
    QTreeWidget* Parts() { return View<QTreeWidget>("ListView1"); }
    QTreeWidget* Panel() { return View<QTreeWidget>("ListView2"); }
    QTabWidget* Pages() { return View<QTabWidget>("PageControl1"); }
    // Image1 is the first page's drawing. The tests reach the other pages' drawings as Image3
    // (second page), Image4 (third) and Image7 (sixth).
    QLabel* Image(const char* name = "Image1") { return View<QLabel>(name); }

    // For a release the held-buttons state is empty; otherwise it equals the button. A move built
    // this way carries no held button at all. sendEvent delivers synchronously, so a check can
    // follow the call directly.
    static void Send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton) {
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // A plain move holds no button. While the view is dragging it still moves the drawing, which
    // shows the drag state is kept by the form rather than read from the event.
    void Move(QLabel* image, QPoint at) { Send(image, QEvent::MouseMove, at); }
    // The move comes first so the hit test has found the position under the mouse before the press
    // arrives.
    void Click(QLabel* image, QPoint at) {
        Move(image, at);
        Send(image, QEvent::MouseButtonPress, at, Qt::LeftButton);
        Send(image, QEvent::MouseButtonRelease, at, Qt::LeftButton);
    }
    // Column 0 of the panel holds the field captions and column 1 holds the values.
    std::vector<std::string> PanelValues() { return Column(Panel(), 1); }
    bool TabShown(int page) { return Pages()->isTabVisible(page); }
};

using Texts = std::vector<std::string>;

} // namespace

TEST_F(ExplodedView, PartsListHasOneRowPerPositionByCpositionAndTheRectanglesOfTheDevice) {
    Open(10);
    // Part 1 at positions 1 and 7; the orphan knob (position 3) has no producer row.
    EXPECT_EQ(Column(Parts(), Tschemat_form::PosColumn), (Texts{"1", "2", "7", "10"}));
    EXPECT_EQ(Column(Parts(), Tschemat_form::CodeColumn), (Texts{"1100.001", "N/A", "1100.001", "2300.001"}));
    EXPECT_EQ(Column(Parts(), Tschemat_form::DescriptionColumn),
              (Texts{"Heating element (upper)", "Housing", "Heating element (lower)", "Screw M4"}));
    EXPECT_EQ(Column(Parts(), Tschemat_form::PriceColumn), (Texts{"18.5", "", "18.5", "0.2"}));
    EXPECT_EQ(Column(Parts(), Tschemat_form::ProducerColumn),
              (Texts{"Vortel", "Vortel", "Vortel", "Vortel"}));
    // The id column holds part ids, so part 1 appears for both positions 1 and 7.
    EXPECT_EQ(Column(Parts(), Tschemat_form::IdColumn), (Texts{"1", "2", "1", "3"}));
    for (int hidden : {Tschemat_form::PriceColumn, Tschemat_form::ProducerColumn, Tschemat_form::IdColumn})
        EXPECT_TRUE(Parts()->isColumnHidden(hidden)) << hidden;
    EXPECT_EQ(Parts()->headerItem()->text(Tschemat_form::PosColumn), texts::ColumnPosition());
    EXPECT_EQ(Parts()->headerItem()->text(Tschemat_form::CodeColumn), texts::FieldCode());
    // The code column must be at least 60 wide so codes like "1100.001" are not cut.
    EXPECT_GE(Parts()->columnWidth(Tschemat_form::CodeColumn), 60);

    // The view's list description must decode back to the device-parts list of device 10. This is
    // the same text the part card receives later.
    const ListDescription list = ListDescription::decode(schemat_form->ListDescriptionText());
    EXPECT_EQ(list, ListDescription::deviceParts("10"));
    // All four of device 10's rectangles are loaded, position 2's on the second drawing included.
    // Device 11's rectangle is not.
    ASSERT_EQ(schemat_form->Rectangles().size(), 4u);
    std::vector<std::string> hints;
    for (const Wsp& w : schemat_form->Rectangles())
        hints.push_back(w.CPOSITION.toStdString());
    // The rectangles arrive in database order, so they are sorted before comparing. As strings,
    // "10:" sorts before "1:" because '0' comes before ':'.
    std::sort(hints.begin(), hints.end());
    EXPECT_EQ(hints,
              (Texts{"10:Screw M4", "1:Heating element (upper)", "2:Housing", "7:Heating element (lower)"}));
}

TEST_F(ExplodedView, OpeningShowsTheDeviceNameCaptionsAndTheFirstRowInThePanel) {
    Open(10);
    EXPECT_TRUE(schemat_form->isVisible());
    EXPECT_EQ(schemat_form->windowTitle(), TLUM[text::ExplodedView]);
    EXPECT_EQ(View<QLabel>("Label3")->text(), "Convector CH-2000");
    EXPECT_EQ(View<QLabel>("Label1")->text(), TLUM[text::DrawingPartsList]);
    EXPECT_EQ(View<QLabel>("Label2")->text(), TLUM[text::DrawingDescription]);
    // Each button is paired with its caption slot. The order button is Button4 and the print
    // button is Button3.
    const struct {
        const char* button;
        text::Slot caption;
    } buttons[] = {{"Button1", text::OtherDevicesWithThisPart},
                   {"Button2", text::PartCardButton},
                   {"Button4", text::OrderPart},
                   {"Button3", text::Printout}};
    for (const auto& b : buttons)
        EXPECT_EQ(View<QPushButton>(b.button)->text(), TLUM[b.caption]) << b.button;
    // The panel shows the first row without selecting it.
    EXPECT_EQ(Column(Panel(), 0),
              (Texts{texts::FieldCode().toStdString(), texts::FieldDescription().toStdString(),
                     texts::FieldPrice().toStdString(), texts::FieldProducer().toStdString()}));
    EXPECT_EQ(PanelValues(), (Texts{"1100.001", "Heating element (upper)", "18.5", "Vortel"}));
    // The part code follows the row shown in the panel even though no row is selected.
    EXPECT_EQ(schemat_form->RirCode(), "1100.001");
    EXPECT_TRUE(Parts()->selectedItems().isEmpty());
    EXPECT_EQ(schemat_form->focusWidget(), Parts());
    EXPECT_TRUE(schemat_form->FormShown());
    // Opening a device with readable drawings raises no message box.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ExplodedView, ASecondDeviceWhileTheFirstIsShownOpensLikeAFreshOne) {
    Open(10);
    // Another page and another row are chosen first, so the checks below prove that the next
    // opening resets them.
    Pages()->setCurrentIndex(1);
    Parts()->setCurrentItem(Parts()->topLevelItem(3));
    // Row 3 is position 10, the screw.
    ASSERT_EQ(schemat_form->RirCode(), "2300.001");
    Open(11);
    EXPECT_EQ(View<QLabel>("Label3")->text(), "Fan heater FH-1");
    EXPECT_EQ(Column(Parts(), Tschemat_form::PosColumn), (Texts{"1"}));
    EXPECT_EQ(PanelValues(), (Texts{"2300.001", "Screw", "0.2", "Vortel"}));
    EXPECT_EQ(Pages()->currentIndex(), 0);
    EXPECT_EQ(schemat_form->DrawingCount(), 1);
    EXPECT_EQ(Pages()->tabText(0), "fh_1.jpg");
    // With one drawing, the other three laid-out pages are hidden and their captions reset to "x".
    for (int p = 1; p < 4; ++p) {
        EXPECT_FALSE(TabShown(p)) << p;
        EXPECT_EQ(Pages()->tabText(p), "x") << p;
    }
    // The drawing's label takes the size of its picture.
    EXPECT_EQ(Image()->size(), QSize(400, 300));
    EXPECT_EQ(schemat_form->Rectangles().size(), 1u);
    // The heading stays through activations; it changes only with the next opening.
    Activated(urzadzenia_form);
    Activated(schemat_form);
    EXPECT_EQ(View<QLabel>("Label3")->text(), "Fan heater FH-1");
}

TEST_F(ExplodedView, ADeviceWithoutPartsLeavesThePanelAndCodeEmpty) {
    // Device 10 is opened first, so the empty lists below show that its rows were cleared, not
    // just never filled.
    Open(10);
    OpenBare();
    EXPECT_EQ(Parts()->topLevelItemCount(), 0);
    EXPECT_EQ(Panel()->topLevelItemCount(), 0);
    EXPECT_EQ(schemat_form->RirCode(), "");
    EXPECT_EQ(schemat_form->DrawingCount(), 0);
    // With no drawings, all four laid-out pages are hidden, the first one too.
    for (int p = 0; p < 4; ++p)
        EXPECT_FALSE(TabShown(p)) << p;
    EXPECT_EQ(ListDescription::decode(schemat_form->ListDescriptionText()),
              ListDescription::deviceParts("12"));
}

TEST_F(ExplodedView, PagesWithoutADrawingStayHiddenAfterActivationAndPageChange) {
    Open(10);
    EXPECT_EQ(schemat_form->DrawingCount(), 2);
    EXPECT_EQ(Pages()->tabText(0), "ch_1.jpg");
    EXPECT_EQ(Pages()->tabText(1), "ch_2.jpg");
    EXPECT_EQ(Image("Image1")->size(), QSize(1400, 1000));
    EXPECT_EQ(Image("Image3")->size(), QSize(300, 200));
    // Pages 0 and 1 hold device 10's drawings, while pages 2 and 3 must stay hidden with caption
    // "x". The same check runs after each of three events.
    auto hiddenTwoAndThree = [&](const char* when) {
        EXPECT_TRUE(TabShown(0)) << when;
        EXPECT_TRUE(TabShown(1)) << when;
        for (int p : {2, 3}) {
            EXPECT_FALSE(TabShown(p)) << when << p;
            EXPECT_EQ(Pages()->tabText(p), "x") << when << p;
        }
    };
    hiddenTwoAndThree("after opening");
    // A real click on the centre of the second tab is used, not setCurrentIndex, so the tab bar's
    // own handling takes part.
    QTest::mouseClick(Pages()->tabBar(), Qt::LeftButton, {}, Pages()->tabBar()->tabRect(1).center());
    EXPECT_EQ(Pages()->currentIndex(), 1);
    hiddenTwoAndThree("after a page change");
    Activated(urzadzenia_form);
    Activated(schemat_form);
    hiddenTwoAndThree("after an activation");
    // An activation keeps the current page. Only closing resets it, as shown further below.
    EXPECT_EQ(Pages()->currentIndex(), 1);
}

TEST_F(ExplodedView, EveryDrawingBeyondTheFourthGetsAPageOfItsOwn) {
    // Drawings 3 to 6 are 203 to 206 pixels wide, so each extra page can be told apart by its
    // size.
    for (int n = 3; n <= 6; ++n)
        AddDrawing(10, "ch_" + std::to_string(n) + ".jpg", 200 + n, 100);
    // Drawing index 5 is the sixth drawing, which sits on a page beyond the four laid-out ones.
    AddRectangle(10, 3, "10", 5, 10, 10, 40, 40); // on the sixth drawing
    Open(10);
    // Six pages for six drawings: the view adds two pages of its own after the four.
    ASSERT_EQ(schemat_form->PageCount(), 6);
    EXPECT_EQ(schemat_form->DrawingCount(), 6);
    for (int p = 0; p < 6; ++p) {
        EXPECT_TRUE(TabShown(p)) << p;
        EXPECT_EQ(Pages()->tabText(p).toStdString(), "ch_" + std::to_string(p + 1) + ".jpg");
    }
    QLabel* sixth = Image("Image7");
    ASSERT_NE(sixth, nullptr);
    EXPECT_EQ(sixth->size(), QSize(206, 100));
    // The added sixth page has its own pair of scroll bars, ScrollBar11 and ScrollBar12.
    EXPECT_NE(View<QScrollBar>("ScrollBar11"), nullptr);
    EXPECT_NE(View<QScrollBar>("ScrollBar12"), nullptr);
    Pages()->setCurrentIndex(5);
    // The point (20, 20) lies inside the rectangle from 10 to 40, so the hit test must also work
    // on an added page.
    Move(sixth, QPoint(20, 20));
    EXPECT_EQ(schemat_form->SelPosition(), "10");
    EXPECT_EQ(ShownText(sixth->toolTip()), "10:Screw M4");

    // The next device has one drawing: the extra pages are hidden like the laid-out ones.
    Open(11);
    // The pages the view added are hidden again for a device with fewer drawings.
    for (int p = 1; p < 6; ++p)
        EXPECT_FALSE(TabShown(p)) << p;
}

// Position "-1" in the table means that nothing is under the mouse.
TEST_F(ExplodedView, TheMouseOverAPositionShowsItsHintAndTheHandCursor) {
    Open(10);
    QLabel* image = Image();
    const struct {
        QPoint at;
        const char* position;
        const char* hint; // nullptr: no hint shown
    } moves[] = {
        {{100, 100}, "1", "1:Heating element (upper)"}, // corner: inside
        {{125, 125}, "1", "1:Heating element (upper)"}, // overlap: the rectangle read first
        {{99, 100}, "-1", nullptr},                     // one pixel outside
        {{150, 150}, "10", "10:Screw M4"},
        {{515, 530}, "7", "7:Heating element (lower)"},
        {{700, 700}, "-1", nullptr},
    };
    // Position 10's rectangle comes after position 1's in the statement only by chance of the
    // database; find which of the two is read first for the overlap case.
    int one = -1, ten = -1;
    // This finds where positions 1 and 10 sit in the loaded order. The hit test takes the first
    // rectangle that contains the point.
    for (size_t i = 0; i < schemat_form->Rectangles().size(); ++i) {
        if (schemat_form->Rectangles()[i].POSITION == "1")
            one = int(i);
        if (schemat_form->Rectangles()[i].POSITION == "10")
            ten = int(i);
    }
    for (const auto& m : moves) {
        Move(image, m.at);
        std::string position = m.position;
        std::string hint = m.hint ? m.hint : "";
        // At (125, 125) both rectangles (100 to 130 and 120 to 160) contain the point, so the
        // expected position is whichever comes first.
        if (m.at == QPoint(125, 125) && ten < one) {
            position = "10";
            hint = "10:Screw M4";
        }
        EXPECT_EQ(schemat_form->SelPosition().toStdString(), position) << m.at.x();
        EXPECT_EQ(ShownText(image->toolTip()).toStdString(), hint) << m.at.x();
        // The hand cursor shows exactly when a hint is shown, and the arrow cursor shows
        // otherwise.
        EXPECT_EQ(image->cursor().shape(), m.hint ? Qt::PointingHandCursor : Qt::ArrowCursor) << m.at.x();
    }
    // The second drawing's rectangle at the same place is hit only on the second page.
    Pages()->setCurrentIndex(1);
    // On the second drawing the point (110, 110) falls in position 2's rectangle. The same point
    // on the first drawing would hit position 1.
    Move(Image("Image3"), QPoint(110, 110));
    EXPECT_EQ(schemat_form->SelPosition(), "2");
}

TEST_F(ExplodedView, AClickOnAPositionSelectsTheRowWhoseCaptionIsThePosition) {
    Open(10);
    // Row "10" comes after row "1" here; put it first to be sure a prefix does not match.
    Parts()->insertTopLevelItem(0, Parts()->takeTopLevelItem(3));
    ASSERT_EQ(Parts()->topLevelItem(0)->text(Tschemat_form::PosColumn), "10");
    // The point (510, 510) lies inside position 7's rectangle, which runs from 500 to 530.
    Click(Image(), QPoint(510, 510)); // position 7
    EXPECT_EQ(Parts()->selectedItems().value(0), Parts()->topLevelItem(3));
    EXPECT_EQ(schemat_form->RirPosition(), "7");
    EXPECT_EQ(PanelValues(), (Texts{"1100.001", "Heating element (lower)", "18.5", "Vortel"}));
    // The point (101, 101) hits position 1 only, since position 10's rectangle starts at 120. The
    // row captioned "10" comes first, so a prefix match would wrongly pick it.
    Click(Image(), QPoint(101, 101)); // position 1, not "10"
    EXPECT_EQ(Parts()->selectedItems().value(0), Parts()->topLevelItem(1));
    EXPECT_EQ(schemat_form->RirPosition(), "1");
    EXPECT_EQ(schemat_form->RirCode(), "1100.001");
    // The click hands the focus back to the parts list.
    EXPECT_EQ(schemat_form->focusWidget(), Parts());
    // Nothing under the mouse: nothing changes.
    Click(Image(), QPoint(900, 900));
    EXPECT_EQ(Parts()->selectedItems().value(0), Parts()->topLevelItem(1));
    // A position without a row clears the selection.
    delete Parts()->takeTopLevelItem(1);
    Click(Image(), QPoint(101, 101));
    EXPECT_TRUE(Parts()->selectedItems().isEmpty());
}

TEST_F(ExplodedView, DraggingMovesALargeDrawingAndTheRightButtonNeverDrags) {
    Open(10);
    QLabel* image = Image();
    auto* across = View<QScrollBar>("ScrollBar1");
    auto* down = View<QScrollBar>("ScrollBar2");
    // This is how far the drawing sticks out across, with a margin of 60. The large drawing's bars
    // scale it by a value from 0 to 100.
    const int overX = 1400 - Pages()->width() + 60;
    const int overY = 1000 - Pages()->height() + 60;
    // A right-button press does not start a drag. The first page's drawing stays at its opening
    // place, (0, 2).
    Send(image, QEvent::MouseButtonPress, QPoint(700, 500), Qt::RightButton);
    Move(image, QPoint(700, 500));
    EXPECT_EQ(image->pos(), QPoint(0, 2));
    EXPECT_FALSE(schemat_form->Dragging());

    // Only a left press starts dragging.
    Send(image, QEvent::MouseButtonPress, QPoint(700, 500), Qt::LeftButton);
    EXPECT_TRUE(schemat_form->Dragging());
    // A move of 700 across and 500 down from the press point drives both bars to their limit of
    // 100 and the drawing to its far corner.
    Move(image, QPoint(1400, 1000));
    EXPECT_EQ(across->value(), 100);
    EXPECT_EQ(down->value(), 100);
    EXPECT_EQ(image->pos(), QPoint(-overX, -overY));
    Move(image, QPoint(0, 0));
    // Moving back past the start clamps at 0 on both axes. The y position becomes 0, not the
    // opening 2.
    EXPECT_EQ(image->pos(), QPoint(0, 0));
    Send(image, QEvent::MouseButtonRelease, QPoint(0, 0), Qt::LeftButton);
    EXPECT_FALSE(schemat_form->Dragging());
    // After the release, moves no longer shift the drawing.
    Move(image, QPoint(1400, 1000));
    EXPECT_EQ(image->pos(), QPoint(0, 0));

    // A drawing narrower than the page by more than 60 stays at 0 with its bar disabled.
    Pages()->setCurrentIndex(1);
    QLabel* small = Image("Image3");
    // The 300 x 200 drawing fits its page, so pressing and moving leave it at 0. Its horizontal
    // bar is disabled at 0.
    Send(small, QEvent::MouseButtonPress, QPoint(290, 190), Qt::LeftButton);
    Move(small, QPoint(290, 190));
    EXPECT_EQ(small->pos(), QPoint(0, 0));
    EXPECT_FALSE(View<QScrollBar>("ScrollBar3")->isEnabled());
    EXPECT_EQ(View<QScrollBar>("ScrollBar3")->value(), 0);
}

TEST_F(ExplodedView, ScrollBarsMoveOnlyADrawingThatSticksOut) {
    Open(10);
    auto* across = View<QScrollBar>("ScrollBar1");
    auto* down = View<QScrollBar>("ScrollBar2");
    const int overX = 1400 - Pages()->width() + 60;
    // The value 50 of 100 moves the drawing half its overhang, rounded half to even. An overhang
    // of 501 would give 250.5, which rounds to 250.
    across->setSliderPosition(50);
    // triggerAction emits actionTriggered, the signal that user interaction with the bar gives.
    across->triggerAction(QAbstractSlider::SliderMove);
    EXPECT_EQ(Image()->x(), -RoundHalfEven(0.5 * overX));
    EXPECT_EQ(across->value(), 50);
    // The value 100 moves the drawing by its whole overhang.
    down->setSliderPosition(100);
    down->triggerAction(QAbstractSlider::SliderMove);
    EXPECT_EQ(Image()->y(), -(1000 - Pages()->height() + 60));

    Pages()->setCurrentIndex(1);
    auto* smallAcross = View<QScrollBar>("ScrollBar3");
    // On a drawing that fits its page the bar falls back to 0 and the drawing does not move.
    smallAcross->setSliderPosition(40);
    smallAcross->triggerAction(QAbstractSlider::SliderMove);
    EXPECT_EQ(smallAcross->value(), 0);
    EXPECT_EQ(Image("Image3")->x(), 0);
}

TEST_F(ExplodedView, ClosingMakesTheFirstPageActiveAndAMaximisedWindowNormal) {
    Open(10);
    // Page two and the maximised state are set up first, so the checks show that closing undoes
    // both.
    Pages()->setCurrentIndex(1);
    schemat_form->showMaximized();
    schemat_form->close();
    EXPECT_FALSE(schemat_form->isVisible());
    EXPECT_FALSE(schemat_form->FormShown());
    EXPECT_EQ(Pages()->currentIndex(), 0);
    EXPECT_FALSE(schemat_form->isMaximized());
}

TEST_F(ExplodedView, OrderHandsTheCodeToTheOrderWindowAndRefusesPlaceholders) {
    Open(10);
    // Row 1 is the housing, whose code "N/A" is refused for ordering.
    Parts()->setCurrentItem(Parts()->topLevelItem(1)); // N/A
    ASSERT_EQ(schemat_form->RirCode(), "N/A");
    QTest::mouseClick(View<QPushButton>("Button4"), Qt::LeftButton);
    EXPECT_EQ(BoxTexts(), (std::vector<QString>{TLUM[text::CannotOrderPart]}));
    EXPECT_FALSE(dod_form->isVisible());

    // The boxes are cleared so the next check sees only the second click.
    ClearBoxes();
    Parts()->setCurrentItem(Parts()->topLevelItem(0));
    QTest::mouseClick(View<QPushButton>("Button4"), Qt::LeftButton);
    EXPECT_TRUE(dod_form->isVisible());
    // The order window receives the selected row's code in RIR_CODE.
    EXPECT_EQ(dod_form->RIR_CODE, "1100.001");
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(ExplodedView, OrderWithAnEmptyCodeHandsTheEmptyCodeOver) {
    OpenBare();
    ASSERT_EQ(schemat_form->RirCode(), "");
    // The earlier value lets the check prove that the empty code overwrote it. Unlike "N/A", an
    // empty code is not refused.
    dod_form->RIR_CODE = "earlier";
    QTest::mouseClick(View<QPushButton>("Button4"), Qt::LeftButton);
    EXPECT_TRUE(dod_form->isVisible());
    EXPECT_EQ(dod_form->RIR_CODE, "");
}

TEST_F(ExplodedView, OtherDevicesAndThePartCardButtonGoByName) {
    Open(10);
    // The device window is hidden so that its becoming visible shows the effect of Button1.
    urzadzenia_form->hide();
    // A placeholder code: nothing happens, no message.
    Parts()->insertTopLevelItem(0, Parts()->takeTopLevelItem(1));
    Parts()->setCurrentItem(Parts()->topLevelItem(0));
    ASSERT_EQ(schemat_form->RirCode(), "N/A");
    QTest::mouseClick(View<QPushButton>("Button1"), Qt::LeftButton);
    QTest::mouseClick(View<QPushButton>("Button2"), Qt::LeftButton);
    // The point (10, 5) in the viewport lies on the first row, the N/A row, so the double click
    // must do nothing either.
    QTest::mouseDClick(Parts()->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(urzadzenia_form->isVisible());
    EXPECT_FALSE(czesc_e->isVisible());

    // A normal code: the device window lists the devices that use it.
    Parts()->setCurrentItem(Parts()->topLevelItem(1));
    ASSERT_EQ(schemat_form->RirCode(), "1100.001");
    QTest::mouseClick(View<QPushButton>("Button1"), Qt::LeftButton);
    EXPECT_TRUE(urzadzenia_form->isVisible());
    // Part 1 is used only by device 10, so the device window lists that device alone.
    EXPECT_EQ(Column(Dev<QTreeWidget>("ListView1"), 0), (Texts{"Convector CH-2000"}));
    // The part card loads the part and the view's list, and is shown.
    QTest::mouseClick(View<QPushButton>("Button2"), Qt::LeftButton);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_TRUE(czesc_e->isVisible());
    EXPECT_EQ(czesc_e->RirCode(), "1100.001");
    // The part card gets the same list description as the view, which the stepping test below
    // relies on.
    EXPECT_EQ(czesc_e->ListDescriptionText(), schemat_form->ListDescriptionText());

    // An empty code passes the part-code test: no device uses it.
    ClearBoxes();
    OpenBare();
    ASSERT_EQ(schemat_form->RirCode(), "");
    QTest::mouseClick(View<QPushButton>("Button1"), Qt::LeftButton);
    // The empty code still opens the device window, with a "device not found" box.
    EXPECT_EQ(BoxTexts(), (std::vector<QString>{TLUM[text::DeviceNotFound]}));
    EXPECT_TRUE(urzadzenia_form->isVisible());
    // The card shows the empty part.
    ClearBoxes();
    QTest::mouseClick(View<QPushButton>("Button2"), Qt::LeftButton);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(czesc_e->RirCode(), "");
    EXPECT_TRUE(czesc_e->RirIdCzesci().isEmpty());
}

TEST_F(ExplodedView, PartCardStepsThroughTheDevicesListOncePerPosition) {
    Open(10);
    ASSERT_EQ(schemat_form->RirCode(), "1100.001");
    QTest::mouseClick(View<QPushButton>("Button2"), Qt::LeftButton);
    // By position: 1 heating element, 2 N/A, 7 heating element, 10 screw (the knob has no producer row).
    std::vector<std::string> shown;
    for (int i = 0; i < 4; ++i) {
        // The card's Button4 is pressed four times, and DBEdit2's code is read after each press.
        QTest::mouseClick(In<QPushButton>(czesc_e, "Button4"), Qt::LeftButton);
        shown.push_back(In<QLineEdit>(czesc_e, "DBEdit2")->text().toStdString());
    }
    // The expected codes are checked in order. "N/A" never appears among them.
    EXPECT_EQ(shown, (Texts{"1100.001", "2300.001", "1100.001", "1100.001"}));
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(ExplodedView, PrintOffersThePartsListAndEveryShownDrawingInANewDialogPerClick) {
    Open(10);
    QTest::mouseClick(View<QPushButton>("Button3"), Qt::LeftButton);
    // Print dialogs are found as children of the view. A closed dialog stays a child, so the
    // second device's click yields a second one.
    QList<TWydrukForm*> dialogs = schemat_form->findChildren<TWydrukForm*>();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0]->NAMESLIST, (QStringList{"ch_1.jpg", "ch_2.jpg"}));
    QListWidget* list = dialogs[0]->findChild<QListWidget*>("CheckListBox1");
    ASSERT_NE(list, nullptr);
    // The three entries are the parts list and the two shown drawings.
    EXPECT_EQ(list->count(), 3);
    dialogs[0]->close();

    // A device with one drawing: a second click makes a second dialog with only that drawing.
    Open(11);
    QTest::mouseClick(View<QPushButton>("Button3"), Qt::LeftButton);
    dialogs = schemat_form->findChildren<TWydrukForm*>();
    ASSERT_EQ(dialogs.size(), 2);
    EXPECT_EQ(dialogs[1]->NAMESLIST, (QStringList{"fh_1.jpg"}));
    dialogs[1]->close();
}

TEST_F(ExplodedView, DataShowsAsPlainTextInTheHeadingHintsAndRowTips) {
    // Data holding HTML tags and an image reference checks that nothing is rendered as rich text.
    const QString marked = QStringLiteral("Heater <b>S</b> <img src=\"graf/ph-9.jpg\">");
    AddDevice(13, 1, marked.toStdString());
    AddPart(5, "5100.001", "Lid <s>old</s><P>", "4");
    UsePart(13, 5);
    AddPosition(13, 5, "1", 1, "Lid <s>old</s><P>");
    AddRectangle(13, 5, "1", 0, 10, 10, 40, 40);
    AddDrawing(13, "lid.jpg", 300, 200);
    urzadzenia_form->show();
    Dev<QLineEdit>("Edit3")->setText("Heater");
    QTest::keyClick(Dev<QLineEdit>("Edit3"), Qt::Key_Return);
    QTest::mouseClick(Dev<QPushButton>("Button1"), Qt::LeftButton);
    Activated(schemat_form);

    QLabel* heading = View<QLabel>("Label3");
    EXPECT_EQ(heading->text(), marked);
    // The heading shows the raw tags because its format is plain text, not because the text was
    // escaped.
    EXPECT_EQ(heading->textFormat(), Qt::PlainText);
    Move(Image(), QPoint(20, 20));
    EXPECT_EQ(ShownText(Image()->toolTip()), "1:Lid <s>old</s><P>");
    EXPECT_EQ(ShownText(Parts()->topLevelItem(0)->toolTip(Tschemat_form::DescriptionColumn)),
              "Lid <s>old</s><P>");
    // Row 1 of the panel is the description field.
    EXPECT_EQ(ShownText(Panel()->topLevelItem(1)->toolTip(1)), "Lid <s>old</s><P>");
    // Every label of the window shows plain text.
    for (QLabel* label : schemat_form->findChildren<QLabel*>())
        if (!label->isWindow()) // a tool tip
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
}

TEST_F(ExplodedView, ANewDeviceStartsAtItsDrawingsCornerWithBarsSetForIt) {
    // Device 14 has drawings but no parts. The small drawing fits a page and the wide one sticks
    // out across only.
    AddDevice(14, 1, "Small heater");
    AddDrawing(14, "small.jpg", 200, 150);
    AddDrawing(14, "wide.jpg", 2000, 300);
    Open(10);
    // Drag the large drawing to its far corner.
    Send(Image(), QEvent::MouseButtonPress, QPoint(700, 500), Qt::LeftButton);
    Move(Image(), QPoint(1400, 1000));
    Send(Image(), QEvent::MouseButtonRelease, QPoint(1400, 1000), Qt::LeftButton);
    ASSERT_LT(Image()->x(), 0);
    ASSERT_EQ(View<QScrollBar>("ScrollBar1")->value(), 100);

    // A small drawing on the same page: at its corner, both bars disabled at 0.
    schemat_form->ShowDevice("14", "Small heater");
    // The new drawing starts at (0, 2) like a fresh opening. Both bars are at 0 and disabled
    // because 200 x 150 fits the page.
    EXPECT_EQ(Image()->pos(), QPoint(0, 2));
    for (const char* bar : {"ScrollBar1", "ScrollBar2"}) {
        EXPECT_EQ(View<QScrollBar>(bar)->value(), 0) << bar;
        EXPECT_FALSE(View<QScrollBar>(bar)->isEnabled()) << bar;
    }
    // The wide drawing on page 2: its bottom bar is enabled for it, its side bar is not.
    EXPECT_TRUE(View<QScrollBar>("ScrollBar3")->isEnabled());
    EXPECT_FALSE(View<QScrollBar>("ScrollBar6")->isEnabled());

    // Back to the large drawing: the bars are enabled again, the drawing at its corner.
    Open(10);
    // Reopening the large drawing enables its bars again at 0.
    EXPECT_EQ(Image()->pos(), QPoint(0, 2));
    for (const char* bar : {"ScrollBar1", "ScrollBar2"}) {
        EXPECT_EQ(View<QScrollBar>(bar)->value(), 0) << bar;
        EXPECT_TRUE(View<QScrollBar>(bar)->isEnabled()) << bar;
    }
}

TEST_F(ExplodedView, AnUnreadableDrawingShowsItsReasonOnItsPageAndTheRestWorks) {
    // The first drawing is not a JPEG, the third is missing; the second is fine.
    AddDevice(15, 1, "Broken heater");
    AddPart(6, "6100.001", "Valve", "2");
    UsePart(15, 6);
    // Position 4's rectangle is on drawing index 1, the readable fine.jpg on page two.
    AddPosition(15, 6, "4", 4, "Valve", 1);
    AddRectangle(15, 6, "4", 1, 10, 10, 40, 40);
    AddDrawing(15, "broken.jpg", 100, 100);
    // The text written here replaces any picture file under the drawings folder, so the name
    // points at bytes that are not a picture.
    QFile broken(folder.path() + "schemat/broken.jpg");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("no picture");
    broken.close();
    AddDrawing(15, "fine.jpg", 300, 200);
    // This row is inserted directly, so no file is written for it.
    folder.exec("insert into schematy (id_schematy, file) values (15, 'gone.jpg')");
    schemat_form->ShowDevice("15", "Broken heater");
    Activated(schemat_form);

    // Both unreadable drawings are reported in one box for the one opening.
    ASSERT_EQ(Boxes().size(), 1u); // one box for the opening
    EXPECT_EQ(Boxes()[0].kind, msg::Kind::Message);
    EXPECT_TRUE(Boxes()[0].text.contains("broken.jpg"));
    EXPECT_TRUE(Boxes()[0].text.contains("gone.jpg"));
    // Unreadable drawings still count and keep their pages visible.
    EXPECT_EQ(schemat_form->DrawingCount(), 3);
    for (int p = 0; p < 3; ++p)
        EXPECT_TRUE(TabShown(p)) << p;
    // A failed page shows the failure text in its label and has no pixmap.
    EXPECT_TRUE(Image("Image1")->text().contains("broken.jpg"));
    EXPECT_TRUE(Image("Image1")->pixmap().isNull());
    EXPECT_TRUE(Image("Image4")->text().contains("gone.jpg"));
    // The fine drawing loads at its full 300 x 200 despite its neighbours.
    EXPECT_EQ(Image("Image3")->pixmap().size(), QSize(300, 200));
    // The parts list and the positions of the readable drawing work.
    EXPECT_EQ(Column(Parts(), Tschemat_form::CodeColumn), (Texts{"6100.001"}));
    Pages()->setCurrentIndex(1);
    Click(Image("Image3"), QPoint(20, 20));
    EXPECT_EQ(schemat_form->RirPosition(), "4");
    EXPECT_EQ(Parts()->selectedItems().value(0), Parts()->topLevelItem(0));
}

TEST_F(ExplodedView, ADrawingNameThatLeavesTheDrawingsFolderIsRefused) {
    // A picture beside the program folder's schemat/ that a name with ".." would reach.
    WritePicture("outside.jpg", 120, 90);
    AddDevice(16, 1, "Sneaky heater");
    for (const char* name : {"../outside.jpg", "sub/../../outside.jpg"})
        folder.exec("insert into schematy (id_schematy, file) values (16, ?)", {SqlValue::text(name)});
    // An absolute path to the same picture is stored too and must also be refused.
    const QString absolute = folder.path() + "outside.jpg";
    folder.exec("insert into schematy (id_schematy, file) values (16, ?)",
                {SqlValue::text(absolute.toStdString())});
    schemat_form->ShowDevice("16", "Sneaky heater");
    ASSERT_EQ(Boxes().size(), 1u);
    // None of the three pages loads the outside picture.
    for (const char* image : {"Image1", "Image3", "Image4"})
        EXPECT_TRUE(Image(image)->pixmap().isNull()) << image;
    // One box is raised, and it names the refused relative name.
    EXPECT_TRUE(Boxes()[0].text.contains("../outside.jpg"));
}

TEST_F(ExplodedView, TheWheelMovesTheDrawingDownAndWithShiftAcross) {
    Open(10);
    auto* across = View<QScrollBar>("ScrollBar1");
    auto* down = View<QScrollBar>("ScrollBar2");
    auto wheel = [&](QLabel* image, int delta, Qt::KeyboardModifiers modifiers) {
        // The wheel event carries only an angle delta on y, while the modifiers choose the axis.
        QWheelEvent e(QPointF(50, 50), image->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(image, &e);
    };
    // The delta -120 is one standard notch towards the user.
    wheel(Image(), -120, Qt::NoModifier); // one notch towards the user: down the drawing
    EXPECT_GT(down->value(), 0);
    EXPECT_EQ(across->value(), 0);
    const int overY = 1000 - Pages()->height() + 60;
    // The drawing's y follows the bar value as a percentage of the overhang, rounded half to even.
    EXPECT_EQ(Image()->y(), -RoundHalfEven(down->value() / 100.0 * overY));
    EXPECT_EQ(Image()->x(), 0);
    wheel(Image(), -120, Qt::ShiftModifier);
    EXPECT_GT(across->value(), 0);
    EXPECT_LT(Image()->x(), 0);
    // Fifty notches up are more than enough to clamp the bar at 0.
    for (int i = 0; i < 50; ++i)
        wheel(Image(), 120, Qt::NoModifier);
    EXPECT_EQ(down->value(), 0);
    EXPECT_EQ(Image()->y(), 0);
    // A drawing that fits its page does not move.
    Pages()->setCurrentIndex(1);
    // A drawing that fits its page ignores the wheel.
    wheel(Image("Image3"), -120, Qt::NoModifier);
    EXPECT_EQ(Image("Image3")->pos(), QPoint(0, 0));
}

TEST_F(ExplodedView, TheWindowGrowsWithTheScreenAndThePanelShowsFourWholeRows) {
    Open(10);
    const QSize opened = schemat_form->size();
    // The window opens at least 854 x 545 in size.
    EXPECT_GE(opened.width(), 854);
    EXPECT_GE(opened.height(), 545);
    // The parts list needs no horizontal bar: the description column takes the width there is.
    EXPECT_FALSE(Parts()->horizontalScrollBar()->isVisible());
    // The part data panel shows its four rows whole.
    const QRect lastRow = Panel()->visualItemRect(Panel()->topLevelItem(3));
    // The last of the four panel rows must end within the viewport, so no vertical bar is needed.
    EXPECT_LE(lastRow.bottom(), Panel()->viewport()->height());
    EXPECT_FALSE(Panel()->verticalScrollBar()->isVisible());

    schemat_form->resize(1600, 1000);
    // Processing events lets the layout apply the new size before the checks.
    QApplication::processEvents();
    // The drawing page takes the room, and the large drawing's bars follow the larger page.
    EXPECT_GT(Pages()->width(), 1000);
    EXPECT_GT(Pages()->height(), 800);
    EXPECT_GT(Parts()->height(), 500);
    EXPECT_FALSE(Parts()->horizontalScrollBar()->isVisible());
    // The small drawing now fits its page in both directions.
    Pages()->setCurrentIndex(1);
    // The 300 x 200 drawing fits the larger page, so its bar stays disabled.
    EXPECT_FALSE(View<QScrollBar>("ScrollBar3")->isEnabled());
}
