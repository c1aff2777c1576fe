#include "OndrelApp.h"

#include "DesktopProgram.h"
#include "EAGLView.h"
#include "InputDriver.h"
#include "OndrelAppDelegate.h"
#include "OndrelViewController.h"
#include "ServiceClients.h"
#include "ZorritDemoManager.h"

#include "Environment.h"
#include "HostLog.h"
#include "LevelReport.h"
#include "PreferredLanguages.h"

#include "Interactive/StarSeed.h"
#include "Progress/GameSettings.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_WaterTest.h"
#include "World/GameState.h"
#include "World/World.h"

#include "Database/DatabaseManager.h"
#include "Screens/ScreenManager.h"
#include "Utilities/Logger.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

constexpr const char* kGame = "ondrel";
// The text table, the title's layout and the texture settings: no start
// gets past its first screen without them.
const std::vector<const char*> kBootContent = {"Script/Ondrel.txt", "Data/SN_TitleMenu.xml",
                                               "Data/textureSettings.xml"};
constexpr uint64_t kRefreshNanoseconds = 1000000000ull / Host::kDisplayRefreshesPerSecond;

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

} // namespace

int OndrelApp::run()
{
    const Host::DeviceProfile& device = *mOptions.device;
    Desktop::DesktopProgram program(mOptions, {kGame,
                                               "Ondrel",
                                               true,
                                               {PlayerDatabases::kMainFile, PlayerDatabases::kSiblingFile},
                                               kBootContent,
                                               Desktop::kBuiltContent});
    if (const int failure = program.open())
        return failure;
    Host::Services& services = program.services();

    // The online clients.
    OnlineServicesSetup onlineSetup;
    onlineSetup.libraryFolder = program.library().path;
    onlineSetup.bundleIdentifier = AppInfo::current().bundleIdentifier;
    onlineSetup.bundleVersion = AppInfo::current().bundleVersion;
    onlineSetup.deviceModel = device.modelIdentifier;
    onlineSetup.languageCode = Desktop::DesktopProgram::languageCode();
    onlineSetup.trackingAllowed = [] { return GameSettings::isUserAtLeast13(); };
    OnlineServiceClients online(services, onlineSetup);

    Host::RunLoop runLoop;
    Host::SystemFrameClock realClock;
    Host::FixedStepFrameClock fixedClock(kRefreshNanoseconds * static_cast<uint64_t>(device.frameInterval()));
    DeviceHelpers::setDevice(&device);

    ShellContext context;
    context.device = &device;
    context.contentFolder = program.contentFolder();
    context.builtContentFolder = program.builtContentFolder();
    context.libraryFolder = program.library().path.string();
    context.documentsFolder = program.documents().path.string();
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
    context.devContentFolder = program.developmentFolder().string();
    context.startScreen = static_cast<unsigned int>(mOptions.screen);
    context.startScreenProperties = mOptions.screenProps;
    context.cloudFolder = program.cloudFolder().string();
    // The title's second character leads into the sibling game.
    ZorritDemoSetup sibling{context.contentFolder, context.builtContentFolder, context.libraryFolder,
                            context.preferredLanguages};
    context.launcherFactory = [sibling](const std::string& userDatabasePath) -> std::unique_ptr<ZorritLauncher> {
        return std::make_unique<ZorritDemoManager>(userDatabasePath, sibling);
    };

    EAGLView view(static_cast<float>(device.pointWidth), static_cast<float>(device.pointHeight), device.screenScale);
    view.setContext(&program.graphics());
    auto controller = std::make_unique<OndrelViewController>(context, &view);
    OndrelAppDelegate delegate(controller.get());
    controller->viewDidLoad(&delegate);

    // Input from the window, the script and the system.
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
    input.screenPictures = Ondrel::siblingScreenPictures;
    // Measuring tools (tools/bench_shell.py) learn from these lines when the
    // first frame is drawn and when the title menu first takes input (its
    // boot has ended).
    const bool reportFirstFrame = !Host::systemEnvironment("KESTOVAR_REPORT_FIRST_FRAME").empty();
    bool reportedLoaded = false;
    // Screenshots are read back after the frame is drawn, before it is shown.
    controller->beforePresent = [&](uint64_t frame) {
        program.reportEmptyScreenStack(frame);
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
        program.writeScreenshots(frame, [&] { return controller->getUIImageFromScreen(); });
    };
    controller->fillsFrame = program.fillsFrame();

    // The phone's start: launch, the view appears, the application is active.
    delegate.didFinishLaunching();
    controller->viewWillAppear();
    controller->viewDidAppear();
    delegate.applicationDidBecomeActive();
    program.printDevice(controller->animationFrameInterval());

    // The tilt reaches the game at the start of every frame, as a device's
    // accelerometer reports all the time.
    controller->beforeFrame = [&](uint64_t) {
        const Tilt& tilt = input.tilt();
        controller->accelerometerDidAccelerate(tilt.x, tilt.y, tilt.z);
    };

    // The display refresh drives the frames through the run loop.
    Desktop::DesktopProgram::Loop loop;
    loop.animating = [&] { return controller->isAnimating(); };
    loop.framesDrawn = [&] { return controller->framesDrawn(); };
    loop.quitRequested = [&] { return controller->quitRequested(); };
    // What analytics logged during the frame (or while answers were taken
    // in before it) goes to the analytics backlog's writer at its end.
    loop.step = [&] {
        runLoop.tick();
        online.analytics().frameEnded();
    };
    loop.tickNanoseconds = kRefreshNanoseconds;
    loop.levelStanding = levelStanding;
    const int ended = program.runLoop(loop);

    // A screenshot of the last frame when the run ended another way.
    program.finalScreenshot([&] { controller->drawFrame(); });

    if (!mOptions.level.empty())
        printFill(mOptions.level.stem().string());
    program.printLevelOutcome(loop);
    delegate.applicationWillTerminate();
    ScreenManager::reset();
    controller.reset();
    DatabaseManager::closeDatabase(PlayerDatabases::kMainKey);
    DatabaseManager::closeDatabase(PlayerDatabases::kSiblingKey);
    program.close();
    return ended;
}

} // namespace Ondrel
