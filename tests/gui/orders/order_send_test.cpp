// Sending the open order: by e-mail through the desktop, or on the printer. Either way the order
// goes to the archive only when it really went out.
#include "order_fixture.h"

#include "base/message_texts.h"
#include "base/parametry.h"
#include "orders/order_print.h"

#include <QDate>
#include <QFile>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <map>

class OrderSendTest : public OrderTest {
protected:
    // Each test starts from one open order of two lines: 3 × 12.1 = 36.3 and 1 × 100 = 100, so the
    // order totals a quantity of 4 and a value of 136.3. It also has a two-line purchaser, remarks
    // and the number "A/17".
    void SetUp() override {
        OrderTest::SetUp();
        // The '#', '&' and quote characters in this description are left out of the mail body but
        // printed unchanged, as the expected texts below show.
        AddPart("1234.567", "Fan motor #2 & \"quiet\"", "12.1");
        AddPart("2000.001", "Heating element", "100");
        ShowOrder();
        AddByCode("1234.567", 3);
        AddByCode("2000.001", 1);
        Ctl<QPlainTextEdit>(dod_form, "Memo1")->setPlainText("Service Shop Ltd\nMain St 5");
        Ctl<QPlainTextEdit>(dod_form, "Memo2")->setPlainText("Deliver 50% by Friday & call #3");
        Edit("Edit2")->setText("A/17");
    }

    // Stan 2 is what these tests treat as archived. Each test starts with none, so the count shows
    // whether its send went through.
    std::string ArchivedCount() { return folder.scalar("select count(*) from zamowienie where stan=2"); }

    static QString Today() { return QDate::currentDate().toString("yyyy-MM-dd"); }

    // A page's texts row by row: texts of equal height joined left to right with " | ".
    static std::vector<std::string> PageRows(const PrintPage& page) {
        // Outer key y, inner key x. Both maps are ordered, so rows come out top to bottom and
        // texts left to right. Two texts at the same point keep only the later one.
        std::map<int, std::map<int, QString>> rows;
        for (const PrintText& t : page.texts)
            rows[t.topLeft.y()][t.topLeft.x()] = t.text;
        std::vector<std::string> out;
        for (const auto& [y, texts] : rows) {
            QStringList parts;
            for (const auto& [x, text] : texts)
                parts << text;
            out.push_back(parts.join(" | ").toStdString());
        }
        return out;
    }
};

TEST_F(OrderSendTest, EmailCarriesTheWholeOrderAndArchivesIt) {
    QUrl opened;
    // The opener records the URL and returns true, so the mail counts as handed over at once and
    // no late failure is ever raised.
    dod_form->SetUrlOpener([&](const QUrl& url, const LateFailure&) {
        opened = url;
        return true;
    });
    const std::string id = OpenId();
    Click(Btn("Button1"));

    ASSERT_TRUE(opened.isValid());
    EXPECT_EQ(opened.scheme(), "mailto");
    // An empty path means the mail has no recipient; only the subject and body are filled in.
    EXPECT_EQ(opened.path(), "");
    const QUrlQuery query(opened);
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), TLUM[text::OrderHeading]);
    using namespace text;
    const QString rule = "..........................\n";
    // The summary figures are those of the fixture: [ 4 ] from 3 + 1 and [ 136.3 ] from 36.3 +
    // 100. The remarks keep '%' and '&', unlike the part description.
    const QString expected =
        TLUM[OrderHeading] + " A/17\n" + TLUM[Date] + ": " + Today() + "\n" + rule + TLUM[PurchaserName] +
        "\n  Service Shop Ltd\n  Main St 5\n" + rule + TLUM[PartsListHeading] + "\n[" + TLUM[Code] + "], " +
        TLUM[Description] + ", " + TLUM[text::Quantity] +
        "\n[ 1234.567 ], Fan motor 2  quiet, 3\n[ 2000.001 ], Heating element, 1\n" + rule +
        TLUM[SummaryHeading] + "\n  " + TLUM[text::Quantity] + " :[ 4 ]\n  " + TLUM[SummaryValue] +
        " :[ 136.3 ]\n" + rule + TLUM[Remarks] + ":\n  Deliver 50% by Friday & call #3\n";
    // FullyDecoded undoes the percent-encoding, so the comparison is against the plain text.
    EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded).toStdString(), expected.toStdString());

    EXPECT_EQ(folder.scalar("select stan from zamowienie where id_zamowienie=?", {SqlValue::number(id)}),
              "2");
    EXPECT_EQ(
        folder.scalar("select cid_zamowienia from zamowienie where id_zamowienie=?", {SqlValue::number(id)}),
        "A/17");
    // After archiving, a new open order with another id is taken up. It has no lines yet, so the
    // send button is off.
    EXPECT_NE(OpenId(), id); // a new, empty open order
    EXPECT_FALSE(Btn("Button1")->isEnabled());
}

// The printed pages, each as its text rows from top to bottom, the texts of a row left to right.
TEST_F(OrderSendTest, ThePrintedOrderHoldsTheWholeOrder) {
    std::vector<PrintPage> printed;
    // The dialog is accepted without a file name, and the page painter below is replaced. The
    // pages are therefore captured instead of drawn.
    dod_form->SetPrintDialogRunner([](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString());
        return true;
    });
    dod_form->SetPagePainter([&](QPrinter&, const std::vector<PrintPage>& pages) { printed = pages; });
    Click(Btn("Button3"));
    ASSERT_EQ(printed.size(), 1u);
    using namespace text;
    const QString columns = QStringList{TLUM[PosColumn],   TLUM[Code],           TLUM[PartDescription],
                                        TLUM[PriceColumn], TLUM[QuantityColumn], TLUM[ValueColumn]}
                                .join(" | ");
    // The date and the heading with the number share a row. The summary row "4 | 136.3" holds the
    // total quantity and value.
    EXPECT_EQ(PageRows(printed[0]), (std::vector<std::string>{
                                        (Today() + " | " + TLUM[OrderHeading] + "A/17").toStdString(),
                                        TLUM[PurchaserName].toStdString(),
                                        "Service Shop Ltd",
                                        "Main St 5",
                                        columns.toStdString(),
                                        "1 | 1234.567 | Fan motor #2 & \"quiet\" | 12.1 | 3 | 36.3",
                                        "2 | 2000.001 | Heating element | 100 | 1 | 100",
                                        "4 | 136.3",
                                        TLUM[Remarks].toStdString(),
                                        "Deliver 50% by Friday & call #3",
                                    }));
    // Capturing the pages still counts as a successful print, so the order is archived.
    EXPECT_EQ(ArchivedCount(), "1");
}

TEST_F(OrderSendTest, AnArchiveWriteThatFailsSendsNothingAndSaysSo) {
    // The trigger aborts any update of stan, so the archiving step fails with a database error.
    folder.exec("create trigger readonly before update of stan on zamowienie begin "
                "select raise(abort, 'attempt to write a readonly database'); end");
    int handedOver = 0;
    // The comma expression counts the call and still reports success.
    dod_form->SetUrlOpener([&](const QUrl&, const LateFailure&) { return ++handedOver, true; });
    const std::string id = OpenId();
    Click(Btn("Button1"));
    // Nothing reaches the opener, so the archive write comes before the hand-over.
    EXPECT_EQ(handedOver, 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].kind, msg::Kind::ExceptionReport);
    // The message text is built with an empty argument and only its start is compared, because the
    // error detail follows it.
    EXPECT_TRUE(Boxes()[0].text.startsWith(texts::OrderNotArchivedNothingSent(QString())))
        << Boxes()[0].text.toStdString();
    // The failed write leaves the same order open and its send button usable.
    EXPECT_EQ(OpenId(), id);
    EXPECT_EQ(ArchivedCount(), "0");
    EXPECT_TRUE(Btn("Button1")->isEnabled());
}

TEST_F(OrderSendTest, AnOrderThatCouldNotBeReadCanBeNeitherSentNorChanged) {
    int handedOver = 0;
    dod_form->SetUrlOpener([&](const QUrl&, const LateFailure&) { return ++handedOver, true; });
    dod_form->close();
    // With the lines table renamed, loading the order on the next showing fails.
    folder.exec("alter table zamowienie_e rename to lines_elsewhere");
    dod_form->show();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].kind, msg::Kind::ExceptionReport);
    for (const char* b : {"Button1", "Button3", "Button4", "Button6"})
        EXPECT_FALSE(Btn(b)->isEnabled()) << b;
    EXPECT_EQ(Grid()->model()->rowCount(), 0);
    // A direct call bypasses the disabled button; it must still send nothing.
    dod_form->Button1Click();
    EXPECT_EQ(handedOver, 0);
    EXPECT_EQ(ArchivedCount(), "0");

    // Once the order can be read again, the buttons follow its lines.
    folder.exec("alter table lines_elsewhere rename to zamowienie_e");
    // Closing and showing again reloads the order from the restored table.
    dod_form->close();
    dod_form->show();
    EXPECT_EQ(Grid()->model()->rowCount(), 2);
    for (const char* b : {"Button1", "Button3", "Button4", "Button6"})
        EXPECT_TRUE(Btn(b)->isEnabled()) << b;
}

TEST_F(OrderSendTest, WhenNoMailProgramOpensTheUserIsToldAndTheOrderStaysOpen) {
    // A false return from the opener means no mail program took the mail. This is reported as a
    // plain message, not an exception report.
    dod_form->SetUrlOpener([](const QUrl&, const LateFailure&) { return false; });
    const std::string id = OpenId();
    Click(Btn("Button1"));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].kind, msg::Kind::Message);
    EXPECT_EQ(OpenId(), id);
    EXPECT_EQ(ArchivedCount(), "0");
    // Both lines are still there.
    EXPECT_EQ(Lines().size(), 2u);
}

TEST_F(OrderSendTest, PrintingArchivesTheOrderAndACancelledDialogPrintsNothing) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("order.pdf");
    bool accept = false;
    dod_form->SetPrintDialogRunner([&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // The dialog's answer is read at each click, so flipping accept between the two clicks
        // changes the outcome.
        return accept;
    });
    const std::string id = OpenId();

    Click(Btn("Button3"));
    // A cancelled dialog writes no file and leaves the order open.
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

// A print that fails (here: its file cannot be written) is no hand-over: the order stays open, the
// user is told and no part of a file is left behind. A print that succeeds leaves a whole PDF.
TEST_F(OrderSendTest, APrintThatFailsArchivesNothingAndSaysSo) {
    QTemporaryDir dir;
    // The folder in this path does not exist, so the printer cannot write the file.
    QString target = dir.filePath("no such folder/order.pdf");
    // The lambda captures target by reference, so the reassignment further down redirects the
    // second print.
    dod_form->SetPrintDialogRunner([&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
        return true;
    });
    const std::string id = OpenId();
    Click(Btn("Button3"));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].kind, msg::Kind::Message);
    // Only the first three words are compared, because the message's variable part follows them.
    EXPECT_TRUE(Boxes()[0].text.startsWith(texts::OrderNotPrinted(QString()).section(' ', 0, 2)))
        << Boxes()[0].text.toStdString();
    EXPECT_TRUE(Boxes()[0].text.contains(target)) << Boxes()[0].text.toStdString();
    // No partial file is left.
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(OpenId(), id);
    EXPECT_EQ(ArchivedCount(), "0");
    EXPECT_EQ(Lines().size(), 2u);

    // The same order is still open, so this second click prints it into a folder that exists.
    target = dir.filePath("order.pdf");
    Click(Btn("Button3"));
    QFile pdf(target);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    // A whole PDF both starts with the header and ends with the end marker.
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
    EXPECT_EQ(ArchivedCount(), "1");
}

// A mail program still starting when the wait ended counts as handed over; when it fails after
// all, the order is open again, or, when it has moved on, the user is told it was not sent.
TEST_F(OrderSendTest, AMailProgramThatFailsLatePutsTheOrderBackOrSaysItWasNotSent) {
    // Both cases run in one test. After the first case the order is open again, so the second case
    // sends it anew and the archive count is 1 once more.
    for (const bool movedOn : {false, true}) {
        SCOPED_TRACE(movedOn ? "moved on" : "not moved on");
        ClearBoxes();
        // Late receives the callback handed to the opener; calling it plays a mail program that
        // fails after the wait.
        LateFailure late;
        dod_form->SetUrlOpener([&](const QUrl&, const LateFailure& lateFailure) {
            late = lateFailure;
            return true;
        });
        const std::string id = OpenId();
        Click(Btn("Button1"));
        ASSERT_TRUE(late);
        // Before the late failure the order is already archived and no message has been shown.
        EXPECT_EQ(ArchivedCount(), "1");
        EXPECT_TRUE(Boxes().empty());
        if (movedOn)
            AddByCode("2000.001", 1);
        // Without a change the archived order is reopened. After a change it stays archived and
        // the user is told it was not sent.
        late();
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].kind, msg::Kind::Message);
        if (!movedOn) {
            EXPECT_EQ(Boxes()[0].text, texts::MailNotHandedOverOrderOpenAgain());
            EXPECT_EQ(OpenId(), id);
            EXPECT_EQ(ArchivedCount(), "0");
            EXPECT_EQ(Grid()->model()->rowCount(), 2);
            EXPECT_EQ(Edit("Edit2")->text(), "A/17");
            EXPECT_TRUE(Btn("Button1")->isEnabled());
        } else {
            EXPECT_EQ(Boxes()[0].text, texts::MailNotHandedOverOrderArchived("A/17"));
            EXPECT_EQ(
                folder.scalar("select stan from zamowienie where id_zamowienie=?", {SqlValue::number(id)}),
                "2");
            // The new order keeps its single added line.
            EXPECT_EQ(Grid()->model()->rowCount(), 1); // the new order as it was
        }
    }
}

TEST_F(OrderSendTest, AnOrderTooLargeForAnEmailIsNotHandedOverAndTheUserIsToldToPrintIt) {
    const std::string id = OpenId();
    // The recursive query numbers positions 3 to 3502, adding 3500 lines after the fixture's two,
    // 3502 in all.
    folder.exec("with recursive n(i) as (select 3 union all select i + 1 from n where i < 3502) "
                "insert into zamowienie_e (id_zamowienie, poz, code, cena, ilosc, wartosc, nazwa) "
                "select ?, i, '1100.070', 12.5, 1, 12.5, 'Heating element 230 V / 2000 W' from n",
                {SqlValue::number(id)});
    // Closing and showing again loads the lines inserted directly into the database.
    dod_form->close();
    ShowOrder();
    int handedOver = 0;
    dod_form->SetUrlOpener([&](const QUrl&, const LateFailure&) { return ++handedOver, true; });
    Click(Btn("Button1"));
    // The size check comes before the opener is called, so nothing is handed over and the order
    // stays open.
    EXPECT_EQ(handedOver, 0);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, texts::OrderTooLargeForMail());
    EXPECT_EQ(OpenId(), id);
    EXPECT_EQ(ArchivedCount(), "0");
}
