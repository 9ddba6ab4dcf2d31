// The order window: the open order, the part lookup, the order number, the memos and "zam.dat".
#include "order_fixture.h"

#include "app/app.h"
#include "base/message_texts.h"
#include "base/parametry.h"

#include <QAccessible>
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QHeaderView>
#include <QLayout>
#include <QPlainTextEdit>

namespace {

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QString Today() {
    return QDate::currentDate().toString("yyyy-MM-dd");
}

} // namespace

// ---- which order is open ----

struct NumberingCase {
    const char* name;
    std::vector<std::pair<int, int>> orders; // id, stan, in insertion order
    const char* openId;                      // the order the window takes up
    int openOrders;                          // rows with stan 0 afterwards
};

class OrderNumbering : public OrderTest, public ::testing::WithParamInterface<NumberingCase> {};

TEST_P(OrderNumbering, FirstShowingTakesUpOrCreatesTheOpenOrder) {
    const NumberingCase& c = GetParam();
    for (auto [id, stan] : c.orders)
        AddOrder(id, stan, "N" + std::to_string(id));
    ShowOrder();

    EXPECT_EQ(dod_form->RIR_ID_ZAMOWIENIE.toStdString(), c.openId);
    EXPECT_EQ(folder.scalar("select count(*) from zamowienie where stan=0"), std::to_string(c.openOrders));
    const bool created = c.orders.end() ==
                         std::find_if(c.orders.begin(), c.orders.end(), [](auto o) { return o.second == 0; });
    const std::string number = created ? c.openId : "N" + std::string(c.openId);
    EXPECT_EQ(Edit("Edit2")->text().toStdString(), number);
    EXPECT_EQ(Edit("Edit4")->text(), Today());
    if (created) {
        EXPECT_EQ(folder.scalar(
                      "select data||'|'||ilosc||'|'||wartosc||'|'||cid_zamowienia||'|'||ifnull(uwagi,'null') "
                      "from zamowienie where stan=0"),
                  Today().toStdString() + "|0|0.0|" + c.openId + "|null");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Numbering, OrderNumbering,
    ::testing::Values(NumberingCase{"EmptyTable", {}, "0", 1},
                      NumberingCase{"AfterSentZeroToFour", {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}}, "5", 1},
                      NumberingCase{"AfterNewestSentWasDeleted", {{0, 2}, {1, 2}, {2, 2}, {3, 2}}, "4", 1},
                      NumberingCase{"HighestSentNotLastInserted", {{7, 2}, {2, 2}}, "8", 1},
                      NumberingCase{"TwoOpenRowsTheFirstIsTaken", {{0, 2}, {7, 0}, {3, 0}}, "7", 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OrderTest, TheSecondOpenRowIsNeverChanged) {
    AddOrder(7, 0);
    AddOrder(3, 0);
    AddPart("1000.001", "Knob", "2");
    ShowOrder("1000.001");
    Click(Btn("Button2"));
    EXPECT_EQ(folder.scalar("select count(*) from zamowienie_e where id_zamowienie=7"), "1");
    EXPECT_EQ(folder.scalar("select count(*) from zamowienie_e where id_zamowienie=3"), "0");
    EXPECT_EQ(folder.scalar("select ilosc||' '||wartosc from zamowienie where id_zamowienie=3"), "0 0.0");
}

TEST_F(OrderTest, OpeningFromTheMainWindowKeepsTheBoxesAndWaitsForACode) {
    Edit("Edit1")->setText("earlier");
    ShowOrder();
    EXPECT_TRUE(dod_form->KOD_NIEZNANY);
    EXPECT_FALSE(Btn("Button2")->isEnabled());
    EXPECT_EQ(Edit("Edit1")->text(), "earlier");
    EXPECT_EQ(dod_form->focusWidget(), Edit("Edit3"));
    for (const char* b : {"Button1", "Button3", "Button4", "Button6"})
        EXPECT_FALSE(Btn(b)->isEnabled()) << b;
    EXPECT_TRUE(Btn("Button7")->isEnabled());
    EXPECT_EQ(dod_form->windowTitle(), TLUM[text::OrderWindow]);
    EXPECT_EQ(Btn("Button2")->text(), TLUM[text::AddToOrder]);
    // Column titles, left to right; the position and description columns have fixed widths.
    const struct {
        text::Slot title;
        int width; // 0: the grid's default
    } columns[] = {{text::PosColumn, 30},     {text::CodeColumn, 0},  {text::PriceColumn, 0},
                   {text::QuantityColumn, 0}, {text::ValueColumn, 0}, {text::DescriptionColumn, 200}};
    ASSERT_EQ(Grid()->model()->columnCount(), 6);
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(Grid()->model()->headerData(c, Qt::Horizontal).toString(), TLUM[columns[c].title]) << c;
        if (columns[c].width > 0) {
            EXPECT_EQ(Grid()->columnWidth(c), columns[c].width) << c;
        }
    }
}

TEST_F(OrderTest, ACodeHandedOverIsLookedUpAndTheQuantityBoxGetsTheFocus) {
    AddPart("1234.567", "Heating element 2 kW", "12.1");
    ShowOrder("1234.567");
    EXPECT_FALSE(dod_form->KOD_NIEZNANY);
    EXPECT_EQ(Edit("Edit1")->text(), "Heating element 2 kW");
    EXPECT_EQ(Edit("Edit3")->text(), "1234.567");
    EXPECT_TRUE(Btn("Button2")->isEnabled());
    EXPECT_TRUE(Quantity()->isEnabled());
    EXPECT_EQ(dod_form->focusWidget(), Quantity());
}

TEST_F(OrderTest, ACodeHandedToAVisibleWindowWaitsForTheNextShowing) {
    AddPart("1000.001", "Knob", "2");
    AddPart("1000.002", "Lamp", "3");
    ShowOrder("1000.001");
    dod_form->RIR_CODE = "1000.002";
    dod_form->show(); // already visible: nothing happens
    EXPECT_EQ(Edit("Edit1")->text(), "Knob");
    dod_form->close();
    dod_form->show();
    EXPECT_EQ(Edit("Edit1")->text(), "Lamp");
}

// ---- replacement codes ----

TEST_F(OrderTest, AReplacementCodeIsFollowedOnceAndTheLineCarriesTheReplacingPart) {
    AddPart("1000.001", "Old motor", "10", "2000.002");
    AddPart("2000.002", "New motor", "15", "3000.003");
    AddPart("3000.003", "Newest motor", "20");
    ShowOrder("1000.001");
    EXPECT_EQ(dod_form->RIR_CODE, "2000.002");
    EXPECT_EQ(Edit("Edit3")->text(), "2000.002");
    EXPECT_EQ(Edit("Edit1")->text(), "New motor");
    Quantity()->setValue(2);
    Click(Btn("Button2"));
    EXPECT_EQ(Lines(), std::vector<std::string>{"1 2000.002 15.0 2 30.0"});
}

TEST_F(OrderTest, AReplacementMissingFromTheCatalogueLeavesTheCodeUnknown) {
    AddPart("1000.001", "Old motor", "10", "2000.002");
    Edit("Edit1")->setText("earlier");
    ShowOrder("1000.001");
    EXPECT_TRUE(dod_form->KOD_NIEZNANY);
    EXPECT_EQ(dod_form->RIR_CODE, "2000.002");
    EXPECT_EQ(Edit("Edit1")->text(), "earlier");
    Click(Btn("Button2"));
    EXPECT_EQ(BoxTexts(), std::vector<QString>{TLUM[text::WrongCode]});
    EXPECT_TRUE(Lines().empty());
}

// ---- a code that is not in the catalogue ----

TEST_F(OrderTest, AnUnknownCodeIsRefusedAndChangeEmptiesTheBoxes) {
    AddPart("1000.001", "Knob", "2");
    ShowOrder("1000.001");
    dod_form->close();
    ShowOrder("9999.999");
    EXPECT_TRUE(dod_form->KOD_NIEZNANY);
    EXPECT_TRUE(Btn("Button2")->isEnabled());
    EXPECT_EQ(Edit("Edit1")->text(), "Knob"); // boxes keep their text after a failed hand-over
    Click(Btn("Button2"));
    EXPECT_EQ(BoxTexts(), std::vector<QString>{TLUM[text::WrongCode]});
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(Totals(), "0 0.0");

    Edit("Edit3")->setText("8888.888");
    Click(Btn("Button8"));
    EXPECT_TRUE(Edit("Edit1")->text().isEmpty());
    EXPECT_FALSE(Edit("Edit3")->text().contains('8'));
    EXPECT_FALSE(Btn("Button2")->isEnabled());
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(OrderTest, ChangeLooksUpTheTypedCode) {
    AddPart("1000.001", "Knob", "2");
    ShowOrder();
    QTest::keyClicks(Edit("Edit3"), "1000001");
    EXPECT_EQ(Edit("Edit3")->text(), "1000.001");
    Click(Btn("Button8"));
    EXPECT_FALSE(dod_form->KOD_NIEZNANY);
    EXPECT_EQ(Edit("Edit1")->text(), "Knob");
    EXPECT_TRUE(Btn("Button2")->isEnabled());
}

TEST_F(OrderTest, PlaceholderCodesAreRefused) {
    for (const char* code : {"N/A", "S/R"}) {
        SCOPED_TRACE(code);
        AddPart(code, "not orderable", "5");
        ClearBoxes();
        ShowOrder(code);
        ASSERT_FALSE(dod_form->KOD_NIEZNANY);
        Click(Btn("Button2"));
        EXPECT_EQ(BoxTexts(), std::vector<QString>{TLUM[text::CannotAddPart]});
        EXPECT_TRUE(Lines().empty());
        dod_form->close();
    }
}

// ---- order number, remarks, closing the order ----

TEST_F(OrderTest, TheOrderNumberIsStoredWhenEditingEnds) {
    ShowOrder();
    dod_form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dod_form));
    QLineEdit* number = Edit("Edit2");
    // Editing ends with Enter in the box, or when the box loses the focus.
    for (bool byEnter : {true, false}) {
        SCOPED_TRACE(byEnter ? "Enter" : "focus leaves");
        const QString typed = byEnter ? "SHOP/17" : "SHOP/18";
        number->setFocus();
        number->selectAll();
        QTest::keyClicks(number, typed);
        if (byEnter)
            QTest::keyClick(number, Qt::Key_Return);
        else
            Quantity()->setFocus();
        EXPECT_EQ(folder.scalar("select cid_zamowienia from zamowienie where stan=0"), typed.toStdString());
    }
}

TEST_F(OrderTest, ClosingTheOrderArchivesItAndOpensTheNext) {
    AddPart("1000.001", "Knob", "2");
    ShowOrder("1000.001");
    Click(Btn("Button2"));
    Ctl<QPlainTextEdit>(dod_form, "Memo2")->setPlainText("first\nsecond\r\nthird");
    Edit("Edit2")->setText("A-1");
    dod_form->ZAK_ZAM();

    EXPECT_EQ(folder.scalar("select stan||'|'||cid_zamowienia||'|'||uwagi||'|'||ilosc from zamowienie "
                            "where id_zamowienie=0"),
              "2|A-1|firstsecondthird|1");
    EXPECT_EQ(OpenId(), "1");
    EXPECT_EQ(dod_form->RIR_ID_ZAMOWIENIE, "1");
    EXPECT_EQ(Edit("Edit2")->text(), "1");
    EXPECT_EQ(Grid()->model()->rowCount(), 0);
    for (const char* b : {"Button1", "Button3", "Button4", "Button6"})
        EXPECT_FALSE(Btn(b)->isEnabled()) << b;
    EXPECT_EQ(Ctl<QPlainTextEdit>(dod_form, "Memo2")->toPlainText(), "first\nsecond\nthird");
}

// ---- the purchaser memo and "zam.dat" ----

TEST_F(OrderTest, FirstRunWithoutZamDatWritesTheDesignTextAtClosing) {
    const QString file = folder.path() + "zam.dat";
    ShowOrder();
    EXPECT_EQ(Ctl<QPlainTextEdit>(dod_form, "Memo1")->toPlainText(), texts::PurchaserPlaceholder() + "\n");
    EXPECT_EQ(ReadFile(file), "<missing>");
    Click(Btn("Button5"));
    EXPECT_FALSE(dod_form->isVisible());
    EXPECT_EQ(ReadFile(file), (texts::PurchaserPlaceholder() + "\r\n").toUtf8());
}

TEST_F(OrderTest, PurchaserDataSurviveARestart) {
    const QString file = folder.path() + "zam.dat";
    ShowOrder();
    Ctl<QPlainTextEdit>(dod_form, "Memo1")->setPlainText(QString::fromUtf8("Jan Kowalski\nul. Długa 1"));
    dod_form->close(); // the close box writes too
    EXPECT_EQ(ReadFile(file), QString::fromUtf8("Jan Kowalski\r\nul. Długa 1").toUtf8());

    DestroyWindows();
    CreateWindows();
    ShowOrder();
    EXPECT_EQ(Ctl<QPlainTextEdit>(dod_form, "Memo1")->toPlainText(),
              QString::fromUtf8("Jan Kowalski\nul. Długa 1"));
}

TEST_F(OrderTest, ZamDatLinesEndWithCrLfCrOrLf) {
    WriteFile(folder.path() + "zam.dat", "one\rtwo\nthree\r\nfour");
    ShowOrder();
    EXPECT_EQ(Ctl<QPlainTextEdit>(dod_form, "Memo1")->toPlainText(), "one\ntwo\nthree\nfour");
    dod_form->close();
    EXPECT_EQ(ReadFile(folder.path() + "zam.dat"), "one\r\ntwo\r\nthree\r\nfour");
}

TEST_F(OrderTest, MemosStopAtFourLinesAndAHundredSixtyCharacters) {
    ShowOrder();
    for (const char* name : {"Memo1", "Memo2"}) {
        SCOPED_TRACE(name);
        auto* memo = Ctl<QPlainTextEdit>(dod_form, name);
        memo->setPlainText("a\nb\nc\nd");
        memo->moveCursor(QTextCursor::End);
        QTest::keyClick(memo, Qt::Key_Return);
        EXPECT_EQ(memo->toPlainText(), "a\nb\nc\nd");
        QTest::keyClicks(memo, "xy");
        EXPECT_EQ(memo->toPlainText(), "a\nb\nc\ndxy");

        memo->setPlainText("a\nb");
        memo->moveCursor(QTextCursor::End);
        QTest::keyClick(memo, Qt::Key_Return);
        EXPECT_EQ(memo->toPlainText(), "a\nb\n");

        memo->clear();
        QTest::keyClicks(memo, QString(200, 'x'));
        EXPECT_EQ(memo->toPlainText().size(), 160);
        memo->setPlainText(QString(300, 'y')); // pasted text is cut as well
        EXPECT_EQ(memo->toPlainText().size(), 160);

        // A paste into the middle loses its own excess, never the text after it.
        memo->setPlainText(QString(150, 'a') + "END");
        QTextCursor at = memo->textCursor();
        at.setPosition(5);
        memo->setTextCursor(at);
        memo->insertPlainText("0123456789ABCDEFGHIJ");
        EXPECT_EQ(memo->toPlainText(), QString(5, 'a') + "0123456" + QString(145, 'a') + "END");
    }
}

TEST_F(OrderTest, LongPurchaserDataFromZamDatStayWhole) {
    const QString file = folder.path() + "zam.dat";
    const QByteArray longText = QByteArray(120, 'n') + "\r\n" + QByteArray(80, 's');
    WriteFile(file, longText);
    ShowOrder();
    auto* memo = Ctl<QPlainTextEdit>(dod_form, "Memo1");
    EXPECT_EQ(memo->toPlainText().size(), 201);
    // Nothing more can be added, but deleting does not cut the rest.
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, "xyz");
    memo->insertPlainText("pasted");
    QTest::keyClick(memo, Qt::Key_Backspace);
    EXPECT_EQ(memo->toPlainText(), QString(120, 'n') + "\n" + QString(79, 's'));
    dod_form->close();
    EXPECT_EQ(ReadFile(file), QByteArray(120, 'n') + "\r\n" + QByteArray(79, 's'));
}

TEST_F(OrderTest, AWindows1250ZamDatKeepsItsPolishLettersAndIsWrittenBackInUtf8) {
    const QString file = folder.path() + "zam.dat";
    WriteFile(file, "Zak\xB3\x61\x64 \xA3\xF3\x64\x9F\r\nul. \xAF\xF3\xB3ta 5"); // Windows-1250
    ShowOrder();
    EXPECT_EQ(Ctl<QPlainTextEdit>(dod_form, "Memo1")->toPlainText(),
              QString::fromUtf8("Zakład Łódź\nul. Żółta 5"));
    dod_form->close();
    EXPECT_EQ(ReadFile(file), QString::fromUtf8("Zakład Łódź\r\nul. Żółta 5").toUtf8());
}

// A "zam.dat" that is no regular file or is too large is reported; the order window opens all the
// same, and nothing waits on it or grows.
TEST_F(OrderTest, AZamDatThatCannotBeReadIsReportedAndTheWindowOpens) {
    const QString file = folder.path() + "zam.dat";
    ASSERT_TRUE(QFile::link("/dev/zero", file));
    AddPart("1000.001", "Knob", "1");
    ShowOrder("1000.001");
    EXPECT_TRUE(dod_form->isVisible());
    EXPECT_EQ(BoxTexts(), std::vector<QString>{texts::PurchaserFileNotRegular(file)});
    EXPECT_TRUE(Btn("Button2")->isEnabled());
    Click(Btn("Button2"));
    EXPECT_EQ(Lines().size(), 1u);
}

// The order window opens at a size where every control shows its content whole, in the build's
// language: the captions, the date "2026-12-17" and an order number of the full 15 characters.
TEST_F(OrderTest, EveryControlShowsItsContentWholeAtTheOpeningSize) {
    ShowOrder();
    Edit("Edit4")->setText("2026-12-17");
    Edit("Edit2")->setText("ZAM/2026/0017/X");
    ExpectContentsShownWhole(dod_form);
}

TEST_F(OrderTest, EachFieldIsNamedByItsLabel) {
    ShowOrder();
    QAccessible::setActive(true);
    const std::pair<const char*, const char*> fields[] = {
        {"Label1", "Edit1"}, {"Label2", "Edit3"},   {"Label4", "Edit4"},
        {"Label6", "Edit2"}, {"Label3", "Memo1"},   {"Label5", "Memo2"},
        {"Label9", "Edit5"}, {"Label8", "DBEdit7"}, {"Label7", "DBEdit8"},
    };
    for (const auto& [label, field] : fields) {
        QWidget* w = Ctl<QWidget>(dod_form, field);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr) << field;
        EXPECT_EQ(a->text(QAccessible::Name), Ctl<QLabel>(dod_form, label)->text()) << field;
    }
    QAccessible::setActive(false);
}

// A query of the order's lines replaces the grid's rows in one go, with accessibility on: the grid
// and a screen reader see the rows reset, never a change per row, and no row or column is sized to
// its content (that would read every line of a long order on each query).
TEST_F(OrderTest, AQueryOfALongOrderResetsTheGridWithoutAChangePerRow) {
    AddOrder(1, 0);
    folder.exec("begin");
    for (int poz = 1; poz <= 500; ++poz)
        AddStoredLine(1, poz, "1100.070", "12.50", 1);
    folder.exec("commit");
    QAccessible::setActive(true);
    ShowOrder();
    QAbstractItemModel* model = Grid()->model();
    ASSERT_EQ(model->rowCount(), 500);
    int resets = 0;
    int perRow = 0;
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++resets; });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] { ++perRow; });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, [&] { ++perRow; });
    QObject::connect(model, &QAbstractItemModel::dataChanged, [&] { ++perRow; });
    QObject::connect(model, &QAbstractItemModel::layoutChanged, [&] { ++perRow; });

    dod_form->WYP_ZAM();

    EXPECT_EQ(model->rowCount(), 500);
    EXPECT_EQ(perRow, 0);
    EXPECT_GE(resets, 1);
    EXPECT_LE(resets, 2); // the lines closed, then opened again
    for (QHeaderView* header : {Grid()->horizontalHeader(), Grid()->verticalHeader()})
        for (int section = 0; section < header->count(); ++section)
            EXPECT_NE(header->sectionResizeMode(section), QHeaderView::ResizeToContents);
    QAccessible::setActive(false);
}

// ---- an open order whose id is no whole number ----

TEST_F(OrderTest, AnOpenOrderWhoseIdIsNoWholeNumberIsPassedOverAndLeftAlone) {
    AddOrder(0, 2);
    AddOrder(1, 2);
    folder.exec("insert into zamowienie (id_zamowienie, data, ilosc, wartosc, stan, cid_zamowienia) "
                "values ('12a', '2020-01-01', 3, 9, 0, 'carried')");
    AddPart("1000.001", "Knob", "2");
    ShowOrder("1000.001");
    EXPECT_EQ(dod_form->RIR_ID_ZAMOWIENIE, "2");
    EXPECT_EQ(Edit("Edit2")->text(), "2");
    Click(Btn("Button2"));
    EXPECT_EQ(Grid()->model()->rowCount(), 1);
    EXPECT_EQ(folder.scalar("select count(*) from zamowienie_e where id_zamowienie=2"), "1");
    EXPECT_EQ(
        folder.scalar("select data||' '||ilosc||' '||wartosc||' '||stan||' '||cid_zamowienia from zamowienie "
                      "where id_zamowienie='12a'"),
        "2020-01-01 3 9.0 0 carried");

    // The next showing takes up the same order, not another new one.
    dod_form->close();
    ShowOrder();
    EXPECT_EQ(dod_form->RIR_ID_ZAMOWIENIE, "2");
    EXPECT_EQ(folder.scalar("select count(*) from zamowienie where stan=0"), "2");
}

// ---- the code box ----

TEST_F(OrderTest, ACodeTypedAfterTheLookupIsNotAddedUntilChangeIsPressed) {
    AddPart("1100.070", "Burner", "10");
    AddPart("1200.099", "Valve", "20");
    ShowOrder("1100.070");
    ASSERT_TRUE(Btn("Button2")->isEnabled());
    QLineEdit* code = Edit("Edit3");
    code->setFocus();
    code->selectAll();
    QTest::keyClicks(code, "1200099");
    EXPECT_EQ(code->text(), "1200.099");
    EXPECT_FALSE(Btn("Button2")->isEnabled());
    dod_form->Button2Click(); // even if it were pressed
    EXPECT_EQ(BoxTexts(), std::vector<QString>{TLUM[text::WrongCode]});
    EXPECT_TRUE(Lines().empty());

    Click(Btn("Button8"));
    EXPECT_TRUE(Btn("Button2")->isEnabled());
    Click(Btn("Button2"));
    EXPECT_EQ(Lines(), std::vector<std::string>{"1 1200.099 20.0 1 20.0"});
}

// Typing into the code box in change-quantity mode leaves that mode as well: no button then acts
// on a part other than the one the code box shows.
TEST_F(OrderTest, ACodeTypedInChangeQuantityModeLeavesNoButtonActingOnAnotherPart) {
    AddPart("1100.070", "Burner", "10");
    AddPart("1200.099", "Valve", "20");
    ShowOrder("1100.070");
    Click(Btn("Button2"));
    Click(Btn("Button6"));
    ASSERT_EQ(Btn("Button2")->text(), TLUM[text::Apply]);
    QLineEdit* code = Edit("Edit3");
    code->setFocus();
    code->selectAll();
    QTest::keyClicks(code, "1200099");
    EXPECT_EQ(dod_form->FORM_STAN, 0);
    EXPECT_EQ(Btn("Button2")->text(), TLUM[text::AddToOrder]);
    EXPECT_FALSE(Btn("Button2")->isEnabled());
    dod_form->Button2Click(); // even if it were pressed
    EXPECT_EQ(Lines(), std::vector<std::string>{"1 1100.070 10.0 1 10.0"});

    Click(Btn("Button8"));
    Click(Btn("Button2"));
    EXPECT_EQ(Lines(), (std::vector<std::string>{"1 1100.070 10.0 1 10.0", "2 1200.099 20.0 1 20.0"}));
}

// However the window opens, and whenever loading the order fails, it is in add mode with the add
// button as the looked-up part allows: a quantity mode left from before never applies to a line.
TEST_F(OrderTest, OpeningOrAFailedLoadAlwaysLeavesTheQuantityMode) {
    AddPart("1000.001", "Knob", "1");
    ShowOrder("1000.001");
    Click(Btn("Button2"));
    Click(Btn("Button2"));
    Grid()->selectRow(1);
    Click(Btn("Button6"));
    ASSERT_EQ(dod_form->FORM_STAN, 1);
    Click(Btn("Button5"));

    // The order cannot be read: the window opens with an error, in add mode.
    folder.exec("alter table zamowienie_e rename to lines_elsewhere");
    ShowOrder();
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(dod_form->FORM_STAN, 0);
    EXPECT_EQ(Btn("Button2")->text(), TLUM[text::AddToOrder]);
    EXPECT_FALSE(Btn("Button2")->isEnabled());
    folder.exec("alter table lines_elsewhere rename to zamowienie_e");
    Quantity()->setValue(9);
    dod_form->Button2Click(); // even if it were pressed
    EXPECT_EQ(Lines(), (std::vector<std::string>{"1 1000.001 1.0 1 1.0", "2 1000.001 1.0 1 1.0"}));

    // Opening again after quantity mode, the order readable: add mode too.
    Click(Btn("Button5"));
    ShowOrder("1000.001");
    Click(Btn("Button6"));
    ASSERT_EQ(dod_form->FORM_STAN, 1);
    Click(Btn("Button5"));
    ShowOrder("1000.001");
    EXPECT_EQ(dod_form->FORM_STAN, 0);
    EXPECT_EQ(Btn("Button2")->text(), TLUM[text::AddToOrder]);
    EXPECT_TRUE(Btn("Button2")->isEnabled());
    Click(Btn("Button2"));
    EXPECT_EQ(Lines().size(), 3u);
}

TEST_F(OrderTest, AClickIntoTheEmptyCodeMaskTypesFromItsFirstPosition) {
    AddPart("1000.001", "Knob", "2");
    ShowOrder();
    dod_form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dod_form));
    QLineEdit* code = Edit("Edit3");
    code->clear();
    Quantity()->setFocus();
    // A click well to the right of the mask.
    QTest::mouseClick(code, Qt::LeftButton, {}, QPoint(code->width() - 4, code->height() / 2));
    EXPECT_EQ(code->cursorPosition(), 0);
    QTest::keyClicks(code, "1000001");
    EXPECT_EQ(code->text(), "1000.001");

    // With "10" typed, a click after it lands after the "10"; a click on a typed digit stays there.
    code->clear();
    QTest::keyClicks(code, "10");
    QTest::mouseClick(code, Qt::LeftButton, {}, QPoint(code->width() - 4, code->height() / 2));
    EXPECT_EQ(code->cursorPosition(), 2);
    QTest::mouseClick(code, Qt::LeftButton, {}, QPoint(3, code->height() / 2));
    EXPECT_EQ(code->cursorPosition(), 0);

    // Focus from the keyboard goes to the first empty position as well, so that typing goes on
    // after what is there ("12", Tab, Shift+Tab, "34" gives "1234.").
    code->clear();
    code->setCursorPosition(8);
    Quantity()->setFocus();
    code->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(code->cursorPosition(), 0);
    QTest::keyClicks(code, "12");
    QTest::keyClick(code, Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), code);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), code);
    EXPECT_EQ(code->cursorPosition(), 2);
    QTest::keyClicks(code, "34");
    EXPECT_EQ(code->text(), "1234.");
    Quantity()->setFocus();
    code->setFocus(Qt::BacktabFocusReason);
    EXPECT_EQ(code->cursorPosition(), 5);
}

TEST_F(OrderTest, AfterALookupTheQuantityHasTheFocusAndTabRunsCodeChangeQuantityAdd) {
    AddPart("1000.001", "Knob", "2");
    ShowOrder();
    dod_form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dod_form));
    Edit("Edit3")->setText("1000.001");
    Click(Btn("Button8"));
    EXPECT_EQ(dod_form->focusWidget(), Quantity());

    Edit("Edit3")->setFocus();
    std::vector<QString> chain;
    for (int i = 0; i < 4; ++i) {
        chain.push_back(QApplication::focusWidget()->objectName());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(chain, (std::vector<QString>{"Edit3", "Button8", "Edit5", "Button2"}));
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "Edit4");
}
