#pragma once
// Reading pictures as large as a parts catalogue keeps them: an A4 drawing scanned at 600 dpi is
// 4960 × 7016 pixels, which Qt's default allocation limit (128 MB) refuses. Every picture that the
// reports and the exploded view decode is read here, with one bound: above it a picture is refused
// before it is decoded, with a message that says why.
#include <QByteArray>
#include <QImage>
#include <QString>

class QImageReader;

// The largest picture read: 1 GB of memory at four bytes per pixel (about 16 000 × 16 000 pixels).
inline constexpr int kPictureLimitMegabytes = 1024;
inline constexpr qint64 kMaxPicturePixels = qint64(kPictureLimitMegabytes) * 1024 * 1024 / 4;

// Why a picture was not read: too large (`message` names the picture and its size), or the reader's
// own reason.
struct PictureProblem {
    bool tooLarge = false;
    QString message;
};

// Reads the next picture of `reader` with its own settings (format, content sniffing). On failure a
// null image, and `problem` (when given) tells why; `name` names the picture in the message.
QImage ReadPicture(QImageReader& reader, const QString& name, PictureProblem* problem = nullptr);
// A picture file's bytes held in memory, its format taken from the content; a null image when they
// cannot be decoded or the picture is above the bound.
QImage ReadPicture(const QByteArray& bytes);
