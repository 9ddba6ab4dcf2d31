// Unpacking an update package: the folder structure and overwriting, entry names that would lead
// out of the staging folder, links, oversized and damaged packages, and the copy of files/.
#include "base/message_texts.h"
#include "text_parts.h"
#include "update/package_unpack.h"
#include "update_package.h"

#include <QTemporaryDir>

#include <archive_entry.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace fs = std::filesystem;
using demo::ZipEntry;
using update::PackageError;

namespace {

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Every file below `root` with its content, "relative=content", sorted.
std::vector<std::string> Tree(const fs::path& root) {
    std::vector<std::string> out;
    if (!fs::exists(root))
        return out;
    for (auto& e : fs::recursive_directory_iterator(root))
        out.push_back(e.path().lexically_relative(root).generic_string() +
                      (e.is_directory() ? "/" : "=" + ReadText(e.path())));
    std::sort(out.begin(), out.end());
    return out;
}

class UnpackTest : public ::testing::Test {
public:
    // A program folder `prog` with a staging folder `prog/rir`, beside a folder `outside`.
    UnpackTest() : root_(dir_.path().toStdString()), prog_(root_ / "prog"), staging_(prog_ / "rir") {
        fs::create_directories(staging_);
        fs::create_directories(root_ / "outside");
        WriteText(staging_ / "old.txt", "from an earlier package");
    }

    fs::path Zip(const std::vector<ZipEntry>& entries) {
        const fs::path zip = root_ / "package.zip";
        demo::writeZip(zip.string(), entries);
        return zip;
    }

protected:
    // Everything outside the staging folder: the program folder without rir/, and `outside`.
    std::vector<std::string> Outside() {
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
    WriteText(staging_ / "files" / "schemat" / "a.jpg", "old a");
    const fs::path zip = Zip({{"baza11.db", ZipEntry::Kind::File, "db", {}, {}},
                              {"files/", ZipEntry::Kind::Folder, {}, {}, {}},
                              {"files/schemat/a.jpg", ZipEntry::Kind::File, "new a", {}, {}},
                              {"files\\graf\\b.jpg", ZipEntry::Kind::File, "b", {}, {}},
                              {"./bin/katalogvortel.exe", ZipEntry::Kind::File, "exe", {}, {}},
                              {"empty/", ZipEntry::Kind::Folder, {}, {}, {}}});
    ASSERT_TRUE(update::UnpackPackage(zip, staging_));
    EXPECT_EQ(Tree(staging_),
              (std::vector<std::string>{"baza11.db=db", "bin/", "bin/katalogvortel.exe=exe", "empty/",
                                        "files/", "files/graf/", "files/graf/b.jpg=b", "files/schemat/",
                                        "files/schemat/a.jpg=new a", "old.txt=from an earlier package"}));
}

TEST_F(UnpackTest, MakesTheStagingFolderWhenMissing) {
    fs::remove_all(staging_);
    ASSERT_TRUE(update::UnpackPackage(Zip({{"a", ZipEntry::Kind::File, "x", {}, {}}}), staging_));
    EXPECT_EQ(Tree(staging_), std::vector<std::string>{"a=x"});
}

struct EntryNameCase {
    const char* name;
    const char* entry;
    const char* expected; // "" for refused... or the landing path
    bool refused;
};

class EntryNames : public ::testing::TestWithParam<EntryNameCase> {};

TEST_P(EntryNames, LandInsideTheStagingFolderOrAreRefused) {
    const EntryNameCase& c = GetParam();
    if (c.refused)
        EXPECT_THROW(update::CheckedEntryPath(c.entry), PackageError);
    else
        EXPECT_EQ(update::CheckedEntryPath(c.entry), c.expected);
}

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

struct HostileCase {
    const char* name;
    std::function<fs::path(UnpackTest&, const fs::path& root)> make; // returns the package
    std::string (*reason)(); // the words of the refusal that do not depend on the entry
};

class HostilePackages : public UnpackTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostilePackages, AreRefusedWithNothingWrittenAnywhere) {
    const HostileCase& c = GetParam();
    const fs::path zip = c.make(*this, root_);
    const std::vector<std::string> before = Outside();
    const std::vector<std::string> stagingBefore = Tree(staging_);
    update::UnpackLimits limits;
    limits.maxBytes = 100000;
    try {
        update::UnpackPackage(zip, staging_, limits);
        ADD_FAILURE() << "not refused";
    } catch (const PackageError& e) {
        EXPECT_NE(std::string(e.what()).find(c.reason()), std::string::npos) << e.what();
    }
    EXPECT_EQ(Outside(), before);
    EXPECT_EQ(Tree(staging_), stagingBefore);
    EXPECT_FALSE(fs::exists(root_ / "outside" / "evil"));
    EXPECT_FALSE(fs::exists(fs::path("/tmp/evil-update-entry")));
}

ZipEntry File(const std::string& name, const std::string& data) {
    return {name, ZipEntry::Kind::File, data, {}, {}};
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, HostilePackages,
    ::testing::Values(
        HostileCase{"ZipSlip",
                    [](UnpackTest& t, const fs::path&) {
                        return t.Zip({File("baza11.db", "db"), File("files/../../../outside/evil", "x")});
                    },
                    [] { return TextAfter(texts::EntryLeavesStaging(TextMark)); }},
        HostileCase{"AbsolutePath",
                    [](UnpackTest& t, const fs::path&) {
                        return t.Zip({File("baza11.db", "db"), File("/tmp/evil-update-entry", "x")});
                    },
                    [] { return TextAfter(texts::EntryIsAbsolute(TextMark)); }},
        HostileCase{"SymbolicLinkPointingOut",
                    [](UnpackTest& t, const fs::path& root) {
                        return t.Zip({File("baza11.db", "db"),
                                      {"files", ZipEntry::Kind::Symlink, {}, {}, (root / "outside").string()},
                                      File("files/evil", "x")});
                    },
                    [] { return TextAfter(texts::EntryIsSymbolicLink(TextMark)); }},
        HostileCase{"OversizedEntry",
                    [](UnpackTest& t, const fs::path&) {
                        return t.Zip({File("baza11.db", "db"), File("files/big", std::string(200000, 'a'))});
                    },
                    [] { return TextBefore(texts::PackageTooLarge(1).replace(u'1', TextMark)); }},
        HostileCase{
            "OversizedTogether",
            [](UnpackTest& t, const fs::path&) {
                return t.Zip({File("a", std::string(60000, 'a')), File("b", std::string(60000, 'b'))});
            },
            [] { return TextBefore(texts::PackageTooLarge(1).replace(u'1', TextMark)); }},
        HostileCase{
            "TruncatedZip",
            [](UnpackTest& t, const fs::path&) {
                const fs::path zip = t.Zip({File("baza11.db", std::string(5000, 'd')), File("files/a", "a")});
                fs::resize_file(zip, fs::file_size(zip) - 30);
                return zip;
            },
            [] { return TextBefore(texts::PackageDamaged(TextMark)); }},
        HostileCase{"CorruptedData",
                    [](UnpackTest& t, const fs::path&) {
                        std::string data;
                        for (int i = 0; i < 4000; ++i)
                            data += std::to_string(i * 7919 % 1000);
                        const fs::path zip = t.Zip({File("baza11.db", data)});
                        std::fstream f(zip, std::ios::in | std::ios::out | std::ios::binary);
                        f.seekp(200);
                        f.write("\x55\xAA\x55\xAA\x55\xAA", 6);
                        return zip;
                    },
                    [] { return TextBefore(texts::PackageDamaged(TextMark)); }},
        HostileCase{"NoZipAtAll",
                    [](UnpackTest&, const fs::path& root) {
                        WriteText(root / "package.zip", "This is a price list, not a package.\n");
                        return root / "package.zip";
                    },
                    [] { return TextBefore(texts::PackageDamaged(TextMark)); }},
        // Found by fuzzing: a name that is a file and also a folder on the way to another entry
        // failed as a file-system error while writing instead of being refused.
        HostileCase{"FileThenFolderOfTheSameName",
                    [](UnpackTest& t, const fs::path&) {
                        return t.Zip({File("files/fi", "a"), File("files/fi/ok.txt", "b")});
                    },
                    [] { return TextAfter(texts::EntryIsFileAndFolder(TextMark)); }},
        HostileCase{
            "FolderEntryThenFileOfTheSameName",
            [](UnpackTest& t, const fs::path&) {
                return t.Zip({{"files/sub/", ZipEntry::Kind::Folder, {}, {}, {}}, File("files/sub", "b")});
            },
            [] { return TextAfter(texts::EntryIsFileAndFolder(TextMark)); }},
        HostileCase{"EmptyFile",
                    [](UnpackTest&, const fs::path& root) {
                        WriteText(root / "package.zip", "");
                        return root / "package.zip";
                    },
                    [] { return TextBefore(texts::PackageDamaged(TextMark)); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A ZIP file has no hard-link entries of its own (libarchive writes one as an empty file); an entry
// that libarchive would give as a hard link is refused all the same.
TEST(PackageEntries, HardLinksSymbolicLinksAndSpecialFilesAreRefused) {
    struct Case {
        QString refusal;
        std::function<void(archive_entry*)> set;
    };
    const QString name = QStringLiteral("files/x");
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
        std::unique_ptr<archive_entry, void (*)(archive_entry*)> e(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname(e.get(), "files/x");
        archive_entry_set_filetype(e.get(), AE_IFREG);
        c.set(e.get());
        std::string relative;
        try {
            update::CheckedEntry(e.get(), relative);
            ADD_FAILURE() << c.refusal.toStdString() << " not refused";
        } catch (const PackageError& err) {
            EXPECT_EQ(err.what(), texts::PackageRefused(c.refusal).toStdString());
        }
    }
}

TEST_F(UnpackTest, ALinkAlreadyInTheStagingFolderIsNotFollowed) {
    fs::create_directory_symlink(root_ / "outside", staging_ / "files");
    const fs::path zip = Zip({File("files/evil", "x")});
    EXPECT_THROW(update::UnpackPackage(zip, staging_), PackageError);
    EXPECT_FALSE(fs::exists(root_ / "outside" / "evil"));
}

TEST_F(UnpackTest, NoScratchFolderIsLeftBehind) {
    EXPECT_THROW(update::UnpackPackage(Zip({File("a", "x"), File("../b", "y")}), staging_), PackageError);
    ASSERT_TRUE(update::UnpackPackage(Zip({File("a", "x")}), staging_));
    EXPECT_EQ(Tree(staging_), (std::vector<std::string>{"a=x", "old.txt=from an earlier package"}));
}

// ---- files/ over the program folder ----

TEST_F(UnpackTest, CopyTreeCopiesEverySubFolderOverwritingAndLeavesLinksOut) {
    WriteText(staging_ / "files" / "schemat" / "a.jpg", "new a");
    WriteText(staging_ / "files" / "graf" / "deep" / "b.jpg", "b");
    WriteText(staging_ / "files" / "sakt.dat", "1.2");
    fs::create_symlink(root_ / "outside", staging_ / "files" / "link");
    WriteText(prog_ / "schemat" / "a.jpg", "old a");
    WriteText(prog_ / "schemat" / "keep.jpg", "keep");
    ASSERT_TRUE(update::CopyTree(staging_ / "files", prog_));
    EXPECT_EQ(ReadText(prog_ / "schemat" / "a.jpg"), "new a");
    EXPECT_EQ(ReadText(prog_ / "schemat" / "keep.jpg"), "keep");
    EXPECT_EQ(ReadText(prog_ / "graf" / "deep" / "b.jpg"), "b");
    EXPECT_EQ(ReadText(prog_ / "sakt.dat"), "1.2");
    EXPECT_FALSE(fs::exists(fs::symlink_status(prog_ / "link")));
}

TEST_F(UnpackTest, CopyTreeWithoutFilesFolderDoesNothing) {
    const std::vector<std::string> before = Tree(prog_);
    EXPECT_TRUE(update::CopyTree(staging_ / "files", prog_));
    EXPECT_EQ(Tree(prog_), before);
}

} // namespace
