#pragma once

#include "Messages/MessageReceiver.h"
#include "Screens/OndrelScreen.h"

namespace Ondrel
{

// The screen that stands alone on the stack while the main game hands over to
// the sibling game. Once the fade that brought it in has ended, it shows its
// layout for three updates; on the third it asks the shell for the sibling
// game (message 125) and, when pushed with "UnloadCharacters" = 1, frees the
// main game's characters, sound manager and object and particle atlases and
// says so (message 117). The sibling game's start pops it later.
class Screen_GameTransition : public OndrelScreen, public Kestovar::MessageReceiver
{
public:
    // The characters freed for the sibling game: the lead, the second
    // character, and the two main-menu actors.
    static constexpr int UNLOADED_ACTORS[] = {0, 1, 4, 5};

    Screen_GameTransition();
    ~Screen_GameTransition() override;

    void loadPropertyList(const Kestovar::PropertyList& properties) override;
    void enter() override;
    void exit() override {}
    void regainedTop() override {}
    void update(float elapsedSeconds, bool isTopScreen) override;
    void draw(int layer) override;
    // The back key does nothing during a hand-over.
    void backKeyPressed() override {}
    bool messageRx(const Kestovar::Message& message) override;

    int getFrameCounter() const { return mFrameCounter; }
    bool unloadsCharacters() const { return mUnloadCharacters; }

private:
    void _buildUI();
    void _finishedLoadingWidgets(void* data);
    void _unloadMainGame();

    int mFrameCounter = 0;
    bool mUnloadCharacters = false;
};

} // namespace Ondrel
