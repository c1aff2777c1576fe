#pragma once

#include <span>

namespace GameKit
{

// A code entered by pressing buttons in a fixed order (the reset pages of
// both games): each press of the next button of the order advances; the last
// one completes the code and starts it again; a wrong button part-way starts
// it again too, while a wrong button before the first one changes nothing.
class TapOrder
{
public:
    enum Result
    {
        Advanced,  // the next button of the order
        Completed, // the last button: the code is entered, progress is 0 again
        Plain,     // not the first button, with nothing entered yet
        Wrong,     // not the next button, part-way: progress is 0 again
    };

    explicit TapOrder(std::span<const int> order) : mOrder(order) {}

    Result press(int index)
    {
        if (mOrder.empty())
        {
            return Plain;
        }
        if (index == mOrder[static_cast<std::size_t>(mProgress)])
        {
            if (++mProgress == static_cast<int>(mOrder.size()))
            {
                mProgress = 0;
                return Completed;
            }
            return Advanced;
        }
        if (mProgress != 0)
        {
            mProgress = 0;
            return Wrong;
        }
        return Plain;
    }
    int progress() const { return mProgress; }

private:
    std::span<const int> mOrder;
    int mProgress = 0;
};

} // namespace GameKit
