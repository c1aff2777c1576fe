/*
 * Slides in a panel of developer options and applies the ticked ones to the sibling game's
 * database, the achievements and the finger dot setting. The layout callback groups the panel's
 * widgets, names the options and asks for build information, which messageRx() writes into the
 * version label. A single signed timer, mSlide, drives the movement: positive while opening,
 * negative while closing, zero at rest. Closing ends by popping the screen, while applying options
 * or changing language refreshes the screen stack.
 */
#include "Screens/Screen_DebugMenu.h"
#include "Screens/ZorritPlatformMessages.h"

#include "Progress/GameSettings.h"
#include "Screens/ScreenHelpers.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenSettings.h"
#include "World/ZC.h"

#include "GameKit/PlayerRows.h"

#include "Achievements/AchievementManager.h"
#include "Database/DatabaseManager.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Group.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_Toggle.h"
#include "Math/MathConstants.h"
#include "Screens/ScreenManager.h"
#include "Text/TextManager.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Zorrit
{

using namespace Kestovar;
namespace Rows = GameKit::PlayerRows;

namespace
{

constexpr int SIBLING = DatabaseManager::SIBLING_GAME_DATABASE_KEY;

// The option names, label 440 + k for toggle 420 + k; 447 and 448 stay
// empty, so their toggles hide.
const char* const OPTION_NAMES[] = {
    "Reset Database.",
    "Unlock all levels.",
    "Razaruz all levels.",
    "Unlock all collectibles.",
    "Unlock all achievements.",
    "Show finger dot.",
    "Complete all bonus levels",
    "",
    "",
};

} // namespace

Screen_DebugMenu::Screen_DebugMenu() : OndrelScreen(SID_DebugMenu), MessageReceiver(GameSettings::MESSAGE_CATEGORY) {}

Screen_DebugMenu::~Screen_DebugMenu() = default;

void Screen_DebugMenu::loadPropertyList(const PropertyList& properties)
{
    // Only the key's presence counts, not its value. The language button and a database reset put
    // it in the properties they pass to refreshStack().
    if (properties.keyExists("ReloadFonts"))
    {
        GameSettings::reloadGameFonts();
    }
}

void Screen_DebugMenu::enter()
{
    PropertyList view;
    view.setValueForKey("Event", Property("page_view"));
    view.setValueForKey("location", Property("screen_debug_menu"));
    sendPlatformMessage(GameSettings::MESSAGE_ANALYTICS_EVENT, view);
    loadLayout(LAYOUT, &Screen_DebugMenu::_finishedLoadingWidgets);
}

void Screen_DebugMenu::_finishedLoadingWidgets(void* data)
{
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    if (auto* panel = widgetAs<Widget_Group>(W_PANEL))
    {
        // Gathers the widgets with ids after the panel's up to the version label into the group,
        // so that update() can slide them by offsetting the panel alone. Ids that the layout lacks
        // are skipped.
        for (int id = W_PANEL + 1; id <= W_VERSION; ++id)
        {
            if (Widget* member = widget(id))
            {
                panel->addWidget(member);
            }
        }
    }
    // The names must be set before the next loop, which hides an option by finding its label
    // empty.
    for (int k = 0; k < static_cast<int>(std::size(OPTION_NAMES)); ++k)
    {
        if (auto* label = widgetAs<Widget_Label>(W_FIRST_LABEL + k))
        {
            label->setText(OPTION_NAMES[k]);
        }
    }
    for (int k = 0; k < TOGGLE_SLOTS; ++k)
    {
        Widget* toggle = widget(W_FIRST_TOGGLE + k);
        if (toggle == nullptr)
        {
            continue;
        }
        auto* label = widgetAs<Widget_Label>(W_FIRST_LABEL + k);
        if (label == nullptr)
        {
            // An option without its name is no option.
            toggle->mVisible = false;
            toggle->mEnabled = false;
            continue;
        }
        // Takes only the label's height, so each toggle lines up with its name and keeps its own
        // horizontal place.
        toggle->setLocalPosition(Vector2(toggle->getLocalPosition().x, label->getLocalPosition().y));
        if (label->getText().empty())
        {
            toggle->mVisible = false;
            toggle->mEnabled = false;
            label->mVisible = false;
        }
    }
    ScreenSettings::setTextToSmallestScale(mWidgetMgr, W_FIRST_LABEL, W_FIRST_LABEL + TOGGLE_SLOTS - 1, 10);
    if (auto* dot = widgetAs<Widget_Toggle>(W_FINGER_DOT))
    {
        // Starts from the current setting because _apply() writes this toggle back each time. Left
        // unset, applying some other option could switch the dot off.
        dot->mOn = GameSettings::showFingerTexture;
    }
    if (auto* background = widgetAs<Widget_Label>(W_BACKGROUND))
    {
        background->setTileAnimation(ZC::LINES_TILE_SPEED);
    }
    PropertyList query;
    query.setValueForKey("verbose", Property(1));
    sendPlatformMessage(MID_QueryBuildInfo, query);
}

bool Screen_DebugMenu::messageRx(const Message& message)
{
    if (message.getId() != MID_BuildInfo)
    {
        return false;
    }
    const PropertyList& p = message.mProperties;
    const std::string buildInfo = p.keyExists("buildInfo") ? p["buildInfo"].asString() : std::string();
    const std::string version = p.keyExists("version") ? p["version"].asString() : std::string();
    // Stays -1 if the query yields no value, and the label then shows "DB Version: -1".
    int databaseVersion = -1;
    Rows::firstInt(DatabaseManager::MAIN_GAME_DATABASE_KEY, "SELECT Value FROM Settings WHERE Name=?",
                   SQLParams{SQLValue("DatabaseVersion")}, databaseVersion);
    if (auto* label = widgetAs<Widget_Label>(W_VERSION))
    {
        label->setText(buildInfo + "\n" + version + "\nDB Version: " + std::to_string(databaseVersion));
    }
    return true;
}

float Screen_DebugMenu::slideEase(float timer)
{
    if (timer == 0.0f)
    {
        return 0.0f;
    }
    // A cosine ease over the last quarter second before zero: a timer of 0.25 or more gives 1,
    // 0.125 gives 0.5 and 0.0625 about 0.15. The sign does not matter, so opening and closing
    // share the curve.
    return 0.5f - 0.5f * std::cos(Kestovar::kPi * std::min(1.0f, 4.0f * std::fabs(timer)));
}

Vector2 Screen_DebugMenu::_slideVector() const
{
    const Widget* panel = widget(W_PANEL);
    if (panel == nullptr)
    {
        return Vector2(0.0f, 0.0f);
    }
    const Vector2 scale = panel->getWorldScale();
    const Vector2 size(panel->mBaseSize.x * scale.x, panel->mBaseSize.y * scale.y);
    // The whole way the panel travels while opening; closing goes back along it. A panel of 400 by
    // 300 world units on a screen 1024 wide gives (624, -300).
    return Vector2(ScreenCoord::sScreenSize.x - size.x, -size.y);
}

void Screen_DebugMenu::update(float elapsedSeconds, bool isTop)
{
    (void)isTop;
    mWidgetMgr->update(elapsedSeconds);
    Widget* panel = widget(W_PANEL);
    if (mSlide > 0.0f)
    {
        const float next = std::max(0.0f, mSlide - elapsedSeconds);
        if (panel != nullptr)
        {
            // Moves by the change in ease since the last frame, so the steps add up to the same
            // distance at any frame rate. The offset is relative, which is why each step must be
            // taken from the old and the new timer together.
            panel->applyPositionOffset(_slideVector() * (slideEase(mSlide) - slideEase(next)));
        }
        mSlide = next;
        // A back press during the opening is honoured here, once the panel has fully arrived.
        if (mSlide == 0.0f && mCloseWhenOpen)
        {
            mSlide = -SLIDE_SECONDS;
        }
    }
    else if (mSlide < 0.0f)
    {
        float next = mSlide + elapsedSeconds;
        if (next >= 0.0f)
        {
            next = 0.0f;
            ScreenManager::popScreen(false);
            ScreenManager::commitScreenChanges();
        }
        if (panel != nullptr)
        {
            // The terms are swapped against the opening branch, so the movement runs in reverse.
            // The panel stays put until the timer is within a quarter second of zero, where the
            // ease starts to fall.
            panel->applyPositionOffset(_slideVector() * (slideEase(next) - slideEase(mSlide)));
        }
        mSlide = next;
    }
}

void Screen_DebugMenu::draw(int layer)
{
    if (layer == 0)
    {
        return;
    }
    renderWidgets();
}

void Screen_DebugMenu::backKeyPressed()
{
    if (mLeaving)
    {
        return;
    }
    mLeaving = true;
    // At rest the closing starts at once. During the opening it is only noted, since flipping the
    // timer midway would make the panel jump along the curve or travel back a different distance
    // than it came.
    if (mSlide == 0.0f)
    {
        mSlide = -SLIDE_SECONDS;
    }
    else if (mSlide > 0.0f)
    {
        mCloseWhenOpen = true;
    }
}

void Screen_DebugMenu::handleEvent(int widgetId, const Widget::WidgetActionRet&, Widget*)
{
    switch (widgetId)
    {
        case W_APPLY: _apply(); break;
        case W_BACK: backKeyPressed(); break;
        case W_NEXT_LANGUAGE: {
            GameSettings::nextLanguage();
            PropertyList reload;
            reload.setValueForKey("ReloadFonts", Property(1));
            ScreenSettings::refreshStack(reload, 0, false);
            break;
        }
        default: break;
    }
}

bool Screen_DebugMenu::_isOn(int toggle) const
{
    const auto* t = widgetAs<Widget_Toggle>(toggle);
    // A hidden toggle counts as off, so an option whose label is empty or missing cannot be
    // applied. So does a toggle absent from the layout.
    return t != nullptr && t->mVisible && t->mOn;
}

void Screen_DebugMenu::_apply()
{
    PropertyList rebuilt;
    AchievementManager* achievements = AchievementManager::getInstancePtr();
    // The reset is requested before the other options write, so that ticking it along with them
    // does not ask for their changes to be wiped afterwards. The language returns to the system's,
    // hence the request to reload fonts.
    if (_isOn(W_RESET))
    {
        sendPlatformMessage(MID_ResetDatabase);
        TextManager::mCurrentLanguage = static_cast<Language>(GameSettings::systemLanguage);
        sendPlatformMessage(MID_ReloadLocalisation);
        achievements->resetAchievementProgress();
        rebuilt.setValueForKey("ReloadFonts", Property(1));
    }
    if (_isOn(W_UNLOCK_LEVELS))
    {
        // Bonus levels are left out here and have their own option below. TimesPlayed is set to 1
        // outright, so a higher count is lowered.
        const SQLParams bonus{SQLValue("LP_BONUS")};
        Rows::execute(SIBLING, "UPDATE LevelInfo SET Unlocked=1 WHERE PackName<>?", bonus);
        Rows::execute(SIBLING, "UPDATE LevelInfo SET TimesPlayed=1 WHERE PackName<>?", bonus);
        Rows::execute(SIBLING, "UPDATE LevelPackInfo SET Unlocked=1 WHERE ID>=0");
    }
    if (_isOn(W_THREE_STARS))
    {
        // Has no condition, so bonus levels get their stars too.
        Rows::execute(SIBLING, "UPDATE LevelInfo SET Stars=3");
        Rows::writeEvent(SIBLING, "RateMePromptEligible", 1);
        int finished = 0;
        // COALESCE turns the NULL that SUM gives for an empty table into 0. The sum is read before
        // the bonus option below changes the counts.
        Rows::firstInt(SIBLING, "SELECT COALESCE(SUM(TimesFinished), 0) FROM LevelInfo", SQLParams(), finished);
        // Stored as one less than the number of finishes so far: 12 gives 11, and 0 gives -1.
        Rows::writeEvent(SIBLING, "RateMePromptNumToPrompt", finished - 1);
    }
    if (_isOn(W_UNLOCK_COLLECTIBLES))
    {
        Rows::execute(SIBLING, "UPDATE CollectibleInfo SET Unlocked=1");
    }
    if (_isOn(W_UNLOCK_ACHIEVEMENTS))
    {
        for (const auto& entry : achievements->getAchievementsByID())
        {
            achievements->reportAchievement(entry.first, 100.0f, true);
        }
    }
    if (_isOn(W_FINISH_BONUS))
    {
        // Marks bonus levels as played and finished once; their Unlocked column is not touched.
        Rows::execute(SIBLING, "UPDATE LevelInfo SET TimesFinished=1, TimesPlayed=1 WHERE PackName=?",
                      SQLParams{SQLValue("LP_BONUS")});
    }
    // Assigned on each apply, not just when ticked, so clearing the toggle switches the dot off.
    GameSettings::showFingerTexture = _isOn(W_FINGER_DOT);
    ScreenSettings::refreshStack(rebuilt, 1, true);
}

} // namespace Zorrit
