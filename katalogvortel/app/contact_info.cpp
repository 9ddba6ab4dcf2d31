/*
 * Reads the Info window's contact data from an INI file with QSettings and builds the spare-parts
 * mailto URL; textValue turns each value into one text and addressLines gathers an office's
 * numbered lines.
 */
#include "app/contact_info.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

// A value with unquoted commas comes back from QSettings as a list; it is one text to us.
QString textValue(const QSettings& settings, const QString& key) {
    const QVariant v = settings.value(key);
    if (v.userType() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}

QStringList addressLines(QSettings& settings, const QString& group) {
    QStringList lines;
    settings.beginGroup(group);
    // Counting stops at the first missing number: Line1, Line2 and Line4 give two lines.
    for (int i = 1; settings.contains(QStringLiteral("Line%1").arg(i)); ++i)
        lines << textValue(settings, QStringLiteral("Line%1").arg(i));
    // Leaving the group returns to the root, so the next office's group is not nested under this
    // one.
    settings.endGroup();
    return lines;
}

} // namespace

QString ContactSettingsFileName() {
    return QStringLiteral("info.ini");
}

ContactInfo ReadContactInfo(const QString& iniPath, const QString& programFolder) {
    ContactInfo info;
    // A missing file, or a folder at iniPath, leaves every field empty.
    if (!QFileInfo(iniPath).isFile())
        return info;
    QSettings settings(iniPath, QSettings::IniFormat);
    info.heading = textValue(settings, QStringLiteral("Info/Heading"));
    info.sparePartsEmail = textValue(settings, QStringLiteral("Info/SparePartsEmail")).trimmed();
    const QString logo = textValue(settings, QStringLiteral("Info/Logo"));
    if (!logo.isEmpty())
        info.logoFile = QDir::isAbsolutePath(logo) ? logo : programFolder + logo;
    for (int i = 0; i < 3; ++i)
        info.offices[i] = addressLines(settings, QStringLiteral("Office%1").arg(i + 1));
    return info;
}

QUrl ContactMailUrl(const QString& address) {
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // DecodedMode takes a "%" in the address literally, not as an escape.
    url.setPath(address, QUrl::DecodedMode);
    return url;
}
