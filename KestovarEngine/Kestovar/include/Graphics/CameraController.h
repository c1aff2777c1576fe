#pragma once

#include "Utilities/Vector2.h"

#include <vector>

namespace Kestovar
{

class Camera;

// Drives one camera through a first-in, first-out queue of moves. Each move
// waits its pause before (counted while the camera is free), moves and zooms
// the camera together over its duration, then waits its pause after.
class CameraController
{
public:
    CameraController();

    // Must come before the first update or queue operation. Remembers the
    // camera's position and size for restoreOrig.
    void initCamera(Camera* camera);

    void queueMovement(Vector2 position, Vector2 size, float duration, float pauseBefore, float pauseAfter,
                       bool linear);
    // Sets the camera directly (refused by a busy camera).
    void setMovement(Vector2 position, Vector2 size);
    // Empties everything and puts the camera back where initCamera found it.
    void restoreOrig();
    void clearQueue();
    void endMovement(bool immediately);
    bool isAnimating() const;

    void update(float elapsedSeconds);

    size_t getQueuedCount() const { return mMoves.size(); }
    Camera* getCamera() const { return mCamera; }

private:
    // Marks a move whose camera work has been started.
    static constexpr float Started = -1.0f;

    struct Move
    {
        Vector2 position;
        Vector2 size; // only x is used: the camera zooms to that width
        float duration;
        float pauseBefore;
        float pauseAfter;
        bool linear;
    };

    Camera* mCamera = nullptr;
    Vector2 mInitialPosition{0.0f, 0.0f};
    Vector2 mInitialSize{1.0f, 1.0f};
    std::vector<Move> mMoves;
    bool mIdle = true;
    float mTimer = 0.0f;
};

} // namespace Kestovar
