// The cut-scenes played by the real program headless from a first start,
// reached through the development entry (--screen): the intro show ends on
// the level select, with a screenshot in the middle; the intro comic, left
// alone, shows its panels and ends there too. The scripts are tests/fixtures/Scripts/cutscene_*.txt.

#include "ProgramRun.h"

#include "support/host/PngReader.h"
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

// The comic's panels show from the first to the last: the first panel's sky
// fills the frame two seconds in, the last panel's sky half a minute later,
// and then the comic ends on the level select.
TEST(CutsceneRun, TheIntroComicShowsItsPanelsAndEndsOnTheLevelSelect)
{
    Kestovar::Testing::TempFolder folder;
    const std::string output =
        runProgramIn(folder.path(), "--headless --fixed-step --fill-every 30 --frames 4000 --data-dir data "
                                    "--screen 12 --script " +
                                        copyScript("cutscene_comic.txt", folder.path()));
    EXPECT_NE(output.find("waited for screen 12"), std::string::npos) << output;
    EXPECT_NE(output.find("waited for screen 2"), std::string::npos) << output;
    for (const char* shot : {"cutscene_comic_first.png", "cutscene_comic_last.png"})
    {
        SCOPED_TRACE(shot);
        Kestovar::Testing::RgbaImage frame;
        ASSERT_TRUE(Kestovar::Testing::readPng(folder.file(shot), frame));
        // The sky of both pictures runs from (90, 160, 240) down to
        // (200, 230, 250); its upper half is in every view of the panels.
        const int sky = frame.countNear(0, 0, frame.width, frame.height / 4, 130, 190, 240, 50);
        EXPECT_GT(sky, frame.width * frame.height / 8) << "of " << frame.width * frame.height / 4;
    }
}

} // namespace
