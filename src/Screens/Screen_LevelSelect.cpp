// The level select's list: the visit's set-up and the pack's rows with their
// unlock rules and their buttons.

#include "Screens/Screen_LevelSelect.h"

#include "GameKit/EditorKit.h"
#include "GameKit/SelectRules.h"

#include "Drawing/SeaweedStrand.h"
#include "Drawing/Textures.h"
#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"
#include "Screens/LevelSelectIds.h"
#include "Screens/MenuSupport.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "World/GameConstants.h"

#include "Animation/SkeletalAnimation/SkeletonActor.h"
#include "Graphics/GUI/ScreenCoord.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Graphics/GUI/Widget_PushButton.h"
#include "Graphics/Textures/TextureManager.h"
#include "Screens/ScreenManager.h"
#include "Sound/SoundManager.h"
#include "Text/TextManager.h"
#include "Utilities/DateTime.h"

#include <cmath>

namespace Ondrel
{

using namespace Kestovar;
using LevelSelectIds::TYPE_DATED;

namespace
{

// Runs parallel to kCalendarSprites: both are indexed by row % 3, so entry n of each must show the
// same calendar and both need three entries.
const char* const kCalendarTextures[3] = {"/Textures/calendar_01_0.png", "/Textures/calendar_02_0.png",
                                          "/Textures/calendar_03_0.png"};
const char* const kCalendarSprites[3] = {"/Sprites/calendar_01.sprite", "/Sprites/calendar_02.sprite",
                                         "/Sprites/calendar_03.sprite"};

constexpr int W_EDITOR_LIST = 0;
constexpr int W_COLLECTIBLE_TEMPLATE = 500;
// Icons and starbursts add the row to their first id. With twenty rows that gives 501 to 520 and
// 600 to 619, so the ranges stay apart; many more rows would make them meet.
constexpr int FIRST_COLLECTIBLE = 501;
constexpr int FIRST_STARBURST = 600;
constexpr int SOUND_UNLOCKED = 211;
// 180 divided by pi; the template's world angle is in radians, while setRotation() takes degrees.
constexpr float RADIANS_TO_DEGREES = 57.2957763f;

// Textures that the play screen shares and that follow the pack's grey look,
// with the strength of the grey.
struct GreyTexture
{
    const char* path;
    float factor;
};
const GreyTexture kGreyTextures[] = {
    {"/Textures/objects.png", 1.25f},
    {"/Textures/rock.png", 0.8f},
    {"/Textures/rock_shadow.png", 0.8f},
    {"/Textures/rock_hilight.png", 0.8f},
    {"/Textures/dirt.png", 1.5f},
    {"/Textures/bg_tile.png", 0.75f},
    {"/Textures/bg_tile_bright.png", 1.0f},
    {"/Textures/new_particle_atlas.png", 1.0f},
    {"/Textures/duckies.png", 1.0f},
    {"/Textures/room.png", 1.5f},
    {"/Textures/room_overlay.png", 1.0f},
    {"/Textures/Endcap-01.jpg", 1.0f},
    {"/Textures/level_end_cap.jpg", 1.0f},
    {"/Textures/UI_Tub.png", 1.0f},
    {"/Textures/tile_magenta.jpg", 1.0f},
    {"/Textures/tobbel_level.png", 1.0f},
    {"/Textures/ZQJ_UI_water_light.png", 1.0f},
    {"/Textures/ZQJ_UI_water_dark.png", 1.0f},
    {"/Textures/tile_magenta_lighting.png", 1.0f},
};

// Decides two things: which level icons are used, and whether a dated level that opens now asks
// for the unlock sound.
bool isThemedPack(const std::string& pack)
{
    return pack == "LP_BOLTWICK";
}

// Reads the pack from GameSettings, so the name must be set before this runs. Without a row for
// the pack, greyscaleMode keeps its last value; with one, only a GrayType of 1 turns the grey on.
void applyGreyLook()
{
    int grayType = 0;
    if (PlayerDatabase::firstInt("SELECT GrayType FROM LevelPackInfo WHERE PackName=?",
                                 {GameSettings::currentLevelPackName}, grayType))
    {
        GameSettings::greyscaleMode = grayType == 1;
    }
    TextureManager* textures = TextureManager::getManager();
    for (const GreyTexture& row : kGreyTextures)
    {
        TextureSettings settings = textures->getTextureSettings(row.path);
        // applyNeeded is raised only when the grey state really changes, so textures that already
        // have the right look are not marked for another pass.
        if (settings.grey != GameSettings::greyscaleMode)
        {
            settings.grey = GameSettings::greyscaleMode;
            settings.applyNeeded = true;
        }
        // The usual luminance weights for red, green and blue, which add up to 1; the row's factor
        // then carries the strength for that texture.
        settings.customGreyRed = 0.3f;
        settings.customGreyGreen = 0.59f;
        settings.customGreyBlue = 0.11f;
        settings.customGreyUnused = 1.0f;
        settings.customGreyFactor = row.factor;
        textures->setTextureSettings(row.path, settings);
    }
}

} // namespace

// The grey look is applied at construction, so currentLevelPackName has to be set before the
// screen is created, not just before enter().
Screen_LevelSelect::Screen_LevelSelect() : OndrelScreen(ST_LevelSelect), MessageReceiver(PLATFORM_MESSAGE_CATEGORY)
{
    requestCurve(&mPressCurve, "/Curves/one_to_one_bounce_fade.xml", &Screen_LevelSelect::_curveLoaded);
    requestCurve(&mGrowCurve, "/Curves/zero_to_one_with_bounce.xml", &Screen_LevelSelect::_curveLoaded);
    applyGreyLook();
}

Screen_LevelSelect::~Screen_LevelSelect() = default;

void Screen_LevelSelect::loadPropertyList(const PropertyList& properties)
{
    mFolderPath = GameKit::readLaunchFolders(properties, "the level-file browser's launch properties");
}

// Settles pack and storyline first, because the character, the particle textures and the level
// rows all depend on them. The page view goes out before the name is shortened and so carries the
// full one.
void Screen_LevelSelect::enter()
{
    // A reference, not a copy: the resize() and clear() below change the global pack name itself.
    std::string& pack = GameSettings::currentLevelPackName;
    MenuSupport::sendPageView("screen_level_select_" + pack);
    if (GameSettings::currentLevelIsMyst)
    {
        GameSettings::currentStoryline = OndrelConstants::ST_TOBBEL;
        // Cuts the last part off a mystery pack's name: in "LP_MYSTERY_12" the last underscore is
        // at index 10, which leaves "LP_MYSTERY". The test below then replaces the storyline just
        // set with ST_MYSTERY.
        const std::size_t cut = pack.rfind('_');
        if (pack.find("MYSTERY") != std::string::npos && cut != std::string::npos)
        {
            pack.resize(cut);
        }
    }
    if (pack == "LP_MYSTERY")
    {
        GameSettings::currentStoryline = OndrelConstants::ST_MYSTERY;
    }

    // A locked pack has nothing to show: back to the pack select, and this
    // visit builds nothing.
    if (PlayerDatabase::hasRow("SELECT ID FROM LevelPackInfo WHERE Unlocked=0 AND PackName=?", {pack}))
    {
        // The choice is cleared before leaving, so the world select does not start with the locked
        // pack still current. The return leaves the particles and the character unbuilt.
        GameSettings::currentLevelPackIndex = -1;
        pack.clear();
        ScreenManager::popAllScreens();
        ScreenManager::pushScreen(ST_WorldSelect);
        ScreenManager::commitScreenChanges();
        return;
    }

    _loadCharacter();
    mElapsed = 0.0f;
    SoundManager::getInstancePtr()->playMusicFromGroup(1, false);

    mParticles = std::make_unique<ParticleSet>(PARTICLE_COUNT);
    // One flag per particle slot, so its size must stay equal to that of the particle set.
    mParticleFalls.assign(PARTICLE_COUNT, false);
    mParticleTextures.clear();
    // Order matters: the storyline's two bubble textures take places 0 and 1 and the gift textures
    // 2 to 5, so the gift numbers are the same for each storyline.
    if (GameSettings::currentStoryline == OndrelConstants::ST_VEXLEY)
    {
        mParticleTextures.push_back(texture("/Textures/particles_poison_bubble.png"));
        mParticleTextures.push_back(texture("/Textures/particles_poison_outline.png"));
    }
    else
    {
        mParticleTextures.push_back(texture("/Textures/Bubble_0.png"));
        mParticleTextures.push_back(texture("/Textures/Bubble_1.png"));
    }
    for (const char* path : {"/Textures/gift_particle_yellow_01.png", "/Textures/gift_particle_yellow_02.png",
                             "/Textures/gift_particle_purple_01.png", "/Textures/gift_particle_purple_02.png"})
    {
        mParticleTextures.push_back(texture(path));
    }

    _buildUI();
    MenuSupport::sendShowAd(ST_LevelSelect);
}

// Leaves mCharacter null for storylines other than these two, so users of it must check. Positions
// are fractions of the screen, and the scale is the width against the design width: a screen twice
// as wide gives 2.
void Screen_LevelSelect::_loadCharacter()
{
    const Vector2 screen = ScreenCoord::sScreenSize;
    const float s = screen.x / ScreenCoord::sDesignRes.x;
    mCharacter.reset();
    switch (GameSettings::currentStoryline)
    {
        case OndrelConstants::ST_VEXLEY:
            mCharacter = std::make_unique<SkeletonActor>();
            mCharacter->loadSkeletonWithAnimationDescriptions("VEXLEY_LS", "/Skeletons/vexley_level.skeleton",
                                                              "/Animations/Vexley_Level.xml");
            mCharacter->init(Vector2(0.3f * screen.x, 0.94f * screen.y), "", Vector2(s, s), true);
            break;
        case OndrelConstants::ST_TOBBEL:
            mCharacter = std::make_unique<SkeletonActor>();
            mCharacter->loadSkeletonWithAnimationDescriptions("TOBBEL_LS", "/Skeletons/tobbel_level.skeleton",
                                                              "/Animations/Tobbel_Level.xml");
            mCharacter->init(Vector2(0.5f * screen.x, 0.775f * screen.y), "", Vector2(s, s), true);
            break;
        default: return;
    }
    mCharacter->playAnimationFromGroup("Idle", SkeletonActor::ASS_Always, APM_Loop, 2, true);
}

// An empty pack name means the list is made of level files, which are requested here; otherwise
// the rows come from the database and the file list widget is hidden.
void Screen_LevelSelect::_loadLevelList()
{
    GameSettings::mLevelList.clear();
    const std::string& pack = GameSettings::currentLevelPackName;
    if (pack.empty())
    {
        _requestFileList();
        return;
    }
    if (Widget* list = widget(W_EDITOR_LIST))
    {
        list->mVisible = false;
    }

    // _listRow() reads these columns by number, so a change of their order must be made in both
    // places. strftime('%s') turns the dates into Unix seconds, and a missing date becomes 0.
    // Sorting by ID fixes which button a level gets.
    auto it = PlayerDatabase::rows(
        "SELECT Name, Filename, Stars, Unlocked, CollectibleFound, Type, IFNULL(strftime('%s', StartDate), 0), "
        "IFNULL(strftime('%s', EndDate), 0), IsBonus FROM LevelInfo WHERE PackName=? ORDER BY ID ASC, IsBonus ASC",
        {pack});
    // Collected over the whole list, so several levels opening on one visit play the sound once.
    bool unlockSoundDue = false;
    int row = 0;
    // Twenty buttons: rows past them have no button and are not listed (the
    // bonus anchor is not a level button).
    while (row < MAX_ROWS && it.next())
    {
        _listRow(row, it, unlockSoundDue);
        ++row;
    }
    if (unlockSoundDue)
    {
        SoundManager::getInstancePtr()->playSoundFromGroup(SOUND_UNLOCKED, 1.0f, 1.0f);
    }
    // Buttons without a level are hidden: a pack of 15 rows hides the buttons at offsets 15 to 19.
    for (int i = row; i < MAX_ROWS; ++i)
    {
        if (Widget* button = widget(FIRST_LEVEL_BUTTON + i))
        {
            button->mVisible = false;
        }
    }
}

// Each path through here adds exactly one entry to mLevelNames, mLevelFilenames and mLevelOpen, so
// a row number finds the same level in all three. Keep that when adding an early return. The
// button may be null; the lists are still filled.
void Screen_LevelSelect::_listRow(int row, const DatabaseIterator& it, bool& unlockSoundDue)
{
    const std::string& pack = GameSettings::currentLevelPackName;
    const std::string name = it.getStringAtIndex(0);
    const int stars = it.getIntAtIndex(2);
    bool unlocked = it.getBoolAtIndex(3);
    const int collectible = it.getIntAtIndex(4);
    const int type = it.getIntAtIndex(5);
    const long startDate = it.getLongAtIndex(6);
    const long endDate = it.getLongAtIndex(7);
    const bool bonus = it.getBoolAtIndex(8);
    const int id = FIRST_LEVEL_BUTTON + row;
    auto* button = widgetAs<Widget_PushButton>(id);

    mLevelNames.push_back(name);
    mLevelFilenames.push_back(it.getStringAtIndex(1));

    if (bonus)
    {
        bool justUnlocked = false;
        mBonusButtonId = id;
        // The bonus button takes the anchor's place and layer instead of its own place in the
        // grid.
        if (Widget* anchor = widget(BONUS_ANCHOR); anchor != nullptr && button != nullptr)
        {
            button->setLocalPosition(anchor->getLocalPosition());
            button->setLayer(anchor->getLayer());
        }
        // The two marker widgets give the start and end points of the reveal; the end point is
        // also where an already opened chest shows its button.
        if (Widget* start = widget(3023))
        {
            mRevealStart = start->getLocalPosition();
        }
        if (Widget* end = widget(3024))
        {
            mRevealEnd = end->getLocalPosition();
        }
        if (!unlocked)
        {
            int ordinary = 0;
            int earned = 0;
            PlayerDatabase::firstInt("SELECT COUNT(*) FROM LevelInfo WHERE PackName=? AND IsBonus=0", {pack}, ordinary);
            PlayerDatabase::firstInt("SELECT IFNULL(SUM(Stars), 0) FROM LevelInfo WHERE PackName=? AND IsBonus=0",
                                     {pack}, earned);
            // The bonus opens only with full marks, three stars on each ordinary level: 12 levels
            // need 36 stars, and 35 leave it locked. Both queries leave the bonus row out, so its
            // own stars do not count.
            if (3 * ordinary == earned)
            {
                // Stored at once, so the next visit reads the row as unlocked and takes the
                // "Opened" branch instead of playing the opening again.
                PlayerDatabase::execute("UPDATE LevelInfo SET Unlocked=1 WHERE Name=? AND PackName=?", {name, pack});
                unlocked = true;
                justUnlocked = true;
            }
            // Set for a bonus that came in locked, whether or not the stars have just opened it.
            mBonusFadeTimer = 1.0f;
            mBonusFadeButtonId = id;
        }
        if (button != nullptr)
        {
            // Hidden in each case at first; of the branches below, only the one for a chest opened
            // earlier shows it again.
            button->mVisible = false;
        }
        if (GameSettings::currentStoryline == OndrelConstants::ST_LOSTLEVELS && mChestBody && mChestLid)
        {
            // A fresh unlock plays the opening and the burst while the button stays hidden. On
            // later visits the chest is shown open and the button stands at the end point straight
            // away.
            if (justUnlocked)
            {
                mChestBody->playAnimation("Open");
                mChestLid->playAnimation("Open");
                _chestBurst();
            }
            else if (unlocked)
            {
                mChestBody->playAnimation("Opened");
                mChestLid->playAnimation("Opened");
                if (button != nullptr)
                {
                    button->setLocalPosition(mRevealEnd);
                    button->mVisible = true;
                }
            }
        }
    }

    using GameKit::SelectRules::DatedLook;
    const long now = DateTime::getCurrentUnixLocalTime();
    // Dates matter only to TYPE_DATED rows; others are Plain and follow their Unlocked column.
    // `now` must be on the same scale as the seconds that the query made from the dates.
    const DatedLook look =
        type == TYPE_DATED ? GameKit::SelectRules::datedLook(unlocked, startDate, endDate, now) : DatedLook::Plain;
    if (look == DatedLook::OpensNow)
    {
        // Written to the database because the row read above still says locked; the list entry is
        // set to open by hand for the same reason.
        PlayerDatabase::execute("UPDATE LevelInfo SET Unlocked=1 WHERE Name=? AND PackName=?", {name, pack});
        mLevelOpen.push_back(true);
        if (!isThemedPack(pack))
        {
            unlockSoundDue = true;
        }
        if (button != nullptr)
        {
            // The order is needed: _addGift() measures the button for the gift's scale and
            // _giveOpenLook() takes sizes from it too, so the button may shrink to nothing only
            // afterwards. Size and text start at zero, leaving the gift to be seen first.
            _addGift(button, row, true);
            _giveOpenLook(button, row, stars, collectible);
            button->setBaseSize(Vector2(0.0f, 0.0f));
            button->mTextScale = 0.0f;
        }
        return;
    }
    // Counts as closed in mLevelOpen whatever the Unlocked column says, and gets the calendar
    // face.
    if (look == DatedLook::Expired)
    {
        mLevelOpen.push_back(false);
        _giveLockedLook(button, row, type);
        return;
    }
    mLevelOpen.push_back(unlocked);
    if (unlocked)
    {
        _giveOpenLook(button, row, stars, collectible);
    }
    else
    {
        _giveLockedLook(button, row, type);
    }
}

// Needs a button that is not null. The row picks one of three calendars, so row 4 gets number 1.
// The four mUnlock lists grow together, and one index must mean the same gift in each.
void Screen_LevelSelect::_addGift(Widget_PushButton* button, int row, bool fitToTexture)
{
    const std::size_t kind = static_cast<std::size_t>(row % 3);
    auto gift = std::make_unique<Sprite>("gift" + std::to_string(row), button->getWorldPosition(), 0.0f,
                                         Vector2(1.0f, 1.0f), 0);
    gift->loadFromXML(kCalendarSprites[kind], SharedPtr<Callback>());
    // Reset before measuring, since getWorldScale() below would otherwise include the button's old
    // scale.
    button->setLocalScale(Vector2(1.0f, 1.0f));
    if (!mUnlockScalesSet)
    {
        // Every gift of the visit takes the scales of the first one.
        const Vector2 fit = button->mBaseSize * button->getWorldScale();
        const Vector2 current = gift->getCurrentSize();
        float aspect = 1.0f;
        // Without fitToTexture, or with a texture that did not load, the aspect stays 1 and the
        // gift fills the button's own shape.
        if (fitToTexture)
        {
            SharedPtr<Texture> face = texture(kCalendarTextures[kind]);
            if (!face.isNull() && face->width_ > 0)
            {
                aspect = static_cast<float>(face->height_) / static_cast<float>(face->width_);
            }
        }
        // Guards the division: a sprite without a size leaves the end scale as it was. Example: a
        // 100 by 100 button, a 200 by 250 sprite and a face of aspect 1.25 give 100 / 200 = 0.5
        // across and 125 / 250 = 0.5 down, so the picture is not distorted.
        if (current.x > 0.0f && current.y > 0.0f)
        {
            mUnlockEndScale = Vector2(fit.x / current.x, fit.y * aspect / current.y);
        }
        // The start scale is twice the end scale, so it has to be worked out after it.
        mUnlockStartScale = mUnlockEndScale * 2.0f;
        mUnlockScalesSet = true;
    }
    gift->setLocalScale(mUnlockEndScale);
    // One layer above the button, so the gift covers it.
    gift->setLayer(button->getLayer() + 1);
    gift->setEventCallback(guarded(&Screen_LevelSelect::_spriteAnimationEventCallback));
    mUnlockButtons.push_back(button);
    mUnlockTimers.push_back(0.0f);
    mUnlockPlayed.push_back(false);
    mUnlockSprites.push_back(std::move(gift));
}

// Gives the button its number and star icon, then adds the collectible's icon with a starburst
// behind it. Without a button it does nothing, so no icon is left standing alone.
void Screen_LevelSelect::_giveOpenLook(Widget_PushButton* button, int row, int stars, int collectible)
{
    if (button == nullptr)
    {
        return;
    }
    const int language = static_cast<int>(TextManager::mCurrentLanguage);
    if (language == 11 || language == 12)
    {
        // The padding follows the button's height, 65 for a height of 100. The font is fitted
        // again after the text is set, since the fit depends on both.
        button->mEdgePaddingV = 0.65f * button->getSize().y;
        button->_resizeFont();
    }
    // Rows count from 0 and labels from 1, so row 0 reads "1".
    button->mText = std::to_string(row + 1);
    button->_resizeFont();
    // The star count becomes part of the file name, 2 giving "level_icon_2.png" or its themed
    // counterpart. Counts outside 0 to 3 have no icon here, so the button keeps its texture.
    if (stars >= 0 && stars <= 3)
    {
        const std::string base = isThemedPack(GameSettings::currentLevelPackName) ? "/Textures/Boltwick_UI_level_icon_"
                                                                                  : "/Textures/level_icon_";
        button->setNormalTexture(texture(base + std::to_string(stars) + ".png"));
        button->_applyTile();
    }
    // -1 means that the level has no collectible; other values are ids in the table chosen below.
    if (collectible == -1)
    {
        return;
    }
    // A table name cannot be a bound SQL parameter, so it is joined into the text; it is one of
    // these two literals, while the id is bound.
    const char* table = GameSettings::currentStoryline == OndrelConstants::ST_VEXLEY ? "FoodInfo" : "CollectibleInfo";
    std::string basename;
    Widget* iconTemplate = widget(W_COLLECTIBLE_TEMPLATE);
    // Without the template or the database row the button keeps its finished open look and just
    // goes without an icon.
    if (iconTemplate == nullptr ||
        !PlayerDatabase::firstText(std::string("SELECT Basename FROM ") + table + " WHERE ID=?", {collectible},
                                   basename))
    {
        return;
    }
    // The template is used as a pattern: its local position is an offset from the button, and its
    // size, layer and angle are copied to the icon.
    const Vector2 position = button->getLocalPosition() + iconTemplate->getLocalPosition();
    const Vector2 size = iconTemplate->mBaseSize * iconTemplate->getWorldScale();
    auto* icon = new Widget_Label(FIRST_COLLECTIBLE + row, position, size, texture("/Textures/" + basename + ".png"));
    icon->setLayer(iconTemplate->getLayer());
    icon->setRotation(iconTemplate->getWorldAngle() * RADIANS_TO_DEGREES);
    mWidgetMgr->addWidget(icon, 1);
    // Half as large again as the icon and one layer below it, so the rays show around its edge.
    // The id is kept in mStarburstIds so that the burst can be found again.
    auto* burst =
        new Widget_Label(FIRST_STARBURST + row, position, size * 1.5f, texture("/Textures/Object_Starburst_White.png"));
    burst->setLayer(icon->getLayer() - 1);
    burst->setRotation(0.0f);
    mWidgetMgr->addWidget(burst, 1);
    mStarburstIds.push_back(FIRST_STARBURST + row);
}

// Only dated levels get the calendar face; an ordinary locked level keeps the look its button
// already has.
void Screen_LevelSelect::_giveLockedLook(Widget_PushButton* button, int row, int type)
{
    if (button == nullptr || type != TYPE_DATED)
    {
        return;
    }
    SharedPtr<Texture> face = texture(kCalendarTextures[row % 3]);
    const float x = button->getLocalScale().x;
    float aspect = 1.0f;
    // The null and width tests prevent a division by zero; a texture that failed to load leaves
    // the button square in scale.
    if (!face.isNull() && face->width_ > 0)
    {
        aspect = static_cast<float>(face->height_) / static_cast<float>(face->width_);
    }
    // The height is derived from x alone, so a repeated call gives the same result instead of
    // stretching further: x of 0.5 with a 200 by 250 face gives 0.625.
    button->setLocalScale(Vector2(x, x * aspect));
    button->setNormalTexture(face);
    button->_applyTile();
}

} // namespace Ondrel
