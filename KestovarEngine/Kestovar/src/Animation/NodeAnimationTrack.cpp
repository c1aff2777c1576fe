/*
 * Drives position, scale and angle of one node from up to five curves, which are set directly or
 * arrive later. mCurveSet says which of the three are driven, and apply evaluates just those. When
 * a requested curve comes in, its last time raises the track's length and through it the
 * animation's.
 */
#include "Animation/NodeAnimationTrack.h"

#include "Animation/Animation.h"
#include "Containers/MemberCallback.h"
#include "Math/CurveManager.h"
#include "SceneGraph/Node.h"
#include "Utilities/VectorTools.h"

#include <cmath>

namespace Kestovar
{

namespace
{

float lastTime(const SharedPtr<Curve>& curve)
{
    return curve.isNull() ? 0.0f : curve->getLastTime();
}

// A missing curve counts as 0, so a pair with one curve still gives a full vector.
float valueAt(const SharedPtr<Curve>& curve, float time)
{
    return curve.isNull() ? 0.0f : curve->evaluate(time);
}

} // namespace

NodeAnimationTrack::NodeAnimationTrack(Node* node) : mNode(node) {}

// The curves are shared, not duplicated. mAnimation names the old owner until the copying
// animation sets itself.
NodeAnimationTrack::NodeAnimationTrack(const NodeAnimationTrack& other)
    : mCurveSet(other.mCurveSet), mLength(other.mLength), mPosX(other.mPosX), mPosY(other.mPosY),
      mScaleX(other.mScaleX), mScaleY(other.mScaleY), mAngle(other.mAngle), mAnimation(other.mAnimation),
      mNode(other.mNode)
{
}

NodeAnimationTrack::~NodeAnimationTrack()
{
    CurveManager* manager = CurveManager::getManager();
    // The requests hold the addresses of these members and callbacks into this object, so they are
    // cancelled before either goes away.
    for (SharedPtr<Curve>* target : {&mPosX, &mPosY, &mScaleX, &mScaleY, &mAngle})
    {
        manager->cancelCurveRequests(target);
    }
}

SharedPtr<Callback> NodeAnimationTrack::arrivalCallback()
{
    return static_pointer_cast<Callback>(SharedPtr<MemberCallback<NodeAnimationTrack>>(
        new MemberCallback<NodeAnimationTrack>(this, &NodeAnimationTrack::curveArrived)));
}

void NodeAnimationTrack::curveArrived(void* parameters)
{
    auto* params = static_cast<CurveManager::CurveLoadedCallbackParameters*>(parameters);
    raiseLength(params->curve);
}

// Curves may arrive in any order; the longest decides. A null curve counts as 0 and changes
// nothing.
void NodeAnimationTrack::raiseLength(const SharedPtr<Curve>& curve)
{
    const float t = lastTime(curve);
    if (t > mLength)
    {
        mLength = t;
    }
    if (mAnimation != nullptr)
    {
        mAnimation->raiseLength(mLength);
    }
}

// The unnamed first parameter just picks the overload. x and y are separate requests, and each
// raises the length on arrival.
void NodeAnimationTrack::loadCurve(NodeTrackLocalPos, const std::string& x, const std::string& y)
{
    mCurveSet |= CURVES_POSITION;
    CurveManager::getManager()->getCurve(&mPosX, x, arrivalCallback());
    CurveManager::getManager()->getCurve(&mPosY, y, arrivalCallback());
}

void NodeAnimationTrack::loadCurve(NodeTrackLocalScale, const std::string& x, const std::string& y)
{
    mCurveSet |= CURVES_SCALE;
    CurveManager::getManager()->getCurve(&mScaleX, x, arrivalCallback());
    CurveManager::getManager()->getCurve(&mScaleY, y, arrivalCallback());
}

void NodeAnimationTrack::loadCurve(NodeTrackLocalAngle, const std::string& name)
{
    mCurveSet |= CURVES_ANGLE;
    CurveManager::getManager()->getCurve(&mAngle, name, arrivalCallback());
}

// Raises the track's own length alone. addNodeTrack passes it on to the animation, so curves set
// this way belong in place before the track is added.
void NodeAnimationTrack::setCurve(NodeTrackLocalPos, SharedPtr<Curve> x, SharedPtr<Curve> y)
{
    mCurveSet |= CURVES_POSITION;
    mPosX = x;
    mPosY = y;
    mLength = std::fmax(mLength, std::fmax(lastTime(x), lastTime(y)));
}

void NodeAnimationTrack::setCurve(NodeTrackLocalScale, SharedPtr<Curve> x, SharedPtr<Curve> y)
{
    mCurveSet |= CURVES_SCALE;
    mScaleX = x;
    mScaleY = y;
    mLength = std::fmax(mLength, std::fmax(lastTime(x), lastTime(y)));
}

void NodeAnimationTrack::setCurve(NodeTrackLocalAngle, SharedPtr<Curve> angle)
{
    mCurveSet |= CURVES_ANGLE;
    mAngle = angle;
    mLength = std::fmax(mLength, lastTime(angle));
}

void NodeAnimationTrack::apply(AnimationBlendMode blend, float time, float weight, float scale, bool screenSpace)
{
    if (mNode == nullptr)
    {
        return;
    }
    const float w = weight * scale;
    // Screen space turns angles the other way round; position and scale are not touched by it
    // here.
    const float sign = screenSpace ? -1.0f : 1.0f;
    const bool add = blend == ABM_Add;
    if (mCurveSet & CURVES_POSITION)
    {
        const Vector2 p(w * valueAt(mPosX, time), w * valueAt(mPosY, time));
        add ? mNode->applyPositionOffset(p) : mNode->setLocalPosition(p);
    }
    if (mCurveSet & CURVES_SCALE)
    {
        const Vector2 s(w * valueAt(mScaleX, time), w * valueAt(mScaleY, time));
        add ? mNode->applyScaleOffset(s) : mNode->setLocalScale(s);
    }
    if (mCurveSet & CURVES_ANGLE)
    {
        // Wrapped before weighting, so that a fade takes its share of the wrapped angle.
        const float a = w * (sign * VectorTools::wrapAngle(valueAt(mAngle, time)));
        add ? mNode->applyAngleOffset(a) : mNode->setLocalAngle(a);
    }
}

} // namespace Kestovar
