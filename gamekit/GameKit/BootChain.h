#pragma once

// The boot chain both games' menus run: a list of load steps, one call per
// frame, behind a progress bar. A step receives a LoadStepParams with the
// chain's progress count; it adds one per unit of work and sets `done` when
// it has finished. A step that leaves `done` false is called again on the
// next frame.

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"

#include <vector>

namespace Kestovar
{
class Widget_ProgressBar;
}

namespace GameKit
{

struct LoadStepParams
{
    int progress = 0;
    bool done = false;
};

class BootChain
{
public:
    // Forgets the steps and starts again: progress 0 of `total`.
    void reset(int total);
    void add(Kestovar::SharedPtr<Kestovar::Callback> step) { mSteps.push_back(std::move(step)); }

    // Calls the current step once with the chain's progress and takes the
    // progress back. True when the call finished that step (the step index
    // has then advanced).
    bool runStep();

    bool finished() const { return mIndex >= static_cast<int>(mSteps.size()); }
    int stepIndex() const { return mIndex; }
    int stepCount() const { return static_cast<int>(mSteps.size()); }
    int progress() const { return mProgress; }
    int total() const { return mTotal; }
    float fraction() const { return loadFraction(mProgress, mTotal); }

    // progress / total, at most 1; 0 when it is not positive (or the total
    // is not).
    static float loadFraction(int progress, int total);
    // Shows the fill on the bar (null: nothing); the bar is only told of a
    // changed value, as it reports each new value as an event.
    static void showFraction(Kestovar::Widget_ProgressBar* bar, float fraction);
    // showFraction, with the bar faded to `alpha` (0 to 255) as the loading
    // art fades: all four channels scaled alike, as premultiplied drawing
    // wants.
    static void showLoading(Kestovar::Widget_ProgressBar* bar, float fraction, int alpha);
    // One frame of the loading art's fade-out: `alpha` falls by 32, not below
    // 0. True (done) when it was 0 already, so 255 takes nine calls.
    static bool fadeOutro(int& alpha);

private:
    std::vector<Kestovar::SharedPtr<Kestovar::Callback>> mSteps;
    int mIndex = 0;
    int mProgress = 0;
    int mTotal = 0;
};

} // namespace GameKit
