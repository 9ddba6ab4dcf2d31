// The whole update pass: its ways out, the sample package on the sample installation, and the crash
// trial (the pass killed at a random point, then loaded again).
#include "update/update_pass.h"

#include "base/message_texts.h"
#include "text_parts.h"

#include "database.h"
#include "generator.h"
#include "update_package.h"

#include "base/message_texts.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;
using demo::ZipEntry;
using update::PassEnd;

namespace {

const char* const PleaseWait = "Please wait \xE2\x80\xA6";

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Scalar(const std::string& db, const std::string& sql) {
    Database d(db);
    Statement st(d, sql);
    return st.step() && !st.columnIsNull(0) ? st.columnText(0) : std::string("<null>");
}

// Every merged table of a catalogue database, row by row in key order, as text.
std::string Fingerprint(const std::string& db) {
    Database d(db);
    std::vector<std::string> tables;
    {
        Statement st(d, "select nazwa from tabele");
        while (st.step())
            tables.push_back(st.columnText(0));
    }
    std::string out;
    for (const std::string& t : tables) {
        std::string cols;
        for (const std::string& c : d.columns(t))
            cols += (cols.empty() ? "" : "||'|'||") + std::string("quote(") + quoteIdentifier(c) + ")";
        Statement st(d, "select " + cols + " from " + quoteIdentifier(t) + " order by 1");
        out += t + ":\n";
        while (st.step())
            out += st.columnText(0) + "\n";
    }
    return out;
}

class PassTest : public ::testing::Test {
protected:
    PassTest() : root_(dir_.path().toStdString()), prog_(root_ / "prog") {
        fs::create_directories(prog_);
        site_.programFolder = prog_.string() + "/";
        site_.catalogueDatabase = (prog_ / "baza11.db").string();
        site_.databaseFile = "baza11.db";
        site_.pleaseWait = PleaseWait;
    }

    PassEnd Run(const fs::path& package, const update::PassSettings& settings = {}) {
        lines_.clear();
        return update::RunUpdatePass(
            package.string(), site_, [this](const std::string& l) { lines_.push_back(l); }, {}, settings);
    }

    QTemporaryDir dir_;
    fs::path root_;
    fs::path prog_;
    update::PassSite site_;
    std::vector<std::string> lines_;
};

TEST_F(PassTest, APackagePathNamingNoFileEndsWithNothingLoggedOrWritten) {
    for (const fs::path& p : {root_ / "missing.zip", root_, fs::path()}) {
        EXPECT_EQ(Run(p), PassEnd::NoPackage) << p;
        EXPECT_TRUE(lines_.empty());
        EXPECT_FALSE(fs::exists(prog_ / "rir"));
    }
}

TEST_F(PassTest, APackageWithoutDatabaseCopiesItsFilesAndEndsWithNothingLogged) {
    demo::writeZip((root_ / "p.zip").string(), {{"files/schemat/x.jpg", ZipEntry::Kind::File, "x", {}, {}}});
    EXPECT_EQ(Run(root_ / "p.zip"), PassEnd::NoDatabase);
    EXPECT_TRUE(lines_.empty());
    EXPECT_EQ(ReadText(prog_ / "schemat" / "x.jpg"), "x");
}

TEST_F(PassTest, ARefusedPackageIsLoggedAndNothingIsCopiedOrMerged) {
    demo::generate({prog_.string(), 60, 2, false});
    const std::string before = Fingerprint(site_.catalogueDatabase);
    // Files and a database, and one entry that climbs out.
    demo::writeZip((root_ / "p.zip").string(), {{"files/schemat/x.jpg", ZipEntry::Kind::File, "x", {}, {}},
                                                {"../evil", ZipEntry::Kind::File, "x", {}, {}},
                                                {"baza11.db", ZipEntry::Kind::File, {}, {}, {}}});
    EXPECT_EQ(Run(root_ / "p.zip"), PassEnd::Refused);
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_EQ(lines_[0].rfind(update::PackageRefusedLine(""), 0), 0u) << lines_[0];
    EXPECT_NE(lines_[0].find("\"../evil\""), std::string::npos) << lines_[0];
    EXPECT_FALSE(fs::exists(prog_ / "schemat" / "x.jpg"));
    EXPECT_FALSE(fs::exists(root_ / "evil"));
    EXPECT_EQ(Fingerprint(site_.catalogueDatabase), before);

    // A damaged package: the same.
    std::ofstream(root_ / "bad.zip") << "no zip";
    EXPECT_EQ(Run(root_ / "bad.zip"), PassEnd::Refused);
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_NE(lines_[0].find(TextBefore(texts::PackageDamaged(TextMark)).toStdString()), std::string::npos)
        << lines_[0];
}

TEST_F(PassTest, TheSamplePackageBringsItsDeviceKeepsPricesAndDeletes) {
    demo::generate({prog_.string(), 360, 16, false});
    const demo::SampleUpdateSummary s = demo::writeSampleUpdate((root_ / "update.zip").string());
    const std::string db = site_.catalogueDatabase;
    const std::string changed = s.changedPartCodes.at(0);
    const std::string priceBefore = Scalar(db, "select price from czesci where code='" + changed + "'");

    ASSERT_EQ(Run(root_ / "update.zip"), PassEnd::Finished);
    ASSERT_EQ(lines_.size(), 2u + 10 * 6);
    EXPECT_EQ(lines_.front(), PleaseWait);
    EXPECT_EQ(lines_.back(), "OK! ");
    EXPECT_EQ(lines_[1], update::TableHeadingLine(1, 10, "producenci"));
    EXPECT_EQ(lines_[7], update::TableHeadingLine(2, 10, "czesci"));
    EXPECT_EQ(std::vector<std::string>(lines_.begin() + 8, lines_.begin() + 12),
              (std::vector<std::string>{update::AddLine(0), update::UpdateLine(3), update::DeleteLine(0),
                                        update::CountLine(3)}));

    EXPECT_EQ(
        Scalar(db, "select count(*) from urzadzenia where description='" + s.newDeviceDescription + "'"),
        "1");
    Database d(db);
    Statement files(d, "select file from schematy where id_schematy=17");
    int drawings = 0;
    while (files.step()) {
        ++drawings;
        EXPECT_GT(fs::file_size(prog_ / "schemat" / files.columnText(0)), 1000u);
    }
    EXPECT_EQ(drawings + 1, s.pictures);
    EXPECT_EQ(Scalar(db, "select price from czesci where code='" + changed + "'"), priceBefore);
    EXPECT_EQ(Scalar(db, "select description like '%(improved)' from czesci where code='" + changed + "'"),
              "1");
    EXPECT_EQ(Scalar(db, "select count(*) from opist where klucz in ('opist:1','opist:2')"), "0");
    EXPECT_EQ(Scalar(db, "pragma integrity_check"), "ok");

    // Loaded again, the package changes nothing more.
    const std::string after = Fingerprint(db);
    ASSERT_EQ(Run(root_ / "update.zip"), PassEnd::Finished);
    EXPECT_EQ(Fingerprint(db), after);
}

// Everything below a folder, "relative" for each entry, sorted.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        out.push_back(it->path().lexically_relative(folder).generic_string());
    std::sort(out.begin(), out.end());
    return out;
}

// Each pass starts from a clean staging folder and leaves only what the launcher needs: nothing of
// an earlier package (its files, its database, the scratch folder of a killed run) is used again.
TEST_F(PassTest, EachPassStartsFromACleanStagingFolderAndLeavesOnlyTheStagedPrograms) {
    demo::generate({prog_.string(), 60, 2, false});
    demo::writeSampleUpdate((root_ / "update.zip").string(), {60, 2});
    ASSERT_EQ(Run(root_ / "update.zip"), PassEnd::Finished);
    EXPECT_EQ(Names(prog_ / "rir"), std::vector<std::string>{});

    // Left by earlier passes and a killed run, and a program update not yet taken by the launcher.
    std::ofstream(prog_ / "rir" / "baza11.db") << "an earlier package's database";
    fs::create_directories(prog_ / "rir" / "files");
    std::ofstream(prog_ / "rir" / "files" / "replayed.txt") << "from an earlier package";
    fs::create_directories(prog_ / "rir" / ".unpacking-4242");
    std::ofstream(prog_ / "rir" / ".unpacking-4242" / "big") << std::string(100000, 'b');
    fs::create_directories(prog_ / "rir" / "bin");
    std::ofstream(prog_ / "rir" / "bin" / "rir.exe") << "staged carry-over program";

    demo::writeZip((root_ / "files-only.zip").string(), {{"files/a.txt", ZipEntry::Kind::File, "a", {}, {}}});
    EXPECT_EQ(Run(root_ / "files-only.zip"), PassEnd::NoDatabase);
    EXPECT_TRUE(lines_.empty());
    EXPECT_EQ(ReadText(prog_ / "a.txt"), "a");
    EXPECT_FALSE(fs::exists(prog_ / "replayed.txt"));
    EXPECT_EQ(Names(prog_ / "rir"), (std::vector<std::string>{"bin", "bin/rir.exe"}));
}

TEST_F(PassTest, AStagingFolderThatIsALinkIsNotUsed) {
    fs::create_directories(root_ / "elsewhere");
    std::ofstream(root_ / "elsewhere" / "keep.txt") << "keep";
    fs::create_directory_symlink(root_ / "elsewhere", prog_ / "rir");
    demo::writeZip((root_ / "p.zip").string(), {{"files/a.txt", ZipEntry::Kind::File, "a", {}, {}}});
    EXPECT_EQ(Run(root_ / "p.zip"), PassEnd::Refused);
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_EQ(
        lines_[0],
        update::PackageRefusedLine(
            texts::StagingFolderIsLink(QString::fromStdString((prog_ / "rir").string())).toStdString()));
    EXPECT_EQ(Names(root_ / "elsewhere"), std::vector<std::string>{"keep.txt"});
    EXPECT_FALSE(fs::exists(prog_ / "a.txt"));
}

// A package whose files/ reaches for the catalogue, its journal, the previous database or a program,
// or holds a file that cannot be copied: those files are logged and skipped, the others copied, and
// the merge gives the same catalogue as the package without them.
TEST_F(PassTest, HostileFilesEntriesAreSkippedAndTheMergeGoesOn) {
    demo::generate({prog_.string(), 60, 2, false});
    const fs::path reference = root_ / "reference";
    fs::copy(prog_, reference, fs::copy_options::recursive);
    std::ofstream(prog_ / "baza.db") << "previous catalogue";
    std::ofstream(prog_ / "uwagi") << "a file where a folder is needed";
    const std::string orders = Scalar(site_.catalogueDatabase, "select count(*) from zamowienie_e");

    // A hot rollback journal: a journal header that SQLite would play back over the catalogue.
    std::string journal(512, '\0');
    journal.replace(0, 8, "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7");
    const std::string emptyDatabase = ReadText(prog_ / "baza11.db").substr(0, 4096);
    demo::SampleUpdateSummary s = demo::writeSampleUpdate((root_ / "clean.zip").string(), {60, 2});
    std::vector<ZipEntry> hostile = {
        {"files/baza11.db-journal", ZipEntry::Kind::File, journal, {}, {}},
        {"files/baza11.db", ZipEntry::Kind::File, emptyDatabase, {}, {}},
        {"files/baza.db", ZipEntry::Kind::File, "no previous catalogue", {}, {}},
        {"files/katalogvortel.exe", ZipEntry::Kind::File, "not a program", {}, {}},
        {"files/uwagi/x.jpg", ZipEntry::Kind::File, "x", {}, {}},
        {"files/notes.txt", ZipEntry::Kind::File, "copied", {}, {}},
    };
    // The clean package's own entries, then the hostile ones.
    {
        const fs::path unpacked = root_ / "unpacked";
        update::UnpackPackage(root_ / "clean.zip", unpacked);
        for (const auto& e : fs::recursive_directory_iterator(unpacked))
            if (e.is_regular_file())
                hostile.push_back({e.path().lexically_relative(unpacked).generic_string(),
                                   ZipEntry::Kind::File,
                                   {},
                                   e.path().string(),
                                   {}});
    }
    demo::writeZip((root_ / "hostile.zip").string(), hostile);

    ASSERT_EQ(Run(root_ / "hostile.zip"), PassEnd::Finished);
    EXPECT_EQ(lines_.back(), "OK! ");
    // One line for each file not copied, in the order the copy met them.
    auto line = [](const char* entry, const QString& reason) {
        return texts::FileNotCopied(QString::fromUtf8(entry), reason).toStdString();
    };
    const std::string notAFolder = line("files/uwagi/x.jpg", {});
    std::vector<std::string> skipped;
    for (const std::string& l : lines_)
        if (l.rfind(notAFolder, 0) == 0)
            skipped.push_back(notAFolder);
        else if (l.find("files/") != std::string::npos)
            skipped.push_back(l);
    std::sort(skipped.begin(), skipped.end());
    std::vector<std::string> expected = {line("files/baza11.db-journal", texts::NotCopiedDatabaseFile()),
                                         line("files/baza11.db", texts::NotCopiedDatabaseFile()),
                                         line("files/baza.db", texts::NotCopiedDatabaseFile()),
                                         line("files/katalogvortel.exe", texts::NotCopiedProgramFile()),
                                         notAFolder};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(skipped, expected);
    EXPECT_EQ(ReadText(prog_ / "notes.txt"), "copied");
    EXPECT_EQ(ReadText(prog_ / "baza.db"), "previous catalogue");
    EXPECT_FALSE(fs::exists(prog_ / "baza11.db-journal"));
    EXPECT_FALSE(fs::exists(prog_ / "katalogvortel.exe"));
    EXPECT_EQ(Scalar(site_.catalogueDatabase, "pragma integrity_check"), "ok");
    EXPECT_EQ(Scalar(site_.catalogueDatabase, "select count(*) from zamowienie_e"), orders);
    EXPECT_EQ(Scalar(site_.catalogueDatabase,
                     "select count(*) from urzadzenia where description='" + s.newDeviceDescription + "'"),
              "1");

    // The same catalogue as the clean package gives.
    site_.programFolder = reference.string() + "/";
    site_.catalogueDatabase = (reference / "baza11.db").string();
    ASSERT_EQ(Run(root_ / "clean.zip"), PassEnd::Finished);
    EXPECT_EQ(Fingerprint((prog_ / "baza11.db").string()), Fingerprint(site_.catalogueDatabase));
}

// ---- crash trial ----

QString RunnerPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/update-pass-runner");
}

void CopyFolder(const fs::path& from, const fs::path& to) {
    fs::remove_all(to);
    fs::copy(from, to, fs::copy_options::recursive);
}

TEST(CrashTrial, APassKilledAnywhereLeavesASoundCatalogueAndARerunCompletesIt) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    const fs::path original = root / "original";
    const std::string zip = demo::writeLargeUpdate(original.string(), {40000, 800});

    // The uninterrupted run, in the runner too, timed.
    const fs::path reference = root / "reference";
    CopyFolder(original, reference);
    QProcess runner;
    const auto t0 = std::chrono::steady_clock::now();
    runner.start(RunnerPath(), {QString::fromStdString(reference.string()), QString::fromStdString(zip)});
    ASSERT_TRUE(runner.waitForFinished(120000)) << runner.errorString().toStdString();
    const int fullMs = int(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count());
    ASSERT_EQ(runner.exitCode(), 0) << runner.readAllStandardError().toStdString();
    ASSERT_TRUE(runner.readAllStandardOutput().endsWith("OK! \n"));
    const std::string expected = Fingerprint((reference / "baza11.db").string());

    std::mt19937 rng(std::random_device{}());
    std::uniform_int_distribution<int> delay(0, fullMs);
    for (int trial = 0; trial < 6; ++trial) {
        const fs::path work = root / "work";
        CopyFolder(original, work);
        const int ms = delay(rng);
        runner.start(RunnerPath(), {QString::fromStdString(work.string()), QString::fromStdString(zip)});
        ASSERT_TRUE(runner.waitForStarted());
        QThread::msleep(ms);
        runner.kill();
        runner.waitForFinished();
        const std::string db = (work / "baza11.db").string();
        SCOPED_TRACE("killed after " + std::to_string(ms) + " of " + std::to_string(fullMs) + " ms");
        EXPECT_EQ(Scalar(db, "pragma integrity_check"), "ok");

        runner.start(RunnerPath(), {QString::fromStdString(work.string()), QString::fromStdString(zip)});
        ASSERT_TRUE(runner.waitForFinished(120000));
        ASSERT_EQ(runner.exitCode(), 0) << runner.readAllStandardError().toStdString();
        EXPECT_EQ(Scalar(db, "pragma integrity_check"), "ok");
        EXPECT_TRUE(Fingerprint(db) == expected);
        // The second pass removed what the killed one left in the staging folder.
        for (const std::string& name : Names(work / "rir"))
            EXPECT_EQ(name.rfind("bin", 0), 0u) << name;
    }
}

} // namespace
