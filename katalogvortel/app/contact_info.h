#pragma once
// The manufacturer's contact data that the Info window shows. They are a setting of the
// installation: the file "info.ini" in the program folder (INI, UTF-8):
//
//   [Info]
//   Heading=...            heading of the notice
//   Logo=...               logo picture, relative to the program folder (optional)
//   SparePartsEmail=...    spare-parts e-mail address: the link's text and its "mailto:" URL
//   [Office1]              first office; Line1, Line2 ... one key per address line
//   [Office2]              second office
//   [Office3]              third office
//
// A missing file or a missing value reads as empty.
#include <QString>
#include <QStringList>
#include <QUrl>

struct ContactInfo {
    QString heading;
    QString logoFile; // full path, empty when the setting is missing
    QStringList offices[3];
    QString sparePartsEmail;
};

// The settings file's name inside the program folder.
QString ContactSettingsFileName();

// Reads the contact data from `iniPath`; `programFolder` (ending with the separator) anchors the
// logo's relative path.
ContactInfo ReadContactInfo(const QString& iniPath, const QString& programFolder);

// "mailto:" followed by the address. The address only ever forms the URL's path, so that whatever
// it holds cannot add header fields (subject, body, attachments) to the message.
QUrl ContactMailUrl(const QString& address);
