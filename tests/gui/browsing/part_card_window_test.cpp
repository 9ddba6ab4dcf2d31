// The part card: a part with its devices and photo, stepping through the caller's list, the notes,
// the order button, and the card reached by name from the exploded view's list.
#include "parts_fixture.h"

#include "base/kvwindow.h"
#include "base/parametry.h"
#include "base/window_calls.h"
#include "browsing/list_description.h"
#include "orders/dod_form.h"
#include "report/wydruk_form.h"

#include <QAccessible>
#include <QListWidget>
#include <QTextCursor>

// Every card test starts from the PartsTest catalogue plus producer 1 and devices 7, 8 and 9, so
// later rows.Uses and rows.Position calls can name those ids without adding devices first.
class PartCardTest : public PartsTest {
protected:
    void SetUp() override {
        // The base SetUp runs first because it creates the cphoto and graf folders and the
        // no-photo picture that several card tests expect the card to fall back to.
        PartsTest::SetUp();
        rows.Producer(1, "Thermotec GmbH");
        rows.Device(7, "Convector CH-2000");
        rows.Device(8, "Fan heater FH-20");
        rows.Device(9, "Radiator R-7");
    }

    // Opens the card as a caller's handler does: the part code, then the caller's list.
    void Open(const QString& code, const ListDescription& list) {
        // The list is handed over as its encoded text, the same form the card later reports
        // through ListDescriptionText, and the call runs inside RunHandler the way a caller's
        // handler would run it.
        RunHandler([&] { calls::OpenPartCard(code, list.encode()); });
    }
    void OpenFromDevice(const QString& code, int device) {
        // The device id is passed as its decimal text, so device 7 becomes the string "7" in the
        // list description.
        Open(code, ListDescription::deviceParts(QString::number(device)));
    }
    // The default pattern % matches every code, so the card's list holds the whole catalogue and
    // stepping can reach every part.
    void OpenFromSearch(const QString& code, const QString& codePattern = QStringLiteral("%")) {
        PartsSearchConditions c;
        c.codePattern = codePattern;
        Open(code, ListDescription::partsSearch(c));
    }
    // Only the code, photo name and notes vary between the parts this makes; the description is
    // always "Part " plus the code and the price always 12.5, and the returned value is the row id
    // from rows.Part.
    int PartWithPhoto(const std::string& code, const std::string& photo, const std::string& notes = "") {
        CatalogueRows::PartRow p;
        p.code = code;
        p.description = "Part " + code;
        p.price = "12.5";
        p.photo = photo;
        p.notes = notes;
        return rows.Part(p);
    }
};

TEST_F(PartCardTest, ShowsThePartItsDevicesAndItsPhoto) {
    CatalogueRows::PartRow p;
    p.code = "1100.070";
    p.description = "Heating element 1500 W";
    p.price = "12.5";
    p.techData = "1500 W, 230 V";
    p.remarks = "Handle with care";
    p.photo = "1100.070.jpg";
    // Notes are stored with CR line ends and a trailing CR; the card is expected to show them as
    // two lines, first and second, with the final CR gone.
    p.notes = "first\rsecond\r";
    const int id = rows.Part(p);
    WritePicture(PhotoFile("1100.070.jpg"), Qt::red);
    // Device 9 is linked before device 7, and the expected device list puts Radiator R-7 before
    // Convector CH-2000, which is neither name order nor ascending id order.
    rows.Uses(9, id);
    rows.Uses(7, id);
    // The position row places the part in device 7, so the device list the card is opened with
    // contains it.
    rows.Position(7, id, "3", 3);

    OpenFromDevice("1100.070", 7);
    EXPECT_TRUE(czesc_e->isVisible());
    EXPECT_EQ(czesc_e->windowTitle(), TLUM[text::PartCard]);
    EXPECT_EQ(CardField("DBEdit1"), "Heating element 1500 W");
    EXPECT_EQ(CardField("DBEdit2"), "1100.070");
    EXPECT_EQ(CardField("DBEdit3"), "12.5");
    EXPECT_EQ(CardField("DBEdit4"), "1500 W, 230 V");
    EXPECT_EQ(CardField("DBEdit7"), "Handle with care");
    EXPECT_EQ(CardField("DBEdit6"), "Thermotec GmbH");
    EXPECT_EQ(CardField("DBEdit5"), "1100.070.jpg");
    // The photo name is held in a field that stays hidden inside the card even while its text is
    // checked.
    EXPECT_FALSE(Ctl<QLineEdit>(czesc_e, "DBEdit5")->isVisibleTo(czesc_e));
    EXPECT_EQ(czesc_e->RirIdCzesci(), QString::number(id));
    EXPECT_EQ(CardDevices(), (QStringList{"Radiator R-7", "Convector CH-2000"}));
    EXPECT_EQ(Notes()->toPlainText(), "first\nsecond");
    EXPECT_EQ(czesc_e->ShownPicture(), PhotoFile("1100.070.jpg"));
    const QPixmap shown = Ctl<QLabel>(czesc_e, "Image1")->pixmap();
    // Scaling by five gives 80 × 5 = 400 and 60 × 5 = 300, so one factor on both sides yields the
    // expected 400 × 300 size.
    EXPECT_EQ(shown.size(), QSize(400, 300)); // 80 x 60 scaled up, the aspect ratio kept
    EXPECT_EQ(czesc_e->focusWidget(), Ctl<QLineEdit>(czesc_e, "DBEdit2"));
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(PartCardTest, MissingPhotoShowsTheNoPhotoPictureButPrintKeepsThePartsPath) {
    // Part 1 names a photo file that is never written, and part 2 names no photo at all; both are
    // expected to show the no-photo picture.
    PartWithPhoto("1", "missing.jpg");
    PartWithPhoto("2", "");
    OpenFromSearch("1");
    EXPECT_EQ(czesc_e->ShownPicture(), NoPhotoFile());
    // Although the picture shown is the fallback, PartPhotoFile still gives the path built from
    // the part's own photo name.
    EXPECT_EQ(czesc_e->PartPhotoFile(), PhotoFile("missing.jpg"));
    // Button4 steps forward in the search list, from part 1 to part 2.
    Click(czesc_e, "Button4");
    EXPECT_EQ(CardCode(), "2");
    EXPECT_EQ(czesc_e->ShownPicture(), NoPhotoFile());
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(PartCardTest, AnUnreadablePictureIsReported) {
    // The file exists but holds plain text, so it is present yet cannot be read as a picture;
    // exactly one exception report naming the file is expected.
    PartWithPhoto("1", "broken.jpg");
    QFile f(PhotoFile("broken.jpg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    OpenFromSearch("1");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].kind, msg::Kind::ExceptionReport);
    EXPECT_TRUE(Boxes()[0].text.contains("broken.jpg"));
    EXPECT_EQ(CardCode(), "1"); // the steps before the picture have taken effect
}

TEST_F(PartCardTest, PlaceholderPartShowsNoDevicesAndCannotBeOrdered) {
    // N/A is treated as a placeholder: even with device 7 linked, the card lists no devices for
    // it, and the order button answers with the CannotOrderPart text instead of opening dod_form.
    const int id = rows.Part("N/A", "Housing frame");
    rows.Uses(7, id);
    OpenFromDevice("N/A", 7);
    EXPECT_EQ(CardCode(), "N/A");
    EXPECT_TRUE(CardDevices().isEmpty());
    Click(czesc_e, "Button2");
    EXPECT_EQ(BoxTexts(), std::vector<QString>{TLUM[text::CannotOrderPart]});
    EXPECT_FALSE(dod_form->isVisible());
}

TEST_F(PartCardTest, OrderHandsTheShownCodeToTheOrderWindow) {
    rows.Part("1100.070", "Heating element", "12.5");
    OpenFromSearch("1100.070");
    Click(czesc_e, "Button2");
    EXPECT_TRUE(dod_form->isVisible());
    EXPECT_EQ(Ctl<QLineEdit>(dod_form, "Edit3")->text(), "1100.070");
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(PartCardTest, ACodeWithoutAPartRowShowsAnEmptyCard) {
    // Producer id 99 has no producer row, and the card is then expected to show no part: RirCode
    // keeps the requested code while RirIdCzesci and every listed field stay empty.
    const int id = rows.Part("5000.001", "Part whose producer row is missing", "3", 99);
    rows.Uses(7, id);
    PartWithPhoto("1", "");
    OpenFromSearch("5000.001");
    EXPECT_TRUE(czesc_e->isVisible());
    EXPECT_EQ(czesc_e->RirCode(), "5000.001");
    EXPECT_TRUE(czesc_e->RirIdCzesci().isEmpty());
    for (const char* field : {"DBEdit1", "DBEdit2", "DBEdit3", "DBEdit4", "DBEdit6", "DBEdit7"})
        EXPECT_EQ(CardField(field), "") << field;
    EXPECT_TRUE(CardDevices().isEmpty());
    EXPECT_EQ(czesc_e->ShownPicture(), NoPhotoFile());
    // Print and order stay usable on the empty card; print still opens its dialog and the order
    // passes an empty code.
    Click(czesc_e, "Button5"); // print acts on the empty part
    // The print dialogs are application modal, as another test checks, so they are closed before
    // the order button is clicked.
    for (QWidget* dialog : czesc_e->findChildren<TWydrukForm*>())
        dialog->close();
    Click(czesc_e, "Button2"); // the order window receives the empty code
    EXPECT_TRUE(dod_form->isVisible());
    EXPECT_EQ(dod_form->RIR_CODE, "");
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(PartCardTest, StepsThroughTheSearchListOverPlaceholdersWithWrapAround) {
    for (const char* code : {"A1", "N/A", "B2", "S/R", "C3", "N/A"})
        rows.Part(code);
    OpenFromSearch("B2"); // list by code: A1 B2 C3 N/A N/A S/R
    // Forward from B2: C3 comes next, then both N/A rows and S/R are passed over and the step
    // wraps to A1, followed by B2 and C3.
    EXPECT_EQ(StepCodes(true, 4), (std::vector<std::string>{"C3", "A1", "B2", "C3"}));
    // Backward from C3, where the forward steps ended: B2, then A1, then a wrap past S/R and both
    // N/A rows back to C3, then B2.
    EXPECT_EQ(StepCodes(false, 4), (std::vector<std::string>{"B2", "A1", "C3", "B2"}));
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(PartCardTest, StepsThroughTheDeviceListOncePerPosition) {
    const int knob = rows.Part("1400.001", "Knob");
    const int screw = rows.Part("2400.001", "Screw");
    const int fan = rows.Part("3000.001", "Fan");
    const int frame = rows.Part("N/A", "Frame");
    // Screw is given two positions in device 7, and device 8's position for the knob does not
    // belong to device 7's list.
    rows.Position(7, screw, "10", 10);
    rows.Position(7, knob, "9", 9);
    rows.Position(7, screw, "2", 2);
    rows.Position(7, frame, "3", 3);
    rows.Position(7, fan, "1", 1);
    rows.Position(8, knob, "1", 1);
    // The list by position: 1 fan, 2 screw, 3 N/A, 9 knob, 10 screw; the card starts on the first screw.
    OpenFromDevice("2400.001", 7);
    // Forward from position 2: the N/A row at 3 is skipped, giving 9 knob and 10 screw, then a
    // wrap to 1 fan, 2 screw and 9 knob again.
    EXPECT_EQ(StepCodes(true, 5),
              (std::vector<std::string>{"1400.001", "2400.001", "3000.001", "2400.001", "1400.001"}));
    // Backward from the knob at 9: the N/A row at 3 is skipped, giving 2 screw and then 1 fan.
    EXPECT_EQ(StepCodes(false, 2), (std::vector<std::string>{"2400.001", "3000.001"}));
}

TEST_F(PartCardTest, OnlyOrderableRowIsLoadedAgainAndNoOrderableRowKeepsThePart) {
    PartWithPhoto("N/A", "", "");
    PartWithPhoto("B2", "", "stored\r");
    PartWithPhoto("S/R", "", "");
    OpenFromSearch("B2");
    // Edit mode lets the test put unsaved text into the notes, which the following step then
    // discards.
    Click(czesc_e, "Button6");
    Notes()->setPlainText("typed, not saved");
    // B2 is the only row that is not a placeholder, so a step in either direction comes back to
    // B2, and the card reloads its stored notes over the typed text.
    EXPECT_EQ(StepCodes(true, 1), std::vector<std::string>{"B2"});
    EXPECT_EQ(Notes()->toPlainText(), "stored"); // loaded again
    EXPECT_EQ(StepCodes(false, 1), std::vector<std::string>{"B2"});

    // The pattern %/% matches only codes that contain a slash, so the list holds just N/A and S/R.
    OpenFromSearch("N/A", QStringLiteral("%/%")); // only placeholders
    EXPECT_EQ(CardCode(), "N/A");
    // With no orderable row in the list, stepping leaves the card on the part it already shows.
    EXPECT_EQ(StepCodes(true, 2), (std::vector<std::string>{"N/A", "N/A"}));
    EXPECT_EQ(StepCodes(false, 1), std::vector<std::string>{"N/A"});
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(PartCardTest, ListCursorStartsOnTheExactCodeElseOnTheFirstRow) {
    for (const char* code : {"a1", "A1", "B2", "C3"})
        rows.Part(code);
    OpenFromSearch("a1"); // by code: A1 B2 C3 a1
    // Both a1 and A1 exist, and by code a1 sorts last; the cursor starts on the exact code a1, so
    // one step forward wraps to A1 rather than moving on to B2.
    EXPECT_EQ(StepCodes(true, 1), std::vector<std::string>{"A1"});
    OpenFromSearch("zz"); // not in the list: the cursor on the first row
    // zz is not in the list, so the cursor starts on A1, the first row, and one step forward gives
    // B2.
    EXPECT_EQ(StepCodes(true, 1), std::vector<std::string>{"B2"});
}

TEST_F(PartCardTest, NotesAreSavedWithCarriageReturnsToCodesEqualApartFromCase) {
    PartWithPhoto("ab_1", "");
    PartWithPhoto("AB_1", "");
    PartWithPhoto("abx1", "");
    OpenFromSearch("ab_1");
    auto* edit = Ctl<QPushButton>(czesc_e, "Button6");
    auto* save = Ctl<QPushButton>(czesc_e, "Button7");
    auto* cancel = Ctl<QPushButton>(czesc_e, "Button8");
    // Edit state 0 is viewing: the notes are read-only, Edit is enabled, and Save and Cancel are
    // disabled.
    EXPECT_EQ(czesc_e->editState(), 0);
    EXPECT_TRUE(Notes()->isReadOnly());
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_FALSE(save->isEnabled() || cancel->isEnabled());

    Click(czesc_e, "Button6");
    // Edit state 2 is editing: the notes accept input and the buttons swap, so Edit is disabled
    // while Save and Cancel are enabled.
    EXPECT_EQ(czesc_e->editState(), 2);
    EXPECT_FALSE(Notes()->isReadOnly());
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_TRUE(save->isEnabled() && cancel->isEnabled());
    Notes()->setFocus();
    QTest::keyClicks(Notes(), "line one");
    QTest::keyClick(Notes(), Qt::Key_Return);
    QTest::keyClicks(Notes(), "line two");
    Click(czesc_e, "Button7");

    EXPECT_EQ(czesc_e->editState(), 0);
    EXPECT_EQ(Notes()->toPlainText(), "line one\nline two");
    // Both ab_1 and AB_1 receive the saved notes while abx1 stays null and shows as -, so the save
    // matches codes regardless of case but takes the underscore literally; every line, the last
    // one too, ends with CR.
    EXPECT_EQ(folder.scalar("select group_concat(code || '=' || ifnull(notes, '-'), '|') from czesci"),
              "ab_1=line one\rline two\r|AB_1=line one\rline two\r|abx1=-");
}

TEST_F(PartCardTest, CancelKeepsTheTypedTextOnScreenButStoresNothing) {
    PartWithPhoto("1", "", "stored\r");
    OpenFromSearch("1");
    Click(czesc_e, "Button6");
    Notes()->setPlainText("typed");
    // Cancel leaves the edit state without writing anything, yet the typed text stays in the
    // field.
    Click(czesc_e, "Button8");
    EXPECT_EQ(czesc_e->editState(), 0);
    EXPECT_EQ(Notes()->toPlainText(), "typed");
    EXPECT_EQ(folder.scalar("select notes from czesci"), "stored\r");
    // Opening the card again reads the notes back from the row, replacing the text left on screen.
    OpenFromSearch("1");
    EXPECT_EQ(Notes()->toPlainText(), "stored");
}

TEST_F(PartCardTest, NotesTakeAtMost160Characters) {
    // The 160-character limit applies to typing only; the 200 stored characters are all shown.
    const std::string stored(200, 's'); // stored notes keep their length
    PartWithPhoto("1", "", stored);
    OpenFromSearch("1");
    EXPECT_EQ(Notes()->toPlainText().size(), 200);
    PartWithPhoto("2", "");
    OpenFromSearch("2");
    Click(czesc_e, "Button6");
    Notes()->setFocus();
    QTest::keyClicks(Notes(), QString(170, QLatin1Char('x')));
    // Of the 170 characters typed, the first 160 are kept.
    EXPECT_EQ(Notes()->toPlainText(), QString(160, QLatin1Char('x')));
    Notes()->moveCursor(QTextCursor::Start);
    // With the field full, typing at the start adds nothing either, so the limit refuses new
    // characters rather than pushing others off the end.
    QTest::keyClicks(Notes(), "abc");
    EXPECT_EQ(Notes()->toPlainText(), QString(160, QLatin1Char('x')));
}

TEST_F(PartCardTest, EditStateStaysWhenANewPartArrivesAndShowingStartsInView) {
    PartWithPhoto("1", "", "one\r");
    PartWithPhoto("2", "", "two\r");
    OpenFromSearch("1");
    Click(czesc_e, "Button6");
    Notes()->setPlainText("typed");
    // The card stays in edit state 2 while part 2 arrives, but its notes field still shows part
    // 2's stored notes.
    OpenFromSearch("2"); // the card is visible: no show handler
    EXPECT_EQ(czesc_e->editState(), 2);
    EXPECT_FALSE(Notes()->isReadOnly());
    EXPECT_EQ(Notes()->toPlainText(), "two");

    Click(czesc_e, "Button1");
    EXPECT_FALSE(czesc_e->isVisible());
    OpenFromSearch("1");
    // Button1 hides the card, and the next opening starts again in state 0.
    EXPECT_EQ(czesc_e->editState(), 0);

    // editState is a writable Qt property; writing 2 through setProperty enables Save, the same as
    // pressing Edit does.
    czesc_e->setProperty("editState", 2);
    EXPECT_EQ(czesc_e->editState(), 2);
    EXPECT_TRUE(Ctl<QPushButton>(czesc_e, "Button7")->isEnabled());
}

TEST_F(PartCardTest, CaptionsComeFromTheTextTable) {
    PartWithPhoto("1", "");
    OpenFromSearch("1");
    // Each button's object name is paired with the text slot its caption is expected to come from
    // in TLUM.
    const std::pair<const char*, text::Slot> buttons[] = {
        {"Button3", text::PreviousPart}, {"Button4", text::NextPart},  {"Button2", text::OrderPart},
        {"Button1", text::CancelWindow}, {"Button5", text::Printout},  {"Button6", text::Edit},
        {"Button7", text::Save},         {"Button8", text::CancelEdit}};
    for (auto [name, slot] : buttons)
        EXPECT_EQ(Ctl<QPushButton>(czesc_e, name)->text(), TLUM[slot]) << name;
    EXPECT_EQ(Ctl<QLabel>(czesc_e, "Label10")->text(), TLUM[text::PartCard]);
    EXPECT_EQ(Ctl<QLabel>(czesc_e, "Label8")->text(), TLUM[text::OtherDevicesWithThisPart]);
}

TEST_F(PartCardTest, PrintOpensANewPrintChoiceDialogForThePartAtEveryPress) {
    PartWithPhoto("1", "missing.jpg");
    OpenFromSearch("1");
    Click(czesc_e, "Button5");
    // findChildren counts every print dialog created under the card, closed ones included, so a
    // second press raises the count to 2 instead of reusing the first dialog.
    QList<TWydrukForm*> dialogs = czesc_e->findChildren<TWydrukForm*>();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(dialogs[0]->isVisible());
    EXPECT_EQ(dialogs[0]->windowModality(), Qt::ApplicationModal);
    auto* offered = Ctl<QListWidget>(dialogs[0], "CheckListBox1");
    // The photo file is missing, yet the dialog still opens with its single entry.
    ASSERT_EQ(offered->count(), 1); // the part card alone
    dialogs[0]->close();

    // A code without a part row: the dialog opens for the empty part all the same.
    OpenFromSearch("no such code");
    Click(czesc_e, "Button5");
    dialogs = czesc_e->findChildren<TWydrukForm*>();
    ASSERT_EQ(dialogs.size(), 2);
    EXPECT_TRUE(dialogs[1]->isVisible());
    dialogs[1]->close();
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(PartCardTest, EditIsNotOfferedWhenNoPartIsShown) {
    const int id = rows.Part("5000.001", "Part whose producer row is missing", "3", 99);
    // Notes are written directly onto the part whose producer row is missing, so the test can show
    // later that nothing overwrites them.
    folder.exec("update czesci set notes = ? where id_czesci = ?",
                {SqlValue::text("kept\r"), SqlValue::integer(id)});
    PartWithPhoto("1", "");
    OpenFromSearch("5000.001");
    EXPECT_FALSE(Ctl<QPushButton>(czesc_e, "Button6")->isEnabled());
    // A card in the edit state that receives a code without a part row leaves the edit state.
    OpenFromSearch("1");
    Click(czesc_e, "Button6");
    ASSERT_EQ(czesc_e->editState(), 2);
    OpenFromSearch("5000.001");
    // A code with no part row drops the card out of the edit state, and because nothing is saved
    // the row keeps "kept\r".
    EXPECT_EQ(czesc_e->editState(), 0);
    EXPECT_FALSE(Ctl<QPushButton>(czesc_e, "Button6")->isEnabled());
    EXPECT_FALSE(Ctl<QPushButton>(czesc_e, "Button7")->isEnabled());
    EXPECT_EQ(folder.scalar("select notes from czesci where code = '5000.001'"), "kept\r");
    // A part shown again: Edit is offered.
    OpenFromSearch("1");
    EXPECT_TRUE(Ctl<QPushButton>(czesc_e, "Button6")->isEnabled());
}

TEST_F(PartCardTest, UneditedNotesAreStoredBackExactlyAndEditedLinesKeepTheirCharacters) {
    // The stored notes contain a no-break space, a line separator and one CRLF next to a bare CR,
    // with no trailing CR.
    const std::string stored = "a\u00a0b\u2028c\r\nd\re";
    PartWithPhoto("1", "", stored);
    OpenFromSearch("1");
    Click(czesc_e, "Button6");
    // Edit followed by Save with no typing must write the stored text back unchanged, with the
    // CRLF intact and no CR added at the end.
    Click(czesc_e, "Button7");
    EXPECT_EQ(folder.scalar("select notes from czesci where code = '1'"), stored);

    // An edit at the end: the no-break space and the line separator stay, line breaks become CR.
    Click(czesc_e, "Button6");
    Notes()->setFocus();
    Notes()->moveCursor(QTextCursor::End);
    QTest::keyClicks(Notes(), "!");
    Click(czesc_e, "Button7");
    // After an edit, c\r\nd collapses to c\rd, and the saved text gains a final CR after the typed
    // !.
    EXPECT_EQ(folder.scalar("select notes from czesci where code = '1'"), "a\u00a0b\u2028c\rd\re!\r");
    // Saving again without an edit stores what was saved.
    Click(czesc_e, "Button6");
    Click(czesc_e, "Button7");
    EXPECT_EQ(folder.scalar("select notes from czesci where code = '1'"), "a\u00a0b\u2028c\rd\re!\r");
}

TEST_F(PartCardTest, EachDataFieldIsNamedByItsLabel) {
    PartWithPhoto("1", "");
    OpenFromSearch("1");
    const char* fields[] = {"DBEdit1", "DBEdit2", "DBEdit3", "DBEdit4", "DBEdit7", "DBEdit6", "ListView1"};
    QStringList names;
    for (const char* field : fields) {
        QWidget* w = Ctl<QWidget>(czesc_e, field);
        // Each field must expose an accessibility interface whose name equals the text of the
        // label that has the field as its buddy.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(accessible, nullptr) << field;
        const QString name = accessible->text(QAccessible::Name);
        // The label whose buddy the field is names it.
        QString label;
        for (QLabel* l : czesc_e->findChildren<QLabel*>())
            if (l->buddy() == w)
                label = l->text();
        EXPECT_FALSE(label.isEmpty()) << field;
        EXPECT_EQ(name, label) << field;
        names << name;
    }
    names.removeDuplicates();
    // Seven distinct names remain after duplicates are removed, so no two fields share a name.
    EXPECT_EQ(names.size(), 7);
}

TEST_F(PartCardTest, APhotoNameThatLeavesThePhotoFolderShowsNoPhoto) {
    // The picture really exists, one folder above cphoto, so ../outside.jpg would reach it if the
    // name were followed as given.
    WritePicture(folder.path() + "outside.jpg", Qt::red);
    PartWithPhoto("1", "../outside.jpg");
    OpenFromSearch("1");
    EXPECT_EQ(czesc_e->ShownPicture(), NoPhotoFile());
    // The card shows the no-photo picture, and PartPhotoFile does not point at the outside file.
    EXPECT_FALSE(czesc_e->PartPhotoFile().contains("outside"));
}
