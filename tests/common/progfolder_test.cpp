/*
 * Tests the helpers that find the running program's folder and that decide whether a relative name
 * stays inside its folder, covering both slash kinds, parent steps, absolute, UNC and drive-letter
 * names.
 */
#include "progfolder.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(ProgramFolder, EndsWithTheSeparatorAndHoldsTheExecutable) {
    const std::string folder = progfolder::executableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.substr(folder.size() - 1), progfolder::separator());
    const std::string exe = progfolder::executablePath();
    // rfind with start position 0 can only match at the beginning, so this asserts that the
    // executable path starts with the folder text.
    EXPECT_EQ(exe.rfind(folder, 0), 0u);
    EXPECT_TRUE(std::filesystem::exists(exe));
}

TEST(ProgramFolder, FolderOfKeepsTheLastSeparator) {
    EXPECT_EQ(progfolder::folderOf("/a/b/c.exe"), "/a/b/");
    // A bare file name has no separator, so its folder is the empty string.
    EXPECT_EQ(progfolder::folderOf("c.exe"), "");
}

TEST(NameInsideFolder, RefusesEveryNameThatLeavesItsFolder) {
    const struct {
        const char* name;
        bool inside;
    } cases[] = {
        {"ph-9.jpg", true},
        {"sub/ph-9.jpg", true},
        {"sub\\ph-9.jpg", true},
        {"a..b.jpg", true},   // dots inside a name are no parent folder
        {"..jpg", true},      // nor is a name that begins with two dots
        {"./ph-9.jpg", true}, // the folder itself
        {"", false},
        {"..", false},
        {"../baza11.db", false},
        {"..\\baza11.db", false},
        {"sub/../../x.jpg", false},
        {"sub\\..\\..\\x.jpg", false},
        {"sub/..", false},
        {"/etc/passwd", false},
        {"\\\\server\\share\\x.jpg", false},
        {"C:\\x.jpg", false},
        {"C:x.jpg", false},
    };
    // The name is streamed into the message so a failing case can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(progfolder::isNameInsideFolder(c.name), c.inside) << c.name;
}
