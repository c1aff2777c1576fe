#include "OndrelApp.h"

#include "ConsoleLog.h"
#include "EAGLView.h"
#include "InputDriver.h"
#include "InputMapper.h"
#include "InputScript.h"
#include "OndrelAppDelegate.h"
#include "OndrelViewController.h"
#include "ServiceClients.h"
#include "ZorritDemoManager.h"

#include "Environment.h"
#include "GLContext.h"
#include "GLExtensions.h"
#include "HeadlessGLContext.h"
#include "HostLog.h"
#include "LevelReport.h"
#include "PngFile.h"
#include "PreferredLanguages.h"
#include "UserFolders.h"
#include "WindowGLContext.h"

#include "Interactive/StarSeed.h"
#include "Progress/GameSettings.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_WaterTest.h"
#include "World/GameState.h"
#include "World/World.h"

#include "Database/DatabaseManager.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"
#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

constexpr const char* kGame = "ondrel";
constexpr uint64_t kRefreshNanoseconds = 1000000000ull / Host::kDisplayRefreshesPerSecond;

void printFolder(const char* label, const Host::FolderResult& folder)
{
    if (folder)
        std::printf("%-11s %s\n", label, folder.path.c_str());
    else
        std::printf("%-11s (none)\n", label);
}

std::string joinTags(const std::vector<std::string>& tags)
{
    std::string text;
    for (const std::string& tag : tags)
        text += (text.empty() ? "\"" : ", \"") + tag + "\"";
    return text;
}

void printDevice(const Host::DeviceProfile& device, int frameInterval)
{
    std::printf("device:     %s (model %s), %s\n", device.name, device.modelIdentifier,
                Host::deviceClassName(device.deviceClass));
    std::printf("screen:     %dx%d points, scale %g, %dx%d pixels, %gx%g mm\n", device.pointWidth, device.pointHeight,
                device.screenScale, device.pixelWidth(), device.pixelHeight(), device.millimetreWidth,
                device.millimetreHeight);
    std::printf("frame rate: %d fps (frame interval %d)\n", 60 / frameInterval, frameInterval);
    const PlatformManager* platform = PlatformManager::getInstancePtr();
    std::printf("platform:   flags %d = resolution %d | device %d | performance %d | memory %d\n",
                platform->getPlatformFlags(), platform->getResolutionClass(), platform->getDeviceClass(),
                platform->getPerformanceTier(), platform->getMemoryTier());
    std::printf("            scale %g, simulator %d\n", platform->getScreenScale(), platform->getIsSimulator());
    std::printf("file tags:  %s\n", joinTags(platform->getPrioritizedPlatformTags()).c_str());
}

// The rules of the level being played; null when none is loaded.
GameState* levelRules()
{
    auto* play = dynamic_cast<Screen_WaterTest*>(ScreenManager::getScreenWithName(ST_WaterTest));
    return play && play->mWorld ? play->mWorld->mGameState.get() : nullptr;
}

// How the level being played stands; stars are the goal items filled.
std::optional<Desktop::LevelStanding> levelStanding()
{
    GameState* rules = levelRules();
    if (!rules)
        return std::nullopt;
    auto* play = dynamic_cast<Screen_WaterTest*>(ScreenManager::getScreenWithName(ST_WaterTest));
    Desktop::LevelStanding standing;
    standing.won = rules->isGameWon();
    standing.lost = rules->isGameOver();
    standing.failReason = rules->mGameOverReason;
    standing.stars = rules->getNumSecondaryGoalSuccesses(-1);
    standing.goals = rules->getNumSecondaryGoals();
    if (play->mFoundCollectibleID != -1)
        standing.collectible = std::to_string(play->mFoundCollectibleID);
    return standing;
}

// At the end of a `--level` run, how full the goals and the unfilled goal
// items got, for whoever records a solution:
//   level NAME goals: 31 of 20 particles; unfilled: 7 of 20, 0 of 20
// An unfilled one nearly full is a solution that a change of rounding in the
// fluid step can tip.
void printFill(const std::string& name)
{
    GameState* rules = levelRules();
    if (!rules)
        return;
    std::string goals;
    for (const Goal& goal : rules->mGoals)
        goals += (goals.empty() ? "" : ", ") + std::to_string(int(goal.mCollected)) + " of " +
                 std::to_string(int(goal.mRequired));
    std::string unfilled;
    for (const SecondaryGoal& item : rules->currentSecondaryGoals())
    {
        if (item.mSucceeded || !item.mSeed)
            continue;
        unfilled += (unfilled.empty() ? "" : ", ") + std::to_string(item.mSeed->mParticleCount) + " of " +
                    std::to_string(item.mSeed->mParticlesToHatch);
    }
    std::printf("level %s goals: %s particles; unfilled: %s\n", name.c_str(), goals.empty() ? "none" : goals.c_str(),
                unfilled.empty() ? "none" : unfilled.c_str());
    std::fflush(stdout);
}

// Whether the level a script's wait line names is being played and takes a
// finger (see InputScript.h).
bool levelReady(const InputEvent& wait)
{
    auto* play = dynamic_cast<Screen_WaterTest*>(ScreenManager::peekTop());
    if (play == nullptr)
        return Ondrel::siblingLevelTakesFinger(wait.file); // a level of the sibling game, if it runs
    return play->finishedLoading() && !play->mLevelTransition && play->fingerReachesLevel() &&
           std::filesystem::path(play->mLevelPath).stem() == wait.file;
}

std::unique_ptr<Host::GLContext> openGraphics(const Host::HostOptions& options, std::string& error, std::string& driver)
{
    const Host::DeviceProfile& device = *options.device;
    if (options.headless)
    {
        driver = "egl-surfaceless";
        Host::HeadlessGLOptions headless;
        headless.width = device.pixelWidth();
        headless.height = device.pixelHeight();
        return Host::createHeadlessGLContext(headless, error);
    }
    Host::WindowGLOptions window;
    window.title = "Ondrel";
    window.width = device.pixelWidth();
    window.height = device.pixelHeight();
    window.fitToDisplay = true;
    auto context = Host::WindowGLContext::create(window, error);
    if (context)
    {
        driver = std::string("sdl2/") + context->videoDriver();
        // The main loop keeps the pace; presenting does not wait as well.
        SDL_GL_SetSwapInterval(0);
    }
    return context;
}

} // namespace

int OndrelApp::run()
{
    const Host::DeviceProfile& device = *mOptions.device;
    Desktop::startConsoleLog(mOptions.verbose);

    // Folders.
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
    printFolder("content:", content);
    printFolder("library:", library);
    printFolder("documents:", documents);
    if (!content)
        std::fprintf(stderr, "%s: %s\n", kGame, content.error.c_str());
    if (!library || !documents)
    {
        std::fprintf(stderr, "%s: %s\n", kGame, (library ? documents : library).error.c_str());
        return 1;
    }

    // The script, before anything starts, so a mistake in it costs nothing.
    InputScript script;
    if (!mOptions.script.empty())
    {
        std::string error;
        if (!loadInputScript(mOptions.script.string(), script, error))
        {
            std::fprintf(stderr, "%s: %s\n", kGame, error.c_str());
            return 2;
        }
    }

    // Graphics.
    std::string error;
    std::string driver;
    std::unique_ptr<Host::GLContext> graphics = openGraphics(mOptions, error, driver);
    if (!graphics)
    {
        std::fprintf(stderr, "%s: no OpenGL ES 1.1 context: %s\n", kGame, error.c_str());
        return 1;
    }
    const Host::GLInfo gl = Host::currentGLInfo();
    std::printf("graphics:   %s, %s, %s, %dx%d\n", gl.version.c_str(), gl.renderer.c_str(), driver.c_str(),
                graphics->pixelWidth(), graphics->pixelHeight());
    const bool window = !mOptions.headless;
    if (window)
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);

    // Services and clients.
    Host::ServicesOptions serviceOptions;
    serviceOptions.libraryFolder = library.path;
    serviceOptions.settings = Host::ServiceSettings::load(library.path / Host::kServiceSettingsFileName);
    serviceOptions.openLinks = mOptions.openLinks;
    Host::Services services(serviceOptions);
    OnlineServicesSetup onlineSetup;
    onlineSetup.libraryFolder = library.path;
    onlineSetup.bundleIdentifier = AppInfo::current().bundleIdentifier;
    onlineSetup.bundleVersion = AppInfo::current().bundleVersion;
    onlineSetup.deviceModel = device.modelIdentifier;
    const std::vector<std::string> languages = Host::preferredLanguages();
    onlineSetup.languageCode =
        languages.empty() ? "en" : languages.front().substr(0, languages.front().find_first_of("-_"));
    onlineSetup.trackingAllowed = [] { return GameSettings::isUserAtLeast13(); };
    OnlineServiceClients online(services, onlineSetup);

    Host::RunLoop runLoop;
    Host::SystemFrameClock realClock;
    Host::FixedStepFrameClock fixedClock(kRefreshNanoseconds * static_cast<uint64_t>(device.frameInterval()));
    DeviceHelpers::setDevice(&device);

    ShellContext context;
    context.device = &device;
    context.contentFolder = content ? content.path.string() : std::string();
    context.builtContentFolder = builtContent ? builtContent.path.string() : std::string();
    context.libraryFolder = library.path.string();
    context.documentsFolder = documents.path.string();
    context.services = &services;
    context.analytics = &online.analytics();
    context.backend = &online.backend();
    context.runLoop = &runLoop;
    context.clock = mOptions.fixedStep ? static_cast<Host::FrameClock*>(&fixedClock) : &realClock;
    context.appInfo = AppInfo::current();
    context.preferredLanguages = Host::preferredLanguages();
    context.verboseLogging = mOptions.verbose;
    context.levelFile = mOptions.level.string();
    context.editFile = mOptions.edit.string();
    context.developerButtons = mOptions.devButtons;
    context.devContentFolder =
        !mOptions.devContent.empty() ? mOptions.devContent.string() : services.settings.text("dev_content_dir");
    context.startScreen = static_cast<unsigned int>(mOptions.screen);
    context.startScreenProperties = mOptions.screenProps;
    // Runs that share a cloud folder stand for the same player's devices.
    context.cloudFolder = !mOptions.cloudDir.empty() ? mOptions.cloudDir.string() : services.settings.text("cloud_dir");
    // The title's second character leads into the sibling game.
    ZorritDemoSetup sibling{context.contentFolder, context.builtContentFolder, context.libraryFolder,
                            context.preferredLanguages};
    context.launcherFactory = [sibling](const std::string& userDatabasePath) -> std::unique_ptr<ZorritLauncher> {
        return std::make_unique<ZorritDemoManager>(userDatabasePath, sibling);
    };

    EAGLView view(static_cast<float>(device.pointWidth), static_cast<float>(device.pointHeight), device.screenScale);
    view.setContext(graphics.get());
    auto controller = std::make_unique<OndrelViewController>(context, &view);
    OndrelAppDelegate delegate(controller.get());
    controller->viewDidLoad(&delegate);

    // Input from the window, the script and the system.
    InputDriver input(view);
    input.enterBackground = [&] {
        delegate.applicationWillResignActive();
        delegate.applicationDidEnterBackground();
    };
    input.enterForeground = [&] {
        delegate.applicationWillEnterForeground();
        delegate.applicationDidBecomeActive();
    };
    input.levelReady = levelReady;
    input.setScript(script);
    // Screenshots are read back after the frame is drawn, before it is shown.
    std::deque<std::string>& screenshotsDue = input.screenshotsDue();
    const uint64_t lastFrame = mOptions.frames > 0 ? static_cast<uint64_t>(mOptions.frames) - 1 : UINT64_MAX;
    bool finalFrame = false;
    bool screenshotTaken = false;
    // Measuring tools (tools/bench_shell.py) learn from these lines when the
    // first frame is drawn and when the title menu first takes input (its
    // boot has ended).
    const bool reportFirstFrame = !Host::systemEnvironment("KESTOVAR_REPORT_FIRST_FRAME").empty();
    bool reportedLoaded = false;
    // A frame drawn with no screen at all is a dead end for the player: said
    // once each time it happens, for the scripted walks to notice.
    bool stackWasEmpty = false;
    controller->beforePresent = [&](uint64_t frame) {
        const bool stackEmpty = ScreenManager::mScreenStack.empty();
        if (stackEmpty && !stackWasEmpty)
        {
            std::printf("frame %llu: no screen on the stack\n", static_cast<unsigned long long>(frame));
            std::fflush(stdout);
        }
        stackWasEmpty = stackEmpty;
        if (reportFirstFrame && frame == 0)
        {
            std::printf("first frame drawn\n");
            std::fflush(stdout);
        }
        if (reportFirstFrame && !reportedLoaded && controller->gameHasLoaded())
        {
            reportedLoaded = true;
            std::printf("title menu interactive at frame %llu\n", static_cast<unsigned long long>(frame));
            std::fflush(stdout);
        }
        if (!mOptions.screenshot.empty() && (frame == lastFrame || finalFrame))
        {
            screenshotsDue.push_back(mOptions.screenshot.string());
            screenshotTaken = true;
        }
        while (!screenshotsDue.empty())
        {
            const ScreenImage image = controller->getUIImageFromScreen();
            std::string writeError;
            if (!Host::writePng(screenshotsDue.front(), image.rgba, image.width, image.height, writeError))
                std::fprintf(stderr, "%s: screenshot: %s\n", kGame, writeError.c_str());
            screenshotsDue.pop_front();
        }
    };

    // Frames that are saved as a screenshot are always filled.
    if (mOptions.fillEvery > 1)
    {
        controller->fillsFrame = [&](uint64_t frame) {
            return frame % static_cast<uint64_t>(mOptions.fillEvery) == 0 || !screenshotsDue.empty() ||
                   (!mOptions.screenshot.empty() && (frame == lastFrame || finalFrame));
        };
    }

    // The phone's start: launch, the view appears, the application is active.
    delegate.didFinishLaunching();
    controller->viewWillAppear();
    controller->viewDidAppear();
    delegate.applicationDidBecomeActive();
    printDevice(device, controller->animationFrameInterval());

    if (!mOptions.record.empty() && !input.record(mOptions.record.string(), error))
        std::fprintf(stderr, "%s: --record: %s\n", kGame, error.c_str());

    InputMapper mapper(view.boundsWidth(), view.boundsHeight());
    mapper.setWindowSize(graphics->pixelWidth(), graphics->pixelHeight());
    // The tilt reaches the game at the start of every frame, as a device's
    // accelerometer reports all the time.
    controller->beforeFrame = [&](uint64_t) {
        const Tilt& tilt = input.tilt();
        controller->accelerometerDidAccelerate(tilt.x, tilt.y, tilt.z);
    };
    const std::function<bool()> animating = [&] { return controller->isAnimating(); };

    const bool paced = window || !mOptions.fixedStep;
    uint64_t nextTick = realClock.now();

    std::unique_ptr<Desktop::LevelWatch> watch;
    if (!mOptions.level.empty())
        watch = std::make_unique<Desktop::LevelWatch>(mOptions.level.stem().string());
    while (!input.quitRequested())
    {
        if (window)
            input.pollWindow(mapper, controller->framesDrawn());
        // Scripted events of the frame about to be drawn. While the game is
        // in the background no frame is drawn, so the script moves on at once.
        input.playScript(controller->framesDrawn(), animating);
        services.queue.drain();
        if (input.quitRequested() || controller->quitRequested() ||
            (mOptions.frames > 0 && controller->framesDrawn() >= static_cast<uint64_t>(mOptions.frames)))
            break;
        if (!controller->isAnimating() && (!input.scriptLeft() || input.waiting()) && !window)
            break; // headless, in the background, with nothing left to bring it back

        runLoop.tick();
        if (watch)
            watch->afterFrame(controller->framesDrawn(), levelStanding());
        if (paced)
        {
            nextTick += kRefreshNanoseconds;
            const uint64_t now = realClock.now();
            if (now + 250000000ull < nextTick || now > nextTick + 250000000ull)
                nextTick = now; // far off: start pacing afresh
            else if (nextTick > now)
                std::this_thread::sleep_for(std::chrono::nanoseconds(nextTick - now));
        }
    }

    input.reportUnfinishedWait(controller->framesDrawn());

    // A screenshot of the last frame when the run ended another way.
    if (!mOptions.screenshot.empty() && !screenshotTaken)
    {
        finalFrame = true;
        controller->drawFrame();
    }

    if (!mOptions.level.empty())
    {
        printFill(mOptions.level.stem().string());
        Desktop::printLevelOutcome(mOptions.level.stem().string(), levelStanding());
    }
    delegate.applicationWillTerminate();
    input.closeRecord();
    ScreenManager::reset();
    controller.reset();
    DatabaseManager::closeDatabase(PlayerDatabases::kMainKey);
    DatabaseManager::closeDatabase(PlayerDatabases::kSiblingKey);
    // The sound device's thread ends before the program does.
    SoundManager::teardown();
    Desktop::stopConsoleLog();
    return 0;
}

} // namespace Ondrel
