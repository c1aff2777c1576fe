#pragma once

// Turns the desktop's input into the phone's: touches and tilt.
//
// - The mouse is one finger: the left button down, drags, up.
// - Holding Ctrl with the mouse adds a second finger mirrored through the
//   screen's centre, so pinches and two-finger turns can be made with one
//   hand (pressing or releasing Ctrl mid-drag puts it down or lifts it).
// - SDL touch events are as many fingers; each finger gets the smallest
//   free id from 1 up, kept from its down to its lift.
// - The arrow keys tilt the device: left and right turn gravity 30 degrees
//   sideways, up and down pitch it; a game controller's left stick does the
//   same in proportion. At rest the device reads (0, -1, 0).
// - Escape (or the back key of a remote) is the back key.
//
// Positions are in the view's points, top-left origin, whatever the window's
// size in pixels.

#include "InputScript.h"

#include <SDL2/SDL.h>

#include <map>
#include <set>
#include <vector>

namespace Kestovar::Desktop
{

struct Tilt
{
    float x = 0.0f;
    float y = -1.0f;
    float z = 0.0f;

    bool operator==(const Tilt&) const = default;
};

class InputMapper
{
public:
    // The view's size in points.
    InputMapper(float viewWidth, float viewHeight);

    // The window's size in pixels (mouse positions arrive in pixels).
    void setWindowSize(int width, int height);

    // The events one SDL event stands for (their frame left at 0).
    std::vector<InputEvent> map(const SDL_Event& event);

    const Tilt& tilt() const { return mTilt; }
    // Tilt from the held arrows and the stick.
    static Tilt tiltFor(float sideways, float pitch);

private:
    int takeFingerId();
    void releaseFingerId(int id);
    InputEvent touch(InputEvent::Kind kind, int finger, float x, float y) const;
    void mirrorDown(std::vector<InputEvent>& out);
    void mirrorUp(std::vector<InputEvent>& out);
    void updateTilt(std::vector<InputEvent>& out);

    float mViewWidth;
    float mViewHeight;
    int mWindowWidth;
    int mWindowHeight;

    std::set<int> mFingersInUse;
    int mMouseFinger = 0;  // 0: the button is up
    int mMirrorFinger = 0; // 0: no mirrored finger
    float mMouseX = 0.0f;  // points
    float mMouseY = 0.0f;
    bool mMirrorKeyHeld = false;
    std::map<SDL_FingerID, int> mTouchFingers;

    bool mLeft = false;
    bool mRight = false;
    bool mUp = false;
    bool mDown = false;
    float mStickX = 0.0f;
    float mStickY = 0.0f;
    Tilt mTilt;
};

} // namespace Kestovar::Desktop

// The main game's shell names these in its own namespace.
namespace Ondrel
{
using namespace Kestovar::Desktop;
}
