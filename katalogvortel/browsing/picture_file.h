#pragma once
// Loading the catalogue's pictures (device photos, exploded-view drawings, the start picture). A
// picture that cannot be read raises PictureError with a message a user can read.
#include <QImage>
#include <QString>

#include <stdexcept>

class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A JPEG file, decoded as JPEG whatever its name says.
QImage LoadJpegPicture(const QString& file);

// Whether a picture name read from the catalogue stays inside the folder it is looked up in (the
// program's one rule for such names; the print path uses it too).
bool PictureNameAllowed(const QString& name);

// The JPEG picture `name` in `folder` (ending with a separator). A name that would leave the folder
// is refused as a missing picture is.
QImage LoadJpegPictureIn(const QString& folder, const QString& name);

// A picture in any format the file's content shows (the start picture is a BMP).
QImage LoadPicture(const QString& file);
