#include "Screens/Screen_ComicStrip.h"

#include "Screens/ScreenIds.h"
#include "Screens/ScreenSettings.h"

#include "GameKit/IntroComic.h"

#include "Graphics/ComicStrip.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_FingerCatcher.h"
#include "Screens/ScreenManager.h"

#include <GLES/gl.h>

namespace Zorrit
{

using namespace Kestovar;

Screen_ComicStrip::Screen_ComicStrip() : OndrelScreen(SID_ComicStrip), mStrip(std::make_unique<ComicStrip>())
{
    // Every finger that lands is a tap.
    mWidgetMgr->mMultiTouch = true;
    GameKit::addIntroComicPanels(*mStrip, PICTURES, ScreenCoord::sScreenSize);
    // Puts the strip on panel 0.
    mStrip->handleTouch();
}

Screen_ComicStrip::~Screen_ComicStrip() = default;

void Screen_ComicStrip::enter()
{
    WidgetHelper::loadWidgetsXML(LAYOUT, mWidgetMgr, SharedPtr<Callback>());
}

void Screen_ComicStrip::update(float elapsedSeconds, bool isTopScreen)
{
    (void)isTopScreen;
    mWidgetMgr->update(elapsedSeconds);
    if (mStrip->update(elapsedSeconds))
    {
        _leave();
    }
}

void Screen_ComicStrip::_leave()
{
    if (mLeave)
    {
        return;
    }
    mLeave = true;
    ScreenSettings::goLevelSelect(false);
}

void Screen_ComicStrip::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* source)
{
    if (widgetId == W_FINGERS)
    {
        auto* catcher = dynamic_cast<Widget_FingerCatcher*>(source);
        if (catcher == nullptr || result.valInt1 < 1)
        {
            return;
        }
        for (const auto& [touchId, caught] : catcher->mCaughtFingers)
        {
            (void)touchId;
            if (caught.updatesHeld == 0 && !mStrip->handleTouch())
            {
                _leave();
            }
        }
    }
    else if (widgetId == W_RESTART)
    {
        ScreenSettings::refreshStack(PropertyList(), 0, true);
    }
}

void Screen_ComicStrip::backKeyPressed()
{
    if (mLeaving)
    {
        return;
    }
    mLeaving = true;
    ScreenManager::popScreen(false);
    ScreenManager::commitScreenChanges();
}

void Screen_ComicStrip::draw(int layer)
{
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    if (layer == 0)
    {
        // The panels lie at depth 0: they are drawn in front of the strip's
        // camera (between its near and far planes) and before the model view
        // goes back to the identity, which would leave them outside them.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0.0f, 0.0f, -0.11f);
        mStrip->draw(mSpriteBatch);
        mSpriteBatch.flush();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        return;
    }
    if (layer == 1)
    {
        loadScreenMatrices();
        mWidgetMgr->drawAll(mSpriteBatch);
    }
    mSpriteBatch.flush();
}

} // namespace Zorrit
