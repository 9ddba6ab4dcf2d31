#include "report/picture_reader.h"

#include "base/message_texts.h"

#include <QBuffer>
#include <QImageReader>

QImage ReadPicture(QImageReader& reader, const QString& name, PictureProblem* problem) {
    // Qt's own limit, raised to the bound once for every reader of the program.
    if (QImageReader::allocationLimit() < kPictureLimitMegabytes)
        QImageReader::setAllocationLimit(kPictureLimitMegabytes);
    const QSize size = reader.size(); // from the header; invalid when the format cannot tell
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPicturePixels) {
        if (problem)
            *problem = {true, texts::PictureTooLarge(name, size.width(), size.height())};
        return {};
    }
    QImage image = reader.read();
    if (image.isNull() && problem)
        *problem = {false, reader.errorString()};
    return image;
}

QImage ReadPicture(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return ReadPicture(reader, QString());
}
