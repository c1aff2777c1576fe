#pragma once

// What the button walks through the real programs share, on the walks'
// script steps (levels/WalkScript.h): stations (a screen, its buttons and the
// steps after each tap), a button's press (its tap followed by a saved frame
// and, when asked, the lines that print what the screen shows), and the
// checks of the frames and the output.

#include "levels/WalkChecks.h"
#include "levels/WalkScript.h"
#include "support/host/PngReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace Kestovar::Testing::Walks
{

namespace fs = std::filesystem;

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

// Taps the button from its station and saves the frame a moment later,
// with the lines of `also` ("texts", "captions") on the same frame.
inline void press(Script& script, const Station& station, const Button& button,
                  const std::vector<std::string>& also = {})
{
    script.press(station.screen, button.x, button.y, std::string(station.name) + ": " + button.name);
    for (const std::string& event : also)
        script.line(0, event);
}

using Image = Kestovar::Testing::RgbaImage;

inline bool readImage(const fs::path& file, Image& image)
{
    return Kestovar::Testing::readPng(file, image);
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

// What is wrong with a "texts" line: a text the table has no row for (a
// key shown with the marker the text manager puts after it).
inline std::string unknownTexts(const std::string& texts)
{
    for (const char* marker : {"*S*", "*L*"})
        if (texts.find(marker) != std::string::npos)
            return std::string("a text without its row (") + marker + "): " + texts;
    return "";
}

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

// What every walk's run holds to: each of the script's waits held, in order
// (no step left the player where the walk could not go on), the output
// checks, and the frame checks of each frame the script saved (a frame not
// saved fails too).
inline void expectRunWalkedWell(const std::string& output, const std::vector<std::string>& waits,
                                const std::vector<std::pair<std::string, fs::path>>& shots)
{
    std::string stuck;
    EXPECT_EQ(waitsHeld(output, stuck), waits) << stuck;
    for (const OutputCheck& check : kOutputChecks)
    {
        const std::string problem = check(output);
        EXPECT_TRUE(problem.empty()) << problem;
    }
    for (const auto& [what, shot] : shots)
    {
        SCOPED_TRACE(what);
        Image image;
        if (!readImage(shot, image))
        {
            ADD_FAILURE() << "no frame saved";
            continue;
        }
        for (const FrameCheck& check : kFrameChecks)
        {
            const std::string problem = check(image);
            EXPECT_TRUE(problem.empty()) << problem;
        }
    }
}

} // namespace Kestovar::Testing::Walks
