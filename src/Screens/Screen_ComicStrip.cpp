/*
 * Plays the intro comic as a screen of its own and turns time, fingers and the back key into
 * changes of the screen stack. The constructor fills the strip, update moves it on by time and
 * handleEvent by new fingers, and either path calls endStrip when the strip has nothing left to
 * show. Ending and restarting share mEnded, so that just one of them replaces the stack, and both
 * set mLeaving, which makes the back key do nothing during the fade.
 */
#include "Screens/Screen_ComicStrip.h"

#include "Progress/GameSettings.h"
#include "Screens/ScreenTypes.h"

#include "GameKit/IntroComic.h"

#include "Graphics/ComicStrip.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_FingerCatcher.h"
#include "Graphics/Textures/TextureManager.h"
#include "Screens/ScreenManager.h"
#include "Screens/Transition.h"

namespace Ondrel
{

using namespace Kestovar;

namespace
{

constexpr int W_CATCHER = 0;
constexpr int W_RESTART = 1;

} // namespace

Screen_ComicStrip::Screen_ComicStrip() : OndrelScreen(ST_ComicStrip), mStrip(std::make_unique<ComicStrip>())
{
    GameKit::addIntroComicPanels(*mStrip, "/Textures/", ScreenCoord::sScreenSize);
    mStrip->handleTouch();
}

// Defaulted here and not in the header, since the unique_ptr needs the complete ComicStrip type to
// delete it.
Screen_ComicStrip::~Screen_ComicStrip() = default;

void Screen_ComicStrip::enter()
{
    _buildUI();
}

void Screen_ComicStrip::_buildUI()
{
    WidgetHelper::loadWidgetsXML("/Data/SN_ComicStrip.xml", mWidgetMgr, SharedPtr<Callback>());
}

void Screen_ComicStrip::update(float elapsedSeconds, bool isTopScreen)
{
    (void)isTopScreen;
    mWidgetMgr->update(elapsedSeconds);
    if (mStrip->update(elapsedSeconds))
        endStrip();
}

void Screen_ComicStrip::_commitWhiteFade()
{
    PropertyList fade;
    fade.setValueForKey(Transition::tk_color, Property(Color::White));
    ScreenManager::commitScreenChanges(GameSettings::TRANSITION_FADE, END_FADE_SECONDS, fade);
}

void Screen_ComicStrip::endStrip()
{
    // The strip's timing and several fingers can each ask for the end, so later calls must leave
    // the stack alone.
    if (mEnded)
        return;
    mEnded = true;
    mLeaving = true;
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(ST_LevelSelect);
    _commitWhiteFade();
}

void Screen_ComicStrip::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* source)
{
    if (widgetId == W_CATCHER)
    {
        auto* catcher = dynamic_cast<Widget_FingerCatcher*>(source);
        if (catcher == nullptr || result.valInt1 < 1)
            return;
        for (const auto& [touchId, caught] : catcher->mCaughtFingers)
        {
            // A finger counts while its updatesHeld is 0; one held longer is passed over, so a
            // resting finger does not skip through the panels.
            if (caught.updatesHeld == 0 && !mStrip->handleTouch())
                endStrip();
        }
    }
    else if (widgetId == W_RESTART && !mEnded)
    {
        // Set before the stack changes, so that the old strip running out during the fade cannot
        // bring in the level select instead.
        mEnded = true;
        mLeaving = true;
        ScreenManager::popAllScreens();
        ScreenManager::pushScreen(ST_ComicStrip);
        _commitWhiteFade();
    }
}

void Screen_ComicStrip::backKeyPressed()
{
    if (mLeaving)
        return;
    mLeaving = true;
    ScreenManager::popScreen(false);
    ScreenManager::commitScreenChanges();
}

void Screen_ComicStrip::draw(int layer)
{
    if (layer != 1)
        return;
    // The panels go first, under the strip camera's matrices, and out before
    // the screen's matrices are set for the widgets. They are drawn in the
    // widgets' layer, as a cut-scene's show is, so that the comic covers
    // the screens under it (the title's curtain when it opens over the
    // title).
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    mStrip->draw(mSpriteBatch);
    mSpriteBatch.flush();
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    loadScreenMatrices();
    mWidgetMgr->drawLayerRange(mSpriteBatch, 0, -1);
    mSpriteBatch.flush();
}

} // namespace Ondrel
