/*
 * Plays a queue of camera moves one after another, each with a wait before and after it. update
 * looks only at the front move: it waits, starts a dolly and a zoom together, holds still while
 * the camera animates, waits again and drops the move. The camera's own update has to be called
 * separately, and initCamera must precede everything that touches the camera.
 */
#include "Graphics/CameraController.h"

#include "Graphics/Camera.h"
#include "Utilities/Assert.h"

namespace Kestovar
{

CameraController::CameraController() = default;

void CameraController::initCamera(Camera* camera)
{
    KESTOVAR_ASSERT(camera != nullptr, "a camera controller needs a camera");
    mCamera = camera;
    mInitialPosition = camera->getPosition();
    mInitialSize = camera->getSize();
}

void CameraController::queueMovement(Vector2 position, Vector2 size, float duration, float pauseBefore,
                                     float pauseAfter, bool linear)
{
    mMoves.push_back(Move{position, size, duration, pauseBefore, pauseAfter, linear});
    mIdle = false;
}

void CameraController::setMovement(Vector2 position, Vector2 size)
{
    KESTOVAR_ASSERT(mCamera != nullptr, "initCamera comes first");
    mCamera->setPosition(position);
    mCamera->setSize(size);
}

void CameraController::restoreOrig()
{
    KESTOVAR_ASSERT(mCamera != nullptr, "initCamera comes first");
    // The runs have to go first, because the camera refuses setPosition and setSize while one is
    // listed.
    mCamera->clearAnimations();
    mMoves.clear();
    mIdle = true;
    mCamera->setPosition(mInitialPosition);
    mCamera->setSize(mInitialSize);
}

void CameraController::clearQueue()
{
    KESTOVAR_ASSERT(mCamera != nullptr, "initCamera comes first");
    mMoves.clear();
    mCamera->clearAnimations();
    mIdle = true;
}

// Affects only the camera's current runs; the queue stays, so the wait after the move and any
// later moves still follow.
void CameraController::endMovement(bool immediately)
{
    KESTOVAR_ASSERT(mCamera != nullptr, "initCamera comes first");
    mCamera->endAnimations(immediately);
}

bool CameraController::isAnimating() const
{
    return (mCamera != nullptr && mCamera->isAnimating()) || !mIdle;
}

void CameraController::update(float elapsedSeconds)
{
    if (mIdle || mMoves.empty())
    {
        return;
    }
    KESTOVAR_ASSERT(mCamera != nullptr, "initCamera comes first");
    if (mCamera->isAnimating())
    {
        return;
    }
    Move& move = mMoves.front();
    // One timer serves both waits. With a pauseBefore of 0.5 and steps of 0.25, two updates fill
    // the timer and the third starts the move.
    if (mTimer >= move.pauseBefore && move.pauseBefore != Started)
    {
        if (move.linear)
        {
            mCamera->linearDollyToPosition(move.position, move.duration);
        }
        else
        {
            mCamera->dollyToPosition(move.position, move.duration);
        }
        mCamera->zoomToWidth(move.size.x, move.duration);
        mTimer = 0.0f;
        // Marks the move as under way, which keeps it from starting twice and opens the branch for
        // the closing wait.
        move.pauseBefore = Started;
    }
    else if (mTimer >= move.pauseAfter && move.pauseBefore == Started)
    {
        mMoves.erase(mMoves.begin());
        mTimer = 0.0f;
        if (mMoves.empty())
        {
            mIdle = true;
        }
    }
    else
    {
        mTimer += elapsedSeconds;
    }
}

} // namespace Kestovar
