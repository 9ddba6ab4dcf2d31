// The order archive: listing sent orders and their lines, loading lines into the open order,
// deleting orders.
#include "order_fixture.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

namespace {

// Walks every row the grid's model reports and collects the display text of one column, so an
// empty model gives an empty list and the order matches the grid's row order.
QStringList Column(QTableView* grid, int column) {
    QStringList values;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        values << grid->model()->index(r, column).data().toString();
    return values;
}

} // namespace

// The archive window's controls are found by object name through Ctl, which records a test failure
// when a name is missing.
class ArchiveTest : public OrderTest {
protected:
    QTableView* Orders() { return Ctl<QTableView>(farch_zam, "DBGrid1"); }
    QTableView* ArchivedLines() { return Ctl<QTableView>(farch_zam, "DBGrid2"); }
    QPushButton* ArchiveBtn(const char* name) { return Ctl<QPushButton>(farch_zam, name); }

    // Three sent orders with ids 0, 1, 2 and numbers "S0".."S2", each with lines of its own.
    void ThreeSentOrders() {
        // Order `id` is written with state 2 and gets `id`+1 lines coded "c<id><line>", each
        // priced 1.5 with quantity equal to its line number. So order 0 has only "c01", order 1
        // has "c11" and "c12", and order 2 has "c21" to "c23".
        for (int id = 0; id < 3; ++id) {
            AddOrder(id, 2, "S" + std::to_string(id));
            for (int l = 1; l <= id + 1; ++l)
                AddStoredLine(id, l, "c" + std::to_string(id) + std::to_string(l), "1.5", l);
        }
    }

    // Opens the archive from the order window's "Load from archives" button.
    void OpenArchive() {
        // Skipping ShowOrder while the window is up leaves RIR_CODE and anything the test typed
        // into the order window as they were, so the archive can be opened several times within
        // one test.
        if (!dod_form->isVisible())
            ShowOrder();
        // "Button7" belongs to the order window; the archive window is expected to be visible as
        // soon as the click returns.
        Click(Btn("Button7"));
        ASSERT_TRUE(farch_zam->isVisible());
    }
};

TEST_F(ArchiveTest, ItOpensModallyOnTheFirstOrderWithItsLines) {
    ThreeSentOrders();
    // Order 5 has state 0, so it is the open order; only the three state-2 orders appear in the
    // list.
    AddOrder(5, 0); // the open order is not listed
    OpenArchive();
    EXPECT_EQ(farch_zam->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(farch_zam->windowTitle(), TLUM[text::OrderArchives]);
    // Column 0 shows cid_zamowienia, the number passed to AddOrder, in id order.
    EXPECT_EQ(Column(Orders(), 0), (QStringList{"S0", "S1", "S2"}));
    EXPECT_EQ(Orders()->model()->headerData(0, Qt::Horizontal).toString(), TLUM[text::Number]);
    EXPECT_EQ(Orders()->currentIndex().row(), 0);
    // The first row is current, so the lines grid holds order 0's single line.
    EXPECT_EQ(Column(ArchivedLines(), 0), QStringList{"c01"});
    EXPECT_TRUE(ArchiveBtn("Button1")->isEnabled());
    EXPECT_TRUE(ArchiveBtn("Button3")->isEnabled());
    // LoadChosen stays false until Load is clicked.
    EXPECT_FALSE(farch_zam->LoadChosen());
}

TEST_F(ArchiveTest, WithoutSentOrdersLoadAndDeleteAreDisabled) {
    // No sent order exists, and the open order created by showing the order window is not listed,
    // so both grids stay empty.
    OpenArchive();
    EXPECT_EQ(Orders()->model()->rowCount(), 0);
    EXPECT_EQ(ArchivedLines()->model()->rowCount(), 0);
    EXPECT_FALSE(ArchiveBtn("Button1")->isEnabled());
    EXPECT_FALSE(ArchiveBtn("Button3")->isEnabled());
}

TEST_F(ArchiveTest, MovingThroughTheListReloadsTheLines) {
    ThreeSentOrders();
    OpenArchive();
    // The Down key moves the current row from 0 to 1, and the lines grid follows with order 1's
    // two lines.
    QTest::keyClick(Orders(), Qt::Key_Down);
    EXPECT_EQ(Column(ArchivedLines(), 0), (QStringList{"c11", "c12"}));
    Orders()->selectRow(2);
    EXPECT_EQ(Column(ArchivedLines(), 0), (QStringList{"c21", "c22", "c23"}));
    const QRect cell = Orders()->visualRect(Orders()->model()->index(0, 1));
    // A mouse click on another column of row 0 also changes the current order.
    QTest::mouseClick(Orders()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(Column(ArchivedLines(), 0), QStringList{"c01"});
}

TEST_F(ArchiveTest, ASentOrderWithoutLinesCanBeNeitherLoadedNorDeleted) {
    AddOrder(0, 2);
    OpenArchive();
    // The order is listed even without lines, but Load and Delete are enabled only when the lines
    // grid has rows.
    EXPECT_EQ(Orders()->model()->rowCount(), 1);
    EXPECT_FALSE(ArchiveBtn("Button1")->isEnabled());
    EXPECT_FALSE(ArchiveBtn("Button3")->isEnabled());
}

TEST_F(ArchiveTest, LoadAddsTheArchivedLinesWithTheirPricesAndRenumbers) {
    AddPart("1000.001", "Knob", "1");
    AddPart("1000.002", "Lamp", "2");
    AddPart("1000.003", "Fan", "4");
    // The stored archive price is 5.5, so the loaded line must keep 5.5 rather than today's
    // catalogue price of 99.
    AddPart("7000.001", "Grille", "99"); // today's price differs from the archived one
    AddOrder(0, 2);
    AddStoredLine(0, 1, "7000.001", "5.5", 2, "Grille");
    AddStoredLine(0, 2, "1000.002", "7", 1, "Lamp");
    ShowOrder();
    AddByCode("1000.001", 1);
    AddByCode("1000.002", 1);
    AddByCode("1000.003", 1);
    // The date is set by hand here so that the check after Load can see that loading replaced it.
    Edit("Edit4")->setText("1999-01-01");

    OpenArchive();
    Click(ArchiveBtn("Button1"));
    EXPECT_FALSE(farch_zam->isVisible());
    EXPECT_TRUE(farch_zam->LoadChosen());
    // The archived lines keep their numbers until the renumbering; a tie goes to the line added first.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"1 1000.001 1.0 1 1.0", "2 7000.001 5.5 2 11.0",
                                                 "3 1000.002 2.0 1 2.0", "4 1000.002 7.0 1 7.0",
                                                 "5 1000.003 4.0 1 4.0"}));
    // Quantities 1+2+1+1+1 = 6 and values 1.0+11.0+2.0+7.0+4.0 = 25.0.
    EXPECT_EQ(Totals(), "6 25.0");
    EXPECT_EQ(Grid()->model()->rowCount(), 5);
    EXPECT_NE(Edit("Edit4")->text(), "1999-01-01");
    // The archived order stays in the archive; it can be loaded again.
    EXPECT_EQ(folder.scalar("select count(*) from zamowienie_e where id_zamowienie=0"), "2");
    OpenArchive();
    Click(ArchiveBtn("Button1"));
    // A second load adds the same two lines again, so 5 + 2 = 7.
    EXPECT_EQ(Lines().size(), 7u);
}

TEST_F(ArchiveTest, CancelOrTheCloseBoxLeaveTheOpenOrderAlone) {
    ThreeSentOrders();
    ShowOrder();
    Edit("Edit4")->setText("1999-01-01");
    // Cancel and the close box are run as two passes over the same open order. Each pass must
    // leave it with no lines and its typed date.
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        OpenArchive();
        if (closeBox)
            farch_zam->close();
        else
            Click(ArchiveBtn("Button2"));
        EXPECT_FALSE(farch_zam->isVisible());
        EXPECT_FALSE(farch_zam->LoadChosen());
        EXPECT_TRUE(Lines().empty());
        EXPECT_EQ(Edit("Edit4")->text(), "1999-01-01");
    }
}

TEST_F(ArchiveTest, DeleteRemovesTheOrderAndHidesIdZeroUntilTheNextShowing) {
    ThreeSentOrders();
    OpenArchive();
    Orders()->selectRow(1);
    // Button3 deletes the current order, id 1, straight away. The header and its lines both
    // disappear from the database.
    Click(ArchiveBtn("Button3"));
    EXPECT_TRUE(Boxes().empty()); // no question asked
    EXPECT_EQ(folder.scalar("select count(*) from zamowienie where id_zamowienie=1"), "0");
    EXPECT_EQ(folder.scalar("select count(*) from zamowienie_e where id_zamowienie=1"), "0");
    // Right after the delete, order 0 is hidden as well, so only S2 is listed and its lines are
    // shown.
    EXPECT_EQ(Column(Orders(), 0), QStringList{"S2"});
    EXPECT_EQ(Column(ArchivedLines(), 0), (QStringList{"c21", "c22", "c23"}));

    // Cancel does not undo the delete and does not count as a Load.
    Click(ArchiveBtn("Button2")); // the delete stays
    EXPECT_FALSE(farch_zam->LoadChosen());
    OpenArchive();
    // Reopening the window lists order 0 again, next to order 2.
    EXPECT_EQ(Column(Orders(), 0), (QStringList{"S0", "S2"}));
}

TEST_F(ArchiveTest, DeletingTheLastSentOrderEmptiesBothGrids) {
    AddOrder(4, 2);
    AddStoredLine(4, 1, "x", "1", 1);
    OpenArchive();
    // The only order is deleted, so both grids empty and the buttons follow the empty lines grid.
    Click(ArchiveBtn("Button3"));
    EXPECT_EQ(Orders()->model()->rowCount(), 0);
    EXPECT_EQ(ArchivedLines()->model()->rowCount(), 0);
    EXPECT_FALSE(ArchiveBtn("Button1")->isEnabled());
    EXPECT_FALSE(ArchiveBtn("Button3")->isEnabled());
}

TEST_F(ArchiveTest, ANewOrderAfterDeletingTheNewestSentOrderReusesItsId) {
    for (int id = 0; id < 5; ++id) {
        AddOrder(id, 2);
        AddStoredLine(id, 1, "x", "1", 1);
    }
    // Sent orders 0 to 4 each get one line. Opening the archive first shows the order window,
    // which creates open order 5.
    OpenArchive(); // showing the order window created open order 5
    Orders()->selectRow(4);
    // Row 4 is order id 4, the highest sent id.
    Click(ArchiveBtn("Button3"));
    Click(ArchiveBtn("Button2"));
    // The open order is removed by hand so that showing the window again has to create a new one.
    folder.exec("delete from zamowienie where stan=0");
    dod_form->close();
    ShowOrder();
    // With ids 0 to 3 left, the new open order gets id 4.
    EXPECT_EQ(OpenId(), "4");
}

TEST_F(ArchiveTest, ALineThatCannotBeLoadedLeavesTheOpenOrderAsItWas) {
    AddPart("1000.001", "Knob", "1");
    AddOrder(0, 2);
    AddStoredLine(0, 1, "7000.001", "5.5", 2, "Grille");
    AddStoredLine(0, 2, "7000.002", "7", 1, "Refused");
    ShowOrder();
    AddByCode("1000.001", 1);
    // The trigger aborts the insert of the second archived line, after the first one, "7000.001",
    // would already have gone in.
    folder.exec("create trigger refuse before insert on zamowienie_e when new.code='7000.002' begin "
                "select raise(abort, 'refused'); end");
    OpenArchive();
    Click(ArchiveBtn("Button1"));
    // The failure is reported in one exception box.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].kind, msg::Kind::ExceptionReport);
    // The open order keeps only its own line and totals, so none of the archived lines, not even
    // the first, stays behind.
    EXPECT_EQ(Lines(), std::vector<std::string>{"1 1000.001 1.0 1 1.0"});
    EXPECT_EQ(Totals(), "1 1.0");
}

// A drag that starts on the orders grid reloads the lines of the current order (by LIKE on its id),
// and Load and Delete follow them.
TEST_F(ArchiveTest, ADragOnTheOrdersGridReloadsTheLines) {
    ThreeSentOrders();
    OpenArchive();
    ASSERT_EQ(Column(ArchivedLines(), 0), QStringList{"c01"});
    // Lines written behind the window's back show up only when the lines are reloaded.
    AddStoredLine(0, 2, "late", "1", 1);
    QWidget* viewport = Orders()->viewport();
    const QPoint from = Orders()->visualRect(Orders()->model()->index(0, 0)).center();
    // Moving two pixels past the platform's drag distance with the button held makes the move
    // count as a drag.
    const QPoint to = from + QPoint(QApplication::startDragDistance() + 2, 0);
    QMouseEvent press(QEvent::MouseButtonPress, from, viewport->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    EXPECT_EQ(Column(ArchivedLines(), 0), QStringList{"c01"}); // a press alone is no drag
    QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    // The move reloads the lines of the current order, now including "late", and Load is enabled
    // again.
    EXPECT_EQ(Column(ArchivedLines(), 0), (QStringList{"c01", "late"}));
    EXPECT_TRUE(ArchiveBtn("Button1")->isEnabled());

    // Its lines gone, a drag leaves Load and Delete disabled.
    folder.exec("delete from zamowienie_e where id_zamowienie=0");
    QMouseEvent release(QEvent::MouseButtonRelease, to, viewport->mapToGlobal(to), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // Releasing ends the first drag, so the next press and move start a new one.
    QApplication::sendEvent(viewport, &release);
    QApplication::sendEvent(viewport, &press);
    QApplication::sendEvent(viewport, &move);
    // Order 0 no longer has lines in the database, so the reload empties the grid and disables
    // both buttons.
    EXPECT_EQ(ArchivedLines()->model()->rowCount(), 0);
    EXPECT_FALSE(ArchiveBtn("Button1")->isEnabled());
    EXPECT_FALSE(ArchiveBtn("Button3")->isEnabled());
    QApplication::sendEvent(viewport, &release);
}

TEST_F(ArchiveTest, ItOpensCentredOverTheOrderWindowAsItsTransient) {
    ShowOrder();
    // The position leaves the centred archive window clear of the screen edges, so clamping cannot
    // shift it.
    dod_form->move(150, 60); // room on the screen all round
    OpenArchive();
    ASSERT_NE(farch_zam->windowHandle(), nullptr);
    EXPECT_EQ(farch_zam->windowHandle()->transientParent(), dod_form->windowHandle());
    // A dialog-type child of the order window: kept over it by every window manager, without
    // minimise or maximise buttons.
    EXPECT_EQ(farch_zam->parentWidget(), dod_form);
    EXPECT_EQ(farch_zam->windowType(), Qt::Dialog);
    EXPECT_FALSE(farch_zam->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    const QPoint offset = farch_zam->frameGeometry().center() - dod_form->frameGeometry().center();
    // Centring may be off by up to 2 pixels in x plus y, for example from halving odd widths.
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
}

TEST_F(ArchiveTest, EveryControlShowsItsContentWholeAtTheOpeningSize) {
    ThreeSentOrders();
    OpenArchive();
    // Checks every visible label, button, group box, spin box and line edit against the width of
    // its content, with three orders listed.
    ExpectContentsShownWhole(farch_zam);
}

TEST(ArchivePlacement, CentredOverTheOwnerAndKeptOnItsScreen) {
    const QRect screen(0, 0, 1920, 1080);
    const QSize size(359, 454);
    // x is 600 + (672 − 359) / 2 = 756 and y is 300 + (432 − 454) / 2 = 289, both inside the
    // screen.
    EXPECT_EQ(CentredOver(QRect(600, 300, 672, 432), size, screen), QPoint(756, 289));
    // Centred, the window would reach x 1856 + 359 and y 889 + 454, past the screen, so it is
    // pulled back to 1920 − 359 = 1561 and 1080 − 454 = 626.
    EXPECT_EQ(CentredOver(QRect(1700, 900, 672, 432), size, screen), QPoint(1561, 626));
    // Centring gives negative coordinates (−344, −411), which are clamped to the screen's top-left
    // corner.
    EXPECT_EQ(CentredOver(QRect(-500, -400, 672, 432), size, screen), QPoint(0, 0));
}
