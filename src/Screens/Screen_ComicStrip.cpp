#include "Screens/Screen_ComicStrip.h"

#include "Progress/GameSettings.h"
#include "Screens/ScreenTypes.h"

#include "Graphics/ComicStrip.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_FingerCatcher.h"
#include "Graphics/Textures/TextureManager.h"
#include "Screens/ScreenManager.h"
#include "Screens/Transition.h"

#include <GLES/gl.h>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

constexpr int W_CATCHER = 0;
constexpr int W_RESTART = 1;

// One panel's settings; a key left out takes the strip's default.
struct PanelSpec
{
    const char* picture;
    bool doubleHeight;
    // Fractions of the screen's width and height; all zero: left out.
    Rect start;
    Rect end;
    float prePause; // 0: left out
    float duration;
    float postPause; // 0: left out
    int transition;  // -1: left out, with its length
    float transitionLength;
    int cameraShake; // 0: left out, with its delay
};

bool given(const Rect& rect)
{
    return rect.position.x != 0.0f || rect.position.y != 0.0f || rect.size.x != 0.0f || rect.size.y != 0.0f;
}

PropertyList settingsFor(const PanelSpec& panel, float w, float h)
{
    PropertyList settings;
    auto scaled = [w, h](const Rect& r) {
        return Rect(r.position.x * w, r.position.y * h, r.size.x * w, r.size.y * h);
    };
    if (panel.doubleHeight)
        settings.setValueForKey("Size", Property(Vector2(w, 2.0f * h)));
    if (given(panel.start))
        settings.setValueForKey("StartRect", Property(scaled(panel.start)));
    if (given(panel.end))
        settings.setValueForKey("EndRect", Property(scaled(panel.end)));
    if (panel.prePause > 0.0f)
        settings.setValueForKey("PrePause", Property(panel.prePause));
    settings.setValueForKey("Duration", Property(panel.duration));
    if (panel.postPause > 0.0f)
        settings.setValueForKey("PostPause", Property(panel.postPause));
    if (panel.transition >= 0)
    {
        settings.setValueForKey("Transition", Property(panel.transition));
        settings.setValueForKey("TransitionLength", Property(panel.transitionLength));
    }
    if (panel.cameraShake != 0)
    {
        settings.setValueForKey("CameraShake", Property(panel.cameraShake));
        settings.setValueForKey("CameraShakeDelay", Property(0.0f));
    }
    return settings;
}

// The comic: a pan down the double-height opening picture, a zoom out, two
// whole pictures, a shaken one, two close-ups and a zoom out of the last.
const Rect kNone(0, 0, 0, 0);
const PanelSpec kPanels[] = {
    {"/Textures/Cutscene-0.png", true, Rect(0, 0.5f, 1, 1), Rect(0, -0.5f, 1, 1), 4.0f, 5.0f, 3.0f, 1, 1.5f, 0},
    {"/Textures/Cutscene-1.png", false, Rect(0, 0.1f, 0.7f, 0.7f), Rect(0, 0, 1, 1), 0.0f, 4.0f, 2.0f, 0, 0.5f, 0},
    {"/Textures/Cutscene-2.png", false, kNone, kNone, 0.0f, 3.0f, 0.0f, -1, 0.0f, 0},
    {"/Textures/Cutscene-3.png", false, kNone, kNone, 0.0f, 2.0f, 0.0f, -1, 0.0f, 0},
    {"/Textures/Cutscene-4.png", false, kNone, kNone, 0.0f, 3.0f, 0.0f, 1, 1.5f, 2},
    {"/Textures/Cutscene-5.png", false, Rect(-0.3f, -0.1f, 0.3f, 0.3f), Rect(-0.3f, -0.1f, 0.3f, 0.3f), 0.0f, 2.0f,
     0.0f, -1, 0.0f, 0},
    {"/Textures/Cutscene-5.png", false, Rect(-0.2f, 0.3f, 0.3f, 0.3f), Rect(-0.2f, 0.3f, 0.3f, 0.3f), 0.0f, 2.0f, 0.0f,
     -1, 0.0f, 0},
    {"/Textures/Cutscene-5.png", false, Rect(0, 0, 0.9f, 0.9f), kNone, 0.0f, 4.0f, 0.0f, -1, 0.0f, 0},
};

} // namespace

Screen_ComicStrip::Screen_ComicStrip() : OndrelScreen(ST_ComicStrip), mStrip(std::make_unique<ComicStrip>())
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    for (const PanelSpec& panel : kPanels)
    {
        SharedPtr<Texture> texture = TextureManager::getManager()->getTexture(panel.picture, SharedPtr<Callback>(),
                                                                              FileManager::PLATFORM_TAGGED, false);
        mStrip->addPanel(texture, settingsFor(panel, screen.x, screen.y));
    }
    mStrip->handleTouch();
}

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
            if (caught.updatesHeld == 0 && !mStrip->handleTouch())
                endStrip();
        }
    }
    else if (widgetId == W_RESTART && !mEnded)
    {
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
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    if (layer == 0)
    {
        mStrip->draw(mSpriteBatch);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    else if (layer == 1)
    {
        loadScreenMatrices();
        mWidgetMgr->drawLayerRange(mSpriteBatch, 0, -1);
    }
    mSpriteBatch.flush();
}

} // namespace Ondrel
