#pragma once

#include "Containers/SharedPtr.h"
#include "Graphics/GUI/Widget.h"
#include "Graphics/Textures/Texture.h"
#include "Utilities/Color.h"
#include "Utilities/Rect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kestovar
{

class Widget_Group;
class Widget_Label;

// A textured button with a pressed look, an optional centred caption and
// attached labels. It fires (valBool true) at the update after a release on
// it, or, in react-on-down mode, at once on the press and again (valBool
// false) on the release. Sliding off a normal button cancels it.
//
// Settings are public: write the caption and call _resizeFont, write the
// textures and call _applyTile.
class Widget_PushButton : public Widget
{
public:
    Widget_PushButton(int id, Vector2 position, Vector2 size);
    void _updateFromLayout(WidgetLayoutReader& layout, Widget* parent) override;
    Widget_PushButton(int id, Vector2 position, Vector2 size, SharedPtr<Texture> normal, bool reactOnDown);
    Widget_PushButton(int id, Vector2 position, Vector2 size, SharedPtr<Texture> normal, bool reactOnDown,
                      std::string text, const std::string& fontName);
    // Copies share the labels and the label group.
    Widget_PushButton(const Widget_PushButton& other) = default;
    Widget_PushButton& operator=(const Widget_PushButton& other) = default;
    ~Widget_PushButton() override;

    void init();
    // Caption scale: the largest scale up to 1 at which it fits inside the
    // size less the edge paddings.
    void _resizeFont();
    void _applyTile();
    void setTile(Vector2 tiles);
    void setTileOffset(Vector2 offset);
    void setTileAnimation(Vector2 perUpdate) { mTileAnimation = perUpdate; }
    void setNormalTexture(SharedPtr<Texture> texture);
    void setHilightTexture(SharedPtr<Texture> texture);
    // The label stays its manager's widget; the button moves, shifts and
    // colours it.
    void addLabel(Widget_Label* label);
    Widget_Group* getLabelGroup() const { return mLabelGroup.get(); }

    void setLocalPosition(const Vector2& position) override;
    void setLocalScale(const Vector2& scale) override;
    void applyPositionOffset(const Vector2& offset) override;
    void draw(SpriteBatch* batch) override;
    void reset() override;
    void reloadFont() override;
    bool update(float elapsedSeconds, WidgetActionRet& result) override;
    bool acceptNewFingerDown(int touchId, FingerInfo* finger) override;
    bool acceptNewFingerEntered(int touchId, FingerInfo* finger) override;
    bool releaseFingerMoved(int touchId, FingerInfo* finger) override;
    bool releaseFingerStayed(int touchId, FingerInfo* finger) override;
    void releaseFingerUp(int touchId, FingerInfo* finger) override;
    bool releaseFingerLeft(int touchId, FingerInfo* finger) override;
    void notifyFingerLost(int touchId, FingerInfo* finger) override;
    // An attached label being destroyed is forgotten.
    void widgetDestroyed(Widget* widget) override;

    int32_t mFingerId = -1;
    SharedPtr<Texture> mNormalTexture;
    SharedPtr<Texture> mHilightTexture;
    Rect mNormalTexRect;
    Rect mHilightTexRect;
    Vector2 mTile{1.0f, 1.0f};
    Vector2 mTileAnimation;
    bool mReactOnDown = false;
    bool mFireDown = false;
    bool mFireUp = false;
    bool mPressed = false;
    bool mAcceptsEnteringFingers = false;
    Color mNormalColor = Color::White;
    Vector2 mTextOffset;
    Vector2 mHilightTextOffset;
    float mEdgePaddingH = 20.0f;
    float mEdgePaddingV = 5.0f;
    float mTextScale = 1.0f;
    std::string mText;
    Color mTextColor = Color::Black;
    Color mTextHilightColor{127, 127, 127, 255};
    Color mDisabledColor{127, 127, 127, 255};
    Color mDisabledTextColor{127, 127, 127, 255};
    Color mHilightColor{127, 127, 127, 255};
    std::vector<Widget_Label*> mLabels;
    std::shared_ptr<Widget_Group> mLabelGroup;
};

} // namespace Kestovar
