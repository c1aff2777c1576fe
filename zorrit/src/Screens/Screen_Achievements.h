#pragma once

#include "Screens/OndrelScreen.h"

#include "GameKit/AchievementGallery.h"
#include "Messages/MessageReceiver.h"
#include "Utilities/PropertyList.h"

namespace Zorrit
{

// The achievements gallery (screen 500): the main game's gallery, built by
// the gallery both games share (GameKit::AchievementGallery) from the main
// game's layout "/Data/SN_Achievements.xml" and pictures, over whatever
// achievements the achievement manager holds. The level select pushes it
// with "InZorritMode" = 1 and "TextScale", the scroll group (524) with
// "CurrentTabValue" only; it always sizes its titles and dialogue for this
// game. A picture opens the sibling dialogue (506); the back key pops it
// with a fade, leaving the screen below on top, closes the scroll group's
// split with it when that opened it, and opens the world select when it is
// the only screen.
class Screen_Achievements : public OndrelScreen, public Kestovar::MessageReceiver
{
public:
    static constexpr const char* LAYOUT = "/Data/SN_Achievements.xml";

    Screen_Achievements();
    ~Screen_Achievements() override;

    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void enter() override;
    void exit() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;
    void backKeyPressed() override;
    void regainedTop() override { mDialogueOpen = false; }
    bool messageRx(const Kestovar::Message&) override { return false; }

    const GameKit::AchievementGallery& gallery() const { return mGallery; }
    bool isDialogueOpen() const { return mDialogueOpen; }

private:
    void _finishedLoadingWidgets(void* data);

    Kestovar::PropertyList mProperties;
    GameKit::AchievementGallery mGallery;
    bool mDialogueOpen = false;
};

} // namespace Zorrit
