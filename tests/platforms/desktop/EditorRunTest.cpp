// The level editor run by the real program headless from a first start,
// through its development entry (--edit): the script
// tests/fixtures/Scripts/editor_walk.txt leaves the play-test, selects, drags
// and turns a goal item, selects everything for a screenshot and goes back to
// the level-file browser.

#include "ProgramRun.h"

#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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

namespace
{

std::string fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// With a development folder holding a copy of a shipped level: the editor
// opens it, a goal item is dragged and saved, the save lands in the folder's
// "Content/Levels", and a second run plays that objects file ahead of the
// shipped one.
TEST(EditorRun, ASavedLevelGoesToTheDevelopmentFolderAndIsPlayedFromThere)
{
    Kestovar::Testing::TempFolder folder;
    Kestovar::Testing::copyScript("editor_save.txt", folder.path());
    const fs::path level(EDIT_LEVEL);
    const fs::path levels = fs::path(folder.path()) / "dev" / "Content" / "Levels";
    fs::create_directories(levels);
    fs::copy_file(level, levels / level.filename());
    fs::copy_file(fs::path(level).replace_extension(".xml"), levels / "one_01.xml");
    const std::string shipped = fileText(levels / "one_01.xml");

    const std::string output = Kestovar::Testing::runProgramIn(
        folder.path(), std::string("--headless --fixed-step --frames 3000 --data-dir data --dev-content dev --edit ") +
                           EDIT_LEVEL + " --script editor_save.txt");
    EXPECT_NE(output.find("texts: star1 [1]"), std::string::npos) << output;
    const std::string saved = fileText(levels / "one_01.xml");
    EXPECT_NE(saved, shipped) << output;
    EXPECT_NE(saved.find("<Object name=\"star1\">"), std::string::npos) << saved;
    // The user folder's copy was uploaded as it was written.
    EXPECT_EQ(saved, fileText(fs::path(folder.path()) / "data" / "Library" / "Levels" / "one_01.xml"));

    const std::string second = Kestovar::Testing::runProgramIn(
        folder.path(),
        std::string("--headless --fixed-step --frames 30 --verbose --data-dir data --dev-content dev --level ") +
            EDIT_LEVEL);
    const std::size_t served = second.find("_readSuccess('/Levels/one_01.xml')");
    ASSERT_NE(served, std::string::npos) << second;
    const std::size_t download = second.rfind("loadedFile: ", served);
    ASSERT_NE(download, std::string::npos) << "read from the development folder: " << second;
    EXPECT_NE(second.substr(download, served - download).find("one_01.xml"), std::string::npos) << second;
}

} // namespace
