// The cut-scenes played by the real program headless from a first start,
// reached through the development entry (--screen): the intro show ends on
// the level select, with a screenshot in the middle; the intro comic, left
// alone, ends there too. The scripts are tests/fixtures/Scripts/cutscene_*.txt.

#include "ProgramRun.h"

#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

namespace fs = std::filesystem;

using Kestovar::Testing::copyScript;
using Kestovar::Testing::runProgramIn;

TEST(CutsceneRun, TheIntroShowPlaysToTheLevelSelect)
{
    Kestovar::Testing::TempFolder folder;
    const std::string output =
        runProgramIn(folder.path(), "--headless --fixed-step --fill-every 30 --frames 3000 --data-dir data --screen 15 "
                                    "--screen-prop PuppetShowFile=/PuppetShows/intro_01.ps --script " +
                                        copyScript("cutscene_intro.txt", folder.path()));
    EXPECT_NE(output.find("waited for screen 15"), std::string::npos) << output;
    EXPECT_NE(output.find("waited for screen 2"), std::string::npos) << output;
    EXPECT_TRUE(fs::exists(folder.file("cutscene_intro_mid.png")));
}

TEST(CutsceneRun, TheIntroComicEndsOnTheLevelSelect)
{
    Kestovar::Testing::TempFolder folder;
    const std::string output =
        runProgramIn(folder.path(), "--headless --fixed-step --fill-every 30 --frames 4000 --data-dir data "
                                    "--screen 12 --script " +
                                        copyScript("cutscene_comic.txt", folder.path()));
    EXPECT_NE(output.find("waited for screen 12"), std::string::npos) << output;
    EXPECT_NE(output.find("waited for screen 2"), std::string::npos) << output;
}

} // namespace
