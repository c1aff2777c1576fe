#pragma once

// What both games' programs do around their game, in the order a run needs
// it: the folders (printed; a content, Library or required Documents folder
// that cannot be used ends the run), the script (read before anything starts, so a
// mistake in it costs nothing), the GL surface (a window, or headless), the
// platform services, the input from the window, the script and the system,
// the screenshots and partial fills, the main loop with its pacing, and the
// end of the run. Each game's program builds its own controller and
// application delegate between these steps and hands its part in as hooks.

#include "FrameDriver.h"
#include "InputDriver.h"
#include "InputMapper.h"
#include "LevelReport.h"

#include "CommandLine.h"
#include "GLContext.h"
#include "Services.h"
#include "UserFolders.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Kestovar::Desktop
{

class EAGLView;

// What tells one game's program from the other's.
struct ProgramGame
{
    const char* name = "";        // folders' and messages' name, e.g. "ondrel"
    const char* windowTitle = ""; // e.g. "Ondrel"
    bool documentsRequired = true;
    // The player databases the game opens in the Library folder.
    std::vector<std::string> playerDatabases{};
    // Files of the content folder (relative paths) that the game's start
    // cannot do without: a folder without one of them holds no content of
    // this game.
    std::vector<const char*> bootContent{};
    // Files the build makes from the sources (relative paths) that the
    // game cannot do without either: looked for in the build's content
    // folder beside the program, then in the content folder, which holds
    // them when it is a whole one (--content, an installed program's).
    std::vector<const char*> builtContent{};
};

// What the build makes that both programs cannot do without: the shipped
// player databases of both games (each program opens both at its start) and
// the sibling's texture archive and texture settings (the sibling's start
// reads them, and the main game's when its title hands over to the sibling).
// The databases' version steps are read only for an upgrade, and the large
// pictures of high-resolution screens have stand-ins.
inline const std::vector<const char*> kBuiltContent = {"Data/ondrel-Lite.db", "Zorrit/Data/zorrit-Lite.db",
                                                       "Zorrit/kestex.bin", "Zorrit/Data/textureSettings.xml"};

// The first of `files` (paths relative to each of `folders`) that is a
// regular file in none of the folders; empty when each is in one.
std::string missingContentFile(const std::vector<std::filesystem::path>& folders,
                               const std::vector<const char*>& files);

class DesktopProgram
{
public:
    DesktopProgram(const Host::HostOptions& options, const ProgramGame& game);
    ~DesktopProgram();
    DesktopProgram(const DesktopProgram&) = delete;
    DesktopProgram& operator=(const DesktopProgram&) = delete;

    // Starts the console log and opens the folders, the script, the
    // recording, the graphics and the services. 0 when the game can start,
    // else the exit code: 2 for a folder the user named (--content,
    // --data-dir or the environment), a content folder without the game's
    // boot content or built content (also one the program found itself), a
    // player database that cannot be opened (it is never replaced by a
    // fresh one), or a script or recording file that cannot be used; 1 for
    // the default folders and the graphics. What killed writes left in the
    // Library folder goes first.
    int open();

    const Host::HostOptions& options() const { return mOptions; }
    const char* name() const { return mGame.name; }
    // Whether the run has a window (else it is headless).
    bool window() const { return !mOptions.headless; }
    // The folders' paths; empty for one that was not found.
    std::string contentFolder() const;
    std::string builtContentFolder() const;
    const Host::FolderResult& library() const { return mLibrary; }
    const Host::FolderResult& documents() const { return mDocuments; }
    // The cloud store's folder (--cloud-dir, else the services' setting
    // "cloud_dir") and the development content folder (--dev-content, else
    // "dev_content_dir"); empty for none. Runs that share a cloud folder
    // stand for the same player's devices.
    const std::filesystem::path& cloudFolder() const { return mCloudFolder; }
    const std::filesystem::path& developmentFolder() const { return mDevelopmentFolder; }
    Host::GLContext& graphics() { return *mGraphics; }
    Host::Services& services() { return *mServices; }
    // The language code of the player's first language ("en" when none).
    static std::string languageCode();

    // Prints the device the run stands for, its screen, its frame rate (the
    // game's frame interval), the platform's classes and the file tags: the
    // start-up lines both games print once the game has started.
    void printDevice(int frameInterval) const;

    // The game's part of input: leaving and regaining the foreground (the
    // application delegate's life cycle), and whether a wait's level is ready.
    struct LifeCycle
    {
        std::function<void()> enterBackground;
        std::function<void()> enterForeground;
        std::function<bool(const InputEvent& wait)> levelReady;
    };
    // The input on the game's view, with the script and the recording
    // (--record); the mapper fits the window.
    InputDriver& connectInput(EAGLView& view, const LifeCycle& lifeCycle);
    InputDriver& input() { return *mInput; }
    InputMapper& mapper() { return *mMapper; }

    // The frame hook that writes the screenshots due after a frame is drawn:
    // the one --screenshot names on the last frame, and those the script asks
    // for; `read` reads the frame's pixels.
    void writeScreenshots(uint64_t frame, const std::function<ScreenImage()>& read);
    // The frame hook that says, once each time it happens, that a frame was
    // drawn with no screen on the stack: a dead end for the player, for the
    // scripted walks to notice ("frame F: no screen on the stack").
    void reportEmptyScreenStack(uint64_t frame);
    // Whether a frame is filled under --fill-every; unset when every frame is.
    std::function<bool(uint64_t frame)> fillsFrame();

    // The game's part of the main loop.
    struct Loop
    {
        std::function<bool()> animating;                             // the game's frame loop runs
        std::function<uint64_t()> framesDrawn;                       // frames drawn so far
        std::function<bool()> quitRequested;                         // the game asked to end
        std::function<void()> step;                                  // one display refresh
        uint64_t tickNanoseconds = 0;                                // the pace of a step
        std::function<std::optional<LevelStanding>()> levelStanding; // for --level
    };
    // Runs until the window closes, the script or the game ends the run, or
    // the frames asked for are drawn; then says whether a wait was left.
    // While the game keeps its screen away in the foreground (a page shown
    // in its place) the loop waits for it at the display's pace, and says so
    // after a few seconds (a headless run ends then). The program's exit
    // code: kExitDone, or kExitNoFrames for a headless run ended that way.
    int runLoop(const Loop& loop);
    // Draws one frame more through `draw` when --screenshot asked for one and
    // the run ended before the last frame.
    void finalScreenshot(const std::function<void()>& draw);
    // Prints how the --level run ended.
    void printLevelOutcome(const Loop& loop) const;
    // The recording closed, the sound device's thread ended and the console
    // log stopped, before the program ends.
    void close();

private:
    const Host::HostOptions& mOptions;
    ProgramGame mGame;
    Host::FolderResult mContent;
    Host::FolderResult mBuiltContent;
    Host::FolderResult mLibrary;
    Host::FolderResult mDocuments;
    std::filesystem::path mCloudFolder;
    std::filesystem::path mDevelopmentFolder;
    InputScript mScript;
    InputRecorder mRecorder;
    std::unique_ptr<Host::GLContext> mGraphics;
    std::unique_ptr<Host::Services> mServices;
    std::unique_ptr<InputDriver> mInput;
    std::unique_ptr<InputMapper> mMapper;
    uint64_t mLastFrame = UINT64_MAX;
    bool mFinalFrame = false;
    bool mScreenshotTaken = false;
    bool mStackWasEmpty = false;
};

} // namespace Kestovar::Desktop
