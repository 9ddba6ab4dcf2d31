// The print-choice dialog: the list it offers, the runs its print button starts, failures inside a
// run; and the preview window.
#include "base/message_texts.h"
#include "base/parametry.h"
#include "gui_fixture.h"
#include "report/report_dm.h"
#include "report/wydruk_form.h"
#include "report_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

using namespace reportfx;

namespace {

// The ticked lines of the parts list and of the part card as Lines() shows them.
QString PartsListLine() {
    return TLUM[text::DrawingPartsList] + "+";
}
QString CardLine() {
    return TLUM[text::PartCard] + "+";
}

// Fixture that sets up one device, numbered 7, with one part in use and two JPEG drawings. It
// classifies every preview the catcher receives into kinds and records the module behind it, so
// tests can check which reports a run produced, in what order, and how long their modules lived.
class WydrukTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        WriteTemplates(folder);
        AddProducer(folder, 1, "Thermotec GmbH");
        AddDevice(folder, 7, "Convection heater CH-2000");
        AddPart(folder, 1, "1100.070", "Heating element", 1);
        Use(folder, 1, 7, 1, "Heating element 750 W");
        // The two drawings differ in size, 200x100 and 300x150, so a test can tell from a
        // preview's picture size which file it carried.
        WriteJpeg(folder, "schemat/ch_1.jpg", 200, 100);
        WriteJpeg(folder, "schemat/ch_2.jpg", 300, 150);
        // Parent of every dialog a test opens. It is reset in TearDown before GuiTest::TearDown,
        // so the dialogs it owns are deleted before the base fixture's own teardown.
        owner = std::make_unique<QWidget>();
        // Each preview records which module produced it and which report it was.
        catcher.onPreview = [this](const PreparedReport& r) {
            // A QPointer turns null once its object is deleted, which is how
            // EveryRunHasItsOwnModuleFreedAtItsEnd checks that each module was freed after its
            // run.
            modules << QPointer<TReportDM>(ReportDM);
            // Told apart by the objects the catalogue fills: the list's device name, the card's
            // caption over the devices that use the part.
            if (!r.pages[0].ItemsNamed("NazwaUrzadzenia").empty())
                kinds << QStringLiteral("list");
            else if (!r.pages[0].ItemsNamed("Other").empty())
                kinds << QStringLiteral("card");
            else // a drawing: the file name under the template's line
                kinds << r.pages[0].ItemsNamed("Memo1")[0]->object.memo.last();
        };
    }
    void TearDown() override {
        owner.reset();
        GuiTest::TearDown();
    }

    // NAMESLIST is set before ShowModal because showing is what builds the list of lines, as
    // ShowingAgainRebuildsTheListWithEveryLineTicked shows.
    TWydrukForm* DevicePrint(const QStringList& drawings) {
        TWydrukForm* f = TWydrukForm::CREATE(owner.get(), "7", "Convection heater CH-2000");
        f->NAMESLIST = drawings;
        f->ShowModal();
        return f;
    }
    static QListWidget* List(TWydrukForm* f) { return f->findChild<QListWidget*>("CheckListBox1"); }
    // One entry per row: its text plus "+" when checked, "-" otherwise. For example, after
    // unticking row 1 of a one-drawing list the result is {PartsListLine(), "ch_1.jpg-"}.
    static QStringList Lines(TWydrukForm* f) {
        QStringList l;
        for (int i = 0; i < List(f)->count(); ++i)
            l << List(f)->item(i)->text() + (List(f)->item(i)->checkState() == Qt::Checked ? "+" : "-");
        return l;
    }
    static void Untick(TWydrukForm* f, int row) { List(f)->item(row)->setCheckState(Qt::Unchecked); }
    static void ClickPrint(TWydrukForm* f) {
        // A real mouse click goes through the button's clicked signal, just as a user's click
        // does.
        QTest::mouseClick(f->findChild<QPushButton*>("Button1"), Qt::LeftButton);
    }

    std::unique_ptr<QWidget> owner;
    ReportCatcher catcher;
    QList<QPointer<TReportDM>> modules;
    QStringList kinds;
};

} // namespace

// The ASSERT holds the precondition: the dialog keeps kDesignPosition only when its whole frame
// fits on the available screen, so a smaller screen stops the test here.
TEST_F(WydrukTest, TheDialogOpensAtItsOwnPlaceWhenThatIsOnTheScreen) {
    TWydrukForm* f = DevicePrint({});
    const QRect screen = f->screen()->availableGeometry();
    ASSERT_TRUE(screen.contains(QRect(TWydrukForm::kDesignPosition, f->frameGeometry().size())));
    EXPECT_EQ(f->pos(), TWydrukForm::kDesignPosition);
}

TEST_F(WydrukTest, ADeviceWithoutDrawingsOffersTheTickedPartsListOnly) {
    TWydrukForm* f = DevicePrint({});
    EXPECT_EQ(f->parentWidget(), owner.get());
    EXPECT_EQ(f->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(f->windowTitle(), TLUM[text::Printout]);
    EXPECT_EQ(f->findChild<QLabel*>("Label1")->text(), TLUM[text::PrintDetails]);
    EXPECT_EQ(f->findChild<QPushButton*>("Button1")->text(), TLUM[text::Print]);
    // The second button exists on the form but stays hidden in this dialog.
    EXPECT_FALSE(f->findChild<QPushButton*>("Button2")->isVisible());
    EXPECT_EQ(Lines(f), QStringList{PartsListLine()});
    // With only the parts list offered, one print gives exactly one list preview, and the dialog
    // stays open for further runs.
    ClickPrint(f);
    EXPECT_EQ(kinds, QStringList{"list"});
    EXPECT_TRUE(f->isVisible());
}

TEST_F(WydrukTest, TheUntickedPartsListIsLeftOutAndTheDrawingsFollowInListOrder) {
    TWydrukForm* f = DevicePrint({"ch_2.jpg", "ch_1.jpg"});
    EXPECT_EQ(Lines(f), (QStringList{PartsListLine(), "ch_2.jpg+", "ch_1.jpg+"}));
    // Row 0 is always the parts list; the drawings follow it in NAMESLIST order.
    Untick(f, 0);
    ClickPrint(f);
    EXPECT_EQ(kinds, (QStringList{"ch_2.jpg", "ch_1.jpg"}));
    ASSERT_EQ(catcher.previews.size(), 2u);
    // The first preview carries the 300x150 picture, i.e. ch_2.jpg, confirming that order follows
    // the list and not the file names.
    EXPECT_EQ(catcher.previews[0].pages[0].ItemsNamed("Picture1")[0]->object.picture.size(), QSize(300, 150));
}

TEST_F(WydrukTest, ANameOfferedTwiceIsPrintedTwice) {
    // Duplicate names are neither merged nor dropped; each one becomes its own line and its own
    // preview.
    TWydrukForm* f = DevicePrint({"ch_1.jpg", "ch_1.jpg"});
    EXPECT_EQ(Lines(f), (QStringList{PartsListLine(), "ch_1.jpg+", "ch_1.jpg+"}));
    ClickPrint(f);
    EXPECT_EQ(kinds, (QStringList{"list", "ch_1.jpg", "ch_1.jpg"}));
}

TEST_F(WydrukTest, ThePartCardIsPrintedEvenWhenItsLineIsUnticked) {
    // A part's card is built from the part id and a photo path; the photo file here does not
    // exist.
    TWydrukForm* f = TWydrukForm::CREATECZESCI(owner.get(), "1", FolderFile(folder, "cphoto/none.jpg"));
    f->ShowModal();
    EXPECT_EQ(Lines(f), QStringList{CardLine()});
    Untick(f, 0);
    ClickPrint(f);
    EXPECT_EQ(kinds, QStringList{"card"});
}

TEST_F(WydrukTest, EveryRunHasItsOwnModuleFreedAtItsEnd) {
    TWydrukForm* f = DevicePrint({"ch_1.jpg"});
    ClickPrint(f);
    ClickPrint(f);
    // Two runs of list plus one drawing give four previews and so four recorded module pointers.
    ASSERT_EQ(modules.size(), 4);
    EXPECT_EQ(kinds, (QStringList{"list", "ch_1.jpg", "list", "ch_1.jpg"}));
    for (const auto& m : modules)
        EXPECT_TRUE(m.isNull()); // freed when its run ended
    // The global ReportDM is cleared as well, not only the module object deleted.
    EXPECT_EQ(ReportDM, nullptr);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(WydrukTest, ShowingAgainRebuildsTheListWithEveryLineTicked) {
    TWydrukForm* f = DevicePrint({"ch_1.jpg"});
    // Untick both rows so the test can show they come back ticked.
    Untick(f, 0);
    Untick(f, 1);
    f->close();
    EXPECT_FALSE(f->isVisible());
    f->NAMESLIST << "ch_2.jpg";
    f->ShowModal();
    // The rebuilt list drops the earlier unticks and picks up the name appended while the dialog
    // was closed.
    EXPECT_EQ(Lines(f), (QStringList{PartsListLine(), "ch_1.jpg+", "ch_2.jpg+"}));
}

TEST_F(WydrukTest, AFailureEndsTheRunInTheExceptionReportAndTheDialogStaysUsable) {
    // The middle name has no file, so the run fails partway after the list and the first drawing.
    TWydrukForm* f = DevicePrint({"ch_1.jpg", "missing.jpg", "ch_2.jpg"});
    ClickPrint(f);
    EXPECT_EQ(kinds, (QStringList{"list", "ch_1.jpg"})); // the drawings after the failing one are skipped
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].kind, msg::Kind::ExceptionReport);
    EXPECT_TRUE(Boxes()[0].text.contains("missing.jpg")) << Boxes()[0].text.toStdString();
    EXPECT_EQ(ReportDM, nullptr);
    EXPECT_TRUE(f->isVisible());

    // A missing template is named; no blank preview.
    ClearBoxes();
    QFile::remove(FolderFile(folder, "reps/SchematTab.lrf"));
    kinds.clear();
    // Row 2 is missing.jpg, so this run uses only existing drawings and the failure comes from the
    // removed template alone.
    Untick(f, 2);
    ClickPrint(f);
    // No preview at all appears, not even the parts list, and the single box names the template
    // file.
    EXPECT_TRUE(kinds.isEmpty());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(Boxes()[0].text.contains("SchematTab.lrf"));
    EXPECT_TRUE(f->isVisible());
}

TEST_F(WydrukTest, NothingTickedCreatesAModuleAndShowsNothing) {
    TWydrukForm* f = DevicePrint({"ch_1.jpg"});
    Untick(f, 0);
    Untick(f, 1);
    // With every line unticked, nothing is previewed and no message box appears.
    ClickPrint(f);
    EXPECT_TRUE(catcher.previews.empty());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(WydrukTest, ThePreviewOffersZoomPrintAndCloseOnly) {
    ReportData none;
    const PreparedReport r =
        PrepareReport(LoadReportTemplate(FolderFile(folder, "reps/SchematPicture.lrf")), none);
    TReportPreview preview(r);
    preview.show();
    QStringList buttons;
    for (QPushButton* b : preview.findChildren<QPushButton*>())
        buttons << b->objectName();
    // Sorted so the comparison does not depend on the order in which the children were created.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"CloseButton", "PrintButton"}));
    QComboBox* zoom = preview.findChild<QComboBox*>("ZoomBox");
    ASSERT_TRUE(zoom);
    QWidget* area = preview.findChild<QWidget*>("PagesArea");
    ASSERT_TRUE(area);
    preview.SetZoom(1.0);
    const QSize real = preview.findChild<QScrollArea*>("PagesArea")->widget()->sizeHint();
    preview.SetZoom(2.0);
    const QSize twice = preview.findChild<QScrollArea*>("PagesArea")->widget()->sizeHint();
    // A looser bound than an exact doubling: for a page 600 pixels wide at 1.0, the width at 2.0
    // must exceed 600 * 3 / 2 = 900.
    EXPECT_GT(twice.width(), real.width() * 3 / 2);
    EXPECT_EQ(zoom->currentText(), "200%");
    // Its own texts in the build's language.
    EXPECT_EQ(preview.windowTitle(), texts::PreviewTitle());
    EXPECT_EQ(preview.findChild<QPushButton*>("PrintButton")->text(), texts::PreviewPrint());
    EXPECT_EQ(preview.findChild<QPushButton*>("CloseButton")->text(), texts::PreviewClose());
    EXPECT_EQ(preview.findChild<QLabel*>("PageLabel")->text(), texts::PageCount(1));
    EXPECT_EQ(zoom->itemText(0), texts::ZoomWholePage());
    EXPECT_EQ(zoom->itemText(1), texts::ZoomPageWidth());
    QTest::mouseClick(preview.findChild<QPushButton*>("CloseButton"), Qt::LeftButton);
    EXPECT_FALSE(preview.isVisible());
}
