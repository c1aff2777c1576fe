// The sibling level editor's frame with a full level, headless at 640 x 960
// pixels (320 x 480 points at scale 2): 200 objects over a 90 x 120 level of
// rock walls, dirt and a water pool, every one selected, so the frame draws
// the terrain, the fluids, every object, every highlight box and the link
// lines of the drains (to their spouts, with arrowheads), the switches (to
// their targets) and the generators (to their doors).
//
// - BM_ZorritEditorFrame: one update and both layers drawn, finished on the
//   GPU (glFinish). Counter ms_per_frame (the median frame); the goal is
//   under 16 ms headless.

#include "Progress/GameSettings.h"
#include "Screens/Screen_Editor.h"
#include "ZorritTextMap.h"
#include "support/engine/BenchmarkFrames.h"
#include "support/engine/MemoryFileHandler.h"
#include "support/engine/TextMaps.h"
#include "support/host/PngWriter.h"

#include "Graphics/FontManager.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/TextureManager.h"
#include "HeadlessGLContext.h"
#include "IO/FileManager.h"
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

constexpr const char* kLevel = "/Zorrit/Levels/editor_bench.png";

// 200 objects in a 20 x 10 grid: spouts, drains (each linked to the spout
// before it), switches (each naming the drain before it), generators and
// doors (each door on the generator before it).
std::string benchObjects()
{
    std::string text = "<Objects>";
    for (int i = 0; i < 200; ++i)
    {
        const float x = -32.0f + 3.3f * float(i % 20);
        const float y = -40.0f + 8.0f * float(i / 20);
        const std::string before = "o" + std::to_string(i - 1);
        std::string type = "spout";
        std::string file = "/Zorrit/Objects/spout.hs";
        std::string extra;
        switch (i % 5)
        {
            case 1:
                file = "/Zorrit/Objects/basic_drain.hs";
                extra = "<Property name=\"SpoutType\" value=\"drain\"/><Property name=\"ConnectedSpout0\" value=\"" +
                        before + "\"/>";
                break;
            case 2:
                type = "switch";
                file = "/Zorrit/Objects/switch.hs";
                extra = "<Property name=\"ConnectedObject0\" value=\"" + before + "\"/>";
                break;
            case 3:
                type = "generator";
                file = "/Zorrit/Objects/generator.hs";
                break;
            case 4:
                type = "door";
                file = "/Zorrit/Objects/door.hs";
                break;
            default: break;
        }
        if (i % 5 == 3)
        {
            extra = "<Property name=\"ConnectedDoor0\" value=\"o" + std::to_string(i + 1) + "\"/>";
        }
        text += "<Object name=\"o" + std::to_string(i) + "\"><AbsoluteLocation value=\"" + std::to_string(x) + " " +
                std::to_string(y) + "\"/><Properties><Property name=\"Type\" value=\"" + type +
                "\"/><Property name=\"Filename\" value=\"" + file + "\"/>" + extra + "</Properties></Object>";
    }
    return text + "</Objects>";
}

void BM_ZorritEditorFrame(benchmark::State& state)
{
    Logger::mMinimalSeverityToLog = Logger::Fatal;
    setenv("KESTOVAR_AUDIO_OUTPUT", "silent", 1);
    std::unique_ptr<Host::GLContext> context = Testing::benchmarkContext(state, 640, 960);
    if (!context)
    {
        return;
    }
    GraphicsGL::setViewport(0, 0, 640, 960);
    ScreenCoord::setScreen(Vector2(320.0f, 480.0f), Vector2(0.0f, 0.0f));
    FileManager::FH_StandardFileSystem content;
    content.addBasePath(KESTOVAR_CONTENT_DIR, 0);
    FileManager::getInstancePtr()->addFileHandler(40, &content);
    Testing::MemoryFileHandler files(5);
    Zorrit::LevelTextMap::Image image;
    std::string error;
    if (!Zorrit::LevelTextMap::parse(Testing::poolOnSoilMap(90, 30, 60), image, error))
    {
        state.SkipWithError(("bad map: " + error).c_str());
        FileManager::getInstancePtr()->removeFileHandler(&content);
        return;
    }
    files.setFile(kLevel, Testing::encodePNG(image.rgba, image.width, image.height));
    files.setFile("/Zorrit/Levels/editor_bench.xml", benchObjects());
    FontManager* fonts = FontManager::getInstancePtr();
    fonts->mTextureFolder = "/Fonts/";
    fonts->addFont("normal", "/Fonts/Bleeker-42.fnt");
    fonts->addFont("outlined", "/Fonts/Bleeker-42-outline.fnt");

    std::optional<double> frameMs;
    {
        auto editor = std::make_unique<Zorrit::Screen_Editor>();
        PropertyList push;
        push.setValueForKey("Level", Property(std::string(kLevel)));
        editor->loadPropertyList(push);
        editor->enter();
        editor->update(1.0f / 60.0f, true);
        if (!editor->mLoaded || editor->mObjectData.size() < 200)
        {
            state.SkipWithError("the level did not load");
        }
        else
        {
            editor->selectAll();
            frameMs = Testing::medianScreenFrameMs(state, *editor);
            state.counters["selected"] = double(editor->mSelection.size());
        }
    }
    // The cached textures go with this run's context: the next run makes a
    // new one, where their names would belong to other textures.
    fonts->removeAllFonts();
    TextureManager::getManager()->memoryWarning(true);
    FileManager::getInstancePtr()->removeFileHandler(&content);
    if (frameMs)
    {
        state.counters["ms_per_frame"] = *frameMs;
    }
}
BENCHMARK(BM_ZorritEditorFrame)->Unit(benchmark::kMillisecond);

} // namespace
