// The main window, the Info window, the update window, the print-choice dialog and the message boxes
// as they open: every control wide enough for its text in the build's language and inside its parent.
#include "app/main_form.h"
#include "app/nag_form.h"
#include "base/messages.h"
#include "base/parametry.h"
#include "contact_settings.h"
#include "gui_fixture.h"
#include "layout_check.h"
#include "report/wydruk_form.h"
#include "update/rir_form.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

class WindowLayoutTest : public GuiTest {
protected:
    void Open(const char* mainWindowButton) {
        nag_form->show();
        QTest::mouseClick(nag_form->findChild<QPushButton*>(QString::fromLatin1(mainWindowButton)),
                          Qt::LeftButton);
    }
    static void ExpectWholeTexts(const QWidget& window) {
        EXPECT_EQ(ControlsCutShort(window).join(u'\n').toStdString(), "")
            << window.objectName().toStdString();
    }
};

TEST_F(WindowLayoutTest, TheMainWindowShowsItsButtonsWhole) {
    nag_form->show();
    ExpectWholeTexts(*nag_form);
}

TEST_F(WindowLayoutTest, TheInfoWindowShowsItsTextsWhole) {
    demo::writeContactSettings(folder.path().toStdString()); // the sample installation's contact data
    Open("Button5");
    ASSERT_TRUE(main_form->isVisible());
    ExpectWholeTexts(*main_form);
}

TEST_F(WindowLayoutTest, TheUpdateWindowShowsItsTextsWhole) {
    Open("Button3");
    ASSERT_TRUE(rir_form->isVisible());
    ExpectWholeTexts(*rir_form);
}

TEST_F(WindowLayoutTest, ThePrintChoiceShowsItsTextsWhole) {
    QWidget owner;
    for (TWydrukForm* f : {TWydrukForm::CREATE(&owner, QStringLiteral("7"), QStringLiteral("CH-2000")),
                           TWydrukForm::CREATECZESCI(&owner, QStringLiteral("1"), QString())}) {
        f->ShowModal();
        ExpectWholeTexts(*f);
        f->hide();
    }
}

TEST_F(WindowLayoutTest, TheOpenOrderQuestionShowsItsTextsWhole) {
    auto box = msg::MakeBox({msg::Kind::OkCancel, TLUM[132], TLUM[131]});
    box->show();
    ExpectWholeTexts(*box);
}

} // namespace
