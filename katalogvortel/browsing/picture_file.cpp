/*
 * Loads pictures through QImageReader and turns every failure into a PictureError with a message
 * from texts. A file that is not there is reported before any read is tried. A picture that is too
 * large keeps the reader's own message, and any other unreadable picture gets a message naming the
 * file.
 */
#include "browsing/picture_file.h"

#include "base/message_texts.h"
#include "progfolder.h"
#include "report/picture_reader.h"

#include <QFileInfo>
#include <QImageReader>

namespace {

PictureError Missing(const QString& file) {
    return PictureError(texts::PictureMissing(file).toStdString());
}

QImage Read(QImageReader& reader, const QString& file) {
    if (!QFileInfo(file).isFile())
        throw Missing(file);
    PictureProblem problem;
    QImage image = ReadPicture(reader, file, &problem);
    if (image.isNull() && problem.tooLarge)
        throw PictureError(problem.message.toStdString());
    if (image.isNull())
        throw PictureError(texts::PictureUnreadable(file, problem.message).toStdString());
    return image;
}

} // namespace

QImage LoadJpegPicture(const QString& file) {
    QImageReader reader(file, "jpeg");
    // With auto-detection off, the reader decodes as JPEG whatever the file's ending or header
    // suggests.
    reader.setAutoDetectImageFormat(false);
    return Read(reader, file);
}

bool PictureNameAllowed(const QString& name) {
    return progfolder::isNameInsideFolder(name.toStdString());
}

QImage LoadJpegPictureIn(const QString& folder, const QString& name) {
    // A refused name gives the same message as a missing file.
    if (!PictureNameAllowed(name))
        throw Missing(name);
    return LoadJpegPicture(folder + name);
}

QImage LoadPicture(const QString& file) {
    QImageReader reader(file);
    return Read(reader, file);
}
