#include "ZorritApp.h"

#include "ConsoleLog.h"
#include "DeviceHelpers.h"
#include "EAGLView.h"
#include "FrameDriver.h"
#include "InputDriver.h"
#include "InputMapper.h"
#include "InputScript.h"
#include "LevelReport.h"
#include "OnlineClients.h"
#include "ZorritGameAppDelegate.h"
#include "ZorritGameViewController.h"

#include "Environment.h"
#include "GLContext.h"
#include "HeadlessGLContext.h"
#include "PngFile.h"
#include "PreferredLanguages.h"
#include "Services.h"
#include "UserFolders.h"
#include "WindowGLContext.h"

#include "Graphics/CameraController.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenManager.h"
#include "Screens/Screen_Game.h"
#include "Screens/Transition.h"
#include "Sound/SoundManager.h"
#include "Utilities/Logger.h"
#include "World/GameState.h"
#include "World/World.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace Zorrit
{

using namespace Kestovar;
using Kestovar::Desktop::EAGLView;
using Kestovar::Desktop::InputDriver;
using Kestovar::Desktop::InputScript;

namespace
{

constexpr const char* kGame = "zorrit";
constexpr const char* kBundleIdentifier = "com.kestovar.zorrit";
constexpr uint64_t kRefreshNanoseconds = 16'666'667;

// The play screen when it is on the stack.
Screen_Game* playScreen()
{
    return dynamic_cast<Screen_Game*>(ScreenManager::getScreenWithName(SID_Game));
}

// How the level being played stands; stars are the goal seeds saved of
// those the level has.
std::optional<Kestovar::Desktop::LevelStanding> levelStanding()
{
    Screen_Game* play = playScreen();
    if (!play || !play->mWorld || !play->mWorld->mGameState)
        return std::nullopt;
    GameState& rules = *play->mWorld->mGameState;
    Kestovar::Desktop::LevelStanding standing;
    standing.won = rules.isGameWon();
    standing.lost = rules.isGameOver();
    standing.failReason = rules.getFailReason();
    standing.stars = rules.getNumSecondaryGoalSuccesses(-1);
    standing.goals = rules.getNumSecondaryGoalsOfType(-1);
    standing.collectible = play->mFoundCollectible;
    return standing;
}

// Whether the level a script's wait line names is being played and takes a
// finger (see InputScript.h).
bool levelReady(const Desktop::InputEvent& wait)
{
    return Screen_Game::levelOnTopTakesFinger(wait.file);
}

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

} // namespace

int ZorritApp::run()
{
    const Host::DeviceProfile& device = *mOptions.device;
    Desktop::startConsoleLog(mOptions.verbose);

    Host::FolderOptions folders;
    folders.gameName = kGame;
    folders.contentOverride = mOptions.contentDir;
    folders.dataOverride = mOptions.dataDir;
    folders.executableDir = Host::currentExecutableDir();
    const Host::FolderResult content = Host::findContentFolder(folders);
    const Host::FolderResult builtContent = Host::findBuildContentFolder(folders);
    const Host::FolderResult library = Host::findUserFolder(Host::UserFolder::Library, folders);
    const Host::FolderResult documents = Host::findUserFolder(Host::UserFolder::Documents, folders);
    std::printf("%s %s\n", kGame, KESTOVAR_VERSION);
    if (!content)
        std::fprintf(stderr, "%s: %s\n", kGame, content.error.c_str());
    if (!library)
    {
        std::fprintf(stderr, "%s: %s\n", kGame, library.error.c_str());
        return 1;
    }
    std::printf("content:    %s\nlibrary:    %s\n", content.path.c_str(), library.path.c_str());

    // The script, before anything starts, so a mistake in it costs nothing.
    InputScript script;
    if (!mOptions.script.empty())
    {
        std::string error;
        if (!Desktop::loadInputScript(mOptions.script.string(), script, error))
        {
            std::fprintf(stderr, "%s: %s\n", kGame, error.c_str());
            return 2;
        }
    }

    std::string error;
    std::unique_ptr<Host::GLContext> graphics = openGraphics(mOptions, error);
    if (!graphics)
    {
        std::fprintf(stderr, "%s: no OpenGL ES 1.1 context: %s\n", kGame, error.c_str());
        return 1;
    }
    const bool window = !mOptions.headless;
    if (window)
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);

    Desktop::DeviceHelpers::setDevice(&device);
    EAGLView view(static_cast<float>(device.pointWidth), static_cast<float>(device.pointHeight), device.screenScale);
    view.setContext(graphics.get());
    view.setFramebuffer();
    // The platform's services, with their identifiers, keys and hosts from
    // Library/services.json.
    Host::ServicesOptions serviceOptions;
    serviceOptions.libraryFolder = library.path;
    serviceOptions.settings = Host::ServiceSettings::load(library.path / Host::kServiceSettingsFileName);
    serviceOptions.openLinks = mOptions.openLinks;
    Host::Services services(serviceOptions);

    ZorritGameViewController controller(content ? content.path.string() : std::string(), library.path.string(),
                                        builtContent ? builtContent.path.string() : std::string());
    controller.setServices(&services);
    if (documents)
        controller.setDocumentsFolder(documents.path.string());
    controller.setAppInfo(Desktop::AppInfo::current(kBundleIdentifier));
    // The development content folder: off unless named.
    controller.setDevContentFolder(!mOptions.devContent.empty() ? mOptions.devContent.string()
                                                                : services.settings.text("dev_content_dir"));
    // Runs that share a cloud folder stand for the same player's devices.
    controller.setCloudFolder(!mOptions.cloudDir.empty() ? mOptions.cloudDir.string()
                                                         : services.settings.text("cloud_dir"));
    controller.setVerbose(mOptions.verbose);
    controller.setStartScreen(static_cast<unsigned int>(mOptions.screen), mOptions.screenProps);
    if (!mOptions.level.empty() && !controller.setLevelFile(mOptions.level.string()))
        std::fprintf(stderr, "%s: --level: no level image at %s (it must lie in a folder named Levels)\n", kGame,
                     mOptions.level.string().c_str());
    if (!mOptions.edit.empty() && !controller.setEditFile(mOptions.edit.string()))
        std::fprintf(stderr, "%s: --edit: no level image at %s (it must lie in a folder named Levels)\n", kGame,
                     mOptions.edit.string().c_str());
    const std::vector<std::string> languages = Host::preferredLanguages();
    const std::string preferred = languages.empty() ? "en" : languages.front();
    controller.initializeGame(view, preferred.substr(0, preferred.find_first_of("-_")), preferred);
    view.presentFramebuffer();
    std::fflush(stdout);

    // The application delegate, on the local analytics and backend clients.
    Ondrel::LocalAnalyticsClient analytics(services.analytics);
    Ondrel::LocalBackendClient backend(services.queue);
    ZorritGameAppDelegate delegate(&controller, &services, &analytics, &backend);
    controller.pushRegistered = [&](const std::string& token) {
        delegate.didRegisterForRemoteNotificationsWithDeviceToken(token);
    };
    controller.pushRegistrationFailed = [&](const std::string& failure) {
        delegate.didFailToRegisterForRemoteNotificationsWithError(failure);
    };
    delegate.didFinishLaunching();
    delegate.applicationDidBecomeActive();

    // Input from the window, the script and the system. No frame is drawn
    // while the program is in the background.
    InputDriver input(view);
    // Focus loss and return, as the main program maps them.
    input.enterBackground = [&] {
        delegate.applicationWillResignActive();
        delegate.applicationDidEnterBackground();
    };
    input.enterForeground = [&] {
        delegate.applicationWillEnterForeground();
        delegate.applicationDidBecomeActive();
    };
    input.setScript(script);
    input.levelReady = levelReady;
    if (!mOptions.record.empty() && !input.record(mOptions.record.string(), error))
        std::fprintf(stderr, "%s: --record: %s\n", kGame, error.c_str());
    Desktop::InputMapper mapper(view.boundsWidth(), view.boundsHeight());
    mapper.setWindowSize(graphics->pixelWidth(), graphics->pixelHeight());
    input.windowResized = [&](int width, int height) {
        mapper.setWindowSize(width, height);
        view.layoutSubviews();
    };
    const std::function<bool()> animating = [&] { return !input.inBackground(); };

    // Screenshots are read back after the frame is drawn, before it is shown.
    Desktop::FrameDriver& frame = controller.frame();
    std::deque<std::string>& screenshotsDue = input.screenshotsDue();
    const uint64_t lastFrame = mOptions.frames > 0 ? static_cast<uint64_t>(mOptions.frames) - 1 : UINT64_MAX;
    bool finalFrame = false;
    bool screenshotTaken = false;
    // Measuring tools (tools/bench_zorrit.py) learn from this line when the
    // first frame is drawn.
    const bool reportFirstFrame = !Host::systemEnvironment("KESTOVAR_REPORT_FIRST_FRAME").empty();
    frame.beforePresent = [&](uint64_t drawn) {
        if (reportFirstFrame && drawn == 0)
        {
            std::printf("first frame drawn\n");
            std::fflush(stdout);
        }
        if (!mOptions.screenshot.empty() && (drawn == lastFrame || finalFrame))
        {
            screenshotsDue.push_back(mOptions.screenshot.string());
            screenshotTaken = true;
        }
        while (!screenshotsDue.empty())
        {
            const Desktop::ScreenImage image = Desktop::readScreen(&view, static_cast<float>(device.pointWidth),
                                                                   static_cast<float>(device.pointHeight));
            std::string writeError;
            if (!Host::writePng(screenshotsDue.front(), image.rgba, image.width, image.height, writeError))
                std::fprintf(stderr, "%s: screenshot: %s\n", kGame, writeError.c_str());
            screenshotsDue.pop_front();
        }
    };
    // Frames that are saved as a screenshot are always filled.
    if (mOptions.fillEvery > 1)
    {
        frame.fillsFrame = [&](uint64_t drawn) {
            return drawn % static_cast<uint64_t>(mOptions.fillEvery) == 0 || !screenshotsDue.empty() ||
                   (!mOptions.screenshot.empty() && (drawn == lastFrame || finalFrame));
        };
    }
    // The tilt reaches the game at the start of every frame, as a device's
    // accelerometer reports all the time.
    frame.beforeFrame = [&](uint64_t) {
        const Desktop::Tilt& tilt = input.tilt();
        ZorritGameViewController::accelerometer(tilt.x, tilt.y, tilt.z, false);
    };

    // The clock: real time, or one refresh interval per frame (--fixed-step).
    const uint64_t interval = kRefreshNanoseconds * static_cast<uint64_t>(controller.animationFrameInterval());
    const auto started = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started).count());
    };
    uint64_t fixedNow = 1;
    auto clockNow = [&] { return mOptions.fixedStep ? fixedNow : elapsed() + 1; };
    const bool paced = window || !mOptions.fixedStep;
    uint64_t nextTick = elapsed();

    std::unique_ptr<Kestovar::Desktop::LevelWatch> watch;
    if (!mOptions.level.empty())
        watch = std::make_unique<Kestovar::Desktop::LevelWatch>(mOptions.level.stem().string());

    while (!input.quitRequested() && !controller.quitRequested())
    {
        if (window)
            input.pollWindow(mapper, frame.framesDrawn());
        // Scripted events of the frame about to be drawn. While the program
        // is in the background no frame is drawn, so the script moves on at
        // once.
        input.playScript(frame.framesDrawn(), animating);
        if (input.quitRequested() || controller.quitRequested() ||
            (mOptions.frames > 0 && frame.framesDrawn() >= static_cast<uint64_t>(mOptions.frames)))
            break;
        if (input.inBackground() && (!input.scriptLeft() || input.waiting()) && !window)
            break; // headless, in the background, with nothing left to bring it back

        // Answers and closed pages come in while no frame is drawn too (the
        // referral store over the stopped game closes through the queue).
        services.queue.drain();
        if (!input.inBackground() && controller.isAnimating())
        {
            fixedNow += interval;
            controller.drawFrame(clockNow());
            if (watch)
                watch->afterFrame(frame.framesDrawn(), levelStanding());
        }
        if (paced)
        {
            nextTick += interval;
            const uint64_t now = elapsed();
            if (now + 250000000ull < nextTick || now > nextTick + 250000000ull)
                nextTick = now; // far off: start pacing afresh
            else if (nextTick > now)
                std::this_thread::sleep_for(std::chrono::nanoseconds(nextTick - now));
        }
    }

    input.reportUnfinishedWait(frame.framesDrawn());
    delegate.applicationWillTerminate();

    // A screenshot of the last frame when the run ended another way.
    if (!mOptions.screenshot.empty() && !screenshotTaken)
    {
        finalFrame = true;
        fixedNow += interval;
        controller.drawFrame(clockNow());
    }
    input.closeRecord();
    if (!mOptions.level.empty())
        Kestovar::Desktop::printLevelOutcome(mOptions.level.stem().string(), levelStanding());
    // The sound device's thread ends before the program does.
    SoundManager::teardown();
    Desktop::stopConsoleLog();
    return 0;
}

} // namespace Zorrit
