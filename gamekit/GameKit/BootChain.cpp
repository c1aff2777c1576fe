/*
 * Runs load steps one call at a time and turns their shared progress count into a bar's fill and
 * fade. The count passes through each step and back, so it accumulates along the chain until
 * reset.
 */
#include "GameKit/BootChain.h"

#include "Graphics/GUI/Widget_ProgressBar.h"

#include <algorithm>

namespace GameKit
{

using namespace Kestovar;

void BootChain::reset(int total)
{
    mSteps.clear();
    mIndex = 0;
    mProgress = 0;
    mTotal = total;
}

bool BootChain::runStep()
{
    if (finished())
    {
        return false;
    }
    LoadStepParams params;
    params.progress = mProgress;
    params.done = false;
    // Kept alive through the call: a step may rebuild the chain.
    SharedPtr<Callback> step = mSteps[static_cast<std::size_t>(mIndex)];
    step->invoke(&params);
    // Taken back even from an unfinished step, so its next call resumes from the count it left.
    mProgress = params.progress;
    if (!params.done)
    {
        return false;
    }
    ++mIndex;
    return true;
}

float BootChain::loadFraction(int progress, int total)
{
    if (total <= 0)
    {
        return 0.0f;
    }
    const float value = static_cast<float>(progress) / static_cast<float>(total);
    return value > 0.0f ? std::min(value, 1.0f) : 0.0f;
}

void BootChain::showFraction(Widget_ProgressBar* bar, float fraction)
{
    if (bar != nullptr && bar->mValue != fraction)
    {
        bar->updateValue(fraction);
    }
}

void BootChain::showLoading(Widget_ProgressBar* bar, float fraction, int alpha)
{
    if (bar == nullptr)
    {
        return;
    }
    showFraction(bar, fraction);
    const int a = std::clamp(alpha, 0, 255);
    bar->mColor = Color(a, a, a, a);
}

bool BootChain::fadeOutro(int& alpha)
{
    const int before = alpha;
    // From 255, seven calls leave 31, the eighth clamps to 0 and the ninth returns true.
    alpha = std::max(0, before - 32);
    return before == 0;
}

} // namespace GameKit
