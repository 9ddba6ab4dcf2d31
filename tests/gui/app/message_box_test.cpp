// The message boxes themselves: Qt's own button texts in the build's language, and a box as wide as
// the window manager needs to show its caption whole.
#include "app/app.h"
#include "base/messages.h"
#include "base/parametry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

// Qt's own text for the Cancel button, as the installed translation gives it.
QString qtCancelText() {
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

TEST(MessageBoxTest, QtsOwnButtonsSpeakTheBuildsLanguage) {
    auto box = msg::MakeBox({msg::Kind::OkCancel, TLUM[132], TLUM[131]});
    ASSERT_NE(box->button(QMessageBox::Cancel), nullptr);
    const QString cancel = box->button(QMessageBox::Cancel)->text();
    if (JEZYK == 0)
        EXPECT_EQ(cancel, QStringLiteral("Anuluj"));
    else
        EXPECT_EQ(cancel, QStringLiteral("Cancel"));
    EXPECT_EQ(cancel, qtCancelText());
}

TEST(MessageBoxTest, EnglishBuildInstallsNoQtTranslation) {
    // Installing for the English column leaves Qt's texts as they are.
    EXPECT_TRUE(InstallQtTranslation(*QCoreApplication::instance(), 1));
    EXPECT_EQ(qtCancelText(), JEZYK == 0 ? QStringLiteral("Anuluj") : QStringLiteral("Cancel"));
}

TEST(MessageBoxTest, BoxesAreWideEnoughForTheirCaptionInTheTitleBar) {
    // The open-order question has the longest caption of all boxes; a long caption with a short text
    // must still show whole, bold, beside the title bar's icon and buttons.
    const std::vector<msg::Box> boxes = {
        {msg::Kind::OkCancel, TLUM[132], TLUM[131]},
        {msg::Kind::Message, QStringLiteral("Wykryto niedokończone zamówienie! Wykryto niedokończone"), "?"},
        {msg::Kind::ExceptionReport, msg::ApplicationTitle(), QStringLiteral("x")},
    };
    for (const msg::Box& b : boxes) {
        auto box = msg::MakeBox(b);
        box->show();
        QFont bold = box->font();
        bold.setBold(true);
        EXPECT_GE(box->width(), QFontMetrics(bold).horizontalAdvance(b.caption) + 100)
            << b.caption.toStdString();
        EXPECT_EQ(box->windowTitle(), b.caption);
        EXPECT_EQ(box->text(), b.text);
        box->hide();
    }
}

TEST(MessageBoxTest, TextsFromDataAreShownAsPlainText) {
    auto box = msg::MakeBox({msg::Kind::Message, QString(), QStringLiteral("<b>1000.001</b>")});
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
}

} // namespace
