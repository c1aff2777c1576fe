#pragma once

// The point tools both games' object-file editors share: a list of points
// (an outline, or a path) edited through a selection of indices, with taps,
// one-finger moves, two-finger turns and scales, insertions and deletions,
// and the palette's rows of previews. Each editor keeps its own frame (the
// object whose local points it edits) and hands the conversions in.

#include "Utilities/Vector2.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace GameKit
{

// Each coordinate to the nearest multiple of its step (v / step rounded half
// away from zero, times the step).
Kestovar::Vector2 snapToStep(const Kestovar::Vector2& point, const Kestovar::Vector2& step);

// The index of the point nearest to `at` (the first of equal distances),
// with its distance; -1 for an empty list.
int nearestPoint(const std::vector<Kestovar::Vector2>& points, const Kestovar::Vector2& at, float& distance);

// Adds `index` to the selection, or removes it when it is there.
void toggleIndex(std::set<int>& selection, int index);

// The mean of the selected points (indices past the end are left out);
// (0, 0) when none is selected.
Kestovar::Vector2 selectionCentre(const std::vector<Kestovar::Vector2>& points, const std::set<int>& selection);

// Every index when fewer than all `count` are selected, else none.
void selectAllOrNone(std::set<int>& selection, int count);

// Removes the selected points in ascending order, each later index lowered
// for every removal before it; indices past the end are dropped.
void deletePoints(std::vector<Kestovar::Vector2>& points, const std::set<int>& selection);

// How a point is added next to the selected one.
struct AddPointRules
{
    // A curve: the new point goes 5 right and 2 up of the selected end, at
    // the back after the last point or at the front before the first.
    bool mCurve = false;
    // The new point of a straight list of one point, or of two points with
    // the second selected, moves 5 right and 5 up off the midpoint, so it
    // never sits on an existing point.
    bool mNudgeShortLists = false;
};

// Adds one point next to point `selected`: straight, the midpoint towards
// the next point (point 0 after the last), inserted after it (appended
// after the last). Returns the new point's index, or -1 when nothing was
// added (an index outside the list, or a curve's inner point).
int addPoint(std::vector<Kestovar::Vector2>& points, int selected, const AddPointRules& rules);

// The number of points one press adds: 1, or on a curve as many as keep it
// at 3k + 1 points.
int pointsPerPress(int count, bool curve);

// One press of the add-point button with point `selected` alone selected:
// `pointsPerPress` points, each next to the one added before. Returns the
// index of the last point added (the new selection), or -1 when none was.
int addPointsOnPress(std::vector<Kestovar::Vector2>& points, int selected, const AddPointRules& rules);

// The lines that draw a path of cubic Bezier segments: each whole segment
// (points c to c + 3, c = 0, 3, 6, ...) as 9 lines from p0 to p3 with the
// control points p1 and p2, and its two handles p0-p1 and p2-p3. Points
// past the last whole segment draw no curve.
struct CurveLines
{
    std::vector<std::pair<Kestovar::Vector2, Kestovar::Vector2>> mCurve;
    std::vector<std::pair<Kestovar::Vector2, Kestovar::Vector2>> mHandles;
};
CurveLines curveLines(const std::vector<Kestovar::Vector2>& points);

// A two-finger zoom: the view's width changes by the change of the fingers'
// distance (`previous` to `current`, screen points) as a share of the screen
// width (apart is a zoom in); the height keeps the screen's aspect.
void zoomView(Kestovar::Vector2& cameraSize, const Kestovar::Vector2& screen, const Kestovar::Vector2& previous,
              const Kestovar::Vector2& current);

// The state of a gesture on the selected points: the points' world
// positions when it began, the selection's centre then, and how far it has
// gone. Every step is computed from the start positions, never from the
// previous step's result.
struct PointGesture
{
    enum
    {
        GESTURE_NONE = 0,
        GESTURE_MOVE = 1,
        GESTURE_TWIST = 2
    };

    int mDragMode = GESTURE_NONE;
    Kestovar::Vector2 mPivot;
    Kestovar::Vector2 mDragOffset;
    float mRotation = 0.0f;
    float mScale = 1.0f;
    std::vector<Kestovar::Vector2> mGestureStartPoints;

    // A finger lifted or a tap: no gesture.
    void endGesture();

    // Starts a move or a twist from the points' world positions.
    void beginGesture(int mode, std::vector<Kestovar::Vector2> worldPoints, const std::set<int>& selection);

    // One finger moved by `d` (world units): the selected points go to their
    // start positions plus the summed movement, through `snap`; `write`
    // (index, world position) stores each.
    template <class Snap, class Write>
    void movePoints(const Kestovar::Vector2& d, const std::set<int>& selection, Snap&& snap, Write&& write)
    {
        mDragOffset = mDragOffset + d;
        forEachSelected(selection, [&](int k) { write(k, snap(startPoint(k) + mDragOffset)); });
    }

    // Two fingers turned by `step` radians: the selected points turn about
    // the pivot by the summed angle, snapped to 5 degrees when `snapAngle`
    // (the sum itself is kept unrounded).
    template <class Write>
    void twistPoints(float step, bool snapAngle, const std::set<int>& selection, Write&& write)
    {
        mRotation += step;
        const Kestovar::Vector2 cs = twistRotation(snapAngle);
        forEachSelected(selection, [&](int k) {
            const Kestovar::Vector2 r = startPoint(k) - mPivot;
            write(k, mPivot + Kestovar::Vector2(r.x * cs.x - r.y * cs.y, r.x * cs.y + r.y * cs.x));
        });
    }

    // Two fingers spread by `grow` (added to the scale): the selected points
    // scale about the world origin, not about the pivot, through `snap`.
    template <class Snap, class Write>
    void scalePoints(float grow, const std::set<int>& selection, Snap&& snap, Write&& write)
    {
        mScale += grow;
        forEachSelected(selection, [&](int k) { write(k, snap(startPoint(k) * mScale)); });
    }

private:
    Kestovar::Vector2 startPoint(int k) const { return mGestureStartPoints[std::size_t(k)]; }
    // (cos, sin) of the angle applied now.
    Kestovar::Vector2 twistRotation(bool snapAngle) const;
    template <class Use>
    void forEachSelected(const std::set<int>& selection, Use&& use) const
    {
        for (int k : selection)
        {
            if (k >= 0 && k < int(mGestureStartPoints.size()))
            {
                use(k);
            }
        }
    }
};

// --- The palette of object files --------------------------------------------

// The preview path of a listed object file: `root` and the entry's file name
// alone ("sub/dir/bomb.hs" gives root + "bomb.hs"). Empty for an entry whose
// name is empty, "." or "..", or holds a backslash.
std::string paletteObjectPath(const std::string& root, const std::string& entry);

// The scale that makes a preview's own picture span `span` units (a negative
// side flips it) whatever the size of its source (`sourceSize`, the sprite's
// current frame size); a side whose source has no size keeps scale 1.
Kestovar::Vector2 previewSpanScale(const Kestovar::Vector2& span, const Kestovar::Vector2& sourceSize);

// The rows of the palette: previews left to right from the view's top-left
// corner, 4 units apart and 4 units in from the edges; a row grows down to
// its tallest preview, and one that would pass the right limit starts a new
// row 4 units below the lowest bottom so far.
class PaletteRows
{
public:
    PaletteRows(const Kestovar::Vector2& cameraPos, const Kestovar::Vector2& cameraSize);

    // Where an object at the origin whose box runs from `min` to `max` goes:
    // the position that puts its box's left edge on the cursor and its
    // bottom on the row's bottom.
    Kestovar::Vector2 place(const Kestovar::Vector2& min, const Kestovar::Vector2& max);

private:
    float mLeft;
    float mRightLimit;
    float mX;
    float mRowTop;
    float mRowBottom;
};

} // namespace GameKit
