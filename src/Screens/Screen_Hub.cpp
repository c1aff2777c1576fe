// The storyline hub's tiles: one copy of each prototype per HubInfo row,
// offset down the list by the row's index, with its texts, counters, lock
// and alert; then the scrolling group that holds them.

#include "Screens/Screen_Hub.h"

#include "GameKit/HubRows.h"
#include "GameKit/WidgetCopies.h"
#include "GameKit/WidgetMeasures.h"

#include "Drawing/Textures.h"
#include "Progress/GameSettings.h"
#include "Progress/HubCounterQuery.h"
#include "Progress/PlayerDatabase.h"
#include "Screens/MenuSupport.h"
#include "Screens/ScreenTypes.h"
#include "World/GameConstants.h"

#include "Graphics/BitmapFont.h"
#include "Graphics/FontManager.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Group.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GUI/Widget_ScrollableGroup.h"
#include "Graphics/Particles/ParticleSet.h"
#include "Graphics/Textures/TextureManager.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/StringHelper.h"

#include <algorithm>

namespace Ondrel
{

using namespace Kestovar;
using GameKit::localPosition;
using GameKit::shareTextScale;
using GameKit::worldHeight;
using GameKit::worldWidth;

// Each action has the number of the prototype whose copies carry it, so a widget id splits into
// action and row: the play button of row 7 is 3000 + 7 = 3007.
const std::map<int, int> Screen_Hub::HUB_ACTION_TO_WIDGET_REF_MAP = {
    {HA_TILE, WN_TILE_BUTTON},
    {HA_PLAY, WN_PLAY_BUTTON},
    {HA_ALERT, WN_ALERT_BUTTON},
};

namespace
{

// Touch priorities of the tile copies: the buttons over the decorations.
constexpr int PRIORITY_TILE = 5;
constexpr int PRIORITY_BUTTON = 1;
const Color kLockedButton(128, 128, 128, 255);
const Color kLockedText(0, 0, 0, 128);
// A tile's main counter counts ducks.
constexpr GameKit::HubCounterColumns HUB_COUNTER_COLUMNS{"DuckCharacter", "DuckSQL1", "DuckSQL2"};

} // namespace

Screen_Hub::LineTwoLayout Screen_Hub::lineTwoLayout(bool hasLine1, bool hasDuckCount, bool hasItemCount, Vector2 p2200,
                                                    Vector2 p2300, Vector2 p2400)
{
    const int counts = (hasDuckCount ? 1 : 0) + (hasItemCount ? 1 : 0);
    if (!hasLine1 && counts == 0)
    {
        return {Vector2(), Vector2(0.0f, 1.5f)};
    }
    if (!hasLine1)
    {
        return {p2200 - (p2200 + p2300) * 0.5f, Vector2(0.0f, 0.675f)};
    }
    if (counts == 0)
    {
        return {Vector2(0.0f, p2400.y - (p2300.y + p2400.y) * 0.5f), Vector2(0.0f, 0.675f)};
    }
    return {Vector2(), Vector2()};
}

void Screen_Hub::_buildUI()
{
    loadLayout("/Data/SN_Hub.xml", &Screen_Hub::_finishedLoadingWidgets);
}

// Turns the loaded layout into the finished hub. The distance between tiles is measured on the
// prototypes first, then one tile is copied per row, and only then does _placeContent() gather the
// copies, because it looks them up by id and needs their final places.
void Screen_Hub::_finishedLoadingWidgets(void* data)
{
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    const int firstStorylineStars = GameSettings::getStarCount(OndrelConstants::ST_TOBBEL);

    // The title ornaments sit at the ends of the title bar.
    const float dx = (worldWidth(widget(WN_TITLE_BAR)) - worldWidth(widget(WN_TITLE_LEFT))) * 0.5f;
    // A bar 800 wide and an ornament 100 wide give dx = 350, which carries an ornament from the
    // bar's centre to its end. The right one moves by the left one's width, so the two should be
    // equally wide.
    if (Widget* left = widget(WN_TITLE_LEFT))
    {
        left->applyPositionOffset(Vector2(-dx, 0.0f));
    }
    if (Widget* right = widget(WN_TITLE_RIGHT))
    {
        right->applyPositionOffset(Vector2(dx, 0.0f));
    }
    mSecretButtonBase = localPosition(widget(WN_SECRET));

    Widget* play = widget(WN_PLAY_BUTTON);
    Widget* title = widget(WN_TITLE);
    const float playY = play != nullptr ? play->getWorldPosition().y : 0.0f;
    const float titleY = title != nullptr ? title->getWorldPosition().y : 0.0f;
    // The height of a whole tile, from the title's upper edge to the play button's lower edge,
    // plus 5 per cent. With the title at y = 100 and 40 high and the button at y = 400 and 60 high
    // this is (300 + 50) * 1.05 = 367.5, so the third tile lies 735 below the first.
    const Vector2 pitch(0.0f, ((playY - titleY) + (worldHeight(play) + worldHeight(title)) * 0.5f) * 1.05f);

    int index = 0;
    // The place in the list follows the order of the rows, while the widget ids follow the row
    // IDs, so a gap in the IDs leaves no gap on the screen.
    for (GameKit::HubRow& row : GameKit::readHubRows(PlayerDatabase::KEY, HUB_COUNTER_COLUMNS))
    {
        _buildTile(index++, pitch, firstStorylineStars, row);
    }

    // The prototypes are hidden after the last copy but not removed: _placeContent() still
    // measures the tile button among them.
    for (int id : {WN_TITLE, WN_TILE_BUTTON, WN_FRAME, WN_PANEL, WN_LINE_1, WN_LINE_2, WN_DUCK_COUNT, WN_DUCK_ICON,
                   WN_ITEM_COUNT, WN_ITEM_ICON, WN_PLAY_BUTTON, WN_ALERT_BUTTON, WN_LOCK})
    {
        if (Widget* prototype = widget(id))
        {
            prototype->mVisible = false;
        }
    }
    _placeContent();
}

// Copies the prototypes for one row. A copy that comes back null means that the row lacks that
// piece, and the null pointers of the lines and counters then steer the layout further down. The
// row is changed on the way: its item character is cleared when there is nothing to count.
void Screen_Hub::_buildTile(int index, const Vector2& pitch, int firstStorylineStars, GameKit::HubRow& row)
{
    const int n = row.id;
    mButtonInfo[n] = ButtonInfo{row.storyline, row.alertText};

    // Of these three only the title is dropped when the row names no texture; the tile button and
    // the frame are copied all the same.
    Widget_Label* title = _copyAndFormatLabel(WN_TITLE, n, index, pitch, "", row.titleTexture, false, true, true);
    Widget_PushButton* tile =
        _copyAndFormatButton(WN_TILE_BUTTON, n, index, pitch, "", row.mainTexture, "", false, true);
    Widget_Label* frame = _copyAndFormatLabel(WN_FRAME, n, index, pitch, "", row.frameTexture, false, false, true);
    for (Widget* w : std::initializer_list<Widget*>{title, tile, frame})
    {
        if (w != nullptr)
        {
            mWidgetMgr->addWidget(w, PRIORITY_TILE);
        }
    }
    if (Widget_Label* panel = _copyAndFormatLabel(WN_PANEL, n, index, pitch, "", "", false, false, true))
    {
        mWidgetMgr->addWidget(panel, PRIORITY_TILE);
    }

    // The title keeps the shape of its picture.
    if (title != nullptr && title->mBGTexture && title->mBGTexture->size_.y > 0.0f)
    {
        const Vector2 size = title->getSize();
        const Vector2 scale = title->getLocalScale();
        const Vector2 picture = title->mBGTexture->size_;
        if (size.x > 0.0f)
        {
            // Only the width is corrected. A title of 200 by 50 at scale 1 with a picture of 300
            // by 100 gets 3 * 50 / 200 = 0.75, which makes it 150 by 50.
            title->setLocalScale(Vector2(scale.x * (picture.x / picture.y) * size.y / size.x, scale.y));
        }
    }

    Widget_Label* line1 = _copyAndFormatLabel(WN_LINE_1, n, index, pitch, row.line1, "", true, false, true);
    Widget_Label* line2 = _copyAndFormatLabel(WN_LINE_2, n, index, pitch, row.line2, "", true, false, true);
    for (Widget_Label* line : {line1, line2})
    {
        if (line != nullptr)
        {
            mWidgetMgr->addWidget(line, PRIORITY_TILE);
            line->mTextColor = row.textColor;
        }
    }

    int collected = -1;
    int total = -1;
    if (!row.itemCharacter.empty())
    {
        if (!row.itemSQL1.empty())
        {
            HubCounterQuery::firstInt(row.itemSQL1, collected);
        }
        if (!row.itemSQL2.empty())
        {
            HubCounterQuery::firstInt(row.itemSQL2, total);
        }
        // Clearing the character is what drops the item counter, since its count and icon are both
        // copied on condition of a text. A row without the first query keeps -1 and loses the
        // counter too.
        if (collected <= 0)
        {
            row.itemCharacter.clear();
        }
    }

    // The character serves the counts only as a sign that they are wanted; their real text is set
    // further down. The icons show it as it stands, without a lookup in TextManager.
    Widget_Label* duckCount =
        _copyAndFormatLabel(WN_DUCK_COUNT, n, index, pitch, row.counterCharacter, "", true, false, true);
    Widget_Label* itemCount =
        _copyAndFormatLabel(WN_ITEM_COUNT, n, index, pitch, row.itemCharacter, "", true, false, true);
    Widget_Label* duckIcon =
        _copyAndFormatLabel(WN_DUCK_ICON, n, index, pitch, row.counterCharacter, "", true, false, false);
    Widget_Label* itemIcon =
        _copyAndFormatLabel(WN_ITEM_ICON, n, index, pitch, row.itemCharacter, "", true, false, false);
    for (Widget_Label* w : {duckCount, itemCount, duckIcon, itemIcon})
    {
        if (w != nullptr)
        {
            mWidgetMgr->addWidget(w, PRIORITY_TILE);
        }
    }
    for (Widget_Label* count : {duckCount, itemCount})
    {
        if (count != nullptr)
        {
            count->mTextColor = row.textColor;
        }
    }

    // These are the prototypes' places, not the copies'. Only differences between them are used,
    // so the same moves fit every tile however far down the list it lies.
    const Vector2 p2200 = localPosition(widget(WN_LINE_1));
    const Vector2 p2300 = localPosition(widget(WN_LINE_2));
    const Vector2 p2400 = localPosition(widget(WN_DUCK_COUNT));
    const Vector2 p2600 = localPosition(widget(WN_ITEM_COUNT));
    if (line2 != nullptr)
    {
        const LineTwoLayout layout =
            lineTwoLayout(line1 != nullptr, duckCount != nullptr, itemCount != nullptr, p2200, p2300, p2400);
        if (layout.move.x != 0.0f || layout.move.y != 0.0f)
        {
            line2->applyPositionOffset(layout.move);
        }
        if (layout.grow.x != 0.0f || layout.grow.y != 0.0f)
        {
            line2->applyScaleOffset(layout.grow);
        }
    }

    // "%d" in a line stands for the storyline's level count.
    PropertyList values;
    values.setValueForKey("d", Property(GameSettings::getTotalLevelCount(
                                   static_cast<GameSettings::StorylineType>(row.storyline), false)));
    for (Widget_Label* line : {line1, line2})
    {
        if (line != nullptr)
        {
            line->setText(StringHelper::formatString(line->getText(), values));
            _wrapTextInLabel(line);
        }
    }
    // Each wrap sets a text scale of its own, so the two can be brought together only after both.
    shareTextScale(line1, line2);

    // A lone counter goes to the middle between the two places: with the duck count at x = 100 and
    // the item count at x = 300 either one ends at 200. Its icon makes the same move and so keeps
    // its distance.
    if ((duckCount != nullptr) != (itemCount != nullptr))
    {
        if (duckCount != nullptr)
        {
            const Vector2 move = (p2600 - p2400) * 0.5f;
            duckCount->applyPositionOffset(move);
            if (duckIcon != nullptr)
            {
                duckIcon->applyPositionOffset(move);
            }
        }
        else
        {
            const Vector2 move = (p2400 - p2600) * 0.5f;
            itemCount->applyPositionOffset(move);
            if (itemIcon != nullptr)
            {
                itemIcon->applyPositionOffset(move);
            }
        }
    }
    if (duckCount != nullptr || itemCount != nullptr)
    {
        if (duckCount != nullptr)
        {
            const auto storyline = static_cast<GameSettings::StorylineType>(row.storyline);
            std::string earned;
            std::string all;
            // A row without its own query falls back on the stars of its storyline, for the earned
            // number here and for the total below, giving a text such as "12/60".
            if (row.counterSQL1.empty())
            {
                earned = std::to_string(GameSettings::getStarCount(storyline));
            }
            else
            {
                HubCounterQuery::firstText(row.counterSQL1, earned);
            }
            if (row.counterSQL2.empty())
            {
                all = std::to_string(GameSettings::getTotalStarCount(storyline));
            }
            else
            {
                HubCounterQuery::firstText(row.counterSQL2, all);
            }
            duckCount->setText(earned + "/" + all);
        }
        if (itemCount != nullptr)
        {
            itemCount->setText(std::to_string(collected) + "/" + std::to_string(total));
        }
        shareTextScale(duckCount, itemCount);
    }

    Widget_PushButton* playButton =
        _copyAndFormatButton(WN_PLAY_BUTTON, n, index, pitch, row.textButton, "", "", false, true);
    // Storyline 0 stays open, so a new player has somewhere to earn the first star; one star there
    // unlocks the rest when the hub is next built.
    const bool locked = firstStorylineStars == 0 && row.storyline >= 1;
    if (playButton != nullptr)
    {
        mWidgetMgr->addWidget(playButton, PRIORITY_BUTTON);
        if (locked)
        {
            playButton->mNormalColor = kLockedButton;
            playButton->mTextColor = kLockedText;
            playButton->mTextHilightColor = kLockedText;
            // The set holds bare pointers and owns nothing, so an entry is good only as long as
            // its widget lives. Only the play button is greyed and recorded; the tile button gets
            // no mark here.
            mLockedButtons.insert(playButton);
        }
    }
    // The button carries no text from the row. The alert text itself was put in mButtonInfo under
    // the row ID.
    if (!row.alertText.empty())
    {
        if (Widget_PushButton* alert = _copyAndFormatButton(WN_ALERT_BUTTON, n, index, pitch, "", "", "", false, true))
        {
            mWidgetMgr->addWidget(alert, PRIORITY_BUTTON);
        }
    }
    if (locked)
    {
        if (Widget_Label* lock = _copyAndFormatLabel(WN_LOCK, n, index, pitch, "", "", false, false, true))
        {
            mWidgetMgr->addWidget(lock, PRIORITY_BUTTON);
        }
    }
}

// Moves the tiles into one group, fits the group's box around them and hands it to a scroller,
// which is then set to the wanted tile. It must run after the tiles are built, as it finds them by
// id and reads mButtonInfo.
void Screen_Hub::_placeContent()
{
    auto* content = widgetAs<Widget_Group>(WN_CONTENT);
    Widget* top = widget(WN_CONTENT_TOP);
    if (content == nullptr)
    {
        return;
    }
    const float topY = top != nullptr ? top->getWorldPosition().y : 0.0f;
    float bottom = 0.0f;
    // The range covers the prototypes and all their copies, so a new kind of tile widget needs an
    // id within it to scroll along. Ids without a widget are skipped.
    for (int id = WN_CONTENT_FIRST; id <= WN_CONTENT_LAST; ++id)
    {
        Widget* w = widget(id);
        if (w == nullptr || w == content)
        {
            continue;
        }
        content->addWidget(w);
        // y grows downwards, so the largest sum is the lowest edge of the content.
        bottom = std::max(bottom, w->getWorldPosition().y + worldHeight(w) * 0.5f);
    }
    // Leaves a margin below the last tile, half as large as the distance from the top marker to
    // the first tile button: with the lowest edge at 2000, the button at 300 and the marker at 100
    // the extent is 2100.
    const float extent = bottom + (localPosition(widget(WN_TILE_BUTTON)).y - localPosition(top).y) * 0.5f;
    const Vector2 screen = ScreenCoord::sScreenSize;
    // The group's own place and box: its members stay where the tiles put
    // them (the group's setLocalPosition would carry them along).
    content->Widget::setLocalPosition(Vector2(screen.x * 0.5f, (topY + extent) * 0.5f));
    // The box reaches from topY to the extent. With 100 and 2100 it is 2000 high around a centre
    // at y = 1100, matching the position set just above.
    content->setBaseSize(Vector2(content->mBaseSize.x, extent - topY));
    if (top != nullptr)
    {
        content->addWidget(top);
    }

    auto* scroller = new Widget_ScrollableGroup(WN_SCROLLER, screen * 0.5f, screen);
    scroller->setGroup(content);
    scroller->setDirectionMask(Vector2(0.0f, 1.0f));
    scroller->snapTo(Vector2(0.5f, -1.0f));
    mWidgetMgr->addWidget(scroller, 0);

    // The map runs in ascending row ID, so a storyline with several tiles yields the one with the
    // lowest ID, which need not be the uppermost in the list. The result is a widget id, or -1 if
    // no row has that storyline.
    const auto firstTileOf = [this](int storyline) {
        for (const auto& [id, info] : mButtonInfo)
        {
            if (info.mStoryline == storyline)
            {
                return WN_TILE_BUTTON + id;
            }
        }
        return -1;
    };
    // Storyline 0 is left out, so the list then keeps the starting position given above.
    if (GameSettings::currentStoryline != 0)
    {
        const int target = firstTileOf(GameSettings::currentStoryline);
        if (target != -1)
        {
            scroller->snapTo(target);
        }
    }
    // Comes after the snap, so that the move to the focused tile starts from the current
    // storyline's tile.
    if (mFocusOnStoryline && mFocusStoryline != 0)
    {
        const int target = firstTileOf(mFocusStoryline);
        if (target != -1)
        {
            scroller->dollyTo(target, 0.25f);
        }
    }
}

// Makes one label of a tile, or returns null if a required text or texture is empty or the
// prototype is missing. The copy gets the id prototype + rowId. Most prototypes lie 100 apart, so
// row IDs must stay between 1 and 99: row 100 of the tile button would take 2100, the id of the
// panel prototype. The label is not yet in the widget manager; the caller adds it.
Widget_Label* Screen_Hub::_copyAndFormatLabel(int prototype, int rowId, int index, const Vector2& pitch,
                                              const std::string& text, const std::string& textureName,
                                              bool dropWithoutText, bool dropWithoutTexture, bool localise)
{
    if ((dropWithoutText && text.empty()) || (dropWithoutTexture && textureName.empty()))
    {
        return nullptr;
    }
    auto* source = widgetAs<Widget_Label>(prototype);
    if (source == nullptr)
    {
        return nullptr;
    }
    Widget_Label* label = GameKit::copyLabel(*source, prototype + rowId);
    label->applyPositionOffset(Vector2(static_cast<float>(index) * pitch.x, static_cast<float>(index) * pitch.y));
    // Without a texture name the copy keeps the background it was made with.
    if (!textureName.empty())
    {
        label->setBGTexture(texture("/Textures/" + textureName));
    }
    if (!text.empty())
    {
        // With localise the text is a key for TextManager; without it the text is shown as given.
        label->setText(localise ? TextManager::getString(text) : text);
    }
    return label;
}

// Works like _copyAndFormatLabel() with the same id rule, but a missing texture never drops a
// button, only a missing text can.
Widget_PushButton* Screen_Hub::_copyAndFormatButton(int prototype, int rowId, int index, const Vector2& pitch,
                                                    const std::string& text, const std::string& normalTexture,
                                                    const std::string& highlightTexture, bool dropWithoutText,
                                                    bool localise)
{
    if (dropWithoutText && text.empty())
    {
        return nullptr;
    }
    auto* source = widgetAs<Widget_PushButton>(prototype);
    if (source == nullptr)
    {
        return nullptr;
    }
    Widget_PushButton* button = GameKit::copyButton(*source, prototype + rowId);
    button->applyPositionOffset(Vector2(static_cast<float>(index) * pitch.x, static_cast<float>(index) * pitch.y));
    if (!normalTexture.empty())
    {
        button->setNormalTexture(texture("/Textures/" + normalTexture));
        button->_applyTile();
    }
    if (!highlightTexture.empty())
    {
        button->setHilightTexture(texture("/Textures/" + highlightTexture));
        button->_applyTile();
    }
    if (!text.empty())
    {
        // mText is written directly, so the font has to be fitted by hand right after.
        button->mText = localise ? TextManager::getString(text) : text;
        button->_resizeFont();
    }
    return button;
}

void Screen_Hub::_wrapTextInLabel(Widget_Label* label)
{
    BitmapFont* font = FontManager::getInstancePtr()->getFont("normal");
    if (label == nullptr || font == nullptr)
    {
        return;
    }
    const Vector2 box(label->mBaseSize.x * label->getWorldScale().x, label->mBaseSize.y * label->getWorldScale().y);
    float scale = MenuSupport::labelTextScale();
    const std::string wrapped = font->wrapStringInSize(scale, label->getText(), scale, box);
    label->setText(wrapped);
    // The scale is stored only after the wrap has used it, in both members, and the text is placed
    // last because its position depends on the text and scale set before.
    label->mTextScale = scale;
    label->mCurrentTextScale = scale;
    label->_setTextTopLeft();
}

} // namespace Ondrel
