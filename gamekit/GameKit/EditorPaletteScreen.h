#pragma once

// The core of both games' editor palettes (the screen of object previews the
// level editor adds from): the previews it owns by object path, the view
// they are laid out in, 64 units wide, and its flick scrolling. Each game's
// palette derives from it with its own screen base (`Base`) and object type,
// and keeps how it asks for the file list, builds and draws the previews,
// and hands a pick to its editor.

#include "Graphics/GUI/ScreenCoord.h"
#include "Messages/MessageReceiver.h"
#include "Utilities/PropertyList.h"
#include "Utilities/Vector2.h"

#include <map>
#include <string>

namespace GameKit
{

template <class Base, class Object>
class EditorPaletteScreen : public Base, public Kestovar::MessageReceiver
{
public:
    static constexpr int W_CANVAS = 0;
    static constexpr int W_BACK = 1;
    // The share of a flick's speed kept from one update to the next.
    static constexpr float SCROLL_KEPT = 0.95f;

    EditorPaletteScreen(unsigned int screenId, Kestovar::MessageCategory messageCategory)
        : Base(screenId), Kestovar::MessageReceiver(messageCategory)
    {
    }
    ~EditorPaletteScreen() override { clearPreviews(); }

    void loadPropertyList(const Kestovar::PropertyList&) override {}
    void exit() override { clearPreviews(); }

    // The view moves on by the flick, which slows down.
    void update(float elapsedSeconds, bool) override
    {
        this->mWidgetMgr->update(elapsedSeconds);
        mCameraPos.y += mScrollVelocity.y;
        mScrollVelocity = mScrollVelocity * SCROLL_KEPT;
    }

    // A touch stops a flick.
    void touchDown(int touchId, Kestovar::Vector2 position) override
    {
        mScrollVelocity = Kestovar::Vector2(0.0f, 0.0f);
        Base::touchDown(touchId, position);
    }

    void backKeyPressed() override
    {
        if (this->mLeaving)
        {
            return;
        }
        this->mLeaving = true;
        this->closeScreen();
    }

    std::map<std::string, Object*> mPreviews;
    Kestovar::Vector2 mScrollVelocity;
    Kestovar::Vector2 mCameraPos;
    Kestovar::Vector2 mCameraSize;

protected:
    // The view at the origin, 64 units wide with the screen's aspect.
    void resetView()
    {
        mCameraPos = Kestovar::Vector2(0.0f, 0.0f);
        const Kestovar::Vector2 screen = Kestovar::ScreenCoord::sScreenSize;
        mCameraSize = Kestovar::Vector2(64.0f, screen.x > 0.0f ? 64.0f * screen.y / screen.x : 96.0f);
    }

    void clearPreviews()
    {
        for (auto& entry : mPreviews)
        {
            delete entry.second;
        }
        mPreviews.clear();
    }
};

} // namespace GameKit
