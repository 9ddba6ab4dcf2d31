#include "orders/purchaser_file.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace purchaser_file {

QString PathIn(const QString& folder) {
    return folder + QStringLiteral("zam.dat");
}

std::optional<QString> Read(const QString& path) {
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Unable to open file \"" + path.toStdString() +
                                 "\": " + file.errorString().toStdString());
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
        throw std::runtime_error("Unable to create file \"" + path.toStdString() +
                                 "\": " + file.errorString().toStdString());
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error("Unable to write file \"" + path.toStdString() +
                                 "\": " + file.errorString().toStdString());
}

} // namespace purchaser_file
