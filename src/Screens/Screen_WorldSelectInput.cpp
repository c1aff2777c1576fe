// The pack select once its tiles exist: the arrival (scroll, lock turn and
// fade, present), the tile bounce, the sliding bottom buttons, the drifting
// backdrops, taps, the platform's answers, drawing and the back key.

#include "Screens/Screen_WorldSelect.h"

#include "Drawing/ColourScale.h"
#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"
#include "Screens/MenuSupport.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "Screens/SelectText.h"
#include "World/GameConstants.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GUI/Widget_ScrollableSet.h"
#include "Graphics/GraphicsGL.h"
#include "Screens/ScreenManager.h"
#include "Screens/Transition.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

// Runs the pack select after its tiles are built. update() drives everything timed: it counts
// mStepTimer down, lets _runArrivalStep() change the step, and then _updateArrivalFades() draws
// the progress of that step from the same timer. A present takes a detour, since its sprite's stop
// event ends the arrival instead of the timer. Taps arrive in handleEvent(), which tells fixed
// widgets from tiles and sends tiles on by kind. Leaving, switching storyline and starting levels
// go through GameSettings and ScreenManager, and the next select screen reads its state from
// there.
constexpr int SOUND_BOUNCE = 10;
constexpr int SOUND_UNLOCK = 132;
constexpr int SOUND_PRESENT = 212;
constexpr int TRANSITION_SLIDE = 3;
constexpr int SLIDE_INDEX = 4;
const Vector2 kStarTileSpeed(0.0005f, 0.0f);

// A button takes the colour as its normal colour and a label as its background. Null and other
// widget kinds are ignored, so callers can pass the result of a lookup unchecked.
void setWidgetColour(Widget* w, const Color& colour)
{
    if (w == nullptr)
    {
        return;
    }
    if (auto* button = dynamic_cast<Widget_PushButton*>(w))
    {
        button->mNormalColor = colour;
    }
    else if (auto* label = dynamic_cast<Widget_Label*>(w))
    {
        label->mBGColor = colour;
    }
}

PropertyList storylineSwitchProperties()
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    PropertyList p;
    p.setValueForKey(Transition::tk_color, Property(Color::Black));
    p.setValueForKey(Transition::tk_slideMaskTexture, Property("/Textures/vexley_transition.jpg"));
    // The height follows from the width alone: a screen 1000 wide gives a mask of 1000 by 2070,
    // whatever the screen's height.
    p.setValueForKey(Transition::tk_slideMaskSize, Property(Vector2(screen.x, screen.x * 2.07f)));
    p.setValueForKey(Transition::tk_fontName, Property("outlined"));
    p.setValueForKey(Transition::tk_fontColor, Property(Color(34, 124, 158, 255)));
    p.setValueForKey(Transition::tk_fontText, Property(TextManager::getString("LOADING")));
    p.setValueForKey(Transition::tk_fontPos, Property(Vector2(0.5f, 0.5f)));
    p.setValueForKey(Transition::tk_fontScale, Property(0.6f));
    return p;
}

} // namespace

void Screen_WorldSelect::update(float elapsedSeconds, bool isTopScreen)
{
    (void)isTopScreen;
    const float dt = elapsedSeconds;
    // Frees the sprite whose stop event came in an earlier frame, when none of its own code is
    // running any more.
    mFinishedPresent.reset();
    mElapsed += dt;
    mWidgetMgr->update(dt);
    _updateBounce(dt);

    if (mArrivalStep != AS_IDLE)
    {
        mStepTimer -= dt;
        // A step runs in the first frame in which its time has gone below zero. It sets the timer
        // for the step that follows, so a timer left at 0 fires in the next frame.
        if (mStepTimer < 0.0f)
        {
            _runArrivalStep();
        }
    }
    // Comes after the step change, so a new step is shown from its start and a finished one is not
    // drawn past its end.
    _updateArrivalFades();
    _updateButtonSlide(dt);

    if (mPresentTile != -1 && mPresentSprite)
    {
        if (Widget* dated = tileWidget(mPresentTile, ROLE_BUTTON))
        {
            // The sprite is not a widget, so it has to be moved along with the tile while the row
            // scrolls.
            mPresentSprite->setLocalPosition(dated->getWorldPosition());
        }
        // May call _spriteAnimationEventCallback(), which empties mPresentSprite, so nothing below
        // may use the pointer.
        mPresentSprite->update(dt);
    }
    if (auto* far = widgetAs<Widget_Label>(W_BACKDROP_FAR))
    {
        // The speed swings between -0.002 and 0.002 about every 19 seconds, so the backdrop drifts
        // back and forth. The near one moves at half that speed and two seconds behind.
        far->setTileAnimation(Vector2(0.002f * std::sin(mElapsed / 3.0f), 0.0f));
    }
    if (auto* near = widgetAs<Widget_Label>(W_BACKDROP_NEAR))
    {
        near->setTileAnimation(Vector2(0.001f * std::sin((mElapsed - 2.0f) / 3.0f), 0.0f));
    }
    if (auto* stars = widgetAs<Widget_Label>(W_STARS_BACKDROP))
    {
        stars->setTileAnimation(kStarTileSpeed);
    }
    if (mMusicFadeTimer > 0.0f)
    {
        // _tapPack() starts the timer at half the fade length, so the quotient runs from 1 down to
        // 0. The clamp keeps the last volume from going negative.
        mMusicFadeTimer = std::max(0.0f, mMusicFadeTimer - dt);
        if (GameSettings::musicOn)
        {
            SoundManager::getInstancePtr()->setMusicVolume(mMusicFadeTimer /
                                                           (OndrelConstants::DEFAULT_TRANSITION_FADE_LENGTH * 0.5f));
        }
    }
    if (mNewVexleyContent)
    {
        if (Widget* badge = widget(W_NEW_BADGE))
        {
            // Pulses the badge between 0.8 and 1.0 of its size.
            const float s = 0.9f + 0.1f * std::sin(8.0f * mElapsed);
            badge->setLocalScale(Vector2(s, s));
        }
    }
}

// Moves the arrival on by one step. An unlock goes through start, turn and fade to idle, while the
// locked and open arrivals end in a single step. Going idle stops further calls from update().
void Screen_WorldSelect::_runArrivalStep()
{
    auto* scroller = widgetAs<Widget_ScrollableSet>(W_SCROLLER);
    switch (mArrivalStep)
    {
        case AS_UNLOCK_START:
            SoundManager::getInstancePtr()->playSoundFromGroup(SOUND_UNLOCK, 1.0f, 1.0f);
            // _updateArrivalFades() measures the turn as 0.5 minus the timer, so the two values
            // must be changed together.
            mStepTimer = 0.5f;
            mArrivalStep = AS_UNLOCK_TURN;
            if (scroller != nullptr)
            {
                scroller->dollyFromTo(mMoveToIndex, mMoveToIndex, 0.5f);
            }
            break;
        case AS_UNLOCK_TURN:
            // The fade reads 1 minus the timer as its progress, so the step has to last one
            // second.
            mStepTimer = 1.0f;
            mArrivalStep = AS_UNLOCK_FADE;
            if (!mPicksRevealed)
            {
                if (auto* overlay = widgetAs<Widget_Label>(W_UNLOCK_OVERLAY))
                {
                    overlay->setTileAnimation(Vector2(0.01f, -0.01f));
                }
            }
            if (scroller != nullptr)
            {
                scroller->dollyFromTo(mMoveToIndex, mMoveToIndex, 1.0f);
            }
            break;
        case AS_UNLOCK_FADE:
            mStepTimer = 0.0f;
            mArrivalStep = AS_IDLE;
            if (mPicksRevealed)
            {
                PropertyList dialogue;
                dialogue.setValueForKey("DialogueType", Property(0));
                dialogue.setValueForKey("Header", Property(TextManager::getString("NICE_RAZARUZ")));
                dialogue.setValueForKey(
                    "Body", Property(SelectText::fillValue(TextManager::getString("NICE_RAZARUZ_BODY"), 5)));
                pushDialogue(dialogue);
                // Touches are let through again from here on; until then the three touch handlers
                // drop them.
                mPicksRevealPending = false;
            }
            else if (mRevealTile != -1)
            {
                // The fade has made these parts transparent; now they are hidden altogether. The
                // bonus pack skips this, since its tile was fading in.
                for (int role : {ROLE_STARS_TEXT, ROLE_STARS_ICON, ROLE_LOCK_TOP, ROLE_LOCK_BODY})
                {
                    if (Widget* part = tileWidget(mRevealTile, role))
                    {
                        part->mVisible = false;
                    }
                }
                if (Widget* overlay = widget(W_UNLOCK_OVERLAY))
                {
                    overlay->mVisible = false;
                }
            }
            _setButtonsEnabled(true);
            break;
        case AS_LOCKED_ARRIVAL:
        case AS_OPEN_ARRIVAL: {
            // Must be read before the step is set to idle, or the two arrivals could no longer be
            // told apart.
            const bool locked = mArrivalStep == AS_LOCKED_ARRIVAL;
            mStepTimer = 0.0f;
            mArrivalStep = AS_IDLE;
            // The buttons are not enabled on this path. The sprite's stop event does that once the
            // unwrapping has ended.
            if (mPresentTile != -1)
            {
                _openPresent();
                break;
            }
            if (locked)
            {
                if (mVexleyHighlight)
                {
                    PropertyList dialogue;
                    dialogue.setValueForKey("DialogueType", Property(0));
                    dialogue.setValueForKey("Header", Property(TextManager::getString("VEXLEY_REVEAL_TITLE")));
                    dialogue.setValueForKey("Body", Property(TextManager::getString("VEXLEY_REVEAL_BODY")));
                    pushDialogue(dialogue);
                }
                else if (mMoveToIndex >= 0 && static_cast<std::size_t>(mMoveToIndex) < mTiles.size())
                {
                    const int p = mTiles[static_cast<std::size_t>(mMoveToIndex)].pack;
                    // Other tiles have pack -1, which must not index mStarsNeeded. A pack without
                    // levels or without missing stars gets no explanation.
                    if (p >= 0 && mStarsNeeded[static_cast<std::size_t>(p)] >= 1 && _packHasLevels(p))
                    {
                        _lockedPackDialogue(p);
                    }
                }
            }
            _setButtonsEnabled(true);
            break;
        }
        default: break;
    }
}

// Only starts the unwrapping. _spriteAnimationEventCallback() shows the tile when the animation
// stops.
void Screen_WorldSelect::_openPresent()
{
    if (mPresentSprite)
    {
        mPresentSprite->playAnimation("Open");
    }
    SoundManager::getInstancePtr()->playSoundFromGroup(SOUND_PRESENT, 1.0f, 1.0f);
}

// Ends the present: shows the dated tile, bounces it and gives the buttons back. Other events, and
// a stop after the present has gone, are ignored.
void Screen_WorldSelect::_spriteAnimationEventCallback(void* data)
{
    const auto* event = static_cast<const Sprite::EventParameters*>(data);
    if (event == nullptr || event->eventType != SpriteAnimation::EVENT_STOPPED || mPresentTile == -1)
    {
        return;
    }
    if (Widget* dated = tileWidget(mPresentTile, ROLE_BUTTON))
    {
        if (mPresentSprite)
        {
            // Shifts the tile by the offset of the animation's current frame, so it does not jump
            // when it replaces the sprite.
            dated->applyPositionOffset(mPresentSprite->getCurrentFrameOffset());
        }
        dated->mVisible = true;
    }
    _bounce(mPresentTile);
    // From here update() and draw() leave the sprite out, and a tap on the tile can open its
    // levels.
    mPresentTile = -1;
    // The sprite is the one calling: it goes at the next update.
    mFinishedPresent = std::move(mPresentSprite);
    _setButtonsEnabled(true);
}

// Sets the look of the unlock from mStepTimer alone and keeps no progress of its own. The bonus
// pack fades in, other packs lose their lock and star text, and in the turn step the lock's top
// rotates.
void Screen_WorldSelect::_updateArrivalFades()
{
    if (mArrivalStep == AS_UNLOCK_FADE)
    {
        // Runs from 0 to 1 as the step's second passes; with 0.25 seconds left it is 0.75.
        const float u = 1.0f - mStepTimer;
        if (mPicksRevealed)
        {
            // A cosine ease with a soft start and end: u of 0, 0.5 and 1 gives 0, 0.5 and 1, and
            // so scales of 0.75, 0.875 and 1.
            const float a = 0.5f - 0.5f * static_cast<float>(std::cos(std::numbers::pi * u));
            const float s = 0.75f + 0.25f * a;
            const int v = fadeLevel(u);
            for (int role : {ROLE_BUTTON, ROLE_FRAME})
            {
                if (Widget* part = tileWidget(mRevealTile, role))
                {
                    part->setLocalScale(Vector2(s, s));
                    setWidgetColour(part, Color(v, v, v, v));
                }
            }
            if (auto* title = dynamic_cast<Widget_Label*>(tileWidget(mRevealTile, ROLE_TITLE)))
            {
                title->mTextColor = u <= 0.0f ? Color(0, 0, 0, 0) : scaledColour(mSavedTextColor, std::min(1.0f, u));
            }
        }
        else
        {
            // The same level goes into all four channels because draw() blends with GL_ONE, which
            // expects colours already multiplied by their alpha. Lowering alpha alone would leave
            // the parts glowing.
            const int v = 255 - fadeLevel(u);
            for (int role : {ROLE_LOCK_BODY, ROLE_LOCK_TOP, ROLE_STARS_ICON})
            {
                setWidgetColour(tileWidget(mRevealTile, role), Color(v, v, v, v));
            }
            const float left = 1.0f - std::min(1.0f, u);
            // The overlay starts from the lock's own colour rather than white, so that colour is
            // scaled down instead of set to a grey level.
            setWidgetColour(widget(W_UNLOCK_OVERLAY), scaledColour(mLockColor, left));
            if (auto* text = dynamic_cast<Widget_Label*>(tileWidget(mRevealTile, ROLE_STARS_TEXT)))
            {
                text->mTextColor = scaledColour(mSavedTextColor, left);
            }
        }
    }
    else if (mArrivalStep == AS_UNLOCK_TURN && !mPicksRevealed && !mVexleyHighlight)
    {
        if (Widget* top = tileWidget(mRevealTile, ROLE_LOCK_TOP))
        {
            // Grows from 0 to 80 over the half second; with 0.25 seconds left it is 40.
            top->setRotation((0.5f - mStepTimer) * 160.0f);
        }
    }
}

// Slides the two bottom buttons away when the scroller reaches SLIDE_INDEX and back when it leaves
// it. Moves between other tiles only update mLastScrollIndex.
void Screen_WorldSelect::_updateButtonSlide(float dt)
{
    auto* scroller = widgetAs<Widget_ScrollableSet>(W_SCROLLER);
    if (scroller == nullptr)
    {
        return;
    }
    mButtonSlideElapsed += dt;
    const int i = scroller->getCurrentIndex();
    if (i != mLastScrollIndex)
    {
        if (i == SLIDE_INDEX)
        {
            mButtonSlideElapsed = 0.0f;
            mButtonSlideDone = false;
            mButtonsSlideIn = false;
        }
        else if (mLastScrollIndex == SLIDE_INDEX)
        {
            // Coming from SLIDE_INDEX, the same timer starts again with the direction reversed,
            // even if the slide out has not finished.
            mButtonSlideElapsed = 0.0f;
            mButtonSlideDone = false;
            mButtonsSlideIn = true;
        }
        mLastScrollIndex = i;
        return;
    }
    if (mButtonSlideDone)
    {
        return;
    }
    // Doubling the time maps the half second of the slide onto the curve's range of 0 to 1.
    const float c = evaluateOr(mEaseCurve, 2.0f * mButtonSlideElapsed);
    const float drop = 0.5f * ScreenCoord::sScreenSize.y;
    for (auto [id, home] :
         {std::pair{W_ACHIEVEMENTS, mAchievementsButtonHome}, std::pair{W_COLLECTIBLES, mCollectiblesButtonHome}})
    {
        Widget* button = widget(id);
        if (button == nullptr)
        {
            continue;
        }
        const Vector2 off = home + Vector2(0.0f, drop);
        // Both ways interpolate from fixed end points, so errors do not add up. With a screen
        // height of 800 the drop is 400: at c = 0.25 a button sliding out is 100 from home, and
        // one sliding in is still 300 away.
        button->setLocalPosition(mButtonsSlideIn ? off + (home - off) * c : home + (off - home) * c);
    }
    // Tested after the buttons are placed, so the closing frame still moves them.
    if (mButtonSlideElapsed > 0.5f)
    {
        mButtonSlideElapsed = 0.0f;
        mButtonSlideDone = true;
    }
}

// ---------------------------------------------------------------- bounce

void Screen_WorldSelect::_bounce(int tile)
{
    // One tile bounces at a time, and a request during a bounce is dropped together with its
    // sound. Comparing with exactly 0 works because _updateBounce() clamps the timer to 0 at the
    // end.
    if (mBounceTimer != 0.0f)
    {
        return;
    }
    mBounceTile = tile;
    mBounceTimer = 0.5f;
    SoundManager::getInstancePtr()->playSoundFromGroup(SOUND_BOUNCE, 1.0f, 1.0f);
}

// Squashes the tile by setting base sizes from the stored originals, not from the widget's present
// size, so repeated frames do not compound the change.
void Screen_WorldSelect::_updateBounce(float dt)
{
    if (mBounceTimer <= 0.0f || mBounceTile < 0)
    {
        return;
    }
    mBounceTimer = std::max(0.0f, mBounceTimer - dt);
    const float c = evaluateOr(mBounceCurve, 2.0f * (0.5f - mBounceTimer));
    // Width and height change in opposite directions. A curve value of 1 leaves the size alone, 0
    // gives 0.85 by 1.15, and 1.2 gives 1.03 by 0.97.
    const Vector2 squash(1.0f + 0.15f * (c - 1.0f), 1.0f - 0.15f * (c - 1.0f));
    const int t = mBounceTile;
    const int p = mTiles[static_cast<std::size_t>(t)].pack;
    // Tiles that are no level pack have pack -1, so the range test must come before the lookup in
    // mPackOpen.
    const bool openPack = p >= 0 && mPackOpen[static_cast<std::size_t>(p)];
    Vector2 buttonBase = mTileSize;
    // An open pack squashes its button alone; for other tiles the frame and the locked icon have
    // to follow, or they would stand still over a moving button.
    bool partsToo = !openPack;
    if (t == mMerchTile)
    {
        // The special tiles' buttons are larger than the frame by their own factors. The bounce
        // has to use those same sizes, or the tile would change size when it ends.
        buttonBase = mFrameSize * Vector2(1.2892308f, 1.0892308f);
    }
    else if (t == mVexleyTile)
    {
        buttonBase = mFrameSize * 1.2061539f;
    }
    else if (t == mCalendarTile)
    {
        buttonBase = mCalendarOpen ? mFrameSize * Vector2(1.3f, 1.1266667f) : mFrameSize;
    }
    else if (openPack)
    {
        partsToo = false;
    }
    if (Widget* button = tileWidget(t, ROLE_BUTTON))
    {
        button->setBaseSize(buttonBase * squash);
    }
    if (partsToo)
    {
        if (Widget* frame = tileWidget(t, ROLE_FRAME))
        {
            frame->setBaseSize(mFrameSize * squash);
        }
        if (Widget* icon = tileWidget(t, ROLE_LOCKED_ICON))
        {
            icon->setBaseSize(mLockedIconSize * squash);
        }
    }
}

// ---------------------------------------------------------------- input

void Screen_WorldSelect::_fadeTo(unsigned int screen, const PropertyList& properties)
{
    // The stack is emptied before the push, since the other order would remove the new screen too.
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(screen, properties);
    MenuSupport::commitStandardFade();
}

// Handles the layout's fixed buttons first and then looks the id up among the tiles. Ids that
// belong to neither are ignored.
void Screen_WorldSelect::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* widget)
{
    (void)result;
    (void)widget;
    switch (widgetId)
    {
        case W_ACHIEVEMENTS: {
            PropertyList back;
            back.setValueForKey("BackScreen", Property(static_cast<int>(ST_WorldSelect)));
            _fadeTo(ST_Achievements, back);
            return;
        }
        case W_COLLECTIBLES: _fadeTo(ST_Collectibles); return;
        case W_BACK: backKeyPressed(); return;
        case W_CHALLENGES: _fadeTo(ST_Challenges); return;
        case W_FOOD: _fadeTo(ST_FoodPyramid); return;
        case W_PLANETS:
            GameSettings::goPlayLevel("/Levels/planets", -1, {static_cast<int>(GameSettings::currentStoryline)});
            return;
        default: break;
    }
    const int t = tileOfButton(widgetId);
    if (t < 0)
    {
        return;
    }
    // These three tiles are tested before the pack check, so a row of theirs that has a level pack
    // type still acts as a special tile.
    if (t == mVexleyTile)
    {
        _bounce(t);
        MenuSupport::sendPageView("vexley_teaser");
        // With no stars in mStorylineStars the tap only explains what is missing and the storyline
        // stays.
        if (mStorylineStars == 0)
        {
            PropertyList dialogue;
            dialogue.setValueForKey("DialogueType", Property(0));
            dialogue.setValueForKey("Header", Property(TextManager::getString("VEXLEY_TOO_SOON_TITLE")));
            dialogue.setValueForKey("Body",
                                    Property(SelectText::fillValue(TextManager::getString("VEXLEY_TOO_SOON_BODY"),
                                                                   TextManager::getString("LP_ONE"))));
            pushDialogue(dialogue);
            return;
        }
        if (mNewVexleyContent)
        {
            // Following the tile uses up the notice of new content, so the flag is cleared in the
            // database before the switch.
            PlayerDatabase::execute("UPDATE PlayerData SET EventValue=0 WHERE EventName='NewVexleyContent'");
        }
        _switchStoryline(OndrelConstants::ST_VEXLEY, false);
        return;
    }
    if (t == mTobbelTile)
    {
        _bounce(t);
        MenuSupport::sendPageView("tobbel_teaser");
        _switchStoryline(OndrelConstants::ST_TOBBEL, true);
        return;
    }
    if (t == mMerchTile)
    {
        _bounce(t);
        MenuSupport::sendPageView("merch_pack");
        PropertyList link;
        link.setValueForKey("URLName", Property(0));
        sendMessage(MID_OpenInAppLink, link);
        return;
    }
    if (mTiles[static_cast<std::size_t>(t)].pack >= 0)
    {
        _tapPack(t);
        return;
    }
    if (t == mMoreComingSoonTile)
    {
        _bounce(t);
        return;
    }
    if (t == mCalendarTile)
    {
        _tapCalendar(t);
        return;
    }
    // Last in line: a tile that is not a dated pack with levels gets no reaction at all.
    _tapDatedPack(t);
}

bool Screen_WorldSelect::_tapDatedPack(int t)
{
    const Tile& tile = mTiles[static_cast<std::size_t>(t)];
    if (tile.type != PACK_TYPE_DATED || !GameSettings::packContainsLevels(tile.name))
    {
        return false;
    }
    _bounce(t);
    // While the present still covers the tile, or before its date, a tap only bounces it.
    if (tile.unlocked && mPresentTile != t)
    {
        // Not one of the numbered packs: its levels open in the level list.
        bool showsLevelSelect = true;
        GameSettings::goPlayPack(tile.name, -1, showsLevelSelect);
    }
    return true;
}

// Replaces this screen with a new select for the other storyline. The storyline has to be set
// before the push, because the new screen reads it when it builds its list.
void Screen_WorldSelect::_switchStoryline(int storyline, bool fromRight)
{
    GameSettings::currentStoryline = static_cast<OndrelConstants::StorylineType>(storyline);
    if (storyline == OndrelConstants::ST_VEXLEY)
    {
        // Recorded only on the way to this storyline. When the player comes back,
        // _chooseCurrentPack() sees it and picks the first pack.
        GameSettings::lastStoryline = GameSettings::currentStoryline;
    }
    else
    {
        GameSettings::currentLevelIndex = -1;
    }
    GameSettings::currentLevelPackName.clear();
    // -1 makes the new screen choose a current pack; the old index would refer to the other
    // storyline's list.
    GameSettings::currentLevelPackIndex = -1;
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(ST_WorldSelect);
    PropertyList properties = storylineSwitchProperties();
    if (fromRight)
    {
        properties.setValueForKey(Transition::tk_slideDirection, Property(3));
    }
    ScreenManager::commitScreenChanges(TRANSITION_SLIDE, 1.5f, properties);
}

// Expects a tile whose pack is 0 or more, which handleEvent() has checked. A locked pack is passed
// on, an open one starts.
void Screen_WorldSelect::_tapPack(int t)
{
    const int p = mTiles[static_cast<std::size_t>(t)].pack;
    if (!mPackOpen[static_cast<std::size_t>(p)])
    {
        _tapLockedPack(t);
        return;
    }
    // mPackOpen can be true for a pack without levels, since _readTiles() also marks packs as open
    // when no stars are missing.
    if (!_packHasLevels(p))
    {
        // Its levels have gone: treated as locked from now on.
        _bounce(t);
        mPackOpen[static_cast<std::size_t>(p)] = false;
        return;
    }
    bool showsLevelSelect = true;
    GameSettings::goPlayPack(mPackNames[static_cast<std::size_t>(p)], p, showsLevelSelect);
    // goPlayPack() reports through the flag whether the level list comes up. When a level starts
    // directly, the music is faded out by update().
    if (!showsLevelSelect && GameSettings::musicOn)
    {
        mMusicFadeTimer = OndrelConstants::DEFAULT_TRANSITION_FADE_LENGTH * 0.5f;
    }
}

// Remembers the tapped pack as the current index, which _chooseCurrentPack() then leaves alone on
// a later visit. The bounce comes in any case; the dialogue only when stars are missing and the
// pack has levels.
void Screen_WorldSelect::_tapLockedPack(int t)
{
    const int p = mTiles[static_cast<std::size_t>(t)].pack;
    GameSettings::selectedLevelPackName = mPackNames[static_cast<std::size_t>(p)];
    GameSettings::currentLevelPackIndex = p;
    _bounce(t);
    if (mStarsNeeded[static_cast<std::size_t>(p)] >= 1 && _packHasLevels(p))
    {
        _lockedPackDialogue(p);
    }
}

// Needs a valid pack index, as it does no range check. A stored need of 7 puts 7 into the text.
void Screen_WorldSelect::_lockedPackDialogue(int p)
{
    PropertyList dialogue;
    dialogue.setValueForKey("DialogueType", Property(0));
    dialogue.setValueForKey("Header", Property(TextManager::getString("PACK_LOCKED_HEADER")));
    dialogue.setValueForKey("Body", Property(SelectText::fillValue(TextManager::getString("PACK_LOCKED_BODY"),
                                                                   mStarsNeeded[static_cast<std::size_t>(p)])));
    pushDialogue(dialogue);
}

// Asks the database again instead of using the tile's copy, so the answer reflects the row at the
// time of the tap. If the row is gone, the tap has no effect, not even a bounce.
void Screen_WorldSelect::_tapCalendar(int t)
{
    auto it = PlayerDatabase::rows(
        "SELECT Unlocked, IFNULL(strftime('%s', StartDate), 0) FROM LevelPackInfo WHERE ID=? AND Storyline=?",
        {mTiles[static_cast<std::size_t>(t)].id, static_cast<int>(GameSettings::currentStoryline)});
    if (!it.next())
    {
        return;
    }
    _bounce(t);
    if (it.getBoolAtIndex(0))
    {
        PropertyList link;
        link.setValueForKey("URLName", Property(1));
        sendMessage(MID_OpenInAppLink, link);
        return;
    }
    PropertyList alert;
    // The date travels as Unix seconds from the query and is turned into text here; a row without
    // a start date yields 0.
    alert.setValueForKey(
        "Text", Property(SelectText::formatUtcDate(TextManager::getString("DO_NOT_OPEN"), it.getLongAtIndex(1))));
    // Pushed without emptying the stack, so the pack select stays underneath the alert.
    ScreenManager::pushScreen(ST_FullScreenAlert, alert);
    ScreenManager::commitScreenChanges();
}

// Returns true only for an answer it has acted on. The id is tested first, so claimAnswer() is not
// called for other messages.
bool Screen_WorldSelect::messageRx(const Message& message)
{
    // The sibling game's content answer is acted on only when this screen
    // asked; it never asks, so an answer meant for another screen (or none)
    // cannot move the player away.
    if (message.getId() == MID_ZorritContentStatus && claimAnswer(message))
    {
        ScreenManager::popAllScreens();
        // The property decides between handing over to the sibling game and showing its demo
        // screen. Both paths share the fade below.
        if (message.mProperties["exists"].asInt() == 1)
        {
            PropertyList handOver;
            handOver.setValueForKey("UnloadCharacters", Property(1));
            ScreenManager::pushScreen(ST_GameTransition, handOver);
        }
        else
        {
            ScreenManager::pushScreen(ST_ZorritDemo);
        }
        PropertyList fade;
        fade.setValueForKey(Transition::tk_pauseLength,
                            Property(OndrelConstants::DEFAULT_TRANSITION_FADE_PAUSE_LENGTH));
        ScreenManager::commitScreenChanges(GameSettings::TRANSITION_FADE,
                                           OndrelConstants::DEFAULT_TRANSITION_FADE_LENGTH, fade);
        return true;
    }
    return false;
}

// This and the two handlers below drop touches while the bonus pack's reveal is pending, so the
// player cannot scroll or tap during it. _revealBonusPack() sets the flag and the end of the fade
// step clears it.
void Screen_WorldSelect::touchDown(int touchId, Vector2 position)
{
    if (!mPicksRevealPending)
    {
        OndrelScreen::touchDown(touchId, position);
    }
}

void Screen_WorldSelect::touchMoved(int touchId, Vector2 position, Vector2 lastPosition)
{
    if (!mPicksRevealPending)
    {
        OndrelScreen::touchMoved(touchId, position, lastPosition);
    }
}

void Screen_WorldSelect::touchUp(int touchId, Vector2 position)
{
    if (!mPicksRevealPending)
    {
        OndrelScreen::touchUp(touchId, position);
    }
}

// Also serves the on-screen back button. mLeaving makes a second press during the fade do nothing,
// which would otherwise queue the main menu again.
void Screen_WorldSelect::backKeyPressed()
{
    if (mLeaving)
    {
        return;
    }
    mLeaving = true;
    _fadeTo(ST_MainMenu);
}

// Draws the widgets in three passes, because layer 1 needs another blend mode. Each batch is
// flushed before the mode changes; otherwise its sprites would be drawn with the next pass's
// blending.
void Screen_WorldSelect::draw(int layer)
{
    if (layer == 0)
    {
        return;
    }
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    loadScreenMatrices();
    mWidgetMgr->drawLayerRange(mSpriteBatch, 0, 0);
    mSpriteBatch.flush();
    // Multiplies layer 1 with what is already on screen: an opaque 0.5 over 0.8 gives 0.4, and a
    // fully transparent pixel leaves the background unchanged. Layer 0 must therefore be drawn
    // first.
    GraphicsGL::setAlphaBlending(true, GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    mWidgetMgr->drawLayerRange(mSpriteBatch, 1, 1);
    mSpriteBatch.flush();
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    mWidgetMgr->drawLayerRange(mSpriteBatch, 2, -1);
    // The same pair of conditions as in update(), so the sprite is drawn only while it is also
    // being moved with its tile.
    if (mPresentTile != -1 && mPresentSprite)
    {
        mPresentSprite->draw(&mSpriteBatch);
    }
    mSpriteBatch.flush();
}

} // namespace Ondrel
