/*
 * Tests ReadContactInfo and ContactMailUrl. Each reading test writes an ini file into a temporary
 * directory with writeIni, then reads it back with that directory as the program folder, and
 * checks the heading, the logo path, the spare-parts address and the office lines. The last test
 * reads the settings that demo::writeContactSettings writes instead of a hand-written file.
 */
#include "app/contact_info.h"

#include "contact_settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Always writes info.ini and truncates it, so one directory can take a fresh file for each case of
// a loop.
QString writeIni(const QTemporaryDir& dir, const QByteArray& text) {
    const QString path = dir.filePath(QStringLiteral("info.ini"));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
    return path;
}

// Native separators plus a trailing separator: the form a relative logo name is joined to, so
// "logo.bmp" is expected as folderOf(dir) + "logo.bmp".
QString folderOf(const QTemporaryDir& dir) {
    return QDir::toNativeSeparators(dir.path()) + QDir::separator();
}

} // namespace

// No file is written, so the read must give empty fields and empty office lists rather than fail.
TEST(ContactInfo, MissingFileReadsAsEmpty) {
    QTemporaryDir dir;
    const ContactInfo info = ReadContactInfo(dir.filePath(QStringLiteral("info.ini")), folderOf(dir));
    EXPECT_TRUE(info.heading.isEmpty());
    EXPECT_TRUE(info.logoFile.isEmpty());
    EXPECT_TRUE(info.sparePartsEmail.isEmpty());
    for (const auto& office : info.offices)
        EXPECT_TRUE(office.isEmpty());
}

TEST(ContactInfo, ReadsQuotedAndPlainValuesAsOneText) {
    QTemporaryDir dir;
    // The quoted heading keeps its commas and semicolons and loses its escapes. The plain address
    // loses its outer blanks. Line4 is not read because Line3 is absent, so office 0 holds two
    // lines, and office 1 is empty because there is no Office2 section.
    const QString path = writeIni(dir, "[Info]\n"
                                       "Heading=\"Zakład, Łódź; \\\"Vortel\\\"\"\n"
                                       "SparePartsEmail= parts@maker.example \n"
                                       "[Office1]\n"
                                       "Line1=12 Kiln Street, Unit 3\n"
                                       "Line2=\"Ash, Ember\"\n"
                                       "Line4=skipped after the gap\n");
    const ContactInfo info = ReadContactInfo(path, folderOf(dir));
    EXPECT_EQ(info.heading, QStringLiteral("Zakład, Łódź; \"Vortel\""));
    EXPECT_EQ(info.sparePartsEmail, QStringLiteral("parts@maker.example"));
    EXPECT_EQ(info.offices[0],
              (QStringList{QStringLiteral("12 Kiln Street, Unit 3"), QStringLiteral("Ash, Ember")}));
    EXPECT_TRUE(info.offices[1].isEmpty());
}

// A bare name is joined to the program folder, an absolute path is kept as written, and an empty
// value stays empty.
TEST(ContactInfo, LogoIsFoundInTheProgramFolder) {
    QTemporaryDir dir;
    const struct {
        QByteArray value;
        QString expected;
    } cases[] = {
        {"logo.bmp", folderOf(dir) + QStringLiteral("logo.bmp")},
        {"/opt/vortel/logo.bmp", QStringLiteral("/opt/vortel/logo.bmp")},
        {"", QString()},
    };
    for (const auto& c : cases) {
        const QString path = writeIni(dir, "[Info]\nLogo=" + c.value + "\n");
        EXPECT_EQ(ReadContactInfo(path, folderOf(dir)).logoFile, c.expected) << c.value.constData();
    }
}

TEST(ContactInfo, MailUrlHoldsTheAddressOnly) {
    const struct {
        const char* address;
        const char* url;
    } cases[] = {
        {"parts@maker.example", "mailto:parts@maker.example"},
        {"", "mailto:"},
        // Whatever the setting holds stays inside the address: no subject, body or attachment.
        {"a@b.example?attach=/etc/passwd&body=x", "mailto:a@b.example%3Fattach=/etc/passwd&body=x"},
    };
    for (const auto& c : cases) {
        // The "?" is encoded as %3F, so the whole setting stays in the mailto path and the URL
        // carries no query.
        const QUrl url = ContactMailUrl(QString::fromLatin1(c.address));
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString::fromLatin1(c.url)) << c.address;
        EXPECT_FALSE(url.hasQuery()) << c.address;
    }
}

TEST(ContactInfo, TheSampleInstallationsSettingsReadBackComplete) {
    QTemporaryDir dir;
    const QString folder = QDir::toNativeSeparators(dir.path()) + QDir::separator();
    demo::writeContactSettings(folder.toStdString());
    const ContactInfo info = ReadContactInfo(folder + ContactSettingsFileName(), folder);
    EXPECT_FALSE(info.heading.isEmpty());
    EXPECT_TRUE(info.sparePartsEmail.contains('@'));
    for (const QStringList& office : info.offices)
        EXPECT_GE(office.size(), 3);
    // The sample settings are expected to name a logo that exists on disk.
    EXPECT_TRUE(QFileInfo::exists(info.logoFile)) << info.logoFile.toStdString();
}
