#pragma once

// Writes an input script for a run of a game program (the form --script
// reads, platforms/desktop/common/InputScript.h) in the phone's 320 x 480
// points: each line `gap` frames after the one before, so a walk reads in the
// order its player acts.

#include <sstream>
#include <string>

namespace Kestovar::Testing
{

class ScriptWriter
{
public:
    ScriptWriter() = default;
    ScriptWriter(ScriptWriter&&) = default;
    ScriptWriter& operator=(ScriptWriter&&) = default;
    virtual ~ScriptWriter() = default;

    void line(long gap, const std::string& event)
    {
        mFrame += gap;
        mText << mFrame << " " << event << "\n";
    }
    void pause(long frames) { mFrame += frames; }
    void tap(long gap, int x, int y)
    {
        line(gap, "down 1 " + std::to_string(x) + " " + std::to_string(y));
        line(2, "up 1 " + std::to_string(x) + " " + std::to_string(y));
    }
    // A wait for "screen ID" or "level NAME".
    virtual void wait(const std::string& what) { line(1, "wait " + what); }
    void waitScreen(int screen) { wait("screen " + std::to_string(screen)); }
    // The first start's age gate: the wheel turned to 5 (each further turn
    // adds five years), continue, and continue again on the notice.
    void ageGate(int turns = 1)
    {
        waitScreen(35);
        for (int turn = 0; turn < turns; ++turn)
        {
            line(turn == 0 ? 30 : 17, "down 1 122 290");
            for (int y = 270; y >= 190; y -= 20)
                line(2, "move 1 122 " + std::to_string(y));
            line(2, "up 1 122 190");
        }
        tap(68, 160, 378);
        tap(78, 160, 378);
    }
    std::string text() const { return "points 320 480\n" + mText.str(); }
    // The script with a quit `after` frames past its last line.
    std::string textEndingAfter(long after) const { return text() + std::to_string(mFrame + after) + " quit\n"; }

protected:
    long mFrame = 0;
    std::ostringstream mText;
};

} // namespace Kestovar::Testing
