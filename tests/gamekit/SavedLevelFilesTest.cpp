// The editors' saves in the user folder, read back in place of the level's
// own files while there is no development folder.

#include "GameKit/PlayTestFiles.h"

#include "support/engine/ObjectFixtures.h"
#include "support/host/TempFolder.h"

#include "IO/FileManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using Kestovar::FileManager;
using Kestovar::Testing::TempFolder;

// A saved objects file or companion stands for the level it was saved from,
// whatever folder below the levels that level lies in; nothing else of the
// user folder is served.
TEST(SavedLevelFiles, TheUserFoldersSaveStandsForItsLevelsFiles)
{
    TempFolder user;
    user.write("Levels/cave.xml", "<Objects/>");
    user.write("Levels/cave.editordata", "<LevelData/>");
    user.write("Levels/cave.png", "an image");
    user.write("secret.xml", "<Objects/>");
    GameKit::SavedLevelFiles files({"/Levels/", "/Zorrit/Levels/"}, user.file("Levels"));

    const struct
    {
        const char* name;
        bool served;
    } cases[] = {
        {"/Levels/cave.xml", true},
        {"/Levels/World1/Deep/cave.xml", true},
        {"/Zorrit/Levels/cave.editordata", true},
        {"/Levels/cave.png", false}, // the editors never write images
        {"/Levels/other.xml", false},
        {"/Objects/cave.xml", false},
        {"/Levels/../secret.xml", false},
        {"/Levels/World1/../../secret.xml", false},
        {"/Data/cave.xml", false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(!files.savedFile(c.name).empty(), c.served) << c.name;
    }

    // Through the file manager: the saved bytes, or the next handler's
    // answer (here none) for a level that was never saved.
    FileManager* manager = FileManager::getInstancePtr();
    manager->addFileHandler(GameKit::SavedLevelFiles::PRIORITY, &files);
    std::string read;
    std::string handler;
    const auto capture = Kestovar::SharedPtr<Kestovar::Callback>(new Kestovar::Testing::LambdaCallback([&](void* p) {
        auto* answer = static_cast<FileManager::ReadFileCallbackParameters*>(p);
        std::unique_ptr<char[]> bytes(answer->buffer);
        read = bytes ? std::string(bytes.get(), answer->length) : std::string();
        handler = answer->handlerName;
    }));
    manager->readFile("/Levels/World1/cave.xml", capture, Kestovar::PropertyList(), FileManager::EXACT_PATH);
    EXPECT_EQ(read, "<Objects/>");
    EXPECT_EQ(handler, "SAVED_LEVELS");
    manager->readFile("/Levels/never_saved_level_of_this_test.xml", capture, Kestovar::PropertyList(),
                      FileManager::EXACT_PATH);
    EXPECT_EQ(read, "");
    EXPECT_EQ(handler, "NOT_FOUND");
    manager->removeFileHandler(&files);
}

} // namespace
