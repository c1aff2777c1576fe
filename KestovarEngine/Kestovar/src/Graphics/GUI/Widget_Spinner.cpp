/*
 * Two touch controls that keep moving after release: a round spinner turned about its centre, and
 * a wheel that slides a texture along one axis. Both follow one finger at a time, adding its
 * movement to a running total. While a finger is held, update derives a velocity and reports it
 * with the total; after release it damps the velocity and coasts without reporting. Drawing turns
 * the total into a rotation for the spinner and a texture shift for the wheel.
 */
#include "Graphics/GUI/Widget_Spinner.h"

#include "Graphics/CircleHelper.h"
#include "Graphics/GUI/FingerInfo.h"
#include "Graphics/GUI/WidgetTextureRect.h"
#include "Graphics/SpriteBatch.h"
#include "Math/MathConstants.h"
#include "SceneGraph/Node.h"

#include "AxisDragFinger.h"

#include <algorithm>
#include <cmath>

namespace Kestovar
{

Widget_Spinner::Widget_Spinner(int id, Vector2 position, Vector2 size)
    : Widget(id, WT_SPINNER, position, size, WO_Portrait, 1)
{
}

Widget_Spinner::~Widget_Spinner() = default;

void Widget_Spinner::setTexture(SharedPtr<Texture> texture)
{
    mTexture = texture;
    if (isWidgetTextureValid(mTexture))
    {
        // Refreshed only for a valid texture; draw makes the same check, so an old rectangle is
        // not used with an unusable texture.
        mTexRect = widgetTextureOwnRect(mTexture);
    }
}

bool Widget_Spinner::_take(FingerInfo* finger)
{
    // The touch area is a circle, not the widget's box: at width 100 a finger 50 from the centre
    // is taken and one at 51 is refused. A second finger is refused while one is held.
    if (mFinger != nullptr || (finger->curPos - getWorldPosition()).length() > getSize().x / 2.0f)
    {
        return false;
    }
    mFinger = finger;
    return true;
}

void Widget_Spinner::_release(FingerInfo* finger)
{
    // Ignores fingers other than the held one, so lifting a second finger does not end the drag.
    if (finger == mFinger)
    {
        mFinger = nullptr;
    }
}

void Widget_Spinner::_updateFinger()
{
    if (mFinger == nullptr)
    {
        return;
    }
    const Vector2 centre = getWorldPosition();
    Vector2 u = mFinger->curPos - centre;
    Vector2 v = mFinger->lastPos - centre;
    // Only the direction from the centre counts, so the distance of the finger does not change the
    // turn.
    u.normalise();
    v.normalise();
    // Rounding can push the dot product of unit vectors just above 1, where acos gives NaN. The
    // lower limit of 0 caps one event's turn at 90 degrees.
    const float d = std::clamp(u.dot(v), 0.0f, 1.0f);
    const float turn = std::acos(d);
    // The dot product with the perpendicular tells the turning direction, which acos loses. Going
    // from (1, 0) to (0, 1) gives -1 here, hence a turn of +90 degrees.
    const float sign = v.dot(Vector2(-u.y, u.x)) >= 0.0f ? -1.0f : 1.0f;
    mLastDelta = turn * sign * 57.2957763671875f;
    mTotalAngle += mLastDelta;
}

bool Widget_Spinner::update(float elapsedSeconds, WidgetActionRet& result)
{
    if (mFinger != nullptr)
    {
        // In degrees per second; a zero frame time gives zero rather than a division.
        mVelocity = elapsedSeconds > 0.0f ? mLastDelta / elapsedSeconds : 0.0f;
        result.valFloat1 = mTotalAngle;
        result.valFloat2 = mVelocity;
        return true;
    }
    // Damping is applied once per update, then the remaining speed moves the angle. Returning
    // false means the caller gets no values while coasting.
    mVelocity *= mDamping;
    mTotalAngle += elapsedSeconds * mVelocity;
    return false;
}

bool Widget_Spinner::acceptNewFingerDown(int touchId, FingerInfo* finger)
{
    (void)touchId;
    return _take(finger);
}

bool Widget_Spinner::acceptNewFingerEntered(int touchId, FingerInfo* finger)
{
    (void)touchId;
    return _take(finger);
}

bool Widget_Spinner::releaseFingerMoved(int touchId, FingerInfo* finger)
{
    (void)touchId;
    if (finger == mFinger)
    {
        _updateFinger();
    }
    return false;
}

bool Widget_Spinner::releaseFingerStayed(int touchId, FingerInfo* finger)
{
    return releaseFingerMoved(touchId, finger);
}

void Widget_Spinner::releaseFingerUp(int touchId, FingerInfo* finger)
{
    (void)touchId;
    _release(finger);
}

bool Widget_Spinner::releaseFingerLeft(int touchId, FingerInfo* finger)
{
    (void)touchId;
    if (finger == mFinger)
    {
        // The last movement must be added before the release, because _updateFinger does nothing
        // without a held finger.
        _updateFinger();
    }
    _release(finger);
    return true;
}

void Widget_Spinner::notifyFingerLost(int touchId, FingerInfo* finger)
{
    (void)touchId;
    _release(finger);
}

void Widget_Spinner::draw(SpriteBatch* batch)
{
    if (!isWidgetTextureValid(mTexture))
    {
        return;
    }
    const Vector2 centre = getWorldPosition() + mDrawOffset;
    // The total is kept in degrees and converted here, on top of the widget's own angle.
    batch->drawQuad(getLayer(), mTexture, centre, _getAngle() + mTotalAngle * kPi / 180.0f, getSize(), mTexRect,
                    Color::White, VertexColorBlendMultiply);
    if (mFinger != nullptr)
    {
        CircleHelper::drawFilledCircleSegment(centre, 0.0f, 0.48f * getSize().x, 360.0f, true, mCircleColor);
    }
    Widget::draw(batch);
}

Widget_SlideWheel::Widget_SlideWheel(int id, Vector2 position, Vector2 size)
    : Widget(id, WT_SLIDEWHEEL, position, size, WO_Portrait, 1)
{
}

Widget_SlideWheel::~Widget_SlideWheel() = default;

// The sums shrink the picture and the half differences shift its centre. Paddings of left 10,
// right 4, top 6, bottom 2 give a total of (14, 8) and a shift of (3, 2).
void Widget_SlideWheel::setPadding(float left, float right, float top, float bottom)
{
    mPaddingTotal = Vector2(left + right, top + bottom);
    mPaddingCentre = Vector2((left - right) / 2.0f, (top - bottom) / 2.0f);
}

void Widget_SlideWheel::_updateFinger()
{
    AxisDragFinger::follow(*this);
}

bool Widget_SlideWheel::update(float elapsedSeconds, WidgetActionRet& result)
{
    if (mFinger != nullptr)
    {
        if (elapsedSeconds > 0.0f)
        {
            // Moves 80 percent of the way to the newest speed, which smooths uneven finger events:
            // from 0 toward 100 it goes to 80, then 96.
            mVelocity += (mFingerDelta / elapsedSeconds - mVelocity) * 0.8f;
        }
        result.valFloat1 = mOffset;
        result.valFloat2 = mVelocity;
        return true;
    }
    mVelocity *= mDamping;
    mOffset += mVelocity * elapsedSeconds;
    return false;
}

bool Widget_SlideWheel::acceptNewFingerDown(int /*touchId*/, FingerInfo* finger)
{
    return AxisDragFinger::acceptDown(*this, finger);
}

bool Widget_SlideWheel::acceptNewFingerEntered(int /*touchId*/, FingerInfo* finger)
{
    return AxisDragFinger::acceptEntered(*this, finger);
}

bool Widget_SlideWheel::releaseFingerMoved(int /*touchId*/, FingerInfo* finger)
{
    return AxisDragFinger::moved(*this, finger);
}

bool Widget_SlideWheel::releaseFingerStayed(int touchId, FingerInfo* finger)
{
    return releaseFingerMoved(touchId, finger);
}

void Widget_SlideWheel::releaseFingerUp(int /*touchId*/, FingerInfo* finger)
{
    AxisDragFinger::release(*this, finger);
}

bool Widget_SlideWheel::releaseFingerLeft(int /*touchId*/, FingerInfo* finger)
{
    return AxisDragFinger::left(*this, finger);
}

void Widget_SlideWheel::notifyFingerLost(int touchId, FingerInfo* finger)
{
    releaseFingerUp(touchId, finger);
}

void Widget_SlideWheel::draw(SpriteBatch* batch)
{
    if (!isWidgetTextureValid(mTexture))
    {
        return;
    }
    const float a = _getAngle();
    const Vector2 box = getSize();
    const Vector2 centre = getWorldPosition() + mPaddingCentre;
    const int layer = getLayer();
    // The flat form is a single quad; dragging moves the texture coordinates, not the quad.
    if (!mWarp)
    {
        batch->drawQuad(layer, mTexture, centre, a, box - mPaddingTotal,
                        Rect(0.0f, mOffset * mUVPerUnit, mUVScale.x, mUVScale.y), Color::White,
                        VertexColorBlendMultiply);
        Widget::draw(batch);
        return;
    }
    constexpr int strips = 16;
    const float height = box.y - mPaddingCentre.y;
    const float width = box.x - mPaddingTotal.x;
    // Strip borders follow a sine from 0 to the full height, so strips are thin at the ends and
    // thick in the middle. At height 100 the first is about 1 high and the eighth about 10, like a
    // cylinder seen from the front.
    auto edge = [height](int k) {
        return height * (std::sin(static_cast<float>(k) * kPi / strips - kPi / 2.0f) / 2.0f + 0.5f);
    };
    for (int k = 1; k <= strips; ++k)
    {
        const float e0 = edge(k - 1);
        const float e1 = edge(k);
        const Vector2 local(0.0f, box.y / 2.0f - (e0 + e1) / 2.0f);
        // Strips take equal slices of the texture although their heights differ; that mismatch
        // makes the curved look.
        const Rect rect(0.0f, -mUVScale.y * static_cast<float>(k - 1) / strips - mOffset * mUVPerUnit, 1.0f,
                        mUVScale.y / strips);
        // The strip's offset is turned by the widget's angle as well, or a rotated wheel would
        // fall apart into separate bands.
        batch->drawQuad(layer, mTexture, centre + Node::rotate(local, a), a, Vector2(width, e1 - e0), rect,
                        Color::White, VertexColorBlendMultiply);
    }
    Widget::draw(batch);
}

} // namespace Kestovar
