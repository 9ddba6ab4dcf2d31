// The order e-mail over any texts in the order: the "mailto:" URL is valid, and a mail program that
// decodes it gets back exactly the recipient, the subject and the body.
#include "base/parametry.h"
#include "fuzz_check.h"
#include "orders/order_mail.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

namespace {

// Texts are what a user can type or a database can hold: Unicode, here from any bytes as UTF-8.
QString someText(FuzzedDataProvider& in) {
    return QString::fromStdString(in.ConsumeRandomLengthString());
}

QStringList lines(FuzzedDataProvider& in) {
    return someText(in).split(QLatin1Char('\n'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    static int language = -1;
    const int wanted = in.ConsumeBool() ? 0 : 1;
    if (wanted != language) {
        FillTextTable(TLUM, wanted);
        language = wanted;
    }

    const QString recipient = someText(in);
    OrderSheet order;
    order.captions = OrderCaptions::FromTextTable(TLUM);
    order.number = someText(in);
    order.date = someText(in);
    order.purchaserLines = lines(in);
    order.remarkLines = lines(in);
    order.totalQuantity = someText(in);
    order.totalValue = someText(in);
    const int lineCount = in.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < lineCount; ++i) {
        OrderSheetLine line;
        line.poz = QString::number(i + 1);
        line.code = someText(in);
        line.nazwa = someText(in);
        line.ilosc = someText(in);
        order.lines.push_back(line);
    }

    const QUrl url = OrderMailUrl(order, recipient);
    FUZZ_CHECK(url.isValid(), "the order e-mail URL is valid");
    // What the desktop hands to the mail program: exactly the encoded URL.
    const QByteArray handedOver = url.toEncoded();
    FUZZ_CHECK(handedOver == OrderMailEncodedUrl(order, recipient), "the URL is handed over as encoded");

    // Decoded as a mail program does (RFC 6068): percent-decoding to bytes, then UTF-8. Qt's own
    // fully decoded form is not used: it turns Unicode noncharacters (U+FFFE, U+7FFFF...) into U+FFFD.
    const auto decoded = [](const QByteArray& part) {
        return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
    };
    FUZZ_CHECK(handedOver.startsWith("mailto:"), "a mailto: URL");
    const qsizetype question = handedOver.indexOf('?');
    FUZZ_CHECK(question > 0, "the URL has header fields");
    FUZZ_CHECK(decoded(handedOver.mid(7, question - 7)) == recipient,
               "the decoded recipient is the recipient");
    QString subject;
    QString body;
    int fields = 0;
    for (const QByteArray& field : handedOver.mid(question + 1).split('&')) {
        const qsizetype equals = field.indexOf('=');
        FUZZ_CHECK(equals > 0, "a header field has a name and a value");
        const QByteArray name = field.left(equals);
        if (name == "subject")
            subject = decoded(field.mid(equals + 1));
        else if (name == "body")
            body = decoded(field.mid(equals + 1));
        ++fields;
    }
    FUZZ_CHECK(fields == 2, "the URL has a subject and a body and nothing else");
    FUZZ_CHECK(subject == OrderMailSubject(order.captions), "the decoded subject is the subject");
    if (body != OrderMailBody(order))
        std::fprintf(stderr, "body:    %s\ndecoded: %s\n",
                     OrderMailBody(order).toUtf8().toPercentEncoding().constData(),
                     body.toUtf8().toPercentEncoding().constData());
    FUZZ_CHECK(body == OrderMailBody(order), "the decoded body is the body");
    return 0;
}
