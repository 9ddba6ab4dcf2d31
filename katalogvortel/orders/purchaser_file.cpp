#include "orders/purchaser_file.h"

#include "orders/order_error.h"
#include "shell/message_texts.h"

#include <QFile>
#include <QFileInfo>

namespace purchaser_file {

QString PathIn(const QString& folder) {
    return folder + QStringLiteral("zam.dat");
}

std::optional<QString> Read(const QString& path) {
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw OrderError(texts::CannotOpenFile(path, file.errorString()));
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

void Write(const QString& path, const QString& memoText) {
    QString text = memoText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw OrderError(texts::CannotCreateFile(path, file.errorString()));
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw OrderError(texts::CannotWriteFile(path, file.errorString()));
}

} // namespace purchaser_file
