// The world select: its tiles, their locks and the locksmith, the start
// position and the frame. Its input stands beside it.

#include "Screens/Screen_WorldSelect.h"
#include "Screens/ZorritPlatformMessages.h"

#include "Progress/GameSettings.h"
#include "Progress/SiblingDatabase.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenSettings.h"
#include "World/ZC.h"

#include "Database/DatabaseIterator.h"
#include "GameKit/PlayerRows.h"
#include "GameKit/SelectRules.h"
#include "GameKit/SelectText.h"

#include "Animation/Animation.h"
#include "Animation/AnimationManager.h"
#include "Animation/SkeletalAnimation/Skeleton.h"
#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Group.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GUI/Widget_ScrollableSet.h"
#include "Graphics/GUI/Widget_Slider.h"
#include "Graphics/GraphicsGL.h"
#include "Math/Curve.h"
#include "Messages/BroadcastManager.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zorrit
{

using namespace Kestovar;
namespace Rows = GameKit::PlayerRows;

namespace
{

using SiblingDatabase::KEY;
constexpr const char* LOCKSMITH_ANIMATIONS = "/Zorrit/Animations/locksmith.xml";

float length(const Vector2& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// Grey in all four channels (the textures are premultiplied).
void fadeGroup(Widget* group, int a)
{
    // The cast gives null for a null pointer too, so callers may pass the result of `widget()`
    // unchecked.
    auto* members = dynamic_cast<Widget_Group*>(group);
    if (members == nullptr)
    {
        return;
    }
    // Clamped before the narrowing, where 256 would otherwise wrap to 0.
    const auto value = static_cast<unsigned char>(std::clamp(a, 0, 255));
    const Color colour(value, value, value, value);
    for (const auto& info : members->mWidgets)
    {
        if (auto* button = dynamic_cast<Widget_PushButton*>(info.widget))
        {
            button->mNormalColor = colour;
            // Text keeps its own colour and changes in alpha alone, unlike the background above.
            button->mTextColor = Color(button->mTextColor.r, button->mTextColor.g, button->mTextColor.b, value);
        }
        else if (auto* label = dynamic_cast<Widget_Label*>(info.widget))
        {
            label->mBGColor = colour;
            label->mTextColor = Color(label->mTextColor.r, label->mTextColor.g, label->mTextColor.b, value);
        }
    }
}

} // namespace

const Vector2 Screen_WorldSelect::LOCKED_TILE_SPEED{0.0f, 0.001f};
std::string Screen_WorldSelect::sLocksmithSkeleton = "/Zorrit/Skeletons/locksmith.skeleton";

Screen_WorldSelect::Screen_WorldSelect() : Screen_TubeScreen(SID_WorldSelect), MessageReceiver(16) {}

// Takes this screen out of the listener maps that `_buildTile` entered it in, under the same
// `this` key, before the members are destroyed.
Screen_WorldSelect::~Screen_WorldSelect()
{
    for (auto& [key, actor] : mLocksmiths)
    {
        if (AnimationManager* animations = actor->getSkeletonAnimationManager())
        {
            animations->mListeners.erase(static_cast<void*>(this));
        }
    }
}

void Screen_WorldSelect::loadPropertyList(const PropertyList& properties)
{
    if (properties.keyExists("ReloadFonts"))
    {
        GameSettings::reloadGameFonts();
    }
    if (properties.keyExists("DollyToPackIndex"))
    {
        // A list index, not a pack ID. `_startPosition` reads it, so it has to arrive before the
        // layout finishes loading.
        mDollyTarget = properties["DollyToPackIndex"].asInt();
    }
}

// The tiles are built later, in `_finishedLoadingWidgets`. The curve may arrive after them;
// `update` copes with a null curve.
void Screen_WorldSelect::enter()
{
    requestCurve(&mBounceCurve, "/Zorrit/Curves/one_to_one_bounce_fade.xml", &Screen_WorldSelect::_curveLoaded);
    loadLayout(LAYOUT, &Screen_WorldSelect::_finishedLoadingWidgets);
    PropertyList ad;
    ad.setValueForKey("ScreenName", Property(static_cast<int>(SID_WorldSelect)));
    _send(MID_ShowAds, ad);
}

void Screen_WorldSelect::_send(int id, PropertyList properties)
{
    Message message(GameSettings::MESSAGE_CATEGORY, id);
    message.mProperties = properties;
    BroadcastManager::getInstancePtr()->messageTx(message);
}

// Runs in a fixed order: the tiles are copied from the templates, the templates are hidden, the
// text sizes are levelled, the list is placed and the tube is built around the result.
void Screen_WorldSelect::_finishedLoadingWidgets(void* data)
{
    // The data points to a success flag. On failure no tile is built and `mPackList` is not set
    // here.
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    const auto storyline = static_cast<ZC::StorylineType>(GameSettings::currentStoryline);
    const int stars = GameSettings::getStarCount(storyline);
    if (auto* counter = widgetAs<Widget_Label>(W_STARS))
    {
        counter->setText(std::to_string(stars) + "/" + std::to_string(GameSettings::getTotalStarCount(storyline)));
    }
    for (int id : {W_ACHIEVEMENTS, W_COLLECTIBLES})
    {
        if (auto* button = widgetAs<Widget_PushButton>(id))
        {
            button->mText.clear();
            button->_resizeFont();
            if (PlatformManager::getInstancePtr()->getDeviceClass() == PlatformManager::DeviceTablet)
            {
                const Vector2 at = button->getLocalPosition();
                // On a tablet the button's y grows by a twentieth: 200 becomes 210.
                button->setLocalPosition(Vector2(at.x, at.y * 1.05f));
            }
        }
    }
    if (Widget* debug = widget(W_DEBUG))
    {
        debug->mVisible = false;
    }
    // Fetched before the loop because `_buildTile` adds its groups to the list.
    mPackList = widgetAs<Widget_ScrollableSet>(W_LIST);

    // Stays -1 when no open level pack has been played.
    int lastPlayed = -1;
    int row = 0;
    // Columns are read by position here and in `_buildTile` (3 is StarsRequired, 9 is
    // LockedTexture), so a change to this order must be made in both.
    auto it = Rows::rows(KEY,
                         "SELECT ID, PackName, Unlocked, StarsRequired, TitleText, SubtitleText, LockedText, "
                         "MainTexture, FrameTexture, LockedTexture, IsLevelPack, SimulateUnlock "
                         "FROM LevelPackInfo WHERE Hidden=0 AND ID>=0",
                         {});
    while (it.next())
    {
        // Reached only when a further row exists, so exactly MAX_TILES packs log nothing.
        if (row >= MAX_TILES)
        {
            Logger::printf("ZQJ", Logger::Error, "LevelPackInfo: only the first %d packs get a tile.\n", MAX_TILES);
            break;
        }
        // The tile's own key, not the row's ID: a pack ID of 0, or one near
        // a template's id, would give its widgets the ids of others.
        const int key = row + 1;
        const int pack = it.getIntAtIndex(0);
        // Keys start at 1, which leaves 0 free as the "no tile" answer of `tileKeyOfPack`.
        ButtonInfo& info = mButtonInfo[key];
        info.pack = pack;
        info.packName = it.getStringAtIndex(1);
        info.index = row;
        info.unlocked = it.getBoolAtIndex(2);
        info.starsRequired = it.getIntAtIndex(3);
        info.isLevelPack = it.getBoolAtIndex(10);
        // `builtLocked` gives the tile its locked look; `fresh` marks one that is about to open on
        // screen. A fresh tile has both set and carries both looks, so that one can fade into the
        // other.
        bool builtLocked = !info.unlocked;
        bool fresh = false;
        if (info.isLevelPack)
        {
            // A simulated unlock: the request is cleared at once so that it plays a single time,
            // and the tile is built locked whatever its stored state. `info.unlocked` turns true
            // again when the fade ends.
            if (it.getBoolAtIndex(11))
            {
                mUnlockList.emplace_back(row, key);
                Rows::execute(KEY, "UPDATE LevelPackInfo SET SimulateUnlock=0 WHERE ID=?", {pack});
                fresh = true;
                builtLocked = true;
                info.unlocked = false;
            }
            // Written at once: leaving before the animation keeps the pack open.
            if (builtLocked && !fresh && GameKit::SelectRules::starsMeet(stars, info.starsRequired))
            {
                mUnlockList.emplace_back(row, key);
                Rows::execute(KEY, "UPDATE LevelPackInfo SET Unlocked=1 WHERE ID=?", {pack});
                fresh = true;
            }
            else if (!builtLocked)
            {
                // SUM over no rows is NULL, hence the IFNULL. Later rows overwrite earlier ones,
                // so `lastPlayed` ends as the highest row with a played level.
                int played = 0;
                Rows::firstInt(KEY, "SELECT IFNULL(SUM(TimesPlayed), 0) FROM LevelInfo WHERE PackName=?",
                               {info.packName}, played);
                if (played > 0)
                {
                    lastPlayed = row;
                }
            }
        }
        // The iterator still stands on this row; `_buildTile` reads the remaining columns from it.
        _buildTile(key, it, builtLocked, fresh, stars);
        ++row;
    }

    // Hidden after the loop, once the copies have been made from them.
    for (int id : {T_BUTTON, T_FRAME, T_TITLE, T_SUBTITLE, T_LOCKED_TEXT, T_MISSING, T_LOCK, T_ORNAMENT, T_ANCHOR})
    {
        if (Widget* templ = widget(id))
        {
            templ->mVisible = false;
        }
    }
    _uniformText();

    if (mPackList != nullptr)
    {
        mPackList->setIndex(GameSettings::currentLevelPackIndex);
        auto* slider = widgetAs<Widget_Slider>(W_SLIDER);
        if (slider != nullptr)
        {
            mPackList->linkSlider(slider);
            // `row` now holds the number of tiles built. A short list keeps its slider linked but
            // out of sight.
            if (row < ZC::MIN_CHAPTERS_FOR_SCROLLBAR)
            {
                slider->mVisible = false;
            }
        }
    }
    // Needs the finished tiles, because it blanks the fresh groups among them.
    _startPosition(lastPlayed);
    // Comes last so that the tube is measured with the tiles in place. Without a group, the
    // segments and door places join none.
    _finalizeWidgets(nullptr);
}

// Everything hangs in one tile group. The locked look and the titles of a fresh tile get groups of
// their own inside it, because `update` fades those two in opposite directions through
// `fadeGroup`.
void Screen_WorldSelect::_buildTile(int key, const DatabaseIterator& it, bool builtLocked, bool fresh, int stars)
{
    auto* templButton = widgetAs<Widget_PushButton>(T_BUTTON);
    // Without the button template there is no tile, though its `mButtonInfo` entry exists already.
    if (templButton == nullptr)
    {
        return;
    }
    const Vector2 at = templButton->getLocalPosition();
    auto* tile = new Widget_Group(key + G_TILE, at, Vector2(1.0f, 1.0f));
    mWidgetMgr->addWidget(tile, 2);
    Widget_Group* locked = nullptr;
    Widget_Group* texts = nullptr;
    if (builtLocked)
    {
        locked = new Widget_Group(key + G_LOCKED, at, Vector2(100.0f, 100.0f));
        mWidgetMgr->addWidget(locked, 2);
        tile->addWidget(locked);
    }
    if (fresh)
    {
        texts = new Widget_Group(key + G_FRESH, at, Vector2(50.0f, 50.0f));
        mWidgetMgr->addWidget(texts, 2);
        tile->addWidget(texts);
    }
    // Takes the null of a failed copy. The group must not be null: `locked` is passed only where
    // `builtLocked` holds.
    auto place = [this](Widget* made, int priority, Widget_Group* group) {
        if (made == nullptr)
        {
            return;
        }
        made->mVisible = true;
        mWidgetMgr->addWidget(made, priority);
        group->addWidget(made);
    };
    auto label = [this](int templ, int id, const std::string& text, const std::string& texture, bool needsText,
                        bool localise) -> Widget_Label* {
        auto* model = widgetAs<Widget_Label>(templ);
        return ScreenSettings::copyAndFormatLabel(model, id, 0, Vector2::Zero, text, texture, needsText, false,
                                                  localise);
    };

    if (builtLocked)
    {
        // Has an id of its own because a fresh tile also holds the open button under `key +
        // T_BUTTON`.
        if (Widget_PushButton* button = ScreenSettings::copyAndFormatButton(
                templButton, key + T_LOCKED_BUTTON, 0, Vector2::Zero, "", it.getStringAtIndex(9), "", false, false))
        {
            button->mTileAnimation = LOCKED_TILE_SPEED;
            place(button, 3, locked);
        }
    }
    // An open tile gets the open look, a locked one the locked look and a fresh one both. The open
    // button joins the tile itself, so it does not take part in the fade.
    if (!builtLocked || fresh)
    {
        place(ScreenSettings::copyAndFormatButton(templButton, key + T_BUTTON, 0, Vector2::Zero, "",
                                                  it.getStringAtIndex(7), "", false, false),
              3, tile);
    }
    place(label(T_FRAME, key + T_FRAME, "", it.getStringAtIndex(8), false, false), 4, tile);
    if (!builtLocked || fresh)
    {
        // Fresh titles go into the group that `_startPosition` blanks; on a tile that is open
        // already they are visible from the start.
        Widget_Group* into = texts != nullptr ? texts : tile;
        if (Widget_Label* title = label(T_TITLE, key + T_TITLE, it.getStringAtIndex(4), "", true, true))
        {
            place(title, 5, into);
            mTitleIds.push_back(key + T_TITLE);
        }
        if (Widget_Label* subtitle = label(T_SUBTITLE, key + T_SUBTITLE, it.getStringAtIndex(5), "", true, true))
        {
            place(subtitle, 5, into);
            // Subtitles and locked texts share one list, so `_uniformText` brings them to the same
            // size, apart from the titles.
            mSmallTextIds.push_back(key + T_SUBTITLE);
        }
    }
    if (builtLocked)
    {
        if (Widget_Label* text = label(T_LOCKED_TEXT, key + T_LOCKED_TEXT, it.getStringAtIndex(6), "", true, true))
        {
            place(text, 5, locked);
            mSmallTextIds.push_back(key + T_LOCKED_TEXT);
        }
        const int missing = GameKit::SelectRules::starsMissing(it.getIntAtIndex(3), stars);
        place(label(T_MISSING, key + T_MISSING, std::to_string(missing), "", true, false), 5, locked);
        if (auto* lockModel = widgetAs<Widget_PushButton>(T_LOCK))
        {
            place(ScreenSettings::copyAndFormatButton(lockModel, key + T_LOCK, 0, Vector2::Zero, "", "", "", false,
                                                      false),
                  2, locked);
        }
        if (Widget_Label* ornament = label(T_ORNAMENT, key + T_ORNAMENT, "", "", false, false))
        {
            place(ornament, 5, locked);
            mSpinners.push_back(ornament);
        }
        place(label(T_ANCHOR, key + T_ANCHOR, "", "", false, false), 5, locked);

        auto actor = std::make_unique<SkeletonActor>();
        // Named after the pack but stored under the tile's key, which is what `getLocksmith`
        // expects.
        actor->loadSkeletonWithAnimationDescriptions("LOCKSMITH_" + std::to_string(mButtonInfo[key].pack),
                                                     sLocksmithSkeleton, LOCKSMITH_ANIMATIONS);
        const Widget* lock = widget(key + T_LOCK);
        // Starts at the lock, or at the tile's own place when the layout has no lock template.
        // `draw` moves it to the anchor.
        actor->init(lock != nullptr ? lock->getLocalPosition() : at, std::string(), Vector2(1.0f, 1.0f), true);
        if (Skeleton* skeleton = actor->getSkeleton())
        {
            const Vector2 design = ScreenCoord::sDesignRes;
            // The ratio of the two diagonals. For a design of 768 x 1024 (1280) on a screen of
            // 1536 x 2048 (2560) it is 2, and the skeleton is scaled by 0.835 * 2 = 1.67. A zero
            // design size counts as ratio 1.
            const float ratio = length(design) > 0.0f ? length(ScreenCoord::sScreenSize) / length(design) : 1.0f;
            // Kept because the jiggle in `update` sets the skeleton's scale afresh and multiplies
            // this in.
            mLocksmithBaseScale = skeleton->getLocalScale() * (0.835f * ratio);
            skeleton->setLocalScale(mLocksmithBaseScale);
        }
        if (AnimationManager* animations = actor->getSkeletonAnimationManager())
        {
            // The destructor erases this entry by the same key.
            animations->mListeners[static_cast<void*>(this)] = guarded(&Screen_WorldSelect::_animationEventCallback);
        }
        actor->playAnimation("Idle", 0.0f, APM_Once, -1, false);
        mLocksmiths[key] = std::move(actor);
    }
    if (mPackList != nullptr)
    {
        mPackList->addGroup(tile);
    }
    // The two buttons become part of this pack's tile.
    if (mButtonInfo[key].packName == "LP_ONE")
    {
        for (int id : {W_ACHIEVEMENTS, W_COLLECTIBLES})
        {
            if (Widget* button = widget(id))
            {
                tile->addWidget(button);
            }
        }
    }
}

// Two passes over each id list: the first finds the smallest scale, the second gives it to the
// whole list. Scales of 0.8, 1.0 and 0.65 all become 0.65. With no labels the huge starting value
// is assigned to nothing.
void Screen_WorldSelect::_uniformText()
{
    auto smallest = [this](const std::vector<int>& ids) {
        float least = std::numeric_limits<float>::max();
        for (int id : ids)
        {
            if (auto* label = widgetAs<Widget_Label>(id))
            {
                least = std::min(least, label->mCurrentTextScale);
            }
        }
        for (int id : ids)
        {
            if (auto* label = widgetAs<Widget_Label>(id))
            {
                label->mTextScale = least;
                label->mCurrentTextScale = least;
                // The text's corner depends on its scale, so it is worked out again.
                label->_setTextTopLeft();
            }
        }
    };
    smallest(mTitleIds);
    smallest(mSmallTextIds);
}

// Either places the list at once and leaves the input open, or starts a move with the input
// blocked, which `update` ends through `mUnlockWait`.
void Screen_WorldSelect::_startPosition(int lastPlayed)
{
    const int current = GameSettings::currentLevelPackIndex;
    if (mPackList == nullptr)
    {
        return;
    }
    if (mDollyTarget == -1 && mUnlockList.empty())
    {
        // The stored index wins over the last played pack; with neither the list stays where it
        // is.
        const int index = current != -1 ? current : lastPlayed;
        if (index != -1)
        {
            mPackList->setIndex(index);
            Widget::WidgetActionRet result;
            mPackList->update(SETTLE_STEP, result);
        }
        return;
    }
    // Sorted by row, so `back()` is the furthest pack to open, and the list travels to that one.
    std::sort(mUnlockList.begin(), mUnlockList.end());
    // Fast when the goal is where the player already was: with current 3, unlocks in rows 1 and 3
    // move fast, while unlocks in rows 3 and 5 move slowly.
    const bool fast = (mDollyTarget != -1 && mDollyTarget == current) ||
                      (!mUnlockList.empty() && mUnlockList.back().first == current);
    const float move = fast ? FAST_MOVE : SLOW_MOVE;
    // A pending unlock takes precedence over the requested dolly target.
    if (mUnlockList.empty())
    {
        mPackList->dollyTo(mDollyTarget, SLOW_MOVE);
    }
    else
    {
        mPackList->dollyTo(mUnlockList.back().first, move);
    }
    if (fast || mUnlockList.empty())
    {
        Widget::WidgetActionRet result;
        mPackList->update(SETTLE_STEP, result);
    }
    // The wait is half as long again as the move: a move of 2 gives a wait of 3.
    mUnlockWait = move * 1.5f;
    mInputBlocked = true;
    mPackList->setEnabled(false);
    // The new titles start invisible and appear as the locked look fades.
    for (const auto& [index, key] : mUnlockList)
    {
        fadeGroup(widget(key + G_FRESH), 0);
    }
}

bool Screen_WorldSelect::_inUnlockList(int key) const
{
    // Compares the tile key, the second of the pair; the first is the row.
    return std::any_of(mUnlockList.begin(), mUnlockList.end(),
                       [key](const auto& entry) { return entry.second == key; });
}

int Screen_WorldSelect::tileKeyOfPack(int pack) const
{
    for (const auto& [key, info] : mButtonInfo)
    {
        if (info.pack == pack)
        {
            return key;
        }
    }
    return 0;
}

// Null for a tile that was built open. The actor stays owned by `mLocksmiths`.
SkeletonActor* Screen_WorldSelect::getLocksmith(int key) const
{
    const auto it = mLocksmiths.find(key);
    return it == mLocksmiths.end() ? nullptr : it->second.get();
}

float Screen_WorldSelect::getJiggle(int key) const
{
    for (const auto& [jiggle, left] : mJiggles)
    {
        // Jiggles are stored under a widget and its id, hence the group offset added to the key.
        if (jiggle.second == key + G_TILE)
        {
            return left;
        }
    }
    return 0.0f;
}

void Screen_WorldSelect::_sendConnectionQuery()
{
    PropertyList query;
    mRequests.stamp(query);
    _send(MID_QueryReachability, query);
    // Keeps `update` from sending the query again on the next frame.
    mConnectionCheckSent = true;
}

void Screen_WorldSelect::update(float elapsedSeconds, bool isTopScreen)
{
    // Nothing advances during a transition, so the wait before an unlock does not run down while
    // the screen is still coming in.
    if (ScreenManager::isTransitioning())
    {
        return;
    }
    mWidgetMgr->update(elapsedSeconds);
    if (!mConnectionCheckSent)
    {
        _sendConnectionQuery();
    }
    Screen_TubeScreen::update(elapsedSeconds, isTopScreen);

    // The timer is above 0 on entry and not after it runs out, so the block below runs once for
    // each wait.
    if (mUnlockWait > 0.0f)
    {
        mUnlockWait -= elapsedSeconds;
        if (mUnlockWait <= 0.0f)
        {
            // A plain move without unlocks ends here and gives the input back.
            if (mUnlockList.empty())
            {
                mInputBlocked = false;
                if (mPackList != nullptr)
                {
                    mPackList->setEnabled(true);
                }
            }
            bool playing = false;
            for (const auto& [index, key] : mUnlockList)
            {
                if (SkeletonActor* locksmith = getLocksmith(key))
                {
                    // The call stands left of `||`, so a locksmith still plays after an earlier
                    // one has succeeded.
                    playing = locksmith->playAnimation("PlainUnlock", 0.0f, APM_Once, -1, false) || playing;
                }
            }
            if (!mUnlockList.empty() && !playing)
            {
                // No locksmith could play (its files did not load): the
                // unlock goes on without one rather than keeping the
                // screen's input blocked for good.
                Logger::printf("ZQJ", Logger::Error, "No locksmith plays the unlock; the lock fades at once.\n");
                _unlockEnded();
            }
        }
    }

    if (mUnlockFade > 0.0f)
    {
        mUnlockFade -= elapsedSeconds;
        if (mUnlockFade <= 0.0f)
        {
            mInputBlocked = false;
            if (mPackList != nullptr)
            {
                mPackList->setEnabled(true);
            }
            // The pack counts as open in `mButtonInfo` from here on, although the database was
            // written while the tiles were built.
            for (const auto& [index, key] : mUnlockList)
            {
                if (Widget* look = widget(key + G_LOCKED))
                {
                    look->mVisible = false;
                }
                mButtonInfo[key].unlocked = true;
            }
        }
        // The locked look stays full until 1.5 seconds remain, then fades evenly. At 0.75 left f
        // is 0.5, so the locked look gets 127 and the new titles 128.
        const float f = mUnlockFade * 2.0f / 3.0f;
        int a = 0;
        if (f >= 1.0f)
        {
            a = 255;
        }
        else if (f > 0.0f)
        {
            a = static_cast<int>(f * 255.0f);
        }
        // Also runs on the frame in which the timer ends, with `a` at 0, so the locked look
        // finishes at 0 and the titles at 255.
        for (const auto& [index, key] : mUnlockList)
        {
            fadeGroup(widget(key + G_LOCKED), a);
            fadeGroup(widget(key + G_FRESH), 255 - a);
        }
    }

    for (auto& [key, locksmith] : mLocksmiths)
    {
        locksmith->update(elapsedSeconds);
    }
    for (Widget* spinner : mSpinners)
    {
        spinner->setLocalAngle(spinner->getLocalAngle() + elapsedSeconds * SPIN_SPEED);
    }
    for (auto& [jiggle, left] : mJiggles)
    {
        // A finished jiggle stays in the map at 0 and is passed over.
        if (left <= 0.0f)
        {
            continue;
        }
        // Held at 0 so that the last step is still applied with exactly no time left, before the
        // entry is skipped.
        left = std::max(left - elapsedSeconds, 0.0f);
        const float q = GameKit::SelectRules::jiggleProgress(left, ZC::JIGGLE_DURATION);
        // Until the curve has loaded the bounce counts as 1.
        const float bounce = mBounceCurve.isNull() ? 1.0f : mBounceCurve->evaluate(1.0f - q);
        const float k = GameKit::SelectRules::jiggleAmount(bounce, ZC::JIGGLE_CURVE_FACTOR);
        // Wider by as much as it is lower: a k of 0.1 gives 1.1 by 0.9.
        jiggle.first->setLocalScale(Vector2(1.0f + k, 1.0f - k));
        if (SkeletonActor* locksmith = getLocksmith(jiggle.second - G_TILE))
        {
            if (Skeleton* skeleton = locksmith->getSkeleton())
            {
                skeleton->setLocalScale(Vector2(1.0f + k, 1.0f - k) * mLocksmithBaseScale);
            }
        }
    }
    // The two buttons are off while the list stands at index 1; without a list they stay on.
    const bool free = mPackList == nullptr || mPackList->getCurrentIndex() != 1;
    for (int id : {W_ACHIEVEMENTS, W_COLLECTIBLES})
    {
        if (Widget* button = widget(id))
        {
            button->setEnabled(free);
        }
    }
}

void Screen_WorldSelect::_animationEventCallback(void* data)
{
    const auto* event = static_cast<const AnimationEventParameters*>(data);
    if (event == nullptr || event->eventType != AET_Finished || event->animation == nullptr)
    {
        return;
    }
    const std::string& name = event->animation->getName();
    // Other animations, such as the idle one, may finish without touching the unlock.
    if (name != "hologramunlock" && name != "plainunlock")
    {
        return;
    }
    _unlockEnded();
}

// Reached from a locksmith's finished animation, or straight from `update` when no locksmith could
// play. It starts the fade that `update` then counts down.
void Screen_WorldSelect::_unlockEnded()
{
    // The exact comparison holds because the value was assigned, not computed. When several
    // locksmiths end before the next countdown step, the sound plays for the first alone.
    if (mUnlockFade != UNLOCK_FADE)
    {
        SoundManager::getInstancePtr()->playSoundFromGroup(SOUND_UNLOCKED, 1.0f, 1.0f);
        mInputBlocked = false;
        if (mPackList != nullptr)
        {
            mPackList->setEnabled(true);
        }
    }
    mUnlockFade = UNLOCK_FADE;
    for (const auto& [index, key] : mUnlockList)
    {
        if (SkeletonActor* locksmith = getLocksmith(key))
        {
            if (Skeleton* skeleton = locksmith->getSkeleton())
            {
                // A zero scale hides the locksmith while its actor stays in `mLocksmiths`, a map
                // `update` walks when it advances the animations.
                skeleton->setLocalScale(Vector2::Zero);
            }
        }
    }
}

void Screen_WorldSelect::draw(int layer)
{
    if (layer == 0)
    {
        return;
    }
    // The tube comes first, so the locksmiths are drawn over the widgets, the door and its frame.
    Screen_TubeScreen::draw(layer);
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    loadScreenMatrices();
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (auto& [key, locksmith] : mLocksmiths)
    {
        // The anchor belongs to the tile's locked group, and following it on each draw keeps the
        // locksmith with its tile. Without an anchor the last position stands.
        if (const Widget* anchor = widget(key + T_ANCHOR))
        {
            locksmith->setPosition(anchor->getLocalPosition());
        }
        locksmith->draw(&mSpriteBatch, true, false);
    }
    mSpriteBatch.flush();
}

} // namespace Zorrit
