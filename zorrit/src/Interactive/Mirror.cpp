// Mirrors and mirror stoppers: their reflecting run and its test.

#include "Interactive/Mirror.h"

#include "GameKit/PropertyReader.h"

#include "Utilities/VectorTools.h"

namespace Zorrit
{

using Kestovar::Vector2;

namespace
{
// How near an edge a beam's hit point must be to count as on the mirror.
constexpr float ON_MIRROR_DISTANCE = 0.01f;
} // namespace

void MirrorRun::read(const Kestovar::PropertyList& properties, const std::string& where)
{
    GameKit::PropertyReader in(properties, where);
    in.read("MirrorShapeIndex", mMirrorShapeIndex);
    in.read("MirrorStartPoint", mMirrorStartPoint);
    in.read("MirrorPointCount", mMirrorPointCount);
}

Mirror::Mirror(const Vector2& position, float angle, const Vector2& scale)
    : InteractiveObject(position, angle, scale, true, false)
{
    mType = IOT_MIRROR;
}

void Mirror::setProperties(const Kestovar::PropertyList& properties)
{
    InteractiveObject::setProperties(properties);
    read(properties, mFileName);
}

// Walks the run edge by edge and stops at the first hit. The point has to be in world coordinates,
// like the shape it is compared with.
bool Mirror::pointIsOnMirror(const Vector2& point) const
{
    // An index past the last shape counts as no mirror, just like a negative one.
    if (mMirrorShapeIndex < 0 || size_t(mMirrorShapeIndex) >= mGlobalShapes.size())
    {
        return false;
    }
    const std::vector<Vector2>& shape = mGlobalShapes[size_t(mMirrorShapeIndex)];
    // A count of zero or less tests no edge and answers false.
    for (int i = 0; i < mMirrorPointCount; ++i)
    {
        const int k = mMirrorStartPoint + i;
        if (k < 0 || size_t(k) >= shape.size())
        {
            // With start 2 and count 3 on a four-vertex shape, edges 2 and 3 are tested and k = 4
            // ends the search here; the run does not wrap round to edge 0.
            return false;
        }
        const Vector2& a = shape[size_t(k)];
        // Edge 3 of a four-vertex shape runs from vertex 3 back to vertex 0.
        const Vector2& b = size_t(k) + 1 == shape.size() ? shape[0] : shape[size_t(k) + 1];
        float t = 0.0f;
        if (Kestovar::VectorTools::distToLineSegment(a, b, point, t) < ON_MIRROR_DISTANCE)
        {
            return true;
        }
    }
    return false;
}

MirrorStopper::MirrorStopper(const Vector2& position, float angle, const Vector2& scale)
    : InteractiveObject(position, angle, scale, true, false)
{
    mType = IOT_MIRROR_STOPPER;
}

void MirrorStopper::setProperties(const Kestovar::PropertyList& properties)
{
    InteractiveObject::setProperties(properties);
    read(properties, mFileName);
}

} // namespace Zorrit
