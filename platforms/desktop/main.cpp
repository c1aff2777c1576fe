// The main game's desktop shell. For now it sets the engine's platform
// description from the chosen device, finds the game's folders, opens the
// graphics context and prints what it found.

#include "PlatformSetup.h"

#include "CommandLine.h"
#include "GLContext.h"
#include "GLExtensions.h"
#include "HeadlessGLContext.h"
#include "UserFolders.h"
#include "WindowGLContext.h"

#include "IO/FileManager.h"
#include "Sound/SoundManager.h"
#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace
{

using namespace Kestovar;

constexpr const char* kGame = "ondrel";

std::string joinTags(const std::vector<std::string>& tags)
{
    // The first tag brings only its opening quote, later ones a comma as well: the tags a and b
    // come out as "a", "b". An empty list gives an empty text.
    std::string text;
    for (const std::string& tag : tags)
    {
        text += (text.empty() ? "\"" : ", \"") + tag + "\"";
    }
    return text;
}

void printDevice(const Host::DeviceProfile& device)
{
    std::printf("device:     %s (model %s), %s\n", device.name, device.modelIdentifier,
                Host::deviceClassName(device.deviceClass));
    std::printf("screen:     %dx%d points, scale %g, %dx%d pixels, %gx%g mm\n", device.pointWidth, device.pointHeight,
                device.screenScale, device.pixelWidth(), device.pixelHeight(), device.millimetreWidth,
                device.millimetreHeight);
    // Whole-number division on a base of 60: an interval of 1 prints 60 fps, an interval of 2
    // prints 30.
    std::printf("frame rate: %d fps (frame interval %d)\n", 60 / device.frameInterval(), device.frameInterval());
}

void printPlatform()
{
    // Reads the shared platform description, so it shows the chosen device only after
    // applyDeviceToPlatform() has run.
    const PlatformManager* platform = PlatformManager::getInstancePtr();
    std::printf("platform:   flags %d = resolution %d | device %d | performance %d | memory %d\n",
                platform->getPlatformFlags(), platform->getResolutionClass(), platform->getDeviceClass(),
                platform->getPerformanceTier(), platform->getMemoryTier());
    std::printf("            scale %g, simulator %d\n", platform->getScreenScale(), platform->getIsSimulator());
    std::printf("file tags:  %s\n", joinTags(platform->getPrioritizedPlatformTags()).c_str());
}

void printFolder(const char* label, const Host::FolderResult& folder)
{
    if (folder)
    {
        // The label is padded to 11 characters plus a space, which lines the paths up with the
        // values of the other printed lines.
        std::printf("%-11s %s\n", label, folder.path.c_str());
    }
    else
    {
        std::printf("%-11s (none)\n", label);
        // The reason goes to the log, so standard output keeps one line per folder.
        Logger::printf("Shell", Logger::Warn, "%s\n", folder.error.c_str());
    }
}

// Returns null on failure, with the reason in the error text. The driver text is meant for
// printing and counts only when a context came back, as the headless branch sets it before trying.
std::unique_ptr<Host::GLContext> openGraphics(const Host::HostOptions& options, std::string& error, std::string& driver)
{
    const Host::DeviceProfile& device = *options.device;
    if (options.headless)
    {
        driver = "egl-surfaceless";
        // Both kinds of context are sized in pixels, not points: a screen of 320x480 points at
        // scale 2 needs 640x960.
        return Host::createHeadlessGLContext({device.pixelWidth(), device.pixelHeight()}, error);
    }
    Host::WindowGLOptions window;
    window.title = "Ondrel";
    window.width = device.pixelWidth();
    window.height = device.pixelHeight();
    window.hidden = true; // nothing is drawn yet
    auto context = Host::WindowGLContext::create(window, error);
    if (context)
    {
        // The video driver's name is asked of the context itself, so it can be added only after
        // creation has succeeded.
        driver = std::string("sdl2/") + context->videoDriver();
    }
    return context;
}

// Plays the button sound from the shipped sound list, so a run shows that the
// content and the audio output work; says so when there is no audio device.
void checkSound(const std::string& contentFolder)
{
    // The content folder is added first, because the sound list below is named by a path inside
    // it.
    FileManager::getInstancePtr()->mDefaultHandler->addBasePath(contentFolder, 1);
    SoundManager* sound = SoundManager::getInstancePtr();
    sound->init("/Audio/sounds.xml", 16000);
    Host::AudioSystem* system = sound->getAudioSystem();
    // The output kind is looked at only when there is an audio system. None ends the check here,
    // while a silent output still goes through the playing below.
    if (!system || system->outputKind() == Host::AudioOutputKind::None)
    {
        std::printf("audio:      could not start\n");
        return;
    }
    const bool device = system->outputKind() == Host::AudioOutputKind::Device;
    const int kButtonGroup = 140;
    // Checked first so that a sound list without this group is reported as such at the end and
    // nothing is played.
    const bool known = sound->getSoundGroup(kButtonGroup) != nullptr;
    if (known)
    {
        sound->playSoundFromGroup(kButtonGroup, 1.0f, 1.0f);
        // 15 steps of 1/60 second make 0.25 seconds of sound time.
        for (int frame = 0; frame < 15; ++frame) // a quarter of a second
        {
            sound->update(1.0f / 60.0f);
            // With a real device the loop has to last about as long as the sound, 15 times 16 ms
            // or 240 ms. Silent output has nobody to wait for and runs straight through.
            if (device)
                std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }
    std::printf("audio:      %s (%s), %s\n", device ? "device" : "no audio device, silent output",
                system->outputDriverName().c_str(),
                known ? "played the button sound" : "no button sound in /Audio/sounds.xml");
}

} // namespace

// Exit codes: 2 for a bad command line, 1 when a user folder or the graphics context is missing, 0
// otherwise. A missing content folder or silent audio does not fail the run.
int main(int argc, char** argv)
{
    Host::CommandLineResult parsed = Host::parseCommandLine(argc, argv);
    if (!parsed.ok)
    {
        std::fprintf(stderr, "%s: %s\n", kGame, parsed.error.c_str());
        return 2;
    }
    // A reference into the parse result, which therefore has to stay alive until the end of main.
    const Host::HostOptions& options = parsed.options;
    if (options.help)
    {
        std::fputs(Host::commandLineHelp(kGame, "Ondrel, a fluid puzzle game.").c_str(), stdout);
        return 0;
    }
    if (options.version)
    {
        std::printf("%s %s\n", kGame, KESTOVAR_VERSION);
        return 0;
    }
    // Set before the device and folder steps, so their messages already follow the chosen level.
    Logger::mMinimalSeverityToLog = options.verbose ? Logger::Verbose : Logger::Warn;

    const Host::DeviceProfile& device = *options.device;
    // Has to come before printPlatform(), which reads back what is set here.
    Ondrel::applyDeviceToPlatform(device);

    std::printf("%s %s\n", kGame, KESTOVAR_VERSION);
    printDevice(device);
    printPlatform();

    // One set of options serves all three searches, so the overrides and the game name apply alike
    // to each.
    Host::FolderOptions folders;
    folders.gameName = kGame;
    folders.contentOverride = options.contentDir;
    folders.dataOverride = options.dataDir;
    folders.executableDir = Host::currentExecutableDir();
    Host::FolderResult content = Host::findContentFolder(folders);
    printFolder("content:", content);
    Host::FolderResult library = Host::findUserFolder(Host::UserFolder::Library, folders);
    Host::FolderResult documents = Host::findUserFolder(Host::UserFolder::Documents, folders);
    printFolder("library:", library);
    printFolder("documents:", documents);
    // Only the library and documents folders are required; content is tested further down, where
    // it merely decides whether the sound check runs.
    if (!library || !documents)
    {
        // Prints a single reason: if the library was found, the documents folder must be the one
        // that failed, otherwise the library's error is shown.
        std::fprintf(stderr, "%s: %s\n", kGame, (library ? documents : library).error.c_str());
        return 1;
    }

    std::string error;
    std::string driver;
    // Held until main returns, so the context is still there for the GL queries below. Those need
    // a current context and cannot move above this line.
    std::unique_ptr<Host::GLContext> graphics = openGraphics(options, error, driver);
    if (!graphics)
    {
        std::fprintf(stderr, "%s: no OpenGL ES 1.1 context: %s\n", kGame, error.c_str());
        return 1;
    }
    Host::GLInfo gl = Host::currentGLInfo();
    std::printf("graphics:   %s, %s, %s, %dx%d\n", gl.version.c_str(), gl.renderer.c_str(), driver.c_str(),
                graphics->pixelWidth(), graphics->pixelHeight());
    const Host::GLExtensionSupport& support = Host::glExtensionSupport();
    std::printf("extensions: framebuffer object %s, mapbuffer %s, vertex array object %s\n",
                support.framebufferObject ? "yes" : "no", support.mapbuffer ? "yes" : "no",
                support.vertexArrayObject ? "yes" : "no");
    if (content)
    {
        checkSound(content.path);
    }
    if (options.verbose)
    {
        std::printf("GL vendor:  %s\nGL extensions: %s\n", gl.vendor.c_str(), gl.extensions.c_str());
    }
    return 0;
}
