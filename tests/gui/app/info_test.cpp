// The Info window: contact data from the installation's settings, the e-mail link and its hover.
#include "gui_fixture.h"

#include "app/main_form.h"
#include "app/nag_form.h"
#include "base/message_texts.h"
#include "base/parametry.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Settings written as info.ini: an [Info] section with heading, logo file and e-mail, plus three
// office sections whose Line keys become the lines of the memos. Office2 has a fifth line, and the
// heading and one street contain non-ASCII letters, so both the line count and the encoding get
// checked.
const char* const kFullSettings = R"ini(; contact data
[Info]
Heading="Ogrzewanie Kraków"
Logo=logo.png
SparePartsEmail=parts@heater-maker.example

[Office1]
Line1="Head office"
Line2="1 Boiler Road, Suite 4"
Line3=Flametown
Line4=FT1 2AB

[Office2]
Line1=Service
Line2=Unit 9
Line3=Coldwater
Line4=CW3 4CD
Line5=tel. 000

[Office3]
Line1=Sales
Line2=Ofenstraße 1
Line3=Musterbach
Line4=Germany
)ini";

} // namespace

class InfoTest : public GuiTest {
protected:
    void TearDown() override {
        // Removes the recording opener set by RecordUrls before the base teardown, so the lambda
        // that captures this fixture is not left installed after the fixture is gone.
        Tmain_form::SetUrlOpener(nullptr);
        GuiTest::TearDown();
    }
    // Writes the settings file and creates the windows again, as at the next start.
    void Install(const char* ini) {
        // A null ini writes nothing, so any file already in the folder stays; the missing-settings
        // test removes it first.
        if (ini) {
            QFile f(folder.path() + QStringLiteral("info.ini"));
            // Truncate keeps a shorter content from leaving the tail of an earlier file; a failed
            // ASSERT here returns only from this helper.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(ini);
        }
        // The windows are rebuilt so they read the file as it is now.
        DestroyWindows();
        CreateWindows();
    }
    void RecordUrls() {
        // URLs are recorded instead of opened; returning true reports the open as successful.
        Tmain_form::SetUrlOpener([this](const QUrl& url) {
            urls << url;
            return true;
        });
    }
    // Searches all descendants of main_form by object name and returns null if none matches.
    template <class T> T* child(const char* name) {
        return main_form->findChild<T*>(QString::fromLatin1(name));
    }
    QString memo(const char* name) { return child<QPlainTextEdit>(name)->toPlainText(); }
    // Shows the window the way the user does: "Info" on the main window.
    void OpenInfo() {
        nag_form->show();
        // Button5 on the nag window is the way into Info; the ASSERT stops only this helper on
        // failure.
        QTest::mouseClick(nag_form->findChild<QPushButton*>("Button5"), Qt::LeftButton);
        ASSERT_TRUE(main_form->isVisible());
    }

    // URLs in click order, filled only after RecordUrls.
    QList<QUrl> urls;
};

TEST_F(InfoTest, ShowsTheContactDataOfTheInstallation) {
    // A 178×37 image, so the pixmap size check proves the file named by Logo= was loaded at its
    // own size.
    QImage logo(178, 37, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(folder.path() + QStringLiteral("logo.png")));
    Install(kFullSettings);
    OpenInfo();
    EXPECT_EQ(child<QLabel>("Label1")->text(), QStringLiteral("Ogrzewanie Kraków"));
    // Offices 2 and 3 cross over: Office2 fills Memo3 and Office3 fills Memo2. Lines are joined
    // with \n and have no trailing newline.
    EXPECT_EQ(memo("Memo1"), QStringLiteral("Head office\n1 Boiler Road, Suite 4\nFlametown\nFT1 2AB"));
    EXPECT_EQ(memo("Memo3"), QStringLiteral("Service\nUnit 9\nColdwater\nCW3 4CD\ntel. 000"));
    EXPECT_EQ(memo("Memo2"), QStringLiteral("Sales\nOfenstraße 1\nMusterbach\nGermany"));
    EXPECT_EQ(child<QLabel>("Label3")->text(), QStringLiteral("parts@heater-maker.example"));
    EXPECT_EQ(child<QLabel>("Label2")->text(), texts::ContactInvitation());
    EXPECT_EQ(child<QLabel>("Image1")->pixmap().size(), QSize(178, 37));
    // The caption must come from TLUM; the literal "Cancel" is checked only when JEZYK is
    // non-zero.
    EXPECT_EQ(child<QPushButton>("Button1")->text(), TLUM[text::CancelWindow]);
    if (JEZYK != 0) {
        EXPECT_EQ(child<QPushButton>("Button1")->text(), QStringLiteral("Cancel"));
    }
}

TEST_F(InfoTest, LayoutOfTheWindow) {
    EXPECT_EQ(main_form->size(), QSize(537, 221));
    EXPECT_EQ(main_form->windowTitle(), QStringLiteral("Info"));
    // Memo1 must hold focus when the window opens.
    EXPECT_EQ(main_form->focusWidget(), child<QWidget>("Memo1"));
    const struct {
        const char* name;
        QRect geometry;
    } controls[] = {
        {"Image1", {7, 21, 178, 37}},   {"Memo1", {7, 58, 162, 106}},    {"Memo3", {172, 58, 160, 106}},
        {"Memo2", {334, 58, 197, 106}}, {"Button1", {456, 184, 75, 25}},
    };
    // Each assertion streams the control's name, so a failure tells which control is off.
    for (const auto& c : controls) {
        QWidget* w = child<QWidget>(c.name);
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(w->geometry(), c.geometry) << c.name;
    }
    EXPECT_EQ(child<QLabel>("Label1")->pos(), QPoint(7, 0));
    EXPECT_EQ(child<QLabel>("Label2")->pos(), QPoint(8, 176));
    EXPECT_EQ(child<QLabel>("Label3")->pos(), QPoint(32, 192));
    for (const char* name : {"Memo1", "Memo2", "Memo3"}) {
        auto* m = child<QPlainTextEdit>(name);
        EXPECT_TRUE(m->isReadOnly()) << name;
        EXPECT_EQ(m->font().pixelSize(), 14) << name;
        // A Base colour equal to Button gives the memos the window's button background.
        EXPECT_EQ(m->palette().color(QPalette::Base), m->palette().color(QPalette::Button)) << name;
    }
    QFont link = child<QLabel>("Label3")->font();
    EXPECT_TRUE(link.bold() && link.underline());
    EXPECT_EQ(link.pixelSize(), 13);
    EXPECT_EQ(child<QLabel>("Label3")->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(child<QLabel>("Label2")->font().underline());
    EXPECT_TRUE(child<QLabel>("Label1")->font().bold());

    // Tab order: Memo1, Memo2, Memo3, Button1.
    const char* order[] = {"Memo1", "Memo2", "Memo3", "Button1"};
    // Walks the focus chain from each control, skipping widgets without TabFocus. From Memo1, for
    // example, the first tabbable widget must be Memo2, even though Memo2 (x 334) lies to the
    // right of Memo3 (x 172).
    for (size_t i = 0; i + 1 < std::size(order); ++i) {
        QWidget* next = child<QWidget>(order[i])->nextInFocusChain();
        while (next && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        EXPECT_EQ(next, child<QWidget>(order[i + 1])) << order[i];
    }
}

// In every case the heading, Memo1, Memo2 and the image stay empty; only the e-mail and Memo3
// vary. A Logo naming a missing file leaves the pixmap null, and binary junk behaves like an empty
// file.
TEST_F(InfoTest, MissingOrPartialSettingsShowEmptyFields) {
    const struct {
        const char* ini; // nullptr: no file at all
        const char* email;
        const char* memo3;
    } cases[] = {
        {nullptr, "", ""},
        {"", "", ""},
        {"[Info]\nSparePartsEmail=only@mail.example\n", "only@mail.example", ""},
        {"[Office2]\nLine1=Alone\n[Info]\nLogo=missing.bmp\n", "", "Alone"},
        {"not an ini file at all \x01\x02", "", ""},
    };
    for (const auto& c : cases) {
        // The file is removed before each case, so the nullptr case really runs with no file
        // rather than with the previous case's file.
        QFile::remove(folder.path() + QStringLiteral("info.ini"));
        Install(c.ini);
        OpenInfo();
        EXPECT_TRUE(child<QLabel>("Label1")->text().isEmpty());
        // fromLatin1 suffices because the expected addresses are ASCII.
        EXPECT_EQ(child<QLabel>("Label3")->text(), QString::fromLatin1(c.email));
        EXPECT_TRUE(memo("Memo1").isEmpty());
        EXPECT_EQ(memo("Memo3"), QString::fromLatin1(c.memo3));
        EXPECT_TRUE(memo("Memo2").isEmpty());
        EXPECT_TRUE(child<QLabel>("Image1")->pixmap().isNull());
    }
}

TEST_F(InfoTest, TheLinkOpensMailtoWithTheShownAddress) {
    Install(kFullSettings);
    RecordUrls();
    OpenInfo();
    auto* link = child<QLabel>("Label3");
    // The click at (5,5) lands on the label's text.
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(urls.size(), 1);
    // The URL must match both the shown text and the literal, so the address cannot come from
    // anywhere but the label's text.
    EXPECT_EQ(urls[0].toString(), QStringLiteral("mailto:") + link->text());
    EXPECT_EQ(urls[0].toString(), QStringLiteral("mailto:parts@heater-maker.example"));
    // Nothing else happens: no message, the window stays.
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(main_form->isVisible());
}

TEST_F(InfoTest, TheLinkIsItalicWhileTheMouseIsOverIt) {
    Install(kFullSettings);
    OpenInfo();
    auto* link = child<QLabel>("Label3");
    EXPECT_FALSE(link->font().italic());
    // The move gives the label an Enter, which turns it italic.
    QTest::mouseMove(link, QPoint(5, 5));
    EXPECT_TRUE(link->font().italic());
    // The leave as the window system delivers it (the offscreen platform does not report one).
    QEvent leave(QEvent::Leave);
    // sendEvent delivers synchronously, so the font can be read on the next line.
    QCoreApplication::sendEvent(link, &leave);
    EXPECT_FALSE(link->font().italic());
    // Only italic toggles; bold and underline from the layout remain.
    EXPECT_TRUE(link->font().bold() && link->font().underline());
}

TEST_F(InfoTest, Button1AndTheCloseBoxOnlyHideTheWindow) {
    Install(kFullSettings);
    // The same checks run for Button1 and for the window's close.
    for (bool viaButton : {true, false}) {
        OpenInfo();
        // The caption is overwritten so the later check proves the show handler set it again from
        // TLUM.
        child<QPushButton>("Button1")->setText(QStringLiteral("changed"));
        if (viaButton)
            QTest::mouseClick(child<QPushButton>("Button1"), Qt::LeftButton);
        else
            EXPECT_TRUE(main_form->close());
        EXPECT_FALSE(main_form->isVisible());
        EXPECT_TRUE(nag_form->isVisible());
        // Shown again: same content, the show handler ran again.
        OpenInfo();
        EXPECT_EQ(child<QPushButton>("Button1")->text(), TLUM[text::CancelWindow]);
        EXPECT_EQ(child<QLabel>("Label3")->text(), QStringLiteral("parts@heater-maker.example"));
        // Three newlines mean Office1's four lines; refilling must replace the memo text, not
        // append to it.
        EXPECT_EQ(memo("Memo1").count(QLatin1Char('\n')), 3);
        // Hidden so the next iteration's OpenInfo starts from a hidden window.
        main_form->hide();
    }
}
