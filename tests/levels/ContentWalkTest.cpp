// The shipped game asks for no content it does not have: a new player's first
// start and the menus after it, played by the real program headless with the
// fixed step from one user folder, log no missing-content line, and the last
// frame of each stop shows neither the missing-texture checkerboard nor a
// wholly black screen. Files other work still makes are excused through the
// one known-missing list (content/KnownMissingContent.h); the signs of both
// are in WalkChecks.h.
//
// Each stop is one run of the program that ends on the screen it names; the
// taps are positions on the phone's 320 x 480 points, timed from the moment
// their screen is on top.

#include "levels/WalkChecks.h"
#include "support/host/GameRun.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <SOIL/SOIL.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// The age gate: the wheel turned to 5, continue, and continue on the notice.
const char* const kAgeGate = "1 wait screen 35\n"
                             "31 down 1 122 290\n33 move 1 122 270\n35 move 1 122 250\n37 move 1 122 230\n"
                             "39 move 1 122 210\n41 move 1 122 190\n43 up 1 122 190\n"
                             "111 down 1 160 378\n113 up 1 160 378\n191 down 1 160 378\n193 up 1 160 378\n";

struct Stop
{
    const char* name;
    const char* script; // after "points 320 480"
};

// In order: each later run starts from the user folder the runs before left.
const Stop kStops[] = {
    {"title", "194 wait screen 3\n700 quit\n"},
    {"settings", "1 wait screen 3\n450 down 1 32 428\n452 up 1 32 428\n453 wait screen 7\n560 quit\n"},
    {"credits", "1 wait screen 3\n450 down 1 32 428\n452 up 1 32 428\n453 wait screen 7\n"
                "543 down 1 160 355\n545 up 1 160 355\n546 wait screen 16\n700 quit\n"},
    {"profile", "1 wait screen 3\n450 down 1 32 428\n452 up 1 32 428\n453 wait screen 7\n"
                "543 down 1 160 302\n545 up 1 160 302\n546 wait screen 26\n660 quit\n"},
    {"level", "1 wait screen 3\n450 down 1 70 330\n452 up 1 70 330\n453 wait level seasonal_01\n513 key back\n"
              "514 wait screen 6\n600 quit\n"},
    {"level select", "1 wait screen 3\n450 down 1 70 330\n452 up 1 70 330\n453 wait screen 2\n600 quit\n"},
    {"pack select", "1 wait screen 3\n450 down 1 70 330\n452 up 1 70 330\n453 wait screen 2\n513 key back\n"
                    "514 wait screen 5\n760 quit\n"},
};

struct Frame
{
    Kestovar::Testing::PixelAt placeholder; // where the missing-texture checkerboard shows
    int lit = 0;                            // pixels that are not black
    int total = 0;
};

Frame readFrame(const std::string& file)
{
    Frame frame;
    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char* pixels = SOIL_load_image(file.c_str(), &width, &height, &channels, SOIL_LOAD_RGBA);
    if (pixels == nullptr)
        return frame;
    frame.total = width * height;
    const std::vector<uint8_t> rgba(pixels, pixels + size_t(frame.total) * 4);
    SOIL_free_image_data(pixels);
    for (int i = 0; i < frame.total; ++i)
    {
        const int r = rgba[4 * size_t(i)], g = rgba[4 * size_t(i) + 1], b = rgba[4 * size_t(i) + 2];
        frame.lit += r + g + b > 30 ? 1 : 0;
    }
    frame.placeholder = Kestovar::Testing::placeholderBoard(width, height, rgba);
    return frame;
}

TEST(ContentWalk, MenusLogNoMissingContentAndShowNoPlaceholder)
{
    Kestovar::Testing::TempFolder folder;
    bool first = true;
    for (const Stop& stop : kStops)
    {
        SCOPED_TRACE(stop.name);
        const fs::path shot = fs::path(folder.path()) / "shot.png";
        fs::remove(shot);
        Kestovar::Testing::GameRun game{.program = ONDREL_PROGRAM, .device = "phone", .frames = 3000};
        game.dataDir = folder.path() + "/data";
        game.script =
            Kestovar::Testing::writeScript(fs::path(folder.path()) / "walk.txt",
                                           "points 320 480\n" + std::string(first ? kAgeGate : "") + stop.script);
        first = false;
        game.arguments = "--verbose --screenshot " + Kestovar::Testing::shellQuoted(shot.string());
        const auto [exitCode, output] = game.run();
        EXPECT_EQ(exitCode, 0);

        std::istringstream lines(output);
        std::string line;
        int waits = 0;
        while (std::getline(lines, line))
        {
            EXPECT_FALSE(line.find("still waiting for") != std::string::npos) << line;
            waits += line.rfind("script: ", 0) == 0 && line.find(": waited for ") != std::string::npos ? 1 : 0;
            EXPECT_FALSE(Kestovar::Testing::missingContentLine(line) && !Kestovar::Testing::excusedMissingContent(line))
                << line;
        }
        EXPECT_GE(waits, 1);

        const Frame frame = readFrame(shot.string());
        ASSERT_GT(frame.total, 0) << "no screenshot";
        EXPECT_LT(frame.placeholder.x, 0) << "the missing-texture checkerboard is on screen at (" << frame.placeholder.x
                                          << ", " << frame.placeholder.y << ")";
        EXPECT_GT(frame.lit, frame.total / 10) << "the frame is black";
    }
}

} // namespace
