#pragma once

// What the button walks through the real programs share, on the walks'
// script steps (levels/WalkScript.h): stations (a screen, its buttons, its
// back key and the steps after each press), a button's press (its tap or the
// back key followed by a frame saved a second later and, when asked, the
// lines that print what the screen shows; a press onto, on or off one of the
// game's questions and overlay pages also saves the frames 1 and 30 frames
// on), the run of a game's program on a walk, and the checks of the frames
// and the output. Each game's walks are data: its stations, in the order a
// player reaches them, and the screens that stand over another one.

#include "levels/WalkChecks.h"
#include "levels/WalkScript.h"
#include "support/host/GameRun.h"
#include "support/host/PngReader.h"
#include "support/host/QuestionFrames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace Kestovar::Testing::Walks
{

namespace fs = std::filesystem;

// A button (positions in the phone's 320 x 480 points; x is kBackKey for
// the back key) and the steps after its press that end on its station's
// screen again (or where the next station starts). The steps begin with a
// wait for the screen the press leads to, so a press that leads elsewhere,
// or a back key that leaves where it should stay, holds the walk there.
// A press that leads to a question or page, or is made on one, has the
// frames after it checked for the screens under the question (Look::Over),
// unless the walk names them dark by design, saying why.
struct Button
{
    const char* name;
    int x;
    int y;
    Steps after;
    const char* darkByDesign = nullptr;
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

// The back key of a station, with the steps after it.
inline Button backKeyPress(Steps after, const char* darkByDesign = nullptr)
{
    return {"back key", kBackKey, 0, std::move(after), darkByDesign};
}

// What the frames after the button's press must show: the screens under a
// question or page that it opens (its steps begin with a wait for one of the
// script's questions) or answers (pressed on one, its steps begin with a
// wait for another screen), unless the walk names them dark. A switch of a
// page that stays shows nothing new under it.
inline Look lookOf(const Script& script, const Station& station, const Button& button)
{
    if (button.darkByDesign != nullptr)
        return Look::Dark;
    const bool waitsFirst = !button.after.empty() && button.after.front().kind == Step::Screen;
    const int next = waitsFirst ? button.after.front().screen : -1;
    const bool on = script.isQuestion(station.screen);
    const bool opens = !on && script.isQuestion(next);
    const bool answers = on && next != station.screen;
    return opens || answers ? Look::Over : Look::Plain;
}

// Taps the button from its station (or presses the back key) and saves the
// frame a second later, with the lines of `also` ("texts", "captions") on
// the same frame.
inline void press(Script& script, const Station& station, const Button& button,
                  const std::vector<std::string>& also = {})
{
    script.press(station.screen, button.x, button.y, std::string(station.name) + ": " + button.name,
                 lookOf(script, station, button));
    for (const std::string& event : also)
        script.line(0, event);
}

// Writes the stations in order: each one's reach, each of its presses with
// the steps after it, and its leave. `questions` are the game's screens that
// stand over another one (its questions, messages and overlay pages).
inline void walkStations(Script& script, const std::vector<Station>& stations, const std::vector<int>& questions,
                         const std::vector<std::string>& also = {"texts"})
{
    script.setQuestions(questions);
    for (const Station& station : stations)
    {
        script.run(station.reach);
        for (const Button& button : station.buttons)
        {
            press(script, station, button, also);
            script.run(button.after);
        }
        script.run(station.leave);
    }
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

// The last lines the run's script printed, to show where a walk stopped.
inline std::string lastScriptLines(const std::string& output, size_t count = 12)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("script: ", 0) == 0)
            lines.push_back(line);
    std::string last;
    for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i)
        last += lines[i] + "\n";
    return last;
}

// What every walk's run holds to: each of the script's waits held, in order
// (no step left the player where the walk could not go on), the output
// checks, and the frame checks of each frame the script saved (a frame not
// saved fails too).
inline void expectRunWalkedWell(const std::string& output, const std::vector<std::string>& waits,
                                const std::vector<std::pair<std::string, fs::path>>& shots)
{
    std::string stuck;
    EXPECT_EQ(waitsHeld(output, stuck), waits) << stuck << "\nthe script's last lines:\n" << lastScriptLines(output);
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

// The lines a script's `event` lines printed, each with the frame it was
// printed on.
inline std::vector<std::pair<long, std::string>> printedOnFrames(const std::string& output, const std::string& event)
{
    std::vector<std::pair<long, std::string>> found;
    std::istringstream lines(output);
    const std::string marker = ": " + event + ": ";
    for (std::string line; std::getline(lines, line);)
    {
        const size_t at = line.find(marker);
        if (line.rfind("script: frame ", 0) != 0 || at == std::string::npos)
            continue;
        found.emplace_back(std::strtol(line.c_str() + 14, nullptr, 10), line.substr(at + marker.size()));
    }
    return found;
}

// The presses after which the game did not go on drawing for the second
// before their saved frame, each with what the screens lines around it
// printed; empty when every press let the frames go on.
inline std::vector<std::string> framesStopped(const std::string& output, const std::vector<Press>& presses)
{
    const std::vector<std::pair<long, std::string>> stacks = printedOnFrames(output, "screens");
    std::vector<std::string> stopped;
    for (const Press& press : presses)
    {
        if (press.screens + 1 >= stacks.size())
        {
            stopped.push_back(press.what + ": the run ended before its frame was saved");
            continue;
        }
        const auto& [before, under] = stacks[press.screens];
        const auto& [after, over] = stacks[press.screens + 1];
        if (after - before < kPressShot)
            stopped.push_back(press.what + ": pressed on frame " + std::to_string(before) + " (screens " + under +
                              "), saved on frame " + std::to_string(after) + " (screens " + over + ")");
    }
    return stopped;
}

// The presses after which the stack changed, with one of the questions on
// top when pressed or a second later, but whose frames were not checked as
// Look::Over (nor named dark by design): a press onto or off a question the
// walk's data does not see as one.
inline std::vector<std::string> questionsUnlooked(const std::string& output, const std::vector<Press>& presses,
                                                  const std::vector<int>& questions)
{
    const std::vector<std::pair<long, std::string>> stacks = printedOnFrames(output, "screens");
    const auto questionOnTop = [&](const std::string& stack) {
        const size_t space = stack.find_last_of(' ');
        const int top = std::atoi(stack.c_str() + (space == std::string::npos ? 0 : space + 1));
        return std::find(questions.begin(), questions.end(), top) != questions.end();
    };
    std::vector<std::string> unlooked;
    for (const Press& press : presses)
    {
        if (press.look != Look::Plain || press.screens + 1 >= stacks.size())
            continue;
        const std::string& before = stacks[press.screens].second;
        const std::string& after = stacks[press.screens + 1].second;
        if (before != after && (questionOnTop(before) || questionOnTop(after)))
            unlooked.push_back(press.what + ": screens " + before + ", then " + after);
    }
    return unlooked;
}

// A run of a game's program on a walk: what it printed, and what the walk
// expects of it.
struct WalkRun
{
    std::string output;
    std::vector<std::string> waits;
    std::vector<std::pair<std::string, fs::path>> shots;
    std::vector<Press> presses;
    std::vector<std::pair<std::string, fs::path>> overFrames;
    std::vector<int> questions;
};

// Runs `program` (headless, phone, fixed step, filling the pixels of one
// frame a second and of every saved frame) on the script, ended by a quit,
// from the user folder `folder`/data, with `options` after --verbose.
inline WalkRun runWalk(const char* program, const std::string& folder, const std::string& name, Script& script,
                       const std::string& options = "", int frames = 60000)
{
    script.line(60, "quit");
    Kestovar::Testing::GameRun game{.program = program, .device = "phone", .fillEvery = 60, .frames = frames};
    game.dataDir = folder + "/data";
    game.script = Kestovar::Testing::writeScript(fs::path(folder) / (name + ".txt"), script.text());
    game.arguments = "--verbose " + options;
    auto [exitCode, output] = game.run();
    EXPECT_EQ(exitCode, 0) << name;
    return {std::move(output), script.waits(),      script.shots(),
            script.presses(),  script.overFrames(), script.questions()};
}

// Every check of a walk's run: its waits, output and frames
// (expectRunWalkedWell), the frames going on after each press, the screens
// in view under its questions and pages, and texts without their rows.
inline void expectWalkedWell(const WalkRun& run)
{
    expectRunWalkedWell(run.output, run.waits, run.shots);
    for (const std::string& stopped : framesStopped(run.output, run.presses))
        ADD_FAILURE() << "the frames stopped after a press: " << stopped;
    for (const auto& [what, frame] : run.overFrames)
    {
        SCOPED_TRACE(what);
        Image image;
        if (!readImage(frame, image))
        {
            ADD_FAILURE() << "no frame saved";
            continue;
        }
        for (const FrameCheck& check : kFrameChecks)
        {
            const std::string problem = check(image);
            EXPECT_TRUE(problem.empty()) << problem;
        }
        const std::string problem = blackWhereAScreenShouldBe(image);
        EXPECT_TRUE(problem.empty()) << problem;
    }
    for (const std::string& press : questionsUnlooked(run.output, run.presses, run.questions))
        ADD_FAILURE() << "a press onto or off a question whose frames were not checked (its steps should begin "
                         "with the wait for the question, or name its frames dark by design): "
                      << press;
    for (const std::string& line : printed(run.output, "texts"))
    {
        const std::string problem = unknownTexts(line);
        EXPECT_TRUE(problem.empty()) << problem;
    }
}

} // namespace Kestovar::Testing::Walks
