/*
 * Shows the storylines as a scrolling list of tiles and leads from a tile to its chapters, to a
 * first level or to the main game. Entering loads a layout whose template widgets are copied for
 * each accepted database row, filled with texts and counters, and gathered into one scrollable
 * group. A copy's widget ID is its template's plus the row ID, which is how a press finds its tile
 * again in mButtonInfo. Questions to the platform go out as stamped messages, and messageRx acts
 * on an answer once claimAnswer accepts it.
 */
#include "Screens/Screen_Hub.h"
#include "Screens/ZorritPlatformMessages.h"

#include "Progress/GameSettings.h"
#include "Progress/SiblingDatabase.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenSettings.h"
#include "Screens/Screen_GameTransition.h"
#include "World/ZC.h"

#include "GameKit/HubRows.h"
#include "GameKit/PlayerRows.h"
#include "GameKit/StoredQuery.h"
#include "GameKit/WidgetMeasures.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Group.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GUI/Widget_ScrollableGroup.h"
#include "Graphics/Textures/Texture.h"
#include "Messages/BroadcastManager.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cstdio>

namespace Zorrit
{

using namespace Kestovar;
using GameKit::localPosition;
using GameKit::shareTextScale;
using GameKit::worldHeight;
namespace Rows = GameKit::PlayerRows;

namespace
{

using SiblingDatabase::KEY;
constexpr int PRIORITY_TILE = 5;
constexpr int PRIORITY_BUTTON = 1;
constexpr int FIRST_ROW_ID = 1;
constexpr int LAST_ROW_ID = 99;
// A tile's main counter counts stars.
constexpr GameKit::HubCounterColumns HUB_COUNTER_COLUMNS{"StarCharacter", "StarSQL1", "StarSQL2"};

} // namespace

Screen_Hub::Screen_Hub() : Screen_TubeScreen(SID_Hub), MessageReceiver(16) {}

Screen_Hub::~Screen_Hub() = default;

// For both keys their presence alone counts, whatever the value. The demo flag is read later by
// enter, so the properties have to be loaded first.
void Screen_Hub::loadPropertyList(const PropertyList& properties)
{
    if (properties.keyExists("ReloadFonts"))
    {
        GameSettings::reloadGameFonts();
    }
    mReturningFromDemo = properties.keyExists("ReturningFromOndrelDemo");
}

void Screen_Hub::enter()
{
    _buildUI();
    // No pack is chosen while the hub is open: the index becomes -1 and the name empty.
    // currentStoryline is kept, as _placeList uses it to scroll to the tile the player came from.
    GameSettings::currentLevelPackIndex = -1;
    GameSettings::currentLevelPackName.clear();
    if (mReturningFromDemo)
    {
        _restoreAudio();
    }
}

// Sets up the sound manager again after a return from the demo. The content path is set before
// init, which is given a sound list path, and the stored switches are applied after it.
void Screen_Hub::_restoreAudio()
{
    SoundManager* sound = SoundManager::getInstancePtr();
    sound->mContentBasePath = GameSettings::ContentBasePath;
    sound->init("/Zorrit/Audio/sounds.xml", 16000);
    sound->initDefaultSubtitleText();
    _send(MID_SoundsLoaded);
    const std::string query = "SELECT Value FROM Settings WHERE Name=?";
    const int shared = SiblingDatabase::SHARED_SETTINGS_KEY;
    // Ties a setting's name to its flag and its volume setter, so that one loop handles sound,
    // music and voice alike.
    struct Switch
    {
        const char* name;
        bool* flag;
        void (SoundManager::*volume)(float);
    };
    const Switch switches[] = {{"AudioOn", &GameSettings::soundOn, &SoundManager::setSoundVolume},
                               {"MusicOn", &GameSettings::musicOn, &SoundManager::setMusicVolume},
                               {"VoiceOn", &GameSettings::voiceOn, &SoundManager::setVoiceVolume}};
    for (const Switch& s : switches)
    {
        *s.flag = true;
        int value = 0;
        // A setting without a row leaves its flag on and its volume untouched. A stored 0 gives
        // volume 0 and clears the flag; other values give full volume.
        if (Rows::firstInt(shared, query, {s.name}, value))
        {
            (sound->*s.volume)(value != 0 ? 1.0f : 0.0f);
            *s.flag = value != 0;
        }
    }
    // Tested after the loop, which has just read musicOn from the settings.
    if (GameSettings::musicOn)
    {
        sound->playMusicFromGroup(0, false);
    }
}

void Screen_Hub::_send(int id, PropertyList properties)
{
    Message message(GameSettings::MESSAGE_CATEGORY, id);
    message.mProperties = properties;
    BroadcastManager::getInstancePtr()->messageTx(message);
}

void Screen_Hub::update(float elapsedSeconds, bool isTopScreen)
{
    Screen_TubeScreen::update(elapsedSeconds, isTopScreen);
    mWidgetMgr->update(elapsedSeconds);
    // Asked once, on the first update, and not again in this screen object's life. A connected
    // answer leads through messageRx to _ratePrompt.
    if (!mReachabilitySent)
    {
        mReachabilitySent = true;
        PropertyList query;
        // The stamp goes into the query itself, so it must be set before the message is sent;
        // claimAnswer later decides whether an answer belongs to this screen.
        mRequests.stamp(query);
        _send(MID_QueryReachability, query);
    }
}

void Screen_Hub::draw(int layer)
{
    if (layer == 0)
    {
        return;
    }
    Screen_TubeScreen::draw(layer);
}

void Screen_Hub::_buildUI()
{
    loadLayout(LAYOUT, &Screen_Hub::_finishedLoadingWidgets);
}

// Builds the tiles once the layout is there. The data points to a bool telling whether loading
// worked; null or false ends the build with a log entry, leaving the hub without tiles.
void Screen_Hub::_finishedLoadingWidgets(void* data)
{
    const int stars = GameSettings::getStarCount(ZC::STORYLINE_ZORRIT);
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        Logger::printf("Zorrit", Logger::Error, "[Screen_Hub] %s did not load\n", LAYOUT);
        return;
    }
    if (Widget* debug = widget(W_DEBUG))
    {
        debug->mVisible = false;
    }
    const Widget* play = widget(T_PLAY);
    const Widget* title = widget(T_TITLE);
    Vector2 step;
    if (play != nullptr && title != nullptr)
    {
        // The distance from one tile to the next: from the title's upper edge to the play button's
        // lower edge, plus 5 percent. With centres at 100 and 400 and heights of 40 and 60, that
        // is (300 + 50) * 1.05 = 367.5.
        step = Vector2(0.0f, (play->getWorldPosition().y - title->getWorldPosition().y +
                              (worldHeight(play) + worldHeight(title)) * 0.5f) *
                                 1.05f);
    }

    // Counts the tiles built, not the row IDs, so a skipped row leaves no gap in the list.
    int index = 0;
    for (const GameKit::HubRow& row : GameKit::readHubRows(KEY, HUB_COUNTER_COLUMNS))
    {
        // A copy's id is its template's plus the row ID: an ID outside 1-99
        // would take another tile's or template's id.
        if (row.id < FIRST_ROW_ID || row.id > LAST_ROW_ID)
        {
            Logger::printf("Zorrit", Logger::Error, "[Screen_Hub] HubInfo row %d skipped: IDs run from 1 to 99\n",
                           row.id);
            continue;
        }
        // _buildTile works on this member and may clear fields in it; the database row is not
        // changed by that.
        mRow = row;
        _buildTile(index, step, stars);
        ++index;
    }
    // The templates are hidden after the loop, when the copies have been made from them. They stay
    // in the layout, since _placeList still measures against some of them.
    for (int id : {T_TITLE, T_MAIN, T_FRAME, T_PLAIN, T_LINE_1, T_LINE_2, T_STAR_COUNT, T_STAR_GLYPH, T_ITEM_COUNT,
                   T_ITEM_GLYPH, T_PLAY, T_ALERT})
    {
        if (Widget* templ = widget(id))
        {
            templ->mVisible = false;
        }
    }
    _placeList(index);
}

// Copies a label template for one tile. The tile's index and the step give its place in the list,
// while the new widget ID is the template's plus the row ID: row 3 gets T_TITLE + 3 for its title.
Widget_Label* Screen_Hub::_label(int templ, int id, int index, const Vector2& step, const std::string& text,
                                 const std::string& texture, bool localise)
{
    return ScreenSettings::copyAndFormatLabel(widgetAs<Widget_Label>(templ), templ + id, index, step, text, texture,
                                              false, false, localise);
}

// The button counterpart of _label with the same ID rule, which handleEvent undoes by subtraction.
Widget_PushButton* Screen_Hub::_button(int templ, int id, int index, const Vector2& step, const std::string& text,
                                       const std::string& texture)
{
    return ScreenSettings::copyAndFormatButton(widgetAs<Widget_PushButton>(templ), templ + id, index, step, text,
                                               texture, "", false, true);
}

// Makes one tile in dependent steps: widgets first, then the second line's place, then the final
// texts and shared text sizes. Parts the row has no data for stay null, and the later steps test
// for that.
void Screen_Hub::_buildTile(int index, const Vector2& step, int stars)
{
    GameKit::HubRow& row = mRow;
    const int n = row.id;
    // Keyed by the row ID, not by the position in the list, because the row ID is what a pressed
    // widget's ID gives back.
    mButtonInfo[n] = ButtonInfo{row.storyline, row.alertText};

    Widget_Label* title =
        row.titleTexture.empty() ? nullptr : _label(T_TITLE, n, index, step, "", row.titleTexture, true);
    Widget_PushButton* main = _button(T_MAIN, n, index, step, "", row.mainTexture);
    Widget_Label* frame = _label(T_FRAME, n, index, step, "", row.frameTexture, true);
    Widget_Label* plain = _label(T_PLAIN, n, index, step, "", "", true);
    for (Widget* w : std::initializer_list<Widget*>{title, main, frame, plain})
    {
        if (w != nullptr)
        {
            mWidgetMgr->addWidget(w, PRIORITY_TILE);
        }
    }

    // The title keeps its picture's shape at the layout's height.
    if (title != nullptr && !title->mBGTexture.isNull() && title->mBGTexture->size_.y > 0.0f &&
        title->mBaseSize.x > 0.0f && title->getWorldScale().x != 0.0f)
    {
        // Stretches the width alone. A 200 by 50 picture has aspect 4; on a label drawn 100 wide
        // and 40 high the factor is 4 * 40 / 100 = 1.6, so it becomes 160 wide, four times its
        // height. The tests above keep the divisors from being zero.
        const Vector2 scale = title->getLocalScale();
        const float aspect = title->mBGTexture->size_.x / title->mBGTexture->size_.y;
        title->setLocalScale(Vector2(scale.x * aspect * (title->mBaseSize.y * title->getWorldScale().y) /
                                         (title->getWorldScale().x * title->mBaseSize.x),
                                     scale.y));
    }

    Widget_Label* line1 = row.line1.empty() ? nullptr : _label(T_LINE_1, n, index, step, row.line1, "", true);
    Widget_Label* line2 = row.line2.empty() ? nullptr : _label(T_LINE_2, n, index, step, row.line2, "", true);
    for (Widget_Label* line : {line1, line2})
    {
        if (line != nullptr)
        {
            mWidgetMgr->addWidget(line, PRIORITY_TILE);
            line->mTextColor = row.textColor;
        }
    }

    // Both start at -1, which marks a number not read. A count below 1, whether unread or zero,
    // removes the item counter from the tile.
    int itemCount = -1;
    int itemTotal = -1;
    if (!row.itemCharacter.empty())
    {
        if (!row.itemSQL1.empty())
        {
            GameKit::StoredQuery::firstInt(KEY, row.itemSQL1, itemCount);
        }
        if (!row.itemSQL2.empty())
        {
            GameKit::StoredQuery::firstInt(KEY, row.itemSQL2, itemTotal);
        }
        if (itemCount < 1)
        {
            // Clearing the character is what drops the counter: hasItem below is taken from it, so
            // this has to come first.
            row.itemCharacter.clear();
        }
    }

    const bool hasStar = !row.counterCharacter.empty();
    const bool hasItem = !row.itemCharacter.empty();
    // Count and glyph both start with the counter's character. The count's text is replaced by
    // numbers further down, while the glyph keeps the character as its picture.
    Widget_Label* starCount = hasStar ? _label(T_STAR_COUNT, n, index, step, row.counterCharacter, "", true) : nullptr;
    Widget_Label* itemCounter = hasItem ? _label(T_ITEM_COUNT, n, index, step, row.itemCharacter, "", true) : nullptr;
    Widget_Label* starGlyph = hasStar ? _label(T_STAR_GLYPH, n, index, step, row.counterCharacter, "", false) : nullptr;
    Widget_Label* itemGlyph = hasItem ? _label(T_ITEM_GLYPH, n, index, step, row.itemCharacter, "", false) : nullptr;
    for (Widget_Label* w : {starCount, itemCounter, starGlyph, itemGlyph})
    {
        if (w != nullptr)
        {
            mWidgetMgr->addWidget(w, PRIORITY_TILE);
        }
    }
    for (Widget_Label* w : {starCount, itemCounter})
    {
        if (w != nullptr)
        {
            w->mTextColor = row.textColor;
        }
    }

    // The second line moves into the room the missing lines and counters
    // leave, and grows to wrap its text in it.
    const Vector2 p1200 = localPosition(widget(T_LINE_1));
    const Vector2 p1300 = localPosition(widget(T_LINE_2));
    const Vector2 p1400 = localPosition(widget(T_STAR_COUNT));
    const Vector2 p1600 = localPosition(widget(T_ITEM_COUNT));
    if (line2 != nullptr)
    {
        const bool counters = starCount != nullptr || itemCounter != nullptr;
        // No counters: the line moves toward their empty row. With the line at 100 and both
        // counters at 140, the offset is 140 - 120 = 20, which puts it halfway.
        if (line1 != nullptr && !counters)
        {
            line2->applyPositionOffset(Vector2(0.0f, p1600.y - (p1300.y + p1400.y) * 0.5f));
            line2->applyScaleOffset(Vector2(0.0f, 0.675f));
        }
        else if (line1 == nullptr && counters)
        {
            line2->applyPositionOffset((p1200 - p1300) * 0.5f);
            line2->applyScaleOffset(Vector2(0.0f, 0.675f));
        }
        else if (line1 == nullptr)
        {
            line2->applyScaleOffset(Vector2(0.0f, 1.5f));
        }
    }

    // "%d" in a line stands for the storyline's level count.
    PropertyList values;
    values.setValueForKey(
        "d", Property(GameSettings::getTotalLevelCount(static_cast<ZC::StorylineType>(row.storyline), false)));
    for (Widget_Label* line : {line1, line2})
    {
        if (line != nullptr)
        {
            // The number goes in before the wrapping, so the line breaks suit the text that is
            // shown.
            line->setText(StringHelper::formatString(line->getText(), values));
            ScreenSettings::wrapTextInLabel(line, 1.0f);
        }
    }
    // Comes after both lines are wrapped, as the text scale they are to share depends on their
    // final texts.
    shareTextScale(line1, line2);

    // True when exactly one counter is there; it then moves midway between the two places. With
    // places at 100 and 200, a lone star counter moves by +50 and a lone item counter by -50. Its
    // glyph moves along by the same offset.
    if ((starCount != nullptr) != (itemCounter != nullptr))
    {
        const Vector2 middle = (p1400 + p1600) * 0.5f;
        Widget_Label* counter = starCount != nullptr ? starCount : itemCounter;
        Widget_Label* glyph = starCount != nullptr ? starGlyph : itemGlyph;
        const Vector2 move = middle - (starCount != nullptr ? p1400 : p1600);
        counter->applyPositionOffset(move);
        if (glyph != nullptr)
        {
            glyph->applyPositionOffset(move);
        }
    }
    if (starCount != nullptr)
    {
        const auto storyline = static_cast<ZC::StorylineType>(row.storyline);
        std::string left;
        std::string right;
        // A row may bring its own query for either side of the counter. Without one, the number
        // comes from the storyline's stars in GameSettings, so the two sides can have different
        // sources.
        if (row.counterSQL1.empty())
        {
            left = std::to_string(GameSettings::getStarCount(storyline));
        }
        else
        {
            GameKit::StoredQuery::firstText(KEY, row.counterSQL1, left);
        }
        if (row.counterSQL2.empty())
        {
            right = std::to_string(GameSettings::getTotalStarCount(storyline));
        }
        else
        {
            GameKit::StoredQuery::firstText(KEY, row.counterSQL2, right);
        }
        starCount->setText(left + "/" + right);
    }
    if (itemCounter != nullptr)
    {
        itemCounter->setText(std::to_string(itemCount) + "/" + std::to_string(itemTotal));
    }
    if (starCount != nullptr || itemCounter != nullptr)
    {
        shareTextScale(starCount, itemCounter);
    }

    if (Widget_PushButton* playButton = _button(T_PLAY, n, index, step, row.textButton, ""))
    {
        mWidgetMgr->addWidget(playButton, PRIORITY_BUTTON);
        // Until the first star in the Zorrit storyline, the play buttons of other storylines are
        // disabled. A tile with a negative storyline, such as the demo's, is left enabled.
        if (stars == 0 && row.storyline != ZC::STORYLINE_ZORRIT && row.storyline >= 0)
        {
            playButton->setEnabled(false);
        }
    }
    if (!row.alertText.empty())
    {
        if (Widget_PushButton* alert = _button(T_ALERT, n, index, step, "", ""))
        {
            mWidgetMgr->addWidget(alert, PRIORITY_BUTTON);
        }
    }
}

// Gathers the tiles into the layout's list group, sizes the group to hold them, and puts it in a
// scroller. It must run after the tiles are built, as it finds them by their widget IDs.
void Screen_Hub::_placeList(int rows)
{
    auto* list = widgetAs<Widget_Group>(W_LIST);
    if (list == nullptr)
    {
        Logger::printf("Zorrit", Logger::Error, "[Screen_Hub] the layout has no list group %d\n", W_LIST);
        return;
    }
    float bottom = 0.0f;
    // Walks the ID range that holds templates and copies; unused IDs are skipped. The lowest edge
    // met becomes the bottom of the list.
    for (int id = 999; id <= 2400; ++id)
    {
        Widget* w = widget(id);
        if (w == nullptr)
        {
            continue;
        }
        list->addWidget(w);
        bottom = std::max(bottom, w->getWorldPosition().y + worldHeight(w) * 0.5f);
    }
    Widget* head = widget(W_HEAD);
    const float top = head != nullptr ? head->getWorldPosition().y : 0.0f;
    // Leaves room below the last tile: half the distance between the head and the main template,
    // plus 50.
    const float end = bottom + (localPosition(widget(T_MAIN)).y - localPosition(head).y) * 0.5f + 50.0f;
    const Vector2 screen = ScreenCoord::sScreenSize;
    // The group's own place and box; its members stay where the tiles are.
    list->Widget::setLocalPosition(Vector2(screen.x * 0.5f, (top + end) * 0.5f));
    // The box runs from top to end with the group at its middle: top 100 and end 1100 give a
    // centre of 600 and a height of 1000.
    list->setBaseSize(Vector2(list->mBaseSize.x, end - top));
    // Joins the list last, after its place has served for working out the top and the end.
    if (head != nullptr)
    {
        list->addWidget(head);
    }

    // Fills the whole screen, and the direction mask below lets it scroll vertically but not
    // sideways.
    auto* scroller = new Widget_ScrollableGroup(W_SCROLLER, screen * 0.5f, screen);
    scroller->setGroup(list);
    scroller->setDirectionMask(Vector2(0.0f, 1.0f));
    scroller->snapTo(Vector2(0.5f, -1.0f));
    mWidgetMgr->addWidget(scroller, 0);
    // Coming back from another storyline, the list jumps to the first tile with that storyline,
    // overriding the starting position set above.
    if (GameSettings::currentStoryline != ZC::STORYLINE_ZORRIT)
    {
        for (const auto& [id, info] : mButtonInfo)
        {
            if (info.storyline == GameSettings::currentStoryline)
            {
                scroller->snapTo(T_MAIN + id);
                break;
            }
        }
    }
    // Counts built tiles, not database rows: with one or two there is no scrolling.
    if (rows <= 2)
    {
        scroller->setEnabled(false);
    }
    _finalizeWidgets(list);
}

void Screen_Hub::handleEvent(int widgetId, const Widget::WidgetActionRet&, Widget*)
{
    // Once a door is opening the choice is made, and further presses, the back button's included,
    // are dropped here.
    if (mDoorOpening)
    {
        return;
    }
    if (widgetId == W_DEBUG)
    {
        ScreenSettings::goDebugMenu();
        return;
    }
    if (widgetId == W_BACK)
    {
        backKeyPressed();
        return;
    }
    Kestovar::Logger::printf("Zorrit", Kestovar::Logger::Debug, "Press value: %i\n", widgetId - 2000);
    // Tries the press as each kind of button in turn. For tile 3's play button, subtracting
    // HA_Play gives 3, which is a known row ID; a difference not in the map moves on to the next
    // kind.
    for (int action : {HA_Main, HA_Play, HA_Alert})
    {
        const int index = widgetId - action;
        const auto it = mButtonInfo.find(index);
        if (it == mButtonInfo.end())
        {
            continue;
        }
        const ButtonInfo& info = it->second;
        // Shows the tile's news without opening the tile. The alert text stays in the database, so
        // the alert returns the next time the hub is built.
        if (action == HA_Alert)
        {
            PropertyList event;
            event.setValueForKey("Event", Property("navigation_action"));
            event.setValueForKey("button_pressed", Property("whats_new_alert_id"));
            event.setValueForKey("from_location", Property("screen_hub"));
            _send(MID_AnalyticsEvent, event);
            GameSettings::currentStoryline = ZC::STORYLINE_ZORRIT;
            PropertyList dialogue;
            dialogue.setValueForKey("ID", Property(WHATS_NEW_DIALOGUE));
            dialogue.setValueForKey("DialogueType", Property(0));
            dialogue.setValueForKey("Header", Property(TextManager::getString("WHATS_NEW")));
            dialogue.setValueForKey("Body", Property(TextManager::getString(info.alertText)));
            ScreenSettings::goDialogue(dialogue);
            return;
        }
        if (info.storyline != -1)
        {
            // Opening a tile marks its news as read: with the text empty, the next build makes no
            // alert button for it.
            Rows::execute(KEY, "UPDATE HubInfo SET AlertText='' WHERE ID=?", {index});
            // Has to be set before the door opens, as _nextScreen reads it to choose where to go.
            GameSettings::currentStoryline = info.storyline;
            _openDoor();
        }
        else if (index == DEMO_TILE)
        {
            // Nothing changes yet. The answer arrives in messageRx as MID_OndrelDemoStatus, and
            // the hub hands over there if the content exists.
            PropertyList query;
            mRequests.stamp(query);
            _send(MID_QueryOndrelDemo, query);
        }
        return;
    }
}

// A player with no stars in the Zorrit storyline skips the chapter choice and goes straight to
// index 0 of the first pack. Other storylines, or a single star, lead to the chapter selection.
void Screen_Hub::_nextScreen()
{
    if (GameSettings::currentStoryline != ZC::STORYLINE_ZORRIT || GameSettings::getStarCount(ZC::STORYLINE_ZORRIT) != 0)
    {
        ScreenSettings::goChapterSelect(true, PropertyList());
        return;
    }
    bool went = false;
    GameSettings::goPlayPack("LP_ONE", 0, went);
}

void Screen_Hub::backKeyPressed()
{
    // A second press while the screen is already leaving would ask for the main menu again.
    if (mLeaving)
    {
        return;
    }
    mLeaving = true;
    ScreenSettings::goMainMenu(false);
}

// Asks for a rating when the player is still eligible and has finished more levels than the stored
// threshold. A missing database entry ends it without a prompt.
void Screen_Hub::_ratePrompt()
{
    int eligible = 0;
    if (!Rows::readEvent(KEY, "RateMePromptEligible", eligible) || eligible == 0)
    {
        return;
    }
    int finished = 0;
    // Repeated finishes of one level all count. SUM gives NULL when the table has no rows, and
    // IFNULL turns that into 0.
    Rows::firstInt(KEY, "SELECT IFNULL(SUM(TimesFinished), 0) FROM LevelInfo", {}, finished);
    int threshold = 0;
    // The threshold must be exceeded, not just reached: at 10, the tenth finish shows nothing and
    // the eleventh prompts.
    if (!Rows::readEvent(KEY, "RateMePromptNumToPrompt", threshold) || threshold >= finished)
    {
        return;
    }
    // The next threshold is stored before the dialogue appears, so a prompt left unanswered does
    // not come back on the next visit. It starts from the current count, not from the old
    // threshold.
    Rows::execute(KEY, "UPDATE PlayerData SET EventValue=? WHERE EventName='RateMePromptNumToPrompt'",
                  {finished + ZC::CompletionRatePromptIncrement});
    PropertyList dialogue;
    dialogue.setValueForKey("ID", Property(RATE_DIALOGUE));
    dialogue.setValueForKey("DialogueType", Property(2));
    dialogue.setValueForKey("Header", Property(TextManager::getString("RATE_TITLE")));
    dialogue.setValueForKey("Body", Property(TextManager::getString("RATE_PROMPT")));
    pushDialogue(dialogue);
}

// Reports the answer and ends the prompts for good: yes and no both clear the eligibility that
// _ratePrompt tests first. Yes also asks for the rating page to be opened.
void Screen_Hub::_answerRate(bool yes)
{
    PropertyList event;
    event.setValueForKey("Event", Property("navigation_action"));
    event.setValueForKey("button_pressed", Property("rate_prompt"));
    event.setValueForKey("from_location", Property("screen_main_menu"));
    event.setValueForKey("message", Property(yes ? "yes" : "no"));
    _send(MID_AnalyticsEvent, event);
    Rows::execute(KEY, "UPDATE PlayerData SET EventValue=0 WHERE EventName='RateMePromptEligible'");
    if (yes)
    {
        PropertyList url;
        url.setValueForKey("URLName", Property(RATE_URL));
        _send(MID_OpenURL, url);
    }
}

bool Screen_Hub::messageRx(const Message& message)
{
    const PropertyList& properties = message.mProperties;
    // A message without an ID gets -1, so that it can be compared with the dialogue's ID below
    // without reading a missing key.
    const int id = properties.keyExists("ID") ? properties["ID"].asInt() : -1;
    switch (message.getId())
    {
        case MID_DialogueYes:
        case MID_DialogueNo:
            if (id != RATE_DIALOGUE)
            {
                return false;
            }
            // Only the answer to this screen's own prompt.
            if (claimAnswer(message))
            {
                _answerRate(message.getId() == MID_DialogueYes);
            }
            // An answer with this dialogue's ID returns true even when the claim was refused; it
            // just has no effect then.
            return true;
        case MID_DialogueClosed: return properties.keyExists("ID");
        case MID_Reachability:
            // The claim comes first in the test, so an answer saying there is no connection is
            // claimed as well.
            if (claimAnswer(message) && properties["IsConnected"].asInt() != 0)
            {
                _ratePrompt();
            }
            return true;
        case MID_OndrelDemoStatus:
            // An answer this screen did not ask for must not start a hand-over, since that would
            // pop every screen on the stack.
            if (!claimAnswer(message))
            {
                return true;
            }
            Screen_GameTransition::handOverIfMainGameIsHere(properties, "hub");
            return true;
        default: GameSettings::currentStoryline = ZC::STORYLINE_ZORRIT; return false;
    }
}

} // namespace Zorrit
