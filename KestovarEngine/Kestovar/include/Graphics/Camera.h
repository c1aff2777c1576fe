#pragma once

#include "Utilities/Vector2.h"

#include <cstdint>
#include <vector>

namespace Kestovar
{

// A 2-D view into world space: the world point at the centre of the screen
// and the world extent that fills it. Moves, zooms and shakes run as
// animations that all advance together on every update; while any of them
// runs the camera is busy and refuses direct changes.
class Camera
{
public:
    enum CameraMovement : int32_t
    {
        CAMERA_MOVE_EASED = 0,  // position, eased in and out
        CAMERA_MOVE_LINEAR = 1, // position, constant speed
        CAMERA_ZOOM_EASED = 2,  // size, eased in and out
        CAMERA_SHAKE = 3,       // vertical shake; start = (amplitude, oscillations)
    };

    Camera();
    Camera(Vector2 position, Vector2 size);

    // Applied only while the camera is idle; false (and no change) while any
    // animation, a shake included, is queued.
    bool setPosition(Vector2 position);
    bool setSize(Vector2 size);
    bool changePosition(Vector2 offset);

    void animate(CameraMovement kind, Vector2 start, Vector2 end, float duration);
    void animate(CameraMovement kind, Vector2 start, Vector2 end, float duration, float startElapsed);

    void dollyToPosition(Vector2 target, float duration);
    void linearDollyToPosition(Vector2 target, float duration);
    // Eases the size to `width` wide at the screen's aspect ratio.
    void zoomToWidth(float width, float duration);
    void shake(float amplitude, float count, float duration);
    // The second half of a shake twice as long: starts at its midpoint.
    void halfShake(float amplitude, float count, float duration);

    // false: every running animation goes on four times faster until the
    // camera is next idle. true: every animation jumps to its end at once.
    void endAnimations(bool immediately);
    // Stops every animation where it is.
    void clearAnimations();
    // Whether a move or zoom runs; shakes alone do not count.
    bool isAnimating() const;
    bool isIdle() const { return mIdle; }

    Vector2 worldSizeToScreenSize(const Vector2& size) const;

    void update(float elapsedSeconds);

    // World projection (y up) centred on the camera; restoreViewport goes back
    // to the screen projection (points, origin top left, y down).
    void updateViewport() const;
    static void restoreViewport();

    const Vector2& getPosition() const { return mPosition; }
    const Vector2& getSize() const { return mSize; }
    float getSpeedFactor() const { return mSpeedFactor; }
    size_t getAnimationCount() const { return mAnimations.size(); }

private:
    struct Movement
    {
        CameraMovement kind;
        Vector2 start;
        Vector2 end;
        float duration;
        float elapsed;
    };

    // The shake's height at fraction t of its run.
    static float shakeOffset(const Movement& shake, float t);

    Vector2 mPosition;
    Vector2 mSize;
    std::vector<Movement> mAnimations;
    bool mIdle = true;
    float mSpeedFactor = 1.0f;
    Vector2 mShakeOrigin;
};

} // namespace Kestovar
