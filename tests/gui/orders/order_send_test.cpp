// Sending the open order: by e-mail through the desktop, or on the printer. Either way the order
// goes to the archive only when it really went out.
#include "order_fixture.h"

#include "shell/parametry.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTemporaryDir>
#include <QUrlQuery>

class OrderSendTest : public OrderTest {
protected:
    void SetUp() override {
        OrderTest::SetUp();
        AddPart("1234.567", "Fan motor #2 & \"quiet\"", "12.1");
        AddPart("2000.001", "Heating element", "100");
        ShowOrder();
        AddByCode("1234.567", 3);
        AddByCode("2000.001", 1);
        Ctl<QPlainTextEdit>(dod_form, "Memo1")->setPlainText("Service Shop Ltd\nMain St 5");
        Ctl<QPlainTextEdit>(dod_form, "Memo2")->setPlainText("Deliver 50% by Friday & call #3");
        Edit("Edit2")->setText("A/17");
    }

    std::string ArchivedCount() { return folder.scalar("select count(*) from zamowienie where stan=2"); }
};

TEST_F(OrderSendTest, EmailCarriesTheWholeOrderAndArchivesIt) {
    QUrl opened;
    dod_form->SetUrlOpener([&](const QUrl& url) {
        opened = url;
        return true;
    });
    const std::string id = OpenId();
    Click(Btn("Button1"));

    ASSERT_TRUE(opened.isValid());
    EXPECT_EQ(opened.scheme(), "mailto");
    const QUrlQuery query(opened);
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), TLUM[127]);
    const QString body = query.queryItemValue("body", QUrl::FullyDecoded);
    EXPECT_TRUE(body.startsWith(TLUM[127] + " A/17\n")) << body.toStdString();
    EXPECT_TRUE(body.contains("  Main St 5\n")) << body.toStdString();
    EXPECT_TRUE(body.contains("[ 1234.567 ], Fan motor 2  quiet, 3\n")) << body.toStdString();
    EXPECT_TRUE(body.contains("  Deliver 50% by Friday & call #3\n")) << body.toStdString();
    EXPECT_TRUE(body.contains(" :[ 136.3 ]\n")) << body.toStdString();

    EXPECT_EQ(folder.scalar("select stan from zamowienie where id_zamowienie=?", {SqlValue::number(id)}),
              "2");
    EXPECT_EQ(
        folder.scalar("select cid_zamowienia from zamowienie where id_zamowienie=?", {SqlValue::number(id)}),
        "A/17");
    EXPECT_NE(OpenId(), id); // a new, empty open order
    EXPECT_FALSE(Btn("Button1")->isEnabled());
}

TEST_F(OrderSendTest, WhenNoMailProgramOpensTheUserIsToldAndTheOrderStaysOpen) {
    dod_form->SetUrlOpener([](const QUrl&) { return false; });
    const std::string id = OpenId();
    Click(Btn("Button1"));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].kind, msg::Kind::Message);
    EXPECT_EQ(OpenId(), id);
    EXPECT_EQ(ArchivedCount(), "0");
    EXPECT_EQ(Lines().size(), 2u);
}

TEST_F(OrderSendTest, PrintingArchivesTheOrderAndACancelledDialogPrintsNothing) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("order.pdf");
    bool accept = false;
    dod_form->SetPrintDialogRunner([&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return accept;
    });
    const std::string id = OpenId();

    Click(Btn("Button3"));
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(OpenId(), id);
    EXPECT_EQ(ArchivedCount(), "0");

    accept = true;
    Click(Btn("Button3"));
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_GT(QFile(pdf).size(), 0);
    EXPECT_EQ(folder.scalar("select stan from zamowienie where id_zamowienie=?", {SqlValue::number(id)}),
              "2");
    EXPECT_NE(OpenId(), id);
}
