/*
 * Builds and runs the collectibles gallery: database rows are fitted onto a prepared layout, newly
 * found items are announced, and taps start levels or open dialogues. Work starts in enter(), and
 * the build runs when the layout load calls back: collectibles first, since their found flags
 * decide which bonus levels open, and scrolling last, since it needs the new items and their
 * positions. Two timers then drive the animation from update(): one for a tapped locked level, one
 * for the new items, and while the second runs handleEvent() ignores input. Vectors indexed by
 * collectible or bonus number carry the state from build to taps, so their entries must stay
 * aligned with the button ids.
 */
#include "Screens/Screen_Collectibles.h"

#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"
#include "Screens/GallerySupport.h"
#include "Screens/MenuSupport.h"
#include "Screens/NotificationSingleton.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"

#include "Achievements/AchievementManager.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Group.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GUI/Widget_ScrollableGroup.h"
#include "Graphics/GraphicsGL.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

constexpr int SOUND_LOCKED = 10;
constexpr int SOUND_NEW_ITEMS = 130;
// The press bounce multiplies its elapsed time by 2, so these 0.5 seconds run the curve from 0 to
// 1. Changing one means changing the other.
constexpr float PRESS_SECONDS = 0.5f;
constexpr int DIALOGUE_COLLECTIBLE = 8;

// The bonus levels: the two bonus packs' rows that count for stars.
const char* const BONUS_CLAUSE = "(PackName = 'LP_BONUS' OR PackName='LP_BONUS_BOLTWICK') AND IgnoreInStarCount =0";

// Names the same two packs as BONUS_CLAUSE, but without its star-count condition; a pack added to
// one belongs in the other too.
bool isBonusPack(const std::string& pack)
{
    return pack == "LP_BONUS" || pack == "LP_BONUS_BOLTWICK";
}

void playLevel(const std::string& file)
{
    GameSettings::goPlayLevel(file, -1, {});
}

} // namespace

Screen_Collectibles::Screen_Collectibles() : OndrelScreen(ST_Collectibles), MessageReceiver(PLATFORM_MESSAGE_CATEGORY)
{
    mWidgetMgr->mMultiTouch = true;
    requestCurve(&mBounceCurve, "/Curves/one_to_one_bounce_fade.xml", &Screen_Collectibles::_curveLoaded);
}

Screen_Collectibles::~Screen_Collectibles() = default;

// Collectible 2 gives "2", collectible 3 gives "BOLTWICK_3". The number keeps counting across the
// prefix and does not restart.
std::string Screen_Collectibles::textSuffix(int collectible)
{
    return (collectible > 2 ? "BOLTWICK_" : "") + std::to_string(collectible);
}

void Screen_Collectibles::enter()
{
    MenuSupport::sendPageView("screen_collectibles");
    _buildUI();
    Gallery::playMenuMusic(true);
    // The flag is set while the bonus levels are built, so it is true here only if the layout has
    // already been built and an achievement was reported. The ad then waits until update() sees no
    // active notification.
    if (mBannerHidden)
    {
        sendMessage(MID_HideAd);
    }
    else
    {
        MenuSupport::sendShowAd(ST_Collectibles);
    }
}

void Screen_Collectibles::_buildUI()
{
    loadLayout("/Data/SN_Collectibles.xml", &Screen_Collectibles::_finishedLoadingWidgets);
}

// The order of the steps matters: _buildBonusLevels needs the found flags, and _layoutScroll reads
// the new items and scroll target that the first two steps collect through _addNewLabel.
void Screen_Collectibles::_finishedLoadingWidgets(void* data)
{
    // A null result or a false flag leaves the screen without its built content; the vectors stay
    // empty, so bonus buttons count as locked.
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    const std::vector<bool> found = _buildCollectibles();
    _buildBonusLevels(found);
    _buildPackTitles();
    _layoutScroll();
}

// Returns one found flag per accepted row, so the index in the result is the collectible's number.
// Unlocked rows not yet viewed are also queued as new items.
std::vector<bool> Screen_Collectibles::_buildCollectibles()
{
    std::vector<bool> found;
    auto* model = widgetAs<Widget_PushButton>(W_COLLECTIBLE);
    auto* group = widgetAs<Widget_Group>(W_CONTENT);
    DatabaseIterator row(PlayerDatabase::KEY, "ID, Unlocked, Basename, HasViewed", PlayerDatabase::COLLECTIBLE_INFO);
    int leftOut = 0;
    while (row.next())
    {
        const int n = row.getIntAtIndex(0);
        const int k = static_cast<int>(found.size());
        // Collectible n has button n + 1, and bonus level k is opened by rows
        // 3k to 3k + 2: only rows in ID order from 0 fit the layout.
        if (n != k || n >= MAX_COLLECTIBLES)
        {
            ++leftOut;
            continue;
        }
        const bool unlocked = row.getBoolAtIndex(1);
        const std::string picture = "/Textures/" + row.getStringAtIndex(2) + ".png";
        const bool viewed = row.getBoolAtIndex(3);
        // Both vectors grow before the button is looked up, so a collectible without a button
        // still holds its place and later indexes stay right.
        mCollectibleImages.push_back(picture);
        found.push_back(unlocked);
        auto* button = widgetAs<Widget_PushButton>(n + W_COLLECTIBLE);
        if (button == nullptr)
        {
            continue;
        }
        MenuSupport::setButtonTexture(button, picture);
        // Button 1 is the template itself; the later ones take its size, layer and press
        // behaviour.
        if (k > 0 && model != nullptr)
        {
            button->setBaseSize(model->mBaseSize);
            button->setLayer(model->getLayer());
            button->mReactOnDown = model->mReactOnDown;
            button->mDisabledColor = model->mDisabledColor;
        }
        if (unlocked)
        {
            if (!viewed)
            {
                // The first nine collectibles belong to the first three bonus levels, which count
                // as near the top and need no glide. HasViewed is written at once, so the find is
                // new on this visit only.
                _addNewLabel(n + W_COLLECTIBLE, k < 9);
                PlayerDatabase::execute("UPDATE CollectibleInfo SET HasViewed=1 WHERE ID=?", {n});
            }
            continue;
        }
        button->setEnabled(false);
        const Widget* bonus = widget(W_BONUS + n / 3);
        // The "?" takes its x from the collectible but its y from the bonus button of the same
        // group of three, so a row lines up: collectibles 3, 4 and 5 all use button 101.
        const Vector2 at(button->getWorldPosition().x,
                         bonus != nullptr ? bonus->getWorldPosition().y : button->getWorldPosition().y);
        auto* unknown = new Widget_Label(W_UNKNOWN, at, button->getSize(), SharedPtr<Texture>(), "?", "normal", 0.0f,
                                         Widget_Label::VA_CENTER, Widget_Label::HA_CENTER);
        unknown->mTextColor = Color::White;
        // One layer above the button, so the "?" is drawn over the picture.
        unknown->setLayer(button->getLayer() + 1);
        mWidgetMgr->addWidget(unknown, W_UNKNOWN);
        if (group != nullptr)
        {
            group->addWidget(unknown);
        }
    }
    if (leftOut > 0)
    {
        Logger::printf("ZQJ", Logger::Warn,
                       "The collectibles gallery leaves out %d rows (IDs from %d, or not in ID order from 0).\n",
                       leftOut, MAX_COLLECTIBLES);
    }
    // Button ids are one above collectible numbers: with 12 accepted rows the buttons 1 to 12 are
    // in use and hiding starts at 13.
    for (int id = static_cast<int>(found.size()) + 1; id <= MAX_COLLECTIBLES; ++id)
    {
        if (Widget* unused = widget(id))
        {
            unused->mVisible = false;
        }
    }
    return found;
}

// Opens a level once its three collectibles are found and records for each row whether it can be
// played and from which file. The row's position k, not a stored number, ties it to button 100 +
// k, to collectibles 3k to 3k + 2 and to the caption k + 1.
void Screen_Collectibles::_buildBonusLevels(const std::vector<bool>& found)
{
    auto* model = widgetAs<Widget_PushButton>(W_BONUS);
    // In the table's order (ID): the bonus levels are numbered by it.
    DatabaseIterator row(PlayerDatabase::KEY, "Name, Filename, Stars, Unlocked, TimesPlayed",
                         PlayerDatabase::LEVEL_INFO, BONUS_CLAUSE, "ID");
    // Numbers past the last accepted collectible count as not found, so a level with an incomplete
    // group of rows stays closed.
    auto isFound = [&found](int n) { return n < static_cast<int>(found.size()) && found[static_cast<std::size_t>(n)]; };
    int k = 0;
    int leftOut = 0;
    while (row.next())
    {
        if (k >= MAX_BONUS_LEVELS)
        {
            // The loop goes on past the limit so that the log line can give the full count.
            ++leftOut;
            continue;
        }
        const std::string name = row.getStringAtIndex(0);
        const std::string file = row.getStringAtIndex(1);
        const int stars = row.getIntAtIndex(2);
        bool unlocked = row.getBoolAtIndex(3);
        auto* button = widgetAs<Widget_PushButton>(k + W_BONUS);
        if (k > 0 && button != nullptr && model != nullptr)
        {
            button->setLayer(model->getLayer());
            button->setBaseSize(model->mBaseSize);
            button->mTextColor = model->mTextColor;
            button->mReactOnDown = model->mReactOnDown;
            button->mEdgePaddingH = model->mEdgePaddingH;
            button->mEdgePaddingV = model->mEdgePaddingV;
            button->_resizeFont();
            button->mTextOffset = model->mTextOffset;
            button->mHilightTextOffset = model->mHilightTextOffset;
        }
        // Level k = 2 needs collectibles 6, 7 and 8. The result is stored in the database, so on
        // the next visit the row reads as unlocked and is not announced again.
        if (!unlocked && isFound(3 * k) && isFound(3 * k + 1) && isFound(3 * k + 2))
        {
            PlayerDatabase::execute("UPDATE LevelInfo SET Unlocked=1 WHERE (PackName = 'LP_BONUS' OR "
                                    "PackName='LP_BONUS_BOLTWICK') AND Name = ?",
                                    {name});
            // Once a report has returned true, further levels opened in the same pass are not
            // reported. The flag also holds back the ad.
            if (!mBannerHidden)
            {
                mBannerHidden =
                    AchievementManager::getInstancePtr()->reportAchievement("ACH_UNLOCK_A_BONUS_LEVEL", 100.0f, true);
            }
            // Levels 0 to 2 match the nine collectibles treated as near the top, so neither kind
            // starts a glide there.
            _addNewLabel(k + W_BONUS, k < 3);
            unlocked = true;
        }
        std::string icon = "level_icon_null";
        if (unlocked)
        {
            mBonusUnlocked.push_back(true);
            mBonusFiles.push_back(file);
            // A star count outside 1 to 3 shows the zero-star icon; the null icon is kept for
            // closed levels.
            icon = stars >= 1 && stars <= 3 ? "level_icon_" + std::to_string(stars) : "level_icon_0";
            if (button != nullptr)
            {
                MenuSupport::setButtonCaption(button, std::to_string(k + 1));
            }
        }
        else
        {
            mBonusUnlocked.push_back(false);
            // The empty name keeps mBonusFiles in step with mBonusUnlocked; handleEvent checks the
            // flag before it uses the name.
            mBonusFiles.emplace_back();
        }
        MenuSupport::setButtonTexture(button, "/Textures/" + icon + ".png");
        ++k;
    }
    if (leftOut > 0)
    {
        Logger::printf("ZQJ", Logger::Warn, "The collectibles gallery leaves out %d bonus levels past the %dth.\n",
                       leftOut, MAX_BONUS_LEVELS);
    }
    for (int id = k + W_BONUS; id <= W_BONUS + MAX_BONUS_LEVELS - 2; ++id)
    {
        if (Widget* unused = widget(id))
        {
            unused->mVisible = false;
        }
    }
}

// Walks the packs in ID order and gives the n-th one label 300 + n. The loop ends at the first
// missing label or at the limit, and the log line then gives the number of titles shown.
void Screen_Collectibles::_buildPackTitles()
{
    const auto* model = widgetAs<Widget_Label>(W_PACK_TITLE);
    DatabaseIterator row(PlayerDatabase::KEY, "PackName", PlayerDatabase::LEVEL_PACK_INFO,
                         "PackType=0 AND Storyline = 0 AND ID >=0", "ID");
    int n = 0;
    bool full = false;
    while (row.next())
    {
        auto* title = widgetAs<Widget_Label>(W_PACK_TITLE + n);
        if (title == nullptr || n >= MAX_PACK_TITLES)
        {
            full = true;
            break;
        }
        if (model != nullptr)
        {
            title->setLayer(model->getLayer());
            title->setBaseSize(model->mBaseSize);
            title->mTextColor = model->mTextColor;
        }
        const std::string text = TextManager::getString(row.getStringAtIndex(0));
        title->setText(text);
        // The following label gets the same text for now and is overwritten if another pack comes.
        // With three packs, label 303 ends up holding the third title and is hidden by the last
        // loop.
        if (auto* next = widgetAs<Widget_Label>(W_PACK_TITLE + n + 1))
        {
            next->setText(text);
        }
        ++n;
    }
    if (full)
    {
        Logger::printf("ZQJ", Logger::Warn, "The collectibles gallery shows the titles of its first %d packs only.\n",
                       n);
    }
    // Under this promotion the last pack's title is replaced after the loop, because only then is
    // it known which label is last.
    if (GameSettings::promotionSuffix == "BRISKO_2012" && n > 0)
    {
        if (auto* last = widgetAs<Widget_Label>(W_PACK_TITLE + n - 1))
        {
            last->setText(TextManager::getString("LP_DAYS_OF_SUMMER"));
        }
    }
    if (n <= MAX_PACK_TITLES - 2)
    {
        for (int id = W_PACK_TITLE + n; id < W_PACK_TITLE + MAX_PACK_TITLES; ++id)
        {
            if (Widget* unused = widget(id))
            {
                unused->mVisible = false;
            }
        }
    }
}

// Queues an item for the bounce and, unless it is near the top, offers it as the glide's target.
// The target with the largest y wins, which is the lowest on the page; -1 means none has been
// chosen yet.
void Screen_Collectibles::_addNewLabel(int widgetId, bool nearTop)
{
    Widget* item = widget(widgetId);
    if (item == nullptr)
    {
        return;
    }
    mNewIds.push_back(widgetId);
    // The bounce scales from this size on each frame. Scaling from the current size instead would
    // pile up from frame to frame.
    mNewSizes.push_back(item->getSize());
    // Stays disabled until the first frame of the bounce, where _bounce enables it again.
    item->setEnabled(false);
    const float y = item->getWorldPosition().y;
    if (!nearTop && (mScrollTargetId == -1 || y > mScrollTargetY))
    {
        mScrollTargetId = widgetId;
        mScrollTargetY = y;
    }
}

// Groups the widgets, sizes the content, hangs the foot pieces below it, then makes the scroller
// and chooses where it starts. It must run after the widgets are built, since it measures their
// positions.
void Screen_Collectibles::_layoutScroll()
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    auto* group = widgetAs<Widget_Group>(W_CONTENT);
    const Widget* topPiece = widget(W_TOP_PIECE);
    const float top = topPiece != nullptr ? topPiece->getWorldPosition().y : 0.0f;
    // Ids 270 to 299 are kept out of the bottom measurement because the foot pieces among them are
    // placed from its result further down.
    const float lowest =
        Gallery::addToGroup(*mWidgetMgr, group, 1, LAST_CONTENT_ID, [](int id) { return id < 270 || id > 299; });
    const Gallery::Content c = Gallery::content(top, lowest, screen.y);
    Gallery::placeContent(group, widgetAs<Widget_Label>(W_BACKGROUND), c.centre, c.height, 2.5f);
    const Widget* foot = widget(W_FOOT);
    const Vector2 footSize = Gallery::drawnSize(foot);
    if (Widget* w = widget(W_FOOT))
    {
        // Both foot pieces are placed by the height of the first one: with a height of 90 they go
        // 45 and 60 below the content's bottom.
        w->setLocalPosition(Vector2(w->getWorldPosition().x, c.bottom + 0.5f * footSize.y));
    }
    if (Widget* w = widget(W_FOOT_TOP))
    {
        w->setLocalPosition(Vector2(w->getWorldPosition().x, c.bottom + (2.0f / 3.0f) * footSize.y));
    }
    if (Widget* w = widget(W_LEVEL_B))
    {
        const Vector2 at = w->getWorldPosition();
        // The layout's y serves as an offset from the content's bottom, so this button moves down
        // as the content grows.
        w->setLocalPosition(Vector2(at.x, at.y + c.bottom));
    }
    if (group != nullptr)
    {
        // Added by hand because its id, 2003, lies beyond the range grouped above.
        group->addWidget(widget(W_TOP_PIECE));
    }

    Widget_ScrollableGroup* scroller = Gallery::makeScroller(*mWidgetMgr, W_SCROLLER, group);
    // After a bonus level the page starts at that level's button. The snap comes before the glide,
    // so a new item further down still has the last word on where the page ends up.
    if (isBonusPack(GameSettings::currentLevelPackName) && GameSettings::currentLevelIndex <= MAX_BONUS_LEVELS - 2)
    {
        const int target = GameSettings::currentLevelIndex + W_BONUS;
        if (widget(target) != nullptr)
        {
            scroller->snapTo(target);
        }
    }
    if (mScrollTargetId != -1)
    {
        scroller->dollyTo(mScrollTargetId, 2.0f);
    }
    if (!mNewIds.empty())
    {
        // The timer is 0.3125 seconds longer than the bounce, which leaves a short pause before
        // the items move. It also blocks input from this moment.
        mNewTimer = NEW_ITEMS_SECONDS;
        mNewFirstFrame = true;
    }
    // One size serves for a press on any bonus button, because the others took the template's base
    // size.
    mBonusButtonSize = Gallery::drawnSize(widget(W_BONUS));
    scroller->mOverscroll = static_cast<int32_t>(std::trunc(footSize.y));

    if (auto* stars = widgetAs<Widget_Label>(W_STARS))
    {
        int sum = 0;
        int levels = 0;
        // SUM over no rows is NULL in SQL, so COALESCE turns it into 0 and an empty table shows
        // "0/0". Eight levels with 17 stars show "17/24".
        DatabaseIterator total(PlayerDatabase::KEY,
                               std::string("SELECT COALESCE(SUM(Stars), 0), COUNT(PackName) FROM ") +
                                   PlayerDatabase::LEVEL_INFO + " WHERE " + BONUS_CLAUSE);
        if (total.next())
        {
            sum = total.getIntAtIndex(0);
            levels = total.getIntAtIndex(1);
        }
        stars->setText(std::to_string(sum) + "/" + std::to_string(3 * levels));
        if (PlatformManager::getInstancePtr()->isTablet() && TextManager::mCurrentLanguage == JAPANESE)
        {
            stars->mTextScale = 2.0f;
            stars->mCurrentTextScale = 2.0f;
            stars->_setTextTopLeft();
        }
    }
}

void Screen_Collectibles::update(float elapsedSeconds, bool isTopScreen)
{
    (void)isTopScreen;
    // Clearing the flag makes this a single request, sent on the first frame without an active
    // notification.
    if (mBannerHidden && !NotificationSingleton::getInstancePtr()->hasActiveNotification())
    {
        MenuSupport::sendShowAd(ST_Collectibles);
        mBannerHidden = false;
    }
    mWidgetMgr->update(elapsedSeconds);
    _bounce(elapsedSeconds);
}

void Screen_Collectibles::_bounce(float dt)
{
    if (mPressTimer > 0.0f)
    {
        // Clamping gives exactly 0 at the end, which _pressLockedBonus compares against, and lets
        // the last frame evaluate the curve at 1.
        mPressTimer = std::max(0.0f, mPressTimer - dt);
        const float e = evaluateOr(mBounceCurve, (PRESS_SECONDS - mPressTimer) * 2.0f);
        if (Widget* pressed = widget(mPressedWidget))
        {
            pressed->setBaseSize(Vector2(mBonusButtonSize.x * (1.0f + 0.25f * (e - 1.0f)),
                                         mBonusButtonSize.y * (1.0f - 0.25f * (e - 1.0f))));
        }
    }
    if (mNewIds.empty())
    {
        return;
    }
    const auto* scroller = widgetAs<Widget_ScrollableGroup>(W_SCROLLER);
    // The new-item timer stands still while the page glides, so the bounce starts only after the
    // glide has ended. Input stays blocked for that time too.
    if (scroller != nullptr && scroller->mDollyTime != -1.0f)
    {
        return;
    }
    mNewTimer -= dt;
    if (mNewTimer <= 0.0f)
    {
        mNewIds.clear();
        mNewSizes.clear();
        return;
    }
    // Still in the pause before the bounce.
    if (mNewTimer >= BOUNCE_SECONDS)
    {
        return;
    }
    // The factor 0.8 maps the 1.25 seconds of the bounce onto the curve's range from 0 to 1.
    const float e = evaluateOr(mBounceCurve, (BOUNCE_SECONDS - mNewTimer) * 0.8f);
    for (std::size_t j = 0; j < mNewIds.size(); ++j)
    {
        Widget* item = widget(mNewIds[j]);
        if (item == nullptr)
        {
            continue;
        }
        if (mNewFirstFrame)
        {
            item->setEnabled(true);
        }
        item->setBaseSize(
            Vector2(mNewSizes[j].x * (1.0f + 0.75f * (e - 1.0f)), mNewSizes[j].y * (1.0f - 0.75f * (e - 1.0f))));
    }
    // Cleared after the loop, not inside it, so that every queued item is enabled; the sound plays
    // once for the whole group.
    if (mNewFirstFrame)
    {
        mNewFirstFrame = false;
        SoundManager::getInstancePtr()->playSoundFromGroup(SOUND_NEW_ITEMS, 1.0f, 1.0f);
    }
}

// Draws the whole screen when asked for layer 1, in two batches split at widget layer 6. Flushing
// the first before the second starts keeps the higher layers on top.
void Screen_Collectibles::draw(int layer)
{
    if (layer != 1)
    {
        return;
    }
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    loadScreenMatrices();
    // This blend function suits textures whose colours are already multiplied by their alpha.
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    mWidgetMgr->drawLayerRange(mSpriteBatch, -1, 5);
    mSpriteBatch.flush();
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    mWidgetMgr->drawLayerRange(mSpriteBatch, 6, -1);
    mSpriteBatch.flush();
}

void Screen_Collectibles::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* widget)
{
    (void)result;
    (void)widget;
    // Covers the wait for the glide, the pause and the bounce, and applies to the back button as
    // well.
    if (mNewTimer > 0.0f)
    {
        return;
    }
    if (widgetId == W_BACK)
    {
        backKeyPressed();
    }
    else if (widgetId >= W_BONUS && widgetId < W_BONUS + MAX_BONUS_LEVELS)
    {
        const auto k = static_cast<std::size_t>(widgetId - W_BONUS);
        // A button without a row behind it counts as locked, and the size check keeps the lookup
        // within the vectors.
        if (k < mBonusUnlocked.size() && mBonusUnlocked[k])
        {
            playLevel(mBonusFiles[k]);
        }
        else if (!mDialogueOpen)
        {
            _pressLockedBonus(widgetId);
        }
    }
    else if (widgetId >= W_COLLECTIBLE && widgetId <= MAX_COLLECTIBLES + 1)
    {
        if (!mDialogueOpen)
        {
            _openCollectible(widgetId);
        }
    }
    else if (widgetId == W_LEVEL_A)
    {
        playLevel("/Levels/waterslide");
    }
    else if (widgetId == W_LEVEL_B)
    {
        playLevel("/Levels/LN_GOOD_MORNING");
    }
    else if (widgetId == W_LEVEL_C)
    {
        playLevel("/Levels/UPS_AND_DOWNS");
    }
}

void Screen_Collectibles::_pressLockedBonus(int widgetId)
{
    // A tap during a running bounce neither restarts it nor repeats the sound, but the dialogue
    // still opens.
    if (mPressTimer == 0.0f)
    {
        mPressedWidget = widgetId;
        mPressTimer = PRESS_SECONDS;
        SoundManager::getInstancePtr()->playSoundFromGroup(SOUND_LOCKED, 1.0f, 1.0f);
    }
    PropertyList dialogue;
    dialogue.setValueForKey("DialogueType", Property(0));
    dialogue.setValueForKey("Header", Property(TextManager::getString("THIS_LEVEL_LOCKED")));
    dialogue.setValueForKey("Body", Property(TextManager::getString("FIND_MORE_COLLECTIBLES")));
    pushDialogue(dialogue);
    // Holds off further dialogues until regainedTop() clears it.
    mDialogueOpen = true;
}

// Button 4 is collectible 3: it hides mark 504 and reads "ITEM_NAME_BOLTWICK_3" and
// "ITEM_DESCRIPTION_BOLTWICK_3". The tap is also sent as an analytics event carrying the
// collectible's number, not the button's id.
void Screen_Collectibles::_openCollectible(int buttonId)
{
    const int n = buttonId - W_COLLECTIBLE;
    if (Widget* mark = widget(buttonId + W_MARK))
    {
        mark->mVisible = false;
    }
    const std::string suffix = textSuffix(n);
    const std::string name = "ITEM_NAME_" + suffix;
    const std::string description = "ITEM_DESCRIPTION_" + suffix;
    PropertyList dialogue;
    dialogue.setValueForKey("DialogueType", Property(0));
    dialogue.setValueForKey("Header", Property(TextManager::getString(name)));
    dialogue.setValueForKey("Body", Property(TextManager::getString(description)));
    // The dialogue goes without a picture when no row was accepted for this number.
    if (n < static_cast<int>(mCollectibleImages.size()))
    {
        dialogue.setValueForKey("Image", Property(mCollectibleImages[static_cast<std::size_t>(n)]));
    }
    dialogue.setValueForKey("ID", Property(DIALOGUE_COLLECTIBLE));
    pushDialogue(dialogue);
    PropertyList event;
    event.setValueForKey("Event", Property("navigation_action"));
    event.setValueForKey("button_pressed", Property(n));
    event.setValueForKey("from_location", Property("screen_collectibles"));
    event.setValueForKey("target_url", Property("NULL"));
    sendMessage(MID_AnalyticsEvent, event);
    mDialogueOpen = true;
}

void Screen_Collectibles::backKeyPressed()
{
    Gallery::leave(mLeaving, ST_WorldSelect);
}

// Does nothing with the message itself; the return value is true for the one id and false for
// others.
bool Screen_Collectibles::messageRx(const Message& message)
{
    return message.getId() == MESSAGE_CONSUMED;
}

} // namespace Ondrel
