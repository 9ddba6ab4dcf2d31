#pragma once
// Pictures made by the tests themselves.
#include <QBuffer>
#include <QByteArray>
#include <QImage>

// A small grey JPEG whose frame header claims `width` × `height` pixels: a reader that trusts the
// header would try to allocate the whole picture.
inline QByteArray JpegClaimingSize(int width, int height) {
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::gray);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "JPG");
    QByteArray bytes = buffer.data();
    const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof < 0)
        return {};
    const int sizes[] = {height, width}; // big-endian, height first
    for (int i = 0; i < 2; ++i) {
        bytes[sof + 5 + 2 * i] = char(sizes[i] >> 8);
        bytes[sof + 6 + 2 * i] = char(sizes[i] & 0xFF);
    }
    return bytes;
}
