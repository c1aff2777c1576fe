/*
 * Moves a settings page's controls with a countdown timer and passes the backdrop's position on to
 * the next page. slideIn and startSlideOut both start the timer; slideStep, called once per frame,
 * turns the time that has passed into a movement and changes the page when a slide-out ends. A
 * page's properties have to be read before startBackdrop and slideIn, which use the offset and the
 * mirror flag taken from them.
 */
#include "Screens/SettingsPage.h"

#include "Progress/GameSettings.h"
#include "Screens/MenuSupport.h"
#include "Screens/PlatformMessages.h"
#include "World/GameConstants.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GraphicsGL.h"
#include "Screens/ScreenManager.h"

#include <cmath>

namespace Ondrel
{

using namespace Kestovar;

SettingsPage::SettingsPage(unsigned int screenId, int slideFirst, int slideLast)
    : OndrelScreen(screenId), mSlideFirst(slideFirst), mSlideLast(slideLast)
{
}

SettingsPage::~SettingsPage() = default;

// SETTINGS_OFFSET is a fraction of the screen: (1, 0) on a 1024 by 768 screen gives (1024, 0), so
// the slide has no vertical part.
Vector2 SettingsPage::slideDistance()
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    return Vector2(OndrelConstants::SETTINGS_OFFSET.x * screen.x, OndrelConstants::SETTINGS_OFFSET.y * screen.y);
}

float SettingsPage::clamp01(float x)
{
    // Negated on purpose: every comparison with NaN is false, so a plain x <= 0 test would let NaN
    // through.
    if (!(x > 0.0f))
    {
        return 0.0f;
    }
    return std::min(x, 1.0f);
}

void SettingsPage::fetchSlideCurve()
{
    requestCurve(&mSlideCurve, SLIDE_CURVE, &SettingsPage::_slideCurveArrived);
}

void SettingsPage::_slideCurveArrived(void* data)
{
    (void)data;
}

// A missing key leaves its field as it was; a "ReverseIntro" other than 1 clears the mirror flag.
void SettingsPage::readPageProperties(const PropertyList& properties)
{
    if (properties.keyExists("TileOffset"))
    {
        mTileOffset = properties["TileOffset"].asVector2();
    }
    if (properties.keyExists("ReverseIntro"))
    {
        mReverseSlide = properties["ReverseIntro"].asInt() == 1;
    }
}

void SettingsPage::exit()
{
    if (GameSettings::getCloudSyncSetting())
    {
        sendMessage(MID_CloudFetch);
    }
}

void SettingsPage::regainedTop()
{
    MenuSupport::sendShowAd(static_cast<int>(mName));
}

void SettingsPage::startBackdrop()
{
    if (auto* backdrop = widgetAs<Widget_Label>(W_BACKDROP))
    {
        backdrop->setTileAnimation(OndrelConstants::TILE_SPEED);
        // Starts one step beyond the offset received: (0.1, 0.2) becomes (0.105, 0.2025).
        backdrop->setTileOffset(OndrelConstants::TILE_SPEED + mTileOffset);
    }
}

Vector2 SettingsPage::backdropOffset() const
{
    const auto* backdrop = widgetAs<Widget_Label>(W_BACKDROP);
    // Without a backdrop widget the received offset is passed on, so the position is not lost for
    // the next page.
    return backdrop != nullptr ? backdrop->mBGTexRect.position : mTileOffset;
}

// Offsets add up, so a second call before the slide has finished would push the controls out twice
// as far.
void SettingsPage::slideIn()
{
    const Vector2 p = mReverseSlide ? slideDistance() * -1.0f : slideDistance();
    for (int id = mSlideFirst; id <= mSlideLast; ++id)
    {
        if (Widget* w = widget(id))
        {
            w->applyPositionOffset(p);
        }
    }
    mSlideTimer = OndrelConstants::SETTINGS_INTRO_DURATION;
}

// The curve position runs from 1 down to 0, so a slide starts at `to` and finishes at `from`.
// Sliding in goes from p to 0 and sliding out from 0 to -p; mirroring flips the signs.
void SettingsPage::slideEnds(Vector2& from, Vector2& to) const
{
    const Vector2 p = slideDistance();
    if (mSlidingOut)
    {
        from = p * -1.0f;
        to = Vector2(0.0f, 0.0f);
    }
    else
    {
        from = Vector2(0.0f, 0.0f);
        to = p;
    }
    if (mReverseSlide)
    {
        from = from * -1.0f;
        to = to * -1.0f;
    }
}

void SettingsPage::slideStep(float dt, const PropertyList& extra)
{
    if (!(mSlideTimer > 0.0f))
    {
        return;
    }
    const float d = OndrelConstants::SETTINGS_INTRO_DURATION;
    Vector2 from;
    Vector2 to;
    slideEnds(from, to);
    // Sampled before and after the timer is lowered, so each frame applies only its own share.
    // With a straight curve, a duration of 0.25, dt 0.05 and a width of 1000, the first frame goes
    // from 1 to 0.8 and moves the controls by -200. Clamping stops a long last frame from
    // overshooting.
    const float a = evaluateOr(mSlideCurve, clamp01(mSlideTimer / d));
    mSlideTimer -= dt;
    const float b = evaluateOr(mSlideCurve, clamp01(mSlideTimer / d));
    const Vector2 move = (to - from) * (b - a);
    for (int id = mSlideFirst; id <= mSlideLast; ++id)
    {
        if (Widget* w = widget(id))
        {
            w->applyPositionOffset(move);
        }
    }
    // A slide-in simply stops here. The timer test at the top keeps later frames from changing the
    // page again.
    if (mSlideTimer <= 0.0f && mSlidingOut)
    {
        changePage(extra);
    }
}

void SettingsPage::startSlideOut(int nextScreen, bool reverse)
{
    mNextScreen = nextScreen;
    mSlidingOut = true;
    mReverseSlide = reverse;
    mSlideTimer = OndrelConstants::SETTINGS_INTRO_DURATION;
}

void SettingsPage::changePage(const PropertyList& extra)
{
    PropertyList properties;
    // Read before the screens are popped, while this page's backdrop is still in use.
    properties.setValueForKey("TileOffset", Property(backdropOffset()));
    if (mReverseSlide)
    {
        properties.setValueForKey("ReverseIntro", Property(1));
    }
    properties.append(extra);
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(static_cast<unsigned int>(mNextScreen), properties);
    ScreenManager::commitScreenChanges();
}

// Each batch is flushed before the blend function changes, since its sprites are drawn with the
// blending set at that moment.
void SettingsPage::draw(int layer)
{
    if (layer == 0)
    {
        return;
    }
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    loadScreenMatrices();
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mWidgetMgr->drawLayerRange(mSpriteBatch, 0, 0);
    mSpriteBatch.flush();
    // Layer 1 darkens or lightens what lies below it (shading over the
    // backdrop).
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    // Multiplies the source by the colour already on screen: an opaque 0.5 over 0.8 gives 0.4.
    GraphicsGL::setAlphaBlending(true, GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
    mWidgetMgr->drawLayerRange(mSpriteBatch, 1, 1);
    mSpriteBatch.flush();
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    mWidgetMgr->drawLayerRange(mSpriteBatch, 2, -1);
    mSpriteBatch.flush();
}

} // namespace Ondrel
