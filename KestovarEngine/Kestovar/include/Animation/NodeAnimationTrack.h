#pragma once

#include "Animation/AnimationTypes.h"
#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "Math/Curve.h"

#include <string>

namespace Kestovar
{

class Node;

// Drives a node's local position, scale and angle from curves.
class NodeAnimationTrack
{
public:
    enum CurveSet
    {
        CURVES_POSITION = 1,
        CURVES_SCALE = 2,
        CURVES_ANGLE = 4,
    };

    explicit NodeAnimationTrack(Node* node);
    // Shares the curves; pending curve requests stay with the original.
    NodeAnimationTrack(const NodeAnimationTrack& other);
    NodeAnimationTrack& operator=(const NodeAnimationTrack&) = delete;
    ~NodeAnimationTrack();

    // Ask the curve manager for curves by name; each arrival raises the
    // track's length (and its animation's) to the curve's last time.
    void loadCurve(NodeTrackLocalPos, const std::string& x, const std::string& y);
    void loadCurve(NodeTrackLocalScale, const std::string& x, const std::string& y);
    void loadCurve(NodeTrackLocalAngle, const std::string& name);
    void setCurve(NodeTrackLocalPos, SharedPtr<Curve> x, SharedPtr<Curve> y);
    void setCurve(NodeTrackLocalScale, SharedPtr<Curve> x, SharedPtr<Curve> y);
    void setCurve(NodeTrackLocalAngle, SharedPtr<Curve> angle);

    void setAnimation(Animation* animation) { mAnimation = animation; }
    Animation* getAnimation() const { return mAnimation; }
    Node* getNode() const { return mNode; }
    int getCurveSet() const { return mCurveSet; }
    float getLength() const { return mLength; }

    // Replace: the node's local values become weight * scale * curve(time);
    // add: they are offset by it. Angles are brought into (-pi, pi] and, in
    // screen space, negated.
    void apply(AnimationBlendMode blend, float time, float weight, float scale, bool screenSpace);

private:
    void curveArrived(void* parameters);
    void raiseLength(const SharedPtr<Curve>& curve);
    SharedPtr<Callback> arrivalCallback();

    int mCurveSet = 0;
    float mLength = 0.0f;
    SharedPtr<Curve> mPosX;
    SharedPtr<Curve> mPosY;
    SharedPtr<Curve> mScaleX;
    SharedPtr<Curve> mScaleY;
    SharedPtr<Curve> mAngle;
    Animation* mAnimation = nullptr;
    Node* mNode = nullptr;
};

} // namespace Kestovar
