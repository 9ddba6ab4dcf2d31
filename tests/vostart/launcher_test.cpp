// The launcher's unit, driven in-process with the error box and the program starter handed in.
#include "launcher.h"
#include "test_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace vostart_test;

namespace {

// Reduces a comparison result to -1, 0 or 1, so the cases state only the order and not the size of
// the difference: sign(-7) is -1.
int sign(int v) {
    return (v > 0) - (v < 0);
}

// The folder holds exactly these names (no temporary file left behind).
void expectOnly(const fs::path& folder, std::set<std::string> names) {
    std::set<std::string> found;
    // Only the top level is listed, so a folder such as rir counts as one name however much it
    // holds.
    for (const auto& entry : fs::directory_iterator(folder))
        found.insert(entry.path().filename().string());
    EXPECT_EQ(found, names);
}

// Only the sign of compareVersionTexts is checked. The pair with embedded zero bytes shows that
// the comparison uses the strings' full lengths and does not stop at a zero byte.
TEST(VersionCompare, ComparesByteByByte) {
    struct Case {
        std::string a, b;
        int expected;
    };
    // The blank and letter-case pairs show that nothing is trimmed or folded before comparing, and
    // an exact prefix always sorts first.
    const Case cases[] = {
        {"1.10", "1.9", -1}, // not numbers: '1' < '9'
        {"1.9", "1.10", 1},
        {"1.1 ", "1.1", 1}, // the longer text sorts after its beginning
        {"1.1", "1.1 ", -1},
        {"1.1b", "1.1B", 1}, // letter case counts
        {"1.0", "1.0", 0},
        {"", "", 0},
        {"", "1.0", -1}, // the empty text sorts before any other
        {"1.0", "", 1},
        {"\xE9", "z", 1}, // bytes above 127 count as 128..255
        {std::string("a\0b", 3), std::string("a\0c", 3), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.a + "\" vs \"" + c.b + "\"");
        EXPECT_EQ(sign(vostart::compareVersionTexts(c.a, c.b)), c.expected);
    }
}

// readVersionText keeps the first line byte for byte. It cuts at the first CR or LF and trims no
// blanks, and it gives 1.0 for a missing file but an empty string for an empty one.
TEST(VersionText, IsTheFirstLineAsStored) {
    struct Case {
        const char* name;
        std::optional<std::string> content; // nothing: the file does not exist
        std::string expected;
    };
    // The two 64 KiB cases sit exactly on the limit, one byte under the refusal tested below. The
    // zero bytes after the first line show that bytes past the first line end are not examined.
    const Case cases[] = {
        {"missing file", std::nullopt, "1.0"},
        {"empty file", "", ""},
        {"no line end", "1.2", "1.2"},
        {"CR LF", "1.2\r\n", "1.2"},
        {"two lines", "1.3\r\nanything else\r\n", "1.3"},
        {"LF only", "1.3\nnext", "1.3"},
        {"CR only", "1.3\rnext", "1.3"},
        {"starts with a line end", "\r\n1.4", ""},
        {"blanks kept", "  1.5 \t\r\n", "  1.5 \t"},
        {"other bytes kept", "v\x1A\xC3\xA9\x7F", "v\x1A\xC3\xA9\x7F"},
        {"zero byte after the first line", std::string("1.6\r\n\0\0", 7), "1.6"},
        {"longest first line", std::string(64 * 1024, '7') + "\r\nrest", std::string(64 * 1024, '7')},
        {"longest first line, no line end", std::string(64 * 1024, '7'), std::string(64 * 1024, '7')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new folder, so the file of one case never carries into the next.
        TempFolder folder;
        if (c.content)
            writeFile(folder / "sakt.dat", *c.content);
        EXPECT_EQ(vostart::readVersionText(folder.withSeparator() + "sakt.dat"), c.expected);
    }
}

// Each refusal names the file and one of four reasons, and the message is matched in full.
TEST(VersionText, AFileThatIsNoTextFileIsRefusedWithAClearMessage) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::string why;
    };
    // The two link cases show that the kind is judged by the link's target. A zero byte makes the
    // file binary even when a line end follows it. The 8 MiB file shows that the length limit
    // applies before any line end is reached.
    const Case cases[] = {
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, "it is a folder"},
        {"link to a folder", [](const fs::path& p) { fs::create_directory_symlink("/", p); },
         "it is a folder"},
        {"link to an endless device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         "it is a device, pipe or socket"},
        {"pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "it is a device, pipe or socket"},
        {"zero byte in the first line", [](const fs::path& p) { writeFile(p, std::string("1.2\0\r\n", 6)); },
         "it holds binary data"},
        {"binary file", [](const fs::path& p) { writeFile(p, std::string("\177ELF\2\1\1\0\0\0", 10)); },
         "it holds binary data"},
        {"first line one byte too long",
         [](const fs::path& p) { writeFile(p, std::string(64 * 1024 + 1, '7')); },
         "its first line is longer than 64 KiB"},
        {"large file of one line",
         [](const fs::path& p) { writeFile(p, std::string(8 * 1024 * 1024, '7') + "\r\n"); },
         "its first line is longer than 64 KiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        // make builds the unusual entry under the very name that readVersionText is then given.
        c.make(folder / "sakt.dat");
        const std::string file = folder.withSeparator() + "sakt.dat";
        try {
            // Reaching the next line means no exception came, which fails the case; an exception
            // of another type would leave the loop and fail the whole test.
            vostart::readVersionText(file);
            ADD_FAILURE() << "no error";
        } catch (const vostart::LauncherError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "The version file \"" + file + "\" is not a text file: " + c.why + ".");
        }
    }
}

TEST(VersionText, AFileThatCannotBeOpenedIsAnError) {
    TempFolder folder;
    // Opening a link to itself fails with a loop of links, and this must be reported as an error
    // rather than treated as a missing file.
    fs::create_symlink("sakt.dat", folder / "sakt.dat"); // a link to itself
    EXPECT_THROW(vostart::readVersionText(folder.withSeparator() + "sakt.dat"), vostart::LauncherError);
    // A link to nothing is a file that does not exist.
    fs::create_symlink(folder / "nowhere", folder / "ver.dat");
    EXPECT_EQ(vostart::readVersionText(folder.withSeparator() + "ver.dat"), "1.0");
}

// The whole file is replaced. The old second line is gone, the text is written exactly as given
// with its trailing blank, CR LF follows, and no temporary file remains beside it.
TEST(VersionFile, IsWrittenAsOneLineWithCrLf) {
    TempFolder folder;
    writeFile(folder / "ver.dat", "0.9\r\nold second line that must go\r\n");
    vostart::writeVersionFile(folder.withSeparator() + "ver.dat", "1.1 ");
    EXPECT_EQ(readFile(folder / "ver.dat"), "1.1 \r\n");
    expectOnly(folder.path(), {"ver.dat"});
}

// The link named ver.dat is itself replaced by a regular file. The file it pointed to keeps its
// bytes, and when it pointed to nothing, nothing is created at its target.
TEST(VersionFile, ALinkOfThatNameIsReplacedNotWrittenThrough) {
    struct Case {
        const char* name;
        std::optional<std::string> outside; // the file the link points to, or none
    };
    const Case cases[] = {{"link to a file", "0.9\r\n"}, {"link to nothing", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        TempFolder elsewhere;
        if (c.outside)
            writeFile(elsewhere / "victim", *c.outside);
        fs::create_symlink(elsewhere / "victim", folder / "ver.dat");

        vostart::writeVersionFile(folder.withSeparator() + "ver.dat", "1.2");
        EXPECT_EQ(fs::symlink_status(folder / "ver.dat").type(), fs::file_type::regular);
        EXPECT_EQ(readFile(folder / "ver.dat"), "1.2\r\n");
        // In the second case c.outside is nullopt, so the link's target must still be absent after
        // the write.
        EXPECT_EQ(readFile(elsewhere / "victim"), c.outside);
        expectOnly(folder.path(), {"ver.dat"});
    }
}

// A folder named ver.dat cannot be replaced, so the write throws and leaves the folder and its
// contents alone; no other name appears in the test folder.
TEST(VersionFile, OneThatCannotBeWrittenIsLeftAsItWasAndNoTemporaryFileStays) {
    TempFolder folder;
    fs::create_directories(folder / "ver.dat" / "inside"); // a folder cannot be replaced by a file
    EXPECT_THROW(vostart::writeVersionFile(folder.withSeparator() + "ver.dat", "1.2"),
                 vostart::LauncherError);
    EXPECT_TRUE(fs::is_directory(folder / "ver.dat" / "inside"));
    expectOnly(folder.path(), {"ver.dat"});

    // Nor in a folder that does not exist.
    EXPECT_THROW(vostart::writeVersionFile(folder.withSeparator() + "none/ver.dat", "1.2"),
                 vostart::LauncherError);
}

// Files written by this process may grow to `bytes` while it lives; a longer write fails with
// EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    // Only the soft limit is lowered. The hard limit read by getrlimit is passed back unchanged,
    // so the later restore can raise the soft limit again.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        savedSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit before the signal handler, so by the time SIGXFSZ is handled as before,
    // no write is limited any more.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedSignal_);
    }
    // Not copyable: a copy's destructor would restore the saved limit and handler a second time.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*savedSignal_)(int) = SIG_DFL;
};

// Runs the launcher on a folder, recording the programs it starts and the boxes it shows.
struct Outcome {
    std::vector<std::string> started;
    std::vector<std::pair<std::string, std::string>> boxes;
    int exitCode = -1;
};

// Without realStarter the launcher's starts are recorded as command lines and nothing runs. With
// it the two-argument call uses the launcher's own starter, so start failures carry real error
// numbers.
Outcome runIn(const TempFolder& folder, bool realStarter = false) {
    Outcome run;
    // Boxes are kept as title and text pairs in the order they were shown.
    auto box = [&](const std::string& title, const std::string& text) {
        run.boxes.emplace_back(title, text);
    };
    if (realStarter) {
        run.exitCode = vostart::runLauncher(folder.withSeparator(), box);
    } else {
        run.exitCode = vostart::runLauncher(folder.withSeparator(), box,
                                            [&](const std::string& cmd) { run.started.push_back(cmd); });
    }
    return run;
}

// An update runs only when the staged text sorts strictly after the installed one. A missing file
// on either side reads as 1.0, so "1.0 staged, nothing installed" is no update, while "nothing
// staged, 0.9 installed" is one.
TEST(Launcher, DecidesFromTheVersionTexts) {
    struct Case {
        const char* name;
        std::optional<std::string> sakt, ver;
        bool update;
    };
    // An empty installed file is an empty text, not 1.0, so staged 0.1 sorts after it and updates;
    // "1.10" against "1.9" is no update because the bytes '1' and '9' decide.
    const Case cases[] = {
        {"no version files", std::nullopt, std::nullopt, false},
        {"staged 1.2, nothing installed", "1.2\r\n", std::nullopt, true},
        {"staged 1.0, nothing installed", "1.0\r\n", std::nullopt, false},
        {"nothing staged, installed 0.9", std::nullopt, "0.9\r\n", true},
        {"1.10 after 1.9", "1.10\r\n", "1.9\r\n", false},
        {"trailing blank", "1.1 \r\n", "1.1\r\n", true},
        {"lower-case letter", "1.1b", "1.1B\r\n", true},
        {"equal texts", "2.0\r\n", "2.0\r\n", false},
        {"equal first lines", "2.0\r\nstaged", "2.0\ninstalled", false},
        {"two-line staged file", "1.3\r\n9.9\r\n", "1.2\r\n", true},
        {"empty staged file", "", "1.2\r\n", false},
        {"both empty", "", "", false},
        {"empty installed file", "0.1", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        if (c.sakt)
            writeFile(folder / "sakt.dat", *c.sakt);
        if (c.ver)
            writeFile(folder / "ver.dat", *c.ver);
        // A staged carry-over program is present in every case, so each update copies it and then
        // starts rir.exe from the program folder.
        writeFile(folder / "rir/bin/rir.exe", "new carry-over program");

        const Outcome run = runIn(folder);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.boxes.empty());
        if (c.update) {
            EXPECT_EQ(run.started, std::vector<std::string>{folder.withSeparator() + "rir.exe"});
            // The recorded version is the staged first line, or 1.0 when nothing is staged; in the
            // two-line case ver.dat becomes "1.3" CR LF.
            const std::string staged =
                c.sakt ? vostart::readVersionText((folder / "sakt.dat").string()) : "1.0";
            EXPECT_EQ(readFile(folder / "ver.dat"), staged + "\r\n");
            EXPECT_EQ(readFile(folder / "rir.exe"), "new carry-over program");
        } else {
            // Without an update the catalogue is started by name even though the test folder holds
            // none, because the recording starter runs nothing.
            EXPECT_EQ(run.started, std::vector<std::string>{folder.withSeparator() + "katalogvortel.exe"});
            EXPECT_EQ(readFile(folder / "ver.dat"), c.ver); // left as it was, or still missing
            EXPECT_FALSE(fs::exists(folder / "rir.exe"));
        }
    }
}

// With staged files but no carry-over program to start, the launcher still copies and writes
// ver.dat, exits with 0 and shows no box.
TEST(Launcher, WithoutCarryOverProgramStartsNothingButRecordsTheVersion) {
    TempFolder folder;
    writeFile(folder / "sakt.dat", "1.2\r\n");
    writeFile(folder / "rir/bin/katalogvortel.exe", "new catalogue");

    const Outcome run = runIn(folder);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_TRUE(run.started.empty());
    EXPECT_EQ(readFile(folder / "ver.dat"), "1.2\r\n");
    EXPECT_EQ(readFile(folder / "katalogvortel.exe"), "new catalogue");

    // The next start finds equal texts and starts the catalogue.
    const Outcome next = runIn(folder);
    EXPECT_EQ(next.started, std::vector<std::string>{folder.withSeparator() + "katalogvortel.exe"});
}

// Only regular files directly inside rir/bin are copied. The sub folder and rir/files stay where
// they are, and files of the program folder that are not staged survive.
TEST(Launcher, CopyTakesOnlyFilesDirectlyInStagingFolder) {
    TempFolder folder;
    writeFile(folder / "sakt.dat", "1.2");
    writeFile(folder / "ver.dat", "1.1\r\n");
    writeFile(folder / "katalogvortel.exe", "old catalogue");
    writeFile(folder / "keep.txt", "untouched");
    writeFile(folder / "rir/bin/katalogvortel.exe", "new catalogue");
    writeFile(folder / "rir/bin/notes.txt", "new notes");
    writeFile(folder / "rir/bin/sub/inner.txt", "must stay in the staging folder");
    writeFile(folder / "rir/files/data.txt", "not the launcher's business");

    const Outcome run = runIn(folder);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_EQ(readFile(folder / "katalogvortel.exe"), "new catalogue");
    EXPECT_EQ(readFile(folder / "notes.txt"), "new notes");
    EXPECT_EQ(readFile(folder / "keep.txt"), "untouched");
    EXPECT_FALSE(fs::exists(folder / "sub"));
    EXPECT_FALSE(fs::exists(folder / "inner.txt"));
    EXPECT_FALSE(fs::exists(folder / "data.txt"));
    EXPECT_EQ(readFile(folder / "ver.dat"), "1.2\r\n");
    EXPECT_TRUE(run.started.empty());

    // Nothing of the temporary copies is left behind.
    for (const auto& entry : fs::directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().filename().string().find("tmp"), std::string::npos) << entry.path();
}

// A missing rir/bin is no error: the version is still recorded and the rir.exe already installed
// is started.
TEST(Launcher, MissingStagingFolderStillRecordsTheVersionAndStartsCarryOver) {
    TempFolder folder;
    writeFile(folder / "sakt.dat", "1.2");
    writeFile(folder / "rir.exe", "installed carry-over program");

    const Outcome run = runIn(folder);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_EQ(readFile(folder / "ver.dat"), "1.2\r\n");
    EXPECT_EQ(run.started, std::vector<std::string>{folder.withSeparator() + "rir.exe"});
}

// A folder at sakt.dat makes the staged read fail, so nothing is written, ver.dat and rir.exe stay
// absent, and the run ends with code 1 and a single Error box naming sakt.dat.
TEST(Launcher, UnreadableStagedVersionStopsBeforeAnything) {
    TempFolder folder;
    fs::create_directory(folder / "sakt.dat");
    writeFile(folder / "rir/bin/rir.exe", "new");

    const Outcome run = runIn(folder);
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].first, "Error");
    EXPECT_NE(run.boxes[0].second.find("sakt.dat"), std::string::npos) << run.boxes[0].second;
    EXPECT_TRUE(run.started.empty());
    EXPECT_FALSE(fs::exists(folder / "ver.dat"));
    EXPECT_FALSE(fs::exists(folder / "rir.exe"));
}

// The staged read succeeds and the installed read fails; still nothing is copied and nothing is
// started.
TEST(Launcher, UnreadableInstalledVersionStopsBeforeTheCopy) {
    TempFolder folder;
    writeFile(folder / "sakt.dat", "1.2");
    fs::create_directory(folder / "ver.dat");
    writeFile(folder / "rir/bin/rir.exe", "new");

    const Outcome run = runIn(folder);
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].first, "Error");
    EXPECT_NE(run.boxes[0].second.find("ver.dat"), std::string::npos) << run.boxes[0].second;
    EXPECT_TRUE(run.started.empty());
    EXPECT_FALSE(fs::exists(folder / "rir.exe"));
}

// The copy and the version write are separate steps. The copy succeeds and stays, the write fails,
// and ver.dat must not exist afterwards in any form, not even as a temporary file.
TEST(Launcher, UnwritableInstalledVersionKeepsTheCopyAndStartsNothing) {
    TempFolder folder;
    writeFile(folder / "sakt.dat", "1.2");
    writeFile(folder / "rir/bin/rir.exe", "new");

    // Files may grow to 4 bytes: the copy of "new" fits, the line "1.2" CR LF does not.
    const Outcome run = [&] {
        FileSizeLimit limit(4);
        return runIn(folder);
    }();
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].first, "Error");
    EXPECT_NE(run.boxes[0].second.find("ver.dat"), std::string::npos) << run.boxes[0].second;
    EXPECT_TRUE(run.started.empty());
    EXPECT_EQ(readFile(folder / "rir.exe"), "new"); // the copy ran before the write
    // symlink_status counts even a dangling link at ver.dat as existing, so this rules out links
    // too.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "ver.dat")));
    expectOnly(folder.path(), {"sakt.dat", "rir", "rir.exe"});
}

// Programs unpacked without their run bits are installed runnable, and the staged files are gone
// once the version is recorded; a program that cannot be installed records nothing and starts
// nothing, so the next start tries again.
TEST(Launcher, InstallsEveryProgramRunnableBeforeTheVersionIsRecorded) {
    struct Case {
        const char* name;
        fs::perms staged;
        fs::perms installed;
    };
    // Run bits are added only where the matching read bit is set: 0644 becomes 0755, 0600 becomes
    // 0700, and 0755 stays as it is.
    const fs::perms rw_r_r =
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
    const fs::perms rwx_r_x_r_x =
        rw_r_r | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    const fs::perms rw = fs::perms::owner_read | fs::perms::owner_write;
    const Case cases[] = {
        {"stored 0644", rw_r_r, rwx_r_x_r_x},
        {"stored 0600", rw, rw | fs::perms::owner_exec},
        {"stored 0755", rwx_r_x_r_x, rwx_r_x_r_x},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        writeFile(folder / "sakt.dat", "1.2");
        writeFile(folder / "katalogvortel.exe", "old catalogue");
        // Notes.TXT is a staged file that is no program: the two .exe files gain run bits, and it
        // keeps the bits it was staged with.
        for (const char* name : {"rir.exe", "katalogvortel.exe", "Notes.TXT"}) {
            writeFile(folder / "rir/bin" / name, std::string("new ") + name);
            fs::permissions(folder / "rir/bin" / name, c.staged);
        }
        const Outcome run = runIn(folder);
        EXPECT_TRUE(run.boxes.empty());
        EXPECT_EQ(run.started, std::vector<std::string>{folder.withSeparator() + "rir.exe"});
        EXPECT_EQ(readFile(folder / "ver.dat"), "1.2\r\n");
        for (const char* name : {"rir.exe", "katalogvortel.exe"}) {
            EXPECT_EQ(readFile(folder / name), std::string("new ") + name);
            EXPECT_EQ(fs::status(folder / name).permissions(), c.installed) << name;
        }
        EXPECT_EQ(fs::status(folder / "Notes.TXT").permissions(), c.staged); // no program
        expectOnly(folder / "rir/bin", {});
    }

    // A program that does not fit: no version recorded, nothing started, the staged files kept.
    TempFolder folder;
    writeFile(folder / "sakt.dat", "1.2");
    writeFile(folder / "ver.dat", "1.1\r\n");
    writeFile(folder / "rir/bin/katalogvortel.exe", "a new catalogue that is too long");
    const Outcome run = [&] {
        // Eight bytes cannot hold the new catalogue's 32, so installing it fails. This folder
        // never held a catalogue, so none exists afterwards, ver.dat keeps 1.1 and the staged file
        // stays for the next start.
        FileSizeLimit limit(8);
        return runIn(folder);
    }();
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_NE(run.boxes[0].second.find("\"katalogvortel.exe\""), std::string::npos) << run.boxes[0].second;
    EXPECT_TRUE(run.started.empty());
    EXPECT_EQ(readFile(folder / "ver.dat"), "1.1\r\n");
    EXPECT_FALSE(fs::exists(folder / "katalogvortel.exe"));
    expectOnly(folder / "rir/bin", {"katalogvortel.exe"});
    expectOnly(folder.path(), {"sakt.dat", "ver.dat", "rir"});
}

// The refusal text from readVersionText reaches the box unchanged as its whole text.
TEST(Launcher, AStagedVersionFileThatIsNoTextFileStopsBeforeAnything) {
    TempFolder folder;
    fs::create_symlink("/dev/zero", folder / "sakt.dat");
    writeFile(folder / "rir/bin/rir.exe", "new");

    const Outcome run = runIn(folder);
    EXPECT_EQ(run.exitCode, 1);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].first, "Error");
    EXPECT_EQ(run.boxes[0].second, "The version file \"" + folder.withSeparator() +
                                       "sakt.dat\" is not a text file: it is a device, pipe or socket.");
    EXPECT_TRUE(run.started.empty());
    EXPECT_FALSE(fs::exists(folder / "ver.dat"));
    EXPECT_FALSE(fs::exists(folder / "rir.exe"));
}

// Links at the names the update writes are replaced by regular files, and a link among the staged
// files is neither copied nor followed. The link at the temporary name is left alone. Every file
// outside keeps its bytes, and rir.exe keeps the 0744 bits it was staged with.
TEST(Launcher, LinksPlantedInTheProgramFolderAreReplacedNeverWrittenThrough) {
    TempFolder folder;
    TempFolder elsewhere;
    // Files outside the program folder; "version" holds an older version text.
    const std::vector<std::pair<std::string, std::string>> victims = {{"catalogue", "outside catalogue"},
                                                                      {"carry-over", "outside carry-over"},
                                                                      {"temporary", "outside temporary"},
                                                                      {"version", "1.1\r\n"},
                                                                      {"staged", "outside staged"}};
    for (const auto& [name, bytes] : victims)
        writeFile(elsewhere / name, bytes);
    writeFile(folder / "sakt.dat", "1.2");
    // Under the names the update replaces, and under the name temporary copies once had.
    fs::create_symlink(elsewhere / "catalogue", folder / "katalogvortel.exe");
    fs::create_symlink(elsewhere / "version", folder / "ver.dat");
    fs::create_symlink(elsewhere / "carry-over", folder / "rir.exe");
    fs::create_symlink(elsewhere / "temporary", folder / "rir.exe.vostart-tmp");
    // A link among the staged files is no file to copy.
    writeFile(folder / "rir/bin/rir.exe", "new carry-over");
    fs::permissions(folder / "rir/bin/rir.exe",
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    writeFile(folder / "rir/bin/katalogvortel.exe", "new catalogue");
    fs::create_symlink(elsewhere / "staged", folder / "rir/bin/notes.txt");

    const Outcome run = runIn(folder);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_EQ(run.started, std::vector<std::string>{folder.withSeparator() + "rir.exe"});
    for (const auto& [name, bytes] : victims)
        EXPECT_EQ(readFile(elsewhere / name), bytes) << name;
    for (const char* name : {"katalogvortel.exe", "rir.exe", "ver.dat"})
        EXPECT_EQ(fs::symlink_status(folder / name).type(), fs::file_type::regular) << name;
    EXPECT_EQ(readFile(folder / "rir.exe"), "new carry-over");
    EXPECT_EQ(fs::status(folder / "rir.exe").permissions(),
              fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(readFile(folder / "katalogvortel.exe"), "new catalogue");
    EXPECT_EQ(readFile(folder / "ver.dat"), "1.2\r\n");
    // The staged notes.txt was a link, so no notes.txt appears in the program folder, not even as
    // a link.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "notes.txt")));
    // The temporary name is neither used nor removed: the link still points where it did.
    EXPECT_EQ(fs::read_symlink(folder / "rir.exe.vostart-tmp"), elsewhere / "temporary");
    expectOnly(folder.path(),
               {"sakt.dat", "rir", "katalogvortel.exe", "rir.exe", "ver.dat", "rir.exe.vostart-tmp"});
}

// With the real starter, a missing program gives ENOENT and a present but non-executable one gives
// EACCES. The box carries the program's full path and that number. A carry-over that fails to
// start still leaves the staged version recorded.
TEST(Launcher, ProgramThatCannotStartIsReportedWithItsCommandLineAndErrorNumber) {
    struct Case {
        const char* name;
        std::optional<std::string> sakt;
        const char* program;
        bool present; // present but not executable, or missing
        int error;
    };
    const Case cases[] = {
        {"missing catalogue", std::nullopt, "katalogvortel.exe", false, ENOENT},
        {"catalogue not executable", std::nullopt, "katalogvortel.exe", true, EACCES},
        {"carry-over not executable", "1.2", "rir.exe", true, EACCES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        if (c.sakt)
            writeFile(folder / "sakt.dat", *c.sakt);
        if (c.present) {
            writeFile(folder / c.program, "not a program");
            // Read and write bits only, so the start is refused for permission rather than because
            // the file is missing.
            fs::permissions(folder / c.program, fs::perms::owner_read | fs::perms::owner_write);
        }

        const Outcome run = runIn(folder, /*realStarter=*/true);
        EXPECT_EQ(run.exitCode, 1);
        ASSERT_EQ(run.boxes.size(), 1u);
        EXPECT_EQ(run.boxes[0].first, "Error");
        EXPECT_EQ(run.boxes[0].second, "Failed to execute " + folder.withSeparator() + c.program + " : " +
                                           std::to_string(c.error));
        EXPECT_EQ(readFile(folder / "ver.dat"),
                  c.sakt ? std::optional<std::string>(*c.sakt + "\r\n") : std::nullopt);
    }
}

} // namespace
