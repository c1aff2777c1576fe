// A level maker's session in the built sibling program, headless, over a
// copy of the development folder fixture (tests/fixtures/ZorritDevFolder,
// its level images made from their text maps by levelgen): the level
// browser lists the folder, the play toggle is turned off and World1 opened,
// its level opens in the editor, Save writes the level and its groups into
// the user folder and uploads both into the development folder, Play
// play-tests the level until it is won, and back returns to the editor. The
// development entry (--edit) opens the editor on a shipped level and on a
// broken one, and a groups file cut short survives a Save. A question over
// the editor leaves it in view.

#include "support/engine/PictureFile.h"
#include "support/host/GameRun.h"
#include "support/host/PlantedLinks.h"
#include "support/host/QuestionOverEditor.h"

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

    const auto run =
        Kestovar::Testing::GameRun{.program = ZORRIT_PROGRAM,
                                   .frames = 3000,
                                   .dataDir = (mRoot / "data").string(),
                                   .script = (mRoot / "session.txt").string(),
                                   .arguments = "--dev-content " + (mRoot / "dev").string() + " --screen 509"}
            .run();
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

// The sibling program's development entry opens the editor on a shipped
// level, also on a first start (no development folder): a spout picked from
// the palette (whose previews show at their own sizes) is saved into the user
// folder, comes back on Reload (read from there), and pours in the play-test.
TEST_F(EditorRun, ASpoutFromThePaletteIsSavedReloadedAndPours)
{
    fs::copy_file(fs::path(KESTOVAR_FIXTURES_DIR) / "Scripts" / "zorrit_editor_spout.txt", mRoot / "spout.txt");
    const std::string level = std::string(KESTOVAR_CONTENT_DIR) + "/Zorrit/Levels/zq_first_dig.png";
    const auto run = Kestovar::Testing::GameRun{.program = ZORRIT_PROGRAM,
                                                .frames = 2000,
                                                .dataDir = "data",
                                                .script = "spout.txt",
                                                .arguments = "--edit " + level,
                                                .folder = mRoot.string()}
                         .run();
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_NE(run.output.find("waited for screen 513"), std::string::npos) << run.output;

    const auto palette = Kestovar::Testing::readPictureFile((mRoot / "palette.png").string());
    ASSERT_GT(palette.width, 0u);
    EXPECT_LT(Kestovar::Testing::countPixels(palette, 0, 0, 1, 1, Kestovar::Testing::pureBlue),
              int(palette.width * palette.height / 100));

    // Placed as a spout with the water it pours, saved, and read back by
    // Reload (the level's ten objects and the spout).
    const std::vector<std::string> texts = Kestovar::Testing::scriptTexts(run.output);
    ASSERT_EQ(texts.size(), 2u) << run.output;
    EXPECT_NE(texts[0].find("| Spout11 [1] |"), std::string::npos) << texts[0];
    const std::string saved = readFile(mRoot / "data" / "Library" / "Zorrit" / "Levels" / "zq_first_dig.xml");
    const std::size_t spout = saved.find("<Object name=\"Spout11\">");
    ASSERT_NE(spout, std::string::npos) << saved;
    const std::string element = saved.substr(spout, saved.find("</Object>", spout) - spout);
    for (const char* property : {"<Property name=\"Type\" value=\"spout\"/>",
                                 "<Property name=\"Filename\" value=\"/Zorrit/Objects/spout.hs\"/>",
                                 "<Property name=\"FluidType\" value=\"water\"/>"})
    {
        EXPECT_NE(element.find(property), std::string::npos) << element;
    }
    EXPECT_NE(texts[1].find("| No Selection [11] |"), std::string::npos) << texts[1];

    // The play-test: water in the column below the spout once it has poured.
    const auto start = Kestovar::Testing::readPictureFile((mRoot / "play_start.png").string());
    const auto poured = Kestovar::Testing::readPictureFile((mRoot / "play_poured.png").string());
    ASSERT_GT(start.width, 0u);
    ASSERT_GT(poured.width, 0u);
    EXPECT_EQ(Kestovar::Testing::countPixels(start, 0.17f, 0.29f, 0.24f, 0.42f, Kestovar::Testing::waterBlue), 0);
    EXPECT_GT(Kestovar::Testing::countPixels(poured, 0.17f, 0.29f, 0.24f, 0.42f, Kestovar::Testing::waterBlue), 100);
}

// The cloud-sync question, asked when the game comes back from the
// background with progress in the cloud store, stands over the editor, which
// stays in view under it, dimmed, and after its answer.
TEST_F(EditorRun, TheEditorStaysInViewUnderAQuestion)
{
    Kestovar::Testing::expectQuestionOverEditorInView(
        {ZORRIT_PROGRAM, KESTOVAR_CONTENT_DIR "/Zorrit/Levels/zt_pipe.png", 508, 506}, mRoot.string());
}

// A level whose objects file is broken opens read only: Save and Play are
// refused and nothing is written, neither over the broken file nor into the
// user folder. Broken are an objects file that is no objects document (in
// the development folder) and an objects path that is a folder (beside a
// level opened on its own), which cannot be read.
TEST_F(EditorRun, ABrokenLevelOpensReadOnlyAndIsNeverSaved)
{
    struct Case
    {
        const char* name;
        bool devContent;
        bool folder; // the objects path is a folder, else a file that is no objects document
        const char* why;
    };
    const Case cases[] = {
        {"no objects document", true, false, "is not an \"Objects\" XML document"},
        {"a folder", false, true, "cannot be read"},
    };
    fs::copy_file(fs::path(KESTOVAR_FIXTURES_DIR) / "Scripts" / "zorrit_editor_read_only.txt", mRoot / "broken.txt");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string owner = c.devContent ? "own" : "plain";
        const fs::path own =
            c.devContent ? mRoot / owner / "Content" / "Zorrit" / "Levels" : mRoot / owner / "Zorrit" / "Levels";
        const fs::path data = mRoot / (owner + "-data");
        fs::create_directories(own);
        fs::copy_file(std::string(KESTOVAR_CONTENT_DIR) + "/Zorrit/Levels/zq_first_dig.png", own / "broken.png");
        const std::string broken = "<Objects><Object name=\"A\"><Properties>";
        if (c.folder)
            fs::create_directory(own / "broken.xml");
        else
            std::ofstream(own / "broken.xml", std::ios::binary) << broken;

        const auto run = Kestovar::Testing::GameRun{.program = ZORRIT_PROGRAM,
                                                    .frames = 2000,
                                                    .dataDir = data.string(),
                                                    .script = "broken.txt",
                                                    .arguments = (c.devContent ? "--dev-content own " : "") +
                                                                 std::string("--edit ") + (own / "broken.png").string(),
                                                    .folder = mRoot.string()}
                             .run();
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const std::string why = std::string("level objects file \"/Zorrit/Levels/broken.xml\" ") + c.why;
        const std::vector<std::string> texts = Kestovar::Testing::scriptTexts(run.output);
        ASSERT_EQ(texts.size(), 3u) << run.output;
        EXPECT_NE(texts[0].find("| Read only: " + why + " |"), std::string::npos) << texts[0];
        EXPECT_NE(texts[1].find("| Save refused, the level did not load: " + why + " |"), std::string::npos)
            << texts[1];
        EXPECT_NE(texts[2].find("| Play-test refused, the level did not load: " + why + " |"), std::string::npos)
            << texts[2];
        if (c.folder)
            EXPECT_TRUE(fs::is_directory(own / "broken.xml") && fs::is_empty(own / "broken.xml"));
        else
            EXPECT_EQ(readFile(own / "broken.xml"), broken);
        EXPECT_FALSE(fs::exists(data / "Library" / "Zorrit" / "Levels" / "broken.xml"));
        EXPECT_FALSE(fs::exists(data / "Library" / "metaTemp.xml"));
    }
}

// Links leading out of the development folder and the user folder, at every
// name the save's or the upload's temporary file could have been given, or
// at the level itself: Save lands inside the folders or the upload is
// refused with a line saying why; nothing outside changes.
TEST_F(EditorRun, SaveNeverWritesThroughALinkLeadingOutOfTheFolders)
{
    fs::copy_file(fs::path(KESTOVAR_FIXTURES_DIR) / "Scripts" / "zorrit_editor_save.txt", mRoot / "save.txt");
    const fs::path shippedLevel = std::string(KESTOVAR_CONTENT_DIR) + "/Zorrit/Levels/zq_first_dig.png";
    const std::string shipped = readFile(fs::path(shippedLevel).replace_extension(".xml"));
    struct Case
    {
        const char* what;
        bool levelLinked;    // own/Content/Zorrit/Levels/zq_first_dig.xml leads out
        const char* refusal; // in the output; nullptr: saved and uploaded
    };
    const Case cases[] = {
        {"links at the temporary names", false, nullptr},
        {"the level a link leading out", true, "zq_first_dig.xml' is a symbolic link"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const fs::path own = mRoot / "own" / "Content" / "Zorrit" / "Levels";
        const fs::path user = mRoot / "data" / "Library" / "Zorrit" / "Levels";
        const fs::path outside = mRoot / "outside";
        fs::remove_all(mRoot / "own");
        fs::remove_all(mRoot / "data");
        fs::remove_all(outside);
        fs::create_directories(own);
        fs::create_directories(user);
        fs::create_directories(outside);
        std::ofstream(outside / "victim.xml") << "outside bytes";
        std::ofstream(outside / "level.xml") << shipped;
        fs::copy_file(shippedLevel, own / "zq_first_dig.png");
        if (c.levelLinked)
            fs::create_symlink(outside / "level.xml", own / "zq_first_dig.xml");
        else
            std::ofstream(own / "zq_first_dig.xml", std::ios::binary) << shipped;
        for (const fs::path& where : {own, user})
            Kestovar::Testing::plantLinksAtTemporaryNames(where, "zq_first_dig.xml", outside / "victim.xml", outside);
        const auto before = Kestovar::Testing::folderTree(outside);

        const auto run =
            Kestovar::Testing::GameRun{.program = ZORRIT_PROGRAM,
                                       .frames = 600,
                                       .dataDir = "data",
                                       .script = "save.txt",
                                       .arguments = "--dev-content own --edit " + (own / "zq_first_dig.png").string(),
                                       .folder = mRoot.string()}
                .run();
        ASSERT_EQ(run.exitCode, 0) << run.output;
        ASSERT_EQ(Kestovar::Testing::scriptTexts(run.output).size(), 1u) << run.output;
        EXPECT_EQ(Kestovar::Testing::folderTree(outside), before) << run.output;
        const std::string saved = readFile(user / "zq_first_dig.xml");
        ASSERT_FALSE(saved.empty()) << run.output;
        if (c.refusal == nullptr)
        {
            ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(own / "zq_first_dig.xml")));
            EXPECT_EQ(readFile(own / "zq_first_dig.xml"), saved);
        }
        else
        {
            EXPECT_NE(run.output.find(c.refusal), std::string::npos) << run.output;
            EXPECT_EQ(fs::read_symlink(own / "zq_first_dig.xml"), outside / "level.xml");
        }
    }
}

// A level maker's groups file beside a shipped level's copy in the user
// folder, cut short (no development folder: their only copy): Save writes the
// level, keeps the groups file byte for byte and says so on the status line.
TEST_F(EditorRun, SaveKeepsAGroupsFileThatCannotBeRead)
{
    fs::copy_file(fs::path(KESTOVAR_FIXTURES_DIR) / "Scripts" / "zorrit_editor_save.txt", mRoot / "save.txt");
    const fs::path user = mRoot / "data" / "Library" / "Zorrit" / "Levels";
    fs::create_directories(user);
    const std::string cut = "<LevelData>\n  <Groups>\n    <Group>\n      <Object name=\"Spout1\"/>\n      <Obj";
    std::ofstream(user / "zq_first_dig.editordata", std::ios::binary) << cut;

    const std::string level = std::string(KESTOVAR_CONTENT_DIR) + "/Zorrit/Levels/zq_first_dig.png";
    const auto run = Kestovar::Testing::GameRun{.program = ZORRIT_PROGRAM,
                                                .frames = 600,
                                                .dataDir = "data",
                                                .script = "save.txt",
                                                .arguments = "--edit " + level,
                                                .folder = mRoot.string()}
                         .run();
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> texts = Kestovar::Testing::scriptTexts(run.output);
    ASSERT_EQ(texts.size(), 1u) << run.output;
    EXPECT_NE(texts[0].find("| Groups not saved: zq_first_dig.editordata kept as it is (it is not a \"LevelData\" "
                            "XML document) |"),
              std::string::npos)
        << texts[0];
    EXPECT_NE(readFile(user / "zq_first_dig.xml").find("<Objects>"), std::string::npos) << run.output;
    EXPECT_EQ(readFile(user / "zq_first_dig.editordata"), cut);
}

} // namespace
