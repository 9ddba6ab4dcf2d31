#include "progfolder.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(ProgramFolder, EndsWithTheSeparatorAndHoldsTheExecutable) {
    const std::string folder = progfolder::executableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.substr(folder.size() - 1), progfolder::separator());
    const std::string exe = progfolder::executablePath();
    EXPECT_EQ(exe.rfind(folder, 0), 0u);
    EXPECT_TRUE(std::filesystem::exists(exe));
}

TEST(ProgramFolder, FolderOfKeepsTheLastSeparator) {
    EXPECT_EQ(progfolder::folderOf("/a/b/c.exe"), "/a/b/");
    EXPECT_EQ(progfolder::folderOf("c.exe"), "");
}
