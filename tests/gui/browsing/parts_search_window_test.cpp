// The parts search window: the search through its boxes, the producer filter, the selected row and
// its code, the buttons and the calls by name to the device window and the part card.
#include "parts_fixture.h"

#include "base/kvwindow.h"
#include "base/message_texts.h"
#include "base/parametry.h"
#include "base/window_calls.h"
#include "browsing/list_description.h"
#include "browsing/urzadzenia_form.h"
#include "orders/dod_form.h"

#include <QStatusBar>
#include <QTreeWidget>

namespace {

// Stands in for the device window: records what "wyp_liste_z" receives.
class DeviceWindowStandIn : public KvWindow {
public:
    // The window takes the device window's object name and registers the ListDevicesUsingOperation
    // handler, so a call by that name reaches this object, which appends each code it receives.
    DeviceWindowStandIn() {
        setObjectName(calls::DeviceWindow);
        RegisterOperation(calls::ListDevicesUsingOperation, [this](const QString& code) { codes << code; });
    }
    // The codes received, in the order the calls arrived.
    QStringList codes;
};

} // namespace

// The search catalogue holds six parts from producers 1, 2 and 3, and one from producer 99, which
// has no row; ids follow the order of insertion, so 3000.001 is 1 and 1100.070 is 2.
class PartsSearchTest : public PartsTest {
protected:
    void SetUp() override {
        PartsTest::SetUp();
        rows.Producer(1, "Thermotec GmbH");
        rows.Producer(2, "Ventaro Fans");
        rows.Producer(3, "Calora");
        rows.Part("3000.001", "Fan motor 230 V", "45.5", 2);
        rows.Part("1100.070", "Heating element 1500 W", "12.5", 1);
        // N/A has an empty price, which the list shows as an empty cell.
        rows.Part("N/A", "Housing frame", "", 1);
        rows.Part("ab-12", "Small knob", "3", 3);
        rows.Part("1100.071", "Heating element 2000 W", "14", 1);
        rows.Part("XAB-9", "fan guard", "7.25", 99); // its producer row is missing
    }
};

TEST_F(PartsSearchTest, FirstShowingListsEveryPartByCodeAndSelectsTheFirst) {
    czesci_view->show();
    // The codes are in character order, so upper-case XAB-9 comes before lower-case ab-12.
    EXPECT_EQ(ListedCodes(),
              (std::vector<std::string>{"1100.070", "1100.071", "3000.001", "N/A", "XAB-9", "ab-12"}));
    EXPECT_EQ(StatusCode(), "1100.070");
    EXPECT_EQ(czesci_view->RirCode(), "1100.070");
    EXPECT_EQ(List()->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(List()->selectionModel()->selectedRows().at(0).row(), 0);
    EXPECT_EQ(czesci_view->focusWidget(), List());
    EXPECT_EQ(czesci_view->windowTitle(), TLUM[text::PartsList]);
    // The hidden id column, then code, price, description and producer as the dataset gives them.
    EXPECT_TRUE(List()->isColumnHidden(0));
    // Column 0 holds the row id; 1100.070 was the second part added, so its id is 2.
    EXPECT_EQ(ListText(0, 0), "2");
    EXPECT_EQ(ListText(0, 2), "12.5");
    EXPECT_EQ(ListText(0, 3), "Heating element 1500 W");
    EXPECT_EQ(ListText(0, 4), "Thermotec GmbH");
    EXPECT_EQ(ListText(4, 4), "-"); // XAB-9: no producer row
    EXPECT_EQ(ListText(3, 2), "");  // N/A: no price
    const QString titles[] = {"id", texts::FieldCode(), texts::FieldPrice(), texts::FieldDescription(),
                              texts::FieldProducer()};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(List()->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(PartsSearchTest, BoxesNarrowTheSearch) {
    czesci_view->show();
    // Each case sets both boxes and both starts-with/contains choices, so no case depends on the
    // one before; the last case checks that empty boxes bring every part back.
    struct Case {
        const char* name;
        const char* code;
        bool codeContains;
        const char* description;
        bool descriptionContains;
        std::vector<std::string> codes;
    } cases[] = {
        {"CodeStartsWithAnyCase", "AB", false, "", false, {"ab-12"}},
        {"CodeContainsAnyCase", "ab", true, "", false, {"XAB-9", "ab-12"}},
        {"CodeUnderscoreIsAWildcard", "1100.07_", false, "", false, {"1100.070", "1100.071"}},
        {"DescriptionStartsWith", "", false, "heating", false, {"1100.070", "1100.071"}},
        {"DescriptionContains", "", false, "FAN", true, {"3000.001", "XAB-9"}},
        {"Both", "3", false, "fan", false, {"3000.001"}},
        {"NothingFound", "9999", false, "", false, {}},
        {"AllEmptyAgain",
         "",
         false,
         "",
         false,
         {"1100.070", "1100.071", "3000.001", "N/A", "XAB-9", "ab-12"}},
    };
    for (const Case& c : cases) {
        Ctl<QLineEdit>(czesci_view, "Edit1")->setText(QString::fromUtf8(c.code));
        // RadioButton1 and RadioButton3 choose starts-with, and RadioButton2 and RadioButton4
        // choose contains, for the code box and the description box respectively.
        Ctl<QRadioButton>(czesci_view, c.codeContains ? "RadioButton2" : "RadioButton1")->setChecked(true);
        Ctl<QLineEdit>(czesci_view, "Edit2")->setText(QString::fromUtf8(c.description));
        Ctl<QRadioButton>(czesci_view, c.descriptionContains ? "RadioButton4" : "RadioButton3")
            ->setChecked(true);
        Search();
        EXPECT_EQ(ListedCodes(), c.codes) << c.name;
    }
}

TEST_F(PartsSearchTest, CodeBoxTakesEightCharacters) {
    auto* code = Ctl<QLineEdit>(czesci_view, "Edit1");
    // Of the ten characters typed, only the first eight are kept.
    QTest::keyClicks(code, "1234567890");
    EXPECT_EQ(code->text(), "12345678");
}

TEST_F(PartsSearchTest, ProducerFilterKeepsToTheChosenProducer) {
    czesci_view->show();
    auto* include = Ctl<QCheckBox>(czesci_view, "CheckBox1");
    auto* combo = Ctl<QComboBox>(czesci_view, "ComboBox1");
    EXPECT_FALSE(combo->isEnabled());
    // The combo lists the three producers and starts on producer 1, but it stays disabled until
    // the include box is checked.
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), "Thermotec GmbH");

    include->setChecked(true);
    EXPECT_TRUE(combo->isEnabled());
    Search(); // the untouched combo: the first producer in id order
    EXPECT_EQ(ListedCodes(), (std::vector<std::string>{"1100.070", "1100.071", "N/A"}));

    struct Case {
        const char* text;
        std::vector<std::string> codes;
    } cases[] = {
        {"Ventaro Fans", {"3000.001"}},
        {"calora", {"ab-12"}},                                                   // typed in another case
        {"Vent", {"1100.070", "1100.071", "3000.001", "N/A", "XAB-9", "ab-12"}}, // chooses nothing: no filter
        {"", {"1100.070", "1100.071", "3000.001", "N/A", "XAB-9", "ab-12"}},
    };
    for (const Case& c : cases) {
        // The edit text alone picks the producer: a whole name in any case selects it, while a
        // partial name or empty text leaves the search unfiltered.
        combo->setEditText(QString::fromUtf8(c.text));
        Search();
        EXPECT_EQ(ListedCodes(), c.codes) << c.text;
    }
    combo->setCurrentIndex(1);
    include->setChecked(false);
    EXPECT_FALSE(combo->isEnabled());
    Search();
    EXPECT_EQ(ListedCodes().size(), 6u);
    // Once include is unchecked, the last search's decoded description carries no producer id,
    // even though a producer is still chosen in the combo.
    const ListDescription last = ListDescription::decode(czesci_view->ListDescriptionText());
    EXPECT_FALSE(last.search().producerId);
}

TEST_F(PartsSearchTest, ProducerListIsReadOnceAndKeepsTheChoice) {
    czesci_view->show();
    auto* combo = Ctl<QComboBox>(czesci_view, "ComboBox1");
    combo->setCurrentIndex(2);
    czesci_view->close();
    // The producer added while the window is closed does not appear on the next showing, and the
    // earlier choice, Calora at index 2, is kept.
    rows.Producer(4, "Arrived later");
    czesci_view->show();
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), "Calora");
}

TEST_F(PartsSearchTest, EveryProducerOfALongListStandsForItself) {
    for (int id = 4; id <= 130; ++id)
        rows.Producer(id, "Producer " + std::to_string(id));
    rows.Part("9000.120", "made by producer 120", "", 120);
    czesci_view->show();
    auto* combo = Ctl<QComboBox>(czesci_view, "ComboBox1");
    // All 130 producers are listed, and choosing the one with id 120 filters down to the single
    // part made by producer 120.
    EXPECT_EQ(combo->count(), 130);
    Ctl<QCheckBox>(czesci_view, "CheckBox1")->setChecked(true);
    combo->setCurrentIndex(combo->findText("Producer 120"));
    Search();
    EXPECT_EQ(ListedCodes(), std::vector<std::string>{"9000.120"});
}

TEST_F(PartsSearchTest, WithoutProducersIncludeFiltersByNothing) {
    // With the producer table empty, the combo is empty, and checking include still lists all six
    // parts without any message.
    folder.exec("delete from producenci");
    czesci_view->show();
    auto* combo = Ctl<QComboBox>(czesci_view, "ComboBox1");
    EXPECT_EQ(combo->count(), 0);
    EXPECT_EQ(combo->currentText(), "");
    Ctl<QCheckBox>(czesci_view, "CheckBox1")->setChecked(true);
    Search();
    EXPECT_EQ(ListedCodes().size(), 6u);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(PartsSearchTest, SelectionSetsTheCodeAndADeselectedRowKeepsIt) {
    czesci_view->show();
    SelectRow(2);
    EXPECT_EQ(czesci_view->RirCode(), "3000.001");
    EXPECT_EQ(StatusCode(), "3000.001");
    // Clearing the selection leaves both the code and the status bar on the last selected row.
    List()->selectionModel()->clearSelection();
    EXPECT_EQ(czesci_view->RirCode(), "3000.001");
    EXPECT_EQ(StatusCode(), "3000.001");
}

TEST_F(PartsSearchTest, NoResultKeepsTheCodeAndTheButtonsRefuse) {
    czesci_view->show();
    SelectRow(2);
    Ctl<QLineEdit>(czesci_view, "Edit1")->setText("nothing");
    // The search finds nothing, yet the code from the selected row stays in RirCode and in the
    // status bar.
    Search();
    EXPECT_TRUE(ListedCodes().empty());
    EXPECT_EQ(StatusCode(), "3000.001");
    EXPECT_EQ(czesci_view->RirCode(), "3000.001");

    ClearBoxes();
    Click(czesci_view, "Button2");
    Click(czesci_view, "Button3");
    Click(czesci_view, "Button4");
    // Presses on Button2, Button3 and Button4 with an empty result give WrongCode, WrongCode and
    // CannotOrderPart, one box each in press order, and neither the card nor dod_form opens.
    EXPECT_EQ(BoxTexts(), (std::vector<QString>{TLUM[text::WrongCode], TLUM[text::WrongCode],
                                                TLUM[text::CannotOrderPart]}));
    EXPECT_FALSE(czesc_e->isVisible());
    EXPECT_FALSE(dod_form->isVisible());
}

TEST_F(PartsSearchTest, EnterInASearchBoxMovesToTheSearchButtonWithoutSearching) {
    czesci_view->show();
    for (const char* box : {"Edit1", "Edit2"}) {
        auto* edit = Ctl<QLineEdit>(czesci_view, box);
        edit->setFocus();
        edit->setText("zzz");
        // Enter only moves focus to the search button; the list keeps its six rows and the box
        // keeps its text.
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(czesci_view->focusWidget(), Ctl<QPushButton>(czesci_view, "Button1")) << box;
        EXPECT_EQ(ListedCodes().size(), 6u) << box;
        EXPECT_EQ(edit->text(), "zzz");
        edit->clear();
    }
}

TEST_F(PartsSearchTest, PriceBoxesTakeAPriceWithOnePoint) {
    // The price group is hidden in the window, yet its boxes still accept typing and their values
    // take part in the search.
    EXPECT_FALSE(Ctl<QWidget>(czesci_view, "GroupBox3")->isVisibleTo(czesci_view));
    for (const char* name : {"Edit3", "Edit4"}) {
        auto* box = Ctl<QLineEdit>(czesci_view, name);
        // A typed comma becomes a point, so 12,5 becomes 12.5.
        QTest::keyClicks(box, "12,5");
        EXPECT_EQ(box->text(), "12.5") << name;
        // In .,a-x7, the point and the comma are refused because a point is already there, and a,
        // - and x are refused as well; only 7 is added, giving 12.57.
        QTest::keyClicks(box, ".,a-x7");
        EXPECT_EQ(box->text(), "12.57") << name;
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Backspace);
        // Three backspaces remove 7, 5 and the point, leaving 12, so the comma can again become a
        // point: 12.3.
        QTest::keyClicks(box, ",3");
        EXPECT_EQ(box->text(), "12.3") << name;
    }
    // Typed prices are conditions of the search.
    czesci_view->show();
    Ctl<QLineEdit>(czesci_view, "Edit3")->setText("7.25");
    Ctl<QLineEdit>(czesci_view, "Edit4")->setText("14");
    Search();
    // Both bounds are inclusive: 7.25, 12.5 and 14 are kept, while 3 and 45.5 fall outside and
    // N/A, with no price, is dropped.
    EXPECT_EQ(ListedCodes(), (std::vector<std::string>{"1100.070", "1100.071", "XAB-9"}));
}

TEST_F(PartsSearchTest, OrderHandsTheCodeToTheOrderWindow) {
    czesci_view->show();
    SelectRow(3); // N/A
    Click(czesci_view, "Button4");
    // The placeholder N/A is refused with CannotOrderPart, and dod_form stays hidden.
    EXPECT_EQ(BoxTexts(), std::vector<QString>{TLUM[text::CannotOrderPart]});
    EXPECT_FALSE(dod_form->isVisible());

    SelectRow(1);
    Click(czesci_view, "Button4");
    EXPECT_TRUE(dod_form->isVisible());
    EXPECT_EQ(Ctl<QLineEdit>(dod_form, "Edit3")->text(), "1100.071");
    // The one box is the earlier refusal; the accepted order adds none.
    EXPECT_EQ(BoxTexts().size(), 1u);
}

TEST_F(PartsSearchTest, TheCardButtonOpensTheCardOnTheSearchList) {
    czesci_view->show();
    Ctl<QLineEdit>(czesci_view, "Edit1")->setText("1100");
    Search();
    SelectRow(1);
    Click(czesci_view, "Button3");
    EXPECT_TRUE(czesc_e->isVisible());
    EXPECT_EQ(CardCode(), "1100.071");
    EXPECT_EQ(czesc_e->ListDescriptionText(), czesci_view->ListDescriptionText());
    const ListDescription list = ListDescription::decode(czesc_e->ListDescriptionText());
    EXPECT_EQ(list.kind(), ListDescription::Kind::PartsSearch);
    // The starts-with search stores the typed text with % appended, so 1100 becomes 1100%.
    EXPECT_EQ(list.search().codePattern, QStringLiteral("1100%"));
    // The card steps through exactly the search's rows.
    EXPECT_EQ(StepCodes(true, 2), (std::vector<std::string>{"1100.070", "1100.071"}));
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(PartsSearchTest, DoubleClickAndPlaceholderRowsOpenTheCardToo) {
    czesci_view->show();
    SelectRow(3); // N/A: the card opens without the part-code test
    const QRect cell = List()->visualRect(List()->model()->index(3, 1));
    // A left double-click on the N/A cell opens the card, and no refusal box appears.
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(czesc_e->isVisible());
    EXPECT_EQ(CardCode(), "N/A");
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(PartsSearchTest, OtherDevicesCallsTheDeviceWindowByName) {
    // The stand-in is the only window of that name, whatever the real device window can do.
    KvWindow* real = FindWindow("urzadzenia_form");
    ASSERT_NE(real, nullptr);
    // The real device window is renamed so that lookup by urzadzenia_form finds the
    // DeviceWindowStandIn object created next.
    real->setObjectName("urzadzenia_form_aside");
    DeviceWindowStandIn standIn;
    czesci_view->show();
    SelectRow(3); // N/A: handed on without the part-code test
    Click(czesci_view, "Button2");
    SelectRow(0);
    Click(czesci_view, "Button2");
    // Both codes arrive in press order, N/A included, and the call by name shows the window.
    EXPECT_EQ(standIn.codes, (QStringList{"N/A", "1100.070"}));
    EXPECT_TRUE(standIn.isVisible());
    EXPECT_TRUE(BoxTexts().empty());
    // The real window gets its name back so later lookups by name find it again.
    real->setObjectName("urzadzenia_form");
}

TEST_F(PartsSearchTest, AFailedSearchKeepsTheListButDescribesTheNewSearch) {
    czesci_view->show();
    // With the table renamed, the search query fails.
    folder.exec("alter table czesci rename to czesci_gone");
    Ctl<QLineEdit>(czesci_view, "Edit1")->setText("3");
    Search();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].kind, msg::Kind::ExceptionReport);
    // After the failure the old six rows stay listed, but the list description already holds the
    // new pattern 3%.
    EXPECT_EQ(ListedCodes().size(), 6u);
    EXPECT_EQ(ListDescription::decode(czesci_view->ListDescriptionText()).search().codePattern,
              QStringLiteral("3%"));
    folder.exec("alter table czesci_gone rename to czesci");
    // Once the table is restored, the same search runs and finds 3000.001.
    Search();
    EXPECT_EQ(ListedCodes(), std::vector<std::string>{"3000.001"});
}

TEST_F(PartsSearchTest, TheCardRunsTheSearchWithTheTypedTextWhole) {
    rows.Part("7000.001", "Seal \"A\"; size=5\nround", "1", 1);
    rows.Part("7000.002", "Seal A size 5", "1", 1);
    czesci_view->show();
    // The contains search on this text, with its quotes, semicolon and equals sign, matches only
    // 7000.001 and ignores case; 7000.002 lacks the quotes.
    Ctl<QLineEdit>(czesci_view, "Edit2")->setText("\"a\"; SIZE=");
    Ctl<QRadioButton>(czesci_view, "RadioButton4")->setChecked(true);
    Search();
    EXPECT_EQ(ListedCodes(), std::vector<std::string>{"7000.001"});
    Click(czesci_view, "Button3");
    EXPECT_EQ(CardCode(), "7000.001");
    // The card's list holds the one matching row, so both steps stay on 7000.001.
    EXPECT_EQ(StepCodes(true, 2), (std::vector<std::string>{"7000.001", "7000.001"}));
    // The description pattern keeps the typed text whole, wrapped in % on both sides for the
    // contains search.
    EXPECT_EQ(ListDescription::decode(czesc_e->ListDescriptionText()).search().descriptionPattern,
              QStringLiteral("%\"a\"; SIZE=%"));
}

TEST_F(PartsSearchTest, OtherDevicesOpensTheDeviceWindowOnTheDevicesThatUseThePart) {
    // A group row with id 1 is inserted before the device window is used; devices are added 8
    // first, yet 7 is listed first.
    folder.exec("insert into grupy (id_grupy, id_pot, description) values (1, 0, 'All')");
    rows.Device(8, "Fan heater FH-20");
    rows.Device(7, "Convector CH-2000");
    rows.Uses(7, 1); // 3000.001
    rows.Uses(8, 1);
    czesci_view->show();
    SelectRow(2);
    Click(czesci_view, "Button2");
    EXPECT_TRUE(urzadzenia_form->isVisible());
    auto* devices = Ctl<QTreeWidget>(urzadzenia_form, "ListView1");
    ASSERT_EQ(devices->topLevelItemCount(), 2);
    EXPECT_EQ(devices->topLevelItem(0)->text(0), "Convector CH-2000");
    EXPECT_EQ(devices->topLevelItem(1)->text(0), "Fan heater FH-20");
    EXPECT_TRUE(BoxTexts().empty());

    // A part that no device uses: the device window says so, closes, and is shown again.
    SelectRow(0);
    Click(czesci_view, "Button2");
    // For 1100.070, which no device uses, the device window reports DeviceNotFound and is visible
    // again afterwards.
    EXPECT_EQ(BoxTexts(), std::vector<QString>{TLUM[text::DeviceNotFound]});
    EXPECT_TRUE(urzadzenia_form->isVisible());
}

TEST_F(PartsSearchTest, EnterAndKeypadEnterPressTheFocusedButton) {
    czesci_view->show();
    auto* code = Ctl<QLineEdit>(czesci_view, "Edit1");
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}};
    for (const auto& k : keys) {
        code->setFocus();
        code->setText("1100");
        QTest::keyClick(code, Qt::Key_Return); // to the search button, no search yet
        ASSERT_EQ(ListedCodes().size(), 6u);
        // The second key, Return or keypad Enter, is sent to the focused search button and runs
        // the 1100 search.
        QTest::keyClick(czesci_view->focusWidget(), k.key, k.modifiers);
        EXPECT_EQ(ListedCodes(), (std::vector<std::string>{"1100.070", "1100.071"})) << k.key;
        // The code box is emptied and searched again, bringing all six rows back before the next
        // key is tried.
        code->clear();
        Search();
    }
    // The card button, by Enter.
    auto* card = Ctl<QPushButton>(czesci_view, "Button3");
    card->setFocus();
    QTest::keyClick(card, Qt::Key_Return);
    EXPECT_TRUE(czesc_e->isVisible());
}

TEST_F(PartsSearchTest, OnlyALeftDoubleClickOpensTheCard) {
    czesci_view->show();
    const QRect cell = List()->visualRect(List()->model()->index(1, 1));
    // A right double-click on a row leaves the card closed; only the left double-click that
    // follows opens it.
    QTest::mouseDClick(List()->viewport(), Qt::RightButton, {}, cell.center());
    EXPECT_FALSE(czesc_e->isVisible());
    QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(czesc_e->isVisible());
}

TEST_F(PartsSearchTest, DataShowsAsPlainTextInTheStatusBarAndTips) {
    rows.Part("!<b>1</b>", "Lid <s>old</s><P>", "1", 1); // "!" sorts first
    czesci_view->show();
    QLabel* status = Ctl<QLabel>(czesci_view, "StatusBar1Panel2");
    EXPECT_EQ(status->text(), "!<b>1</b>");
    // The status label uses plain-text format, so the code's tags are shown as characters rather
    // than rendered.
    EXPECT_EQ(status->textFormat(), Qt::PlainText);
    const QModelIndex description = List()->model()->index(0, 3);
    // The description's tooltip, passed through ShownText, must equal the raw description with its
    // tags left in place.
    EXPECT_EQ(ShownText(description.data(Qt::ToolTipRole).toString()), "Lid <s>old</s><P>");
}
