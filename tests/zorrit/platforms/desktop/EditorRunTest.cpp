// A level maker's session in the built sibling program, headless, over a
// copy of the development folder fixture (tests/fixtures/ZorritDevFolder,
// its level images made from their text maps by levelgen): the level
// browser lists the folder, the play toggle is turned off and World1 opened,
// its level opens in the editor, Save writes the level and its groups into
// the user folder and uploads both into the development folder, Play
// play-tests the level until it is won, and back returns to the editor.

#include "support/host/CommandRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

namespace fs = std::filesystem;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The text of the script's first `texts` line after `after`.
std::string textsAfter(const std::string& output, const std::string& after)
{
    const std::size_t start = output.find(after);
    const std::string marker = ": texts: ";
    const std::size_t at = start == std::string::npos ? start : output.find(marker, start);
    if (at == std::string::npos)
    {
        return "(no texts line after \"" + after + "\")";
    }
    const std::size_t from = at + marker.size();
    return output.substr(from, output.find('\n', from) - from);
}

class EditorRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "zorrit-editor-run-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mRoot = pattern;
        fs::copy(fs::path(KESTOVAR_FIXTURES_DIR) / "ZorritDevFolder", mRoot / "dev", fs::copy_options::recursive);
        fs::copy_file(fs::path(KESTOVAR_FIXTURES_DIR) / "Scripts" / "zorrit_editor_browse_save.txt",
                      mRoot / "session.txt");
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(mRoot, ec);
    }

    fs::path levels() const { return mRoot / "dev" / "Content" / "Zorrit" / "Levels"; }

    fs::path mRoot;
};

TEST_F(EditorRun, BrowseEditSaveUploadAndPlayTestALevelOfTheDevelopmentFolder)
{
    const auto made =
        Kestovar::Testing::runCommand(std::string(LEVELGEN_PROGRAM) + " --zorrit " + (levels() / "intro.txt").string() +
                                      " " + (levels() / "World1" / "cave.txt").string() + " 2>&1");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const std::string fixtureLevel = readFile(levels() / "World1" / "cave.xml");

    const auto run = Kestovar::Testing::runCommand(
        std::string(ZORRIT_PROGRAM) + " --headless --fixed-step --frames 3000 --data-dir " + (mRoot / "data").string() +
        " --dev-content " + (mRoot / "dev").string() + " --screen 509 --script " + (mRoot / "session.txt").string() +
        " 2>&1");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string& out = run.output;

    // The root: the folder World1 and the level intro before the shipped
    // levels; the folder named "Levels" is not offered.
    const std::string root = textsAfter(out, "waited for screen 509");
    EXPECT_NE(root.find("| intro | World1 | ICONS | Back | All levels"), std::string::npos) << root;
    EXPECT_EQ(root.find("| Levels |"), std::string::npos) << root;
    // Inside World1 (the toggle turned to edit): its one level and the path.
    EXPECT_EQ(textsAfter(out, "texts: " + root), "cave | ICONS | Back | World1/");

    // Saved into the user folder, and the same bytes uploaded beside the
    // fixture's level, with the groups (members in the fixture's order).
    const fs::path user = mRoot / "data" / "Library" / "Zorrit" / "Levels";
    const std::string saved = readFile(user / "cave.xml");
    ASSERT_FALSE(saved.empty()) << out;
    EXPECT_EQ(readFile(levels() / "World1" / "cave.xml"), saved);
    EXPECT_NE(saved, fixtureLevel) << "written by the editor";
    EXPECT_NE(saved.find("<Object name=\"pour\">"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("<Object name=\"PORTAL_DOOR_"), std::string::npos) << "the portal makes its doors";
    EXPECT_NE(saved.find("\"ConnectedDoor0\" value=\"PORTAL_DOOR_0\""), std::string::npos) << saved;
    const std::string groups = readFile(user / "cave.editordata");
    EXPECT_EQ(readFile(levels() / "World1" / "cave.editordata"), groups);
    // The group keeps the fixture's member order.
    EXPECT_NE(groups.find("<Object name=\"gen\"/>\n      <Object name=\"pour\"/>"), std::string::npos) << groups;

    // The play-test is won, showing the fluid score, and back returns to
    // the editor with its five objects.
    const std::string won = textsAfter(out, "waited for screen 513");
    EXPECT_EQ(won.rfind("LEVEL WON! (", 0), 0u) << won;
    EXPECT_NE(won.find("/20)"), std::string::npos) << won;
    const std::size_t played = out.find("waited for screen 513");
    ASSERT_NE(played, std::string::npos) << out;
    const std::string back = textsAfter(out.substr(played), "waited for screen 508");
    EXPECT_NE(back.find("No Selection [5]"), std::string::npos) << back;
}

} // namespace
