/*
 * Moves a 2D orthographic view by letting a list of timed runs rewrite its centre and size. The
 * dolly, zoom and shake calls end in animate, which appends a run and clears mIdle; update
 * advances all runs side by side, drops finished ones and sets mIdle again once the list is empty.
 * While mIdle is false the direct setters refuse to act. updateViewport loads the result into the
 * GL projection, and restoreViewport returns to plain screen coordinates.
 */
#include "Graphics/Camera.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/SpriteBatch.h"
#include "Math/MathConstants.h"

#include <GLES/gl.h>

#include <cmath>

namespace Kestovar
{

namespace
{

constexpr float HurrySpeed = 4.0f;

// 0 at t = 0, 1 at t = 1, slow at both ends.
float easeInOut(float t)
{
    return static_cast<float>(0.5 - 0.5 * std::cos(static_cast<double>(kPi * t)));
}

} // namespace

Camera::Camera() = default;

Camera::Camera(Vector2 position, Vector2 size) : mPosition(position), mSize(size) {}

// Returns false and changes nothing while a run is listed, even a mere shake; callers that must
// place the view call clearAnimations first.
bool Camera::setPosition(Vector2 position)
{
    if (!mIdle)
    {
        return false;
    }
    mPosition = position;
    return true;
}

bool Camera::setSize(Vector2 size)
{
    if (!mIdle)
    {
        return false;
    }
    mSize = size;
    return true;
}

bool Camera::changePosition(Vector2 offset)
{
    if (!mIdle)
    {
        return false;
    }
    mPosition += offset;
    return true;
}

void Camera::animate(CameraMovement kind, Vector2 start, Vector2 end, float duration)
{
    animate(kind, start, end, duration, 0.0f);
}

void Camera::animate(CameraMovement kind, Vector2 start, Vector2 end, float duration, float startElapsed)
{
    mAnimations.push_back(Movement{kind, start, end, duration, startElapsed});
    mIdle = false;
}

void Camera::dollyToPosition(Vector2 target, float duration)
{
    animate(CAMERA_MOVE_EASED, mPosition, target, duration);
}

void Camera::linearDollyToPosition(Vector2 target, float duration)
{
    animate(CAMERA_MOVE_LINEAR, mPosition, target, duration);
}

// The height follows from the screen's aspect: on a 320 x 480 screen a width of 160 gives a height
// of 240.
void Camera::zoomToWidth(float width, float duration)
{
    const Vector2& screen = ScreenCoord::sScreenSize;
    const float aspect = screen.x / screen.y;
    animate(CAMERA_ZOOM_EASED, mSize, Vector2(width, width * (1.0f / aspect)), duration);
}

void Camera::shake(float amplitude, float count, float duration)
{
    mShakeOrigin = mPosition;
    animate(CAMERA_SHAKE, Vector2(amplitude, count), Vector2(0.0f, 0.0f), duration);
}

void Camera::halfShake(float amplitude, float count, float duration)
{
    mShakeOrigin = mPosition;
    // For a duration of 0.5 this is a 1 second run entered at 0.5, so t goes from 0.5 to 1 and
    // only the second half of the wave plays.
    animate(CAMERA_SHAKE, Vector2(amplitude, count), Vector2(0.0f, 0.0f), 2.0f * duration, 0.5f);
}

// The gentle form only makes the runs pass faster, until update empties the list and resets the
// factor. The immediate form applies end values in list order, so the last run that touches
// position or size decides it.
void Camera::endAnimations(bool immediately)
{
    if (!immediately)
    {
        mSpeedFactor = HurrySpeed;
        return;
    }
    for (const Movement& m : mAnimations)
    {
        switch (m.kind)
        {
            case CAMERA_MOVE_EASED:
            case CAMERA_MOVE_LINEAR: mPosition = m.end; break;
            case CAMERA_ZOOM_EASED: mSize = m.end; break;
            case CAMERA_SHAKE: mPosition = mShakeOrigin; break;
        }
    }
    clearAnimations();
}

void Camera::clearAnimations()
{
    mAnimations.clear();
    mIdle = true;
    mSpeedFactor = 1.0f;
}

// Shakes do not count, so CameraController can take its next step during one although the setters
// still refuse.
bool Camera::isAnimating() const
{
    if (mIdle)
    {
        return false;
    }
    for (const Movement& m : mAnimations)
    {
        if (m.kind != CAMERA_SHAKE)
        {
            return true;
        }
    }
    return false;
}

Vector2 Camera::worldSizeToScreenSize(const Vector2& size) const
{
    return size / mSize * ScreenCoord::sScreenSize;
}

// The count is cut to a whole number so that the wave is zero at both ends. With n = 4, t = 0
// gives sin(2 pi) + cos(2.5 pi) = 0 and t = 1 gives sin(10 pi) + cos(12.5 pi) = 0.
float Camera::shakeOffset(const Movement& shake, float t)
{
    const float amplitude = shake.start.x;
    const float n = std::trunc(shake.start.y);
    const float phase = 2.0f * t + 0.5f;
    return amplitude * static_cast<float>(std::sin(static_cast<double>(n * kPi * phase)) +
                                          std::cos(static_cast<double>((n + 1.0f) * kPi * phase)));
}

void Camera::update(float elapsedSeconds)
{
    if (mIdle)
    {
        return;
    }
    Vector2 positionOffset;
    const Vector2 sizeOffset;

    if (mAnimations.empty())
    {
        mSpeedFactor = 1.0f;
        mIdle = true;
    }
    else
    {
        for (size_t i = 0; i < mAnimations.size();)
        {
            Movement& m = mAnimations[i];
            m.elapsed += elapsedSeconds * mSpeedFactor;
            // A run that has reached its end lands exactly on its end value;
            // a run without duration ends on its first update.
            const bool over = !(m.duration > 0.0f) || m.duration < m.elapsed;
            // When elapsed equals duration, t is 1 but the run is not over: with duration 1 and
            // steps of 0.25 it reaches its end on the fourth update and is removed on the fifth.
            const float t = m.duration > 0.0f ? std::fmin(m.elapsed / m.duration, 1.0f) : 1.0f;
            switch (m.kind)
            {
                case CAMERA_MOVE_EASED:
                    mPosition = t >= 1.0f ? m.end : m.start + (m.end - m.start) * easeInOut(t);
                    break;
                case CAMERA_MOVE_LINEAR: mPosition = t >= 1.0f ? m.end : m.start + (m.end - m.start) * t; break;
                case CAMERA_ZOOM_EASED: mSize = t >= 1.0f ? m.end : m.start + (m.end - m.start) * easeInOut(t); break;
                case CAMERA_SHAKE:
                    if (m.duration > 0.0f)
                    {
                        const float previous = std::fmin((m.elapsed - elapsedSeconds) / m.duration, 1.0f);
                        // Only the change since the previous frame is kept, and it is added after
                        // the loop, so the shake rides on top of a move run that sets mPosition
                        // outright.
                        positionOffset = Vector2(0.0f, shakeOffset(m, t) - shakeOffset(m, previous));
                    }
                    break;
            }
            if (over)
            {
                // The next run slides into slot i, so i stays put; m must not be used after this.
                mAnimations.erase(mAnimations.begin() + static_cast<std::ptrdiff_t>(i));
            }
            else
            {
                ++i;
            }
        }
        if (mAnimations.empty())
        {
            mSpeedFactor = 1.0f;
            mIdle = true;
        }
    }
    mPosition += positionOffset;
    mSize += sizeOffset;
}

void Camera::updateViewport() const
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(mPosition.x - mSize.x / 2.0f, mPosition.x + mSize.x / 2.0f, mPosition.y - mSize.y / 2.0f,
             mPosition.y + mSize.y / 2.0f, 0.05f, 5.0f);
    glMatrixMode(GL_MODELVIEW);
}

void Camera::restoreViewport()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom is the screen height and top is 0, so y grows downwards here, opposite to
    // updateViewport.
    glOrthof(0.0f, ScreenCoord::sScreenSize.x, ScreenCoord::sScreenSize.y, 0.0f, SpriteBatch::kProjectionNear,
             SpriteBatch::kProjectionFar);
    glMatrixMode(GL_MODELVIEW);
}

} // namespace Kestovar
