#include "browsing/picture_file.h"

#include <QImageReader>

namespace {

QImage Read(QImageReader& reader, const QString& file) {
    QImage image = reader.read();
    if (image.isNull())
        throw PictureError(QStringLiteral("Cannot read the picture \"%1\": %2")
                               .arg(file, reader.errorString())
                               .toStdString());
    return image;
}

} // namespace

QImage LoadJpegPicture(const QString& file) {
    QImageReader reader(file, "jpeg");
    reader.setAutoDetectImageFormat(false);
    return Read(reader, file);
}

QImage LoadPicture(const QString& file) {
    QImageReader reader(file);
    return Read(reader, file);
}
