#include "support/host/CommandRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

class ZorritProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "zorrit-program-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mData = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(mData, ec);
    }

    Kestovar::Testing::CommandRun run(const std::string& arguments) const
    {
        return Kestovar::Testing::runCommand(std::string(ZORRIT_PROGRAM) + " --headless --data-dir " +
                                             (mData / "data").string() + " " + arguments + " 2>&1");
    }

    fs::path mData;
};

// The start-up steps as the program reports them with --verbose.
std::vector<std::string> startUpSteps(const std::string& output)
{
    std::vector<std::string> steps;
    std::istringstream lines(output);
    const std::string marker = "start-up: ";
    for (std::string line; std::getline(lines, line);)
    {
        const size_t at = line.find(marker);
        if (at != std::string::npos)
            steps.push_back(line.substr(at + marker.size()));
    }
    return steps;
}

TEST_F(ZorritProgramTest, FirstStartMakesThePlayerDatabaseAndSavesTheLastFrame)
{
    const fs::path shot = mData / "shot.png";
    const auto result = run("--frames 60 --screenshot " + shot.string());
    ASSERT_EQ(result.exitCode, 0) << result.output;

    std::ifstream png(shot, std::ios::binary);
    std::string signature(8, '\0');
    png.read(signature.data(), 8);
    EXPECT_EQ(signature, "\x89PNG\r\n\x1a\n");
    EXPECT_TRUE(fs::is_regular_file(mData / "data/Library/zorrit-Lite.db"));
    EXPECT_TRUE(fs::is_directory(mData / "data/Library/Orvex"));
    // The main game's database, for the rows the sibling code keeps there.
    EXPECT_TRUE(fs::is_regular_file(mData / "data/Library/ondrel-Lite.db"));

    // What the build makes for the program is all there.
    for (const char* missing : {"texture archive not found", "kestex.bin", "textureSettings.xml' not found",
                                "tweakables file not found", "SQL script not found", "could not copy"})
        EXPECT_EQ(result.output.find(missing), std::string::npos) << missing << "\n" << result.output;
}

TEST_F(ZorritProgramTest, StartUpRunsItsStepsOnceInOrderBeforeTheFirstFrame)
{
    const auto result = run("--frames 2 --verbose");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::vector<std::string> expected = {
        "screen size",        "random seed",        "log level",
        "screen coordinates", "platform constants", "orientation",
        "content folder",     "texture archive",    "social clients",
        "user folders",       "localization",       "user store",
        "message forwarder",  "player database",    "achievements",
        "texture settings",   "transitions",        "cloud folder handler",
        "download folder",    "download flags",     "downloaded content",
        "demo content",       "tweakables",         "layers",
        "screen loader",      "main menu",          "reachability",
    };
    EXPECT_EQ(startUpSteps(result.output), expected);
}

} // namespace
