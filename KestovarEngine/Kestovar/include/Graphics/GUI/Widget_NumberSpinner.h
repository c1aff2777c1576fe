#pragma once

#include "Containers/SharedPtr.h"
#include "Graphics/GUI/Widget.h"
#include "Graphics/Textures/Texture.h"
#include "Utilities/Color.h"
#include "Utilities/Rect.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kestovar
{

// A vertical wheel of numbered cells (one wheel of a combination lock) that
// scrolls under a finger, coasts, and settles on an entry. Reports the entry
// at the centre (valInt1; -1 for the blank entry) at every update in which
// it changed. Built in code only.
class Widget_NumberSpinner : public Widget
{
public:
    Widget_NumberSpinner(int id, Vector2 position, Vector2 size);
    Widget_NumberSpinner& operator=(const Widget_NumberSpinner& other) = default;
    ~Widget_NumberSpinner() override;

    // The entries: the blank (-1) first when allowed, then min to max. The
    // centre entry stays where it was when it still exists, otherwise it
    // becomes the last entry.
    void setRange(int minValue, int maxValue, bool allowBlank);
    // Fractions of the size.
    void setPadding(float fx, float fy);
    Vector2 _getCellSize() const;
    // The entry at the centre, -1 for the blank or when there are none.
    int getValue() const;
    // The text drawn for an entry value: every decimal digit, no leading
    // zeros, a minus sign for negative values; empty for the blank.
    static std::string entryText(int value);
    void _drawLocalQuad(SpriteBatch* batch, int layer, SharedPtr<Texture> texture, float angle, Vector2 centre,
                        Vector2 size, Rect texRect, Color colour);
    void _updateFinger();

    void draw(SpriteBatch* batch) override;
    void reset() override { mFinger = nullptr; }
    bool update(float elapsedSeconds, WidgetActionRet& result) override;
    bool acceptNewFingerDown(int touchId, FingerInfo* finger) override;
    bool acceptNewFingerEntered(int touchId, FingerInfo* finger) override;
    bool releaseFingerMoved(int touchId, FingerInfo* finger) override;
    bool releaseFingerStayed(int touchId, FingerInfo* finger) override;
    void releaseFingerUp(int touchId, FingerInfo* finger) override;
    bool releaseFingerLeft(int touchId, FingerInfo* finger) override;
    void notifyFingerLost(int touchId, FingerInfo* finger) override;

    SharedPtr<Texture> mFrameTexture;
    SharedPtr<Texture> mCellTexture;
    float mVisibleCells = 6.0f;
    int32_t mMinValue = 1;
    int32_t mMaxValue = 99;
    bool mAllowBlank = true;
    std::vector<int32_t> mItems;
    int32_t mIndex = 0;
    float mDigitHeight = 0.8f;
    float mDigitSpacing = 0.05f;
    float mVelocity = 0.0f;
    float mDamping = 0.95f;
    float mMinSpeed = 20.0f;
    float mOffset = 0.0f;
    float mFingerDelta = 0.0f;
    Vector2 mPadding;
    Vector2 mDigitOffset;
    FingerInfo* mFinger = nullptr;

private:
    int32_t _wrap(int64_t index) const;
};

} // namespace Kestovar
