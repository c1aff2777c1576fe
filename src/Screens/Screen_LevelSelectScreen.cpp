// The level select as the player sees it: the layout and its binding, the
// frame and the drawing bands. Its input stands beside it.

#include "Screens/Screen_LevelSelect.h"

#include "Drawing/SeaweedStrand.h"
#include "Drawing/Textures.h"
#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"
#include "Screens/LevelSelectIds.h"
#include "Screens/MenuSupport.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "Screens/SelectText.h"
#include "World/GameConstants.h"

#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/TextureManager.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/PlatformManager.h"
#include "Utilities/Random.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using namespace Kestovar;
using namespace LevelSelectIds;

namespace
{

// The game's account on the micro-blog service, at the head of a shared post.
const char* const kMicroBlogHandle = "@ondrelgame";

// Entry k belongs to the placeholder widget W_DECORATION_FIRST + k, so reordering the list moves
// the sprites to other places. The last entry is treated apart from the four gifts: it is fitted
// to the full width of its placeholder, and draw() has a separate branch for index 4.
const char* const kDecorationSprites[5] = {"/Sprites/Gift_Orange.sprite", "/Sprites/Gift_Red.sprite",
                                           "/Sprites/Gift_Blue.sprite", "/Sprites/Gift_Green.sprite",
                                           "/Sprites/hanging_decorations.sprite"};

// The frame width of a sprite's animation, 0 when it has none.
float frameWidth(const Sprite& sprite, const std::string& animation)
{
    SharedPtr<SpriteAnimation> a = sprite.getAnimation(animation);
    if (a.isNull())
    {
        // Zero doubles as a "do not scale" signal: callers divide a widget's width by the result,
        // and do so only when it is positive.
        return 0.0f;
    }
    return a->getFrameSize().x;
}

// Sets one button to a point in a fade. The caller passes the same fade twice: c is the button's
// level from 255 (shown) to 0 (gone), and m is the share of the text colour taken away, from 0 to
// 1. The text must be the saved full colour, because mTextColor is overwritten here. With text.a =
// 200 and m = 0.25 the new alpha is 200 - 50 = 150.
void fadeButton(Widget_PushButton* button, int c, const Color& text, float m)
{
    if (button == nullptr)
    {
        return;
    }
    // All four channels fall together because the buttons are blended with GL_ONE as the source
    // factor. Lowering alpha alone would leave the colour being added at full strength.
    button->mNormalColor = Color(c, c, c, c);
    button->mTextColor = Color(text.r - static_cast<int>(m * static_cast<float>(text.r)),
                               text.g - static_cast<int>(m * static_cast<float>(text.g)),
                               text.b - static_cast<int>(m * static_cast<float>(text.b)),
                               text.a - static_cast<int>(m * static_cast<float>(text.a)));
}

} // namespace

// Only picks the layout and starts loading it. Everything that needs the widgets is done in
// _finishedLoadingWidgets(), which is handed over as the completion handler.
void Screen_LevelSelect::_buildUI()
{
    const std::string path = [] {
        switch (GameSettings::currentStoryline)
        {
            case OndrelConstants::ST_MYSTERY: return "/Data/SN_LevelSelect_Mystery.xml";
            case OndrelConstants::ST_LOSTLEVELS: return "/Data/SN_LevelSelect_Lost.xml";
            case OndrelConstants::ST_VEXLEY: return "/Data/SN_LevelSelect_Vexley.xml";
            default:
                // The pack name matters only for storylines without a layout of their own, so a
                // Boltwick pack gets its layout through this default case and not in the three
                // cases above.
                return GameSettings::currentLevelPackName == "LP_BOLTWICK" ? "/Data/SN_LevelSelect-Lite_Boltwick.xml"
                                                                           : "/Data/SN_LevelSelect.xml";
        }
    }();
    loadLayout(path, &Screen_LevelSelect::_finishedLoadingWidgets);
}

// Finishes the build once the layout is in. The first level button is the template, so it is
// measured before the others are styled from it, and the placeholders are then replaced by sprites
// and strands at their positions. Pack art, star counter and share buttons follow, since they
// change widgets that must already exist.
void Screen_LevelSelect::_finishedLoadingWidgets(void* data)
{
    // The argument points to a success flag. With a null pointer or a false flag no widget is
    // touched.
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    auto* first = widgetAs<Widget_PushButton>(FIRST_LEVEL_BUTTON);
    // Without the template button there is nothing to copy sizes and colours from, so the whole
    // remaining set-up is skipped.
    if (first == nullptr)
    {
        return;
    }
    // The size at rest. _updatePressPulse() scales from this value and not from the button's
    // current size, so repeated presses do not add up.
    mButtonWorldSize = first->getSize();
    // A sample digit is put in so that the text scale for a short number can be read after the
    // resize. It is removed again before the other buttons are set up.
    first->mText = "1";
    first->_resizeFont();
    mButtonTextScale = first->mTextScale;
    first->mText = "";
    first->_resizeFont();
    _copyTemplateButtons();
    // Kept as the full colour for _updateBonusFade(), since fading overwrites the button's own
    // text colour.
    mButtonTextColor = first->mTextColor;
    if (GameSettings::currentStoryline == OndrelConstants::ST_LOSTLEVELS)
    {
        _buildChest();
    }
    for (int k = 0; k < 5; ++k)
    {
        Widget* place = widget(W_DECORATION_FIRST + k);
        if (place == nullptr)
        {
            continue;
        }
        auto decoration = std::make_unique<Sprite>("decoration" + std::to_string(k + 1), place->getWorldPosition(),
                                                   0.0f, Vector2(1.0f, 1.0f), 0);
        decoration->loadFromXML(kDecorationSprites[k], SharedPtr<Callback>());
        const float frame = frameWidth(*decoration, "Idle");
        // A sprite without an "Idle" animation reports width 0 and keeps its scale of 1.
        if (frame > 0.0f)
        {
            // Fits the sprite to its placeholder. With a placeholder 200 wide and a frame 100
            // wide, the last decoration gets 2.0 and each of the first four gets 2.0 * 0.4 = 0.8.
            const float k0 = place->getSize().x / frame * (k < 4 ? 0.4f : 1.0f);
            decoration->setLocalScale(Vector2(k0, k0));
        }
        decoration->setLayer(place->getLayer());
        decoration->playAnimation("Idle");
        mDecorations.push_back(std::move(decoration));
    }

    _loadLevelList();
    _showPackArt();

    const std::string& pack = GameSettings::currentLevelPackName;
    // An empty pack name means that levels are picked from a list of files, as in
    // _startLevelIfRequested(). The level buttons have no pack to show then and are hidden.
    if (pack.empty())
    {
        for (int i = 0; i < MAX_ROWS; ++i)
        {
            if (Widget* button = widget(FIRST_LEVEL_BUTTON + i))
            {
                button->mVisible = false;
            }
        }
    }
    _fillStarCounter();
    if (auto* back = widgetAs<Widget_Label>(W_SWAY_BACK))
    {
        // These are starting values only: update() replaces them with a swaying one each frame.
        back->setTileAnimation(Vector2(0.001f, 0.0f));
    }
    if (auto* front = widgetAs<Widget_Label>(W_SWAY_FRONT))
    {
        front->setTileAnimation(Vector2(0.0005f, 0.0f));
    }
    auto* view = widgetAs<Widget_PushButton>(W_EDITOR_VIEW);
    if (view != nullptr && !mListingShown)
    {
        view->mText = "TEXT";
        view->_resizeFont();
    }
    if (auto* share = widgetAs<Widget_PushButton>(W_SHARE_MICROBLOG))
    {
        // Saved before any share fade runs, because _updateShare() computes every step from the
        // full colour.
        mShareTextColor = share->mTextColor;
    }
    if (GameSettings::currentStoryline == OndrelConstants::ST_LOSTLEVELS)
    {
        for (int k = 0; k < 3; ++k)
        {
            if (auto* picture = widgetAs<Widget_Label>(W_GIFT_PICTURE_FIRST + k))
            {
                // The file name joins the gift number, counted from 1, and the pack name: slot 0
                // of a pack "A" asks for "/Textures/ZQJ_LL_GIFT_1_A.png".
                picture->setBGTexture(texture("/Textures/ZQJ_LL_GIFT_" + std::to_string(k + 1) + "_" + pack + ".png"));
            }
        }
        _buildStrands();
    }
    // Placed after _showPackArt() so that the age rule also hides the buttons for a completed
    // pack, where that method leaves them alone.
    if (!GameSettings::isUserAtLeast13())
    {
        for (int id : {W_SHARE_MICROBLOG, W_SHARE_SOCIAL})
        {
            if (Widget* share = widget(id))
            {
                share->mVisible = false;
            }
        }
    }
}

// Gives the other level buttons the look of the first, so the layout needs to style only one. The
// caller has already made sure that the first button exists. Ids missing from the layout are
// skipped, which lets a layout hold fewer than MAX_ROWS buttons.
void Screen_LevelSelect::_copyTemplateButtons()
{
    auto* first = widgetAs<Widget_PushButton>(FIRST_LEVEL_BUTTON);
    for (int id = FIRST_LEVEL_BUTTON + 1; id < FIRST_LEVEL_BUTTON + MAX_ROWS; ++id)
    {
        auto* button = widgetAs<Widget_PushButton>(id);
        if (button == nullptr)
        {
            continue;
        }
        button->setBaseSize(first->mBaseSize);
        button->setLayer(first->getLayer());
        button->setNormalTexture(first->mNormalTexture);
        button->_applyTile();
        button->mTextColor = first->mTextColor;
        button->mTextOffset = first->mTextOffset;
        button->mHilightTextOffset = first->mHilightTextOffset;
        button->mEdgePaddingH = first->mEdgePaddingH;
        button->mEdgePaddingV = first->mEdgePaddingV;
        button->_resizeFont();
        // The font is set by name and not read from the template, unlike the settings around it.
        button->setFont("outlined");
        button->mReactOnDown = first->mReactOnDown;
    }
}

// Builds the chest from two sprites, each placed on its own placeholder widget. Both placeholders
// are required: if one is missing neither sprite is made, and update() and draw() skip the null
// pointers.
void Screen_LevelSelect::_buildChest()
{
    Widget* body = widget(W_CHEST_BODY);
    Widget* lid = widget(W_CHEST_LID);
    if (body == nullptr || lid == nullptr)
    {
        return;
    }
    mChestLid = std::make_unique<Sprite>("treasureLid", lid->getWorldPosition(), 0.0f, Vector2(1.0f, 1.0f), 0);
    mChestLid->loadFromXML("/Sprites/ChestLid.sprite", SharedPtr<Callback>());
    mChestLid->setEventCallback(guarded(&Screen_LevelSelect::_treasureSpriteAnimationEventCallback));
    if (SharedPtr<SpriteAnimation> open = mChestLid->getAnimation("Open"); !open.isNull())
    {
        // The marker makes the lid report an event part of the way through "Open", to the callback
        // set just above. Without that animation there is no marker to add.
        open->addMarkerEvent(0.3667f, 0);
    }
    mChestBody = std::make_unique<Sprite>("treasureFront", body->getWorldPosition(), 0.0f, Vector2(1.0f, 1.0f), 0);
    mChestBody->loadFromXML("/Sprites/ChestBody.sprite", SharedPtr<Callback>());
    mChestLid->setLayer(lid->getLayer());
    mChestBody->setLayer(body->getLayer());
    const float frame = frameWidth(*mChestBody, "Open");
    if (frame > 0.0f)
    {
        // One factor, taken from the body, serves both sprites so that the lid keeps its
        // proportion to the body. A widget 300 wide over a frame 200 wide scales both by 1.5.
        const float k = body->getSize().x / frame;
        mChestLid->setLocalScale(Vector2(k, k));
        mChestBody->setLocalScale(Vector2(k, k));
    }
}

// Replaces up to ten placeholder labels in each of two id ranges with moving strands. The two
// groups are kept apart because draw() puts the back group in the band of layers 5 to 8 and the
// front group in the last band.
void Screen_LevelSelect::_buildStrands()
{
    for (int first : {W_STRAND_BACK_FIRST, W_STRAND_FRONT_FIRST})
    {
        auto& strands = first == W_STRAND_BACK_FIRST ? mStrandsBack : mStrandsFront;
        for (int id = first; id < first + 10; ++id)
        {
            auto* place = widgetAs<Widget_Label>(id);
            if (place == nullptr)
            {
                continue;
            }
            const Vector2 size = place->getSize();
            auto strand = std::make_unique<SeaweedStrand>();
            // A random phase keeps neighbouring strands from swinging in step. A draw of 5000, for
            // example, gives a phase of about 0.65.
            const float phase = static_cast<float>(Random::global().below(10001)) * 0.00013089969f;
            strand->init(size.x, size.y, 5, place->getWorldPosition(), 4.0f, phase);
            // The label supplies size, position and texture, so a strand's look is changed in the
            // layout and not here.
            strand->setTexture(place->mBGTexture);
            strands.push_back(std::move(strand));
        }
    }
}

// Applies the pack's own artwork, then decides whether sharing is offered. If no pack index is set
// or the pack has no row, it returns early and leaves both the artwork and the share buttons as
// the layout made them.
void Screen_LevelSelect::_showPackArt()
{
    const std::string& pack = GameSettings::currentLevelPackName;
    if (GameSettings::currentLevelPackIndex == -1)
    {
        return;
    }
    auto it = PlayerDatabase::rows("SELECT TileTexture, LightingColor FROM LevelPackInfo WHERE PackName=?", {pack});
    if (!it.next())
    {
        return;
    }
    const std::string tile = it.getStringAtIndex(0);
    // The lost levels keep the backdrop of their layout, as does a pack without a tile name.
    // Otherwise a tile "A" loads "/Textures/A.jpg", and in the ST_TOBBEL storyline also
    // "/Textures/A_lighting.png". The lighting colour is taken over under the same condition.
    if (GameSettings::currentStoryline != OndrelConstants::ST_LOSTLEVELS && !tile.empty())
    {
        if (auto* backdrop = widgetAs<Widget_Label>(W_BACKDROP))
        {
            backdrop->setBGTexture(texture("/Textures/" + tile + ".jpg"));
        }
        if (GameSettings::currentStoryline == OndrelConstants::ST_TOBBEL)
        {
            if (auto* lighting = widgetAs<Widget_Label>(W_LIGHTING))
            {
                lighting->setBGTexture(texture("/Textures/" + tile + "_lighting.png"));
            }
        }
        mLightingColor = it.getColorAtIndex(1);
    }

    // The share buttons are offered once the pack is complete.
    int rows = 0;
    int stars = 0;
    PlayerDatabase::firstInt("SELECT COUNT(*) FROM LevelInfo WHERE PackName=?", {pack}, rows);
    // SUM over no rows yields NULL in SQL, and IFNULL turns that into 0.
    PlayerDatabase::firstInt("SELECT IFNULL(SUM(Stars), 0) FROM LevelInfo WHERE PackName=?", {pack}, stars);
    // A pack normally needs three stars for each level, so 20 levels need 60. A pack with
    // "_MYSTERY" in its name needs one each, so 20 are enough.
    if ((stars >= rows && pack.find("_MYSTERY") != std::string::npos) || stars >= 3 * rows)
    {
        // A complete pack does not show the buttons directly. It asks the platform side whether
        // each service is available.
        sendMessage(MID_MicroBlogAvailableQuery);
        sendMessage(MID_SocialAvailableQuery);
    }
    else
    {
        for (int id : {W_SHARE_MICROBLOG, W_SHARE_SOCIAL})
        {
            if (Widget* share = widget(id))
            {
                share->mVisible = false;
            }
        }
    }
}

// Writes the counter as earned/possible. Without a pack both numbers keep their initial 0 and the
// label reads "0/0".
void Screen_LevelSelect::_fillStarCounter()
{
    auto* counter = widgetAs<Widget_Label>(W_STAR_COUNTER);
    if (counter == nullptr)
    {
        return;
    }
    const std::string& pack = GameSettings::currentLevelPackName;
    int earned = 0;
    int possible = 0;
    if (!pack.empty())
    {
        int counted = 0;
        PlayerDatabase::firstInt("SELECT IFNULL(SUM(Stars), 0) FROM LevelInfo WHERE PackName=?", {pack}, earned);
        PlayerDatabase::firstInt("SELECT COUNT(*) FROM LevelInfo WHERE PackName=? AND IgnoreInStarCount=0", {pack},
                                 counted);
        // Mystery levels count for one star and others for three, so 15 counted levels give 15 or
        // 45. Levels flagged with IgnoreInStarCount do not raise this total.
        possible = GameSettings::currentStoryline == OndrelConstants::ST_MYSTERY ? counted : 3 * counted;
    }
    counter->setText(std::to_string(earned) + "/" + std::to_string(possible));
    if (PlatformManager::getInstancePtr()->getDeviceClass() == TABLET &&
        static_cast<int>(TextManager::mCurrentLanguage) == LANGUAGE_JAPANESE)
    {
        counter->mTextScale = 2.0f;
        counter->_setTextTopLeft();
    }
}

// ---------------------------------------------------------------- the frame

void Screen_LevelSelect::update(float elapsedSeconds, bool isTopScreen)
{
    (void)isTopScreen;
    const float dt = elapsedSeconds;
    mElapsed += dt;
    if (mCharacter != nullptr)
    {
        mCharacter->update(dt);
    }
    for (auto& strand : mStrandsBack)
    {
        strand->update(dt);
    }
    for (auto& strand : mStrandsFront)
    {
        strand->update(dt);
    }
    _startLevelIfRequested();
    // getWorldAngle() is in radians and the factor turns it into degrees, so a third of a degree
    // is added to the current angle. Because dt is not used, the speed follows the frame rate.
    for (int id : mStarburstIds)
    {
        if (Widget* burst = widget(id))
        {
            // A fixed turn per frame.
            burst->setRotation(burst->getWorldAngle() * 57.2957763f + 0.333f);
        }
    }
    _updatePressPulse(dt);
    if (mUnlockDelay > 0.0f)
    {
        mUnlockDelay -= dt;
        if (mUnlockDelay < 0.0f)
        {
            mStartUnlocks = true;
        }
    }
    _updateUnlockChain(dt);
    _updateChestRise(dt);
    _updateShare(dt);
    _updateParticles(dt);
    if (auto* back = widgetAs<Widget_Label>(W_SWAY_BACK))
    {
        // The sine turns the drift back and forth with a period of about 19 seconds (2 * pi /
        // 0.3333). The front label moves at half the strength and two seconds behind the back one,
        // and it sways only when the back label exists too.
        back->setTileAnimation(Vector2(std::sin(mElapsed * 0.3333f) * 0.002f, 0.0f));
        if (auto* front = widgetAs<Widget_Label>(W_SWAY_FRONT))
        {
            front->setTileAnimation(Vector2(std::sin((mElapsed - 2.0f) * 0.3333f) * 0.001f, 0.0f));
        }
    }
    // _startLevelIfRequested() sets the timer to half the transition length, so the quotient below
    // falls from 1 to 0. The clamp makes the last step set the volume to exactly 0. With music off
    // the timer still runs out, but the volume is left alone.
    if (mMusicFadeTimer > 0.0f)
    {
        mMusicFadeTimer = std::max(0.0f, mMusicFadeTimer - dt);
        if (GameSettings::musicOn)
        {
            SoundManager::getInstancePtr()->setMusicVolume(mMusicFadeTimer /
                                                           (OndrelConstants::DEFAULT_TRANSITION_FADE_LENGTH * 0.5f));
        }
    }
    _updateBonusFade(dt);
    if (mChestBody)
    {
        mChestBody->update(dt);
    }
    if (mChestLid)
    {
        mChestLid->update(dt);
    }
    for (auto& decoration : mDecorations)
    {
        decoration->update(dt);
    }
    // Runs after the steps above, so the widgets are updated with the sizes, angles and colours
    // set in this frame.
    mWidgetMgr->update(dt);
}

// Turns a raised mPlayRequested into the start of a level. The current level index points into one
// of two lists: the browser's files when no pack is selected, otherwise the pack's own file names.
void Screen_LevelSelect::_startLevelIfRequested()
{
    if (!mPlayRequested)
    {
        return;
    }
    // Cleared before the index is checked, so a request with a bad index is dropped and not tried
    // again each frame.
    mPlayRequested = false;
    const int index = GameSettings::currentLevelIndex;
    const bool browsing = GameSettings::currentLevelPackName.empty();
    const auto& files = browsing ? GameSettings::mLevelList : mLevelFilenames;
    // The test for a negative index must come first: cast to size_t, -1 would become a huge
    // number.
    if (index < 0 || static_cast<std::size_t>(index) >= files.size())
    {
        return;
    }
    const std::string& file = files[static_cast<std::size_t>(index)];
    const std::vector<int> storylines = {static_cast<int>(GameSettings::currentStoryline)};
    if (browsing)
    {
        // The browser lists image files, with their extension; a level
        // maker's own file has no row of the levels table.
        GameSettings::goPlayLevelFile(file, storylines);
    }
    else
    {
        GameSettings::goPlayLevel(file, -1, storylines);
    }
    mMusicFadeTimer = OndrelConstants::DEFAULT_TRANSITION_FADE_LENGTH * 0.5f;
}

// Plays the squash of a pressed level button while mPressTimer runs from 0.5 down to 0, and does
// nothing once it has run out.
void Screen_LevelSelect::_updatePressPulse(float dt)
{
    if (mPressTimer <= 0.0f)
    {
        return;
    }
    mPressTimer = std::max(0.0f, mPressTimer - dt);
    // Maps the remaining time to a curve position from 0 to 1: with 0.25 left, (0.5 - 0.25) * 2 =
    // 0.5.
    const float a = evaluateOr(mPressCurve, (0.5f - mPressTimer) * 2.0f);
    if (Widget* button = widget(mPressedButtonId))
    {
        // At a curve value of 0 the button is 75% as wide and 125% as high as at rest. At 1 both
        // factors are 1 and it has its normal size back.
        button->setBaseSize(
            Vector2(mButtonWorldSize.x * (0.75f + 0.25f * a), mButtonWorldSize.y * (1.25f - 0.25f * a)));
    }
}

// Runs a share post as a small state machine in the order 1, 3, 2, 0: fade the share buttons out,
// post with a screen capture, fade them in again. The fade comes first so that the buttons are not
// in the captured picture.
void Screen_LevelSelect::_updateShare(float dt)
{
    if (!mShareActive)
    {
        return;
    }
    switch (mShareStep)
    {
        case 1:
            mShareTimer += dt;
            if (mShareTimer > 1.0f)
            {
                mShareTimer = 1.0f;
                // The post waits for the next call. By the end of this one the code below has
                // already brought both buttons down to zero.
                mShareStep = 3;
            }
            break;
        case 3: {
            PropertyList post;
            post.setValueForKey("message", Property(std::string(kMicroBlogHandle) + " " +
                                                    SelectText::fillValue(TextManager::getString("TRI_DUCK_PACK_SHARE"),
                                                                          TextManager::getString("TITLE_AMORINE")) +
                                                    " #plinthwell"));
            post.setValueForKey("capture_screen", Property(1));
            sendMessage(MID_MicroBlogPost, post);
            mShareStep = 2;
            break;
        }
        case 2:
            mShareTimer -= dt;
            if (mShareTimer <= 0.0f)
            {
                mShareStep = 0;
                // Exactly 0 gives the full colours below. This pass has to restore them, because
                // with mShareActive cleared the next call returns at the top.
                mShareTimer = 0.0f;
                mShareActive = false;
                MenuSupport::sendShowAd(ST_LevelSelect);
            }
            break;
        default: break;
    }
    // The factor ends the fade at 0.6 of the timer, which leaves the buttons fully hidden from
    // there up to 1. At 0.3, f is about 0.5, c is 255 - 127 = 128 and half of the text colour is
    // gone.
    const float f = mShareTimer * 1.6666666f;
    const int c = f >= 1.0f ? 0 : (f <= 0.0f ? 255 : 255 + static_cast<int>(f * -255.0f));
    const float m = std::clamp(f, 0.0f, 1.0f);
    for (int id : {W_SHARE_MICROBLOG, W_SHARE_SOCIAL})
    {
        fadeButton(widgetAs<Widget_PushButton>(id), c, mShareTextColor, m);
    }
}

// Fades one button in as mBonusFadeTimer runs out. Above 1 the button stays invisible, so a larger
// starting value acts as a delay. At 0.25, c is 255 - 63 = 192 and the text has three quarters of
// its colour.
void Screen_LevelSelect::_updateBonusFade(float dt)
{
    if (mBonusFadeTimer <= 0.0f)
    {
        return;
    }
    mBonusFadeTimer -= dt;
    // The call in which the timer drops to 0 or below still goes on with m = 0, which leaves the
    // button at its full colour before later calls return early.
    const float m = mBonusFadeTimer <= 0.0f ? 0.0f : std::min(1.0f, mBonusFadeTimer);
    const int c = mBonusFadeTimer >= 1.0f ? 0 : (mBonusFadeTimer <= 0.0f ? 255 : 255 + static_cast<int>(m * -255.0f));
    fadeButton(widgetAs<Widget_PushButton>(mBonusFadeButtonId), c, mButtonTextColor, m);
}

// Paints the screen from back to front as a series of separate batches. Moving something to
// another band changes what it covers. A call for layer 0 draws nothing.
void Screen_LevelSelect::draw(int layer)
{
    if (layer == 0)
    {
        return;
    }
    loadScreenMatrices();
    // Each band is flushed before the next one begins. Without that, queued sprites could be drawn
    // under a blend mode set later, or end up mixed with those of the next band.
    auto band = [this](auto&& body) {
        mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
        body();
        mSpriteBatch.flush();
    };
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    band([this] { mWidgetMgr->drawLayerRange(mSpriteBatch, 0, 0); });
    // With GL_DST_COLOR the colours of layer 1 are multiplied by what is already on the screen, so
    // it shades layer 0. An opaque 0.5 over 0.8 gives 0.4. The usual mode must be set again
    // afterwards.
    GraphicsGL::setAlphaBlending(true, GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
    band([this] { mWidgetMgr->drawLayerRange(mSpriteBatch, 1, 1); });
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    band([this] {
        // The fifth decoration goes in this earlier band, behind the character, and the next band
        // draws the first four. The size check covers a list with fewer entries.
        if (mDecorations.size() > 4)
        {
            mDecorations[4]->draw(&mSpriteBatch);
        }
        mWidgetMgr->drawLayerRange(mSpriteBatch, 2, 3);
        for (auto& gift : mUnlockSprites)
        {
            gift->draw(&mSpriteBatch);
        }
    });
    band([this] {
        if (mCharacter != nullptr)
        {
            mCharacter->draw(&mSpriteBatch, true, false);
        }
        for (std::size_t k = 0; k < mDecorations.size() && k < 4; ++k)
        {
            mDecorations[k]->draw(&mSpriteBatch);
        }
        mWidgetMgr->drawLayerRange(mSpriteBatch, 4, 4);
    });
    band([this] {
        for (auto& strand : mStrandsBack)
        {
            strand->draw(&mSpriteBatch);
        }
        mWidgetMgr->drawLayerRange(mSpriteBatch, 5, 8);
        if (mChestBody)
        {
            mChestBody->draw(&mSpriteBatch);
        }
        if (mChestLid)
        {
            mChestLid->draw(&mSpriteBatch);
        }
        if (mParticles)
        {
            mParticles->drawParticles(mSpriteBatch, mParticleTextures, Color::White, mParticleLayer);
        }
    });
    band([this] {
        for (auto& strand : mStrandsFront)
        {
            strand->draw(&mSpriteBatch);
        }
        mWidgetMgr->drawLayerRange(mSpriteBatch, 9, -1);
    });
}

} // namespace Ondrel
