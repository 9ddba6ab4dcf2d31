// The built launcher run as a program in temporary program folders. The programs it starts are
// copies of a stand-in that records its working directory and arguments beside itself.
#include "test_folder.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <chrono>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace vostart_test;

namespace {

// The programs whose start is checked in every case. Each one other than the case's expected
// program must have left no record.
const char* const StartablePrograms[] = {"katalogvortel.exe", "rir.exe"};

// Creates the target's subfolders first, so that a target such as "rir/bin/rir.exe" works in an
// empty folder. Any file already at the target is overwritten.
void installCopy(const fs::path& from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

struct Record {
    std::string cwd;
    std::vector<std::string> args;
};

// Waits for the stand-in at `program` to have written its record (it runs detached, so it may
// finish after the launcher). Gives up after a generous deadline.
std::optional<Record> waitForRecord(const fs::path& program) {
    // The record sits beside the program under its full name plus ".record", so "<folder>/rir.exe"
    // gives "<folder>/rir.exe.record".
    fs::path file = program;
    file += ".record";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(file)) {
        if (std::chrono::steady_clock::now() > deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Record record;
    // A file that cannot be read parses as empty. That gives an empty cwd and no args, which the
    // callers' comparisons do not accept.
    std::istringstream in(readFile(file).value_or(""));
    for (std::string line; std::getline(in, line);) {
        // rfind with position 0 tests whether the line starts with the prefix, and substr(4) drops
        // the four-character "cwd " or "arg ". Lines with neither prefix are skipped.
        if (line.rfind("cwd ", 0) == 0)
            record.cwd = line.substr(4);
        else if (line.rfind("arg ", 0) == 0)
            record.args.push_back(line.substr(4));
    }
    return record;
}

// Looks once, without waiting, for the record that a started program would leave.
bool hasRecord(const fs::path& program) {
    fs::path file = program;
    file += ".record";
    return fs::exists(file);
}

// Runs <folder>/vostart.exe (as `program`, relative to `workDir` or absolute) in `workDir`.
void runLauncher(const std::string& program, const fs::path& workDir) {
    QProcess process;
    process.setProgram(QString::fromStdString(program));
    process.setWorkingDirectory(QString::fromStdString(workDir.string()));
    // The launcher inherits the test's environment plus the offscreen platform, so it needs no
    // display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.start();
    // A failing ASSERT here only returns from this helper, and the calling test goes on to its own
    // checks.
    ASSERT_TRUE(process.waitForStarted(30000)) << process.errorString().toStdString();
    ASSERT_TRUE(process.waitForFinished(60000)) << "the launcher did not end";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

struct ProgramCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files; // path in the program folder, bytes
    std::vector<std::string> standIns;                      // where copies of the stand-in go
    // nullptr when no program may start, as in NoCarryOverAfterCopy.
    const char* started;                                    // the program that runs, or none
    std::optional<std::string> verAfter;                    // "ver.dat" afterwards, or missing
    // Further files to check. nullopt means the file must not exist, since readFile gives nullopt
    // for a missing file.
    std::vector<std::pair<std::string, std::optional<std::string>>> filesAfter;
};

// Test names in reports show the case's name.
void PrintTo(const ProgramCase& c, std::ostream* os) {
    *os << c.name;
}

class LauncherProgram : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(LauncherProgram, StartsTheRightProgramAndLeavesTheRightFiles) {
    const ProgramCase& c = GetParam();
    // Separate folders let the test tell the started program's working directory apart from the
    // program folder.
    TempFolder folder;
    TempFolder work;
    installCopy(VOSTART_EXE, folder / "vostart.exe");
    for (const auto& [path, bytes] : c.files)
        writeFile(folder / path, bytes);
    for (const auto& path : c.standIns)
        installCopy(STANDIN_EXE, folder / path);

    runLauncher((folder / "vostart.exe").string(), work.path());

    if (c.started) {
        const auto record = waitForRecord(folder / c.started);
        ASSERT_TRUE(record) << c.started << " was not started";
        EXPECT_EQ(record->cwd, work.path().string());
        // Exactly one argument is expected: the program's absolute path, built from the folder
        // with its trailing separator and the name, e.g. "<folder>/rir.exe".
        EXPECT_EQ(record->args, std::vector<std::string>{folder.withSeparator() + c.started});
    }
    for (const char* program : StartablePrograms) {
        // When no program is expected, every startable program is checked for absence.
        if (!c.started || std::string(program) != c.started) {
            EXPECT_FALSE(hasRecord(folder / program)) << program << " was started";
        }
    }
    // A nullopt verAfter requires ver.dat to be missing, as in NoVersionFiles.
    EXPECT_EQ(readFile(folder / "ver.dat"), c.verAfter);
    for (const auto& [path, bytes] : c.filesAfter)
        EXPECT_EQ(readFile(folder / path), bytes) << path;
}

// Expected launcher behaviour by example. "1.10" staged over "1.9" leaves ver.dat at "1.9" and
// starts katalogvortel.exe. "1.3" over "1.2" starts rir.exe. A staged "1.2" without a line end
// becomes "1.2\r\n" in ver.dat. Only the first line of a two-line sakt.dat is kept.
const ProgramCase programCases[] = {
    {"NoVersionFiles",
     {},
     {"katalogvortel.exe", "rir/bin/rir.exe"},
     "katalogvortel.exe",
     std::nullopt,
     {{"sakt.dat", std::nullopt}, {"rir.exe", std::nullopt}}},
    {"StagedWithoutInstalledVersion",
     {{"sakt.dat", "1.2\r\n"}, {"rir/bin/readme.txt", "new readme"}, {"rir/bin/vostart.exe", "new launcher"}},
     {"katalogvortel.exe", "rir/bin/rir.exe"},
     "rir.exe",
     "1.2\r\n",
     {{"readme.txt", "new readme"}, {"vostart.exe", "new launcher"}, {"sakt.dat", "1.2\r\n"}}},
    {"EqualTexts",
     {{"sakt.dat", "1.5\r\n"}, {"ver.dat", "1.5\r\n"}, {"rir/bin/readme.txt", "new"}},
     {"katalogvortel.exe", "rir/bin/rir.exe"},
     "katalogvortel.exe",
     "1.5\r\n",
     {{"readme.txt", std::nullopt}, {"rir.exe", std::nullopt}}},
    {"NumbersAreNotCompared",
     {{"sakt.dat", "1.10\r\n"}, {"ver.dat", "1.9\r\n"}},
     {"katalogvortel.exe", "rir/bin/rir.exe"},
     "katalogvortel.exe",
     "1.9\r\n",
     {}},
    {"TwoLineStagedFile",
     {{"sakt.dat", "1.3\r\n7.0\r\n"}, {"ver.dat", "1.2\r\n"}},
     {"katalogvortel.exe", "rir/bin/rir.exe"},
     "rir.exe",
     "1.3\r\n",
     {}},
    {"TrailingBlankIsKept",
     {{"sakt.dat", "1.1 \r\n"}, {"ver.dat", "1.1\r\n"}},
     {"katalogvortel.exe", "rir/bin/rir.exe"},
     "rir.exe",
     "1.1 \r\n",
     {}},
    {"SubFolderIsNotCopied",
     {{"sakt.dat", "1.2"}, {"rir/bin/top.txt", "top"}, {"rir/bin/sub/inner.txt", "inner"}},
     {"katalogvortel.exe", "rir/bin/rir.exe"},
     "rir.exe",
     "1.2\r\n",
     {{"top.txt", "top"}, {"sub/inner.txt", std::nullopt}, {"inner.txt", std::nullopt}}},
    {"OldCarryOverIsReplaced",
     {{"sakt.dat", "2.0"}, {"ver.dat", "1.9\r\n"}, {"rir.exe", "old, not a program"}},
     {"katalogvortel.exe", "rir/bin/rir.exe"},
     "rir.exe",
     "2.0\r\n",
     {}},
    {"NoCarryOverAfterCopy",
     {{"sakt.dat", "1.2"}, {"rir/bin/top.txt", "top"}},
     {"katalogvortel.exe"},
     nullptr,
     "1.2\r\n",
     {{"top.txt", "top"}}},
};

// Test names come from each case's name, so names must be unique and valid identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, LauncherProgram, ::testing::ValuesIn(programCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LauncherProgramRuns, NextStartAfterAnUpdateRunsTheCatalogue) {
    TempFolder folder;
    TempFolder work;
    installCopy(VOSTART_EXE, folder / "vostart.exe");
    installCopy(STANDIN_EXE, folder / "katalogvortel.exe");
    writeFile(folder / "sakt.dat", "3.0\r\n");
    writeFile(folder / "ver.dat", "2.9\r\n");

    runLauncher((folder / "vostart.exe").string(), work.path()); // no carry-over program: nothing runs
    EXPECT_EQ(readFile(folder / "ver.dat"), "3.0\r\n");
    runLauncher((folder / "vostart.exe").string(), work.path());

    const auto record = waitForRecord(folder / "katalogvortel.exe");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->args, std::vector<std::string>{folder.withSeparator() + "katalogvortel.exe"});
}

// The launcher is named relatively and runs in its own folder, yet the started program must still
// receive its absolute path.
TEST(LauncherProgramRuns, StartedFromItsOwnFolderByARelativeName) {
    TempFolder folder;
    installCopy(VOSTART_EXE, folder / "vostart.exe");
    installCopy(STANDIN_EXE, folder / "katalogvortel.exe");

    runLauncher("./vostart.exe", folder.path());

    const auto record = waitForRecord(folder / "katalogvortel.exe");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->cwd, folder.path().string());
    EXPECT_EQ(record->args, std::vector<std::string>{folder.withSeparator() + "katalogvortel.exe"});
}

} // namespace

namespace {

// ver.dat, rir.exe and rir.exe.vostart-tmp start as links into another folder. After the run, the
// link targets must keep their bytes and that folder must hold just its three files.
TEST(LauncherProgramRuns, LinksPlantedInTheProgramFolderLeadNowhere) {
    TempFolder folder;
    TempFolder work;
    TempFolder elsewhere;
    installCopy(VOSTART_EXE, folder / "vostart.exe");
    installCopy(STANDIN_EXE, folder / "rir/bin/rir.exe");
    writeFile(folder / "sakt.dat", "1.2\r\n");
    writeFile(elsewhere / "version", "1.1\r\n");
    writeFile(elsewhere / "old", "outside program");
    writeFile(elsewhere / "temporary", "outside file");
    fs::create_symlink(elsewhere / "version", folder / "ver.dat");
    fs::create_symlink(elsewhere / "old", folder / "rir.exe");
    fs::create_symlink(elsewhere / "temporary", folder / "rir.exe.vostart-tmp");

    runLauncher((folder / "vostart.exe").string(), work.path());

    // The new carry-over program runs from a file of its own in the program folder.
    const auto record = waitForRecord(folder / "rir.exe");
    ASSERT_TRUE(record) << "rir.exe was not started";
    // symlink_status does not follow links, so a link still in place would report symlink here,
    // not regular.
    EXPECT_EQ(fs::symlink_status(folder / "rir.exe").type(), fs::file_type::regular);
    EXPECT_EQ(readFile(folder / "rir.exe"), readFile(STANDIN_EXE));
    EXPECT_EQ(fs::symlink_status(folder / "ver.dat").type(), fs::file_type::regular);
    EXPECT_EQ(readFile(folder / "ver.dat"), "1.2\r\n");
    EXPECT_EQ(readFile(elsewhere / "version"), "1.1\r\n");
    EXPECT_EQ(readFile(elsewhere / "old"), "outside program");
    EXPECT_EQ(readFile(elsewhere / "temporary"), "outside file");
    // Exactly three entries: nothing was written into, or moved into, the linked folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere.path()), fs::directory_iterator()), 3);
}

} // namespace
