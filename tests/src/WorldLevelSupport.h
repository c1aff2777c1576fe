#pragma once

// What the whole-level tests share: the shipped content (object definitions
// and sprites) served behind the test's level folder, a writer for level
// objects files, and the steps of a play.

#include "WorldFrameSupport.h"

#include "Interactive/Spout.h"
#include "Interactive/StarSeed.h"
#include "World/GameState.h"

#include "Containers/Callback.h"
#include "IO/FileManager.h"

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace WorldTest
{

// One "Object" element of a level objects file.
struct ObjectEntry
{
    std::string mName; // empty: no "name" attribute
    std::string mCell; // "column,row"
    std::vector<std::pair<std::string, std::string>> mProperties;
};

inline std::string propertiesXml(const std::vector<std::pair<std::string, std::string>>& properties)
{
    std::string out = "<Properties>";
    for (const auto& [key, value] : properties)
    {
        out += "<Property name=\"" + key + "\" value=\"" + value + "\"/>";
    }
    return out + "</Properties>";
}

// A level objects file holding the objects, then `extra` (more elements).
inline std::string objectsFile(std::initializer_list<ObjectEntry> objects, const std::string& extra = "")
{
    std::string out = "<?xml version=\"1.0\"?><Objects>";
    for (const ObjectEntry& object : objects)
    {
        out += object.mName.empty() ? "<Object>" : "<Object name=\"" + object.mName + "\">";
        if (!object.mCell.empty())
        {
            out += "<GridLocation value=\"" + object.mCell + "\"/>";
        }
        out += propertiesXml(object.mProperties) + "</Object>";
    }
    return out + extra + "</Objects>";
}

class LevelFixture : public WorldFixture
{
protected:
    LevelFixture()
    {
        mContent.addBasePath(KESTOVAR_CONTENT_DIR, 0);
        Kestovar::FileManager::getInstancePtr()->addFileHandler(60, &mContent);
    }
    ~LevelFixture() override { Kestovar::FileManager::getInstancePtr()->removeFileHandler(&mContent); }

    // Builds a level from the map and its objects file and loads it.
    std::unique_ptr<World> loadWith(const std::string& map, const std::string& objects)
    {
        const std::string path = mLevels.addLevel("objects" + std::to_string(mCount++), map, objects);
        auto world = Kestovar::Testing::makeWorld(90);
        const Kestovar::Testing::LevelLoad result = Kestovar::Testing::loadLevel(*world, path);
        EXPECT_EQ(result.mCalls, 1);
        EXPECT_TRUE(result.mSuccess) << result.mError;
        return world;
    }

    // Plays frames until the rules give a verdict or `limit` frames passed;
    // the frames played.
    static int playUntilVerdict(World& world, int limit)
    {
        for (int f = 0; f < limit; ++f)
        {
            frame(world);
            if (world.mGameState->isGameWon() || world.mGameState->isGameOver())
            {
                return f + 1;
            }
        }
        return limit;
    }

    template <typename T>
    static T* find(World& world, const std::string& name)
    {
        for (InteractiveObject* object : world.mObjects)
        {
            if (name == object->getName())
            {
                return dynamic_cast<T*>(object);
            }
        }
        return nullptr;
    }

    Kestovar::FileManager::FH_StandardFileSystem mContent;
};

// A file of the shipped content folder.
inline std::string readContent(const std::string& contentPath)
{
    std::ifstream in(std::string(KESTOVAR_CONTENT_DIR) + contentPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// An empty map `width` wide with a rock floor of two rows.
inline std::string openLevel(int width, int height)
{
    std::string map;
    for (int y = 0; y < height; ++y)
    {
        map += std::string(size_t(width), y < height - 2 ? '.' : 'R') + "\n";
    }
    return map;
}

// A level of soil with air above and a rock floor.
inline std::string soilLevel(int width, int height)
{
    std::string map;
    for (int y = 0; y < height; ++y)
    {
        const char c = y < 3 ? '.' : (y < height - 2 ? '#' : 'R');
        map += std::string(size_t(width), c) + "\n";
    }
    return map;
}

// Counts the records a kind sends, keeping copies of them.
template <class Record>
class RecordProbe : public Kestovar::Callback
{
public:
    void invoke(void* params) override { records.push_back(*static_cast<const Record*>(params)); }
    std::vector<Record> records;
};

} // namespace WorldTest
