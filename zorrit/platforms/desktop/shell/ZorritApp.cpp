#include "ZorritApp.h"

#include "DeviceHelpers.h"
#include "EAGLView.h"
#include "InputMapper.h"
#include "ZorritGameViewController.h"

#include "Environment.h"
#include "GLContext.h"
#include "HeadlessGLContext.h"
#include "PngFile.h"
#include "PreferredLanguages.h"
#include "UserFolders.h"
#include "WindowGLContext.h"

#include "Screens/ScreenManager.h"
#include "Utilities/Logger.h"

#include <GLES/gl.h>
#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace Zorrit
{

using namespace Kestovar;
using Kestovar::Desktop::EAGLView;
using Kestovar::Desktop::InputEvent;

namespace
{

constexpr const char* kGame = "zorrit";
constexpr uint64_t kRefreshNanoseconds = 16'666'667;

std::unique_ptr<Host::GLContext> openGraphics(const Host::HostOptions& options, std::string& error)
{
    const Host::DeviceProfile& device = *options.device;
    if (options.headless)
    {
        Host::HeadlessGLOptions headless;
        headless.width = device.pixelWidth();
        headless.height = device.pixelHeight();
        return Host::createHeadlessGLContext(headless, error);
    }
    Host::WindowGLOptions window;
    window.title = "Zorrit";
    window.width = device.pixelWidth();
    window.height = device.pixelHeight();
    window.fitToDisplay = true;
    auto context = Host::WindowGLContext::create(window, error);
    if (context)
        SDL_GL_SetSwapInterval(0);
    return context;
}

// The drawn frame, top row first.
bool saveScreenshot(const std::string& file, int width, int height)
{
    std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> topDown(bottomUp.size());
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(height - 1 - y)), row,
                    topDown.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y)));
    std::string error;
    if (!Host::writePng(file, topDown, width, height, error))
    {
        std::fprintf(stderr, "%s: screenshot: %s\n", kGame, error.c_str());
        return false;
    }
    return true;
}

void deliver(EAGLView& view, const InputEvent& event)
{
    EAGLView::Touch touch;
    touch.id = event.finger;
    touch.x = event.x;
    touch.y = event.y;
    switch (event.kind)
    {
        case InputEvent::Down: view.touchesBegan({touch}); break;
        case InputEvent::Move: view.touchesMoved({touch}); break;
        case InputEvent::Up: view.touchesEnded({touch}); break;
        case InputEvent::Cancel: view.touchesCancelled({touch}); break;
        case InputEvent::Tilt: ZorritGameViewController::accelerometer(event.x, event.y, event.z, false); break;
        case InputEvent::BackKey: ScreenManager::mBackKeyPressed = true; break;
        default: break;
    }
}

} // namespace

int ZorritApp::run()
{
    const Host::DeviceProfile& device = *mOptions.device;
    Logger::mMinimalSeverityToLog = mOptions.verbose ? Logger::Verbose : Logger::Error;

    Host::FolderOptions folders;
    folders.gameName = kGame;
    folders.contentOverride = mOptions.contentDir;
    folders.dataOverride = mOptions.dataDir;
    folders.executableDir = Host::currentExecutableDir();
    const Host::FolderResult content = Host::findContentFolder(folders);
    const Host::FolderResult builtContent = Host::findBuildContentFolder(folders);
    const Host::FolderResult library = Host::findUserFolder(Host::UserFolder::Library, folders);
    std::printf("%s %s\n", kGame, KESTOVAR_VERSION);
    if (!content)
        std::fprintf(stderr, "%s: %s\n", kGame, content.error.c_str());
    if (!library)
    {
        std::fprintf(stderr, "%s: %s\n", kGame, library.error.c_str());
        return 1;
    }
    std::printf("content:    %s\nlibrary:    %s\n", content.path.c_str(), library.path.c_str());

    std::string error;
    std::unique_ptr<Host::GLContext> graphics = openGraphics(mOptions, error);
    if (!graphics)
    {
        std::fprintf(stderr, "%s: no OpenGL ES 1.1 context: %s\n", kGame, error.c_str());
        return 1;
    }

    Desktop::DeviceHelpers::setDevice(&device);
    EAGLView view(static_cast<float>(device.pointWidth), static_cast<float>(device.pointHeight), device.screenScale);
    view.setContext(graphics.get());
    view.setFramebuffer();
    ZorritGameViewController controller(content ? content.path.string() : std::string(), library.path.string(),
                                        builtContent ? builtContent.path.string() : std::string());
    controller.setVerbose(mOptions.verbose);
    const std::vector<std::string> languages = Host::preferredLanguages();
    const std::string preferred = languages.empty() ? "en" : languages.front();
    controller.initializeGame(view, preferred.substr(0, preferred.find_first_of("-_")), preferred);
    view.presentFramebuffer();
    std::fflush(stdout);

    Desktop::InputMapper input(static_cast<float>(device.pointWidth), static_cast<float>(device.pointHeight));
    input.setWindowSize(graphics->pixelWidth(), graphics->pixelHeight());
    // Measuring tools (tools/bench_zorrit.py) learn from this line when the
    // first frame is drawn.
    const bool reportFirstFrame = !Host::systemEnvironment("KESTOVAR_REPORT_FIRST_FRAME").empty();
    const uint64_t interval = kRefreshNanoseconds * static_cast<uint64_t>(controller.animationFrameInterval());
    const auto started = std::chrono::steady_clock::now();
    uint64_t fixedNow = 1;
    bool running = true;
    for (int frame = 0; running && (mOptions.frames <= 0 || frame < mOptions.frames); ++frame)
    {
        if (!mOptions.headless)
        {
            SDL_Event event;
            while (SDL_PollEvent(&event))
            {
                if (event.type == SDL_QUIT)
                    running = false;
                else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                {
                    input.setWindowSize(event.window.data1, event.window.data2);
                    view.layoutSubviews();
                }
                for (const InputEvent& mapped : input.map(event))
                    deliver(view, mapped);
            }
        }
        fixedNow += interval;
        const uint64_t now = mOptions.fixedStep
                                 ? fixedNow
                                 : static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                             std::chrono::steady_clock::now() - started)
                                                             .count()) +
                                       1;
        if (frame + 1 == mOptions.frames && !mOptions.screenshot.empty())
        {
            // Read back before the frame is shown.
            view.setFramebuffer();
            controller.drawFrame(now);
            saveScreenshot(mOptions.screenshot.string(), graphics->pixelWidth(), graphics->pixelHeight());
            continue;
        }
        controller.drawFrame(now);
        if (reportFirstFrame && frame == 0)
        {
            std::printf("first frame drawn\n");
            std::fflush(stdout);
        }
        if (!mOptions.headless && !mOptions.fixedStep)
            std::this_thread::sleep_for(std::chrono::nanoseconds(interval));
    }
    return 0;
}

} // namespace Zorrit
