#pragma once

// The walks through the real program as input scripts: steps a player takes
// (taps, the back key, drags, waits for a screen or a level, a level won by
// its recorded solution, report lines such as "fit" or "screens", saved
// frames) written in the phone's 320 x 480 points, each timed from the wait
// before it, so a walk holds however long a screen takes to come.

#include "levels/WalkChecks.h"
#include "support/host/ScriptWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace Kestovar::Testing::Walks
{

struct Step
{
    enum Kind
    {
        Tap,
        BackKey,
        Screen,
        Level,
        Pause,
        Solve,  // wait for the level, then play its recorded solution
        Drag,   // a finger from (x, y) to (x2, y2) over a few frames
        Report, // a script line that prints what the screen holds ("screens")
        Swipe,  // a finger drawn sideways from x to x2 at height y, in four moves
        Shot,   // the frame saved a moment later for the frame checks, under its name
    };
    Kind kind = Pause;
    int x = 0;
    int y = 0;
    int x2 = 0;
    int y2 = 0;
    int screen = 0;
    std::string level{};
    long frames = 0;
};

inline Step tap(int x, int y)
{
    return {.kind = Step::Tap, .x = x, .y = y};
}
inline Step backKey()
{
    return {.kind = Step::BackKey};
}
// The back key again on the very next frame (a second press while the first
// is leaving).
inline Step backKeyAgain()
{
    return {.kind = Step::BackKey, .frames = 1};
}
inline Step screen(int id)
{
    return {.kind = Step::Screen, .screen = id};
}
inline Step level(const std::string& name)
{
    return {.kind = Step::Level, .level = name};
}
inline Step pause(long frames)
{
    return {.kind = Step::Pause, .frames = frames};
}
inline Step solve(const std::string& name)
{
    return {.kind = Step::Solve, .level = name};
}
inline Step drag(int x, int y, int x2, int y2)
{
    return {.kind = Step::Drag, .x = x, .y = y, .x2 = x2, .y2 = y2};
}
inline Step swipe(int x, int x2, int y)
{
    return {.kind = Step::Swipe, .x = x, .y = y, .x2 = x2};
}
inline Step report(const std::string& what)
{
    return {.kind = Step::Report, .level = what};
}
inline Step snapshot(const std::string& what)
{
    return {.kind = Step::Shot, .level = what};
}

using Steps = std::vector<Step>;

// A press's x for the back key in place of a tap.
constexpr int kBackKey = -1;
// The frames from a press to the frame saved after it.
constexpr long kPressShot = 60;

// What the frames after a press must show: any drawn frame (Plain); the
// screens in view under a question, message or page that the press opens,
// answers or acts on, in the frames 1, 30 and 60 frames after it (Over); or
// what the walk names dark by design (Dark: a fade through black, a screen
// the game leaves alone on purpose).
enum class Look
{
    Plain,
    Over,
    Dark,
};

// A press of a walk: what it is, the first of the two "screens" lines
// around it (by its place among the script's "screens" lines), and what its
// frames must show.
struct Press
{
    std::string what;
    size_t screens = 0;
    Look look = Look::Plain;
};

inline Steps operator+(Steps a, const Steps& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Writes a walk as an input script, keeping its waits in order and what
// each saved frame shows.
class Script : public ScriptWriter
{
public:
    explicit Script(std::filesystem::path folder) : mFolder(std::move(folder)) {}

    void run(const Steps& steps)
    {
        for (const Step& s : steps)
        {
            switch (s.kind)
            {
                case Step::Tap: tap(40, s.x, s.y); break;
                case Step::BackKey: line(s.frames > 0 ? s.frames : 40, "key back"); break;
                case Step::Screen: wait("screen " + std::to_string(s.screen)); break;
                case Step::Level: wait("level " + s.level); break;
                case Step::Pause: pause(s.frames); break;
                case Step::Solve: {
                    wait("level " + s.level);
                    const Solution solution = readSolution(s.level, LEVEL_SOLUTIONS_DIR);
                    EXPECT_TRUE(solution.error.empty()) << solution.error;
                    const long start = mFrame;
                    for (const auto& [frame, event] : solution.events)
                    {
                        mFrame = start + frame;
                        mText << mFrame << " " << event << "\n";
                    }
                    break;
                }
                case Step::Drag:
                    line(40, "down 1 " + std::to_string(s.x) + " " + std::to_string(s.y));
                    for (int i = 1; i <= 12; ++i)
                        line(1, "move 1 " + std::to_string(s.x + (s.x2 - s.x) * i / 12) + " " +
                                    std::to_string(s.y + (s.y2 - s.y) * i / 12));
                    line(1, "up 1 " + std::to_string(s.x2) + " " + std::to_string(s.y2));
                    break;
                case Step::Report:
                    line(1, s.level);
                    mScreensLines += s.level == "screens" ? 1 : 0;
                    break;
                case Step::Shot: shot(30, s.level); break;
                case Step::Swipe:
                    line(40, "down 1 " + std::to_string(s.x) + " " + std::to_string(s.y));
                    for (int k = 1; k <= 4; ++k)
                        line(2, "move 1 " + std::to_string(s.x + (s.x2 - s.x) * k / 4) + " " + std::to_string(s.y));
                    line(2, "up 1 " + std::to_string(s.x2) + " " + std::to_string(s.y));
                    break;
            }
        }
    }
    // Waits are kept in order, to hold against the waits a run reports.
    void wait(const std::string& what) override
    {
        ScriptWriter::wait(what);
        mWaits.push_back(what);
    }
    // Taps (x, y) once `screen` is on top (the back key when x is
    // kBackKey) and saves the frame a second later, for the frame checks
    // under `what`. The screen stack is printed on the frame of the press
    // and again on the saved frame, so that a check can see the frames went
    // on in between (a game that stopped drawing runs a script's lines at
    // once, all on one frame). A press onto, on or off a question or page
    // (Look::Over) also saves the frames 1 and 30 frames after the finger
    // is lifted (or the key pressed): with the one a second on, they are
    // the frames whose screens must stay in view.
    void press(int screen, int x, int y, const std::string& what, Look look = Look::Plain)
    {
        waitScreen(screen);
        line(30, "screens");
        const long pressed = mFrame;
        if (x == kBackKey)
            line(0, "key back");
        else
            tap(0, x, y);
        mPresses.push_back({what, mScreensLines, look});
        if (look == Look::Over)
        {
            mOverFrames.push_back({what + ", 1 frame on", frame(1)});
            mOverFrames.push_back({what + ", 30 frames on", frame(29)});
        }
        shot(pressed + kPressShot - mFrame, what);
        if (look == Look::Over)
            mOverFrames.push_back({what + ", 60 frames on", mShots.back().second});
        line(0, "screens");
        mScreensLines += 2;
    }
    // Saves the frame `gap` frames on, for the frame checks under `what`.
    void shot(long gap, const std::string& what)
    {
        // The script lives in the same folder: its screenshots are named from there.
        const std::string name = "shot" + std::to_string(mShots.size()) + ".png";
        line(gap, "screenshot " + name);
        mShots.push_back({what, mFolder / name});
    }

    // The screens of the game that stand over another one, which stays in
    // view under them: its questions, messages and overlay pages.
    void setQuestions(std::vector<int> screens) { mQuestions = std::move(screens); }
    const std::vector<int>& questions() const { return mQuestions; }
    bool isQuestion(int screen) const
    {
        return std::find(mQuestions.begin(), mQuestions.end(), screen) != mQuestions.end();
    }

    const std::vector<std::string>& waits() const { return mWaits; }
    const std::vector<std::pair<std::string, std::filesystem::path>>& shots() const { return mShots; }
    const std::vector<Press>& presses() const { return mPresses; }
    // The frames of the presses onto, on and off questions and pages.
    const std::vector<std::pair<std::string, std::filesystem::path>>& overFrames() const { return mOverFrames; }

private:
    // Saves the frame `gap` frames on; its path.
    std::filesystem::path frame(long gap)
    {
        const std::string name = "over" + std::to_string(mOverFrames.size()) + ".png";
        line(gap, "screenshot " + name);
        return mFolder / name;
    }

    std::filesystem::path mFolder;
    std::vector<int> mQuestions;
    std::vector<std::pair<std::string, std::filesystem::path>> mOverFrames;
    std::vector<std::string> mWaits;
    std::vector<std::pair<std::string, std::filesystem::path>> mShots;
    std::vector<Press> mPresses;
    size_t mScreensLines = 0; // the "screens" lines written so far
};

} // namespace Kestovar::Testing::Walks
