// The purchaser file "zam.dat" holding any bytes: the memo text read from it has only "\n" line
// breaks, and writing that text and reading it again gives the same text.
#include "fuzz_check.h"
#include "orders/purchaser_file.h"

#include <QFile>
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

    const std::optional<QString> text = purchaser_file::Read(path);
    FUZZ_CHECK(text.has_value(), "an existing file gives a text");
    FUZZ_CHECK(!text->contains(QLatin1Char('\r')), "the text holds no carriage return");

    purchaser_file::Write(path, *text);
    FUZZ_CHECK(purchaser_file::Read(path) == text, "written and read again, the text is the same");
    return 0;
}
