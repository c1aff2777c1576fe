// The menus' shared entering, curtain and per-frame parts.

#include "Screens/MenuScreen.h"

#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "Screens/Screen_Dialogue.h"
#include "World/GameConstants.h"

#include "Graphics/FontManager.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/Textures/TextureManager.h"
#include "Messages/BroadcastManager.h"
#include "Screens/ScreenManager.h"
#include "Screens/Transition.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/DateTime.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cmath>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

const char* const kBadgePopCurve = "/Curves/one_to_one_bounce_fade.xml";

// The languages of the old language setting, by its stored index.
const Language kOldLanguageList[] = {ENGLISH_NTSC,        FRENCH_NTSC, ITALIAN, GERMAN,
                                     SPANISH_NTSC,        JAPANESE,    KOREAN,  CHINESE_SIMPLIFIED,
                                     CHINESE_TRADITIONAL, RUSSIAN};

// Food ids 3 to 14 belong to these levels, in this order.
const char* const kFoodLevels[] = {
    "LN_MEET_ME_IN_THE_MIDDLE", "LN_LAWN_SPRINKLER", "LN_VALVE_THE_PRESS", "LN_CONNECT_THE_DOTS",
    "LN_POISON_DODGE",          "LN_ORDER_POOL",     "LN_RECYCLE",         "LN_REGROUP",
    "LN_VALVE_CONTROL",         "LN_VOLCANO",        "LN_VICIOUS_CYCLE",   "LN_WORTHLESS_WATER"};
// A level's place in the table plus this number is its food id: LN_ORDER_POOL at index 5 has food
// 8. Reordering the table would hand out the wrong foods.
constexpr int kFirstFoodId = 3;

using PlayerDatabase::readEvent;

// Sets an event's value; the row is made when the database lacks it.
void storeEvent(const char* name, int value)
{
    PlayerDatabase::Transaction transaction;
    PlayerDatabase::execute("UPDATE PlayerData SET EventValue=? WHERE EventName=?", {value, name});
    // The row is looked up as well, so a change count of zero alone never leads to a second row
    // for the same event.
    if (PlayerDatabase::changedRows() == 0 &&
        !PlayerDatabase::hasRow("SELECT EventName FROM PlayerData WHERE EventName=?", {name}))
    {
        PlayerDatabase::execute("INSERT INTO PlayerData (EventName, EventValue, EventStringValue) VALUES (?, ?, '')",
                                {name, value});
    }
}

} // namespace

MenuScreen::MenuScreen(unsigned int screenId, BootStatics& statics)
    : OndrelScreen(screenId), MessageReceiver(PLATFORM_MESSAGE_CATEGORY), mStatics(statics)
{
}

MenuScreen::~MenuScreen() = default;

// ------------------------------------------------------------------ entering

void MenuScreen::readSuffixes()
{
    std::string text;
    // A missing row or an empty text leaves the current suffix untouched.
    if (PlayerDatabase::firstText("SELECT EventStringValue FROM PlayerData WHERE EventName=?", {"PromotionSuffix"},
                                  text) &&
        !text.empty())
    {
        GameSettings::promotionSuffix = text;
    }
    text.clear();
    if (PlayerDatabase::firstText("SELECT EventStringValue FROM PlayerData WHERE EventName=?", {"ThemeSuffix"}, text) &&
        !text.empty())
    {
        GameSettings::themeSuffix = text;
    }
}

// Works in two steps: an old index in Settings is first moved to PlayerData as a language name,
// then the name in PlayerData is applied. The order lets a moved setting take effect in the same
// call.
void MenuScreen::restoreLanguage()
{
    int oldIndex = 0;
    if (PlayerDatabase::firstInt("SELECT Value FROM Settings WHERE Name=?", {"PreferredLanguage"}, oldIndex))
    {
        constexpr int count = static_cast<int>(sizeof(kOldLanguageList) / sizeof(kOldLanguageList[0]));
        if (oldIndex >= 0 && oldIndex < count)
        {
            // Index 5, for example, is stored as the name of JAPANESE. The event value becomes 0
            // because the check below takes -1 to mean that no language was chosen.
            PlayerDatabase::execute("UPDATE PlayerData SET EventValue=0, EventStringValue=? WHERE EventName=?",
                                    {TextManager::languageToString(kOldLanguageList[oldIndex]), "PreferredLanguage"});
        }
        else if (oldIndex != -1)
        {
            Logger::printf("QJX", Logger::Warn, "The old language setting %d names no language; dropped.\n", oldIndex);
        }
        // Deleted whether or not the index was usable, so the move is tried once and cannot later
        // overwrite a newer choice.
        PlayerDatabase::execute("DELETE FROM Settings WHERE Name=?", {"PreferredLanguage"});
    }

    auto row = PlayerDatabase::rows("SELECT EventValue, EventStringValue FROM PlayerData WHERE EventName=?",
                                    {"PreferredLanguage"});
    if (!row.next() || row.getIntAtIndex(0) == -1)
    {
        return;
    }
    Language stored = TextManager::mCurrentLanguage;
    // An unknown name, or a language that is not offered, keeps the current one.
    if (!TextManager::stringToLanguage(row.getStringAtIndex(1), stored) || !GameSettings::languageIsOffered(stored))
    {
        return;
    }
    // Texts and fonts are reloaded only for a real change. The new language is assigned first, so
    // that the reload already finds it.
    if (stored != TextManager::mCurrentLanguage)
    {
        TextManager::mCurrentLanguage = stored;
        sendMessage(MID_ReloadLocalisation);
        GameSettings::reloadGameFonts();
    }
}

int MenuScreen::countPacks()
{
    int count = 0;
    PlayerDatabase::firstInt("SELECT COUNT(PackName) FROM LevelPackInfo WHERE Storyline=0 AND PackType=0", {}, count);
    return count;
}

void MenuScreen::setUpCurtain(const std::string& texturePath, float textureRepeat)
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    // On a screen of 1000 by 500 the curtain measures 1400 by 600. Closed, it spans -200 to 1200
    // across and -50 to 550 down, overlapping each edge; open, its left side is at 1200, beyond
    // the right edge.
    mCurtainOpenPos = Vector2(1.2f * screen.x, -0.1f * screen.y);
    mCurtainClosedPos = Vector2(-0.2f * screen.x, -0.1f * screen.y);
    mCurtain.init(1.4f * screen.x, 1.2f * screen.y, 9, 12, mFirstLoad ? mCurtainClosedPos : mCurtainOpenPos, 1.0f,
                  mFirstLoad ? 1.0f : 0.1f);
    mCurtain.setTexture(TextureManager::getManager()->getTexture(texturePath, SharedPtr<Callback>(),
                                                                 FileManager::PLATFORM_TAGGED, false));
    mCurtain.mTextureRepeat = textureRepeat;
    mCurtainDirection = 0;
    if (mFirstLoad)
    {
        // Settled, so that it hangs still on the first frame.
        for (int i = 0; i < 30; ++i)
        {
            mCurtain.update(CURTAIN_TICK);
        }
    }
}

void MenuScreen::openCurtain()
{
    // Progress 1 is closed and 0 is open, so direction -1 opens. At speed 2 the whole way takes
    // half a second.
    mCurtainDirection = -1;
    mCurtainProgress = 1.0f;
    mCurtainSpeed = 2.0f;
}

void MenuScreen::_updateCurtain(float dt)
{
    if (mCurtainDirection != 0)
    {
        mCurtainProgress += static_cast<float>(mCurtainDirection) * dt * mCurtainSpeed;
        // Clamping lands exactly on 0 or 1, which the equality test below needs in order to stop
        // the movement.
        mCurtainProgress = mCurtainProgress <= 0.0f ? 0.0f : std::min(mCurtainProgress, 1.0f);
        const Vector2 topLeft = mCurtainOpenPos + (mCurtainClosedPos - mCurtainOpenPos) * mCurtainProgress;
        // The second argument follows the progress but is held at 0.2 or more, even when the
        // curtain is fully open.
        mCurtain.setTopLeftPosition(topLeft, mCurtainProgress > 0.2f ? mCurtainProgress : 0.2f);
        if (mCurtainProgress == 0.0f || mCurtainProgress == 1.0f)
        {
            mCurtainDirection = 0;
        }
    }
    // Also runs while the curtain rests, so the cloth keeps being simulated.
    mCurtain.update(dt);
}

// ------------------------------------------------------------------ menu entry

void MenuScreen::reportPlayTime()
{
    // PlayTime is kept in seconds; LastHourCount is the number of whole hours
    // already reported, so the report goes out once for each new hour.
    int reportedHours = 0;
    readEvent("LastHourCount", reportedHours);
    int totalSeconds = 0;
    PlayerDatabase::firstInt("SELECT IFNULL(SUM(PlayTime), 0) FROM LevelInfo", {}, totalSeconds);
    // Whole hours, rounded down: 7300 seconds make 2. With 1 hour reported before, this sends a
    // report and stores 2; a total that passed several hours at once still sends a single report.
    const int hours = totalSeconds / 3600;
    if (hours <= reportedHours)
    {
        return;
    }
    PropertyList event;
    event.setValueForKey("Event", Property("timing"));
    event.setValueForKey("location", Property("screen_main_menu"));
    event.setValueForKey("elapsed_time", Property(totalSeconds));
    sendMessage(MID_AnalyticsEvent, event);
    storeEvent("LastHourCount", hours);
}

// Gives the foods to players who had finished these levels earlier. It runs only while the event
// flag is set, and clears the flag at the end so that it does its work once.
void MenuScreen::retrofitFood()
{
    int check = 0;
    if (!readEvent("CheckVexleyLevelsForFood", check) || check == 0)
    {
        return;
    }
    PlayerDatabase::Transaction transaction;
    int food = kFirstFoodId;
    for (const char* level : kFoodLevels)
    {
        if (PlayerDatabase::hasRow("SELECT ID FROM LevelInfo WHERE Name=? AND TimesFinished > 0", {level}))
        {
            PlayerDatabase::execute("UPDATE LevelInfo SET CollectibleFound=? WHERE Name=?", {food, level});
            PlayerDatabase::execute("UPDATE FoodInfo SET Unlocked=1 WHERE ID=?", {food});
        }
        // Advances for unfinished levels too, otherwise every later level would get the food of
        // the one before it.
        ++food;
    }
    PlayerDatabase::execute("UPDATE PlayerData SET EventValue=0 WHERE EventName=?", {"CheckVexleyLevelsForFood"});
}

// A setting whose row is missing counts as off. The volumes and the GameSettings flags are set
// together so that they agree.
void MenuScreen::applyAudioSettings()
{
    int value = 0;
    const bool soundOn =
        PlayerDatabase::firstInt("SELECT Value FROM Settings WHERE Name=?", {"AudioOn"}, value) && value != 0;
    value = 0;
    const bool musicOn =
        PlayerDatabase::firstInt("SELECT Value FROM Settings WHERE Name=?", {"MusicOn"}, value) && value != 0;
    SoundManager* sound = SoundManager::getInstancePtr();
    sound->setSoundVolume(soundOn ? 1.0f : 0.0f);
    GameSettings::soundOn = soundOn;
    sound->setMusicVolume(musicOn ? 1.0f : 0.0f);
    GameSettings::musicOn = musicOn;
}

void MenuScreen::showCompletionBadges()
{
    std::vector<std::string> packs;
    auto it = PlayerDatabase::rows("SELECT PackName FROM LevelPackInfo WHERE PackType=0 AND ID >= 0 ORDER BY ID", {});
    while (it.next())
    {
        packs.push_back(it.getStringAtIndex(0));
    }
    for (size_t i = 0; i < packs.size(); ++i)
    {
        // The badge follows the pack's position in the ordered list and not its ID, so a gap in
        // the IDs leaves no gap in the badges.
        Widget* badge = widget(W_BADGE_FIRST + static_cast<int>(i));
        if (badge == nullptr)
        {
            continue;
        }
        int stars = 0;
        int levels = 0;
        PlayerDatabase::firstInt("SELECT IFNULL(SUM(Stars), 0) FROM LevelInfo WHERE PackName=?", {packs[i]}, stars);
        PlayerDatabase::firstInt("SELECT COUNT(*) FROM LevelInfo WHERE PackName=?", {packs[i]}, levels);
        // Three stars for each level are required: a pack of 12 levels needs 36. Badges are only
        // ever switched on here; an incomplete pack keeps the visibility it had.
        if (stars >= 3 * levels)
        {
            badge->mVisible = true;
        }
    }
}

void MenuScreen::showBirthdayButtonInWindow()
{
    Widget* button = widget(W_BIRTHDAY);
    if (button == nullptr)
    {
        return;
    }
    auto it = PlayerDatabase::rows(
        "SELECT strftime('%s', StartDate), strftime('%s', EndDate) FROM LevelInfo WHERE Name=?", {"LN_MAKE_A_WISH"});
    // Shows the button from the start date until the end date. Both are read as Unix seconds, and
    // without the level's row the button stays as it was.
    if (it.next() && DateTime::hasDatePassedUnixTime(it.getLongAtIndex(0)) &&
        !DateTime::hasDatePassedUnixTime(it.getLongAtIndex(1)))
    {
        button->mVisible = true;
    }
}

void MenuScreen::rememberBadgeAndBirthdayGeometry()
{
    if (Widget* badge = widget(W_BADGE_FIRST))
    {
        // The size of the first badge serves as the resting size for all of them in
        // updateBadgePops().
        mPackBadgeSize = badge->mBaseSize * badge->getWorldScale();
    }
    else
    {
        Logger::printf("QJX", Logger::Warn, "The menu layout has no badge %d.\n", W_BADGE_FIRST);
    }
    if (Widget* wish = widget(W_BIRTHDAY))
    {
        // The shake is added to this saved position each frame, so the offsets do not pile up and
        // move the button away.
        mWishButtonPos = wish->getLocalPosition();
    }
}

void MenuScreen::requestBadgePopCurve()
{
    if (!mCurveRequested)
    {
        mCurveRequested = true;
        requestCurve(&mBadgePopCurve, kBadgePopCurve, &MenuScreen::_curveLoadCallback);
    }
}

void MenuScreen::_curveLoadCallback(void* data)
{
    const auto* params = static_cast<const CurveManager::CurveLoadedCallbackParameters*>(data);
    // Only a successful load of this very curve sets the ready flag, and updateBadgePops() does
    // not touch the curve before that.
    if (params != nullptr && params->name == kBadgePopCurve && params->success)
    {
        mBadgePopCurveReady = true;
    }
}

void MenuScreen::_wrapTextInLabel(Widget_Label* label)
{
    if (label == nullptr)
    {
        return;
    }
    BitmapFont* font = FontManager::getInstancePtr()->getFont("normal");
    if (font == nullptr || font->getLineHeight() <= 0.0f)
    {
        return;
    }
    const Vector2 area = label->mBaseSize * label->getWorldScale();
    const float start = OndrelConstants::DESIRED_TEXT_LINE_HEIGHT / font->getLineHeight() *
                        Screen_Dialogue::sizeFactor(ScreenCoord::sScreenSize.x);
    // Passed to the wrapping along with the start value; the label then takes whatever scale it
    // holds afterwards.
    float scale = start;
    // The text is wrapped as it stands: it is never read as a format.
    const std::string wrapped = font->wrapStringInSize(scale, label->getText(), start, area);
    label->mTextScale = scale;
    label->setText(wrapped);
    // Comes last, since the text's corner depends on both the new scale and the wrapped text.
    label->_setTextTopLeft();
}

void MenuScreen::_fitLabelInButton(Widget_PushButton* button, Widget_Label* label, float marginPercent)
{
    if (button == nullptr || label == nullptr)
    {
        return;
    }
    const Vector2 labelScale = label->getWorldScale();
    // The margin is a percentage of the button's whole drawn size. For a button drawn 200 wide
    // with margin 10 this gives 180, and a label with world scale 0.5 then gets a base width of
    // 360. A label scale of zero yields size 0 instead of a division by zero.
    const Vector2 size = button->mBaseSize * button->getWorldScale() * ((100.0f - marginPercent) / 100.0f);
    label->setBaseSize(Vector2(labelScale.x != 0.0f ? size.x / labelScale.x : 0.0f,
                               labelScale.y != 0.0f ? size.y / labelScale.y : 0.0f));
}

// ------------------------------------------------------------------ menu update

void MenuScreen::updateSecretLevel()
{
    if (mSecretLevelCountdown < 1)
    {
        return;
    }
    // Counts calls, not seconds. The level starts on the call that reaches 0, and the check above
    // keeps later calls from starting it again.
    --mSecretLevelCountdown;
    if (mSecretLevelCountdown == 0)
    {
        GameSettings::goPlayLevel(mSecretLevelKind == HiddenSequence::CHEAT_MODE ? "/Levels/super_c"
                                                                                 : "/Levels/fist_full_of_nothing",
                                  -1, {0});
    }
}

void MenuScreen::sendConnectionQueryOnce()
{
    // Waits until the curtain is at rest. The flag is set before sending, so the query leaves at
    // most once.
    if (!mFirstLoad && !mOnlineCheckSent && mCurtainDirection == 0)
    {
        mOnlineCheckSent = true;
        sendMessage(MID_ConnectionQuery);
    }
}

void MenuScreen::updateBirthdayButton(float dt)
{
    if (GameSettings::mBirthdayLevelPlayed)
    {
        return;
    }
    mWishShakeClock += dt;
    // Every 3 seconds a shake of 1.5 seconds begins, which leaves the button still for about half
    // of the time.
    if (mWishShakeClock > 3.0f)
    {
        mWishShakeClock = 0.0f;
        mWishShakeTime = 1.5f;
    }
    if (mWishShakeTime <= 0.0f)
    {
        return;
    }
    // Stopping at exactly 0 matters: the last step then computes sin(0), which returns the button
    // to its saved position and to no rotation.
    const float t = std::max(0.0f, mWishShakeTime - dt);
    mWishShakeTime = t;
    if (Widget* wish = widget(W_BIRTHDAY))
    {
        wish->setLocalPosition(mWishButtonPos + Vector2(std::sin(40.0f * t), 0.0f));
        wish->setRotation(4.0f * std::sin(60.0f * t));
    }
}

void MenuScreen::updateBadgePops(float dt)
{
    if (!mBadgePopCurveReady)
    {
        return;
    }
    for (auto& [index, timer] : mBadgePopTimers)
    {
        if (timer > 0.0f)
        {
            timer -= dt;
            if (timer < 0.0f)
            {
                timer = 0.0f;
            }
        }
        // Turns the remaining time into curve progress: 0.4 gives 0, 0.2 gives 0.5 and 0 gives 1.
        // A finished timer stays at 0 and keeps evaluating the end of the curve.
        const float c = mBadgePopCurve->evaluate((0.4f - timer) * 2.5f);
        if (Widget* badge = widget(W_BADGE_FIRST + index))
        {
            const float w = mPackBadgeSize.x;
            const float h = mPackBadgeSize.y;
            // Width and height change in opposite directions. With c = 1.2 a badge of 100 by 100
            // becomes 111 by 89; with c = 1 it has its remembered size.
            badge->setBaseSize(Vector2(w + (c - 1.0f) * 0.55f * w, h - (c - 1.0f) * 0.55f * h));
        }
    }
}

void MenuScreen::sendStartupRequests(bool allowed)
{
    // A call that is not allowed leaves the flag unset, so the requests can still go out later.
    if (mStartupRequestsSent || !allowed)
    {
        return;
    }
    mStartupRequestsSent = true;
    sendMessage(MID_AuthenticatePlayer);
    sendMessage(MID_CheckForDownloads);
}

void MenuScreen::developerJump()
{
    if (GameSettings::jumpLevel.empty() || mStatics.jumpedToLevel)
    {
        return;
    }
    // Kept in the shared statics instead of in this screen, so a menu given the same statics later
    // does not jump again.
    mStatics.jumpedToLevel = true;
    PropertyList properties = GameSettings::editorLaunch(GameSettings::jumpLevel);
    // The editor is pushed first and the test screen above it, so the editor lies beneath the
    // running level.
    ScreenManager::popAllScreens();
    ScreenManager::pushScreen(ST_Editor, properties);
    properties.setValueForKey("PackName", Property(""));
    properties.setValueForKey("Name", Property("WIP"));
    properties.setValueForKey("CameFromEditor", Property(1));
    ScreenManager::pushScreen(ST_WaterTest, properties);
    commitStandardFade();
}

void MenuScreen::showDeveloperButtons(std::initializer_list<int> ids)
{
    if (!GameSettings::developerButtons)
    {
        return;
    }
    for (int id : ids)
    {
        if (Widget* button = widget(id))
        {
            button->mVisible = true;
        }
    }
}

// Commits the screen changes requested before it, so callers do their pops and pushes first, as
// developerJump() does.
void MenuScreen::commitStandardFade()
{
    PropertyList fade;
    fade.setValueForKey(Transition::tk_pauseLength, Property(OndrelConstants::DEFAULT_TRANSITION_FADE_PAUSE_LENGTH));
    GameSettings::setStandardFadeProperties(fade);
    ScreenManager::commitScreenChanges(GameSettings::TRANSITION_FADE, OndrelConstants::DEFAULT_TRANSITION_FADE_LENGTH,
                                       fade);
}

} // namespace Ondrel
