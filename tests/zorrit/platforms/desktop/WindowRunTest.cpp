// Both programs in real windows, opened together on one X display without a
// window manager (an Xvfb server of the test's own): only one window, or
// none, ever has the keyboard focus there, and each must still boot, run its
// frames and save its screenshot.

#include "support/host/CommandRun.h"
#include "support/host/GameRun.h"
#include "support/host/PngReader.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{

using Kestovar::Testing::TempFolder;

// An Xvfb server on a free display, stopped with the object; display() is
// empty when it could not be started (why() says why).
class XvfbServer
{
public:
    XvfbServer()
    {
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0)
        {
            mWhy = "no pipe";
            return;
        }
        // The server writes its display number to this descriptor once it
        // takes connections; it is the only one it inherits.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const char* argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", nullptr};
        const int spawned = posix_spawnp(&mPid, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        if (spawned != 0)
        {
            mPid = 0;
            mWhy = "Xvfb cannot be started (tools/setup.sh installs it)";
            close(ready[0]);
            return;
        }
        // A generous deadline: a loaded machine starts it in well under one.
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline)
        {
            pollfd wait{ready[0], POLLIN, 0};
            if (poll(&wait, 1, 1000) <= 0)
                continue;
            char buffer[16];
            const ssize_t got = read(ready[0], buffer, sizeof buffer);
            if (got <= 0)
                break;
            number.append(buffer, static_cast<size_t>(got));
        }
        close(ready[0]);
        if (number.find('\n') == std::string::npos)
        {
            mWhy = "Xvfb did not say its display";
            return;
        }
        mDisplay = ":" + number.substr(0, number.find('\n'));
    }
    ~XvfbServer()
    {
        if (mPid <= 0)
            return;
        kill(mPid, SIGTERM);
        int status = 0;
        waitpid(mPid, &status, 0);
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& display() const { return mDisplay; }
    const std::string& why() const { return mWhy; }

private:
    pid_t mPid = 0;
    std::string mDisplay;
    std::string mWhy;
};

std::string fileText(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(WindowRunTest, TwoWindowsOpenedTogetherWithoutAWindowManagerBothRunTheirFrames)
{
    const XvfbServer server;
    ASSERT_FALSE(server.display().empty()) << server.why();
    TempFolder root;
    struct Window
    {
        const char* name;
        const char* program;
    };
    const Window windows[] = {{"ondrel", ONDREL_PROGRAM}, {"zorrit", ZORRIT_PROGRAM}};
    // Both started at once, each in its own window; a run that never gets
    // its frames is ended by the deadline.
    std::string command;
    for (const Window& window : windows)
    {
        const std::string folder = root.file(window.name);
        const std::string run = Kestovar::Testing::programCommand(
            window.program,
            "--fixed-step --frames 90 --device phone --data-dir " + Kestovar::Testing::shellQuoted(folder + "/user") +
                " --screenshot " + Kestovar::Testing::shellQuoted(folder + "/shot.png"),
            "", "DISPLAY=" + server.display() + " SDL_VIDEODRIVER=x11 timeout 120");
        command += "({ " + run + "; } >" + Kestovar::Testing::shellQuoted(folder + ".log") + "; echo $? >" +
                   Kestovar::Testing::shellQuoted(folder + ".exit") + ") & ";
    }
    command += "wait";
    Kestovar::Testing::runCommand(command);

    for (const Window& window : windows)
    {
        SCOPED_TRACE(window.name);
        const std::string folder = root.file(window.name);
        const std::string output = fileText(folder + ".log");
        EXPECT_EQ(fileText(folder + ".exit"), "0\n") << output;
        EXPECT_NE(output.find("sdl2/x11"), std::string::npos) << "not in a window:\n" << output;
        // Its last frame, drawn.
        Kestovar::Testing::RgbaImage shot;
        ASSERT_TRUE(Kestovar::Testing::readPng(folder + "/shot.png", shot)) << output;
        EXPECT_EQ(shot.width, 320);
        EXPECT_EQ(shot.height, 480);
        EXPECT_GE(shot.colours(64), 64u) << "a blank frame";
    }
}

} // namespace
