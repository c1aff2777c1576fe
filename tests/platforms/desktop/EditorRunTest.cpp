// The level editor run by the real program headless from a first start,
// through its development entry (--edit): the script
// tests/fixtures/Scripts/editor_walk.txt leaves the play-test, selects, drags
// and turns a goal item, selects everything for a screenshot and goes back to
// the level-file browser.

#include "ProgramRun.h"

#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

namespace fs = std::filesystem;

TEST(EditorRun, TheScriptEditsALevelAndGoesBackToTheFileBrowser)
{
    Kestovar::Testing::TempFolder folder;
    Kestovar::Testing::copyScript("editor_walk.txt", folder.path());
    const std::string output = Kestovar::Testing::runProgramIn(
        folder.path(), std::string("--headless --fixed-step --frames 3000 --data-dir data --edit ") + EDIT_LEVEL +
                           " --script editor_walk.txt");
    EXPECT_NE(output.find("waited for screen 9"), std::string::npos) << output;
    // The tap picked one goal item; "All" picked every object of the level.
    EXPECT_NE(output.find("texts: star1 [1]"), std::string::npos) << output;
    EXPECT_NE(output.find("waited for screen 2"), std::string::npos) << output;
    // The browser lists the shipped levels by name.
    EXPECT_NE(output.find("| one_01 |"), std::string::npos) << output;
    const std::string picture = folder.file("editor_walk.png");
    ASSERT_TRUE(fs::exists(picture)) << output;
    EXPECT_GT(fs::file_size(picture), 0u);
}

} // namespace
