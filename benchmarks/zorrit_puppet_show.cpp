// Frames of the sibling game's intro show ("/Zorrit/PuppetShows/intro_01.ps"
// from the content folder) drawn headless into 640 x 960 pixels at 5 s of
// show time, when its window is open: the scene through the main camera and,
// for each camera quad, the scene again through the quad's camera into the
// render buffer. Finished with glFinish so that the time includes the GL work
// (wall-clock time). Rows: quads:1 is the shipped show, quads:2 the same show
// with a second window on the pond camera. Counter: milliseconds per frame.
// Goal: under 8 ms with two quads.

#include "Screens/Screen_PuppetShow.h"
#include "support/engine/MemoryFileHandler.h"

#include "GameKit/ParallaxPuppetShow.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/TextureManager.h"
#include "HeadlessGLContext.h"
#include "IO/FileManager.h"
#include "Utilities/Logger.h"

#include <GLES/gl.h>

#include "support/engine/BenchmarkFrames.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

using namespace Kestovar;

namespace
{

constexpr int kWidth = 640;
constexpr int kHeight = 960;
constexpr const char* kShow = "/Zorrit/PuppetShows/intro_01.ps";
constexpr const char* kBenchShow = "/Zorrit/PuppetShows/bench_intro.ps";
constexpr const char* kSecondWindow =
    "<Element type=\"camera_quad\" name=\"g_window2\" camera=\"POND\" quadPoints=\"20 200;140 200;20 110;140 110\"/>";

std::string showText()
{
    std::ifstream in(std::string(KESTOVAR_CONTENT_DIR) + kShow);
    std::stringstream text;
    text << in.rdbuf();
    return in ? text.str() : std::string();
}

void BM_IntroShowFrame(benchmark::State& state)
{
    const int quads = int(state.range(0));
    Logger::mMinimalSeverityToLog = Logger::Fatal;
    std::unique_ptr<Host::GLContext> context = Testing::benchmarkContext(state, kWidth, kHeight);
    if (!context)
    {
        return;
    }
    ScreenCoord::setScreen(Vector2(kWidth, kHeight), Vector2(0, 0));

    std::string text = showText();
    const std::string::size_type elementsEnd = text.find("</Elements>");
    if (elementsEnd == std::string::npos)
    {
        state.SkipWithError("the intro show could not be read");
        return;
    }
    if (quads == 2)
    {
        text.insert(elementsEnd, kSecondWindow);
    }
    Testing::MemoryFileHandler files(5);
    files.setFile(kBenchShow, text);
    FileManager::FH_StandardFileSystem content;
    content.addBasePath(KESTOVAR_CONTENT_DIR, 0);
    FileManager::getInstancePtr()->addFileHandler(40, &content);

    {
        GameKit::ParallaxPuppetShow show;
        show.setOptions(Zorrit::Screen_PuppetShow::showOptions());
        show.init(kBenchShow);
        show.start();
        for (int i = 0; i < 200 && !show.isLoaded(); ++i)
        {
            show.update(1.0f / 60.0f);
        }
        if (!show.isLoaded())
        {
            state.SkipWithError("the intro show did not load");
        }
        else
        {
            for (int i = 0; i < 300; ++i)
            {
                show.update(1.0f / 60.0f);
            }
            const auto frame = [&] {
                GraphicsGL::setViewport(0, 0, kWidth, kHeight);
                glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                show.draw();
                glFinish();
            };
            Testing::timeFrames(state, frame);
            state.counters["ms_per_frame"] = Testing::msPerFrame(state);
        }
    }
    TextureManager::getManager()->memoryWarning(true);
    FileManager::getInstancePtr()->removeFileHandler(&content);
}

} // namespace

BENCHMARK(BM_IntroShowFrame)->ArgName("quads")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
