/*
 * Converts in three steps: a QImageReader fixed to JPEG feeds ReadPicture, whose PictureProblem
 * explains any failure; the image becomes 32-bit RGB; and QSaveFile writes the BMP, so OUTFILE is
 * replaced only when commit succeeds.
 */
#include "report/jpg_to_bmp.h"

#include "base/message_texts.h"
#include "report/picture_reader.h"

#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

void TJPGtoBmp::CONVERT(const QString& INFILE, const QString& OUTFILE) {
    if (!QFileInfo(INFILE).isFile())
        throw ReportError(texts::PictureFileMissing(INFILE).toStdString());
    QImageReader reader(INFILE, "jpeg");
    // Content may not choose another decoder, and no orientation tag rotates the picture, so the
    // bitmap keeps the stored width and height.
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
    PictureProblem problem;
    JPG = ReadPicture(reader, INFILE, &problem);
    if (JPG.isNull())
        throw ReportError(problem.tooLarge
                              ? problem.message.toStdString()
                              : texts::PictureFileNotJpeg(INFILE, problem.message).toStdString());
    JPGIMAGE = JPG;
    // Same width, height and pixel colours; a grey picture becomes a colour bitmap as well.
    BMPIMAGE = JPGIMAGE.convertToFormat(QImage::Format_RGB32);

    QSaveFile out(OUTFILE);
    if (!out.open(QIODevice::WriteOnly) || !BMPIMAGE.save(&out, "BMP") || !out.commit())
        throw ReportError(texts::PictureFileNotWritten(OUTFILE, out.errorString()).toStdString());
}
