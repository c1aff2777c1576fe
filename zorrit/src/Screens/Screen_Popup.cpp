/*
 * Shows the result of a won level and leads on to a replay, the next level or a menu. The
 * properties have to be read before enter, because the bonus and secret flags choose the
 * characters and the layout; once the layout has loaded, _finishedLoadingWidgets fills the labels
 * and gives the widgets their animation entries. From then on update drives widgets, effects,
 * messages and characters each frame. Replay and next only set mExiting, and update later steers
 * the play screen through LevelResultHost when its countdown has run out.
 */
#include "Screens/Screen_Popup.h"
#include "Screens/ZorritPlatformMessages.h"

#include "Drawing/SeaweedStrand.h"
#include "Progress/GameSettings.h"
#include "Screens/LevelResultHost.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenSettings.h"
#include "World/ZC.h"

#include "Achievements/AchievementManager.h"
#include "Animation/AnimationManager.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Database/DatabaseIterator.h"
#include "Graphics/BitmapFont.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Messages/BroadcastManager.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"

#include <algorithm>
#include <cmath>

namespace Zorrit
{

using namespace Kestovar;

// Time from the first update until the play screen under the popup is told to pause its drawing.
const float Screen_Popup::INTRO_DURATION = ZC::DEFAULT_TRANSITION_FADE_LENGTH;
// Has no x part, so the tube scrolls vertically. The background label takes it as a tile animation
// speed, while the tube tiles take it as a share of the screen height.
const Vector2 Screen_Popup::TUBE_TILE_SPEED(0.0f, 0.0025f);

namespace
{

constexpr int kSharedDatabase = 0;
// Used for receiving as well as for sending, so the popup listens in the same category that _send
// writes to.
constexpr int kMessageCategory = 16;
constexpr float kMessageFirstTimer = 5.0f;
// Indexed by the star count, which has to be clamped to 0..3 first.
constexpr const char* kStarCaptions[] = {"ZERO_STAR_WIN", "ONE_STAR_WIN", "TWO_STAR_WIN", "THREE_STAR_WIN"};

// Only the number 1 sets the flag; any other value clears it. A missing key leaves the field as it
// was and returns false.
bool readFlag(const PropertyList& properties, const char* key, bool& field)
{
    if (!properties.keyExists(key))
    {
        return false;
    }
    field = properties[key].asInt() == 1;
    return true;
}

// A missing key keeps the field's value, so mBonusTime stays at -1 and yields no message when
// "BonusTime" is not passed.
void readInt(const PropertyList& properties, const char* key, int& field)
{
    if (properties.keyExists(key))
    {
        field = properties[key].asInt();
    }
}

} // namespace

Screen_Popup::Screen_Popup() : OndrelScreen(SID_Popup), MessageReceiver(kMessageCategory)
{
    mDrawPauseCountdown = INTRO_DURATION;
}

Screen_Popup::~Screen_Popup()
{
    // The hero belongs to the character manager and can outlive the popup, so a listener left
    // behind would call into a destroyed screen.
    _removeCallbacks();
}

const Screen_Popup::AnimationInformation* Screen_Popup::animationOf(int widgetId) const
{
    // An unknown id gives a null widget, and _addEntry lets no null key into the map, so the
    // search ends in nullptr.
    const auto found = mAnimations.find(widget(widgetId));
    return found == mAnimations.end() ? nullptr : &found->second;
}

std::string Screen_Popup::bonusTimeText(int seconds)
{
    if (seconds <= 0)
    {
        return std::string();
    }
    // Seconds below ten get a leading zero: 65 gives 1 and 5, hence "1:05", and 75 gives "1:15".
    // Minutes are not split into hours, so 3600 reads "60:00".
    const int rest = seconds % 60;
    // The table's text is joined with our own digits, never used as a format.
    return TextManager::getString("BONUS_TIME") + " " + std::to_string(seconds / 60) + ":" + (rest < 10 ? "0" : "") +
           std::to_string(rest);
}

// --- Properties and entry -------------------------------------------------------

void Screen_Popup::loadPropertyList(const PropertyList& properties)
{
    readInt(properties, "Stars", mStars);
    readInt(properties, "BonusTime", mBonusTime);
    readInt(properties, "ScoreStars", mScoreStars);
    readInt(properties, "ScoreTime", mScoreTime);
    readInt(properties, "ScoreOverflow", mScoreOverflow);
    if (properties.keyExists("IsHighScore"))
    {
        // Takes any number other than zero, unlike the flags read by readFlag, which want exactly
        // 1.
        mIsHighScore = properties["IsHighScore"].asInt() != 0;
    }
    if (properties.keyExists("CollectibleID"))
    {
        mCollectibleId = properties["CollectibleID"].asString();
    }
    // Cleared first so that properties without these keys mean an ordinary level. The fields above
    // keep their earlier value instead.
    mIsBonus = false;
    mIsSecret = false;
    readFlag(properties, "IsBonus", mIsBonus);
    readFlag(properties, "IsSecret", mIsSecret);
    readFlag(properties, "ZorritHeadUp", mHeadUp);
}

void Screen_Popup::enter()
{
    // Has to come before _buildUI: the layout callback attaches the characters to their widgets
    // and skips those that do not exist yet.
    _createCharacters();
    if (GameSettings::currentLevelIndex == 3)
    {
        PropertyList event;
        event.setValueForKey("Event", Property("ScreenEvent"));
        event.setValueForKey("ScreenEnter", Property("Screen_Popup"));
        _send(MID_EnableInterstitial, event);
    }
    _buildUI();
    PropertyList screen;
    screen.setValueForKey("ScreenName", Property(static_cast<int>(SID_Popup)));
    _send(MID_ShowAds, screen);
    _createEffectSets();

    SoundManager* sound = SoundManager::getInstancePtr();
    DatabaseIterator music(kSharedDatabase, "SELECT Value FROM Settings WHERE Name=?", SQLParams{SQLValue("MusicOn")});
    // Without a settings row, or with a zero in it, the music is left alone. Group 0 is not
    // started again when it is already the current one.
    if (music.next() && music.getIntAtIndex(0) != 0 && sound->getCurrentMusicGroup() != 0)
    {
        sound->setMusicVolume(ZC::MUSIC_VOL);
        sound->playMusicFromGroup(0, false);
    }
    sound->newSoundFromGroup(390, guarded(&Screen_Popup::_gotSE), PropertyList());
}

void Screen_Popup::_gotSE(void* data)
{
    auto* loaded = static_cast<SoundManager::SoundInstanceLoadedParameters*>(data);
    // Replies for another group, or without an instance, are dropped, so the popup simply goes on
    // without a voice.
    if (loaded == nullptr || loaded->mInstance.get() == nullptr || loaded->mGroup != 390)
    {
        return;
    }
    // Kept so that exit can stop the line and beingStacked and regainedTop can pause and resume
    // it.
    mVoiceLine = loaded->mInstance;
    // The instance may already be playing when it arrives; starting it again is avoided.
    if (mVoiceLine->getState() != SoundEffectInstance::Playing)
    {
        mVoiceLine->play(1.0f);
    }
    if (!mVoiceLine->getSubtitleKey().empty())
    {
        SoundManager::getInstancePtr()->subtitlePlayed(mVoiceLine->getSubtitleKey(), mVoiceLine->getDuration());
    }
}

void Screen_Popup::_buildUI()
{
    // The bonus flag wins when both flags are set.
    const char* layout = mIsBonus ? LAYOUT_BONUS : (mIsSecret ? LAYOUT_SECRET : LAYOUT);
    loadLayout(layout, &Screen_Popup::_finishedLoadingWidgets);
}

void Screen_Popup::exit()
{
    if (mVoiceLine.get() != nullptr && mVoiceLine->getState() == SoundEffectInstance::Playing)
    {
        mVoiceLine->stop();
    }
}

void Screen_Popup::beingStacked()
{
    OndrelScreen::beingStacked();
    if (mVoiceLine.get() != nullptr && mVoiceLine->getState() == SoundEffectInstance::Playing)
    {
        mVoiceLine->pause();
    }
}

void Screen_Popup::regainedTop()
{
    // Resumes only a line that beingStacked paused. One that had already ended is not played a
    // second time.
    if (mVoiceLine.get() != nullptr && mVoiceLine->getState() == SoundEffectInstance::Paused)
    {
        mVoiceLine->play(1.0f);
    }
}

// --- Layout -------------------------------------------------------------------------

void Screen_Popup::_addEntry(Widget* w, const AnimationInformation& entry)
{
    if (w != nullptr)
    {
        mAnimations[w] = entry;
    }
}

// Receives a pointer to the success flag of the load. On failure it returns before anything is set
// up, so mLoaded stays false and there are no animation entries. The order below matters: texts
// and positions are settled first, then the entries are made, and their base positions are taken
// last.
void Screen_Popup::_finishedLoadingWidgets(void* data)
{
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    const Vector2 screen = ScreenCoord::sScreenSize;

    for (int id : {W_HIDDEN_A, W_HIDDEN_B})
    {
        if (Widget* w = widget(id))
        {
            w->mVisible = false;
        }
    }

    Widget* starSize = widget(W_STAR_SIZE);
    for (int k = 1; k <= 3; ++k)
    {
        Widget* star = widget(W_STAR_FIRST + k - 1);
        if (star == nullptr)
        {
            continue;
        }
        // Earned stars take the size of the W_STAR_SIZE widget, the others are hidden. With two
        // stars, widgets 130 and 131 show and 132 does not.
        if (k <= mStars)
        {
            star->setLocalScale(Vector2::One);
            if (starSize != nullptr)
            {
                star->setBaseSize(starSize->mBaseSize);
            }
        }
        else
        {
            star->mVisible = false;
        }
    }

    if (auto* caption = widgetAs<Widget_Label>(W_STAR_CAPTION))
    {
        caption->setText(TextManager::getString(kStarCaptions[std::clamp(mStars, 0, 3)]));
    }
    for (int id : {static_cast<int>(W_MESSAGE), static_cast<int>(W_HIDDEN_B)})
    {
        if (auto* text = widgetAs<Widget_Label>(id))
        {
            text->setText(std::string());
        }
    }

    const int language = static_cast<int>(TextManager::mCurrentLanguage);
    // For these four languages the captions and numbers get lower boxes, 67.5 percent of their
    // height: 40 becomes 27.
    if (language >= 9 && language <= 12)
    {
        for (int id = W_CAPTION_FIRST; id <= W_TOTAL; ++id)
        {
            // Jumps over 144 to 149, which lie between the captions (140 to 143) and the numbers
            // (150 to 153).
            if (id > W_CAPTION_FIRST + 3 && id < W_NUMBER_FIRST)
            {
                continue;
            }
            if (Widget* w = widget(id))
            {
                w->setBaseSize(Vector2(w->mBaseSize.x, w->mBaseSize.y * 0.675f));
            }
        }
    }

    if (mIsBonus)
    {
        _setUpBonusArea();
    }
    _setUpTubeAndHero();
    // Starts now although nobody is leaving yet. Until it has run out, update does not hand over
    // to the play screen and the tube tiles are not put back to their start.
    mExitCountdown = EXIT_DURATION;

    // Target and rate per number, in the order of widgets 150 to 153: time, stars, overflow and
    // their sum. The rows are indexed by id, so the order must match the layout.
    const int counts[4][2] = {{mScoreTime, TIME_COUNT_RATE},
                              {mScoreStars, TIME_COUNT_RATE},
                              {mScoreOverflow, TIME_COUNT_RATE},
                              {mScoreTime + mScoreStars + mScoreOverflow, TOTAL_COUNT_RATE}};
    // Walks the whole id range and skips ids the layout lacks. Entries slide vertically by
    // default; stars grow instead, and numbers count while they slide.
    for (int id = W_PANEL_FIRST; id <= W_PANEL_LAST; ++id)
    {
        Widget* w = widget(id);
        if (w == nullptr)
        {
            continue;
        }
        AnimationInformation entry;
        entry.mDuration = ENTRY_DURATION;
        entry.mSlideDirection = Vector2(0.0f, -1.0f);
        entry.mTypes = {AT_SLIDE};
        if (id >= W_STAR_FIRST && id < W_STAR_FIRST + 3)
        {
            entry.mTypes = {AT_SCALE};
            entry.mScaleTarget = 0.0f;
            // Stars wait for the panel and then follow each other at 0.025 s: with an entry of
            // 1.25 s, star 132 starts after 1.30 s.
            entry.mDelay = ENTRY_DURATION + 0.025f * static_cast<float>(id - W_STAR_FIRST);
        }
        else if (id >= W_NUMBER_FIRST && id <= W_TOTAL)
        {
            entry.mTypes.push_back(AT_COUNT);
            entry.mCountTarget = counts[id - W_NUMBER_FIRST][0];
            entry.mCountRate = counts[id - W_NUMBER_FIRST][1];
        }
        _addEntry(w, entry);
    }

    for (int id = W_CAPTION_FIRST; id < W_CAPTION_FIRST + 4; ++id)
    {
        auto* caption = widgetAs<Widget_Label>(id);
        // Each number's id is ten above that of its caption.
        auto* number = widgetAs<Widget_Label>(id + 10);
        if (caption == nullptr || number == nullptr)
        {
            continue;
        }
        const std::string text = number->mText;
        // The number briefly holds its final value so that the overlap is measured with the text
        // it will end on. The layout's text is put back right after.
        number->setText(std::to_string(counts[id - W_CAPTION_FIRST][0]));
        _ensureLabelsDontOverlap(caption, number, 5.0f);
        number->setText(text);
    }

    if (Widget* tube = widget(W_HERO_TUBE))
    {
        AnimationInformation entry;
        entry.mDuration = ENTRY_DURATION;
        // On bonus levels the tube comes in from the opposite side.
        entry.mSlideDirection = mIsBonus ? Vector2(0.0f, 2.0f) : Vector2(0.0f, -2.0f);
        entry.mBobRampTime = 5.0f;
        entry.mBobFrequency = 0.5f;
        entry.mBobAmplitude = Vector2(0.0f, 0.01f * screen.y);
        entry.mTypes = {AT_SLIDE, AT_BOB};
        _addEntry(tube, entry);
    }

    auto* collectibles = widgetAs<Widget_PushButton>(W_COLLECTIBLES);
    auto* icon = widgetAs<Widget_Label>(W_COLLECTIBLE_ICON);
    if (collectibles != nullptr && icon != nullptr)
    {
        collectibles->addLabel(icon);
        if (mIsBonus)
        {
            collectibles->mVisible = true;
            icon->mVisible = false;
        }
        else if (!mCollectibleId.empty())
        {
            const int n = GameSettings::getCollectibleTextureIndex(mCollectibleId);
            if (auto* source = widgetAs<Widget_Label>(W_COLLECTIBLE_ICON_SOURCE + n))
            {
                // The icon borrows the texture of a source widget, 311 plus the collectible's
                // index. If that widget is absent, the icon keeps its own.
                icon->setBGTexture(source->mBGTexture);
            }
        }
        else
        {
            collectibles->mVisible = false;
            icon->mVisible = false;
            if (Widget* back = widget(W_BACK))
            {
                // With the collectibles button hidden, Back moves to the middle. This must precede
                // the loop below, which picks each button's slide direction from its x position.
                back->setLocalPosition(Vector2(0.5f * screen.x, back->getLocalPosition().y));
            }
        }
    }

    for (int id = W_REPLAY; id <= W_MAIN_MENU; ++id)
    {
        Widget* w = widget(id);
        if (w == nullptr)
        {
            continue;
        }
        AnimationInformation entry;
        entry.mDelay = ENTRY_DURATION + 0.025f * static_cast<float>(mStars);
        entry.mDuration = 0.75f;
        entry.mTypes = {AT_SLIDE};
        const float x = w->getLocalPosition().x;
        // Buttons left of 45 percent of the width come from the left, those right of 55 percent
        // from the right, and those between from below. On a screen 1000 wide, a button at 500
        // rises from the bottom.
        if (x < 0.45f * screen.x)
        {
            entry.mSlideDirection = Vector2(-1.0f, 0.0f);
        }
        else if (x > 0.55f * screen.x)
        {
            entry.mSlideDirection = Vector2(1.0f, 0.0f);
        }
        else
        {
            entry.mSlideDirection = Vector2(0.0f, 1.5f);
        }
        _addEntry(w, entry);
    }

    // Runs after the captions were narrowed and Back was centred, since these positions become the
    // resting places. The timer covers delay and duration together: star 132 gets 1.30 + 1.25 =
    // 2.55 s.
    for (auto& [w, entry] : mAnimations)
    {
        entry.mTimer = entry.mDelay + entry.mDuration;
        entry.mBasePosition = w->getLocalPosition();
        entry.mAnimateIn = true;
    }

    if (auto* line = widgetAs<Widget_Label>(W_MESSAGE))
    {
        mMessageBaseColor = line->mTextColor;
    }
    // The order of the pushes is the order of display: bonus time, high score, collectible.
    if (mBonusTime > 0)
    {
        mMessages.push_back(bonusTimeText(mBonusTime));
    }
    if (mIsHighScore && !mIsBonus)
    {
        mMessages.push_back(TextManager::getString("HI_SCORE"));
        mKeepLastMessage = true;
    }
    if (!mCollectibleId.empty())
    {
        mMessages.push_back(TextManager::getString("FIRST_COLLECTIBLE"));
        mKeepLastMessage = true;
    }
    if (!mMessages.empty())
    {
        if (auto* line = widgetAs<Widget_Label>(W_MESSAGE))
        {
            line->setText(mMessages.front());
        }
        mMessageTimer = kMessageFirstTimer;
    }
    mLoaded = true;
    _publishLevelResultsToFacebook();
}

// Treats the right label's text as flush with its right edge and cuts the left label until its box
// ends before that text. At scale 1, a right edge at 600, a text 120 wide and padding 5 give 475.
// A left box 180 wide centred at 400 ends at 490, so it loses 15.
void Screen_Popup::_ensureLabelsDontOverlap(Widget_Label* left, Widget_Label* right, float padding)
{
    if (left == nullptr || right == nullptr || right->mFont == nullptr)
    {
        return;
    }
    const Vector2 rightScale = right->getWorldScale();
    const float textWidth = right->mFont->measureString(right->mText, right->mTextScale).x;
    const float start =
        right->getWorldPosition().x + 0.5f * right->mBaseSize.x * rightScale.x - textWidth * rightScale.x - padding;
    const float end = left->getWorldPosition().x + 0.5f * left->mBaseSize.x * left->getWorldScale().x;
    if (end > start)
    {
        const float overlap = end - start;
        left->setBaseSize(Vector2(left->mBaseSize.x - overlap, left->mBaseSize.y));
        const Vector2 position = left->getLocalPosition();
        // Half the overlap keeps the left edge in place: in the example the centre goes to 392.5
        // and the width to 165, so the box still begins at 310.
        left->setLocalPosition(Vector2(position.x - 0.5f * overlap, position.y));
        left->_setTextTopLeft();
    }
}

// --- Frame ------------------------------------------------------------------------

void Screen_Popup::update(float dt, bool isTop)
{
    (void)isTop;
    // Freezes the whole popup, both countdowns included.
    if (!mUpdateEnabled)
    {
        return;
    }
    mWidgetMgr->update(dt);
    // The widgets move before the characters, because _updateCharacters reads the tube's position
    // and would otherwise trail it by a frame.
    _updateAnimations(dt);
    _updateEffects(dt);
    _updateMessages(dt);
    _updateCharacters(dt);

    if (mExitCountdown > 0.0f)
    {
        mExitCountdown -= dt;
        // Reached once per countdown, in the frame where it passes zero, so the play screen gets a
        // single request.
        if (mExitCountdown <= 0.0f && mExiting)
        {
            // The hero now leaves the tube and is no longer drawn by the popup.
            mFollow = false;
            if (LevelResultHost* host = _host())
            {
                if (mReplay)
                {
                    host->replayLevel(false);
                }
                else
                {
                    host->nextLevel(false, false);
                }
            }
        }
    }
    if (mDrawPauseCountdown > 0.0f)
    {
        mDrawPauseCountdown -= dt;
        if (mDrawPauseCountdown <= 0.0f)
        {
            if (LevelResultHost* host = _host())
            {
                host->setIsDrawPause(true);
            }
        }
    }
    // Asked again each frame until the play screen has loaded. Clearing mExiting ends the asking,
    // and the drawing pause is lifted before the play screen is shown.
    if (mExiting && mExitCountdown <= 0.0f)
    {
        LevelResultHost* host = _host();
        if (host == nullptr)
        {
            // Nothing left to wait for: the play screen has gone.
            mExiting = false;
            ScreenSettings::goLevelSelect(false);
        }
        else if (host->finishedLoading())
        {
            mExiting = false;
            host->setIsDrawPause(false);
            ScreenSettings::goGame(PropertyList());
        }
    }
}

LevelResultHost* Screen_Popup::_host() const
{
    // Gives nullptr both when there is no play screen and when the screen does not implement the
    // interface, so callers have to check.
    return dynamic_cast<LevelResultHost*>(ScreenManager::getScreenWithName(SID_Game));
}

// --- Input --------------------------------------------------------------------------

void Screen_Popup::touchMoved(int touchId, Vector2 position, Vector2 lastPosition)
{
    mWidgetMgr->touchMoved(touchId, position, lastPosition);
}

void Screen_Popup::handleFocus(Widget* w, FocusEvent event)
{
    // The tube takes no part in the common focus handling.
    if (w != nullptr && w->getWidgetNameAsInt() == W_HERO_TUBE)
    {
        return;
    }
    OndrelScreen::handleFocus(w, event);
}

void Screen_Popup::handleEvent(int widgetId, const Widget::WidgetActionRet& action, Widget* w)
{
    (void)action;
    (void)w;
    // Nothing acts once the panel has started to slide out.
    if (mExiting || mSlidingOut)
    {
        return;
    }
    switch (widgetId)
    {
        case W_HERO_TUBE: _tapTube(); return;
        case W_REPLAY:
            mExiting = true;
            // Remembered until the countdown ends, when update chooses between replayLevel and
            // nextLevel.
            mReplay = true;
            _animateWidgetsOut(Vector2(0.0f, -2.0f));
            return;
        case W_NEXT:
            // The last level of a pack has no next level to wait for.
            if (GameSettings::nextLevelUnlockable() && !GameSettings::onLastLevelInPack())
            {
                mExiting = true;
                mReplay = false;
            }
            else
            {
                // mExiting stays false on this path, so update makes no request to the play
                // screen.
                ScreenSettings::goLevelSelect(false);
            }
            _animateWidgetsOut(Vector2(0.0f, 2.0f));
            return;
        case W_BACK:
            _animateWidgetsOut(Vector2(0.0f, -2.0f));
            // Shares the route of the back key, so the button and the key pass through the same
            // mBackKey check.
            backKeyPressed();
            return;
        case W_COLLECTIBLES: ScreenSettings::goCollectiblesWithType(W_COLLECTIBLES, true); return;
        case W_MAIN_MENU: ScreenSettings::goMainMenu(false); return;
        default: return;
    }
}

void Screen_Popup::backKeyPressed()
{
    if (!mBackKey.take())
    {
        return;
    }
    // Goes by the settings of the current level, not by the popup's own flags. Bonus is tested
    // before secret.
    if (GameSettings::currentLevelIsBonus)
    {
        ScreenSettings::goChapterSelect(false, PropertyList());
    }
    else if (GameSettings::currentLevelIsSecret)
    {
        ScreenSettings::goMainMenu(false);
    }
    else
    {
        ScreenSettings::goLevelSelect(false);
    }
}

// --- Social posts -------------------------------------------------------------------

void Screen_Popup::_send(int id, PropertyList properties)
{
    Message message(kMessageCategory, id);
    message.mProperties = std::move(properties);
    BroadcastManager::getInstancePtr()->messageTx(message);
}

} // namespace Zorrit
