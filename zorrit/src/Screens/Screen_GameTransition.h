#pragma once

#include "Messages/MessageReceiver.h"
#include "Screens/OndrelScreen.h"

namespace Zorrit
{

// The last screen of the sibling game: it stands alone on the stack while
// control goes back to the main game. Once no transition runs, it shows its
// layout for two updates; on the third, when pushed with
// "UnloadCharacters" = 1, it frees the sibling hero, the sound manager and the
// sibling atlases, loads the main game's object and particle atlases again and
// tells the shell (message 605), once. It then draws nothing and stays until
// the shell replaces the screens.
class Screen_GameTransition : public OndrelScreen, public Kestovar::MessageReceiver
{
public:
    static constexpr int MID_HandOverDone = 605;
    // The sibling hero, made by the main menu.
    static constexpr int HERO_ACTOR = 1000;
    // Updates counted outside a transition before the unload (0, 1, 2).
    static constexpr int UNLOAD_UPDATE = 2;

    Screen_GameTransition();
    ~Screen_GameTransition() override;

    // The answer to whether the main game's content is here ("exists"):
    // when it is, every screen goes and this one takes control back to the
    // main game; when not, `screen` (the asking screen's name, for the log)
    // stays, as nothing here downloads that content.
    static void handOverIfMainGameIsHere(const Kestovar::PropertyList& answer, const char* screen);

    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void enter() override;
    void exit() override {}
    void regainedTop() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    // The back key cannot leave the hand-over.
    void backKeyPressed() override {}
    void handleEvent(int widgetId, const Kestovar::Widget::WidgetActionRet& result, Kestovar::Widget* widget) override;
    bool messageRx(const Kestovar::Message& message) override;

    int getUpdateCount() const { return mUpdateCount; }
    bool unloadRequested() const { return mUnloadRequested; }
    bool isUnloading() const { return mUnloading; }

private:
    void _finishedLoadingWidgets(void* data);
    void _unloadSiblingGame();

    bool mUnloadRequested = false;
    bool mUnloading = false;
    int mUpdateCount = 0;
};

} // namespace Zorrit
