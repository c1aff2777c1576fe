/*
 * Runs the existence and delete helpers against a real folder and file inside a temporary folder.
 * The steps depend on each other: the file has to go before its folder can.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "Utilities/FileHelper.h"
#include "support/host/TempFolder.h"

using Kestovar::FileHelper;

namespace
{

TEST(FileHelperTest, ExistsAndDeleteOnRealFiles)
{
    const Kestovar::Testing::TempFolder folder;
    const std::string dir = folder.file("saves");
    ASSERT_EQ(0, mkdir(dir.c_str(), 0700));
    const std::string file = dir + "/save.db";
    std::FILE* out = std::fopen(file.c_str(), "w");
    ASSERT_NE(nullptr, out);
    std::fputs("x", out);
    std::fclose(out);

    // Folders count as existing too, not just regular files.
    EXPECT_TRUE(FileHelper::fileExists(dir));
    EXPECT_TRUE(FileHelper::fileExists(file));
    EXPECT_FALSE(FileHelper::fileExists(dir + "/missing.db"));
    EXPECT_FALSE(FileHelper::fileExists(""));

    EXPECT_FALSE(FileHelper::deleteFile(dir)) << "a folder with a file in it stays";
    EXPECT_TRUE(FileHelper::deleteFile(file));
    EXPECT_FALSE(FileHelper::fileExists(file));
    // Deleting something already gone reports failure, so false does not mean that the path is
    // still there.
    EXPECT_FALSE(FileHelper::deleteFile(file));
    EXPECT_TRUE(FileHelper::deleteFile(dir));
    EXPECT_FALSE(FileHelper::fileExists(dir));
}

} // namespace
