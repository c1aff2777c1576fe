#pragma once

// The ways out of the screens a player or a developer can open, walked by a
// game's own program (headless, fixed step, from a fresh user folder): a
// screen opened by the development entry (--screen, with its properties) or
// reached by the menus' buttons, then each of its ways out in turn (its end,
// its restart, the back key, the back key twice), each way waiting for the
// screen it leads to. A run holds every wait (no way out leaves the player
// on a page the back key cannot leave), never draws a frame without a
// screen, logs no missing content, saves no frame that is black or shows the
// missing-texture checkerboard, and shows no text that is a key with its
// marker.

#include "levels/ButtonWalk.h"
#include "support/host/GameRun.h"
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Kestovar::Testing::Walks
{

// One walk: the options that open the screen, the steps that lead out.
struct WayOut
{
    const char* name;
    std::string options;
    Steps steps;
};

// The case's name for a way (letters and digits only).
inline std::string wayName(const WayOut& way)
{
    std::string name;
    for (const char* c = way.name; *c != '\0'; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// Walks one way with `program` from a fresh user folder, after `first`
// (a first start's own steps, such as the age gate), and checks the run.
inline void walkWayOut(const char* program, const WayOut& way, const std::function<void(Script&)>& first = {})
{
    Kestovar::Testing::TempFolder data;
    Script script(data.path());
    if (first)
        first(script);
    script.run(way.steps);
    script.line(60, "quit");
    Kestovar::Testing::GameRun game{.program = program, .device = "phone", .fillEvery = 60, .frames = 8000};
    game.dataDir = data.path() + "/data";
    game.script = Kestovar::Testing::writeScript(std::filesystem::path(data.path()) / "way.txt", script.text());
    game.arguments = "--verbose " + way.options;
    const auto [exitCode, output] = game.run();
    EXPECT_EQ(exitCode, 0);

    std::string stuck;
    EXPECT_EQ(waitsHeld(output, stuck), script.waits()) << stuck;
    for (const OutputCheck& check : kOutputChecks)
    {
        const std::string problem = check(output);
        EXPECT_TRUE(problem.empty()) << problem;
    }
    for (const auto& [what, file] : script.shots())
    {
        SCOPED_TRACE(what);
        Image image;
        if (!readImage(file, image))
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
    const std::vector<std::string> texts = printed(output, "texts");
    EXPECT_FALSE(texts.empty()) << "the walk reads what its screens show";
    for (const std::string& line : texts)
    {
        const std::string problem = unknownTexts(line);
        EXPECT_TRUE(problem.empty()) << problem;
    }
}

// The steps of a screen's back key: what it shows, then the key and the
// screen it leads to, and what that shows.
inline Steps backTo(const std::string& from, int screen)
{
    return {snapshot(from), report("texts"),
            backKey(),      Step{.kind = Step::Screen, .screen = screen},
            pause(30),      snapshot("after " + from + "'s back key"),
            report("texts")};
}

} // namespace Kestovar::Testing::Walks
