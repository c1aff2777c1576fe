#include "ZorritApp.h"

#include "DesktopProgram.h"
#include "DeviceHelpers.h"
#include "EAGLView.h"
#include "FrameDriver.h"
#include "InputDriver.h"
#include "OnlineClients.h"
#include "PlayerDatabases.h"
#include "ZorritDemoManager.h"
#include "ZorritGameAppDelegate.h"
#include "ZorritGameViewController.h"

#include "Environment.h"
#include "PreferredLanguages.h"

#include "Graphics/CameraController.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenManager.h"
#include "Screens/Screen_Game.h"
#include "Screens/Transition.h"
#include "Utilities/Logger.h"
#include "World/GameState.h"
#include "World/World.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace Zorrit
{

using namespace Kestovar;
using Kestovar::Desktop::EAGLView;
using Kestovar::Desktop::InputDriver;

namespace
{

constexpr const char* kGame = "zorrit";
// The text tables and the layouts of the first start's play screen and of
// the main menu: no start gets past its first screen without them.
const std::vector<const char*> kBootContent = {"Script/Ondrel.txt", "Zorrit/Script/VO.txt", "Zorrit/Data/SN_Game.xml",
                                               "Zorrit/Data/SN_MainMenu.xml"};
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

} // namespace

int ZorritApp::run()
{
    const Host::DeviceProfile& device = *mOptions.device;
    // Its own database and the main game's, for the rows it keeps there.
    Desktop::DesktopProgram program(mOptions,
                                    {kGame,
                                     "Zorrit",
                                     false,
                                     {Desktop::PlayerDatabases::kSiblingFile, Desktop::PlayerDatabases::kMainFile},
                                     kBootContent,
                                     Desktop::kBuiltContent});
    if (const int failure = program.open())
        return failure;
    Host::Services& services = program.services();

    Desktop::DeviceHelpers::setDevice(&device);
    EAGLView view(static_cast<float>(device.pointWidth), static_cast<float>(device.pointHeight), device.screenScale);
    view.setContext(&program.graphics());
    view.setFramebuffer();

    ZorritGameViewController controller(program.contentFolder(), program.library().path.string(),
                                        program.builtContentFolder());
    controller.setServices(&services);
    if (program.documents())
        controller.setDocumentsFolder(program.documents().path.string());
    controller.setAppInfo(Desktop::AppInfo::current(kBundleIdentifier));
    // The development content folder: off unless named.
    controller.setDevContentFolder(program.developmentFolder().string());
    controller.setCloudFolder(program.cloudFolder().string());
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
    controller.initializeGame(view, Desktop::DesktopProgram::languageCode(), preferred);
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
    program.printDevice(controller.animationFrameInterval());

    // Input from the window, the script and the system. No frame is drawn
    // while the program is in the background.
    Desktop::DesktopProgram::LifeCycle lifeCycle;
    lifeCycle.enterBackground = [&] {
        delegate.applicationWillResignActive();
        delegate.applicationDidEnterBackground();
    };
    lifeCycle.enterForeground = [&] {
        delegate.applicationWillEnterForeground();
        delegate.applicationDidBecomeActive();
    };
    lifeCycle.levelReady = levelReady;
    InputDriver& input = program.connectInput(view, lifeCycle);
    input.windowResized = [&](int width, int height) {
        program.mapper().setWindowSize(width, height);
        view.layoutSubviews();
    };
    input.screenPictures = Ondrel::siblingScreenPictures;

    // Screenshots are read back after the frame is drawn, before it is shown.
    Desktop::FrameDriver& frame = controller.frame();
    // Measuring tools (tools/bench_zorrit.py) learn from this line when the
    // first frame is drawn.
    const bool reportFirstFrame = !Host::systemEnvironment("KESTOVAR_REPORT_FIRST_FRAME").empty();
    frame.beforePresent = [&](uint64_t drawn) {
        program.reportEmptyScreenStack(drawn);
        if (reportFirstFrame && drawn == 0)
        {
            std::printf("first frame drawn\n");
            std::fflush(stdout);
        }
        program.writeScreenshots(drawn, [&] {
            return Desktop::readScreen(&view, static_cast<float>(device.pointWidth),
                                       static_cast<float>(device.pointHeight));
        });
    };
    frame.fillsFrame = program.fillsFrame();
    // The tilt reaches the game at the start of every frame, as a device's
    // accelerometer reports all the time.
    frame.beforeFrame = [&](uint64_t) {
        const Desktop::Tilt& tilt = input.tilt();
        ZorritGameViewController::accelerometer(tilt.x, tilt.y, tilt.z, false);
    };

    // The clock: real time, or one refresh interval per frame (--fixed-step).
    const uint64_t interval = kRefreshNanoseconds * static_cast<uint64_t>(controller.animationFrameInterval());
    const auto started = std::chrono::steady_clock::now();
    uint64_t fixedNow = 1;
    auto clockNow = [&] {
        if (mOptions.fixedStep)
            return fixedNow;
        return static_cast<uint64_t>(
                   std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started)
                       .count()) +
               1;
    };

    // The controller draws a frame on every refresh while it animates.
    Desktop::DesktopProgram::Loop loop;
    loop.animating = [&] { return !input.inBackground() && controller.isAnimating(); };
    loop.framesDrawn = [&] { return frame.framesDrawn(); };
    loop.quitRequested = [&] { return controller.quitRequested(); };
    loop.step = [&] {
        if (!input.inBackground() && controller.isAnimating())
        {
            fixedNow += interval;
            controller.drawFrame(clockNow());
        }
    };
    loop.tickNanoseconds = interval;
    loop.levelStanding = levelStanding;
    const int ended = program.runLoop(loop);

    delegate.applicationWillTerminate();
    // A screenshot of the last frame when the run ended another way.
    program.finalScreenshot([&] {
        fixedNow += interval;
        controller.drawFrame(clockNow());
    });
    program.printLevelOutcome(loop);
    program.close();
    return ended;
}

} // namespace Zorrit
