// The cut-scenes played by the real program headless from a first start,
// reached through the development entry (--screen): the intro show ends on
// the level select, with a screenshot in the middle; the intro comic, left
// alone, ends there too. The scripts are tests/fixtures/Scripts/cutscene_*.txt.

#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace
{

namespace fs = std::filesystem;

std::string runProgram(const std::string& arguments, const fs::path& folder)
{
    const std::string command =
        "cd '" + folder.string() + "' && " + std::string(ONDREL_PROGRAM) + " " + arguments + " 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return output;
    std::array<char, 4096> buffer;
    size_t got = 0;
    while ((got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        output.append(buffer.data(), got);
    pclose(pipe);
    return output;
}

// A copy of the script in the run's folder: a script's screenshots are
// written beside it.
std::string script(const char* name, const Kestovar::Testing::TempFolder& folder)
{
    const fs::path copy = fs::path(folder.path()) / name;
    fs::copy_file(fs::path(CUTSCENE_SCRIPTS_DIR) / name, copy);
    return copy.string();
}

TEST(CutsceneRun, TheIntroShowPlaysToTheLevelSelect)
{
    Kestovar::Testing::TempFolder folder;
    const std::string output =
        runProgram("--headless --fixed-step --fill-every 30 --frames 3000 --data-dir data --screen 15 "
                   "--screen-prop PuppetShowFile=/PuppetShows/intro_01.ps --script " +
                       script("cutscene_intro.txt", folder),
                   folder.path());
    EXPECT_NE(output.find("waited for screen 15"), std::string::npos) << output;
    EXPECT_NE(output.find("waited for screen 2"), std::string::npos) << output;
    EXPECT_TRUE(fs::exists(folder.file("cutscene_intro_mid.png")));
}

TEST(CutsceneRun, TheIntroComicEndsOnTheLevelSelect)
{
    Kestovar::Testing::TempFolder folder;
    const std::string output = runProgram("--headless --fixed-step --fill-every 30 --frames 4000 --data-dir data "
                                          "--screen 12 --script " +
                                              script("cutscene_comic.txt", folder),
                                          folder.path());
    EXPECT_NE(output.find("waited for screen 12"), std::string::npos) << output;
    EXPECT_NE(output.find("waited for screen 2"), std::string::npos) << output;
}

} // namespace
