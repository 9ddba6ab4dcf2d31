// The purchaser file "zam.dat" holding any bytes: the memo text read from it has only "\n" line
// breaks, and writing that text and reading it again gives the same text. The bytes are read as
// UTF-8 when they are valid UTF-8; otherwise as Windows-1250, one character per byte, ASCII as it
// stands and two different bytes never the same character (nothing of the old file is lost).
#include "fuzz_check.h"
#include "orders/purchaser_file.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    const QString path = purchaser_file::PathIn(dir.path() + QLatin1Char('/'));
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the input file");
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }

    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString decoded = purchaser_file::DecodeText(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8.decode(bytes);
    if (!utf8.hasError()) {
        FUZZ_CHECK(decoded == asUtf8, "valid UTF-8 is read as UTF-8");
    } else {
        FUZZ_CHECK(decoded.size() == bytes.size(), "Windows-1250: one character per byte");
        char16_t byByte[256] = {};
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            const char16_t c = decoded[i].unicode();
            FUZZ_CHECK(b >= 0x80 || c == b, "Windows-1250: ASCII as it stands");
            FUZZ_CHECK(byByte[b] == 0 || byByte[b] == c, "Windows-1250: a byte is always the same character");
            byByte[b] = c;
        }
        for (int a = 0x80; a < 256; ++a)
            for (int b = a + 1; b < 256; ++b)
                FUZZ_CHECK(byByte[a] == 0 || byByte[a] != byByte[b],
                           "Windows-1250: two bytes, two characters");
    }

    const std::optional<QString> text = purchaser_file::Read(path);
    FUZZ_CHECK(text.has_value(), "an existing file gives a text");
    FUZZ_CHECK(!text->contains(QLatin1Char('\r')), "the text holds no carriage return");

    purchaser_file::Write(path, *text);
    FUZZ_CHECK(purchaser_file::Read(path) == text, "written and read again, the text is the same");
    return 0;
}
