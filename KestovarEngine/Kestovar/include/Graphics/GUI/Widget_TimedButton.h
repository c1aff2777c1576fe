#pragma once

#include "Containers/SharedPtr.h"
#include "Graphics/GUI/Widget.h"
#include "Graphics/Textures/Texture.h"
#include "Utilities/Color.h"
#include "Utilities/Rect.h"

#include <cstdint>

namespace Kestovar
{

// A round button with a countdown. Only an active button (setEnabled) reacts:
// a tap starts or stops the timer; while it runs, every update reports the
// time left (valInt1 1 while running, valFloat1 seconds left, valFloat2 the
// share of mMaxTime left, valBool true on the update after a tap). When the
// time runs out the button turns inactive.
class Widget_TimedButton : public Widget
{
public:
    Widget_TimedButton(int id, Vector2 position, Vector2 size);
    void _updateFromLayout(WidgetLayoutReader& layout, Widget* parent) override;
    Widget_TimedButton& operator=(const Widget_TimedButton& other) = default;
    ~Widget_TimedButton() override;

    void setActiveTexture(SharedPtr<Texture> texture);
    void setInactiveTexture(SharedPtr<Texture> texture);
    // Share of the full time left, within 0-1 (0 without a full time).
    float getRemainingFraction() const;

    void draw(SpriteBatch* batch) override;
    void setEnabled(bool enabled) override;
    void reset() override { mTapped = false; }
    bool update(float elapsedSeconds, WidgetActionRet& result) override;
    bool acceptNewFingerDown(int touchId, FingerInfo* finger) override;

    SharedPtr<Texture> mActiveTexture;
    SharedPtr<Texture> mInactiveTexture;
    Rect mActiveTexRect;
    Rect mInactiveTexRect;
    bool mActive = false;
    bool mRunning = false;
    float mTimeRemaining = 0.0f;
    float mMaxTime = 0.0f;
    Color mElapsedColor{0, 0, 0, 153};
    Color mRingColor{127, 114, 38, 127};
    int32_t mBlinkCounter = 0;
    bool mTapped = false;
};

} // namespace Kestovar
