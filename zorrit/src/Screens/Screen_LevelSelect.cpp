/*
 * Shows the levels of the current pack as a grid of buttons built from the LevelInfo table, and
 * starts the one the player taps. enter() opens the pack's first level and loads the layout; its
 * callback fills the grid, where one row number links a button's widget ID, its ButtonInfo and its
 * entry in mLevelNames. Dated levels may appear as gifts, which update() animates and draw()
 * places over their buttons. A tap on an open level opens the door and leaves its file name for
 * _nextScreen(). Sharing goes by messages: a tap asks for the connection, messageRx() starts the
 * share, and _updateShare() runs the fade around the micro-blog post.
 */
#include "Screens/Screen_LevelSelect.h"

#include "Drawing/PlatformTexture.h"
#include "Progress/GameSettings.h"
#include "Progress/SiblingDatabase.h"
#include "Screens/ScreenHelpers.h"
#include "Screens/ScreenIds.h"
#include "Screens/ScreenSettings.h"
#include "Screens/ZorritPlatformMessages.h"
#include "World/ZC.h"

#include "GameKit/PlayerRows.h"
#include "GameKit/SelectRules.h"
#include "GameKit/SelectText.h"

#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/GraphicsGL.h"
#include "Math/Curve.h"
#include "Messages/BroadcastManager.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/DateTime.h"
#include "Utilities/Logger.h"
#include "Utilities/PlatformManager.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace Zorrit
{

using namespace Kestovar;
namespace Rows = GameKit::PlayerRows;
using GameKit::SelectRules::DatedLook;

namespace
{

using SiblingDatabase::KEY;
// The maker's account the micro-blog post starts with.
constexpr const char* MAKER_HANDLE = "@kestovargames ";

// The default behind sClock. Its value is compared with the epoch seconds that strftime('%s')
// makes of a level's start and end dates, so both must count in the same seconds.
long long localNow()
{
    return DateTime::getCurrentUnixLocalTime();
}

// These go into the burst particles, which draw() puts over the buttons and gifts; the snow
// textures below are drawn in preBackgroundDraw() instead.
const char* const kBurstTextures[] = {"/Zorrit/Textures/Bubble_0.png",
                                      "/Zorrit/Textures/Bubble_1.png",
                                      "/Zorrit/Textures/gift_particle_yellow_01.png",
                                      "/Zorrit/Textures/gift_particle_yellow_02.png",
                                      "/Zorrit/Textures/gift_particle_purple_01.png",
                                      "/Zorrit/Textures/gift_particle_purple_02.png"};
const char* const kSnowTextures[] = {"/Textures/Snowflake1_0.png", "/Textures/Snowflake2_0.png",
                                     "/Textures/Snowflake3_0.png", "/Textures/Snowflake4_0.png",
                                     "/Textures/Snowflake5_0.png", "/Textures/Snowflake6_0.png"};

// 12 stars of 45 give "12/45".
std::string starsText(int stars, int total)
{
    return std::to_string(stars) + "/" + std::to_string(total);
}

} // namespace

const char* const Screen_LevelSelect::CALENDAR_TEXTURES[3] = {
    "/Zorrit/Textures/calendar_01_4.png", "/Zorrit/Textures/calendar_02_4.png", "/Zorrit/Textures/calendar_03_4.png"};
const char* const Screen_LevelSelect::CALENDAR_SPRITES[3] = {
    "/Zorrit/Sprites/calendar_01.sprite", "/Zorrit/Sprites/calendar_02.sprite", "/Zorrit/Sprites/calendar_03.sprite"};

// A pointer rather than a direct call, so that the dated levels can be judged against another
// clock.
long long (*Screen_LevelSelect::sClock)() = localNow;

Screen_LevelSelect::Screen_LevelSelect() : Screen_TubeScreen(SID_LevelSelect), MessageReceiver(16)
{
    requestCurve(&mPopCurve, "/Zorrit/Curves/zero_to_one_with_bounce.xml", &Screen_LevelSelect::_curveLoaded);
}

Screen_LevelSelect::~Screen_LevelSelect() = default;

void Screen_LevelSelect::enter()
{
    requestCurve(&mBounceCurve, "/Zorrit/Curves/one_to_one_bounce_fade.xml", &Screen_LevelSelect::_curveLoaded);
    // The pack's first level is always open.
    int first = 0;
    // This has to be stored before the layout is loaded, because _loadLevelList() reads the
    // Unlocked column back to choose each button's look. A pack without rows has no first ID, and
    // nothing is written.
    if (Rows::firstInt(KEY, "SELECT ID FROM LevelInfo WHERE PackName=?", {GameSettings::currentLevelPackName}, first))
    {
        Rows::execute(KEY, "UPDATE LevelInfo SET Unlocked=1 WHERE ID=?", {first});
    }
    mBursts = std::make_unique<ParticleSet>(PARTICLE_COUNT);
    // Both texture lists are emptied before they are filled; otherwise entering the screen again
    // would append a second set.
    mBurstTextures.clear();
    for (const char* path : kBurstTextures)
    {
        mBurstTextures.push_back(platformTexture(path));
    }
    mSnow = std::make_unique<ParticleSet>(PARTICLE_COUNT);
    mSnowTextures.clear();
    for (const char* path : kSnowTextures)
    {
        mSnowTextures.push_back(platformTexture(path));
    }
    loadLayout(LAYOUT, &Screen_LevelSelect::_finishedLoadingWidgets);
    PropertyList ad;
    ad.setValueForKey("ScreenName", Property(static_cast<int>(SID_LevelSelect)));
    _send(MID_ShowAds, ad);
}

void Screen_LevelSelect::_send(int id, PropertyList properties)
{
    Message message(GameSettings::MESSAGE_CATEGORY, id);
    message.mProperties = properties;
    BroadcastManager::getInstancePtr()->messageTx(message);
}

void Screen_LevelSelect::_finishedLoadingWidgets(void* data)
{
    // data points to the loader's success flag. On null or false the widgets are left alone, and
    // neither the list nor the final widget step runs.
    if (data == nullptr || !*static_cast<bool*>(data))
    {
        return;
    }
    const std::string& pack = GameSettings::currentLevelPackName;
    const int stars = GameSettings::getStarCountForChapter(pack);
    const int total = GameSettings::getTotalStarCountForChapter(pack);
    if (auto* counter = widgetAs<Widget_Label>(W_STARS))
    {
        counter->setText(starsText(stars, total));
    }
    // The share buttons are asked about when the pack is complete, for example at 45 of 45 stars.
    // The answers arrive in messageRx(), which shows or hides the buttons.
    if (stars == total)
    {
        _send(MID_QueryMicroBlog);
        _send(MID_QuerySocial);
    }
    _loadLevelList();
    // The mark in the layout is a template. _loadLevelList() has made its copies by now and set
    // them visible one by one, so hiding the template does not touch them.
    if (Widget* mark = widget(W_COLLECTIBLE_MARK))
    {
        mark->mVisible = false;
    }
    _finalizeWidgets(nullptr);
}

// Walks the pack's rows in ID order and gives the next button to each. A row passes through three
// steps: the stored flag and dates decide whether it is open, the button gets its look, and the
// result is kept in mButtonInfo for _tapLevel(). A missing button widget skips the look but not
// the bookkeeping, so the numbering stays in step.
void Screen_LevelSelect::_loadLevelList()
{
    const std::string& pack = GameSettings::currentLevelPackName;
    // Without a pack there is nothing to query: the screen asks for the png files of the levels
    // folder and leaves before a button is touched.
    if (pack.empty())
    {
        _send(MID_ListDevFiles, [] {
            PropertyList list;
            list.setValueForKey("extension", Property("png"));
            list.setValueForKey("dir", Property("/Content/Levels"));
            return list;
        }());
        return;
    }
    // IFNULL turns a missing or unreadable date into 0, so the two date columns can be read as
    // numbers. The order by ID fixes which button a level gets and the number it shows.
    auto it = Rows::rows(KEY,
                         "SELECT Name, Filename, Stars, Unlocked, CollectibleFound, Type, "
                         "IFNULL(strftime('%s', StartDate), 0), IFNULL(strftime('%s', EndDate), 0), IsBonus "
                         "FROM LevelInfo WHERE PackName=? ORDER BY ID ASC, IsBonus ASC",
                         {pack});
    // Read once for the whole list, so that levels with the same dates are judged at the same
    // moment.
    const long long now = sClock();
    bool opened = false;
    int row = 0;
    while (it.next())
    {
        // Tested after next() has found a row, so a pack that exactly fills the buttons ends
        // without a warning, and the first row beyond them triggers it.
        if (row == GameKit::SelectRules::MAX_LEVEL_BUTTONS)
        {
            Logger::printf("ZQJ", Logger::Warn,
                           "Pack %s has more than %d levels; the level select shows the first %d.\n", pack.c_str(),
                           GameKit::SelectRules::MAX_LEVEL_BUTTONS, GameKit::SelectRules::MAX_LEVEL_BUTTONS);
            break;
        }
        const std::string name = it.getStringAtIndex(0);
        const int levelStars = it.getIntAtIndex(2);
        const bool stored = it.getBoolAtIndex(3);
        const std::string collectible = it.getStringAtIndex(4);
        const int type = it.getIntAtIndex(5);
        const long long start = it.getLongAtIndex(6);
        const long long end = it.getLongAtIndex(7);
        auto* button = widgetAs<Widget_PushButton>(W_FIRST_LEVEL + row);

        // Creating the entry here is what makes a tap on this button count: handleEvent() ignores
        // rows that are not in the map.
        ButtonInfo& info = mButtonInfo[row];
        info.fileName = it.getStringAtIndex(1);
        // Appended once per row, so index and row agree as long as the list is empty when loading
        // begins. _tapLevel() looks the level up again by this name.
        mLevelNames.push_back(name);

        bool unlocked = stored;
        // Dates matter for TYPE_DATED levels alone. Any other type is Plain and follows the stored
        // flag, whatever its date columns hold.
        const DatedLook look =
            type == TYPE_DATED ? GameKit::SelectRules::datedLook(stored, start, end, now) : DatedLook::Plain;
        if (look == DatedLook::Waiting && button != nullptr)
        {
            _addGift(button, row, false);
        }
        else if (look == DatedLook::OpensNow)
        {
            // The opening is written back, so the next load passes datedLook() a level that is
            // already unlocked.
            Rows::execute(KEY, "UPDATE LevelInfo SET Unlocked=1 WHERE Name=? AND PackName=?", {name, pack});
            if (button != nullptr)
            {
                _addGift(button, row, true);
            }
            unlocked = true;
            opened = true;
        }
        else if (look == DatedLook::Expired)
        {
            // An expired level is closed even if it was stored as unlocked. The database keeps its
            // flag; the closing holds for this list alone.
            unlocked = false;
        }

        if (button != nullptr)
        {
            // Dated levels skip this block: while closed they get no number and no lock, since the
            // clear texture below takes the place of their picture.
            if (type != TYPE_DATED)
            {
                if (unlocked)
                {
                    button->mText = std::to_string(row + 1);
                }
                else if (auto* locked = widgetAs<Widget_PushButton>(W_LOCKED_LOOK))
                {
                    // The locked look is borrowed from a widget of the layout, and the number is
                    // cleared so that it does not show over the lock.
                    button->mText.clear();
                    button->setNormalTexture(locked->mNormalTexture);
                    button->setHilightTexture(locked->mHilightTexture);
                    button->mHilightColor = Color(150, 150, 150, 255);
                }
                button->_resizeFont();
            }
            if (unlocked)
            {
                const int language = static_cast<int>(TextManager::mCurrentLanguage);
                if (language == 11 || language == 12)
                {
                    // A button 100 high gets a vertical padding of 65 in these two languages.
                    button->mEdgePaddingV = 0.65f * button->getSize().y;
                }
                button->mText = std::to_string(row + 1);
                button->_resizeFont();
                // The picture's file name contains the count, and names are built for 0 to 3 only.
                // A stored 5 therefore gives ui_lev_icon_3_gnomes, and a negative value the
                // picture for 0.
                const int shown = std::clamp(levelStars, 0, 3);
                const std::string base = "/Zorrit/Textures/ui_lev_icon_" + std::to_string(shown) + "_gnomes";
                button->setNormalTexture(platformTexture(base + ".png"));
                button->setHilightTexture(platformTexture(base + "_highlight.png"));
                const int icon = collectible.empty() ? -1 : GameSettings::getCollectibleTextureIndex(collectible);
                auto* mark = widgetAs<Widget_Label>(W_COLLECTIBLE_MARK);
                // With icon at -1 this looks up the ID just before the icons. The result is not
                // used, since the condition below tests icon first.
                auto* iconLabel = widgetAs<Widget_Label>(W_COLLECTIBLE_ICONS + icon);
                Widget* firstButton = widget(W_FIRST_LEVEL);
                if (icon != -1 && mark != nullptr && iconLabel != nullptr && !iconLabel->mBGTexture.isNull() &&
                    firstButton != nullptr)
                {
                    std::string file = iconLabel->mBGTexture->getFileName();
                    // Keeps the part after the last slash: "/Zorrit/Textures/a.png" becomes
                    // "a.png". Without a slash find_last_of gives npos, npos + 1 wraps to 0, and
                    // the whole name stays.
                    file = file.substr(file.find_last_of('/') + 1);
                    if (Widget_Label* copy = ScreenSettings::copyAndFormatLabel(
                            mark, W_FIRST_MARK + row, 0, Vector2::Zero, "", file, false, false, false))
                    {
                        copy->setLayer(mark->getLayer());
                        // Carries the template's offset from the first button over to this one.
                        // With the mark at (110, 40), the first button at (100, 50) and this
                        // button at (300, 50), the copy lands at (310, 40).
                        copy->setLocalPosition(mark->getLocalPosition() - firstButton->getLocalPosition() +
                                               button->getLocalPosition());
                        copy->mVisible = true;
                        mWidgetMgr->addWidget(copy, 5);
                    }
                }
                if (look == DatedLook::OpensNow)
                {
                    // It pops in as its gift fades.
                    button->setBaseSize(Vector2::Zero);
                    button->mTextScale = 0.0f;
                }
            }
            if (look == DatedLook::Waiting || look == DatedLook::Expired)
            {
                SharedPtr<Texture> clear = platformTexture("/Zorrit/Textures/clear.png");
                button->setNormalTexture(clear);
                // The height scale follows the texture's proportions: x = 0.5 with a texture 64
                // wide and 32 high gives (0.5, 0.25). The width test guards the division.
                if (!clear.isNull() && clear->width_ > 0)
                {
                    const float x = button->getLocalScale().x;
                    button->setLocalScale(
                        Vector2(x, x * static_cast<float>(clear->height_) / static_cast<float>(clear->width_)));
                }
            }
        }
        info.unlocked = unlocked;
        ++row;
    }
    // Played once after the loop, however many gifts opened.
    if (opened)
    {
        SoundManager::getInstancePtr()->playSoundFromGroup(SOUND_GIFTS_OPENED, 1.0f, 1.0f);
    }
    // Hides the buttons left over. After 10 rows these are W_FIRST_LEVEL + 10 and up; if the pack
    // was cut off at the maximum, the loop does not run.
    for (int i = row; i < GameKit::SelectRules::MAX_LEVEL_BUTTONS; ++i)
    {
        if (Widget* unused = widget(W_FIRST_LEVEL + i))
        {
            unused->mVisible = false;
        }
    }
    if (auto* first = widgetAs<Widget_PushButton>(W_FIRST_LEVEL))
    {
        mReferenceSize = first->mBaseSize * first->getWorldScale();
        mReferenceTextScale = first->mTextScale;
    }
}

void Screen_LevelSelect::notifyTransitionPhaseChange(unsigned int phase)
{
    // Starts the countdown that update() runs down before the first gift is unlocked.
    if (phase == 4)
    {
        mUnlockDelay = UNLOCK_DELAY;
    }
}

void Screen_LevelSelect::preBackgroundDraw(int)
{
    // The particles do not exist until enter() has made them.
    if (mSnow)
    {
        mSnow->drawParticles(mSpriteBatch, mSnowTextures, Color::White, 4);
    }
}

void Screen_LevelSelect::update(float elapsedSeconds, bool isTopScreen)
{
    Screen_TubeScreen::update(elapsedSeconds, isTopScreen);
    _updateGifts(elapsedSeconds);
    _updateJiggles(elapsedSeconds);
    if (mUnlockDelay > 0.0f)
    {
        mUnlockDelay -= elapsedSeconds;
        // A negative mUnlockIndex means that no unlocking has begun. Testing it keeps another
        // countdown from starting the sequence again while one is under way.
        if (mUnlockDelay < 0.0f && !mUnlockingGifts.empty() && mUnlockIndex < 0)
        {
            mUnlockIndex = 0;
            _playUnlockAnimationForSprite(0);
        }
    }
    mGiftTick -= elapsedSeconds;
    if (mGiftTick <= 0.0f)
    {
        for (Gift& gift : mGifts)
        {
            gift.sprite->update(elapsedSeconds);
        }
        // Adding the tick instead of assigning it keeps the overshoot: if the timer ends at -0.02,
        // the next wait is 0.02 shorter, and the average pace holds at uneven frame rates.
        mGiftTick += GIFT_TICK;
    }
    _updateUnlocking(elapsedSeconds);
    if (mSharing)
    {
        _updateShare(elapsedSeconds);
    }
    _updateParticles(elapsedSeconds);
    mWidgetMgr->update(elapsedSeconds);
}

// Fades both share buttons together: f = 0 shows them fully, f = 1 or more hides them. At 0.5 the
// picture gets 255 - 127 = 128 and the text half of mShareColor. The colour channels shrink along
// with alpha because the screen blends with GL_ONE, that is, with premultiplied colours.
void Screen_LevelSelect::_showShareFade(float f)
{
    unsigned char a = 255;
    if (f >= 1.0f)
    {
        a = 0;
    }
    else if (f > 0.0f)
    {
        a = static_cast<unsigned char>(255 - static_cast<int>(f * 255.0f));
    }
    const float keep = 1.0f - std::min(1.0f, std::max(f, 0.0f));
    for (int id : {W_SHARE_SOCIAL, W_SHARE_BLOG})
    {
        if (auto* button = widgetAs<Widget_PushButton>(id))
        {
            button->mNormalColor = Color(a, a, a, a);
            button->mTextColor = Color(
                static_cast<unsigned char>(mShareColor.r * keep), static_cast<unsigned char>(mShareColor.g * keep),
                static_cast<unsigned char>(mShareColor.b * keep), static_cast<unsigned char>(mShareColor.a * keep));
        }
    }
}

// Runs the micro-blog share through the states 1, 3, 2 and 0: fade the buttons out, post, fade
// them back in, done. The numbers are not in running order. It is called while mSharing is set,
// and messageRx() sets state 1.
void Screen_LevelSelect::_updateShare(float dt)
{
    switch (mShareState)
    {
        case 1:
            mShareTimer += dt;
            if (mShareTimer > SHARE_FADE)
            {
                // The post waits for the next update. This pass still applies the full fade below,
                // so a frame without the buttons can be drawn before the capture is requested.
                mShareTimer = SHARE_FADE;
                mShareState = 3;
            }
            break;
        case 3: {
            PropertyList post;
            post.setValueForKey("capture_screen", Property(1));
            const std::string text = GameKit::SelectText::fillValue(
                MAKER_HANDLE + TextManager::getString("TRI_GNOME_PACK_SHARE") + " #dabbleton",
                TextManager::getString("TITLE_AMORINE"), 511);
            post.setValueForKey("message", Property(text));
            _send(MID_PostMicroBlog, post);
            mShareState = 2;
            break;
        }
        case 2:
            mShareTimer -= dt;
            if (mShareTimer <= 0.0f)
            {
                mShareState = 0;
                mShareTimer = 0.0f;
                // Lifts the block that messageRx() set for the share: taps and the back key work
                // again, the back button is enabled, and the ads hidden at the start are asked for
                // once more.
                mSharing = false;
                if (Widget* back = widget(W_BACK))
                {
                    back->setEnabled(true);
                }
                PropertyList ad;
                ad.setValueForKey("ScreenName", Property(static_cast<int>(SID_LevelSelect)));
                _send(MID_ShowAds, ad);
            }
            break;
        default: break;
    }
    // The fade is complete at 0.6 seconds, as 0.6 * 5 / 3 = 1; at 0.3 the buttons are half gone.
    // The same line serves both directions, because state 2 counts the timer down.
    _showShareFade(mShareTimer * 5.0f / 3.0f);
}

void Screen_LevelSelect::draw(int layer)
{
    if (layer == 0)
    {
        return;
    }
    Screen_TubeScreen::draw(layer);
    // Sprites are not widgets and do not follow their buttons by themselves, so their positions
    // are copied before each drawing. A gift without a button stays where it was.
    for (Gift& gift : mUnlockingGifts)
    {
        if (gift.button != nullptr)
        {
            gift.sprite->setLocalPosition(gift.button->getLocalPosition());
        }
    }
    for (Gift& gift : mGifts)
    {
        if (gift.button != nullptr)
        {
            gift.sprite->setLocalPosition(gift.button->getLocalPosition());
        }
    }
    mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
    loadScreenMatrices();
    GraphicsGL::setAlphaBlending(true, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The level buttons lie above the door.
    mWidgetMgr->drawLayerRange(mSpriteBatch, 2, 3);
    for (Gift& gift : mUnlockingGifts)
    {
        gift.sprite->draw(&mSpriteBatch);
    }
    for (Gift& gift : mGifts)
    {
        gift.sprite->draw(&mSpriteBatch);
    }
    // The bursts get a batch of their own after this flush, which puts them over the buttons and
    // gifts whatever their layer numbers are.
    mSpriteBatch.flush();
    if (mBursts)
    {
        mSpriteBatch.start(SpriteBatch::BATCH_MODE_OPTIMAL_LAYERED);
        mBursts->drawParticles(mSpriteBatch, mBurstTextures, Color::White, 1);
        mSpriteBatch.flush();
    }
}

// The token from stamp() marks the query as this screen's own, so that messageRx() can tell its
// answer from one meant for someone else. A second query replaces the token.
void Screen_LevelSelect::_sendConnectionQuery()
{
    PropertyList query;
    mConnectionToken = mRequests.stamp(query);
    _send(MID_QueryReachability, query);
}

void Screen_LevelSelect::handleEvent(int widgetId, const Widget::WidgetActionRet&, Widget*)
{
    // Once the door opens or a share runs, taps are dropped; a second tap could otherwise change
    // the chosen level or start another share.
    if (mDoorOpening || mSharing)
    {
        return;
    }
    switch (widgetId)
    {
        case W_BACK: backKeyPressed(); return;
        case W_ACHIEVEMENTS: {
            PropertyList properties;
            properties.setValueForKey("TextScale", Property(1.7f));
            properties.setValueForKey("InZorritMode", Property(1));
            ScreenManager::pushScreen(SID_Achievements, properties);
            PropertyList transition;
            transition.setValueForKey("tk_pauseLength", Property(ZC::DEFAULT_TRANSITION_FADE_PAUSE_LENGTH));
            ScreenManager::commitScreenChanges(ScreenSettings::TRANSITION_FADE, ZC::DEFAULT_TRANSITION_FADE_LENGTH,
                                               transition);
            return;
        }
        case W_SHARE_SOCIAL:
        case W_SHARE_BLOG: {
            PropertyList event;
            event.setValueForKey("Event", Property("navigation_action"));
            event.setValueForKey("button_pressed",
                                 Property(widgetId == W_SHARE_SOCIAL ? "razaruz_facebook" : "razaruz_tweet"));
            event.setValueForKey("from_location", Property("screen_level_select"));
            _send(GameSettings::MESSAGE_ANALYTICS_EVENT, event);
            (widgetId == W_SHARE_SOCIAL ? mSocialPending : mBlogPending) = true;
            _sendConnectionQuery();
            return;
        }
        default: break;
    }
    // IDs not handled above are taken as level buttons: W_FIRST_LEVEL + 4 is row 4, shown as level
    // 5. The lookup uses count() because operator[] would add an entry for an unknown ID and make
    // it look like a level.
    const int row = widgetId - W_FIRST_LEVEL;
    if (mButtonInfo.count(row) == 0)
    {
        return;
    }
    _tapLevel(row);
}

// An open level starts; a closed dated level shows its date in an alert; any other closed level
// just jiggles. The row must already be in mButtonInfo, which handleEvent() has checked.
void Screen_LevelSelect::_tapLevel(int row)
{
    const ButtonInfo& info = mButtonInfo[row];
    if (info.unlocked)
    {
        _openDoor();
        mChosenFile = info.fileName;
        return;
    }
    Widget* button = widget(W_FIRST_LEVEL + row);
    int type = 0;
    long long start = 0;
    bool dated = false;
    // The type and start date are read again by name and pack. If the name or the database row is
    // missing, dated stays false and the tap ends in the plain jiggle.
    if (static_cast<std::size_t>(row) < mLevelNames.size())
    {
        auto it = Rows::rows(KEY,
                             "SELECT Type, IFNULL(strftime('%s', StartDate), 0) FROM LevelInfo "
                             "WHERE Name=? AND PackName=?",
                             {mLevelNames[static_cast<std::size_t>(row)], GameSettings::currentLevelPackName});
        if (it.next())
        {
            type = it.getIntAtIndex(0);
            start = it.getLongAtIndex(1);
            dated = type == TYPE_DATED;
        }
    }
    if (dated)
    {
        PropertyList alert;
        alert.setValueForKey("Text", Property(GameKit::SelectText::formatUtcDate(TextManager::getString("DO_NOT_OPEN"),
                                                                                 start, DATE_ALERT_BYTES)));
        ScreenManager::pushScreen(SID_FullScreenAlert, alert);
        ScreenManager::commitScreenChanges();
        // The gift lying on the tapped button jiggles along with the alert. A dated level without
        // a gift, such as an expired one, gets the alert alone.
        for (Gift& gift : mGifts)
        {
            if (gift.button == button)
            {
                mGiftJiggles[gift.sprite.get()] = ZC::JIGGLE_DURATION;
            }
        }
        return;
    }
    if (button != nullptr)
    {
        // Assigning the full duration means that another tap restarts a running jiggle instead of
        // adding a second one.
        mJiggles[button] = ZC::JIGGLE_DURATION;
    }
}

void Screen_LevelSelect::_nextScreen()
{
    GameSettings::goPlayLevel(mChosenFile, false, -1);
}

void Screen_LevelSelect::backKeyPressed()
{
    // Back waits while a share runs.
    if (mLeaving || mSharing)
    {
        return;
    }
    // Set before sending, so that pressing back repeatedly asks to stop the game just once.
    mLeaving = true;
    _send(ScreenSettings::MESSAGE_STOP_GAME);
}

// Carries on what a tap on a share button began. A good connection answer either starts the fade
// for the micro-blog or asks for the social login, and the login's answer then sends the post. The
// availability answers decide whether the share buttons are seen at all.
bool Screen_LevelSelect::messageRx(const Message& message)
{
    const PropertyList& properties = message.mProperties;
    switch (message.getId())
    {
        // The reply to the request made when no pack is set; it is accepted without further work.
        case MID_DevFileList: return true;
        case MID_Reachability: {
            // Only the answer to this screen's own check.
            if (!claimAnswer(message))
            {
                return false;
            }
            if (properties["IsConnected"].asInt() == 0)
            {
                SoundManager::getInstancePtr()->playSoundFromGroup(SOUND_ERROR, 1.0f, 1.0f);
                PropertyList dialogue;
                dialogue.setValueForKey("DialogueType", Property(0));
                dialogue.setValueForKey("Header", Property(TextManager::getString("WHOOPS")));
                dialogue.setValueForKey("Body", Property(TextManager::getString("ERROR_NETWORK")));
                dialogue.setValueForKey("ID", Property(6));
                ScreenSettings::goDialogue(dialogue);
                return true;
            }
            if (mBlogPending)
            {
                mBlogPending = false;
                // The button is disabled along with the mSharing lock, until _updateShare()
                // enables it at the end of the fade.
                if (Widget* back = widget(W_BACK))
                {
                    back->setEnabled(false);
                }
                mSharing = true;
                mShareState = 1;
                mShareTimer = 0.0f;
                GameSettings::isTakingScreenShot = 1;
                _send(MID_HideAds);
            }
            else if (mSocialPending)
            {
                mSocialPending = false;
                mAwaitingLogin = true;
                _send(MID_SocialLogin);
            }
            return true;
        }
        case MID_SocialLoginStatus:
            // Only while this screen's own question waits.
            if (!mAwaitingLogin)
            {
                return false;
            }
            // Cleared before the result is looked at, so one login question leads to one post at
            // most, and a declined login simply ends the attempt.
            mAwaitingLogin = false;
            if (properties["isLoggedIn"].asInt() != 0)
            {
                PropertyList post;
                post.setValueForKey(
                    "message", Property(GameKit::SelectText::fillValue(TextManager::getString("TRI_GNOME_PACK_SHARE"),
                                                                       TextManager::getString("TITLE_AMORINE"), 511)));
                post.setValueForKey("capture_screen", Property(1));
                _send(MID_PostSocialFeed, post);
            }
            return true;
        case MID_MicroBlogAvailability:
        case MID_SocialAvailability: {
            const int id = message.getId() == MID_MicroBlogAvailability ? W_SHARE_BLOG : W_SHARE_SOCIAL;
            if (Widget* button = widget(id))
            {
                // Availability alone is not enough: the age check must pass too, or the button
                // stays hidden.
                button->mVisible = properties["isAvailable"].asInt() != 0 && mainGameUserAtLeast13();
            }
            // Both messages are handled alike up to here, but the micro-blog one returns false and
            // the social one true.
            return message.getId() == MID_SocialAvailability;
        }
        default: return false;
    }
}

} // namespace Zorrit
