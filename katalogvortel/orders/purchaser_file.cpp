#include "orders/purchaser_file.h"

#include "base/message_texts.h"
#include "orders/order_error.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace purchaser_file {

namespace {

// Windows-1250 bytes 0x80..0xFF; the five bytes the code page leaves unassigned keep their own code.
constexpr char16_t kWindows1250High[128] = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

QString fromWindows1250(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text += b < 0x80 ? QChar(b) : QChar(kWindows1250High[b - 0x80]);
    }
    return text;
}

} // namespace

QString DecodeText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return fromWindows1250(bytes);
}

QString PathIn(const QString& folder) {
    return folder + QStringLiteral("zam.dat");
}

namespace {

QString limitText() {
    return QStringLiteral("%1 MiB").arg(kMaxBytes / (1024 * 1024));
}

// Opens the file for reading when it is a regular file (a link to one included). Never blocks on a
// pipe or device: the kind of file is checked once it is open.
bool openRegular(QFile& file, const QString& path) {
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) // a dangling link included
            return false;
        throw OrderError(texts::CannotOpenFile(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw OrderError(texts::PurchaserFileNotRegular(path));
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw OrderError(texts::CannotOpenFile(path, file.errorString()));
    }
#else
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    if (!info.isFile())
        throw OrderError(texts::PurchaserFileNotRegular(path));
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        throw OrderError(texts::CannotOpenFile(path, file.errorString()));
#endif
    return true;
}

} // namespace

std::optional<QString> Read(const QString& path) {
    QFile file;
    if (!openRegular(file, path))
        return std::nullopt;
    // One byte more than the limit tells a file that is too large, whatever its size claims.
    const QByteArray bytes = file.read(kMaxBytes + 1);
    if (bytes.size() > kMaxBytes)
        throw OrderError(texts::PurchaserFileTooLarge(path, limitText()));
    if (file.error() != QFileDevice::NoError)
        throw OrderError(texts::CannotOpenFile(path, file.errorString()));
    QString text = DecodeText(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

void Write(const QString& path, const QString& memoText) {
    QString text = memoText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // The reader takes a byte order mark at the start of the file for the file's signature: a text
    // that itself begins with one keeps it behind a signature of its own.
    if (text.startsWith(QChar(0xFEFF)))
        text.prepend(QChar(0xFEFF));
    // A pipe or device of that name would block or swallow the text.
    const QFileInfo existing(path);
    if (existing.exists() && !existing.isFile())
        throw OrderError(texts::PurchaserFileNotRegular(path));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw OrderError(texts::CannotCreateFile(path, file.errorString()));
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw OrderError(texts::CannotWriteFile(path, file.errorString()));
}

} // namespace purchaser_file
