#pragma once

// Drives one widget's finger hooks and updates from a table of frames, the
// way the widget manager would, and records what each update reported.

#include "Graphics/GUI/FingerInfo.h"
#include "Graphics/GUI/Widget.h"
#include "Utilities/Vector2.h"

#include <map>
#include <vector>

namespace Kestovar::Testing
{

enum class Op
{
    Down,   // a new finger goes down on the widget
    Enter,  // a finger slides onto the widget
    Move,   // a held finger moves (stays on the widget)
    Stay,   // a held finger rests
    Leave,  // a held finger moves off the widget
    Up,     // a finger is lifted
    Lost,   // a held finger is taken by another widget
    Update, // one update of `dt` seconds
};

struct Step
{
    Op op;
    Vector2 pos{};
    int touch = 0;
    float dt = 0.5f;
};

struct Report
{
    bool fired = false;
    Widget::WidgetActionRet result;
};

class FingerScript
{
public:
    explicit FingerScript(Widget& widget) : mWidget(widget) {}

    FingerInfo& finger(int touch) { return mFingers[touch]; }

    // Runs the steps; returns one report per Update step. `accepted` gets the
    // answer of every Down / Enter / Leave step in order.
    std::vector<Report> run(const std::vector<Step>& steps, std::vector<bool>* accepted = nullptr)
    {
        std::vector<Report> reports;
        for (const Step& step : steps)
        {
            FingerInfo& f = mFingers[step.touch];
            switch (step.op)
            {
                case Op::Down:
                case Op::Enter: {
                    if (step.op == Op::Down)
                    {
                        f.curPos = f.lastPos = step.pos;
                    }
                    else
                    {
                        f.lastPos = f.curPos;
                        f.curPos = step.pos;
                    }
                    const bool taken = step.op == Op::Down ? mWidget.acceptNewFingerDown(step.touch, &f)
                                                           : mWidget.acceptNewFingerEntered(step.touch, &f);
                    if (accepted)
                    {
                        accepted->push_back(taken);
                    }
                    break;
                }
                case Op::Move:
                    f.lastPos = f.curPos;
                    f.curPos = step.pos;
                    mWidget.releaseFingerMoved(step.touch, &f);
                    break;
                case Op::Stay:
                    f.lastPos = f.curPos;
                    mWidget.releaseFingerStayed(step.touch, &f);
                    break;
                case Op::Leave: {
                    f.lastPos = f.curPos;
                    f.curPos = step.pos;
                    const bool released = mWidget.releaseFingerLeft(step.touch, &f);
                    if (accepted)
                    {
                        accepted->push_back(released);
                    }
                    break;
                }
                case Op::Up:
                    f.lastPos = f.curPos;
                    f.curPos = step.pos;
                    mWidget.releaseFingerUp(step.touch, &f);
                    break;
                case Op::Lost: mWidget.notifyFingerLost(step.touch, &f); break;
                case Op::Update: {
                    Report report;
                    report.fired = mWidget.update(step.dt, report.result);
                    reports.push_back(report);
                    break;
                }
            }
        }
        return reports;
    }

private:
    Widget& mWidget;
    std::map<int, FingerInfo> mFingers;
};

inline Step down(Vector2 p, int touch = 0)
{
    return {Op::Down, p, touch};
}
inline Step enter(Vector2 p, int touch = 0)
{
    return {Op::Enter, p, touch};
}
inline Step move(Vector2 p, int touch = 0)
{
    return {Op::Move, p, touch};
}
inline Step stay(int touch = 0)
{
    return {Op::Stay, {}, touch};
}
inline Step leave(Vector2 p, int touch = 0)
{
    return {Op::Leave, p, touch};
}
inline Step up(Vector2 p, int touch = 0)
{
    return {Op::Up, p, touch};
}
inline Step lost(int touch = 0)
{
    return {Op::Lost, {}, touch};
}
inline Step tick(float dt = 0.5f)
{
    return {Op::Update, {}, 0, dt};
}

} // namespace Kestovar::Testing
