// Picture conversion: a JPEG written as a BMP of exactly its size and pixels.
#include "report/jpg_to_bmp.h"

#include "base/message_texts.h"

#include "picture_fixtures.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

namespace {

// Reads a whole file into memory so a test can compare an output file byte for byte before and
// after a conversion.
QByteArray fileBytes(const QString& file) {
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

TEST(JpgToBmp, EveryPixelOfTheDecodedJpegLandsInTheBitmap) {
    QTemporaryDir dir;
    // The sizes cover a single pixel, a common camera size and a small picture with odd sides, so
    // edge rows and columns are checked as well as the interior.
    for (const QSize size : {QSize(1, 1), QSize(640, 480), QSize(3, 7)}) {
        QImage src(size, QImage::Format_RGB32);
        QPainter p(&src);
        p.fillRect(src.rect(), QColor(200, 40, 10));
        p.setPen(Qt::blue);
        // The diagonal gives the picture detail, so a flipped row order or a shifted pixel would
        // show; a flat fill alone would pass even then.
        p.drawLine(0, 0, size.width() - 1, size.height() - 1);
        p.end();
        const QString in = dir.filePath("in.jpg"), out = dir.filePath("out.bmp");
        ASSERT_TRUE(src.save(in, "JPG", 90));
        TJPGtoBmp().CONVERT(in, out);
        QImageReader bmpReader(out);
        EXPECT_EQ(bmpReader.format(), "bmp");
        const QImage bmp = bmpReader.read().convertToFormat(QImage::Format_RGB32);
        // The bitmap is compared with the JPEG as Qt decodes it, not with src, because saving at
        // quality 90 already changes pixels; the conversion must keep exactly what decoding
        // yields.
        const QImage jpeg = QImage(in).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(bmp.size(), size);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                ASSERT_EQ(bmp.pixel(x, y), jpeg.pixel(x, y)) << x << "," << y;
    }
}

TEST(JpgToBmp, APngNamedJpgFailsAndLeavesTheOldBitmap) {
    QTemporaryDir dir;
    const QString png = dir.filePath("photo.jpg"), out = dir.filePath("repImg.bmp");
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(png, "PNG"));
    // A valid bitmap is placed at the output path first, so the byte comparison below can show
    // that a failed conversion neither overwrites nor truncates it.
    ASSERT_TRUE(img.save(out, "BMP"));
    const QByteArray before = fileBytes(out);
    try {
        TJPGtoBmp().CONVERT(png, out);
        FAIL() << "a PNG was read as JPEG";
    } catch (const ReportError& e) {
        // The error text must name the input path, so the user can tell which picture failed.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(png)) << e.what();
    }
    EXPECT_EQ(fileBytes(out), before);
}

TEST(JpgToBmp, AMissingInputOrOutputFolderFails) {
    QTemporaryDir dir;
    // The first call has no input file and the second has an output folder that does not exist;
    // both must throw ReportError rather than return quietly.
    EXPECT_THROW(TJPGtoBmp().CONVERT(dir.filePath("none.jpg"), dir.filePath("o.bmp")), ReportError);
    const QString in = dir.filePath("in.jpg");
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::gray);
    img.save(in, "JPG");
    EXPECT_THROW(TJPGtoBmp().CONVERT(in, dir.filePath("no/such/folder/o.bmp")), ReportError);
}

// An A4 drawing scanned at 600 dpi is converted and loaded into a picture object; a picture whose
// header claims more pixels than the bound is refused before it is decoded, saying so.
TEST(JpgToBmp, AScanOfAFullPageIsReadAndAnOversizedPictureIsRefusedByName) {
    QTemporaryDir dir;
    const QString in = dir.filePath("scan.jpg"), out = dir.filePath("repImg.bmp");
    {
        // 4960 by 7016 is A4 at 600 dpi (210 mm / 25.4 × 600 ≈ 4960, 297 mm ≈ 7016). The inner
        // scope frees this roughly 104 MB image (34,799,360 pixels × 3 bytes) before the
        // conversion runs.
        QImage scan(4960, 7016, QImage::Format_RGB888);
        scan.fill(QColor(250, 250, 245));
        ASSERT_TRUE(scan.save(in, "JPG", 50));
    }
    TJPGtoBmp().CONVERT(in, out);
    ReportObject picture;
    picture.LoadPicture(out);
    // Loading into a ReportObject checks that the bitmap is usable downstream at full size, not
    // just readable.
    EXPECT_EQ(picture.picture.size(), QSize(4960, 7016));

    // 20000 × 20000 is 400,000,000 pixels; the non-empty check makes sure the fixture produced a
    // header to test against.
    const QByteArray bytes = JpegClaimingSize(20000, 20000);
    ASSERT_FALSE(bytes.isEmpty());
    const QString huge = dir.filePath("huge.jpg");
    QFile f(huge);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    try {
        TJPGtoBmp().CONVERT(huge, out);
        FAIL() << "a picture of 400 million pixels was read";
    } catch (const ReportError& e) {
        // The message must match texts::PictureTooLarge exactly, carrying the path and both sides.
        EXPECT_EQ(QString::fromUtf8(e.what()), texts::PictureTooLarge(huge, 20000, 20000));
    }
    // QImageReader::size reads only the header, so checking the old bitmap stays cheap.
    EXPECT_EQ(QImageReader(out).size(), QSize(4960, 7016)); // the earlier bitmap stays
}
