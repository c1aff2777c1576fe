#include "DesktopProgram.h"

#include "ConsoleLog.h"
#include "EAGLView.h"
#include "PlayerDatabases.h"

#include "AtomicFile.h"
#include "DisplayLink.h"
#include "Environment.h"
#include "GLExtensions.h"
#include "HeadlessGLContext.h"
#include "HostLog.h"
#include "PngFile.h"
#include "PreferredLanguages.h"
#include "WindowGLContext.h"

#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"
#include "Utilities/PlatformManager.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

namespace Kestovar::Desktop
{

namespace
{

void printFolder(const char* label, const Host::FolderResult& folder)
{
    if (folder)
        std::printf("%-11s %s\n", label, folder.path.c_str());
    else
        std::printf("%-11s (none)\n", label);
}

std::unique_ptr<Host::GLContext> openGraphics(const Host::HostOptions& options, const char* title, std::string& error,
                                              std::string& driver)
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
    window.title = title;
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

std::string joinTags(const std::vector<std::string>& tags)
{
    std::string text;
    for (const std::string& tag : tags)
        text += (text.empty() ? "\"" : ", \"") + tag + "\"";
    return text;
}

// Nothing to do: the write that met a pipe whose reader has left fails
// with EPIPE and its writer says so.
void writeToALeftPipe(int) {}

uint64_t steadyNanoseconds()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

} // namespace

std::string missingContentFile(const std::vector<std::filesystem::path>& folders, const std::vector<const char*>& files)
{
    for (const char* file : files)
    {
        bool found = false;
        for (const std::filesystem::path& folder : folders)
        {
            std::error_code ec;
            found = found || std::filesystem::is_regular_file(folder / file, ec);
        }
        if (!found)
            return file;
    }
    return {};
}

DesktopProgram::DesktopProgram(const Host::HostOptions& options, const ProgramGame& game)
    : mOptions(options), mGame(game)
{
    if (mOptions.frames > 0)
        mLastFrame = static_cast<uint64_t>(mOptions.frames) - 1;
}

DesktopProgram::~DesktopProgram() = default;

std::string DesktopProgram::contentFolder() const
{
    return mContent ? mContent.path.string() : std::string();
}

std::string DesktopProgram::builtContentFolder() const
{
    return mBuiltContent ? mBuiltContent.path.string() : std::string();
}

std::string DesktopProgram::languageCode()
{
    const std::vector<std::string> languages = Host::preferredLanguages();
    return languages.empty() ? "en" : languages.front().substr(0, languages.front().find_first_of("-_"));
}

int DesktopProgram::open()
{
    // A pipe the program writes into (the --record file, its output) whose
    // reader leaves ends that writing, not the program. A handler of its own
    // rather than ignoring the signal, which the programs that the game
    // starts (the browser) would inherit.
    struct sigaction onPipe
    {
    };
    onPipe.sa_handler = writeToALeftPipe;
    onPipe.sa_flags = SA_RESTART;
    sigemptyset(&onPipe.sa_mask);
    ::sigaction(SIGPIPE, &onPipe, nullptr);

    startConsoleLog(mOptions.verbose);

    // Folders.
    Host::FolderOptions folders;
    folders.gameName = mGame.name;
    // A folder from the environment is looked up there, so that a message
    // about it names the variable rather than the option.
    if (!mOptions.contentDirFromEnvironment)
        folders.contentOverride = mOptions.contentDir;
    if (!mOptions.dataDirFromEnvironment)
        folders.dataOverride = mOptions.dataDir;
    folders.executableDir = Host::currentExecutableDir();
    // A folder that cannot be used ends the run before anything starts, with
    // one line that names it: exit code 2 for one the user named (an option
    // or the environment), as for any other mistake on the command line.
    mContent = Host::findContentFolder(folders);
    if (!mContent)
    {
        std::fprintf(stderr, "%s: %s\n", mGame.name, mContent.error.c_str());
        return mOptions.contentDir.empty() ? Host::kExitFailure : Host::kExitMistake;
    }
    mBuiltContent = Host::findBuildContentFolder(folders);
    // A folder that exists but is not the game's content (an empty folder,
    // the wrong one), or lacks what the build makes (the source's content/
    // of a clone, named or fallen back to), would only fail file by file
    // later, and play on without the player's progress.
    const char* source = mOptions.contentDir.empty()          ? ""
                         : mOptions.contentDirFromEnvironment ? " (KESTOVAR_CONTENT_DIR)"
                                                              : " (--content)";
    const std::string shown = mOptions.contentDir.empty() ? mContent.path.string() : mOptions.contentDir.string();
    if (const std::string missing = missingContentFile({mContent.path}, mGame.bootContent); !missing.empty())
    {
        std::fprintf(stderr, "%s: content folder%s '%s' holds no %s content: '%s' is missing\n", mGame.name, source,
                     shown.c_str(), mGame.windowTitle, missing.c_str());
        return Host::kExitMistake;
    }
    std::vector<std::filesystem::path> builtFolders = {mContent.path};
    if (mBuiltContent)
        builtFolders.insert(builtFolders.begin(), mBuiltContent.path);
    if (const std::string missing = missingContentFile(builtFolders, mGame.builtContent); !missing.empty())
    {
        // The build puts what it makes into content/ beside the program,
        // which is read after the content folder unless a folder was named.
        std::fprintf(stderr, "%s: content folder%s '%s' lacks '%s', which the build makes (./run.sh builds it%s)\n",
                     mGame.name, source, shown.c_str(), missing.c_str(),
                     mOptions.contentDir.empty() ? " into build/content/, read when it lies beside the program"
                                                 : " into build/content/; a named content folder holds it too");
        return Host::kExitMistake;
    }
    mLibrary = Host::findUserFolder(Host::UserFolder::Library, folders);
    mDocuments = Host::findUserFolder(Host::UserFolder::Documents, folders);
    if (!mLibrary || (mGame.documentsRequired && !mDocuments))
    {
        std::fprintf(stderr, "%s: %s\n", mGame.name, (mLibrary ? mDocuments : mLibrary).error.c_str());
        return mOptions.dataDir.empty() ? 1 : 2;
    }
    std::printf("%s %s\n", mGame.name, KESTOVAR_VERSION);
    printFolder("content:", mContent);
    printFolder("library:", mLibrary);
    printFolder("documents:", mDocuments);

    // A player database that the game cannot open is not taken for a
    // damaged one: it may be the player's progress (a link to it, say), and
    // a fresh database in its place would hide it. The run stops instead.
    for (const std::string& name : mGame.playerDatabases)
    {
        std::string reason;
        bool sideFile = false;
        if (!PlayerDatabases::playerFileUsable((mLibrary.path / name).string(), reason, &sideFile))
        {
            std::fprintf(stderr,
                         sideFile ? "%s: player database: %s; the game stops rather than open the database beside "
                                    "it (move this away; the database is kept as it is)\n"
                                  : "%s: player database: %s; the game stops rather than start afresh (put the "
                                    "database file itself there, or move this away to start a new game)\n",
                         mGame.name, reason.c_str());
            return 2;
        }
    }

    // The script, before anything starts, so a mistake in it costs nothing.
    if (!mOptions.script.empty())
    {
        std::string error;
        if (!loadInputScript(mOptions.script.string(), mScript, error))
        {
            std::fprintf(stderr, "%s: %s\n", mGame.name, error.c_str());
            return 2;
        }
    }
    // The recording too: it goes where the user said, or the run stops.
    if (!mOptions.record.empty())
    {
        const Host::DeviceProfile& device = *mOptions.device;
        std::string error;
        if (!mRecorder.open(mOptions.record.string(), static_cast<float>(device.pointWidth),
                            static_cast<float>(device.pointHeight), error))
        {
            std::fprintf(stderr, "%s: --record: %s\n", mGame.name, error.c_str());
            return 2;
        }
    }

    // Graphics.
    std::string error;
    std::string driver;
    mGraphics = openGraphics(mOptions, mGame.windowTitle, error, driver);
    if (!mGraphics)
    {
        std::fprintf(stderr, "%s: no OpenGL ES 1.1 context: %s\n", mGame.name, error.c_str());
        return 1;
    }
    const Host::GLInfo gl = Host::currentGLInfo();
    std::printf("graphics:   %s, %s, %s, %dx%d\n", gl.version.c_str(), gl.renderer.c_str(), driver.c_str(),
                mGraphics->pixelWidth(), mGraphics->pixelHeight());
    if (window())
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);

    // The platform's services, with their identifiers, keys and hosts from
    // Library/services.json.
    Host::ServicesOptions serviceOptions;
    serviceOptions.libraryFolder = mLibrary.path;
    serviceOptions.settings = Host::ServiceSettings::load(mLibrary.path / Host::kServiceSettingsFileName);

    // The Library is this program's own: what its writes left unfinished
    // when it was killed goes before anything writes again. The cloud and
    // development folders are shared with other programs and devices, whose
    // running writes must not lose their files: they are left alone, also
    // when they lie in the Library.
    mCloudFolder = !mOptions.cloudDir.empty() ? mOptions.cloudDir
                                              : std::filesystem::path(serviceOptions.settings.text("cloud_dir"));
    mDevelopmentFolder = !mOptions.devContent.empty()
                             ? mOptions.devContent
                             : std::filesystem::path(serviceOptions.settings.text("dev_content_dir"));
    std::vector<std::filesystem::path> shared;
    for (const std::filesystem::path& folder : {mCloudFolder, mDevelopmentFolder})
        if (!folder.empty())
            shared.push_back(folder);
    if (const size_t swept = Host::removeLeftoverTemporariesBelow(mLibrary.path, shared))
        Host::hostLog(Host::LogLevel::Info, "removed " + std::to_string(swept) +
                                                " unfinished file(s) that an ended run left in " +
                                                mLibrary.path.string());
    serviceOptions.openLinks = mOptions.openLinks;
    mServices = std::make_unique<Host::Services>(serviceOptions);
    return 0;
}

void DesktopProgram::printDevice(int frameInterval) const
{
    const Host::DeviceProfile& device = *mOptions.device;
    std::printf("device:     %s (model %s), %s\n", device.name, device.modelIdentifier,
                Host::deviceClassName(device.deviceClass));
    std::printf("screen:     %dx%d points, scale %g, %dx%d pixels, %gx%g mm\n", device.pointWidth, device.pointHeight,
                device.screenScale, device.pixelWidth(), device.pixelHeight(), device.millimetreWidth,
                device.millimetreHeight);
    std::printf("frame rate: %d fps (frame interval %d)\n", Host::kDisplayRefreshesPerSecond / frameInterval,
                frameInterval);
    const PlatformManager* platform = PlatformManager::getInstancePtr();
    std::printf("platform:   flags %d = resolution %d | device %d | performance %d | memory %d\n",
                platform->getPlatformFlags(), platform->getResolutionClass(), platform->getDeviceClass(),
                platform->getPerformanceTier(), platform->getMemoryTier());
    std::printf("            scale %g, simulator %d\n", platform->getScreenScale(), platform->getIsSimulator());
    std::printf("file tags:  %s\n", joinTags(platform->getPrioritizedPlatformTags()).c_str());
    std::fflush(stdout);
}

InputDriver& DesktopProgram::connectInput(EAGLView& view, const LifeCycle& lifeCycle)
{
    mInput = std::make_unique<InputDriver>(view);
    mInput->enterBackground = lifeCycle.enterBackground;
    mInput->enterForeground = lifeCycle.enterForeground;
    mInput->levelReady = lifeCycle.levelReady;
    mInput->setScript(mScript);
    if (mRecorder.isOpen())
        mInput->recordTo(&mRecorder);
    mMapper = std::make_unique<InputMapper>(view.boundsWidth(), view.boundsHeight());
    mMapper->setWindowSize(mGraphics->pixelWidth(), mGraphics->pixelHeight());
    return *mInput;
}

void DesktopProgram::writeScreenshots(uint64_t frame, const std::function<ScreenImage()>& read)
{
    std::deque<std::string>& due = mInput->screenshotsDue();
    if (!mOptions.screenshot.empty() && (frame == mLastFrame || mFinalFrame))
    {
        due.push_back(mOptions.screenshot.string());
        mScreenshotTaken = true;
    }
    while (!due.empty())
    {
        const ScreenImage image = read();
        std::string error;
        if (!Host::writePng(due.front(), image.rgba, image.width, image.height, error))
            std::fprintf(stderr, "%s: screenshot: %s\n", mGame.name, error.c_str());
        due.pop_front();
    }
}

void DesktopProgram::reportEmptyScreenStack(uint64_t frame)
{
    const bool empty = ScreenManager::mScreenStack.empty();
    if (empty && !mStackWasEmpty)
    {
        std::printf("frame %llu: no screen on the stack\n", static_cast<unsigned long long>(frame));
        std::fflush(stdout);
    }
    mStackWasEmpty = empty;
}

std::function<bool(uint64_t)> DesktopProgram::fillsFrame()
{
    if (mOptions.fillEvery <= 1)
        return {};
    // Frames that are saved as a screenshot are always filled.
    return [this](uint64_t frame) {
        return frame % static_cast<uint64_t>(mOptions.fillEvery) == 0 || !mInput->screenshotsDue().empty() ||
               (!mOptions.screenshot.empty() && (frame == mLastFrame || mFinalFrame));
    };
}

int DesktopProgram::runLoop(const Loop& loop)
{
    InputDriver& input = *mInput;
    const bool paced = window() || !mOptions.fixedStep;
    uint64_t nextTick = steadyNanoseconds();
    std::unique_ptr<LevelWatch> watch;
    if (!mOptions.level.empty())
        watch = std::make_unique<LevelWatch>(mOptions.level.stem().string());
    const std::function<bool()> foreground = [&input] { return !input.inBackground(); };
    // When the game, in the foreground, last drew a frame or started to wait
    // for its screen to come back.
    uint64_t lastDrawn = loop.framesDrawn();
    uint64_t awaySince = steadyNanoseconds();
    bool toldAway = false;
    int ended = Host::kExitDone;

    while (!input.quitRequested())
    {
        if (window())
            input.pollWindow(*mMapper, loop.framesDrawn());
        // Answers and closed pages come in while no frame is drawn too: a
        // page the game handed its screen to gives it back here, before the
        // script goes on.
        mServices->queue.drain();
        // Scripted events of the frame about to be drawn. While the
        // application is in the background no frame is drawn, so the script
        // moves on at once; while the game has handed its screen to a page
        // in the foreground, the script waits for its frames to come back.
        input.playScript(loop.framesDrawn(), foreground);
        mServices->queue.drain();
        if (input.quitRequested() || loop.quitRequested() ||
            (mOptions.frames > 0 && loop.framesDrawn() >= static_cast<uint64_t>(mOptions.frames)))
            break;
        if (input.inBackground() && (!input.scriptLeft() || input.waiting()) && !window())
            break; // headless, in the background, with nothing left to bring it back

        loop.step();
        if (watch)
            watch->afterFrame(loop.framesDrawn(), loop.levelStanding());

        // In the foreground without frames the game waits for a page or an
        // answer: the loop keeps the display's pace then, so the wait takes
        // its real time under --fixed-step too, and says so when the screen
        // does not come back.
        const bool away = !input.inBackground() && !loop.animating();
        const uint64_t now = steadyNanoseconds();
        if (!away || loop.framesDrawn() != lastDrawn)
        {
            lastDrawn = loop.framesDrawn();
            awaySince = now;
            toldAway = false;
        }
        else if (!toldAway && now - awaySince >= Host::kNoFrameSeconds * 1000000000ull)
        {
            toldAway = true;
            std::printf("frame %llu: no frame drawn for %d seconds with the game in the foreground\n",
                        static_cast<unsigned long long>(lastDrawn), Host::kNoFrameSeconds);
            std::fflush(stdout);
            if (!window())
            {
                // Headless, nothing brings it back: the run did not end as
                // asked.
                ended = Host::kExitNoFrames;
                break;
            }
        }
        if (paced || away)
        {
            nextTick += loop.tickNanoseconds;
            if (now + 250000000ull < nextTick || now > nextTick + 250000000ull)
                nextTick = now; // far off: start pacing afresh
            else if (nextTick > now)
                std::this_thread::sleep_for(std::chrono::nanoseconds(nextTick - now));
        }
    }
    input.reportUnfinishedWait(loop.framesDrawn());
    return ended;
}

void DesktopProgram::finalScreenshot(const std::function<void()>& draw)
{
    if (mOptions.screenshot.empty() || mScreenshotTaken)
        return;
    mFinalFrame = true;
    draw();
}

void DesktopProgram::printLevelOutcome(const Loop& loop) const
{
    if (!mOptions.level.empty())
        Desktop::printLevelOutcome(mOptions.level.stem().string(), loop.levelStanding());
}

void DesktopProgram::close()
{
    if (mInput)
        mInput->recordTo(nullptr);
    mRecorder.close();
    // The sound device's thread ends before the program does.
    SoundManager::teardown();
    stopConsoleLog();
}

} // namespace Kestovar::Desktop
