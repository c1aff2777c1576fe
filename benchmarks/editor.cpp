// The level editor's frame with a full level: 200 objects over a level of
// 80 x 120 cells (rock walls, soil, a pool of water), every one selected, so
// the frame draws the terrain, the fluids, every object, every highlight box
// and the links of the drains.
//
// - BM_EditorFrame: one update and both layers drawn, finished on the GPU
//   (glFinish). The goal is frame_ms (the median frame) at most 8 ms
//   headless.

#include "support/engine/BenchmarkFrames.h"
#include "support/engine/TextMaps.h"
#include "support/game/LevelFolder.h"
#include "support/game/WorldScenes.h"

#include "Screens/Screen_Editor.h"

#include "Graphics/FontManager.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/TextureManager.h"
#include "HeadlessGLContext.h"
#include "Utilities/Logger.h"

#include <GLES/gl.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

using namespace Kestovar;

namespace
{

// 200 objects in a 20 x 10 grid over the level: platforms, spouts, drains
// (each drain linked to the spout beside it) and goal items.
std::string benchObjects()
{
    std::string text = "<?xml version=\"1.0\"?>\n<Objects>\n";
    for (int i = 0; i < 200; ++i)
    {
        const float x = -28.0f + 3.0f * float(i % 20);
        const float y = -40.0f + 8.0f * float(i / 20);
        const std::string name = "o" + std::to_string(i);
        std::string type = "plain";
        std::string file = "/Objects/platform.hs";
        std::string extra;
        switch (i % 4)
        {
            case 1:
                type = "spout";
                file = "/Objects/spout.hs";
                break;
            case 2:
                type = "spout";
                file = "/Objects/basic_drain.hs";
                extra = "<Property name=\"ConnectedSpout0\" value=\"o" + std::to_string(i - 1) + "\"/>";
                break;
            case 3:
                type = "star";
                file = "/Objects/star.hs";
                break;
            default: break;
        }
        text += "<Object name=\"" + name + "\"><AbsoluteLocation value=\"" + std::to_string(x) + " " +
                std::to_string(y) + "\"/><Properties><Property name=\"Type\" value=\"" + type +
                "\"/><Property name=\"Filename\" value=\"" + file + "\"/>" + extra + "</Properties></Object>\n";
    }
    return text + "</Objects>\n";
}

void BM_EditorFrame(benchmark::State& state)
{
    Logger::mMinimalSeverityToLog = Logger::Fatal;
    setenv("KESTOVAR_AUDIO_OUTPUT", "silent", 1);
    std::unique_ptr<Host::GLContext> context = Testing::benchmarkContext(state, 320, 480);
    if (!context)
    {
        return;
    }
    GraphicsGL::setViewport(0, 0, 320, 480);
    ScreenCoord::setScreen(Vector2(320.0f, 480.0f), Vector2(0.0f, 0.0f));
    Testing::useContentTextures();
    FontManager* fonts = FontManager::getInstancePtr();
    fonts->mTextureFolder = "/Fonts/";
    fonts->addFont("normal", "/Fonts/Bleeker-42.fnt");
    fonts->addFont("outlined", "/Fonts/Bleeker-42-outline.fnt");

    std::optional<double> frameMs;
    {
        Testing::LevelFolder levels;
        const std::string path = levels.addLevel("editor_bench", Testing::poolOnSoilMap(80, 30, 50), benchObjects());
        auto editor = std::make_unique<Ondrel::Screen_Editor>();
        PropertyList push;
        push.setValueForKey("Level", Property(path));
        editor->loadPropertyList(push);
        editor->enter();
        editor->update(1.0f / 60.0f, true);
        if (!editor->mLevelLoaded || editor->mObjectData.size() < 200)
        {
            state.SkipWithError("the level did not load");
            fonts->removeAllFonts();
            return;
        }
        editor->selectAll();
        frameMs = Testing::medianScreenFrameMs(state, *editor);
        state.counters["selected"] = double(editor->mSelection.size());
    }
    // The cached textures go with this run's context: the next run makes a
    // new one, where their names would belong to other textures.
    fonts->removeAllFonts();
    TextureManager::getManager()->memoryWarning(true);
    if (frameMs)
    {
        state.counters["frame_ms"] = *frameMs;
    }
}
BENCHMARK(BM_EditorFrame)->Unit(benchmark::kMillisecond);

} // namespace
