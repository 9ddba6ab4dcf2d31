#pragma once
// Picture conversion for reports: one JPEG file (a part photo or an exploded-view drawing) decoded
// and written as a Windows bitmap of exactly its width, height and pixels, which the report data
// module then loads into a template's picture object. A converter serves one conversion.
#include "report/lrf_template.h"

#include <QImage>
#include <QString>

class TJPGtoBmp {
public:
    TJPGtoBmp() = default;

    // Decodes INFILE as JPEG whatever its name says and writes OUTFILE as BMP, replacing it. Throws
    // ReportError when INFILE is missing, unreadable or no JPEG (OUTFILE is then left as it was)
    // and when OUTFILE cannot be written.
    void CONVERT(const QString& INFILE, const QString& OUTFILE);

private:
    QImage JPG;      // the decoded picture
    QImage JPGIMAGE; // its copy
    QImage BMPIMAGE; // the bitmap written to OUTFILE
};
