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
#include "support/host/TempFolder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <ostream>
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

// A way in a test's messages: its name.
inline void PrintTo(const WayOut& way, std::ostream* out)
{
    *out << way.name;
}

// The case's name for a way (letters and digits only).
inline std::string wayName(const testing::TestParamInfo<WayOut>& info)
{
    std::string name;
    for (const char* c = info.param.name; *c != '\0'; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// A game's ways, a case each.
class WaysOutWalk : public testing::TestWithParam<WayOut>
{
};

// Walks one way with `program` from a fresh user folder, after `first`
// (a first start's own steps, such as the age gate), and checks the run.
inline void walkWayOut(const char* program, const WayOut& way, const std::function<void(Script&)>& first = {})
{
    Kestovar::Testing::TempFolder data;
    Script script(data.path());
    if (first)
        first(script);
    script.run(way.steps);
    const WalkRun run = runWalk(program, data.path(), "way", script, way.options, 8000);
    expectWalkedWell(run);
    EXPECT_FALSE(printed(run.output, "texts").empty()) << "the walk reads what its screens show";
}

// The steps of a screen's back key: what it shows, then the key and the
// screen it leads to, and what that shows.
inline Steps backTo(const std::string& from, int to)
{
    return Steps{snapshot(from), report("texts"), backKey(), screen(to), pause(30)} +
           Steps{snapshot("after " + from + "'s back key"), report("texts")};
}

// The development entry's option that opens screen `id`.
inline std::string opens(int id)
{
    return "--screen " + std::to_string(id);
}

// A screen opened by the entry whose back key leads to `to`.
inline WayOut backWay(const char* name, int id, int to)
{
    return {name, opens(id), Steps{screen(id), pause(60)} + backTo(name, to)};
}

// The intro comic, opened alone by the entry, restarted by its button (at
// its top right: the restart pops every screen and pushes a fresh comic),
// then the back key twice: the first press leaves no screen and the game's
// home screen comes, the second reaches the home screen, which asks whether
// to quit (dialogue `question`), and the back key closes the question again.
inline WayOut comicRestartedThenBackTwice(int comic, int question, int home)
{
    const Steps restart = {screen(comic), pause(60), snapshot("the comic"),          report("texts"), tap(294, 26),
                           screen(comic), pause(60), snapshot("the comic restarted")};
    const Steps twice = {backKey(),      backKeyAgain(), screen(question), pause(30), snapshot("the quit question"),
                         report("texts")};
    const Steps closed = {backKey(), screen(home), pause(30), snapshot("the home screen"), report("texts")};
    return {"the comic restarted, then the back key twice", opens(comic), restart + twice + closed};
}

} // namespace Kestovar::Testing::Walks
