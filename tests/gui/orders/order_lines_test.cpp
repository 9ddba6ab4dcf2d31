// Lines of the open order: adding, changing the quantity, deleting, totals and renumbering.
#include "order_fixture.h"

#include "app/app.h"

using Rows = std::vector<std::string>;

// Price 12.1 × quantity 3 gives a stored value of 36.3. Both totals fields and the header show
// quantity 3 and value 36.3.
TEST_F(OrderTest, ALineStoresQuantityTimesPriceAndTheTotalsFollow) {
    AddPart("1234.567", "Heating element", "12.1");
    ShowOrder("1234.567");
    Quantity()->setValue(3);
    Click(Btn("Button2"));

    EXPECT_EQ(Lines(), Rows{"1 1234.567 12.1 3 36.3"});
    // The value and price are stored as real numbers and the quantity as an integer.
    EXPECT_EQ(
        folder.scalar("select typeof(wartosc)||' '||typeof(cena)||' '||typeof(ilosc) from zamowienie_e"),
        "real real integer");
    EXPECT_EQ(Totals(), "3 36.3");
    EXPECT_EQ(Edit("DBEdit7")->text(), "3");
    EXPECT_EQ(Edit("DBEdit8")->text(), "36.3");
    ASSERT_EQ(Grid()->model()->rowCount(), 1);
    EXPECT_EQ(GridText(0, 0), "1");
    EXPECT_EQ(GridText(0, 2), "12.1");
    // The grid shows the value with two decimals, while the price column (column 2) keeps the
    // stored form "12.1".
    EXPECT_EQ(GridText(0, 4), "36.30");
    EXPECT_EQ(GridText(0, 5), "Heating element");
    for (const char* b : {"Button1", "Button3", "Button4", "Button6"})
        EXPECT_TRUE(Btn(b)->isEnabled()) << b;
    EXPECT_TRUE(Btn("Button2")->isEnabled());
    EXPECT_EQ(Btn("Button2")->text(), TLUM[text::AddToOrder]);
}

TEST_F(OrderTest, TheValueColumnGroupsThousandsWithBlanks) {
    AddPart("1000.001", "Burner", "1234.5");
    ShowOrder("1000.001");
    Quantity()->setValue(1000);
    Click(Btn("Button2"));
    // 1234.5 × 1000 = 1234500, shown with blanks between thousand groups and two decimals.
    EXPECT_EQ(GridText(0, 4), "1 234 500.00");
}

TEST_F(OrderTest, TheSamePartTwiceGivesTwoLines) {
    AddPart("1000.001", "Knob", "2.5");
    ShowOrder("1000.001");
    Quantity()->setValue(2);
    Click(Btn("Button2"));
    Quantity()->setValue(5);
    Click(Btn("Button2"));
    EXPECT_EQ(Lines(), (Rows{"1 1000.001 2.5 2 5.0", "2 1000.001 2.5 5 12.5"}));
    EXPECT_EQ(Totals(), "7 17.5");
    // The grid selects the line just added.
    EXPECT_EQ(Grid()->currentIndex().row(), 1);
    // The dataset's record number matches the grid's zero-based row 1.
    EXPECT_EQ(dod_form->LinesDataset().RecNo(), 1);
}

TEST_F(OrderTest, QuantityZeroIsAccepted) {
    AddPart("1000.001", "Knob", "2.5");
    ShowOrder("1000.001");
    Quantity()->setValue(0);
    Click(Btn("Button2"));
    // A zero quantity is stored as a line with value 0.0, with no message.
    EXPECT_EQ(Lines(), Rows{"1 1000.001 2.5 0 0.0"});
    EXPECT_EQ(Totals(), "0 0.0");
}

TEST_F(OrderTest, LinesAddedAfterTheFirstStoreTheRemarksAndOrderNumber) {
    AddPart("1000.001", "Knob", "1");
    ShowOrder("1000.001");
    dod_form->findChild<QPlainTextEdit*>("Memo2")->setPlainText("ring\nfirst");
    Edit("Edit2")->setText("X-9");
    Click(Btn("Button2"));
    // The line break in the remarks is dropped when stored, giving "ringfirst", and Edit2 goes
    // into cid_zamowienia.
    EXPECT_EQ(folder.scalar("select uwagi||'|'||cid_zamowienia from zamowienie where stan=0"),
              "ringfirst|X-9");
}

TEST_F(OrderTest, ChangeQuantityAppliesToTheSelectedLine) {
    AddPart("1000.001", "Knob", "1");
    AddPart("1000.002", "Lamp", "2.5");
    AddPart("1000.003", "Fan", "4");
    ShowOrder();
    AddByCode("1000.001", 1);
    AddByCode("1000.002", 1);
    AddByCode("1000.003", 1);

    Grid()->selectRow(1); // the user picks line 2
    EXPECT_EQ(dod_form->LinesDataset().FieldByName("poz").AsString(), "2");
    Quantity()->setValue(7);
    // Button6 starts changing the quantity: FORM_STAN becomes 1, Button2 reads Apply, and the spin
    // box is reset to the line's quantity 1, selected and focused.
    Click(Btn("Button6"));
    EXPECT_EQ(Quantity()->value(), 1);
    EXPECT_EQ(Quantity()->findChild<QLineEdit*>()->selectedText(), "1");
    EXPECT_EQ(dod_form->FORM_STAN, 1);
    EXPECT_EQ(Btn("Button2")->text(), TLUM[text::Apply]);
    EXPECT_EQ(dod_form->focusWidget(), Quantity());

    Quantity()->setValue(4);
    Click(Btn("Button2"));
    EXPECT_EQ(Lines(), (Rows{"1 1000.001 1.0 1 1.0", "2 1000.002 2.5 4 10.0", "3 1000.003 4.0 1 4.0"}));
    EXPECT_EQ(Totals(), "6 15.0");
    EXPECT_EQ(dod_form->FORM_STAN, 0);
    EXPECT_EQ(Btn("Button2")->text(), TLUM[text::AddToOrder]);
}

TEST_F(OrderTest, ApplyingAQuantityWithNoLineLeftChangesNothing) {
    AddPart("1000.001", "Knob", "3");
    ShowOrder("1000.001");
    Click(Btn("Button2"));
    Click(Btn("Button6"));
    // The handler is called directly, so the line is deleted while FORM_STAN is still 1.
    dod_form->Button4Click(); // the line goes while the quantity is being changed
    ASSERT_TRUE(Lines().empty());
    Quantity()->setValue(9);
    Click(Btn("Button2"));
    // Applying with no line left shows no message, stores nothing and returns to adding.
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(Totals(), "0 0.0");
    EXPECT_EQ(dod_form->FORM_STAN, 0);
    EXPECT_EQ(Btn("Button2")->text(), TLUM[text::AddToOrder]);
}

TEST_F(OrderTest, APartWithoutAPriceIsOrderedWithoutPriceOrValue) {
    AddPart("1000.001", "Knob", "3");
    AddPart("1000.009", "Special gasket", "");
    ShowOrder();
    AddByCode("1000.001", 2);
    AddByCode("1000.009", 5);
    EXPECT_TRUE(Boxes().empty());
    // A part with no price gives a line with NULL price and value, shown as "-". It adds 5 to the
    // quantity total but nothing to the value total of 3 × 2 = 6.
    EXPECT_EQ(Lines(), (Rows{"1 1000.001 3.0 2 6.0", "2 1000.009 - 5 -"}));
    EXPECT_EQ(Totals(), "7 6.0");
    // The grid shows NULL price and value as empty text.
    EXPECT_EQ(GridText(1, 2), "");
    EXPECT_EQ(GridText(1, 4), "");
}

TEST_F(OrderTest, DeletingALineRenumbersAndRecomputes) {
    AddPart("1000.001", "Knob", "1");
    AddPart("1000.002", "Lamp", "2");
    AddPart("1000.003", "Fan", "4");
    ShowOrder();
    AddByCode("1000.001", 1);
    AddByCode("1000.002", 1);
    AddByCode("1000.003", 1);
    Grid()->selectRow(1);
    Click(Btn("Button4"));
    EXPECT_TRUE(Boxes().empty()); // no question asked
    EXPECT_EQ(Lines(), (Rows{"1 1000.001 1.0 1 1.0", "2 1000.003 4.0 1 4.0"}));
    EXPECT_EQ(Totals(), "2 5.0");
    EXPECT_EQ(Grid()->currentIndex().row(), 0);
}

TEST_F(OrderTest, DeletingTheLastLineStoresZeroTotalsAndDisablesTheButtons) {
    AddPart("1000.001", "Knob", "1.5");
    ShowOrder("1000.001");
    Click(Btn("Button2"));
    ASSERT_EQ(Totals(), "1 1.5");
    Click(Btn("Button4"));
    EXPECT_TRUE(Lines().empty());
    // Deleting the last line stores zero totals rather than leaving the old ones.
    EXPECT_EQ(Totals(), "0 0.0");
    EXPECT_EQ(Edit("DBEdit7")->text(), "0");
    for (const char* b : {"Button1", "Button3", "Button4", "Button6"})
        EXPECT_FALSE(Btn(b)->isEnabled()) << b;
}

TEST_F(OrderTest, TotalsAndRenumberingFollowTheLines) {
    AddOrder(3, 0);
    const int poz[] = {1, 1, 2, 2, 3};
    const char* codes[] = {"a", "b", "c", "d", "e"};
    for (int i = 0; i < 5; ++i)
        AddStoredLine(3, poz[i], codes[i], "12.1", 3);
    ShowOrder();
    dod_form->LICZ_SUM();
    Rows lines = Lines();
    ASSERT_EQ(lines.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(lines[i].substr(0, 2), std::to_string(i + 1) + " ") << lines[i];
    // Ties keep the order the database returns; distinct numbers keep their order.
    EXPECT_EQ(
        folder.scalar("select group_concat(code, '') from (select code from zamowienie_e order by poz)"),
        "abcde");
    // 5 lines × 3 = 15 and 5 × 36.3 = 181.5.
    EXPECT_EQ(Totals(), "15 181.5");
}

TEST_F(OrderTest, AnOrdersLinesSurviveARestart) {
    AddPart("1000.001", "Knob", "1");
    AddPart("1000.002", "Lamp", "2");
    ShowOrder();
    AddByCode("1000.001", 4);
    AddByCode("1000.002", 1);
    const std::string id = OpenId();
    dod_form->close();

    DestroyWindows();
    // The windows are rebuilt from the database, and showing the order window again finds the same
    // state-0 order.
    CreateWindows();
    ShowOrder();
    EXPECT_EQ(dod_form->RIR_ID_ZAMOWIENIE.toStdString(), id);
    ASSERT_EQ(Grid()->model()->rowCount(), 2);
    EXPECT_EQ(GridText(0, 1), "1000.001");
    EXPECT_EQ(GridText(1, 1), "1000.002");
    EXPECT_EQ(Edit("DBEdit7")->text(), "5");
    // Totals 4+1 = 5 and 4 × 1 + 1 × 2 = 6, shown without decimals.
    EXPECT_EQ(Edit("DBEdit8")->text(), "6");
    EXPECT_TRUE(Btn("Button4")->isEnabled());
}

TEST_F(OrderTest, AQuantityThatIsNoNumberIsReportedAndNothingIsStored) {
    AddPart("1000.001", "Knob", "1");
    ShowOrder("1000.001");
    // The spin box's text is cleared, so Button2 has no number to read.
    Quantity()->findChild<QLineEdit*>()->setText("");
    Click(Btn("Button2"));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].kind, msg::Kind::ExceptionReport);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(OrderTest, ALookupDuringChangeQuantityReturnsToAddingAndKeepsTheCaptionUntilThen) {
    AddPart("1000.001", "Knob", "1");
    AddPart("1000.002", "Lamp", "2");
    ShowOrder("1000.001");
    Click(Btn("Button2"));
    Click(Btn("Button6"));
    ASSERT_EQ(Btn("Button2")->text(), TLUM[text::Apply]);
    Edit("Edit3")->setText("1000.002");
    // A lookup during a quantity change sets FORM_STAN back to 0, but Button2 still reads Apply
    // until it is clicked.
    Click(Btn("Button8"));
    EXPECT_EQ(dod_form->FORM_STAN, 0);
    EXPECT_EQ(Btn("Button2")->text(), TLUM[text::Apply]);
    Quantity()->setValue(3);
    Click(Btn("Button2"));
    EXPECT_EQ(Lines(), (Rows{"1 1000.001 1.0 1 1.0", "2 1000.002 2.0 3 6.0"}));
    EXPECT_EQ(Btn("Button2")->text(), TLUM[text::AddToOrder]);
}

TEST_F(OrderTest, ApplyingAQuantityWithoutAPartLookedUpDisablesTheAddControls) {
    AddPart("1000.001", "Knob", "1.5");
    ShowOrder("1000.001");
    Click(Btn("Button2"));
    dod_form->close();
    ShowOrder(); // from the main window: no code
    // Showing the window without a code leaves KOD_NIEZNANY set.
    ASSERT_TRUE(dod_form->KOD_NIEZNANY);
    Click(Btn("Button6"));
    EXPECT_TRUE(Btn("Button2")->isEnabled());
    Quantity()->setValue(4);
    Click(Btn("Button2"));
    EXPECT_EQ(Lines(), Rows{"1 1000.001 1.5 4 6.0"});
    EXPECT_EQ(Totals(), "4 6.0");
    // With no part looked up, the adding controls are disabled once the change is applied.
    EXPECT_FALSE(Btn("Button2")->isEnabled());
    EXPECT_FALSE(Quantity()->isEnabled());
}

// A click into the grid's empty part cleared the highlight while the dataset kept its current line,
// so that Delete removed a line no longer shown as chosen.
TEST_F(OrderTest, TheHighlightedLineIsAlwaysTheLineTheButtonsActOn) {
    AddPart("1000.001", "Knob", "1");
    AddPart("1000.002", "Lamp", "2");
    AddPart("1000.003", "Fan", "4");
    ShowOrder();
    AddByCode("1000.001", 1);
    AddByCode("1000.002", 1);
    AddByCode("1000.003", 1);
    QTableView* grid = Grid();
    const QRect second = grid->visualRect(grid->model()->index(1, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, second.center());
    ASSERT_EQ(dod_form->LinesDataset().RecNo(), 1);

    const QRect last = grid->visualRect(grid->model()->index(2, 1));
    // The point is 20 pixels below the last row, and the assert makes sure it lies outside every
    // cell.
    const QPoint empty(last.center().x(), last.bottom() + 20);
    ASSERT_FALSE(grid->indexAt(empty).isValid());
    // A click into the empty part, and Ctrl+click on the chosen line, which would deselect it.
    for (const auto& [where, modifiers] :
         {std::pair{empty, Qt::KeyboardModifiers()},
          std::pair{second.center(), Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, where);
        // After a click into the empty part, and after a Ctrl+click on the chosen row, row 1 must
        // still be the one selected row and the dataset's current record.
        EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 1);
        EXPECT_TRUE(grid->selectionModel()->isRowSelected(1, {}));
        EXPECT_EQ(dod_form->LinesDataset().RecNo(), 1);
    }

    Click(Btn("Button4"));
    // Delete removes the Lamp line that stayed highlighted, and Fan is renumbered to 2.
    EXPECT_EQ(Lines(), (Rows{"1 1000.001 1.0 1 1.0", "2 1000.003 4.0 1 4.0"}));
}
