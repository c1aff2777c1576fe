/*
 * Edits lists of 2D points through sets of selected indices, and works out view zoom, curve lines
 * and the layout of palette previews. The free functions keep no state: they change the list,
 * selection or size the caller passes in, or return a result. PointGesture does keep state, so
 * beginGesture has to store the start positions before a move, twist or scale step can use them.
 * PaletteRows carries its cursor from one place call to the next, so the order of the calls
 * decides the layout.
 */
#include "GameKit/PointTools.h"

#include "GameKit/EditorKit.h"

#include "Utilities/StringHelper.h"
#include "Utilities/VectorTools.h"

#include <cmath>

namespace GameKit
{

using Kestovar::Vector2;

Vector2 snapToStep(const Vector2& point, const Vector2& step)
{
    // Both sides of `step` divide, so neither may be 0. With a step of 5, 7 gives 1.4, rounds to 1
    // and lands on 5.
    return Vector2(roundHalfAway(point.x / step.x) * step.x, roundHalfAway(point.y / step.y) * step.y);
}

int nearestPoint(const std::vector<Vector2>& points, const Vector2& at, float& distance)
{
    int nearest = -1;
    // An empty list leaves this value in `distance`; a point as far away as this or farther is not
    // picked either.
    distance = 10000000.0f;
    for (std::size_t k = 0; k < points.size(); ++k)
    {
        const float d = (points[k] - at).length();
        if (d < distance)
        {
            distance = d;
            nearest = int(k);
        }
    }
    return nearest;
}

void toggleIndex(std::set<int>& selection, int index)
{
    // erase returns how many entries it removed, so 0 means the index was not selected yet.
    if (selection.erase(index) == 0)
    {
        selection.insert(index);
    }
}

Vector2 selectionCentre(const std::vector<Vector2>& points, const std::set<int>& selection)
{
    Vector2 sum;
    int n = 0;
    for (int k : selection)
    {
        // `n` counts only the indices that pass this test, so a stale index does not pull the mean
        // towards the origin.
        if (k >= 0 && k < int(points.size()))
        {
            sum = sum + points[std::size_t(k)];
            ++n;
        }
    }
    return n > 0 ? sum * (1.0f / float(n)) : Vector2();
}

void selectAllOrNone(std::set<int>& selection, int count)
{
    if (int(selection.size()) < count)
    {
        selection.clear();
        for (int k = 0; k < count; ++k)
        {
            selection.insert(k);
        }
    }
    else
    {
        selection.clear();
    }
}

void deletePoints(std::vector<Vector2>& points, const std::set<int>& selection)
{
    // Ascending: every removal lowers the indices after it by one.
    int removed = 0;
    for (int k : selection)
    {
        // Relies on the set's ascending order. For {1, 3}, point 1 goes first, then old point 3 is
        // found at 3 - 1 = 2.
        const int at = k - removed;
        if (k >= 0 && at < int(points.size()))
        {
            points.erase(points.begin() + at);
            ++removed;
        }
    }
}

int addPoint(std::vector<Vector2>& points, int selected, const AddPointRules& rules)
{
    const int n = int(points.size());
    if (selected < 0 || selected >= n)
    {
        return -1;
    }
    const bool last = selected == n - 1;
    const Vector2 p = points[std::size_t(selected)];
    if (rules.mCurve)
    {
        const Vector2 m = p + Vector2(5.0f, 2.0f);
        // Tested before the front case: the single point of a one-point curve is both ends, and it
        // grows at the back.
        if (last)
        {
            points.push_back(m);
            return n;
        }
        if (selected == 0)
        {
            points.insert(points.begin(), m);
            return 0;
        }
        return -1;
    }
    const Vector2 q = points[last ? 0u : std::size_t(selected + 1)];
    Vector2 m = p + (q - p) * 0.5f;
    // With one point, q is p itself, so the midpoint would cover it. With two, the way back from
    // point 1 to point 0 has the same midpoint as the way out.
    if (rules.mNudgeShortLists && (n == 1 || (n == 2 && selected == 1)))
    {
        m = m + Vector2(5.0f, 5.0f);
    }
    points.insert(points.begin() + (selected + 1), m);
    return selected + 1;
}

int pointsPerPress(int count, bool curve)
{
    // From 4 points this gives 3, from 5 it gives 2 and from 6 it gives 1, each reaching 7; an
    // empty curve gives 1.
    return curve ? 3 - ((count + 2) % 3) : 1;
}

int addPointsOnPress(std::vector<Vector2>& points, int selected, const AddPointRules& rules)
{
    int added = -1;
    // The count is taken once, before the list grows. A curve of 4 points with point 3 selected
    // gains points 4, 5 and 6, and 6 is returned.
    for (int n = pointsPerPress(int(points.size()), rules.mCurve); n > 0; --n)
    {
        const int next = addPoint(points, selected, rules);
        // Only the first round can be refused, because a point added to a curve's end is itself an
        // end.
        if (next < 0)
        {
            break;
        }
        added = selected = next;
    }
    return added;
}

CurveLines curveLines(const std::vector<Vector2>& points)
{
    CurveLines lines;
    // Adding 3 to `c`, instead of subtracting it from the unsigned size, keeps lists shorter than
    // 3 from wrapping around. Neighbouring segments share a point: 7 points give segments at 0 and
    // 3.
    for (std::size_t c = 0; c + 3 < points.size(); c += 3)
    {
        const Vector2& p0 = points[c];
        const Vector2& p1 = points[c + 1];
        const Vector2& p2 = points[c + 2];
        const Vector2& p3 = points[c + 3];
        Vector2 from = p0;
        for (int i = 1; i <= 9; ++i)
        {
            // The interpolation takes start, first control, end, second control.
            const Vector2 to = Kestovar::VectorTools::bezierInterp(p0, p1, p3, p2, float(i) * 0.11111111f);
            lines.mCurve.emplace_back(from, to);
            from = to;
        }
        lines.mHandles.emplace_back(p0, p1);
        lines.mHandles.emplace_back(p2, p3);
    }
    return lines;
}

void zoomView(Vector2& cameraSize, const Vector2& screen, const Vector2& previous, const Vector2& current)
{
    const float w = screen.x > 0.0f ? screen.x : 1.0f;
    const float h = screen.y > 0.0f ? screen.y : 1.0f;
    // On a screen 1000 wide, fingers closing from 300 to 200 apart widen a view of 500 by 500 *
    // 100 / 1000, to 550. The height below needs this new width.
    cameraSize.x += cameraSize.x * (previous.length() - current.length()) / w;
    cameraSize.y = cameraSize.x * h / w;
}

void PointGesture::endGesture()
{
    mDragMode = GESTURE_NONE;
    mDragOffset = Vector2();
    mPivot = Vector2();
    mRotation = 0.0f;
    mScale = 1.0f;
}

void PointGesture::beginGesture(int mode, std::vector<Vector2> worldPoints, const std::set<int>& selection)
{
    mGestureStartPoints = std::move(worldPoints);
    // Read from the member, since `worldPoints` has just been moved from.
    mPivot = selectionCentre(mGestureStartPoints, selection);
    mDragMode = mode;
    mDragOffset = Vector2();
    mRotation = 0.0f;
    mScale = 1.0f;
}

Vector2 PointGesture::twistRotation(bool snapAngle) const
{
    // The parameter hides the function of the same name, hence the qualified call.
    const float angle = snapAngle ? GameKit::snapAngle(mRotation) : mRotation;
    return Vector2(std::cos(angle), std::sin(angle));
}

Vector2 previewSpanScale(const Vector2& span, const Vector2& sourceSize)
{
    // A source that did not load has no size: it keeps its own scale.
    const auto side = [](float units, float size) { return size != 0.0f ? units / size : 1.0f; };
    // A span of (-40, 20) over a source of (80, 10) gives (-0.5, 2).
    return Vector2(side(span.x, sourceSize.x), side(span.y, sourceSize.y));
}

std::string paletteObjectPath(const std::string& root, const std::string& entry)
{
    const std::string name = Kestovar::StringHelper::removePath(entry);
    if (name.empty() || name == "." || name == ".." || name.find('\\') != std::string::npos)
    {
        return std::string();
    }
    // Joined as they are, so `root` must bring its own trailing separator.
    return root + name;
}

// The initialisers of mX and mRowBottom read mLeft and mRowTop, so those must stay declared first.
// The row starts with no height, its bottom equal to its top.
PaletteRows::PaletteRows(const Vector2& cameraPos, const Vector2& cameraSize)
    : mLeft(cameraPos.x - cameraSize.x * 0.5f), mRightLimit(cameraPos.x + cameraSize.x * 0.5f - 4.0f), mX(mLeft + 4.0f),
      mRowTop(cameraPos.y + cameraSize.y * 0.5f - 4.0f), mRowBottom(mRowTop)
{
}

Vector2 PaletteRows::place(const Vector2& min, const Vector2& max)
{
    const float width = max.x - min.x;
    const float height = max.y - min.y;
    if (mX + width > mRightLimit)
    {
        mX = mLeft + 4.0f;
        mRowBottom -= 4.0f;
        mRowTop = mRowBottom;
    }
    // Only previews placed from now on use the lowered bottom; earlier ones in the row keep
    // theirs.
    if (height + 4.0f > mRowTop - mRowBottom)
    {
        mRowBottom = mRowTop - height - 4.0f;
    }
    // Subtracting `min` allows for a box that does not start at the object's origin: with the
    // cursor at -46 and min.x at -10, the object goes to -36.
    const Vector2 position(mX - min.x, mRowBottom - min.y);
    mX += width + 4.0f;
    return position;
}

} // namespace GameKit
