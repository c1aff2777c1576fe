/*
 * Translates SDL mouse, touch, keyboard and controller events into touch, tilt and back key
 * events, one SDL event at a time. map() is the way in: it turns positions into points, updates
 * what is held down and returns the events that follow, which may be none. The mouse, its mirrored
 * partner and real touches draw their finger ids from one shared set, so two fingers that are down
 * cannot have the same id. Arrows and stick are kept as separate state and combined into one
 * gravity vector, reported only when it changes. Because this state lives from call to call,
 * events must arrive in the order they happened.
 */
#include "InputMapper.h"

#include <algorithm>
#include <cmath>

namespace Kestovar::Desktop
{

namespace
{

constexpr float kMaxSideways = 1.04719755f; // 60 degrees, a full stick
constexpr float kArrowSideways = 0.5f;      // 30 degrees
constexpr float kMaxPitch = 0.5f;           // g along the screen's normal
constexpr int kStickDeadZone = 8000;

// The dead zone makes a resting stick read exactly 0, so small jitter does not change the tilt.
// Values past it are not rescaled: 8000 gives about 0.24 at once. The clamp is for -32768, which
// would otherwise come out just below -1.
float stickValue(Sint16 value)
{
    if (value > -kStickDeadZone && value < kStickDeadZone)
        return 0.0f;
    return std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
}

bool isMirrorKey(SDL_Keycode key)
{
    return key == SDLK_LCTRL || key == SDLK_RCTRL;
}

} // namespace

// The window is taken to be as large as the view, one pixel to a point, until setWindowSize() is
// told otherwise.
InputMapper::InputMapper(float viewWidth, float viewHeight)
    : mViewWidth(viewWidth), mViewHeight(viewHeight), mWindowWidth(static_cast<int>(viewWidth)),
      mWindowHeight(static_cast<int>(viewHeight))
{
}

void InputMapper::setWindowSize(int width, int height)
{
    // map() divides by both sizes on each event, so a zero or negative size is ignored and the
    // last usable one stays.
    if (width > 0 && height > 0)
    {
        mWindowWidth = width;
        mWindowHeight = height;
    }
}

Tilt InputMapper::tiltFor(float sideways, float pitch)
{
    // Both inputs run from -1 to 1. A sideways value of 0.5 with no pitch is 30 degrees and gives
    // about (0.5, -0.866, 0).
    const float angle = std::clamp(sideways, -1.0f, 1.0f) * kMaxSideways;
    Tilt tilt;
    tilt.z = std::clamp(pitch, -1.0f, 1.0f) * kMaxPitch;
    // What is left for x and y once z is taken, so the vector keeps length 1. Full pitch makes z
    // 0.5 and leaves about 0.866.
    const float level = std::sqrt(1.0f - tilt.z * tilt.z);
    tilt.x = std::sin(angle) * level;
    tilt.y = -std::cos(angle) * level;
    if (sideways == 0.0f)
        tilt.x = 0.0f; // exactly at rest, not -0
    return tilt;
}

// Counts up past the ids in use: with 1 and 3 taken it returns 2. It starts at 1 because 0 means
// "no finger" in mMouseFinger and mMirrorFinger.
int InputMapper::takeFingerId()
{
    int id = 1;
    while (mFingersInUse.count(id))
        ++id;
    mFingersInUse.insert(id);
    return id;
}

void InputMapper::releaseFingerId(int id)
{
    mFingersInUse.erase(id);
}

InputEvent InputMapper::touch(InputEvent::Kind kind, int finger, float x, float y) const
{
    InputEvent event;
    event.kind = kind;
    event.finger = finger;
    event.x = x;
    event.y = y;
    return event;
}

// Does nothing while the button is up or the mirrored finger is already down, so the repeated key
// events of a held Ctrl add no further fingers. In a 320 x 480 view a mouse at (100, 50) puts the
// finger at (220, 430).
void InputMapper::mirrorDown(std::vector<InputEvent>& out)
{
    if (mMirrorFinger != 0 || mMouseFinger == 0)
        return;
    mMirrorFinger = takeFingerId();
    out.push_back(touch(InputEvent::Down, mMirrorFinger, mViewWidth - mMouseX, mViewHeight - mMouseY));
}

// Runs both when Ctrl is released and when the mouse button is; whichever comes second finds no
// mirrored finger and does nothing.
void InputMapper::mirrorUp(std::vector<InputEvent>& out)
{
    if (mMirrorFinger == 0)
        return;
    out.push_back(touch(InputEvent::Up, mMirrorFinger, mViewWidth - mMouseX, mViewHeight - mMouseY));
    releaseFingerId(mMirrorFinger);
    mMirrorFinger = 0;
}

// Opposite arrows cancel out, and arrows and stick add up to at most full tilt: the right arrow
// (0.5) with the stick at 0.8 is cut from 1.3 to 1, which is 60 degrees.
void InputMapper::updateTilt(std::vector<InputEvent>& out)
{
    const float arrows = (mRight ? kArrowSideways : 0.0f) - (mLeft ? kArrowSideways : 0.0f);
    const float pitch = (mDown ? 1.0f : 0.0f) - (mUp ? 1.0f : 0.0f);
    const Tilt tilt = tiltFor(std::clamp(arrows + mStickX, -1.0f, 1.0f), std::clamp(pitch + mStickY, -1.0f, 1.0f));
    // Key repeats and stick movement inside the dead zone end here without an event.
    if (tilt == mTilt)
        return;
    mTilt = tilt;
    InputEvent event;
    event.kind = InputEvent::Tilt;
    event.x = tilt.x;
    event.y = tilt.y;
    event.z = tilt.z;
    out.push_back(event);
}

std::vector<InputEvent> InputMapper::map(const SDL_Event& event)
{
    std::vector<InputEvent> out;
    // Mouse positions are in window pixels: a 640 pixel wide window showing 320 points gives a
    // factor of 0.5.
    const float toPointsX = mViewWidth / static_cast<float>(mWindowWidth);
    const float toPointsY = mViewHeight / static_cast<float>(mWindowHeight);
    switch (event.type)
    {
        case SDL_MOUSEBUTTONDOWN:
            // SDL also reports touches as a made-up mouse, marked SDL_TOUCH_MOUSEID. Those are
            // skipped here and below, since the finger events already carry the same touch.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || mMouseFinger)
                break;
            mMouseX = event.button.x * toPointsX;
            mMouseY = event.button.y * toPointsY;
            mMouseFinger = takeFingerId();
            out.push_back(touch(InputEvent::Down, mMouseFinger, mMouseX, mMouseY));
            if (mMirrorKeyHeld)
                mirrorDown(out);
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || mMouseFinger == 0)
                break;
            mMouseX = event.motion.x * toPointsX;
            mMouseY = event.motion.y * toPointsY;
            out.push_back(touch(InputEvent::Move, mMouseFinger, mMouseX, mMouseY));
            if (mMirrorFinger)
                out.push_back(touch(InputEvent::Move, mMirrorFinger, mViewWidth - mMouseX, mViewHeight - mMouseY));
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || mMouseFinger == 0)
                break;
            // The stored position is updated before the lifts, because mirrorUp() works out its
            // own point from it.
            mMouseX = event.button.x * toPointsX;
            mMouseY = event.button.y * toPointsY;
            out.push_back(touch(InputEvent::Up, mMouseFinger, mMouseX, mMouseY));
            mirrorUp(out);
            releaseFingerId(mMouseFinger);
            mMouseFinger = 0;
            break;
        case SDL_FINGERDOWN: {
            // A repeated down for a tracked finger is dropped; giving it a new id would leave the
            // old one in use for good.
            if (mTouchFingers.count(event.tfinger.fingerId))
                break;
            const int id = takeFingerId();
            mTouchFingers[event.tfinger.fingerId] = id;
            // SDL gives touch positions as fractions of the window from 0 to 1, so they are
            // multiplied by the view's size and need no pixel factor.
            out.push_back(touch(InputEvent::Down, id, event.tfinger.x * mViewWidth, event.tfinger.y * mViewHeight));
            break;
        }
        case SDL_FINGERMOTION: {
            auto found = mTouchFingers.find(event.tfinger.fingerId);
            if (found != mTouchFingers.end())
                out.push_back(touch(InputEvent::Move, found->second, event.tfinger.x * mViewWidth,
                                    event.tfinger.y * mViewHeight));
            break;
        }
        case SDL_FINGERUP: {
            auto found = mTouchFingers.find(event.tfinger.fingerId);
            if (found == mTouchFingers.end())
                break;
            out.push_back(
                touch(InputEvent::Up, found->second, event.tfinger.x * mViewWidth, event.tfinger.y * mViewHeight));
            // The id is read through the iterator, so it is released before the entry is erased.
            releaseFingerId(found->second);
            mTouchFingers.erase(found);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = event.type == SDL_KEYDOWN;
            const SDL_Keycode key = event.key.keysym.sym;
            if (isMirrorKey(key))
            {
                // Kept even while the button is up, so that a later press can put down both
                // fingers at once.
                mMirrorKeyHeld = down;
                if (down)
                    mirrorDown(out);
                else
                    mirrorUp(out);
            }
            else if (key == SDLK_LEFT || key == SDLK_RIGHT || key == SDLK_UP || key == SDLK_DOWN)
            {
                (key == SDLK_LEFT ? mLeft : key == SDLK_RIGHT ? mRight : key == SDLK_UP ? mUp : mDown) = down;
                updateTilt(out);
            }
            else if (down && event.key.repeat == 0 && (key == SDLK_ESCAPE || key == SDLK_AC_BACK))
            {
                // Only the first key-down counts, so holding Escape goes back once.
                InputEvent back;
                back.kind = InputEvent::BackKey;
                out.push_back(back);
            }
            break;
        }
        case SDL_CONTROLLERAXISMOTION:
            // SDL's vertical axis grows downwards, which matches the positive pitch of the down
            // arrow.
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                mStickX = stickValue(event.caxis.value);
            else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                mStickY = stickValue(event.caxis.value);
            else
                break;
            updateTilt(out);
            break;
        default: break;
    }
    return out;
}

} // namespace Kestovar::Desktop
