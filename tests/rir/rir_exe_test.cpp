// The built rir.exe, run as the launcher runs it: from a program folder of its own, beside a
// stand-in catalogue that records how it was started.
#include "rir_test_support.h"

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace rirtest;

namespace {

class RirExeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets a fresh temporary root holding a program folder and a separate working
        // folder, so the program's own folder and its working folder always differ.
        root_ = makeTempDir("rir-exe-");
        prog_ = root_ / "prog";
        work_ = root_ / "work";
        fs::create_directories(prog_);
        fs::create_directories(work_);
        // rir.exe is copied so it runs from prog_, and the tests expect it to look for
        // katalogvortel.exe in that same folder.
        fs::copy_file(RIR_EXE, prog_ / "rir.exe");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    void writeStandIn() {
        const fs::path p = prog_ / "katalogvortel.exe";
        // The script records its working folder and its argument count into started.tmp, then
        // renames it to started, so a reader that sees started never gets a half-written record.
        std::ofstream(p) << "#!/bin/sh\n{ pwd; echo \"$#\"; } > \"" << (root_ / "started.tmp").string()
                         << "\"\n"
                         << "mv \"" << (root_ / "started.tmp").string() << "\" \""
                         << (root_ / "started").string() << "\"\n";
        // owner_all gives the execute bit the shell needs to run the script.
        fs::permissions(p, fs::perms::owner_all);
    }

    // Runs rir.exe in the working folder; returns its console and sets `status` to its exit status.
    std::string runRir(const std::string& args, int& status) {
        const fs::path console = root_ / "console.txt";
        // Paths are wrapped in single quotes while args is appended as is, so a caller can pass
        // several words; stdout and stderr both land in the one console file.
        const std::string cmd = "cd '" + work_.string() + "' && '" + (prog_ / "rir.exe").string() + "' " +
                                args + " > '" + console.string() + "' 2>&1";
        const int rc = std::system(cmd.c_str());
        // A run ended by a signal rather than an exit reports -1.
        status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        return readFile(console);
    }

    // The stand-in runs on its own; its record appears once it has run.
    std::string waitForStart() {
        // Polls for up to 200 × 50 ms, about ten seconds, before reading whatever record exists.
        for (int i = 0; i < 200 && !fs::exists(root_ / "started"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return readFile(root_ / "started");
    }

    fs::path root_, prog_, work_;
};

} // namespace

TEST_F(RirExeTest, CarriesOverThenStartsTheCatalogueFromItsOwnFolderInTheInheritedWorkingFolder) {
    writeStandIn();
    {
        Database old((work_ / "baza.db").string());
        demo::createSchema(old);
        old.exec("INSERT INTO zamowienie(oid, id_zamowienie, data) VALUES (4, 4, '2021-06-30');"
                 "INSERT INTO czesci(id_czesci, description, price) VALUES (1, 'Filtr', 2.5);");
        Database cur((work_ / "baza11.db").string());
        demo::createSchema(cur);
        cur.exec("INSERT INTO czesci(id_czesci, price) VALUES (1, 1);");
    }
    int status = -1;
    const std::string console = runRir("", status);
    EXPECT_EQ(status, 0);
    // Order 4 and its date are echoed during the header rewrite, and the part whose price is
    // carried over is listed by its description.
    EXPECT_EQ(console, "     Checking changes       .....\n"
                       "     Actualization Start\n"
                       "     Order headers rewrite\n"
                       "4 2021-06-30\n"
                       "     Order details rewrite\n"
                       "Prices rewrite \n"
                       "Filtr\n");
    // The record must show the working folder inherited from the shell and zero arguments passed.
    EXPECT_EQ(waitForStart(), work_.string() + "\n0\n");
    // The price 2.5 from baza.db must replace the 1 already in baza11.db.
    EXPECT_EQ(scalar((work_ / "baza11.db").string(), "select price from czesci"), "2.5");
    EXPECT_EQ(scalar((work_ / "baza11.db").string(), "select oid from zamowienie"), "4");
}

TEST_F(RirExeTest, HelpNamesTheProgramsFullPath) {
    writeStandIn();
    int status = -1;
    // The usage line names the full path of the copy in prog_, not the path typed or the build
    // path.
    EXPECT_EQ(runRir("-h", status), "Usage: " + (prog_ / "rir.exe").string() + " -h\n");
    EXPECT_EQ(status, 0);
    // Asking for help must not start the catalogue.
    EXPECT_FALSE(fs::exists(root_ / "started"));
}

// No script is written here, so katalogvortel.exe is absent beside rir.exe.
TEST_F(RirExeTest, AMissingCatalogueIsReportedWithExitStatusZero) {
    int status = -1;
    const std::string console = runRir("", status);
    EXPECT_EQ(status, 0);
    const std::string expected = "Failed to execute " + (prog_ / "katalogvortel.exe").string() + " : 2.\n";
    ASSERT_GE(console.size(), expected.size());
    EXPECT_EQ(console.substr(console.size() - expected.size()), expected) << console;
    // rfind at position 0 checks that the console begins with this text.
    EXPECT_EQ(console.rfind("     Checking changes       .....\nexception at ", 0), 0u) << console;
}

TEST_F(RirExeTest, ADatabaseThatCannotBeUsedEndsWithANonZeroStatusAndStartsNothing) {
    writeStandIn();
    {
        Database old((work_ / "baza.db").string());
        demo::createSchema(old);
        old.exec("INSERT INTO zamowienie(oid, id_zamowienie, data) VALUES (4, 4, '2021-06-30');");
    }
    // 8192 bytes of 'x' give a file that SQLite rejects as not a database.
    std::ofstream(work_ / "baza11.db", std::ios::binary) << std::string(8192, 'x');
    int status = -1;
    const std::string console = runRir("", status);
    EXPECT_NE(status, 0);
    const std::string expected =
        std::string("DATASETNEW: file is not a database. ") + rir::RunAgainHint + "\n";
    ASSERT_GE(console.size(), expected.size()) << console;
    EXPECT_EQ(console.substr(console.size() - expected.size()), expected) << console;
    // Waiting 200 ms gives a wrongly started script time to leave its record before absence is
    // checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(root_ / "started"));
}
