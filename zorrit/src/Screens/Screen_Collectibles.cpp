/*
 * Shows the gallery's tabs, rows and buttons by copying the layout's template widgets once per
 * entry that CollectiblesGallery::build() returns. enter() starts the layout load, and its
 * callback _finishedLoadingWidgets() does the building. On the way it fills mButtonInfo, keyed by
 * widget id, which is what handleEvent() later uses to turn a press into a level start, a jiggle
 * or a dialogue. The selected tab is shared state: it may arrive by property list, is bounded
 * after the build, and changes when a tab is pressed.
 */
#include "Screens/Screen_Collectibles.h"

#include "Progress/GameSettings.h"
#include "Screens/ScreenHelpers.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenSettings.h"
#include "Screens/ZorritPlatformMessages.h"
#include "World/ZC.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/Textures/Texture.h"
#include "Sound/SoundManager.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <string>

namespace Zorrit
{

using namespace Kestovar;

namespace
{

// The file name of a texture without its folder; empty without a texture.
std::string fileNameOf(const SharedPtr<Texture>& texture)
{
    // A path without a slash comes back whole, and "/Zorrit/Textures/a.png" gives "a.png". The
    // copy helpers below are handed bare names like this.
    if (texture.isNull())
    {
        return std::string();
    }
    const std::string& path = texture->getFileName();
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

Screen_Collectibles::Screen_Collectibles()
    : Screen_ScrollGroup(SID_Collectibles), MessageReceiver(PLATFORM_MESSAGE_CATEGORY)
{
}

Screen_Collectibles::~Screen_Collectibles() = default;

void Screen_Collectibles::loadPropertyList(const PropertyList& properties)
{
    // The scroll group's own keys are not read for this screen.
    if (const Property* tab = properties.getValueForKey("CurrentTabValue"))
    {
        // Stored as it comes, since the number of tabs is not known yet; _finishedLoadingWidgets()
        // brings it into range. Without the key the current tab is kept.
        mSelectedTab = tab->asInt();
    }
}

void Screen_Collectibles::enter()
{
    Screen_ScrollGroup::enter();
    PropertyList view;
    view.setValueForKey("Event", Property("page_view"));
    view.setValueForKey("location", Property("screen_collectibles"));
    sendPlatformMessage(MID_AnalyticsEvent, view);
    mTileSpeed = ZC::LINES_TILE_SPEED;
    _buildUI();
    sendPlatformMessage(MID_HideAds);
}

void Screen_Collectibles::exit()
{
    PropertyList list;
    list.setValueForKey("ScreenName", Property(static_cast<int>(SID_Collectibles)));
    sendPlatformMessage(MID_ShowAds, list);
}

void Screen_Collectibles::_buildUI()
{
    loadLayout(LAYOUT, &Screen_Collectibles::_finishedLoadingWidgets);
}

std::vector<std::string> Screen_Collectibles::_placeholders() const
{
    // Slots run tab by tab, three columns each: tab 2, column 1 is slot 7. A missing label still
    // adds an empty name, because skipping it would shift each later slot to the wrong tab or
    // column.
    std::vector<std::string> names;
    for (int slot = 0; slot < 3 * CollectiblesGallery::TAB_NAME_COUNT; ++slot)
    {
        auto* label = widgetAs<Widget_Label>(CollectiblesGallery::W_FIRST_PLACEHOLDER + slot);
        names.push_back(label == nullptr ? std::string() : fileNameOf(label->mBGTexture));
    }
    return names;
}

void Screen_Collectibles::_finishedLoadingWidgets(void* data)
{
    // The load callback passes a pointer to a bool that tells success; null counts as failure.
    // Returning here leaves mBuilt as it was and creates no widgets.
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        Logger::printf("Zorrit", Logger::Error, "[Screen_Collectibles] %s did not load\n", LAYOUT);
        return;
    }
    using G = CollectiblesGallery;
    mTabCount = -1;
    mGallery = G::build(mSelectedTab, _placeholders());
    // The count is bounded to the named tabs; the tab shown is one of them.
    mTabCount = mGallery.tabCount;
    // With no tabs there is no valid index, and std::clamp needs its lower bound not to exceed the
    // upper one, so the clamp is skipped. With 4 tabs a requested 9 becomes 3.
    if (mTabCount > 0)
    {
        mSelectedTab = std::clamp(mSelectedTab, 0, mTabCount - 1);
    }
    mTabTitles.assign(G::TAB_NAMES, G::TAB_NAMES + mTabCount);
    Vector2 rowStep;
    _setupWidgets(mTabCount, rowStep);

    // Remembers the tab of each copied widget; _finalizeWidgets() receives it once all copies are
    // made. A copy that does not go through place() is missing from it and is not added to the
    // widget manager here.
    std::map<Widget*, int> tabOf;
    auto place = [this, &tabOf](Widget* copy, const Widget* templ, int tab) {
        copy->setLayer(templ->getLayer());
        mWidgetMgr->addWidget(copy, 2);
        tabOf[copy] = tab;
    };
    auto missing = [](int id) {
        Logger::printf("Zorrit", Logger::Error, "[Screen_Collectibles] the layout has no template %d\n", id);
    };

    auto* titleTemplate = widgetAs<Widget_Label>(G::W_CHAPTER_TITLE);
    auto* separatorTemplate = widgetAs<Widget_Label>(G::W_SEPARATOR);
    // Titles and separators take their ids from the row's firstId, offset by one past the
    // template's own id, so a copy with firstId 0 does not collide with its template. A missing
    // template is logged and only that kind of widget is left out.
    for (const G::RowStart& start : mGallery.rowStarts)
    {
        if (titleTemplate == nullptr)
        {
            missing(G::W_CHAPTER_TITLE);
        }
        else if (Widget_Label* title = ScreenSettings::copyAndFormatLabel(
                     titleTemplate, G::W_CHAPTER_TITLE + 1 + start.firstId, start.row, rowStep,
                     GameSettings::getChapterTitle(start.row), "", false, false, false))
        {
            place(title, titleTemplate, start.tab);
        }
        if (!start.separator)
        {
            continue;
        }
        if (separatorTemplate == nullptr)
        {
            missing(G::W_SEPARATOR);
        }
        else if (Widget_Label* line = ScreenSettings::copyAndFormatLabel(
                     separatorTemplate, G::W_SEPARATOR + 1 + start.firstId, start.row, rowStep, "",
                     fileNameOf(separatorTemplate->mBGTexture), false, false, false))
        {
            place(line, separatorTemplate, start.tab);
        }
    }

    // Column 0's template is the reference point for placing the "new" markers below.
    Widget* firstColumn = widget(G::W_ITEM_COLUMNS[0]);
    auto* markerTemplate = widgetAs<Widget_Label>(G::W_NEW_MARKER);
    for (const G::Item& item : mGallery.items)
    {
        auto* templ = widgetAs<Widget_PushButton>(G::W_ITEM_COLUMNS[item.column]);
        if (templ == nullptr)
        {
            missing(G::W_ITEM_COLUMNS[item.column]);
            continue;
        }
        Widget_PushButton* button = ScreenSettings::copyAndFormatButton(templ, item.buttonId, item.row, rowStep, "",
                                                                        item.icon, "", false, false);
        if (button == nullptr)
        {
            continue;
        }
        place(button, templ, item.tab);
        // Recorded only once the button exists. The argument order matters: _pressButton() reads
        // the fields back by position, as id, unlocked, new, header, body, picture and level. The
        // level is empty for an item.
        mButtonInfo[item.buttonId] =
            ButtonInfo(item.id, item.unlocked, item.isNew, item.headerKey, item.bodyKey, item.fullTexture, "");
        if (!item.isNew)
        {
            continue;
        }
        if (markerTemplate == nullptr || firstColumn == nullptr)
        {
            missing(G::W_NEW_MARKER);
        }
        else if (Widget_Label* marker = ScreenSettings::copyAndFormatLabel(
                     markerTemplate, G::W_NEW_MARKER + 1 + item.id, 0, Vector2(), "", "", false, false, false))
        {
            // Keeps the distance that the layout has between the marker template and the column 0
            // item. With the marker at (30, 40), the item at (50, 60) and this button at (250,
            // 160), the marker lands at (230, 140). The button's position already includes its row
            // and column, which is why the copy above is made with row 0 and a zero step.
            marker->setLocalPosition(button->getLocalPosition() + markerTemplate->getLocalPosition() -
                                     firstColumn->getLocalPosition());
            marker->_setTextTopLeft();
            place(marker, markerTemplate, item.tab);
        }
        // The open tab shows its markers directly, so only the other tabs get a badge.
        // handleEvent() hides the badge when its tab is pressed.
        if (item.tab != mSelectedTab)
        {
            if (Widget* badge = widget(G::W_FIRST_BADGE + item.tab))
            {
                badge->mVisible = true;
            }
        }
    }

    auto* bonusTemplate = widgetAs<Widget_PushButton>(G::W_BONUS_BUTTON);
    for (const G::BonusButton& bonus : mGallery.bonusButtons)
    {
        // The id -1 marks a bonus button; _pressButton() tells the two kinds apart by its sign, so
        // item ids must not be negative.
        mButtonInfo[bonus.buttonId] = ButtonInfo(-1, bonus.unlocked, false, "", "", "", bonus.levelFile);
        auto* face = widgetAs<Widget_PushButton>(bonus.marker);
        // The button is a copy of the bonus template but wears the textures of the marker widget
        // that matches the level's state, so both must be in the layout.
        if (bonusTemplate == nullptr || face == nullptr)
        {
            missing(bonusTemplate == nullptr ? G::W_BONUS_BUTTON : bonus.marker);
            continue;
        }
        const std::string first = fileNameOf(face->mNormalTexture);
        // A locked level wears the locked face pressed or not.
        const std::string second = bonus.marker == G::W_MARKER_LOCKED ? first : fileNameOf(face->mHilightTexture);
        if (Widget_PushButton* button = ScreenSettings::copyAndFormatButton(
                bonusTemplate, bonus.buttonId, bonus.row, rowStep, bonus.caption, first, second, false, false))
        {
            place(button, bonusTemplate, bonus.tab);
        }
    }

    _finalizeWidgets(mTabCount, tabOf);
    _updateTabs();
    _readyTransition();
    // Set last, so isBuilt() turns true only after widgets, tabs and transition have been set up.
    mBuilt = true;
}

void Screen_Collectibles::handleFocus(Widget* w, FocusEvent event)
{
    // A lone tab has nothing to switch to, so focus on the tab buttons is swallowed. Everything
    // else, a null widget included, goes straight to OndrelScreen's handler and not through
    // Screen_ScrollGroup.
    if (w != nullptr && mTabCount == 1)
    {
        const int id = w->getWidgetNameAsInt();
        if (id >= CollectiblesGallery::W_FIRST_TAB && id <= CollectiblesGallery::W_LAST_TAB)
        {
            return;
        }
    }
    OndrelScreen::handleFocus(w, event);
}

void Screen_Collectibles::handleEvent(int widgetId, const Widget::WidgetActionRet& result, Widget* w)
{
    (void)result;
    (void)w;
    if (widgetId == CollectiblesGallery::W_BACK)
    {
        // The flag is cleared once used, so a later back press does not pause the music again
        // unless something sets it anew.
        if (GameSettings::game2collectible)
        {
            SoundManager* sound = SoundManager::getInstancePtr();
            if (!sound->isMusicPaused())
            {
                sound->pauseMusic();
            }
            GameSettings::game2collectible = false;
        }
        backKeyPressed();
        return;
    }
    if (widgetId >= CollectiblesGallery::W_FIRST_TAB && widgetId <= CollectiblesGallery::W_LAST_TAB)
    {
        mSelectedTab = widgetId - CollectiblesGallery::W_FIRST_TAB;
        _updateTabs();
        if (Widget* badge = widget(CollectiblesGallery::W_FIRST_BADGE + mSelectedTab))
        {
            badge->mVisible = false;
        }
        return;
    }
    // Ids without an entry are ignored. Both items and bonus buttons are found here, whichever tab
    // they belong to.
    const auto info = mButtonInfo.find(widgetId);
    if (info != mButtonInfo.end())
    {
        _pressButton(widgetId, info->second);
    }
}

void Screen_Collectibles::_pressButton(int widgetId, const ButtonInfo& info)
{
    // id, unlocked, new, header, body, picture, bonus level.
    CollectiblesGallery::Press press;
    // Rebuilds just the fields the gallery's press functions are given, from the record made at
    // build time. The outcome comes back as a Press, which the rest of this method carries out.
    if (info.id < 0)
    {
        CollectiblesGallery::BonusButton bonus;
        bonus.unlocked = info.flag1;
        bonus.levelFile = info.text4;
        press = CollectiblesGallery::pressBonusButton(bonus);
    }
    else
    {
        CollectiblesGallery::Item item;
        item.id = info.id;
        item.unlocked = info.flag1;
        item.isNew = info.flag2;
        item.headerKey = info.text1;
        item.bodyKey = info.text2;
        item.fullTexture = info.text3;
        press = CollectiblesGallery::pressItem(item);
        if (press.wroteViewed)
        {
            if (Widget* marker = widget(CollectiblesGallery::W_NEW_MARKER + 1 + info.id))
            {
                // Moves the marker a full screen size up and left of the origin instead of
                // deleting it: on a 1024 by 768 screen it goes to (-1024, -768). The widget
                // manager and the tab bookkeeping keep a valid widget.
                marker->setLocalPosition(Vector2::Zero - ScreenCoord::sScreenSize);
            }
        }
    }
    // Starting a level ends the handling: no jiggle and no dialogue follow.
    if (!press.playLevel.empty())
    {
        GameSettings::goPlayLevel(press.playLevel, false, -1);
        return;
    }
    if (press.jiggle)
    {
        mJiggles[widgetId] = ZC::JIGGLE_DURATION;
    }
    // An empty header means there is nothing to tell, so no dialogue opens, though a jiggle set
    // above still runs.
    if (press.header.empty())
    {
        return;
    }
    PropertyList dialogue;
    dialogue.setValueForKey("DialogueType", Property(0));
    dialogue.setValueForKey("Header", Property(press.header));
    dialogue.setValueForKey("Body", Property(press.body));
    if (!press.image.empty())
    {
        dialogue.setValueForKey("Image", Property(press.image));
    }
    ScreenSettings::goDialogue(dialogue);
}

float Screen_Collectibles::jiggleLeft(int widgetId) const
{
    // Uses find() because operator[] would insert an entry and cannot be called in a const method.
    // A widget with no jiggle entry reports 0.
    const auto it = mJiggles.find(widgetId);
    return it == mJiggles.end() ? 0.0f : it->second;
}

bool Screen_Collectibles::messageRx(const Message& message)
{
    (void)message;
    return false;
}

} // namespace Zorrit
