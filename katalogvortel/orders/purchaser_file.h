#pragma once
// The purchaser data file "zam.dat": the text of the order window's purchaser memo, UTF-8, lines
// separated by carriage return and line feed, with no line break after the last line unless the
// text ends with one. A file that the earlier Windows program wrote in Windows-1250 is read as such
// and written back in UTF-8.
#include <QByteArray>
#include <QString>

#include <optional>

namespace purchaser_file {

// The file's name in the folder `folder` (which ends with the separator).
QString PathIn(const QString& folder);

// The text of the file's bytes: UTF-8 when they are valid UTF-8, Windows-1250 otherwise.
QString DecodeText(const QByteArray& bytes);

// Largest purchaser file that is read.
inline constexpr qsizetype kMaxBytes = 1024 * 1024;

// The memo text that the file holds: line breaks (CR LF, CR or LF) become "\n"; a byte order mark
// at its start is its signature, not text. Nothing when the file does not exist; throws OrderError
// when it exists but cannot be read, is no regular file (a pipe, a device) or is larger than
// kMaxBytes.
std::optional<QString> Read(const QString& path);

// Writes the memo text ("\n" between lines), creating or overwriting the file; throws
// OrderError when it cannot be written or is no regular file.
void Write(const QString& path, const QString& memoText);

} // namespace purchaser_file
