#include "browsing/picture_file.h"

#include "base/message_texts.h"

#include <QFileInfo>
#include <QImageReader>

namespace {

QImage Read(QImageReader& reader, const QString& file) {
    if (!QFileInfo(file).isFile())
        throw PictureError(texts::PictureMissing(file).toStdString());
    QImage image = reader.read();
    if (image.isNull())
        throw PictureError(texts::PictureUnreadable(file, reader.errorString()).toStdString());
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
