#include "orders/order_mail.h"

#include "base/parametry.h"

#include <QDesktopServices>
#include <QProcess>

namespace {

// The separator line between the sections of the body.
const QString kSeparator = QString(26, u'.') + u'\n';

void appendIndentedLines(QString& body, const QStringList& lines) {
    for (const QString& line : lines)
        body += QStringLiteral("  ") + line + u'\n';
}

} // namespace

QString CleanedPartName(const QString& nazwa) {
    QString name = nazwa + QStringLiteral(", ");
    name.remove(u'#');
    name.remove(u'&');
    name.remove(u'"');
    return name;
}

QString OrderMailSubject() {
    return TLUM[text::OrderHeading];
}

QString OrderMailBody(const OrderSheet& order) {
    QString body;
    body += TLUM[text::OrderHeading] + u' ' + order.number + u'\n';
    body += TLUM[text::Date] + QStringLiteral(": ") + order.date + u'\n';
    body += kSeparator;
    body += TLUM[text::PurchaserName] + u'\n';
    appendIndentedLines(body, order.purchaserLines);
    body += kSeparator;
    body += TLUM[text::PartsListHeading] + u'\n';
    body += u'[' + TLUM[text::Code] + QStringLiteral("], ") + TLUM[text::Description] + QStringLiteral(", ") +
            TLUM[text::Quantity] + u'\n';
    for (const OrderSheetLine& line : order.lines)
        body += QStringLiteral("[ ") + line.code + QStringLiteral(" ], ") + CleanedPartName(line.nazwa) +
                line.ilosc + u'\n';
    body += kSeparator;
    body += TLUM[text::SummaryHeading] + u'\n';
    body += QStringLiteral("  ") + TLUM[text::Quantity] + QStringLiteral(" :[ ") + order.totalQuantity +
            QStringLiteral(" ]\n");
    body += QStringLiteral("  ") + TLUM[text::SummaryValue] + QStringLiteral(" :[ ") + order.totalValue +
            QStringLiteral(" ]\n");
    body += kSeparator;
    body += TLUM[text::Remarks] + QStringLiteral(":\n");
    appendIndentedLines(body, order.remarkLines);
    return body;
}

QByteArray OrderMailEncodedUrl(const OrderSheet& order, const QString& recipient) {
    QByteArray url = "mailto:";
    url += QUrl::toPercentEncoding(recipient, "@");
    url += "?subject=";
    url += QUrl::toPercentEncoding(OrderMailSubject());
    url += "&body=";
    url += QUrl::toPercentEncoding(OrderMailBody(order));
    return url;
}

QUrl OrderMailUrl(const OrderSheet& order, const QString& recipient) {
    return QUrl::fromEncoded(OrderMailEncodedUrl(order, recipient), QUrl::StrictMode);
}

bool OrderMailFits(const OrderSheet& order, const QString& recipient) {
    return OrderMailEncodedUrl(order, recipient).size() <= kMaxMailUrlBytes;
}

bool RunUrlOpener(const QString& program, const QUrl& url, int waitMs, const LateFailure& lateFailure) {
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments({QString::fromLatin1(url.toEncoded())});
    // Nothing is read from the opener or from what it starts: its output goes where ours goes, so
    // that a full pipe can never stop it.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted(waitMs)) {
        delete process;
        return false;
    }
    if (!process->waitForFinished(waitMs) && process->state() != QProcess::NotRunning) {
        // Still running: it counts as having the URL and is watched from the event loop. Deleting a
        // QProcess kills its program, so the opener is kept in a list that lives as long as the
        // catalogue, until it ends and is freed; one that outlives the catalogue is left running.
        static auto* const runningOpeners = new QList<QProcess*>;
        runningOpeners->append(process);
        QObject::connect(process, &QProcess::finished, process,
                         [process, lateFailure](int exitCode, QProcess::ExitStatus status) {
                             runningOpeners->removeOne(process);
                             process->deleteLater();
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
    Q_UNUSED(lateFailure);
    return QDesktopServices::openUrl(url);
#endif
}

bool OpenOrderMail(const OrderSheet& order, const QString& recipient, const UrlOpener& opener,
                   const LateFailure& lateFailure) {
    const QUrl url = OrderMailUrl(order, recipient);
    if (!url.isValid())
        return false;
    if (opener)
        return opener(url, lateFailure);
    return OpenUrlOnDesktop(url, lateFailure);
}
