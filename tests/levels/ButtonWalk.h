#pragma once

// What the button walks through the real programs share: a walk written as
// steps (taps, the back key, waits for a screen or a level, pauses) and
// stations (a screen, its buttons and the steps after each tap), the input
// script it becomes (each button's tap followed by a saved frame and, when
// asked, the lines that print what the screen shows), and the checks of the
// frames and the output.

#include "levels/WalkChecks.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace Kestovar::Testing::Walk
{

namespace fs = std::filesystem;

struct Step
{
    enum Kind
    {
        Tap,
        BackKey,
        Screen,
        Level,
        Pause,
        Swipe,
    };
    Kind kind = Pause;
    int x = 0;
    int y = 0;
    int toX = 0; // a swipe's end, on the same height
    int screen = 0;
    std::string level;
    long frames = 0;
};

inline Step tap(int x, int y)
{
    Step s;
    s.kind = Step::Tap;
    s.x = x;
    s.y = y;
    return s;
}
inline Step backKey()
{
    Step s;
    s.kind = Step::BackKey;
    return s;
}
inline Step screen(int id)
{
    Step s;
    s.kind = Step::Screen;
    s.screen = id;
    return s;
}
inline Step level(const std::string& name)
{
    Step s;
    s.kind = Step::Level;
    s.level = name;
    return s;
}
// A finger drawn sideways from x to toX at height y, in four moves.
inline Step swipe(int x, int toX, int y)
{
    Step s;
    s.kind = Step::Swipe;
    s.x = x;
    s.toX = toX;
    s.y = y;
    return s;
}
inline Step pause(long frames)
{
    Step s;
    s.frames = frames;
    return s;
}

using Steps = std::vector<Step>;

inline Steps operator+(Steps a, const Steps& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A button (positions in the phone's 320 x 480 points) and the steps after
// its tap that end on its station's screen again (or where the next station
// starts).
struct Button
{
    const char* name;
    int x;
    int y;
    Steps after;
};

// A screen of the walk: the steps that reach it from where the walk stands,
// its buttons, and the steps that lead on from it.
struct Station
{
    const char* name;
    int screen;
    Steps reach;
    std::vector<Button> buttons;
    Steps leave;
};

// Writes the walk as an input script, keeping its waits in order and the
// button each saved frame belongs to.
class Script
{
public:
    explicit Script(fs::path folder) : mFolder(std::move(folder)) {}

    void line(long gap, const std::string& event)
    {
        mFrame += gap;
        mText << mFrame << " " << event << "\n";
    }
    void run(const Steps& steps)
    {
        for (const Step& s : steps)
        {
            switch (s.kind)
            {
                case Step::Tap:
                    line(40, "down 1 " + std::to_string(s.x) + " " + std::to_string(s.y));
                    line(2, "up 1 " + std::to_string(s.x) + " " + std::to_string(s.y));
                    break;
                case Step::BackKey: line(40, "key back"); break;
                case Step::Screen: wait("screen " + std::to_string(s.screen)); break;
                case Step::Level: wait("level " + s.level); break;
                case Step::Pause: mFrame += s.frames; break;
                case Step::Swipe:
                    line(40, "down 1 " + std::to_string(s.x) + " " + std::to_string(s.y));
                    for (int k = 1; k <= 4; ++k)
                        line(2, "move 1 " + std::to_string(s.x + (s.toX - s.x) * k / 4) + " " + std::to_string(s.y));
                    line(2, "up 1 " + std::to_string(s.toX) + " " + std::to_string(s.y));
                    break;
            }
        }
    }
    void wait(const std::string& what)
    {
        line(1, "wait " + what);
        mWaits.push_back(what);
    }
    // Taps the button from its station and saves the frame a moment later,
    // with the lines of `also` ("texts", "captions") on the same frame.
    void press(const Station& station, const Button& button, const std::vector<std::string>& also = {})
    {
        wait("screen " + std::to_string(station.screen));
        line(30, "down 1 " + std::to_string(button.x) + " " + std::to_string(button.y));
        line(2, "up 1 " + std::to_string(button.x) + " " + std::to_string(button.y));
        // The script lives in the same folder: its screenshots are named from there.
        const std::string name = "shot" + std::to_string(mShots.size()) + ".png";
        const fs::path shot = mFolder / name;
        line(30, "screenshot " + name);
        for (const std::string& event : also)
            line(0, event);
        mShots.push_back({std::string(station.name) + ": " + button.name, shot});
    }

    std::string text() const { return "points 320 480\n" + mText.str(); }
    const std::vector<std::string>& waits() const { return mWaits; }
    const std::vector<std::pair<std::string, fs::path>>& shots() const { return mShots; }

private:
    fs::path mFolder;
    long mFrame = 0;
    std::ostringstream mText;
    std::vector<std::string> mWaits;
    std::vector<std::pair<std::string, fs::path>> mShots;
};

struct Image
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

inline bool readImage(const fs::path& file, Image& image)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, file.c_str()))
    {
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    const bool read = png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr) != 0;
    png_image_free(&png);
    return read;
}

// What is wrong with a saved frame; empty when nothing is.
using FrameCheck = std::function<std::string(const Image&)>;

inline const std::vector<FrameCheck> kFrameChecks = {
    [](const Image& image) -> std::string {
        for (size_t i = 0; i + 3 < image.rgba.size(); i += 4)
        {
            if (image.rgba[i] != 0 || image.rgba[i + 1] != 0 || image.rgba[i + 2] != 0)
            {
                return "";
            }
        }
        return "the frame is wholly black";
    },
    [](const Image& image) -> std::string {
        const Kestovar::Testing::PixelAt at =
            Kestovar::Testing::placeholderBoard(image.width, image.height, image.rgba);
        if (at.x < 0)
        {
            return "";
        }
        return "the missing-texture checkerboard at (" + std::to_string(at.x) + ", " + std::to_string(at.y) + ")";
    },
};

// What is wrong with the program's output (standard output and error); empty
// when nothing is.
using OutputCheck = std::function<std::string(const std::string&)>;

inline const std::vector<OutputCheck> kOutputChecks = {
    [](const std::string& output) -> std::string {
        const size_t at = output.find("no screen on the stack");
        if (at == std::string::npos)
        {
            return "";
        }
        const size_t start = output.rfind('\n', at);
        return "a frame without a screen: " + output.substr(start == std::string::npos ? 0 : start + 1, at - start);
    },
    [](const std::string& output) -> std::string {
        std::string problem;
        for (const std::string& line : Kestovar::Testing::unexcusedMissingContent(output))
        {
            problem += (problem.empty() ? "missing content:\n" : "") + line + "\n";
        }
        return problem;
    },
};

// The lines a script's `event` lines printed ("script: frame F: event: ..."),
// in order, each without its prefix.
inline std::vector<std::string> printed(const std::string& output, const std::string& event)
{
    std::vector<std::string> found;
    std::istringstream lines(output);
    const std::string marker = ": " + event + ": ";
    for (std::string line; std::getline(lines, line);)
    {
        if (const size_t at = line.find(marker); line.rfind("script: ", 0) == 0 && at != std::string::npos)
            found.push_back(line.substr(at + marker.size()));
    }
    return found;
}

// The waits the run held, in order, and the last line saying it was still
// waiting (empty when none).
inline std::vector<std::string> waitsHeld(const std::string& output, std::string& stuck)
{
    std::vector<std::string> waited;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
    {
        if (const size_t at = line.find(": waited for "); line.rfind("script: ", 0) == 0 && at != std::string::npos)
            waited.push_back(line.substr(at + 13));
        if (line.find("still waiting for") != std::string::npos)
            stuck = line;
    }
    return waited;
}

} // namespace Kestovar::Testing::Walk
