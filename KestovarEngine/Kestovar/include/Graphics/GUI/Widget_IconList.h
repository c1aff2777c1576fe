#pragma once

#include "Containers/SharedPtr.h"
#include "Graphics/GUI/Widget.h"
#include "Graphics/Textures/Texture.h"
#include "Utilities/Rect.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kestovar
{

// A grid of icons in a vertically scrolling list with a background and a
// scroll bar. A finger that goes down on an icon and is lifted without
// moving chooses it: the next update reports valBool true and valInt1 the
// icon's id, and the icon is drawn highlighted from then on.
class Widget_IconList : public Widget
{
public:
    struct Icon
    {
        Icon() = default;
        Icon(const std::string& name, int iconId) : textureName(name), id(iconId) {}

        SharedPtr<Texture> texture;
        // Loaded by this name when the icon is first drawn, if no texture.
        std::string textureName;
        int32_t id = 0;
    };

    Widget_IconList(int id, Vector2 position, Vector2 size);
    void _updateFromLayout(WidgetLayoutReader& layout, Widget* parent) override;
    Widget_IconList& operator=(const Widget_IconList& other) = default;
    ~Widget_IconList() override;

    void addIcon(SharedPtr<Texture> texture, int id);
    void addIcon(const std::string& textureName, int id);
    void setIconListSizes(Vector2 iconSize, int iconsPerRow, int listHeight, int edgePadding, int iconPadding);
    void setBGTexture(SharedPtr<Texture> texture);
    void setScrollBarTexture(SharedPtr<Texture> texture);
    void setIconHilightTexture(SharedPtr<Texture> texture);
    // The icon at a position relative to the centre (widget frame), or -1.
    int _iconFromPos(Vector2 local) const;
    void _updateFinger();
    void _updateMinOffset();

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

    std::vector<Icon> mIcons;
    int32_t mIconsPerRow = 0;
    int32_t mEdgePadding = 0;
    int32_t mIconPadding = 0;
    Vector2 mIconSize;
    float mVelocity = 0.0f;
    float mFriction = 0.9f;
    float mOffset = 0.0f;
    float mMovement = 0.0f;
    float mMinOffset = 0.0f;
    int32_t mSelected = -1;
    int32_t mLastSelected = -1;
    bool mFire = false;
    SharedPtr<Texture> mBGTexture;
    SharedPtr<Texture> mScrollBarTexture;
    SharedPtr<Texture> mHilightTexture;
    Rect mBGTexRect;
    Rect mScrollBarTexRect;
    Rect mHilightTexRect;
    FingerInfo* mFinger = nullptr;

private:
    float _orientationAngle() const;
};

} // namespace Kestovar
