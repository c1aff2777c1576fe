// The level editor run by the real program headless from a first start,
// through its development entry (--edit), which opens it at once: the script
// tests/fixtures/Scripts/editor_walk.txt selects, drags and turns a goal item,
// selects everything for a screenshot and goes back to the level-file
// browser; editor_save.txt saves into a development folder; editor_spout.txt
// adds a spout from the palette, saves, reloads and plays it; and
// editor_read_only.txt opens a broken level and then plays a level maker's
// file from the browser; a level whose objects path is a folder opens read
// only too; a groups file cut short survives a Save. A question over the
// editor leaves it in view.

#include "ProgramRun.h"

#include "support/engine/PictureFile.h"
#include "support/host/PlantedLinks.h"
#include "support/host/QuestionOverEditor.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// The cloud-sync question, asked when the game comes back from the
// background with progress in the cloud store, stands over the editor, which
// stays in view under it, dimmed, and after its answer.
TEST(EditorRun, TheEditorStaysInViewUnderAQuestion)
{
    Kestovar::Testing::TempFolder folder;
    Kestovar::Testing::expectQuestionOverEditorInView({ONDREL_PROGRAM, EDIT_LEVEL, 9, 13}, folder.path());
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

// A level maker's session on a shipped level, with no development folder: a
// spout picked from the palette (whose previews show at their own sizes) is
// saved into the user folder, comes back on Reload (read from there), and
// pours in the play-test.
TEST(EditorRun, ASpoutFromThePaletteIsSavedReloadedAndPours)
{
    Kestovar::Testing::TempFolder folder;
    Kestovar::Testing::copyScript("editor_spout.txt", folder.path());
    const std::string level = (fs::path(EDIT_LEVEL).parent_path() / "basin.png").string();
    const std::string output =
        Kestovar::Testing::runProgramIn(folder.path(), "--headless --fixed-step --frames 2000 --data-dir data --edit " +
                                                           level + " --script editor_spout.txt");
    ASSERT_NE(output.find("waited for screen 1"), std::string::npos) << output;

    // The palette: the platinum star's blue stays on its own preview.
    const auto palette = Kestovar::Testing::readPictureFile(folder.file("palette.png"));
    ASSERT_GT(palette.width, 0u);
    const int blue = Kestovar::Testing::countPixels(palette, 0, 0, 1, 1, Kestovar::Testing::pureBlue);
    EXPECT_LT(blue, int(palette.width * palette.height / 100)) << "the star's picture covers the palette";

    // Placed as a spout, saved as one, and read back by Reload.
    const std::vector<std::string> texts = Kestovar::Testing::scriptTexts(output);
    ASSERT_EQ(texts.size(), 2u) << output;
    EXPECT_EQ(texts[0].rfind("Spout1 [1] |", 0), 0u) << texts[0];
    const std::string saved = fileText(fs::path(folder.path()) / "data" / "Library" / "Levels" / "basin.xml");
    EXPECT_NE(saved.find("<Object name=\"Spout1\">"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<Property name=\"Type\" value=\"spout\"/>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<Property name=\"Filename\" value=\"/Objects/spout.hs\"/>"), std::string::npos) << saved;
    EXPECT_EQ(texts[1].rfind("No Selection [1] |", 0), 0u) << texts[1];

    // The play-test: water below the spout, above the pool, once it has poured.
    const auto start = Kestovar::Testing::readPictureFile(folder.file("play_start.png"));
    const auto poured = Kestovar::Testing::readPictureFile(folder.file("play_poured.png"));
    ASSERT_GT(start.width, 0u);
    ASSERT_GT(poured.width, 0u);
    EXPECT_EQ(Kestovar::Testing::countPixels(start, 0.45f, 0.515f, 0.55f, 0.555f, Kestovar::Testing::waterBlue), 0);
    EXPECT_GT(Kestovar::Testing::countPixels(poured, 0.45f, 0.515f, 0.55f, 0.555f, Kestovar::Testing::waterBlue), 100);
}

// A level of the development folder whose objects file is broken opens read
// only: Save and Play are refused, the folder's file stays as it was and
// nothing is written to the user folder. Back in the level-file browser, a
// level maker's own file (no row of the levels table) plays when picked,
// its title card showing the file's name.
TEST(EditorRun, ABrokenLevelIsNeverSavedAndTheBrowserPlaysALevelMakersFile)
{
    Kestovar::Testing::TempFolder folder;
    Kestovar::Testing::copyScript("editor_read_only.txt", folder.path());
    const fs::path levels = fs::path(folder.path()) / "dev" / "Content" / "Levels";
    fs::create_directories(levels);
    const fs::path basin = fs::path(EDIT_LEVEL).parent_path() / "basin.png";
    fs::copy_file(basin, levels / "broken.png");
    fs::copy_file(basin, levels / "mine.png");
    fs::copy_file(fs::path(basin).replace_extension(".xml"), levels / "mine.xml");
    const std::string broken = "<Objects><Object name=\"A\"><Properties>";
    std::ofstream(levels / "broken.xml", std::ios::binary) << broken;

    const std::string output = Kestovar::Testing::runProgramIn(
        folder.path(), "--headless --fixed-step --frames 2000 --data-dir data --dev-content dev --edit " +
                           (levels / "broken.png").string() + " --script editor_read_only.txt");
    const std::string why = "level objects file \"/Levels/broken.xml\" is not an \"Objects\" XML document";
    const std::vector<std::string> texts = Kestovar::Testing::scriptTexts(output);
    ASSERT_EQ(texts.size(), 5u) << output;
    EXPECT_EQ(texts[0],
              "Read only: " + why +
                  " | No Selection [0] | Ghost | Front | Back | Delete | All | Add | Reload | Save | Play | BACK");
    EXPECT_EQ(texts[1].rfind("Save refused, the level did not load: " + why + " |", 0), 0u) << texts[1];
    EXPECT_EQ(texts[2].rfind("Play-test refused, the level did not load: " + why + " |", 0), 0u) << texts[2];
    EXPECT_EQ(fileText(levels / "broken.xml"), broken);
    EXPECT_FALSE(fs::exists(fs::path(folder.path()) / "data" / "Library" / "Levels" / "broken.xml")) << output;
    EXPECT_FALSE(fs::exists(fs::path(folder.path()) / "data" / "Library" / "metaTemp.xml"));

    EXPECT_NE(texts[3].find("| mine | broken |"), std::string::npos) << texts[3];
    EXPECT_NE(output.find("waited for level mine"), std::string::npos) << output;
    EXPECT_EQ(texts[4], "mine");
}

// A level played outside the packs, from the command line or as the
// editor's play-test, shows its file's name on its title card (a level's
// first play shows none: the card is read after the HUD's restart), never a
// text key.
TEST(EditorRun, ALevelOutsideThePacksShowsItsFileNameOnItsTitleCard)
{
    const std::string level = (fs::path(EDIT_LEVEL).parent_path() / "first_pour.png").string();
    // The restart button at the HUD's top left, then the card.
    const std::string restart = "60 down 1 67 26\n62 up 1 67 26\n63 wait level first_pour\n64 texts\n90 quit\n";
    const struct
    {
        const char* name;
        std::string options;
        std::string script;
    } cases[] = {
        {"--level", "--level " + level, "points 320 480\n0 wait level first_pour\n" + restart},
        // The editor's Play, at its top left.
        {"the play-test", "--edit " + level,
         "points 320 480\n0 wait screen 9\n20 down 1 80 19\n22 up 1 80 19\n23 wait level first_pour\n" + restart},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Kestovar::Testing::TempFolder folder;
        std::ofstream(fs::path(folder.path()) / "card.txt") << c.script;
        const std::string output = Kestovar::Testing::runProgramIn(
            folder.path(), "--headless --fixed-step --frames 2000 --data-dir data " + c.options + " --script card.txt");
        const std::vector<std::string> texts = Kestovar::Testing::scriptTexts(output);
        ASSERT_EQ(texts.size(), 1u) << output;
        EXPECT_EQ(texts[0], "first_pour") << output;
    }
}

// A level opened on its own whose objects path is a folder: the file is
// there but cannot be read, so the level opens read only, Save and Play are
// refused, and nothing is written, neither into the folder nor into the
// user folder.
TEST(EditorRun, AnObjectsPathThatIsAFolderOpensReadOnlyAndIsNeverSaved)
{
    Kestovar::Testing::TempFolder folder;
    const fs::path levels = fs::path(folder.path()) / "mine" / "Levels";
    fs::create_directories(levels / "hollow.xml");
    fs::copy_file(fs::path(EDIT_LEVEL).parent_path() / "basin.png", levels / "hollow.png");
    // The editor's first texts, then Save and Play tapped, each followed by
    // what the editor says.
    Kestovar::Testing::writeScript(fs::path(folder.path()) / "refused.txt", "points 320 480\n"
                                                                            "0 wait screen 9\n"
                                                                            "10 texts\n"
                                                                            "20 down 1 134 19\n"
                                                                            "22 up 1 134 19\n"
                                                                            "30 texts\n"
                                                                            "40 down 1 80 19\n"
                                                                            "42 up 1 80 19\n"
                                                                            "50 texts\n"
                                                                            "51 quit\n");

    const std::string output =
        Kestovar::Testing::runProgramIn(folder.path(), "--headless --fixed-step --frames 2000 --data-dir data --edit " +
                                                           (levels / "hollow.png").string() + " --script refused.txt");
    const std::string why = "level objects file \"/Levels/hollow.xml\" cannot be read";
    const std::vector<std::string> texts = Kestovar::Testing::scriptTexts(output);
    ASSERT_EQ(texts.size(), 3u) << output;
    EXPECT_EQ(texts[0].rfind("Read only: " + why + " | No Selection [0] |", 0), 0u) << texts[0];
    EXPECT_EQ(texts[1].rfind("Save refused, the level did not load: " + why + " |", 0), 0u) << texts[1];
    EXPECT_EQ(texts[2].rfind("Play-test refused, the level did not load: " + why + " |", 0), 0u) << texts[2];
    EXPECT_TRUE(fs::is_directory(levels / "hollow.xml") && fs::is_empty(levels / "hollow.xml"));
    EXPECT_FALSE(fs::exists(fs::path(folder.path()) / "data" / "Library" / "Levels" / "hollow.xml")) << output;
    EXPECT_FALSE(fs::exists(fs::path(folder.path()) / "data" / "Library" / "metaTemp.xml"));
}

// Links leading out of the development folder and the user folder: at every
// name the save's or the upload's temporary file could have been given, at
// the level itself, and at the user folder's copy. Save lands inside the
// folders or is refused with a line saying why; nothing outside changes.
TEST(EditorRun, SaveNeverWritesThroughALinkLeadingOutOfTheFolders)
{
    struct Case
    {
        const char* what;
        bool levelLinked;    // dev/Content/Levels/one_01.xml leads out
        bool userCopyLinked; // the user folder's one_01.xml leads out
        const char* refusal; // in the output; nullptr: saved and uploaded
    };
    const Case cases[] = {
        {"links at the temporary names", false, false, nullptr},
        {"the level a link leading out", true, false, "File upload failed"},
        {"the user folder's copy a link leading out", false, true, "is a symbolic link"},
    };
    const fs::path level(EDIT_LEVEL);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Kestovar::Testing::TempFolder folder;
        Kestovar::Testing::copyScript("editor_save.txt", folder.path());
        const fs::path root(folder.path());
        const fs::path levels = root / "dev" / "Content" / "Levels";
        const fs::path user = root / "data" / "Library" / "Levels";
        const fs::path outside = root / "outside";
        fs::create_directories(levels);
        fs::create_directories(user);
        fs::create_directories(outside);
        const std::string shipped = fileText(fs::path(level).replace_extension(".xml"));
        std::ofstream(outside / "victim.xml") << "outside bytes";
        std::ofstream(outside / "level.xml") << shipped;
        fs::copy_file(level, levels / level.filename());
        if (c.levelLinked)
            fs::create_symlink(outside / "level.xml", levels / "one_01.xml");
        else
            fs::copy_file(fs::path(level).replace_extension(".xml"), levels / "one_01.xml");
        if (c.userCopyLinked)
            fs::create_symlink(outside / "victim.xml", user / "one_01.xml");
        for (const fs::path& where : {levels, user})
            Kestovar::Testing::plantLinksAtTemporaryNames(where, "one_01.xml", outside / "victim.xml", outside);
        const auto before = Kestovar::Testing::folderTree(outside);

        const std::string output = Kestovar::Testing::runProgramIn(
            folder.path(), std::string("--headless --fixed-step --frames 3000 --data-dir data --dev-content dev "
                                       "--edit ") +
                               EDIT_LEVEL + " --script editor_save.txt");
        ASSERT_NE(output.find("texts: star1 [1]"), std::string::npos) << output;
        EXPECT_EQ(Kestovar::Testing::folderTree(outside), before) << output;
        if (c.refusal == nullptr)
        {
            ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(levels / "one_01.xml")));
            const std::string saved = fileText(levels / "one_01.xml");
            EXPECT_NE(saved, shipped) << output;
            EXPECT_EQ(saved, fileText(user / "one_01.xml"));
        }
        else
        {
            EXPECT_NE(output.find(c.refusal), std::string::npos) << output;
            if (c.levelLinked)
            {
                EXPECT_EQ(fs::read_symlink(levels / "one_01.xml"), outside / "level.xml");
            }
            else
            {
                EXPECT_EQ(fileText(levels / "one_01.xml"), shipped);
            }
            if (c.userCopyLinked)
            {
                EXPECT_EQ(fs::read_symlink(user / "one_01.xml"), outside / "victim.xml");
            }
        }
    }
}

// A level maker's groups file beside the level in the user folder, cut short
// (no development folder, so it is their only copy): the level opens with
// no groups, a goal item is moved and saved, and Save keeps the groups file
// byte for byte and says so on the editor's status line.
TEST(EditorRun, SaveKeepsAGroupsFileThatCannotBeRead)
{
    Kestovar::Testing::TempFolder folder;
    Kestovar::Testing::copyScript("editor_save.txt", folder.path());
    const fs::path user = fs::path(folder.path()) / "data" / "Library" / "Levels";
    fs::create_directories(user);
    const std::string cut = "<LevelData>\n  <Groups>\n    <Group>\n      <Object name=\"star1\"/>\n      <Obj";
    std::ofstream(user / "one_01.editordata", std::ios::binary) << cut;

    const std::string output = Kestovar::Testing::runProgramIn(
        folder.path(), std::string("--headless --fixed-step --frames 3000 --data-dir data --edit ") + EDIT_LEVEL +
                           " --script editor_save.txt");
    const std::vector<std::string> texts = Kestovar::Testing::scriptTexts(output);
    ASSERT_EQ(texts.size(), 2u) << output;
    EXPECT_EQ(texts[0].rfind("star1 [1] |", 0), 0u) << texts[0];
    EXPECT_EQ(texts[1].rfind("Groups not saved: one_01.editordata kept as it is (it is not a \"LevelData\" XML "
                             "document) | star1 [1] |",
                             0),
              0u)
        << texts[1];
    // The level itself was saved; the groups file is as it was.
    EXPECT_NE(fileText(user / "one_01.xml").find("<Object name=\"star1\">"), std::string::npos) << output;
    EXPECT_EQ(fileText(user / "one_01.editordata"), cut);
}

} // namespace
