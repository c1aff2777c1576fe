#pragma once

#include "Interactive/InteractiveObject.h"

namespace Zorrit
{

// Which edges of an object's shape reflect temperature beams: the run of
// edges mMirrorStartPoint ... mMirrorStartPoint + mMirrorPointCount - 1 of
// shape mMirrorShapeIndex, where edge k runs from vertex k to vertex k + 1
// and the last edge closes the polygon. A negative shape index means none.
struct MirrorRun
{
    int mMirrorShapeIndex = 0;
    int mMirrorStartPoint = 0;
    int mMirrorPointCount = 1;

    // "MirrorShapeIndex", "MirrorStartPoint", "MirrorPointCount" as ints; a
    // missing key leaves its field alone.
    void read(const Kestovar::PropertyList& properties, const std::string& where);
};

// A solid object one run of whose shape edges reflects temperature beams.
// Fluid bounces off it like off any plain object and is never taken.
class Mirror : public InteractiveObject, public MirrorRun
{
public:
    Mirror(const Kestovar::Vector2& position, float angle, const Kestovar::Vector2& scale);

    void setProperties(const Kestovar::PropertyList& properties) override;

    // The point lies on the reflecting run of the world shape: within 0.01
    // of one of its edges by the engine's segment distance, which is signed
    // while the point projects inside the edge (so any point behind the
    // edge's line within its span counts). A run that reaches past the
    // shape's last vertex answers false there.
    bool pointIsOnMirror(const Kestovar::Vector2& point) const;
};

// A solid object that an active temperature beam passes through. It keeps
// the same run fields as a mirror (the editor writes them for both), but
// nothing reads them.
class MirrorStopper : public InteractiveObject, public MirrorRun
{
public:
    MirrorStopper(const Kestovar::Vector2& position, float angle, const Kestovar::Vector2& scale);

    void setProperties(const Kestovar::PropertyList& properties) override;
};

} // namespace Zorrit
