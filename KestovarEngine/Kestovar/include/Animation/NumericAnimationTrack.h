#pragma once

#include "Animation/AnimationTypes.h"
#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "Math/Curve.h"

#include <string>

namespace Kestovar
{

// Drives one float or int variable from a curve.
class NumericAnimationTrack
{
public:
    enum ValueKind
    {
        VALUE_FLOAT = 0,
        VALUE_INT = 1,
    };

    NumericAnimationTrack() = default;
    // Shares the curve and keeps the target.
    NumericAnimationTrack(const NumericAnimationTrack& other);
    NumericAnimationTrack& operator=(const NumericAnimationTrack&) = delete;
    ~NumericAnimationTrack();

    // Asks the curve manager for the curve; its arrival raises the
    // animation's length to the curve's last time.
    void loadCurve(const std::string& name);
    void setCurve(SharedPtr<Curve> curve) { mCurve = curve; }
    const SharedPtr<Curve>& getCurve() const { return mCurve; }

    void setAnimation(Animation* animation) { mAnimation = animation; }
    Animation* getAnimation() const { return mAnimation; }
    // The curve's last time; 0 without a curve.
    float getTrackLength() const;

    void setTarget(float* target)
    {
        mTarget = target;
        mValueKind = VALUE_FLOAT;
    }
    void setTarget(int* target)
    {
        mTarget = target;
        mValueKind = VALUE_INT;
    }
    void* getTarget() const { return mTarget; }
    int getValueKind() const { return mValueKind; }

    // v = weight * scale * curve(time), negated in screen space; replace sets
    // the target to v, add adds v (ints take v truncated).
    void apply(AnimationBlendMode blend, float time, float weight, float scale, bool screenSpace);

private:
    void curveArrived(void* parameters);

    SharedPtr<Curve> mCurve;
    int mValueKind = VALUE_FLOAT;
    void* mTarget = nullptr;
    Animation* mAnimation = nullptr;
};

} // namespace Kestovar
