/*
 * Builds the order e-mail from an OrderSheet and hands it to the desktop. OrderMailBody lays the
 * sections out between dotted lines, OrderMailEncodedUrl percent-encodes recipient, subject and
 * body into a "mailto:" URL, and OrderMailUrl parses it strictly. OpenOrderMail rejects an invalid
 * URL, then uses the caller's opener or OpenUrlOnDesktop, which on the free desktops runs xdg-open
 * through RunUrlOpener. An opener still running after the wait is kept alive and reports a later
 * failure through `lateFailure`.
 */
#include "orders/order_mail.h"

#include "base/parametry.h" // TextTable, for OrderCaptions::FromTextTable

#include <QDesktopServices>
#include <QProcess>

namespace {

// The separator line between the sections of the body.
const QString kSeparator = QString(26, u'.') + u'\n';

void appendIndentedLines(QString& body, const QStringList& lines) {
    // Every line gets two leading spaces and its own line feed; an empty list adds nothing.
    for (const QString& line : lines)
        body += QStringLiteral("  ") + line + u'\n';
}

} // namespace

QString CleanedPartName(const QString& nazwa) {
    // The ", " goes on first, so the quantity can follow directly: `Bolt "M6" & nut` becomes `Bolt
    // M6  nut, `.
    QString name = nazwa + QStringLiteral(", ");
    name.remove(u'#');
    name.remove(u'&');
    name.remove(u'"');
    return name;
}

OrderCaptions OrderCaptions::FromTextTable(const TextTable& table) {
    OrderCaptions c;
    c.order = table[text::OrderHeading];
    c.date = table[text::Date];
    c.purchaser = table[text::PurchaserName];
    c.partsList = table[text::PartsListHeading];
    c.code = table[text::Code];
    c.description = table[text::Description];
    c.quantity = table[text::Quantity];
    c.summary = table[text::SummaryHeading];
    c.value = table[text::SummaryValue];
    c.remarks = table[text::Remarks];
    c.pos = table[text::PosColumn];
    c.partDescription = table[text::PartDescription];
    c.price = table[text::PriceColumn];
    c.quantityColumn = table[text::QuantityColumn];
    c.valueColumn = table[text::ValueColumn];
    return c;
}

QString OrderMailSubject(const OrderCaptions& captions) {
    return captions.order;
}

QString OrderMailBody(const OrderSheet& order) {
    const OrderCaptions& c = order.captions;
    QString body;
    body += c.order + u' ' + order.number + u'\n';
    body += c.date + QStringLiteral(": ") + order.date + u'\n';
    body += kSeparator;
    body += c.purchaser + u'\n';
    appendIndentedLines(body, order.purchaserLines);
    body += kSeparator;
    body += c.partsList + u'\n';
    // The column heading line, for instance "[Code], Description, Quantity".
    body += u'[' + c.code + QStringLiteral("], ") + c.description + QStringLiteral(", ") + c.quantity + u'\n';
    for (const OrderSheetLine& line : order.lines)
        body += QStringLiteral("[ ") + line.code + QStringLiteral(" ], ") + CleanedPartName(line.nazwa) +
                line.ilosc + u'\n';
    body += kSeparator;
    body += c.summary + u'\n';
    body += QStringLiteral("  ") + c.quantity + QStringLiteral(" :[ ") + order.totalQuantity +
            QStringLiteral(" ]\n");
    body +=
        QStringLiteral("  ") + c.value + QStringLiteral(" :[ ") + order.totalValue + QStringLiteral(" ]\n");
    body += kSeparator;
    body += c.remarks + QStringLiteral(":\n");
    appendIndentedLines(body, order.remarkLines);
    return body;
}

QByteArray OrderMailEncodedUrl(const OrderSheet& order, const QString& recipient) {
    QByteArray url = "mailto:";
    // Only '@' is kept beyond the unreserved characters; in subject and body '\n' becomes %0A and
    // '&' %26, so neither can cut the query short.
    url += QUrl::toPercentEncoding(recipient, "@");
    url += "?subject=";
    url += QUrl::toPercentEncoding(OrderMailSubject(order.captions));
    url += "&body=";
    url += QUrl::toPercentEncoding(OrderMailBody(order));
    return url;
}

QUrl OrderMailUrl(const OrderSheet& order, const QString& recipient) {
    // In strict mode a malformed encoding gives an invalid URL, which OpenOrderMail refuses.
    return QUrl::fromEncoded(OrderMailEncodedUrl(order, recipient), QUrl::StrictMode);
}

bool OrderMailFits(const OrderSheet& order, const QString& recipient) {
    // The encoded byte count is measured, not the text length, since each escaped byte takes
    // three.
    return OrderMailEncodedUrl(order, recipient).size() <= kMaxMailUrlBytes;
}

bool RunUrlOpener(const QString& program, const QUrl& url, int waitMs, const LateFailure& lateFailure) {
    // Made on the heap because a running opener may outlive this call.
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments({QString::fromLatin1(url.toEncoded())});
    // Nothing is read from the opener or from what it starts: its output goes where ours goes, so
    // that a full pipe can never stop it.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // Reading from the null device, the opener can never wait for input.
    process->setStandardInputFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted(waitMs)) {
        delete process;
        return false;
    }
    // An opener that ended within the wait, or crashed, falls through to the exit-status check
    // below.
    if (!process->waitForFinished(waitMs) && process->state() != QProcess::NotRunning) {
        // Still running: it counts as having the URL and is watched from the event loop. Deleting a
        // QProcess kills its program, so the opener is kept in a list that lives as long as the
        // catalogue, until it ends and is freed; one that outlives the catalogue is left running.
        static auto* const runningOpeners = new QList<QProcess*>;
        runningOpeners->append(process);
        // With the process as context, the connection goes when the process is deleted.
        QObject::connect(process, &QProcess::finished, process,
                         [process, lateFailure](int exitCode, QProcess::ExitStatus status) {
                             runningOpeners->removeOne(process);
                             process->deleteLater();
                             // A crash or a non-zero status counts as failure; an empty
                             // `lateFailure` is skipped.
                             if ((status != QProcess::NormalExit || exitCode != 0) && lateFailure)
                                 lateFailure();
                         });
        return true;
    }
    const bool ok = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    delete process;
    return ok;
}

bool OpenUrlOnDesktop(const QUrl& url, const LateFailure& lateFailure) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return RunUrlOpener(QStringLiteral("xdg-open"), url, kUrlOpenerWaitMs, lateFailure);
#else
    // QDesktopServices::openUrl answers at once, so no late failure is reported there.
    Q_UNUSED(lateFailure);
    return QDesktopServices::openUrl(url);
#endif
}

bool OpenOrderMail(const OrderSheet& order, const QString& recipient, const UrlOpener& opener,
                   const LateFailure& lateFailure) {
    const QUrl url = OrderMailUrl(order, recipient);
    // Nothing is handed over when the URL did not parse.
    if (!url.isValid())
        return false;
    // A caller's opener replaces the desktop entirely, with the same late-failure callback.
    if (opener)
        return opener(url, lateFailure);
    return OpenUrlOnDesktop(url, lateFailure);
}
