#pragma once

// What the sibling world tests share: levels made from text maps served from
// memory, a load that reports how the done callback was called, and the grid
// read back as a text map.

#include "World/World.h"
#include "ZorritTextMap.h"
#include "support/engine/MemoryFileHandler.h"
#include "support/engine/QuietLogs.h"
#include "support/host/PngWriter.h"

#include "Containers/Callback.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace ZorritWorldTest
{

using namespace Zorrit;
using namespace Zorrit::ZC;
using Kestovar::Vector2;

// Joins rows into a map text.
inline std::string rows(std::initializer_list<const char*> lines)
{
    std::string out;
    for (const char* line : lines)
    {
        out += line;
        out += '\n';
    }
    return out;
}

// The grid's materials in the sibling legend, rows joined by '\n'.
inline std::string materialMap(const World& world)
{
    std::string out;
    for (int y = 0; y < world.getRows(); ++y)
    {
        for (int x = 0; x < world.getColumns(); ++x)
        {
            out += LevelTextMap::LEGEND[world.cellInfo(x, y).mMaterial];
        }
        out += '\n';
    }
    return out;
}

// How the done callback of one load was called.
struct LoadReport
{
    int mCalls = 0;
    bool mSuccess = false;
    std::string mError;
};

// Counts the done callback's calls into a report.
class LoadRecorder : public Kestovar::Callback
{
public:
    explicit LoadRecorder(std::shared_ptr<LoadReport> report) : mReport(std::move(report)) {}
    void invoke(void* data) override
    {
        auto* r = static_cast<World::LevelLoadedParameters*>(data);
        ++mReport->mCalls;
        mReport->mSuccess = r->mSuccess;
        mReport->mError = r->mError;
    }

private:
    std::shared_ptr<LoadReport> mReport;
};

class WorldFixture : public Kestovar::Testing::QuietLogs
{
protected:
    // Writes "/Zorrit/Levels/<name>.png" from the map and, when given, the
    // objects file beside it; returns the image path.
    std::string addLevel(const std::string& name, const std::string& map, const char* objects = "<Objects/>")
    {
        LevelTextMap::Image image;
        std::string error;
        if (!LevelTextMap::parse(map, image, error))
        {
            throw std::runtime_error(error);
        }
        const std::string path = "/Zorrit/Levels/" + name + ".png";
        mFiles.setFile(path, Kestovar::Testing::encodePNG(image.rgba, image.width, image.height));
        if (objects != nullptr)
        {
            mFiles.setFile("/Zorrit/Levels/" + name + ".xml", objects);
        }
        return path;
    }

    // Starts loading; the report fills in when the done callback comes.
    void startLoad(World& world, const std::string& path)
    {
        mReport = std::make_shared<LoadReport>();
        world.loadLevel(path, Kestovar::SharedPtr<Kestovar::Callback>(new LoadRecorder(mReport)));
    }

    // Builds and loads a level into a new world of the play screen's size;
    // fails the test unless the load reports success exactly once.
    std::unique_ptr<World> load(const std::string& map, const char* objects = "<Objects/>", int maxWidth = 90)
    {
        const std::string path = addLevel("level" + std::to_string(mCount++), map, objects);
        auto world = std::make_unique<World>(0.8f, maxWidth);
        startLoad(*world, path);
        EXPECT_EQ(mReport->mCalls, 1);
        EXPECT_TRUE(mReport->mSuccess) << mReport->mError;
        return world;
    }

    Kestovar::Testing::MemoryFileHandler mFiles{5};
    std::shared_ptr<LoadReport> mReport = std::make_shared<LoadReport>();
    int mCount = 0;
};

} // namespace ZorritWorldTest
