// Unpacking an update package: the folder structure and overwriting, entry names that would lead
// out of the staging folder, links, oversized and damaged packages, and the copy of files/.
#include "update/package_unpack.h"
#include "update_package.h"

#include "base/message_texts.h"
#include "text_parts.h"

#include <QTemporaryDir>

#include <archive_entry.h>

#include <sys/mount.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <system_error>
#include <tuple>

namespace fs = std::filesystem;
using demo::ZipEntry;
using update::PackageError;

namespace {

// Reads the whole file as bytes; a missing or unreadable file gives an empty string, which
// Outside() relies on before any package has been written.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const fs::path& file, const std::string& text) {
    // Makes the parent folders first, so a test can name a deep path such as
    // staging_/files/schemat/a.jpg in one call.
    fs::create_directories(file.parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the caller reads or unpacks it.
    std::ofstream(file, std::ios::binary) << text;
}

// A ZIP file written byte by byte, stored without compression, for what libarchive's writer will not
// write: names with any bytes, the UTF-8 flag, Unix permission bits.
struct RawEntry {
    std::string name;
    std::string data;
    bool utf8Flag = false;
    // Unix keeps the file type in the upper bits (0100000 for a plain file) and the permission
    // bits below it; WriteRawZip stores this value shifted into the upper half of the entry's
    // external attributes.
    unsigned mode = 0100644; // file type and permission bits, as Unix stores them
};

// Checks the data one bit at a time rather than by a table, starting from all ones and inverting
// the result at the end; speed does not matter for the few bytes these tests write.
std::uint32_t Crc32(const std::string& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Appends the lowest `bytes` bytes of value, least significant first, as ZIP fields are stored:
// Put(out, 0x1234, 2) appends 0x34 then 0x12.
void Put(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

void WriteRawZip(const fs::path& zip, const std::vector<RawEntry>& entries) {
    // The local headers and data go into `file` while the central directory records are collected
    // in `directory`, which is appended once every entry is written.
    std::string file, directory;
    for (const RawEntry& e : entries) {
        const std::uint32_t crc = Crc32(e.data);
        // The local header's position, recorded so the central directory record can point back to
        // it.
        const std::size_t offset = file.size();
        const unsigned flags = e.utf8Flag ? 0x800 : 0;
        // Local header: signature, version needed, flags, then zero for both the method (stored,
        // no compression) and the time and date.
        Put(file, 0x04034b50, 4), Put(file, 20, 2), Put(file, flags, 2), Put(file, 0, 2), Put(file, 0, 4);
        // Stored data is not compressed, so the compressed and unpacked sizes are both the data's
        // length.
        Put(file, crc, 4), Put(file, e.data.size(), 4), Put(file, e.data.size(), 4);
        Put(file, e.name.size(), 2), Put(file, 0, 2);
        file += e.name + e.data;
        // Central directory record; the made-by value 0x0314 puts 3 in its high byte, which tells
        // readers that the external attributes hold Unix mode bits.
        Put(directory, 0x02014b50, 4), Put(directory, 0x0314, 2), Put(directory, 20, 2);
        Put(directory, flags, 2), Put(directory, 0, 2), Put(directory, 0, 4), Put(directory, crc, 4);
        Put(directory, e.data.size(), 4), Put(directory, e.data.size(), 4), Put(directory, e.name.size(), 2);
        Put(directory, 0, 2), Put(directory, 0, 2), Put(directory, 0, 2), Put(directory, 0, 2);
        // The mode goes into the upper 16 bits of the external attributes, followed by the local
        // header's offset taken above.
        Put(directory, std::uint64_t(e.mode) << 16, 4), Put(directory, offset, 4);
        directory += e.name;
    }
    // The end record needs the offset at which the central directory begins, which is the length
    // of everything written before it.
    const std::size_t directoryAt = file.size();
    file += directory;
    // End of central directory record: no disk numbers, the entry count twice (this disk and in
    // all), the directory's size and offset, and no comment.
    Put(file, 0x06054b50, 4), Put(file, 0, 2), Put(file, 0, 2), Put(file, entries.size(), 2);
    Put(file, entries.size(), 2), Put(file, directory.size(), 4), Put(file, directoryAt, 4), Put(file, 0, 2);
    std::ofstream(zip, std::ios::binary) << file;
}

// Makes the entry `name` of a ZIP file declare `size` bytes of data once unpacked, in its central
// directory record and its own header.
void UnderDeclare(const fs::path& zip, const std::string& name, std::uint32_t size) {
    // Patches bytes in place so the rest of the archive (offsets, CRC, data) stays as the writer
    // made it and only the size claim becomes false.
    std::string bytes = ReadText(zip);
    std::string value;
    Put(value, size, 4);
    // For each record type the triple gives its signature, the offset of its unpacked-size field
    // and the offset at which the name starts (46 in a central record, 30 in a local header).
    for (const auto& [signature, sizeAt, nameAt] :
         {std::tuple{std::string("PK\1\2", 4), 24, 46}, std::tuple{std::string("PK\3\4", 4), 22, 30}})
        for (size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 1))
            if (bytes.compare(at + nameAt, name.size(), name) == 0 &&
                bytes.compare(at + sizeAt, 4, std::string(4, '\0')) != 0)
                bytes.replace(at + sizeAt, 4, value);
    // Truncating rewrite: the patched bytes are the same length as the original, so the file keeps
    // its size.
    std::ofstream(zip, std::ios::binary | std::ios::trunc) << bytes;
}

// Every file below `root` with its content, "relative=content", sorted.
std::vector<std::string> Tree(const fs::path& root) {
    // A missing root gives an empty list, so a test can compare a folder that was never made with
    // an empty tree.
    std::vector<std::string> out;
    if (!fs::exists(root))
        return out;
    for (auto& e : fs::recursive_directory_iterator(root))
        out.push_back(e.path().lexically_relative(root).generic_string() +
                      (e.is_directory() ? "/" : "=" + ReadText(e.path())));
    // The directory iterator gives no fixed order; sorting makes the comparison independent of it.
    std::sort(out.begin(), out.end());
    return out;
}

// Every test gets its own temporary folder, removed with dir_ when the fixture ends.
class UnpackTest : public ::testing::Test {
public:
    // A program folder `prog` with a staging folder `prog/rir`, beside a folder `outside`.
    UnpackTest() : root_(dir_.path().toStdString()), prog_(root_ / "prog"), staging_(prog_ / "rir") {
        fs::create_directories(staging_);
        fs::create_directories(root_ / "outside");
        // A file from an earlier pass, kept in the staging folder so tests can show whether
        // unpacking leaves existing files alone.
        WriteText(staging_ / "old.txt", "from an earlier package");
    }

    // Always writes root_/package.zip, so a second call replaces the first package.
    fs::path Zip(const std::vector<ZipEntry>& entries) {
        const fs::path zip = root_ / "package.zip";
        demo::writeZip(zip.string(), entries);
        return zip;
    }

protected:
    // Everything outside the staging folder: the program folder without rir/, and `outside`.
    std::vector<std::string> Outside() {
        // Lists the whole temporary root, then drops every entry below prog/rir/ (the folder
        // itself included) and the package file as it is now.
        std::vector<std::string> all = Tree(root_);
        std::vector<std::string> out;
        for (const std::string& e : all)
            if (e.rfind("prog/rir/", 0) != 0 && e != "package.zip=" + ReadText(root_ / "package.zip"))
                out.push_back(e);
        return out;
    }

    QTemporaryDir dir_;
    fs::path root_;
    fs::path prog_;
    fs::path staging_;
};

TEST_F(UnpackTest, UnpacksWithFolderStructureAndOverwrites) {
    // An old version of a file the package also holds, to show that unpacking overwrites it.
    WriteText(staging_ / "files" / "schemat" / "a.jpg", "old a");
    // Backslash separators, a leading "./" and folder-only entries are mixed in to show they all
    // land as plain folders under the staging folder.
    const fs::path zip = Zip({{"baza11.db", ZipEntry::Kind::File, "db", {}, {}},
                              {"files/", ZipEntry::Kind::Folder, {}, {}, {}},
                              {"files/schemat/a.jpg", ZipEntry::Kind::File, "new a", {}, {}},
                              {"files\\graf\\b.jpg", ZipEntry::Kind::File, "b", {}, {}},
                              {"./bin/katalogvortel.exe", ZipEntry::Kind::File, "exe", {}, {}},
                              {"empty/", ZipEntry::Kind::Folder, {}, {}, {}}});
    // UnpackPackage returns true on success and throws PackageError on refusal, as the later tests
    // show.
    ASSERT_TRUE(update::UnpackPackage(zip, staging_));
    // old.txt is still there: unpacking adds and overwrites, it does not empty the staging folder
    // first.
    EXPECT_EQ(Tree(staging_),
              (std::vector<std::string>{"baza11.db=db", "bin/", "bin/katalogvortel.exe=exe", "empty/",
                                        "files/", "files/graf/", "files/graf/b.jpg=b", "files/schemat/",
                                        "files/schemat/a.jpg=new a", "old.txt=from an earlier package"}));
}

TEST_F(UnpackTest, MakesTheStagingFolderWhenMissing) {
    // Without the staging folder the unpacking has to create it itself.
    fs::remove_all(staging_);
    ASSERT_TRUE(update::UnpackPackage(Zip({{"a", ZipEntry::Kind::File, "x", {}, {}}}), staging_));
    EXPECT_EQ(Tree(staging_), std::vector<std::string>{"a=x"});
}

struct EntryNameCase {
    const char* name;
    const char* entry;
    // The Root case also expects "": "./" is accepted and lands on the staging folder itself.
    const char* expected; // "" for refused... or the landing path
    bool refused;
};

// Calls CheckedEntryPath directly, so these cases need no archive.
class EntryNames : public ::testing::TestWithParam<EntryNameCase> {};

TEST_P(EntryNames, LandInsideTheStagingFolderOrAreRefused) {
    const EntryNameCase& c = GetParam();
    // A refused name must throw; an accepted one must come back with "/" separators and no "."
    // parts.
    if (c.refused)
        EXPECT_THROW(update::CheckedEntryPath(c.entry), PackageError);
    else
        EXPECT_EQ(update::CheckedEntryPath(c.entry), c.expected);
}

// Any ".." part is refused, even one that stays inside (files/../x), while ".." inside a name such
// as a..b is kept; drive letters and server names are refused as well.
INSTANTIATE_TEST_SUITE_P(
    Names, EntryNames,
    ::testing::Values(
        EntryNameCase{"Plain", "files/a.jpg", "files/a.jpg", false},
        EntryNameCase{"Backslashes", "files\\graf\\a.jpg", "files/graf/a.jpg", false},
        EntryNameCase{"DotParts", "./files/./a", "files/a", false},
        EntryNameCase{"Folder", "files/", "files", false},
        EntryNameCase{"DoubleDotsInAName", "files/a..b", "files/a..b", false},
        EntryNameCase{"Root", "./", "", false}, EntryNameCase{"ClimbsOut", "../x", "", true},
        EntryNameCase{"ClimbsOutLater", "files/../../x", "", true},
        EntryNameCase{"ClimbsOutWithBackslashes", "files\\..\\..\\x", "", true},
        EntryNameCase{"ClimbsWithinStillRefused", "files/../x", "", true},
        EntryNameCase{"Absolute", "/tmp/x", "", true}, EntryNameCase{"AbsoluteBackslash", "\\x", "", true},
        EntryNameCase{"Drive", "C:/x", "", true}, EntryNameCase{"DriveRelative", "c:x", "", true},
        EntryNameCase{"Server", "\\\\server\\share\\x", "", true}, EntryNameCase{"Empty", "", "", true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- hostile and damaged packages ----

// Part of a refusal's text: a fixed text, or one of the named texts, taken when the test runs (in the
// build's language).
struct Reason {
    // The fixed text is captured by pointer, so it must be a string literal or live as long as the
    // case does.
    Reason(const char* fixed) : text([fixed] { return std::string(fixed); }) {}
    // The named text's function is called only when text() is, so the message is built inside the
    // running test and not while the case table is set up.
    Reason(std::function<QString()> named) : text([named] { return named().toStdString(); }) {}
    std::function<std::string()> text;
};

struct HostileCase {
    const char* name;
    // Gets the fixture and its root folder, writes the package and returns its path.
    std::function<fs::path(UnpackTest&, const fs::path& root)> make; // returns the package
    Reason reason;                                                   // part of the refusal
    bool foundWhileWriting = false; // otherwise refused before anything is written
};

// Runs each hostile case on the same fixture, with the earlier pass's old.txt in the staging
// folder.
class HostilePackages : public UnpackTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostilePackages, AreRefusedWithNothingWrittenAnywhere) {
    const HostileCase& c = GetParam();
    const fs::path zip = c.make(*this, root_);
    // Snapshots of everything outside the staging folder and of the staging folder itself, taken
    // after the package exists, to show that a refusal changes neither.
    const std::vector<std::string> before = Outside();
    const std::vector<std::string> stagingBefore = Tree(staging_);
    update::UnpackLimits limits;
    // A small bound, so the oversized cases below can pass it without writing large packages.
    limits.maxBytes = 100000;
    // With progress logged from zero bytes, any log line means writing had begun; an empty log
    // proves the refusal came first.
    limits.progressFromBytes = 0; // the unpacking logs when it begins to write
    std::vector<std::string> log;
    try {
        update::UnpackPackage(zip, staging_, limits, {},
                              [&](const std::string& line) { log.push_back(line); });
        ADD_FAILURE() << "not refused";
    } catch (const PackageError& e) {
        // A substring check: the reason must appear inside the refusal's message, which can say
        // more around it.
        EXPECT_NE(std::string(e.what()).find(c.reason.text()), std::string::npos) << e.what() << "\n"
                                                                                  << c.reason.text();
    }
    if (!c.foundWhileWriting)
        EXPECT_TRUE(log.empty()) << "refused only after writing began: " << log.front();
    EXPECT_EQ(Outside(), before);
    EXPECT_EQ(Tree(staging_), stagingBefore);
    // Checked directly as well: the ZipSlip and link cases aim at outside/evil and the absolute
    // case at /tmp/evil-update-entry.
    EXPECT_FALSE(fs::exists(root_ / "outside" / "evil"));
    EXPECT_FALSE(fs::exists(fs::path("/tmp/evil-update-entry")));
}

// A plain file entry with its data and no mode or link target.
ZipEntry File(const std::string& name, const std::string& data) {
    return {name, ZipEntry::Kind::File, data, {}, {}};
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, HostilePackages,
    ::testing::Values(
        HostileCase{
            "NameWithAZeroByte",
            [](UnpackTest&, const fs::path& root) {
                // The length 20 keeps the zero byte and ".txt" in the name; a plain literal would
                // end the string at the zero.
                WriteRawZip(root / "package.zip", {{std::string("files/baza11.db\0.txt", 20), "x"}});
                return root / "package.zip";
            },
            Reason([] { return texts::EntryNameHasZeroByte(QStringLiteral("files/baza11.db\\x00.txt")); })},
        HostileCase{"NameMarkedUtf8ThatIsNot",
                    [](UnpackTest&, const fs::path& root) {
                        // The literal is split because "\xFEa" would be read as one hex escape, a
                        // also being a hex digit.
                        WriteRawZip(root / "package.zip", {{"files/\xFF\xFE"
                                                            "a.jpg",
                                                            "x", true}});
                        return root / "package.zip";
                    },
                    Reason([] { return texts::EntryNameNotUtf8(QStringLiteral("files/\\xFF\\xFEa.jpg")); })},
        HostileCase{
            "NameWithAnOverlongSlash",
            [](UnpackTest&, const fs::path& root) {
                // The bytes C0 AF are an overlong form, which UTF-8 does not allow, so the name is
                // refused as not UTF-8 before any path check.
                WriteRawZip(root / "package.zip", {{"files\xC0\xAF..\xC0\xAFx", "x", true}});
                return root / "package.zip";
            },
            Reason([] { return texts::EntryNameNotUtf8(QStringLiteral("files\\xC0\\xAF..\\xC0\\xAFx")); })},
        HostileCase{"LargerThanItDeclares",
                    [](UnpackTest& t, const fs::path&) {
                        // 1 MiB of data, over the 100000-byte bound, but declared as 100 bytes, so
                        // the size check made before writing passes and only the writing can find
                        // the lie.
                        const fs::path zip = t.Zip({File("files/a.jpg", std::string(1 << 20, 'a'))});
                        UnderDeclare(zip, "files/a.jpg", 100);
                        return zip;
                    },
                    Reason([] { return texts::EntryLargerThanDeclared(QStringLiteral("files/a.jpg")); }),
                    true},
        HostileCase{"ANameTooLongForTheDisk",
                    [](UnpackTest& t, const fs::path&) {
                        // The 304-character name is longer than the 255 bytes common Linux file
                        // systems allow, so the failure comes from the file system while writing.
                        return t.Zip({File("files/" + std::string(300, 'n') + ".jpg", "x")});
                    },
                    Reason([] {
                        return texts::EntryNotWritten(
                            QString::fromStdString("files/" + std::string(300, 'n') + ".jpg"),
                            QString::fromStdString(std::generic_category().message(ENAMETOOLONG)));
                    }),
                    true},
        HostileCase{"ZipSlip",
                    [](UnpackTest& t, const fs::path&) {
                        // A good entry comes first: nothing may be written even for it, so the
                        // whole package is checked before writing begins.
                        return t.Zip({File("baza11.db", "db"), File("files/../../../outside/evil", "x")});
                    },
                    Reason([] { return TextAfter(texts::EntryLeavesStaging(TextMark)); })},
        HostileCase{"AbsolutePath",
                    [](UnpackTest& t, const fs::path&) {
                        return t.Zip({File("baza11.db", "db"), File("/tmp/evil-update-entry", "x")});
                    },
                    Reason([] { return TextAfter(texts::EntryIsAbsolute(TextMark)); })},
        HostileCase{"SymbolicLinkPointingOut",
                    [](UnpackTest& t, const fs::path& root) {
                        // The link entry would make files point at outside, and the next entry
                        // would then be written through it.
                        return t.Zip({File("baza11.db", "db"),
                                      {"files", ZipEntry::Kind::Symlink, {}, {}, (root / "outside").string()},
                                      File("files/evil", "x")});
                    },
                    Reason([] { return TextAfter(texts::EntryIsSymbolicLink(TextMark)); })},
        HostileCase{"OversizedEntry",
                    [](UnpackTest& t, const fs::path&) {
                        // One entry of 200000 bytes against the bound of 100000.
                        return t.Zip({File("baza11.db", "db"), File("files/big", std::string(200000, 'a'))});
                    },
                    Reason([] { return TextBefore(texts::PackageTooLarge(1).replace(u'1', TextMark)); })},
        // Each file under the bound, together over it.
        HostileCase{
            "OversizedTogether",
            [](UnpackTest& t, const fs::path&) {
                // 60000 + 60000 = 120000 bytes, over the 100000 bound, though each entry alone is
                // under it.
                return t.Zip({File("a", std::string(60000, 'a')), File("b", std::string(60000, 'b'))});
            },
            Reason([] { return TextBefore(texts::PackageTooLarge(1).replace(u'1', TextMark)); })},
        HostileCase{
            "TruncatedZip",
            [](UnpackTest& t, const fs::path&) {
                // The first entry's 5000 bytes push the directory well away from the start, so
                // cutting 30 bytes from the end damages only the records that close the file.
                const fs::path zip = t.Zip({File("baza11.db", std::string(5000, 'd')), File("files/a", "a")});
                fs::resize_file(zip, fs::file_size(zip) - 30);
                return zip;
            },
            Reason([] { return TextBefore(texts::PackageDamaged(TextMark)); })},
        HostileCase{"CorruptedData",
                    [](UnpackTest& t, const fs::path&) {
                        std::string data;
                        // Numbers of varied length give data that is not a single repeated byte.
                        for (int i = 0; i < 4000; ++i)
                            data += std::to_string(i * 7919 % 1000);
                        const fs::path zip = t.Zip({File("baza11.db", data)});
                        std::fstream f(zip, std::ios::in | std::ios::out | std::ios::binary);
                        // Offset 200 lies past the local header and the nine-letter name of the
                        // only entry, so the bytes written here damage its data and not its
                        // header.
                        f.seekp(200);
                        f.write("\x55\xAA\x55\xAA\x55\xAA", 6);
                        return zip;
                    },
                    Reason([] { return TextBefore(texts::PackageDamaged(TextMark)); }), true},
        HostileCase{"NoZipAtAll",
                    [](UnpackTest&, const fs::path& root) {
                        // A text file named like a package must be refused as damaged, not as any
                        // other kind of fault.
                        WriteText(root / "package.zip", "This is a price list, not a package.\n");
                        return root / "package.zip";
                    },
                    Reason([] { return TextBefore(texts::PackageDamaged(TextMark)); })},
        // Found by fuzzing: a name that is a file and also a folder on the way to another entry
        // failed as a file-system error while writing instead of being refused.
        HostileCase{"FileThenFolderOfTheSameName",
                    [](UnpackTest& t, const fs::path&) {
                        // files/fi as a file and then as the folder of files/fi/ok.txt.
                        return t.Zip({File("files/fi", "a"), File("files/fi/ok.txt", "b")});
                    },
                    Reason([] { return TextAfter(texts::EntryIsFileAndFolder(TextMark)); })},
        HostileCase{
            "FolderEntryThenFileOfTheSameName",
            [](UnpackTest& t, const fs::path&) {
                return t.Zip({{"files/sub/", ZipEntry::Kind::Folder, {}, {}, {}}, File("files/sub", "b")});
            },
            Reason([] { return TextAfter(texts::EntryIsFileAndFolder(TextMark)); })},
        HostileCase{"EmptyFile",
                    [](UnpackTest&, const fs::path& root) {
                        // A file of no bytes at all.
                        WriteText(root / "package.zip", "");
                        return root / "package.zip";
                    },
                    Reason([] { return TextBefore(texts::PackageDamaged(TextMark)); })}),
    [](const auto& info) { return std::string(info.param.name); });

// A ZIP file has no hard-link entries of its own (libarchive writes one as an empty file); an entry
// that libarchive would give as a hard link is refused all the same.
TEST(PackageEntries, HardLinksSymbolicLinksAndSpecialFilesAreRefused) {
    struct Case {
        QString refusal;
        std::function<void(archive_entry*)> set;
    };
    const QString name = QStringLiteral("files/x");
    // Each case starts from a regular file named files/x and changes it into a hard link, a
    // symbolic link or a FIFO.
    const std::vector<Case> cases = {
        {texts::EntryIsHardLink(name),
         [](archive_entry* e) { archive_entry_set_hardlink(e, "/etc/passwd"); }},
        {texts::EntryIsSymbolicLink(name),
         [](archive_entry* e) {
             archive_entry_set_filetype(e, AE_IFLNK);
             archive_entry_set_symlink(e, "/etc");
         }},
        {texts::EntryIsNoFileOrFolder(name),
         [](archive_entry* e) { archive_entry_set_filetype(e, AE_IFIFO); }},
    };
    for (const Case& c : cases) {
        // The deleter frees the entry even when CheckedEntry throws.
        std::unique_ptr<archive_entry, void (*)(archive_entry*)> e(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname(e.get(), "files/x");
        archive_entry_set_filetype(e.get(), AE_IFREG);
        c.set(e.get());
        std::string relative;
        try {
            // relative is an output the check fills for an accepted entry; here it is never read.
            update::CheckedEntry(e.get(), relative);
            ADD_FAILURE() << c.refusal.toStdString() << " not refused";
        } catch (const PackageError& err) {
            // The whole message must match: the entry's own refusal wrapped by PackageRefused.
            EXPECT_EQ(err.what(), texts::PackageRefused(c.refusal).toStdString());
        }
    }
}

TEST_F(UnpackTest, ALinkAlreadyInTheStagingFolderIsNotFollowed) {
    // files in the staging folder is already a link to outside before the package is unpacked.
    fs::create_directory_symlink(root_ / "outside", staging_ / "files");
    const fs::path zip = Zip({File("files/evil", "x")});
    // Unpacking files/evil must be refused rather than written through the existing link.
    EXPECT_THROW(update::UnpackPackage(zip, staging_), PackageError);
    EXPECT_FALSE(fs::exists(root_ / "outside" / "evil"));
}

TEST_F(UnpackTest, NoScratchFolderIsLeftBehind) {
    // The first package fails on ../b after a good entry; the second shows that nothing of the
    // failed pass, a scratch folder included, stayed in the staging folder.
    EXPECT_THROW(update::UnpackPackage(Zip({File("a", "x"), File("../b", "y")}), staging_), PackageError);
    ASSERT_TRUE(update::UnpackPackage(Zip({File("a", "x")}), staging_));
    // Only the new file and the earlier pass's old.txt remain.
    EXPECT_EQ(Tree(staging_), (std::vector<std::string>{"a=x", "old.txt=from an earlier package"}));
}

// ---- files/ over the program folder ----

TEST_F(UnpackTest, CopyTreeCopiesEverySubFolderOverwritingAndLeavesLinksOut) {
    WriteText(staging_ / "files" / "schemat" / "a.jpg", "new a");
    WriteText(staging_ / "files" / "graf" / "deep" / "b.jpg", "b");
    WriteText(staging_ / "files" / "sakt.dat", "1.2");
    // A link among the files to copy, pointing out of the staging folder.
    fs::create_symlink(root_ / "outside", staging_ / "files" / "link");
    WriteText(prog_ / "schemat" / "a.jpg", "old a");
    // A file the package does not hold, to show the copy only adds and overwrites.
    WriteText(prog_ / "schemat" / "keep.jpg", "keep");
    std::vector<std::string> log;
    ASSERT_TRUE(
        update::CopyTree(staging_ / "files", prog_, {}, [&](const std::string& l) { log.push_back(l); }));
    // Nothing is logged, not even for the link that is left out.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(ReadText(prog_ / "schemat" / "a.jpg"), "new a");
    EXPECT_EQ(ReadText(prog_ / "schemat" / "keep.jpg"), "keep");
    EXPECT_EQ(ReadText(prog_ / "graf" / "deep" / "b.jpg"), "b");
    EXPECT_EQ(ReadText(prog_ / "sakt.dat"), "1.2");
    // symlink_status checks the name itself, so a link would be found here even if it did not lead
    // anywhere.
    EXPECT_FALSE(fs::exists(fs::symlink_status(prog_ / "link")));
}

TEST_F(UnpackTest, CopyTreeWithoutFilesFolderDoesNothing) {
    const std::vector<std::string> before = Tree(prog_);
    // A missing files/ folder is success with nothing changed, not an error.
    EXPECT_TRUE(update::CopyTree(staging_ / "files", prog_, {}, {}));
    EXPECT_EQ(Tree(prog_), before);
}

// ---- what files/ may not touch ----

struct FilesEntryCase {
    const char* name;
    std::string entry;                                           // below files/
    // Holds the reason function itself, so the text is built only when the test runs.
    std::function<QString()> reason;                             // of its log line; nullptr: copied
    std::function<void(const fs::path& prog)> prepare = nullptr; // links in the program folder
};

class HostileFilesEntries : public UnpackTest, public ::testing::WithParamInterface<FilesEntryCase> {};

TEST_P(HostileFilesEntries, AreSkippedWithALogLineAndTheRestIsCopied) {
    const FilesEntryCase& c = GetParam();
    // The live catalogue and the previous one, with contents the copy must leave alone.
    WriteText(prog_ / "baza11.db", "live catalogue");
    WriteText(prog_ / "baza.db", "previous catalogue");
    // A file staged by the unpacking, which the copy must not overwrite either.
    WriteText(staging_ / "bin" / "libkv.so", "staged library");
    if (c.prepare)
        c.prepare(prog_);
    // The hostile entry is written into files/ beside an ordinary file, which must be copied in
    // any case.
    WriteText(staging_ / "files" / c.entry, "from the package");
    WriteText(staging_ / "files" / "schemat" / "ok.jpg", "drawing");

    update::CopyGuard guard;
    // The guard lists the databases to protect, the staging folder to keep out of, and the names
    // of files the launcher installs.
    guard.protectedFiles = {prog_ / "baza11.db", prog_ / "baza.db"};
    guard.stagingFolder = staging_;
    guard.launcherFiles = {"libkv.so"};
    std::vector<std::string> log;
    // The destination is given with a trailing "/", so the checks must hold whatever form the path
    // has.
    ASSERT_TRUE(update::CopyTree(staging_ / "files", prog_.string() + "/", guard,
                                 [&](const std::string& l) { log.push_back(l); }));
    EXPECT_EQ(ReadText(prog_ / "schemat" / "ok.jpg"), "drawing");
    EXPECT_EQ(ReadText(prog_ / "baza11.db"), "live catalogue");
    EXPECT_EQ(ReadText(prog_ / "baza.db"), "previous catalogue");
    EXPECT_EQ(ReadText(staging_ / "bin" / "libkv.so"), "staged library");
    if (c.reason) {
        // Exactly one log line, naming the entry below files/ and its reason.
        EXPECT_EQ(
            log,
            std::vector<std::string>{
                texts::FileNotCopied(QString::fromStdString("files/" + c.entry), c.reason()).toStdString()});
        // The target may exist already (baza11.db does), so only the package's content is ruled
        // out.
        EXPECT_FALSE(fs::exists(prog_ / c.entry) && ReadText(prog_ / c.entry) == "from the package");
    } else {
        // The message is built only when the check fails, so front() then has a line to give.
        EXPECT_TRUE(log.empty()) << log.front();
        EXPECT_EQ(ReadText(prog_ / c.entry), "from the package");
    }
    // No temporary copy is left anywhere, and nothing stands under a name SQLite uses beside a
    // database.
    for (const std::string& e : Tree(prog_))
        EXPECT_EQ(e.find(".kv-tmp-"), std::string::npos) << e;
    // SQLite reads a journal, write-ahead log or shared-memory file beside a database as its own,
    // so none may appear beside either catalogue.
    for (const char* name : {"baza11.db-journal", "baza11.db-wal", "baza11.db-shm", "baza.db-journal"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(prog_ / name))) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileFilesEntries,
    ::testing::Values(
        FilesEntryCase{"HotJournal", "baza11.db-journal", texts::NotCopiedDatabaseFile},
        FilesEntryCase{"TheCatalogue", "baza11.db", texts::NotCopiedDatabaseFile},
        FilesEntryCase{"WriteAheadLog", "baza11.db-wal", texts::NotCopiedDatabaseFile},
        FilesEntryCase{"SharedMemory", "baza11.db-shm", texts::NotCopiedDatabaseFile},
        FilesEntryCase{"OtherLetterCase", "BAZA11.DB-Journal", texts::NotCopiedDatabaseFile},
        FilesEntryCase{"TrailingDot", "baza11.db.", texts::NotCopiedDatabaseFile},
        FilesEntryCase{"StreamName", "baza11.db:$DATA", texts::NotCopiedDatabaseFile},
        FilesEntryCase{"ThePreviousCatalogue", "baza.db", texts::NotCopiedDatabaseFile},
        FilesEntryCase{"AFolderOfTheJournalsName", "baza11.db-journal/x.txt", texts::NotCopiedDatabaseFile},
        FilesEntryCase{"AFolderOfTheWriteAheadLogsName", "BAZA11.DB-WAL/sub/x.txt",
                       texts::NotCopiedDatabaseFile},
        FilesEntryCase{"ThePreviousCataloguesJournal", "Baza.db-journal", texts::NotCopiedDatabaseFile},
        FilesEntryCase{"ThroughAFolderLink", "self/baza11.db-journal", texts::NotCopiedDatabaseFile,
                       [](const fs::path& prog) { fs::create_directory_symlink(prog, prog / "self"); }},
        FilesEntryCase{
            "AHardLinkOfTheCatalogue", "alias.db", texts::NotCopiedDatabaseFile,
            [](const fs::path& prog) { fs::create_hard_link(prog / "baza11.db", prog / "alias.db"); }},
        FilesEntryCase{"TheCatalogueProgram", "katalogvortel.exe", texts::NotCopiedProgramFile},
        FilesEntryCase{"AProgramInASubFolder", "tools/Convert.EXE", texts::NotCopiedProgramFile},
        FilesEntryCase{"AProgramWithAColonInItsName", "tools/baza:1.exe", texts::NotCopiedProgramFile},
        FilesEntryCase{"AProgramWithATrailingDot", "rir.exe.", texts::NotCopiedProgramFile},
        FilesEntryCase{"AFileTheLauncherInstalls", "LIBKV.so", texts::NotCopiedProgramFile},
        FilesEntryCase{"IntoTheStagedPrograms", "rir/bin/libkv.so", texts::NotCopiedIntoStagingFolder},
        FilesEntryCase{"IntoTheStagingFolder", "rir/baza11.db", texts::NotCopiedIntoStagingFolder},
        FilesEntryCase{
            "IntoTheStagingFolderByALink", "stage/x.txt", texts::NotCopiedIntoStagingFolder,
            [](const fs::path& prog) { fs::create_directory_symlink(prog / "rir", prog / "stage"); }},
        // Look-alikes that are ordinary files.
        FilesEntryCase{"ADatabaseOfTheSameNameElsewhere", "archiwum/baza11.db", nullptr},
        FilesEntryCase{"ANameThatOnlyBeginsLikeIt", "baza11.db-journal.txt", nullptr},
        FilesEntryCase{"ALibraryInASubFolder", "doc/libkv.so", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that cannot be copied is logged with its reason and the others are copied all the same.
TEST_F(UnpackTest, AFileThatCannotBeCopiedIsLoggedAndTheCopyGoesOn) {
    // A file stands where the schemat folder is needed, so files/schemat/a.jpg cannot be placed.
    WriteText(prog_ / "schemat", "a file where a folder is needed");
    WriteText(staging_ / "files" / "schemat" / "a.jpg", "a");
    WriteText(staging_ / "files" / "graf" / "b.jpg", "b");
    WriteText(staging_ / "files" / "z.txt", "z");
    std::vector<std::string> log;
    ASSERT_TRUE(
        update::CopyTree(staging_ / "files", prog_, {}, [&](const std::string& l) { log.push_back(l); }));
    ASSERT_EQ(log.size(), 1u);
    // FileNotCopied with an empty reason gives the beginning of the line, which must start the log
    // line whatever the reason says.
    EXPECT_EQ(log[0].rfind(texts::FileNotCopied(QStringLiteral("files/schemat/a.jpg"), {}).toStdString(), 0),
              0u)
        << log[0];
    // The log line names the entry by its place below files/ and not by the program folder's path.
    EXPECT_EQ(log[0].find(prog_.string()), std::string::npos) << log[0];
    // The files after the failure are still copied.
    EXPECT_EQ(ReadText(prog_ / "graf" / "b.jpg"), "b");
    EXPECT_EQ(ReadText(prog_ / "z.txt"), "z");
}

// Unpacked files keep the permission bits stored with them, without setuid, setgid and sticky.
TEST_F(UnpackTest, FilesKeepTheirStoredPermissionBits) {
    const fs::path zip = root_ / "package.zip";
    // The second mode has the setuid bit (04000) and the last is read-only for the owner alone.
    WriteRawZip(zip, {{"bin/rir.exe", "x", false, 0100755},
                      {"bin/katalogvortel.exe", "x", false, 0104755},
                      {"files/a.txt", "x", false, 0100640},
                      {"files/b.txt", "x", false, 0100400}});
    ASSERT_TRUE(update::UnpackPackage(zip, staging_));
    const fs::perms rwx_r_x_r_x = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec;
    EXPECT_EQ(fs::status(staging_ / "bin" / "rir.exe").permissions(), rwx_r_x_r_x);
    // 0104755 arrives as 0755: the setuid bit is dropped and the rest kept.
    EXPECT_EQ(fs::status(staging_ / "bin" / "katalogvortel.exe").permissions(), rwx_r_x_r_x);
    EXPECT_EQ(fs::status(staging_ / "files" / "a.txt").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Stored 0400 arrives as 0600: besides dropping the special bits, the result also has owner
    // write.
    EXPECT_EQ(fs::status(staging_ / "files" / "b.txt").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
}

// The free disk space must hold the unpacked files and the copy of the files/ tree.
TEST_F(UnpackTest, TheFreeSpaceCheckCoversTheUnpackingAndTheCopy) {
    // 10000 + 30000 = 40000 bytes unpacked, plus 30000 bytes for the copy of files/, makes 70000
    // bytes needed.
    const fs::path zip =
        Zip({File("baza11.db", std::string(10000, 'd')), File("files/a", std::string(30000, 'a'))});
    update::UnpackLimits limits;
    // One byte short of 70000 must be refused.
    limits.freeBytes = 69999;
    try {
        update::UnpackPackage(zip, staging_, limits);
        ADD_FAILURE() << "not refused";
    } catch (const PackageError& e) {
        EXPECT_EQ(std::string(e.what()), texts::NotEnoughDiskSpace(1, 0).toStdString());
    }
    // The refusal comes before anything is written: the staging folder keeps only old.txt.
    EXPECT_EQ(Tree(staging_), std::vector<std::string>{"old.txt=from an earlier package"});
    limits.freeBytes = 70000;
    // Exactly 70000 bytes free is enough.
    EXPECT_TRUE(update::UnpackPackage(zip, staging_, limits));
}

// A large package logs its unpacking and its progress every 5 %.
TEST_F(UnpackTest, ALargePackageLogsItsProgress) {
    // 3 MiB and 1 MiB, 4 MiB in all.
    const fs::path zip =
        Zip({File("baza11.db", std::string(3 << 20, 'd')), File("files/a", std::string(1 << 20, 'a'))});
    update::UnpackLimits limits;
    // The bound is exactly the package's 4 MiB, so a package as large as the bound logs.
    limits.progressFromBytes = 4 << 20;
    std::vector<std::string> log;
    ASSERT_TRUE(
        update::UnpackPackage(zip, staging_, limits, {}, [&](const std::string& l) { log.push_back(l); }));
    // One line when unpacking begins and 20 lines at 5, 10, ... 100 %.
    ASSERT_EQ(log.size(), 21u) << log.back();
    EXPECT_EQ(log[0], texts::UnpackingPackage(4).toStdString());
    EXPECT_EQ(log[1], texts::UnpackProgress(5, 0, 4).toStdString());
    EXPECT_EQ(log[20], texts::UnpackProgress(100, 4, 4).toStdString());

    // A smaller one says nothing.
    log.clear();
    // One byte over the package's size: nothing is logged.
    limits.progressFromBytes = (4 << 20) + 1;
    ASSERT_TRUE(
        update::UnpackPackage(zip, staging_, limits, {}, [&](const std::string& l) { log.push_back(l); }));
    EXPECT_TRUE(log.empty());
}

// A small file system of its own (a tmpfs), so that a full disk can be shown without filling the
// real one. Needs the right to mount; the tests that use it are skipped without it.
class SmallDisk {
public:
    SmallDisk(const fs::path& at, const char* size) : at_(at) {
        fs::create_directories(at_);
        const std::string options = std::string("size=") + size;
        // Mounting needs privileges; mounted_ records whether it worked, and a failure leaves an
        // ordinary empty folder.
        mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    // Only a successful mount is undone; MNT_DETACH removes it even while something still holds it
    // open.
    ~SmallDisk() {
        if (mounted_)
            ::umount2(at_.c_str(), MNT_DETACH);
    }
    // Copies are deleted so the file system is unmounted only once.
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted() const { return mounted_; }

private:
    fs::path at_;
    bool mounted_ = false;
};

TEST_F(UnpackTest, OnAFullDiskAFileIsNeitherCutNorLeftHalfWrittenAndTheCauseIsSaid) {
    const fs::path disk = root_ / "disk";
    // 256 KiB, too small for the 300000-byte file below; the mount ends at this test's end, before
    // the fixture's folder is removed.
    SmallDisk small(disk, "256k");
    if (!small.mounted())
        GTEST_SKIP() << "no right to mount a small file system here";

    // The copy over an existing file: the old file stays whole.
    WriteText(disk / "schemat" / "a.jpg", std::string(50000, 'o'));
    WriteText(staging_ / "files" / "schemat" / "a.jpg", std::string(300000, 'n'));
    WriteText(staging_ / "files" / "b.txt", "b");
    std::vector<std::string> log;
    ASSERT_TRUE(
        update::CopyTree(staging_ / "files", disk, {}, [&](const std::string& l) { log.push_back(l); }));
    // The copy is logged as failed with the disk-full reason, while the small b.txt after it is
    // still copied.
    EXPECT_EQ(
        log,
        std::vector<std::string>{
            texts::FileNotCopied(QStringLiteral("files/schemat/a.jpg"), texts::DiskFull()).toStdString()});
    EXPECT_EQ(ReadText(disk / "schemat" / "a.jpg"), std::string(50000, 'o'));
    EXPECT_EQ(ReadText(disk / "b.txt"), "b");
    // Only the old a.jpg is in schemat: no partial or temporary file stayed beside it.
    EXPECT_EQ(Tree(disk / "schemat").size(), 1u);

    // The unpacking into a staging folder on it (the free-space check set aside): the entry and the
    // cause are named, and nothing is left.
    const fs::path zip = Zip({File("files/big.jpg", std::string(400000, 'x'))});
    update::UnpackLimits limits;
    // 2^40 bytes claimed as free, so the free-space check passes and the writing itself meets the
    // full disk.
    limits.freeBytes = std::uint64_t(1) << 40;
    try {
        update::UnpackPackage(zip, disk / "rir", limits);
        ADD_FAILURE() << "not refused";
    } catch (const PackageError& e) {
        EXPECT_EQ(std::string(e.what()),
                  texts::EntryNotWritten(QStringLiteral("files/big.jpg"), texts::DiskFull()).toStdString());
    }
    // Nothing of the failed entry stays in rir on the small disk.
    EXPECT_EQ(Tree(disk / "rir"), std::vector<std::string>{});
}

// The staging folder is emptied of what earlier passes left, but for the folders kept, and links in
// it are removed, never followed.
TEST_F(UnpackTest, CleaningTheStagingFolderKeepsOnlyWhatIsAskedAndFollowsNoLink) {
    WriteText(root_ / "outside" / "keep.txt", "outside");
    WriteText(staging_ / "bin" / "rir.exe", "staged program");
    WriteText(staging_ / "files" / "evil.txt", "replayed");
    // A scratch folder left by an earlier run must go as well.
    WriteText(staging_ / ".unpacking-12345" / "big", "left by a killed run");
    fs::create_directory_symlink(root_ / "outside", staging_ / "link");
    // Only bin is kept; the files, the scratch folder and the link are removed.
    update::CleanStagingFolder(staging_, {"bin"});
    EXPECT_EQ(Tree(staging_), (std::vector<std::string>{"bin/", "bin/rir.exe=staged program"}));
    // The link was removed, not followed: the file it pointed to is untouched.
    EXPECT_EQ(ReadText(root_ / "outside" / "keep.txt"), "outside");

    // A link named like a kept folder is no kept folder.
    fs::remove_all(staging_ / "bin");
    // bin is now a link to outside, named like the kept folder.
    fs::create_directory_symlink(root_ / "outside", staging_ / "bin");
    update::CleanStagingFolder(staging_, {"bin"});
    // The link is removed though its name is kept, and what it pointed at stays untouched.
    EXPECT_EQ(Tree(staging_), std::vector<std::string>{});
    EXPECT_EQ(ReadText(root_ / "outside" / "keep.txt"), "outside");
}

} // namespace
