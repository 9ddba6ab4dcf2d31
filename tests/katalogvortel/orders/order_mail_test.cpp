// The order e-mail: its body piece by piece, the percent-encoded "mailto:" URL that carries it,
// the memo lines it lists and the hand-over to the mail program.
#include "base/parametry.h"
#include "orders/order_mail.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

class OrderMailTest : public ::testing::Test {
protected:
    // Fixture that fills TLUM before each test, so that OrderCaptions::FromTextTable(TLUM) yields
    // the captions the expected texts below are written against ("ORDER", "Purchaser name",
    // "Remarks:" and the rest).
    void SetUp() override { FillTextTable(TLUM, 1); }
};

// Builds the order behind kExampleUrl: two lines, two purchaser lines and one remark. The totals
// are given as text and are not computed from the lines; here 4 is the sum of the quantities 1 and
// 3.
OrderSheet sampleOrder() {
    OrderSheet o;
    o.captions = OrderCaptions::FromTextTable(TLUM);
    o.number = "12";
    o.date = "2008-03-05";
    o.purchaserLines = {"Service shop", "Phone 123"};
    o.remarkLines = {"Urgent"};
    // Fields in order: position, code, description, price, quantity, value. The mail body uses
    // only code, description and quantity, and the '#' in the second description is dropped there
    // ("Thermostat 2").
    o.lines = {{"1", "4031.071", "Fan motor", "100.5", "1", "100.5"},
               {"2", "4031.200", "Thermostat #2", "38.33", "3", "114.99"}};
    o.totalQuantity = "4";
    o.totalValue = "215.5";
    return o;
}

// The worked example with raw blanks, where only line breaks are written as %0A, so it is not the
// byte-exact encoded URL (a real blank goes out as %20). Its body part, with each %0A turned into
// a newline, is the expected body. Each block is closed by a rule of 26 dots.
const char* const kExampleUrl =
    "mailto:?subject=ORDER&body=ORDER 12%0Adate: 2008-03-05%0A..........................%0APurchaser "
    "name%0A  Service shop%0A  Phone 123%0A..........................%0APARTS LIST%0A[Code], Description, "
    "Quantity%0A[ 4031.071 ], Fan motor, 1%0A[ 4031.200 ], Thermostat 2, "
    "3%0A..........................%0ASUMMARY%0A  "
    "Quantity :[ 4 ]%0A  Value :[ 215.5 ]%0A..........................%0ARemarks:%0A  Urgent%0A";

// Subject and body of an encoded URL, each decoded on its own from the raw text.
struct Decoded {
    QString recipient;
    QString subject;
    QString body;
};

// Splits the raw bytes by hand instead of through QUrl, so an encoding that a lenient parser would
// accept still fails here. The recipient is whatever stands between "mailto:" and the first '?',
// and the query must split on '&' into exactly two name=value fields. An unencoded '&' or '?' in a
// value would add a field or move the split.
Decoded decodeRaw(const QByteArray& url) {
    EXPECT_TRUE(url.startsWith("mailto:"));
    const qsizetype q = url.indexOf('?');
    EXPECT_GE(q, 0);
    Decoded d;
    // 7 is the length of "mailto:". With no recipient q is 7, and the recipient is empty.
    d.recipient = QUrl::fromPercentEncoding(url.mid(7, q - 7));
    const QList<QByteArray> fields = url.mid(q + 1).split('&');
    EXPECT_EQ(fields.size(), 2) << url.constData();
    for (const QByteArray& field : fields) {
        // Splits at the first '=' only, so an '=' inside a value stays part of that value.
        const qsizetype eq = field.indexOf('=');
        const QByteArray name = field.left(eq);
        // fromPercentEncoding decodes %XX escapes only and leaves '+' as it is. A '+' is therefore
        // never read as a blank here.
        const QString value = QUrl::fromPercentEncoding(field.mid(eq + 1));
        if (name == "subject")
            d.subject = value;
        else if (name == "body")
            d.body = value;
        else
            ADD_FAILURE() << "unexpected field " << name.constData();
    }
    return d;
}

// The same through QUrl and QUrlQuery, as a mail program's URL parser would see it.
Decoded decodeQUrl(const QUrl& url) {
    Decoded d;
    // For a mailto URL the recipient is the path. FullyDecoded turns every percent escape back
    // into its character.
    d.recipient = url.path(QUrl::FullyDecoded);
    const QUrlQuery query(url);
    d.subject = query.queryItemValue("subject", QUrl::FullyDecoded);
    d.body = query.queryItemValue("body", QUrl::FullyDecoded);
    // Exactly two query items. A stray '&' in the body would split it into a third item.
    EXPECT_EQ(query.queryItems().size(), 2);
    return d;
}

// Checks one expected body against three views: OrderMailBody itself, the encoded bytes decoded by
// hand, and the QUrl object decoded through QUrlQuery. An empty recipient gives "mailto:?" with
// nothing between the colon and the '?'.
TEST_F(OrderMailTest, WorkedExampleDecodesToTheDocumentedSubjectAndBody) {
    const QString example = QString::fromUtf8(kExampleUrl);
    // +6 skips the six characters of "&body=". The rest of the literal, with each %0A made a
    // newline, ends in a newline after "Urgent".
    const qsizetype bodyAt = example.indexOf("&body=") + 6;
    const QString expectedBody = example.mid(bodyAt).replace("%0A", "\n");

    const OrderSheet order = sampleOrder();
    EXPECT_EQ(OrderMailBody(order), expectedBody);
    EXPECT_EQ(OrderMailSubject(order.captions), "ORDER");

    const QByteArray raw = OrderMailEncodedUrl(order, QString());
    EXPECT_TRUE(raw.startsWith("mailto:?subject=ORDER&body=")) << raw.constData();
    // Both decoders must agree with OrderMailBody. A difference would mean the encoding depends on
    // which parser reads it.
    for (const Decoded& d : {decodeRaw(raw), decodeQUrl(OrderMailUrl(order, QString()))}) {
        EXPECT_EQ(d.recipient, "");
        EXPECT_EQ(d.subject, "ORDER");
        EXPECT_EQ(d.body, expectedBody);
    }
}

// The QUrl object must encode to exactly the bytes of OrderMailEncodedUrl, so handing over the
// object loses nothing. A blank goes out as %20 ("ORDER%2012"), and the recipient stays unencoded
// between "mailto:" and '?'.
TEST_F(OrderMailTest, UrlObjectKeepsTheEncodingAndTheRecipient) {
    const OrderSheet order = sampleOrder();
    const QUrl url = OrderMailUrl(order, "orders@example.com");
    ASSERT_TRUE(url.isValid()) << url.errorString().toStdString();
    EXPECT_EQ(url.scheme(), "mailto");
    EXPECT_EQ(url.toEncoded(), OrderMailEncodedUrl(order, "orders@example.com"));
    EXPECT_TRUE(url.toEncoded().startsWith("mailto:orders@example.com?subject=ORDER&body=ORDER%2012%0Adate"));
    EXPECT_EQ(decodeQUrl(url).recipient, "orders@example.com");
}

// Values with characters that mean something in a URL, and letters outside ASCII, reach the mail
// program unchanged; only part names are cleaned.
TEST_F(OrderMailTest, DelimitersAndAccentedLettersSurviveTheRoundTrip) {
    OrderSheet order = sampleOrder();
    // The number alone holds every URL delimiter plus a literal "%41". The body must show these as
    // typed, and the %41 must never be decoded.
    order.number = "A#1&2?x=%41";
    order.purchaserLines = {"Müller & Söhne", "Łódź, ul. Żółta 5", "100% #1 +48 ?q=1"};
    order.remarkLines = {"50% & #3 = ok?", "%0A stays %0A"};
    // The code holds '/' and '+', which are kept. The description holds '#', '&' and quotes, which
    // CleanedPartName removes (line check below: "Valve 2  seal").
    order.lines = {{"1", "40/31+7", "Valve #2 & \"seal\"", "2", "1", "2"}};
    order.totalQuantity = "1";
    order.totalValue = "2.5";

    const QString body = OrderMailBody(order);
    EXPECT_TRUE(body.startsWith("ORDER A#1&2?x=%41\n"));
    EXPECT_TRUE(body.contains("  Müller & Söhne\n  Łódź, ul. Żółta 5\n  100% #1 +48 ?q=1\n"));
    EXPECT_TRUE(body.contains("[ 40/31+7 ], Valve 2  seal, 1\n"));
    EXPECT_TRUE(body.endsWith("Remarks:\n  50% & #3 = ok?\n  %0A stays %0A\n"));

    const QByteArray raw = OrderMailEncodedUrl(order, QString());
    // The only '&' is the one before "body=" and the only '?' the one after "mailto:". A raw '#'
    // would start a fragment and cut the body, a '+' may be read as a blank by form-style
    // decoders, and a blank is not allowed in a URL. Each of them must therefore leave
    // percent-encoded.
    EXPECT_EQ(raw.count('&'), 1) << raw.constData();
    EXPECT_EQ(raw.count('?'), 1);
    EXPECT_EQ(raw.count('#'), 0);
    EXPECT_EQ(raw.count('+'), 0);
    EXPECT_EQ(raw.count(' '), 0);
    // Every byte stays below 0x80, so letters outside ASCII leave as percent-encoded UTF-8. The
    // round trip below decodes them back to the same body.
    for (char c : raw)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80);
    for (const Decoded& d : {decodeRaw(raw), decodeQUrl(OrderMailUrl(order, QString()))}) {
        EXPECT_EQ(d.subject, "ORDER");
        EXPECT_EQ(d.body, body);
    }
}

// Each case shows the cleaning rule: '#', '&' and '"' are dropped with nothing in their place, so
// the blanks on both sides of a removed '&' remain. '%', '?', '=' and letters outside ASCII stay.
// Each result ends in ", ", even for an empty name, ready for the quantity that follows it in the
// body.
TEST_F(OrderMailTest, CleanedPartNames) {
    const struct {
        const char* nazwa;
        const char* cleaned;
    } cases[] = {
        {"Fan motor", "Fan motor, "},   {"Valve #2 & seal", "Valve 2  seal, "},
        {"\"Quoted\"##&&", "Quoted, "}, {"", ", "},
        {"50% off?=", "50% off?=, "},   {"Złączka ø12", "Złączka ø12, "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanedPartName(QString::fromUtf8(c.nazwa)), QString::fromUtf8(c.cleaned)) << c.nazwa;
}

// A default OrderSheet, with every value empty and no lines or memo lines. The headings, rules and
// labels still appear. The empty number and date leave a trailing blank ("ORDER ", "date: "), each
// empty total shows as "[  ]", and the body ends right after "Remarks:".
TEST_F(OrderMailTest, EmptyValuesAndEmptyMemos) {
    OrderSheet order;
    order.captions = OrderCaptions::FromTextTable(TLUM);
    const QString body = OrderMailBody(order);
    const QString dots(26, '.');
    EXPECT_EQ(body, "ORDER \ndate: \n" + dots + "\nPurchaser name\n" + dots +
                        "\nPARTS LIST\n[Code], Description, Quantity\n" + dots +
                        "\nSUMMARY\n  Quantity :[  ]\n  Value :[  ]\n" + dots + "\nRemarks:\n");
}

// Each memo line is written with a two-blank indent and its own newline. An empty line therefore
// still shows as two blanks, and no line is dropped or merged.
TEST_F(OrderMailTest, MemoLinesAreListedOneByOneEmptyLinesIncluded) {
    OrderSheet order = sampleOrder();
    order.purchaserLines = {"Service shop", "", "Phone 123"};
    order.remarkLines = {"", "x"};
    const QString body = OrderMailBody(order);
    EXPECT_TRUE(body.contains("Purchaser name\n  Service shop\n  \n  Phone 123\n" + QString(26, '.')));
    EXPECT_TRUE(body.endsWith("Remarks:\n  \n  x\n"));
}

// One trailing newline adds no line: "Service shop\nPhone 123\n" gives two lines. An empty line
// before it does count: "a\n\n" gives "a" and "", and "\n" alone gives one empty line. An empty
// text gives none.
TEST(MemoDisplayLines, LinesOfTheText) {
    const struct {
        const char* text;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"Service shop", {"Service shop"}},
        {"Service shop\nPhone 123", {"Service shop", "Phone 123"}},
        {"Service shop\nPhone 123\n", {"Service shop", "Phone 123"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\n\n", {"a", ""}},
        {"\n", {""}},
    };
    for (const auto& c : cases) {
        QTextDocument doc;
        // The document has no view and no text width, so nothing wraps. The lines follow the line
        // breaks alone.
        doc.setPlainText(QString::fromUtf8(c.text));
        EXPECT_EQ(MemoDisplayLines(doc), c.lines) << c.text;
    }
}

// With wrapping at widget width, 160 pixels wide, the long line is laid out over several visual
// lines, and MemoDisplayLines returns each of them as its own line. The pieces joined without a
// separator give the long line back, so the blanks at the breaks stay inside the pieces.
TEST_F(OrderMailTest, WrappedMemoLineIsListedAsSeveralLines) {
    const QString longLine = "Service and spare parts shop, 14 Long Street, Springfield";
    QPlainTextEdit memo;
    memo.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo.resize(160, 200);
    memo.setPlainText(longLine + "\nPhone 123\n");
    memo.show();
    // The memo is shown and its pending events are run, so the wrapped layout exists before the
    // lines are read.
    QCoreApplication::processEvents();

    const QStringList lines = MemoDisplayLines(*memo.document());
    ASSERT_GE(lines.size(), 3) << lines.join('|').toStdString();
    EXPECT_EQ(lines.last(), "Phone 123");
    EXPECT_EQ(lines.mid(0, lines.size() - 1).join(""), longLine);

    // An order with only captions and these purchaser lines. Each visual line gets the same
    // two-blank indent as a typed line.
    OrderSheet order;

    order.captions = OrderCaptions::FromTextTable(TLUM);
    order.purchaserLines = lines;
    QString expected = "Purchaser name\n";
    for (const QString& l : lines)
        expected += "  " + l + "\n";
    EXPECT_TRUE(OrderMailBody(order).contains(expected));
}

// Both answers are tried. OpenOrderMail must call the opener exactly once, with the URL that
// OrderMailUrl builds, and pass its answer back unchanged. The LateFailure argument is not used
// here.
TEST_F(OrderMailTest, OpenerGetsTheUrlAndItsAnswerIsReturned) {
    const OrderSheet order = sampleOrder();
    for (const bool answer : {true, false}) {
        QUrl seen;
        int calls = 0;
        const bool opened = OpenOrderMail(order, QString(), [&](const QUrl& url, const LateFailure&) {
            seen = url;
            ++calls;
            return answer;
        });
        EXPECT_EQ(opened, answer);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(seen, OrderMailUrl(order, QString()));
    }
}

// The desktop's opener counts by its exit status: "xdg-open" starts at once even when no program
// takes the URL, and fails afterwards.
TEST(UrlOpener, TheOpenersExitStatusDecides) {
    QTemporaryDir dir;
    // Writes a shell script into the temporary folder and makes it readable, writable and
    // executable by its owner only. RunUrlOpener runs it with the URL as its one argument.
    const auto script = [&](const char* name, const QByteArray& body) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body + "\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    };
    // The body holds an encoded '&' (%26). The file check below shows that the argument arrives
    // still encoded.
    const QUrl url("mailto:?subject=ORDER&body=a%26b");
    const QString seen = dir.filePath("seen");
    // taken is the expected result with a 1000 ms wait. Exit 0 counts as taken, while a nonzero
    // exit or a kill does not. A program still running when the wait ends counts as taken, and a
    // path with no program behind it does not.
    struct Case {
        const char* name;
        QString program;
        bool taken;
    } cases[] = {
        {"taken", script("taken", "printf '%s' \"$1\" > '" + seen.toUtf8() + "'; exit 0"), true},
        {"no method available", script("refused", "exit 3"), false},
        {"crashed", script("crashed", "kill -9 $$"), false},
        {"still running: the mail program has it", script("running", "exec sleep 3"), true},
        {"no opener at all", dir.filePath("missing"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunUrlOpener(c.program, url, 1000), c.taken) << c.name;
    // Only the "taken" script writes this file, with printf '%s', so its first argument lands byte
    // for byte.
    QFile f(seen);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), url.toEncoded()); // one argument, as encoded, no shell between

    // One still running after the wait is watched: its failure is reported later, its success not.
    struct Late {
        const char* name;
        QByteArray body;
        bool failure;
    } late[] = {
        {"fails later", "sleep 0.5; exit 4", true},
        {"crashes later", "sleep 0.5; kill -9 $$", true},
        {"succeeds later", "sleep 0.5; exit 0", false},
    };
    // With a 100 ms wait each script is still sleeping when RunUrlOpener returns true. The failure
    // callback must then fire once later for a nonzero exit or a kill, and not at all for exit 0.
    for (const Late& c : late) {
        SCOPED_TRACE(c.name);
        int failures = 0;
        QElapsedTimer watch;
        watch.start();
        EXPECT_TRUE(RunUrlOpener(script(c.name, c.body), url, 100, [&] { ++failures; }));
        // 450 ms is well under the 500 ms sleep, so waiting for the script to end before returning
        // would fail this check.
        EXPECT_LT(watch.elapsed(), 450); // the caller is not kept waiting
        // Runs the event loop for 1.5 s, long enough for the 0.5 s script to end and for its exit
        // to be reported.
        QTest::qWait(1500);
        EXPECT_EQ(failures, c.failure ? 1 : 0);
    }
}

// An order whose e-mail would not fit into one program argument is not handed to the desktop.
TEST_F(OrderMailTest, AnOrderTooLargeForOneArgumentDoesNotFit) {
    OrderSheet order = sampleOrder();
    EXPECT_TRUE(OrderMailFits(order, "orders@example.com"));
    // 3500 copies of one line push the encoded URL past kMaxMailUrlBytes. OrderMailFits must then
    // answer no, while the two-line sample above fits.
    order.lines.assign(3500, {"1", "1100.070", "Heating element 230 V / 2000 W", "12.5", "1", "12.5"});
    EXPECT_GT(OrderMailEncodedUrl(order, "orders@example.com").size(), kMaxMailUrlBytes);
    EXPECT_FALSE(OrderMailFits(order, "orders@example.com"));
}

} // namespace
