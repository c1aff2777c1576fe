/*
 * Writes the value of one curve into an int or float outside the track, weighted, and either
 * replacing or adding. The curve may arrive later; until then apply does nothing, and its arrival
 * raises the animation's length.
 */
#include "Animation/NumericAnimationTrack.h"

#include "Animation/Animation.h"
#include "Containers/MemberCallback.h"
#include "Math/CurveManager.h"

#include <climits>
#include <cmath>

namespace Kestovar
{

namespace
{

// Truncated toward zero, saturating where an int cannot hold the value.
int truncate(float v)
{
    // Only NaN differs from itself. Converting it to int is undefined, as it is for values out of
    // range, hence the limits below; 2147483520 is the largest float under 2 to the power 31.
    if (!(v == v))
    {
        return 0;
    }
    if (v >= 2147483520.0f)
    {
        return INT_MAX;
    }
    if (v <= -2147483648.0f)
    {
        return INT_MIN;
    }
    return static_cast<int>(v);
}

} // namespace

NumericAnimationTrack::NumericAnimationTrack(const NumericAnimationTrack& other)
    : mCurve(other.mCurve), mValueKind(other.mValueKind), mTarget(other.mTarget), mAnimation(other.mAnimation)
{
}

NumericAnimationTrack::~NumericAnimationTrack()
{
    // The request holds the address of mCurve and a callback into this object, so it must not
    // outlive them.
    CurveManager::getManager()->cancelCurveRequests(&mCurve);
}

void NumericAnimationTrack::loadCurve(const std::string& name)
{
    CurveManager::getManager()->getCurve(
        &mCurve, name,
        static_pointer_cast<Callback>(SharedPtr<MemberCallback<NumericAnimationTrack>>(
            new MemberCallback<NumericAnimationTrack>(this, &NumericAnimationTrack::curveArrived))));
}

void NumericAnimationTrack::curveArrived(void* parameters)
{
    auto* params = static_cast<CurveManager::CurveLoadedCallbackParameters*>(parameters);
    if (mAnimation != nullptr && !params->curve.isNull())
    {
        mAnimation->raiseLength(params->curve->getLastTime());
    }
}

float NumericAnimationTrack::getTrackLength() const
{
    return mCurve.isNull() ? 0.0f : mCurve->getLastTime();
}

void NumericAnimationTrack::apply(AnimationBlendMode blend, float time, float weight, float scale, bool screenSpace)
{
    if (mTarget == nullptr || mCurve.isNull())
    {
        return;
    }
    const float v = weight * scale * mCurve->evaluate(time);
    const float sign = screenSpace ? -1.0f : 1.0f;
    // mTarget is an untyped pointer, so mValueKind must match what it really points to.
    if (mValueKind == VALUE_INT)
    {
        int* target = static_cast<int*>(mTarget);
        // Truncated before the sign is applied: 2.7 gives 2, or -2 in screen space. Adding goes
        // through long long because int overflow is undefined.
        const int i = static_cast<int>(sign) * truncate(v);
        *target = blend == ABM_Add ? static_cast<int>(static_cast<long long>(*target) + i) : i;
        return;
    }
    float* target = static_cast<float*>(mTarget);
    *target = blend == ABM_Add ? *target + v * sign : v * sign;
}

} // namespace Kestovar
