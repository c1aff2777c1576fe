#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Utilities/FileHelper.h"

using Kestovar::FileHelper;

namespace
{

TEST(FileHelperTest, ExistsAndDeleteOnRealFiles)
{
    char dirTemplate[] = "/tmp/kestovar_filehelper_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(dirTemplate));
    std::string dir = dirTemplate;
    std::string file = dir + "/save.db";
    std::FILE* out = std::fopen(file.c_str(), "w");
    ASSERT_NE(nullptr, out);
    std::fputs("x", out);
    std::fclose(out);

    EXPECT_TRUE(FileHelper::fileExists(dir));
    EXPECT_TRUE(FileHelper::fileExists(file));
    EXPECT_FALSE(FileHelper::fileExists(dir + "/missing.db"));
    EXPECT_FALSE(FileHelper::fileExists(""));

    EXPECT_FALSE(FileHelper::deleteFile(dir)) << "a folder with a file in it stays";
    EXPECT_TRUE(FileHelper::deleteFile(file));
    EXPECT_FALSE(FileHelper::fileExists(file));
    EXPECT_FALSE(FileHelper::deleteFile(file));
    EXPECT_TRUE(FileHelper::deleteFile(dir));
    EXPECT_FALSE(FileHelper::fileExists(dir));
}

} // namespace
