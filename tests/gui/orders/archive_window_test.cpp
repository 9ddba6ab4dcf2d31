// The order archive: listing sent orders and their lines, loading lines into the open order,
// deleting orders.
#include "order_fixture.h"

#include <QAbstractItemModel>

namespace {

QStringList Column(QTableView* grid, int column) {
    QStringList values;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        values << grid->model()->index(r, column).data().toString();
    return values;
}

} // namespace

class ArchiveTest : public OrderTest {
protected:
    QTableView* Orders() { return Ctl<QTableView>(farch_zam, "DBGrid1"); }
    QTableView* ArchivedLines() { return Ctl<QTableView>(farch_zam, "DBGrid2"); }
    QPushButton* ArchiveBtn(const char* name) { return Ctl<QPushButton>(farch_zam, name); }

    // Three sent orders with ids 0, 1, 2 and numbers "S0".."S2", each with lines of its own.
    void ThreeSentOrders() {
        for (int id = 0; id < 3; ++id) {
            AddOrder(id, 2, "S" + std::to_string(id));
            for (int l = 1; l <= id + 1; ++l)
                AddStoredLine(id, l, "c" + std::to_string(id) + std::to_string(l), "1.5", l);
        }
    }

    // Opens the archive from the order window's "Load from archives" button.
    void OpenArchive() {
        if (!dod_form->isVisible())
            ShowOrder();
        Click(Btn("Button7"));
        ASSERT_TRUE(farch_zam->isVisible());
    }
};

TEST_F(ArchiveTest, ItOpensModallyOnTheFirstOrderWithItsLines) {
    ThreeSentOrders();
    AddOrder(5, 0); // the open order is not listed
    OpenArchive();
    EXPECT_EQ(farch_zam->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(farch_zam->windowTitle(), "Order archives");
    EXPECT_EQ(Column(Orders(), 0), (QStringList{"S0", "S1", "S2"}));
    EXPECT_EQ(Orders()->model()->headerData(0, Qt::Horizontal).toString(), "Number");
    EXPECT_EQ(Orders()->currentIndex().row(), 0);
    EXPECT_EQ(Column(ArchivedLines(), 0), QStringList{"c01"});
    EXPECT_TRUE(ArchiveBtn("Button1")->isEnabled());
    EXPECT_TRUE(ArchiveBtn("Button3")->isEnabled());
    EXPECT_FALSE(farch_zam->LoadChosen());
}

TEST_F(ArchiveTest, WithoutSentOrdersLoadAndDeleteAreDisabled) {
    OpenArchive();
    EXPECT_EQ(Orders()->model()->rowCount(), 0);
    EXPECT_EQ(ArchivedLines()->model()->rowCount(), 0);
    EXPECT_FALSE(ArchiveBtn("Button1")->isEnabled());
    EXPECT_FALSE(ArchiveBtn("Button3")->isEnabled());
}

TEST_F(ArchiveTest, MovingThroughTheListReloadsTheLines) {
    ThreeSentOrders();
    OpenArchive();
    QTest::keyClick(Orders(), Qt::Key_Down);
    EXPECT_EQ(Column(ArchivedLines(), 0), (QStringList{"c11", "c12"}));
    Orders()->selectRow(2);
    EXPECT_EQ(Column(ArchivedLines(), 0), (QStringList{"c21", "c22", "c23"}));
    const QRect cell = Orders()->visualRect(Orders()->model()->index(0, 1));
    QTest::mouseClick(Orders()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(Column(ArchivedLines(), 0), QStringList{"c01"});
}

TEST_F(ArchiveTest, ASentOrderWithoutLinesCanBeNeitherLoadedNorDeleted) {
    AddOrder(0, 2);
    OpenArchive();
    EXPECT_EQ(Orders()->model()->rowCount(), 1);
    EXPECT_FALSE(ArchiveBtn("Button1")->isEnabled());
    EXPECT_FALSE(ArchiveBtn("Button3")->isEnabled());
}

TEST_F(ArchiveTest, LoadAddsTheArchivedLinesWithTheirPricesAndRenumbers) {
    AddPart("1000.001", "Knob", "1");
    AddPart("1000.002", "Lamp", "2");
    AddPart("1000.003", "Fan", "4");
    AddPart("7000.001", "Grille", "99"); // today's price differs from the archived one
    AddOrder(0, 2);
    AddStoredLine(0, 1, "7000.001", "5.5", 2, "Grille");
    AddStoredLine(0, 2, "1000.002", "7", 1, "Lamp");
    ShowOrder();
    AddByCode("1000.001", 1);
    AddByCode("1000.002", 1);
    AddByCode("1000.003", 1);
    Edit("Edit4")->setText("1999-01-01");

    OpenArchive();
    Click(ArchiveBtn("Button1"));
    EXPECT_FALSE(farch_zam->isVisible());
    EXPECT_TRUE(farch_zam->LoadChosen());
    // The archived lines keep their numbers until the renumbering; a tie goes to the line added first.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"1 1000.001 1.0 1 1.0", "2 7000.001 5.5 2 11.0",
                                                 "3 1000.002 2.0 1 2.0", "4 1000.002 7.0 1 7.0",
                                                 "5 1000.003 4.0 1 4.0"}));
    EXPECT_EQ(Totals(), "6 25.0");
    EXPECT_EQ(Grid()->model()->rowCount(), 5);
    EXPECT_NE(Edit("Edit4")->text(), "1999-01-01");
    // The archived order stays in the archive; it can be loaded again.
    EXPECT_EQ(folder.scalar("select count(*) from zamowienie_e where id_zamowienie=0"), "2");
    OpenArchive();
    Click(ArchiveBtn("Button1"));
    EXPECT_EQ(Lines().size(), 7u);
}

TEST_F(ArchiveTest, CancelOrTheCloseBoxLeaveTheOpenOrderAlone) {
    ThreeSentOrders();
    ShowOrder();
    Edit("Edit4")->setText("1999-01-01");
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
    Click(ArchiveBtn("Button3"));
    EXPECT_TRUE(Boxes().empty()); // no question asked
    EXPECT_EQ(folder.scalar("select count(*) from zamowienie where id_zamowienie=1"), "0");
    EXPECT_EQ(folder.scalar("select count(*) from zamowienie_e where id_zamowienie=1"), "0");
    EXPECT_EQ(Column(Orders(), 0), QStringList{"S2"});
    EXPECT_EQ(Column(ArchivedLines(), 0), (QStringList{"c21", "c22", "c23"}));

    Click(ArchiveBtn("Button2")); // the delete stays
    EXPECT_FALSE(farch_zam->LoadChosen());
    OpenArchive();
    EXPECT_EQ(Column(Orders(), 0), (QStringList{"S0", "S2"}));
}

TEST_F(ArchiveTest, DeletingTheLastSentOrderEmptiesBothGrids) {
    AddOrder(4, 2);
    AddStoredLine(4, 1, "x", "1", 1);
    OpenArchive();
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
    OpenArchive(); // showing the order window created open order 5
    Orders()->selectRow(4);
    Click(ArchiveBtn("Button3"));
    Click(ArchiveBtn("Button2"));
    folder.exec("delete from zamowienie where stan=0");
    dod_form->close();
    ShowOrder();
    EXPECT_EQ(OpenId(), "4");
}
