// The pack select's tiles: built from the layout's templates, one group per
// pack row on the scrolling set, then the scroll position and the arrival
// the next frames play.

#include "Screens/Screen_WorldSelect.h"

#include "Drawing/Textures.h"
#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"
#include "Screens/MenuSupport.h"
#include "World/GameConstants.h"

#include "Graphics/BitmapFont.h"
#include "Graphics/FontManager.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Group.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GUI/Widget_ScrollableSet.h"
#include "Graphics/GUI/Widget_Slider.h"
#include "Graphics/Textures/TextureManager.h"
#include "Text/TextManager.h"
#include "Utilities/PlatformManager.h"

#include <algorithm>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

// Builds the pack select's widgets once the layout for the current storyline has loaded. The
// layout's own widgets serve as templates: their sizes, places, layers and colours are read and
// the widgets are then hidden. Each row in mTiles gets a group of new widgets made from them,
// dressed as open, locked or being unlocked. Only when all tiles stand are the titles brought to
// one scale, the scroll place and arrival step chosen and the star counter filled. Lookups by tile
// index and role tie the later steps to the tiles built before.
constexpr int T_BUTTON = 1;
constexpr int T_TITLE = 101;
constexpr int T_STARS_ICON = 201;
constexpr int T_STARS_TEXT = 301;
constexpr int T_LOCK_TOP = 401;
constexpr int T_LOCK_BODY = 501;
constexpr int T_FRAME = 601;
constexpr int T_LOCKED_ICON = 701;
const Color kLargeTitleColour(2, 70, 105, 255);

// Base size times world scale, so a 200 by 100 template at scale 0.5 gives 100 by 50. A missing
// widget gives a default vector, which lets callers pass the result of a failed lookup straight
// in.
Vector2 worldSize(const Widget* w)
{
    return w == nullptr ? Vector2() : w->mBaseSize * w->getWorldScale();
}

Vector2 worldPosition(const Widget* w)
{
    return w == nullptr ? Vector2() : w->getWorldPosition();
}

} // namespace

// Chooses only the layout path; a storyline without its own case keeps the default one. No tile is
// built here, since the templates exist only after the load, when _finishedLoadingWidgets takes
// over.
void Screen_WorldSelect::_buildUI()
{
    const char* path = "/Data/SN_WorldSelect.xml";
    switch (GameSettings::currentStoryline)
    {
        case OndrelConstants::ST_VEXLEY: path = "/Data/SN_WorldSelect_Vexley.xml"; break;
        case OndrelConstants::ST_LOSTLEVELS: path = "/Data/SN_WorldSelect_Lost.xml"; break;
        case OndrelConstants::ST_MYSTERY: path = "/Data/SN_WorldSelect_Mystery.xml"; break;
        default: break;
    }
    loadLayout(path, &Screen_WorldSelect::_finishedLoadingWidgets);
}

// Runs the whole build in a fixed order: measure and hide the templates, refresh the unlock flags,
// build the tiles, then adjust what was built. The later blocks find widgets through tileWidget,
// so they must stay after the loop that calls _buildTile.
void Screen_WorldSelect::_finishedLoadingWidgets(void* data)
{
    // The data points to the load's success flag. With no flag or a false one, nothing is built
    // and the member fields keep their earlier values.
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    auto* scroller = widgetAs<Widget_ScrollableSet>(W_SCROLLER);
    if (scroller != nullptr)
    {
        // Pages sit closer together than a screen's width: on a screen 1000 wide they are 665
        // apart.
        scroller->setDistanceBetween(ScreenCoord::sScreenSize.x * 0.665f);
    }
    // These three sizes are shared by all tiles and must be set before _buildTile runs, which uses
    // them for groups, buttons, frames and locked icons.
    mTileSize = worldSize(widget(T_BUTTON));
    mFrameSize = worldSize(widget(T_FRAME));
    mLockedIconSize = worldSize(widget(T_LOCKED_ICON));
    // Templates are only hidden, not removed, because _buildTile and _addBanners still read
    // places, sizes, layers and colours from them.
    for (int id : {T_BUTTON, T_TITLE, T_FRAME, T_LOCKED_ICON, T_STARS_ICON, T_STARS_TEXT, T_LOCK_TOP, T_LOCK_BODY})
    {
        if (Widget* templ = widget(id))
        {
            templ->mVisible = false;
        }
    }

    // The rows again, as enter left them in the database.
    const std::vector<Tile> rows = _queryTiles();
    // Only the unlocked flag is taken over, matched by position, so this relies on the query
    // giving rows in the same order as mTiles. If the counts differ, the loop stops at the shorter
    // list and the remaining tiles keep their flags.
    for (std::size_t t = 0; t < rows.size() && t < mTiles.size(); ++t)
    {
        mTiles[t].unlocked = rows[t].unlocked;
    }
    for (int t = 0; t < static_cast<int>(mTiles.size()); ++t)
    {
        _buildTile(t, mTiles[static_cast<std::size_t>(t)]);
    }
    // Needs every title in place, since the shared scale is the smallest among them.
    _fitTitles();
    if (auto* marker = widgetAs<Widget_Slider>(W_PAGE_MARKER))
    {
        if (scroller != nullptr)
        {
            scroller->linkSlider(marker);
        }
        marker->mVisible = false;
    }
    _prepareArrival();
    _fillStarCounter();
    // The first storyline's stars have earned the second storyline, not yet
    // visited: its page is marked.
    if (GameSettings::currentStoryline == OndrelConstants::ST_TOBBEL &&
        GameSettings::getStarCount(OndrelConstants::ST_VEXLEY) == 0 &&
        GameSettings::getStarCount(OndrelConstants::ST_TOBBEL) >= VEXLEY_HIGHLIGHT_STARS)
    {
        if (auto* marker = widgetAs<Widget_Slider>(W_PAGE_MARKER))
        {
            marker->setMarker(mVexleyTile, Color::Red);
        }
    }

    // Only the button of this tile is hidden here; -1 means there is no such tile.
    if (mPresentTile != -1)
    {
        if (Widget* dated = tileWidget(mPresentTile, ROLE_BUTTON))
        {
            dated->mVisible = false;
        }
    }
    // The tile to be revealed starts out with its button, frame and title fully transparent, while
    // the widgets themselves stay visible. The title's real colour is kept in mSavedTextColor
    // first, as the next line overwrites it. This runs after _buildTile, so it replaces any colour
    // saved there for an unlocking tile.
    if (mPicksRevealed && mRevealTile != -1)
    {
        if (auto* button = dynamic_cast<Widget_PushButton*>(tileWidget(mRevealTile, ROLE_BUTTON)))
        {
            button->mNormalColor = Color(0, 0, 0, 0);
        }
        if (auto* frame = dynamic_cast<Widget_Label*>(tileWidget(mRevealTile, ROLE_FRAME)))
        {
            frame->mBGColor = Color(0, 0, 0, 0);
        }
        if (auto* title = dynamic_cast<Widget_Label*>(tileWidget(mRevealTile, ROLE_TITLE)))
        {
            mSavedTextColor = title->mTextColor;
            title->mTextColor = Color(0, 0, 0, 0);
        }
    }
    requestCurve(&mEaseCurve, "/Curves/ease_in_out.xml", &Screen_WorldSelect::_curveLoaded);
    for (int id : {W_ACHIEVEMENTS, W_COLLECTIBLES})
    {
        if (auto* button = widgetAs<Widget_PushButton>(id))
        {
            // The font is resized after the text is cleared so that it matches the now empty
            // caption.
            button->mText.clear();
            button->_resizeFont();
        }
    }
    if (Widget* achievements = widget(W_ACHIEVEMENTS))
    {
        // The resting places of both buttons are recorded here, straight from the loaded layout.
        mAchievementsButtonHome = achievements->getLocalPosition();
    }
    if (Widget* collectibles = widget(W_COLLECTIBLES))
    {
        mCollectiblesButtonHome = collectibles->getLocalPosition();
    }
    // Read after _prepareArrival, which may have moved the set to its starting page. Without a set
    // the index counts as 0.
    mLastScrollIndex = scroller != nullptr ? scroller->getCurrentIndex() : 0;
}

// Makes one group for row t and hands it to the scrolling set. Button, title and frame are made
// for every tile; what follows depends on the tile's index, on whether it is open and on whether
// it is being unlocked now. The new widgets get ids from tile index and role, which is how the
// other methods find them again.
void Screen_WorldSelect::_buildTile(int t, const Tile& tile)
{
    Widget* buttonTemplate = widget(T_BUTTON);
    auto* titleTemplate = widgetAs<Widget_Label>(T_TITLE);
    auto* frameTemplate = widgetAs<Widget_Label>(T_FRAME);
    // These three templates are required. If one is missing the tile gets no widgets at all, so
    // code that looks up a tile's widgets must allow for null. The star and lock templates further
    // down may be missing.
    if (buttonTemplate == nullptr || titleTemplate == nullptr || frameTemplate == nullptr)
    {
        return;
    }
    // The unlocked flag alone is not enough: an unlocked row whose pack contains no levels still
    // gets the locked look, unless its type is 1.
    const bool open = tile.unlocked && (GameSettings::packContainsLevels(tile.name) || tile.type == 1);
    // True only for the tile the screen moves to, and only when its pack has just been unlocked.
    // Such a tile is built with its lock parts even though it may already count as open.
    const bool unlockingNow = t == mMoveToIndex && mPackJustUnlocked;

    auto* group = new Widget_Group(tileWidgetId(t, ROLE_GROUP), Vector2(), mTileSize);
    auto* scroller = widgetAs<Widget_ScrollableSet>(W_SCROLLER);
    if (scroller != nullptr)
    {
        // The set moves its pages by its own place; the tile's widgets keep
        // their template places relative to it.
        group->setLocalPosition(Vector2(scroller->getWorldPosition().x, 0.0f));
    }
    auto* button = new Widget_PushButton(tileWidgetId(t, ROLE_BUTTON), worldPosition(buttonTemplate), mTileSize,
                                         texture("/Textures/" + tile.icon + ".png"), false);
    button->setLayer(buttonTemplate->getLayer());
    auto* title = new Widget_Label(tileWidgetId(t, ROLE_TITLE), worldPosition(titleTemplate), worldSize(titleTemplate));
    title->setLayer(titleTemplate->getLayer());
    title->setFont("outlined");
    title->mTextColor = titleTemplate->mTextColor;
    // Fitted into its box: the text only ever shrinks from this scale.
    title->mTextScale = 1.0f;
    // The display name is preferred; with an empty one the row's name is looked up instead.
    title->setText(TextManager::getString(tile.displayName.empty() ? tile.name : tile.displayName));
    auto* frame = new Widget_Label(tileWidgetId(t, ROLE_FRAME), worldPosition(frameTemplate), mFrameSize,
                                   frameTemplate->mBGTexture);
    frame->setLayer(frameTemplate->getLayer());
    // Each widget is added both to the manager and to the group: the first registers it on the
    // screen, the second makes it move with its page.
    mWidgetMgr->addWidget(group, 0);
    mWidgetMgr->addWidget(button, 1);
    mWidgetMgr->addWidget(title, 2);
    mWidgetMgr->addWidget(frame, 2);
    group->addWidget(button);
    group->addWidget(title);
    group->addWidget(frame);
    // Maps the button's widget id back to the tile index.
    mTileByButton[button->getWidgetNameAsInt()] = t;

    // The calendar tile shows no frame; its button takes the frame's size instead.
    if (t == mCalendarTile)
    {
        frame->mVisible = false;
        button->setBaseSize(mFrameSize);
        if (mPresentSprite)
        {
            const Vector2 current = mPresentSprite->getCurrentSize();
            // Guards the division below. A sprite currently 150 wide in a frame 300 wide gets an x
            // scale of 2, and each axis is scaled on its own, so the proportions may change.
            if (current.x > 0.0f && current.y > 0.0f)
            {
                mPresentSprite->setLocalScale(Vector2(mFrameSize.x / current.x, mFrameSize.y / current.y));
            }
            mPresentSprite->setLayer(frame->getLayer() + 1);
        }
        if (open)
        {
            button->setNormalTexture(texture("/Textures/world_calendar_promo_3.png"));
            // The promotion picture is larger than the frame: for a frame of 300 by 300 the button
            // becomes 390 by 337.
            button->setBaseSize(Vector2(mFrameSize.x * 1.3f, mFrameSize.y * 1.1233333f));
            mCalendarOpen = true;
        }
    }

    // An open tile that is not being unlocked needs no lock parts, and apart from the two special
    // tiles below it keeps its plain look. The calendar tile never gets lock parts, even when it
    // is locked.
    if (open && !unlockingNow)
    {
        if (t == mVexleyTile || t == mMerchTile)
        {
            const bool merch = t == mMerchTile;
            const Vector2 factor = merch ? Vector2(1.2892308f, 1.0892308f) : Vector2(1.2061539f, 1.2061539f);
            const Vector2 size = mFrameSize * factor;
            const Vector2 framePos = frame->getWorldPosition();
            button->setBaseSize(size);
            // Moves the button by a quarter of the difference in height. With a frame 300 high and
            // a factor of 1.2061539 the button is about 362 high, so y changes by about -15.5.
            button->setLocalPosition(Vector2(framePos.x, framePos.y + (mFrameSize.y - size.y) * 0.25f));
            frame->mVisible = false;
            title->setFont("normal");
            title->mTextColor = kLargeTitleColour;
            title->setLayer(button->getLayer() + 10);
            // The box is narrowed before wrapLabel runs, because its world width is the wrapping
            // width passed there. A box 200 wide wraps at 160.
            title->setBaseSize(Vector2(title->mBaseSize.x * 0.8f, title->mBaseSize.y));
            const float scale = MenuSupport::labelTextScale() * 0.75f;
            MenuSupport::wrapLabel(title, title->getText(), worldSize(title).x, scale);
            float shift = 0.0f;
            if (!merch)
            {
                // Taken from the narrowed width, so a title box now 160 wide moves by -4. The
                // merch title is not shifted.
                shift = -0.025f * worldSize(title).x;
            }
            title->setLocalPosition(
                Vector2(framePos.x + shift, framePos.y + mFrameSize.y * (merch ? 0.2857143f : 0.4f)));
            // The badge and the red page mark appear only while the player data holds this event
            // with value 1. Nothing here changes that row, so both come back each time the screen
            // is built until it is changed elsewhere.
            if (!merch && PlayerDatabase::hasRow("SELECT ID FROM PlayerData WHERE EventName='NewVexleyContent' AND "
                                                 "EventValue=1",
                                                 {}))
            {
                mNewVexleyContent = true;
                if (auto* marker = widgetAs<Widget_Slider>(W_PAGE_MARKER))
                {
                    marker->setMarker(t, Color::Red);
                }
                // The badge is square, sized from the frame's width alone: 80 by 80 for a frame
                // 280 wide. It sits one layer above the title.
                const float side = mFrameSize.x * 0.2857143f;
                auto* badge = new Widget_Label(W_NEW_BADGE, framePos - mFrameSize * 0.4444444f, Vector2(side, side),
                                               texture("/Textures/vexley_new_badge.png"));
                badge->setLocalAngle(-0.3490658f);
                badge->setLayer(title->getLayer() + 1);
                group->addWidget(badge);
                mWidgetMgr->addWidget(badge, 1);
            }
        }
    }
    else if (t != mCalendarTile)
    {
        auto* starsIconTemplate = widgetAs<Widget_Label>(T_STARS_ICON);
        auto* starsTextTemplate = widgetAs<Widget_Label>(T_STARS_TEXT);
        Widget* lockTopTemplate = widget(T_LOCK_TOP);
        Widget* lockBodyTemplate = widget(T_LOCK_BODY);
        Widget* lockedIconTemplate = widget(T_LOCKED_ICON);
        // A tile with a level pack takes its need from mStarsNeeded, indexed by pack. Other tiles
        // use their row's own number, raised to at least 0, so a row with -1 shows "X 0".
        const int need =
            tile.pack >= 0 ? mStarsNeeded[static_cast<std::size_t>(tile.pack)] : std::max(0, tile.starsRequired);
        // The tile's icon at the smaller template's size but at the button's place. It lies one
        // layer below the locked icon template, or on layer 1 when that template is missing.
        auto* lockedIcon = new Widget_Label(tileWidgetId(t, ROLE_LOCKED_ICON), worldPosition(buttonTemplate),
                                            mLockedIconSize, texture("/Textures/" + tile.icon + ".png"));
        lockedIcon->setLayer((lockedIconTemplate != nullptr ? lockedIconTemplate->getLayer() : 2) - 1);
        // A missing star or lock template does not stop the build: place and size fall back to
        // default vectors, and the layer to 3.
        auto* starsIcon = new Widget_Label(
            tileWidgetId(t, ROLE_STARS_ICON), worldPosition(starsIconTemplate), worldSize(starsIconTemplate),
            starsIconTemplate != nullptr ? starsIconTemplate->mBGTexture : SharedPtr<Texture>());
        starsIcon->setLayer(starsTextTemplate != nullptr ? starsTextTemplate->getLayer() : 3);
        auto* starsText = new Widget_Label(tileWidgetId(t, ROLE_STARS_TEXT), worldPosition(starsTextTemplate),
                                           worldSize(starsTextTemplate));
        starsText->setFont("outlined");
        starsText->mTextColor = starsTextTemplate != nullptr ? starsTextTemplate->mTextColor : Color::White;
        starsText->setLayer(starsIconTemplate != nullptr ? starsIconTemplate->getLayer() : 3);
        starsText->setText("X " + std::to_string(need));
        auto* lockBody = new Widget_Label(tileWidgetId(t, ROLE_LOCK_BODY), worldPosition(lockBodyTemplate),
                                          worldSize(lockBodyTemplate), texture("/Textures/Lock_button_body.png"));
        lockBody->setLayer(lockBodyTemplate != nullptr ? lockBodyTemplate->getLayer() : 3);
        auto* lockTop = new Widget_Label(tileWidgetId(t, ROLE_LOCK_TOP), worldPosition(lockTopTemplate),
                                         worldSize(lockTopTemplate), texture("/Textures/Lock_button_top.png"));
        lockTop->setLayer(lockTopTemplate != nullptr ? lockTopTemplate->getLayer() : 3);
        mWidgetMgr->addWidget(lockedIcon, 1);
        for (Widget* part : {static_cast<Widget*>(starsIcon), static_cast<Widget*>(starsText),
                             static_cast<Widget*>(lockBody), static_cast<Widget*>(lockTop)})
        {
            mWidgetMgr->addWidget(part, 2);
        }
        for (Widget* part :
             {static_cast<Widget*>(lockedIcon), static_cast<Widget*>(starsIcon), static_cast<Widget*>(starsText),
              static_cast<Widget*>(lockBody), static_cast<Widget*>(lockTop)})
        {
            group->addWidget(part);
        }
        // For a tile being unlocked the pattern goes on a separate overlay above the button, so
        // the button keeps its own picture and size underneath. The sizes and colours as built are
        // stored in members, as starting values for the arrival that _prepareArrival sets up.
        if (unlockingNow)
        {
            mRevealTile = t;
            mRevealPackId = tile.id;
            auto* overlay = new Widget_Label(W_UNLOCK_OVERLAY, worldPosition(buttonTemplate), mTileSize,
                                             texture("/Textures/lock_gray_water.png"));
            overlay->setLayer(button->getLayer() + 1);
            overlay->setTile(Vector2(3.0f, 1.0f));
            overlay->setTileOffset(Vector2(0.0f, -0.05f));
            overlay->mBGColor = tile.lockColor;
            group->addWidget(overlay);
            mWidgetMgr->addWidget(overlay, 1);
            mSavedTextColor = starsText->mTextColor;
            mLockBodySize = worldSize(lockBody);
            mLockTopSize = worldSize(lockTop);
            mLockColor = tile.lockColor;
        }
        else
        {
            // A tile that stays locked needs no overlay: the button itself takes the pattern,
            // tinted with the row's lock colour, and the locked icon made above shows the tile's
            // picture.
            button->setNormalTexture(texture("/Textures/lock_gray_water.png"));
            button->setTile(Vector2(3.0f, 1.0f));
            button->setTileOffset(Vector2(0.0f, -0.05f));
            button->setTileAnimation(Vector2(0.01f, 0.0f));
            button->mNormalColor = tile.lockColor;
            // Slightly smaller than its measured size: 300 becomes 288.
            button->setBaseSize(worldSize(button) * 0.96f);
        }
    }
    if (t == mCalendarTile)
    {
        // The title widget is kept but blank, so lookups by role still find it on the calendar
        // tile.
        title->setText("");
    }
    // Must come after group and title have been added, because _addBanners looks both up by tile
    // index.
    _addBanners(t, tile);
    if (scroller != nullptr)
    {
        scroller->addGroup(group);
    }
}

// Gives two particular packs a banner in two layers, one piece behind and one in front of the
// title. Every other tile returns before any widget is made.
void Screen_WorldSelect::_addBanners(int t, const Tile& tile)
{
    std::string back;
    std::string front;
    int frontLayerAboveTitle = 0;
    if (GameSettings::promotionSuffix == "BRISKO_2012" && tile.name == "LP_DAYS_OF_SUMMER")
    {
        back = "/Textures/brisko_world_banner_back.png";
        front = "/Textures/brisko_world_banner_front.png";
        frontLayerAboveTitle = 1;
    }
    else if (tile.name == "LP_BOLTWICK" && static_cast<int>(TextManager::mCurrentLanguage) != RUSSIAN)
    {
        back = "/Textures/Boltwick_UI_world_banner_back.png";
        front = "/Textures/Boltwick_UI_world_banner_front.png";
        frontLayerAboveTitle = 5;
    }
    else
    {
        return;
    }
    Widget* group = tileWidget(t, ROLE_GROUP);
    Widget* title = tileWidget(t, ROLE_TITLE);
    // Both sides come from the tile's width, so the banner keeps its proportions whatever the
    // tile's height. A tile 400 wide gives about 600 by 151.
    const Vector2 size(1.5f * mTileSize.x, 0.37820515f * mTileSize.x);
    const Vector2 position = worldPosition(widget(T_BUTTON)) + Vector2(0.025f * mTileSize.x, 0.42553192f * mTileSize.y);
    auto* backBanner = new Widget_Label(tileWidgetId(t, ROLE_BANNER_BACK), position, size, texture(back));
    auto* frontBanner = new Widget_Label(tileWidgetId(t, ROLE_BANNER_FRONT), position, size, texture(front));
    backBanner->setLayer(2);
    // The front piece follows the title's layer: with a title on layer 7 it lands on 8 for the
    // first banner and on 12 for the second. The back piece has the fixed layer 2.
    frontBanner->setLayer((title != nullptr ? title->getLayer() : 2) + frontLayerAboveTitle);
    for (Widget_Label* banner : {backBanner, frontBanner})
    {
        mWidgetMgr->addWidget(banner, 3);
        if (auto* g = dynamic_cast<Widget_Group*>(group))
        {
            g->addWidget(banner);
        }
    }
}

// Works in two passes: the first finds the smallest scale any of these titles was fitted to, the
// second gives it to all of them. Fitted scales of 0.8, 0.65 and 0.9 all become 0.65, so the
// longest title still fits its box.
void Screen_WorldSelect::_fitTitles()
{
    // Level-pack titles (and the coming-soon tile's) share the smallest scale.
    std::vector<Widget_Label*> titles;
    for (int t = 0; t < static_cast<int>(mTiles.size()); ++t)
    {
        // Tiles without a pack keep their own scale, so a long title on one of them cannot shrink
        // the others.
        if (mTiles[static_cast<std::size_t>(t)].pack < 0 && t != mMoreComingSoonTile)
        {
            continue;
        }
        if (auto* title = dynamic_cast<Widget_Label*>(tileWidget(t, ROLE_TITLE)))
        {
            titles.push_back(title);
        }
    }
    // The front element is read next, which needs at least one title.
    if (titles.empty())
    {
        return;
    }
    float smallest = titles.front()->mCurrentTextScale;
    for (Widget_Label* title : titles)
    {
        smallest = std::min(smallest, title->mCurrentTextScale);
    }
    for (Widget_Label* title : titles)
    {
        // Setting the scale alone is not enough: the label must recompute its current scale and
        // then the place of its text, which depends on it.
        title->mTextScale = smallest;
        title->_setTextScale();
        title->_setTextTopLeft();
    }
}

// Decides where the set starts and which step the next frames play. The later blocks override the
// earlier ones: revealed picks replace the step and timer chosen for a move, and the Vexley
// highlight replaces both.
void Screen_WorldSelect::_prepareArrival()
{
    auto* scroller = widgetAs<Widget_ScrollableSet>(W_SCROLLER);
    // The pack index does not count the special tiles in front, so they are added: pack 2 behind
    // one special tile is tile 3.
    const int start = GameSettings::currentLevelPackIndex + mSpecialsBeforeFirstPack;
    // Here -1 means no move. Any other value is used to index mTiles below, so it must be a valid
    // tile index.
    if (mMoveToIndex == -1)
    {
        if (scroller != nullptr)
        {
            scroller->setIndex(start);
        }
    }
    else
    {
        if (scroller != nullptr)
        {
            if (start != mMoveToIndex)
            {
                scroller->dollyFromTo(start, mMoveToIndex, 1.5f);
            }
            else
            {
                scroller->setIndex(start);
            }
        }
        mStepTimer = 2.25f;
        const Tile& target = mTiles[static_cast<std::size_t>(mMoveToIndex)];
        const int p = target.pack;
        // A tile without a pack has no entry in mPackOpen, so this must be tested before the array
        // is indexed.
        if (p < 0)
        {
            mArrivalStep = AS_OPEN_ARRIVAL;
        }
        else if (mPackJustUnlocked)
        {
            // The pack is marked open at once, before the unlock has been played.
            mPackOpen[static_cast<std::size_t>(p)] = true;
            mArrivalStep = AS_UNLOCK_START;
            if (start == mMoveToIndex)
            {
                // The set is already on the tile, so there is no scrolling to wait for and the
                // unlock starts almost immediately instead of after 2.25.
                mStepTimer = 0.0001f;
            }
        }
        else
        {
            mArrivalStep = mPackOpen[static_cast<std::size_t>(p)] ? AS_OPEN_ARRIVAL : AS_LOCKED_ARRIVAL;
        }
        _setButtonsEnabled(false);
    }
    // Applies with or without a move, and leaves the scroll place chosen above as it is.
    if (mPicksRevealed)
    {
        mStepTimer = 2.025f;
        mArrivalStep = AS_UNLOCK_START;
        _setButtonsEnabled(false);
    }
    if (mVexleyHighlight)
    {
        mStepTimer = 2.025f;
        mArrivalStep = AS_LOCKED_ARRIVAL;
        _setButtonsEnabled(false);
    }
}

// Switches the screen's fixed buttons together, skipping those the layout lacks. The tiles' own
// buttons are not touched, so whatever handles them must check the arrival step itself if it
// matters.
void Screen_WorldSelect::_setButtonsEnabled(bool enabled)
{
    for (int id : {W_COLLECTIBLES, W_ACHIEVEMENTS, W_BACK, W_CHALLENGES, W_FOOD})
    {
        if (Widget* button = widget(id))
        {
            button->setEnabled(enabled);
        }
    }
}

void Screen_WorldSelect::_fillStarCounter()
{
    const auto s = GameSettings::currentStoryline;
    mStorylineStars = GameSettings::getStarCount(s);
    int total = GameSettings::getTotalStarCount(s);
    // Mystery levels give one star, not three: the mystery pack's levels are
    // taken off two stars each where the total counted them at three, that
    // is when the pack is one of this storyline's and the storyline is not
    // the mystery storyline (whose total counts one a level already).
    if (s != OndrelConstants::ST_MYSTERY &&
        PlayerDatabase::hasRow("SELECT ID FROM LevelPackInfo WHERE PackName='LP_MYSTERY' AND Storyline=?",
                               {static_cast<int>(s)}))
    {
        // Starts at 0 so that the total stays unchanged if the query delivers no number. With 20
        // mystery levels a total of 300 becomes 260.
        int mysteryLevels = 0;
        PlayerDatabase::firstInt("SELECT COUNT(*) FROM LevelInfo WHERE PackName='LP_MYSTERY'", {}, mysteryLevels);
        total -= 2 * mysteryLevels;
    }
    auto* counter = widgetAs<Widget_Label>(W_STAR_COUNTER);
    if (counter != nullptr)
    {
        counter->setText(std::to_string(mStorylineStars) + "/" + std::to_string(total));
        // Only Japanese on a tablet gets the larger text scale; elsewhere the counter keeps the
        // layout's own.
        if (PlatformManager::getInstancePtr()->getDeviceClass() == PlatformManager::DeviceTablet &&
            static_cast<int>(TextManager::mCurrentLanguage) == JAPANESE)
        {
            counter->mTextScale = 2.0f;
        }
    }
}

} // namespace Ondrel
