// The pack select's list: which packs of the storyline become tiles, which
// are open, how many stars the locked ones still need, the special tiles, and
// what opens on this visit.

#include "Screens/Screen_WorldSelect.h"

#include "GameKit/SelectRules.h"

#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"
#include "Screens/MenuSupport.h"
#include "Screens/PlatformMessages.h"
#include "Screens/ScreenTypes.h"
#include "World/GameConstants.h"

#include "Sound/SoundManager.h"
#include "Utilities/DateTime.h"

#include <algorithm>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

// Turns the current storyline's visible pack rows into tiles on each entry and decides which tile
// the arrival goes to. enter() fixes the order: the bonus pack is revealed before the rows are
// read, the tiles feed the choice of current pack, then the star unlock runs, and the UI is built
// last. The steps share mMoveToIndex, where a later step overwrites an earlier one. Tile indices
// count the rows read, while pack indices count level packs only, so the two must not be mixed;
// Tile::pack and mPackTiles convert between them.
constexpr int TYPE_LEVEL_PACK = 0;
constexpr int TYPE_LEVEL_PACK_TOO = 3;
const char* const kBonusPack = "LP_TOBBEL_PICKS";

// Rows of both types share one pack numbering; a row of another type gets pack -1 in
// _queryTiles().
bool isLevelPack(int type)
{
    return type == TYPE_LEVEL_PACK || type == TYPE_LEVEL_PACK_TOO;
}

// The enum as a plain int, the form in which it is bound to SQL parameters and compared here.
int storyline()
{
    return static_cast<int>(GameSettings::currentStoryline);
}

} // namespace

Screen_WorldSelect::Screen_WorldSelect() : OndrelScreen(ST_WorldSelect), MessageReceiver(PLATFORM_MESSAGE_CATEGORY)
{
    // _updateBounce() reads the curve through evaluateOr() each frame while a tile bounces.
    requestCurve(&mBounceCurve, "/Curves/one_to_one_bounce_fade.xml", &Screen_WorldSelect::_curveLoaded);
    // A bonus level leaves its own pack name behind, which must not pass for the current pack of
    // this list.
    if (GameSettings::currentLevelIsBonus)
    {
        GameSettings::currentLevelPackName.clear();
    }
}

Screen_WorldSelect::~Screen_WorldSelect() = default;

// Runs before enter() can use the values. For the last two keys only their presence counts, so a
// value of 0 still sets the flag.
void Screen_WorldSelect::loadPropertyList(const PropertyList& properties)
{
    if (properties.keyExists("MoveToPack"))
    {
        mMoveToIndex = properties["MoveToPack"].asInt();
    }
    mUnlockPresent = properties.keyExists("UnlockPresent");
    mReturningFromZorritGame = properties.keyExists("ReturningFromZorritGame");
}

// Reads the rows afresh and changes no member, so _unlockByStars() can call it again and compare
// the result with mTiles. The order by ID makes the position in the result the tile index. Null
// dates, icons and titles come back as 0 or empty text.
std::vector<Screen_WorldSelect::Tile> Screen_WorldSelect::_queryTiles() const
{
    std::vector<Tile> tiles;
    auto it = PlayerDatabase::rows(
        "SELECT PackName, ID, PackType, Unlocked, StarsRequired, IFNULL(strftime('%s', StartDate), 0), "
        "IFNULL(PackIcon, ''), LockColor, IFNULL(DisplayPackName, '') FROM LevelPackInfo "
        "WHERE ID >= 0 AND Hidden = 0 AND Storyline = ? ORDER BY ID ASC",
        {storyline()});
    int packs = 0;
    while (it.next())
    {
        Tile tile;
        tile.name = it.getStringAtIndex(0);
        tile.id = it.getIntAtIndex(1);
        tile.type = it.getIntAtIndex(2);
        tile.unlocked = it.getBoolAtIndex(3);
        tile.starsRequired = it.getIntAtIndex(4);
        tile.startDate = it.getLongAtIndex(5);
        tile.icon = it.getStringAtIndex(6);
        tile.lockColor = it.getColorAtIndex(7);
        tile.displayName = it.getStringAtIndex(8);
        // Level packs are numbered without gaps: rows of types 0, 2 and 3 get pack 0, -1 and 1.
        tile.pack = isLevelPack(tile.type) ? packs++ : -1;
        tiles.push_back(tile);
    }
    return tiles;
}

void Screen_WorldSelect::enter()
{
    MenuSupport::sendPageView("screen_world_select");
    mElapsed = 0.0f;
    // Must precede _readTiles(), whose query leaves out hidden rows and which looks for the
    // revealed pack's ID.
    _revealBonusPack();
    _readTiles();
    // Needs mPackOpen and mPackNames from _readTiles(), and sets the pack name whose play time
    // _unlockByStars() reports.
    _chooseCurrentPack();
    _unlockByStars();
    // A "MoveToPack" from the caller can point past the end of the list; -1 means no target. The
    // test waits until the tiles are known.
    if (mMoveToIndex >= static_cast<int>(mTiles.size()))
    {
        mMoveToIndex = -1;
    }
    _checkVexleyHighlight();
    _buildUI();
    // Comes after _buildUI() and before the music starts, so the stored switches are back in force
    // by then.
    if (mReturningFromZorritGame)
    {
        _restoreSoundAfterSibling();
    }
    SoundManager::getInstancePtr()->playMusicFromGroup(0, false);
    GameSettings::lastChallengeAttempt = -1;
    GameSettings::currentLevelIsMyst = false;
    MenuSupport::sendShowAd(ST_WorldSelect);
}

// Makes the hidden bonus pack visible once the mystery pack's stars are enough, and points the
// arrival at it. Returns without a change when the pack's row does not exist or is visible
// already, so the reveal happens on one visit.
void Screen_WorldSelect::_revealBonusPack()
{
    int hidden = 0;
    if (!PlayerDatabase::firstInt("SELECT Hidden FROM LevelPackInfo WHERE PackName=?", {kBonusPack}, hidden) ||
        hidden == 0)
    {
        return;
    }
    int rows = 0;
    int stars = 0;
    PlayerDatabase::firstInt("SELECT COUNT(*) FROM LevelInfo WHERE PackName='LP_MYSTERY'", {}, rows);
    PlayerDatabase::firstInt("SELECT IFNULL(SUM(Stars), 0) FROM LevelInfo WHERE PackName='LP_MYSTERY'", {}, stars);
    // One star per mystery level reveals it.
    if (stars < rows)
    {
        return;
    }
    PlayerDatabase::execute("UPDATE LevelPackInfo SET Hidden=0 WHERE PackName=?", {kBonusPack});
    auto it = PlayerDatabase::rows("SELECT ID, PackName FROM LevelPackInfo WHERE PackType=0 AND Storyline=? AND ID>=0",
                                   {storyline()});
    int position = 0;
    while (it.next())
    {
        if (it.getStringAtIndex(1) == kBonusPack)
        {
            mRevealPackId = it.getIntAtIndex(0);
            break;
        }
        ++position;
    }
    // A count of packs, not yet a tile index; _readTiles() adds the special tiles that stand
    // before them.
    mMoveToIndex = position;
    mPicksRevealed = true;
    // Holds back touches until the arrival has shown its dialogue.
    mPicksRevealPending = true;
}

// Fills the tile list and the parallel pack lists mPackNames, mPackTiles, mStarsNeeded and
// mPackOpen, which get one entry per level pack in the same order. It also opens dated tiles that
// are due and notes where the special tiles are.
void Screen_WorldSelect::_readTiles()
{
    mTiles = _queryTiles();
    const int starCount = GameSettings::getStarCount(GameSettings::currentStoryline);
    // Lowest level pack ID met so far. Rows come in ID order, so once a pack has lowered it, later
    // special tiles are no longer counted: special 3, pack 5, special 9 gives one special before
    // the first pack.
    int firstId = 100;
    int specials = 0;
    for (int row = 0; row < static_cast<int>(mTiles.size()); ++row)
    {
        Tile& tile = mTiles[static_cast<std::size_t>(row)];
        if (tile.type == PACK_TYPE_DATED && !tile.unlocked &&
            (DateTime::hasDatePassedUnixTime(tile.startDate) || mUnlockPresent))
        {
            // Written to the database as well as to the tile, so the next visit finds it unlocked
            // and wraps no present over it.
            PlayerDatabase::execute("UPDATE LevelPackInfo SET Unlocked=1 WHERE ID=?", {tile.id});
            tile.unlocked = true;
            mMoveToIndex = row;
            mPresentTile = row;
            // A later dated tile takes the present over.
            mPresentSprite = std::make_unique<Sprite>("wcp_0", Vector2(), 0.0f, Vector2(1.0f, 1.0f), 0);
            mPresentSprite->loadFromXML("/Sprites/world_calendar_promo.sprite", SharedPtr<Callback>());
            mPresentSprite->setEventCallback(guarded(&Screen_WorldSelect::_spriteAnimationEventCallback));
        }
        if (tile.pack >= 0)
        {
            mPackNames.push_back(tile.name);
            mPackTiles.push_back(row);
            // An unlocked pack without levels does not count as open here, but with no stars
            // missing it still ends up in the branch that stores 0 stars needed.
            const bool open = tile.unlocked && GameSettings::packContainsLevels(tile.name);
            const int need = GameKit::SelectRules::starsMissing(tile.starsRequired, starCount);
            if (!open && need >= 1)
            {
                mStarsNeeded.push_back(need);
                mPackOpen.push_back(false);
            }
            else
            {
                mStarsNeeded.push_back(0);
                // A pack the stars reach keeps its lock when the arrival
                // moves to it, so that its unlock can be played.
                mPackOpen.push_back(row == mMoveToIndex ? open : true);
            }
        }

        bool special = true;
        const std::string& name = tile.name;
        if (name == "VEXLEY_STORY_TITLE_COMING" || name == "vexleypack01_NAME")
        {
            mVexleyTile = row;
        }
        else if (name == "MERCH_CALLOUT")
        {
            mMerchTile = row;
        }
        else if (name == "MORE_COMING_SOON" || name == "COMING_SOON")
        {
            mMoreComingSoonTile = row;
        }
        else if (name == "CALENDAR_PROMO")
        {
            mCalendarTile = row;
        }
        else if (name == "LP_TOBBEL")
        {
            mTobbelTile = row;
        }
        else if (name == "LP_ZORRIT")
        {
            mZorritTile = row;
        }
        else
        {
            special = false;
        }
        if (special && tile.id < firstId)
        {
            ++specials;
        }
        else if (!special && tile.pack >= 0)
        {
            firstId = std::min(firstId, tile.id);
        }
        if (tile.id == mRevealPackId)
        {
            mRevealTile = row;
        }
    }
    mSpecialsBeforeFirstPack = specials;
    // With one special in front, pack place 2 becomes tile 3. A present has already stored a tile
    // index, which must not be shifted.
    if (mMoveToIndex != -1 && mPresentTile == -1)
    {
        // "MoveToPack" and the bonus pack's place count level packs only.
        mMoveToIndex += specials;
    }
}

bool Screen_WorldSelect::_packHasLevels(int pack) const
{
    return pack >= 0 && static_cast<std::size_t>(pack) < mPackNames.size() &&
           GameSettings::packContainsLevels(mPackNames[static_cast<std::size_t>(pack)]);
}

// Picks a current pack only when none is set, so returning from a level keeps the pack the player
// was in.
void Screen_WorldSelect::_chooseCurrentPack()
{
    if (GameSettings::currentLevelPackIndex != -1)
    {
        return;
    }
    const int s = storyline();
    // Out-of-range indices are ignored, so choose(-1) on an empty list or an unreached first pack
    // leaves the settings as they are.
    auto choose = [this](int i) {
        if (i >= 0 && static_cast<std::size_t>(i) < mPackNames.size())
        {
            GameSettings::currentLevelPackIndex = i;
            GameSettings::currentLevelPackName = mPackNames[static_cast<std::size_t>(i)];
        }
    };
    if (s == OndrelConstants::ST_TOBBEL && GameSettings::lastStoryline == OndrelConstants::ST_VEXLEY)
    {
        choose(0);
        return;
    }
    // Walk the packs up to the first locked one, or the first open one the
    // player has not reached yet; the current pack is the one before it.
    const int count = static_cast<int>(mPackNames.size());
    int k = 0;
    bool unreached = false;
    int previousPlayed = 0;
    for (; k < count; ++k)
    {
        if (!mPackOpen[static_cast<std::size_t>(k)])
        {
            break;
        }
        const std::string& name = mPackNames[static_cast<std::size_t>(k)];
        int played = 0;
        PlayerDatabase::firstInt("SELECT COUNT(*) FROM LevelInfo WHERE PackName=? AND TimesPlayed>0", {name}, played);
        // An unplayed pack is passed only when exactly 20 levels of the one before were played.
        // Played counts 20, 0, 0 pass the second pack and stop at the third, so k is 2 and the
        // second pack, index 1, is chosen.
        if (played == 0 && previousPlayed != 20)
        {
            unreached = true;
            break;
        }
        previousPlayed = played;
    }
    if (s == OndrelConstants::ST_TOBBEL && unreached && k == 0)
    {
        choose(0);
        return;
    }
    choose(k - 1);
}

// Lets GameSettings unlock the next pack, then finds the tile by comparing the unlocked flags
// before and after. Without an unlock the target set earlier stays.
void Screen_WorldSelect::_unlockByStars()
{
    std::vector<bool> before;
    for (const Tile& tile : mTiles)
    {
        before.push_back(tile.unlocked);
    }
    // Filled in by unlockNextLevelPack() and passed on in the analytics event only; the arrival
    // does not use it.
    int index = -1;
    mPackJustUnlocked = GameSettings::unlockNextLevelPack(index);
    if (!mPackJustUnlocked)
    {
        return;
    }
    // The tile to move to is the last pack that has just opened, found by
    // what changed rather than by counting, so hidden rows and ID gaps
    // cannot shift it.
    const std::vector<Tile> after = _queryTiles();
    for (std::size_t t = 0; t < after.size() && t < before.size(); ++t)
    {
        if (after[t].unlocked && !before[t])
        {
            mMoveToIndex = static_cast<int>(t);
            mTiles[t].unlocked = true;
        }
    }
    int playTime = 0;
    PlayerDatabase::firstInt("SELECT IFNULL(SUM(PlayTime), 0) FROM LevelInfo WHERE PackName=?",
                             {GameSettings::currentLevelPackName}, playTime);
    PropertyList event;
    event.setValueForKey("Event", Property("PackEvent"));
    event.setValueForKey("UnlockPackIndex", Property(index));
    event.setValueForKey("PreviousPackPlayTime", Property(playTime));
    sendMessage(MID_AnalyticsEvent, event);
}

void Screen_WorldSelect::_checkVexleyHighlight()
{
    // A storyline without its tile here has nothing to highlight: the notice
    // waits for the tile, and the arrival stays the unlock's or the
    // present's.
    if (mVexleyTile < 0)
    {
        return;
    }
    // Stops both when the row does not exist and when the notice is already marked as shown.
    int shown = 0;
    if (!PlayerDatabase::firstInt("SELECT EventValue FROM PlayerData WHERE EventName='VexleyPackShown'", {}, shown) ||
        shown != 0)
    {
        return;
    }
    if (GameSettings::getStarCount(OndrelConstants::ST_TOBBEL) >= VEXLEY_HIGHLIGHT_STARS)
    {
        // Replaces a target set by an unlock or a present, which is why this check comes after
        // those steps in enter().
        mVexleyHighlight = true;
        mMoveToIndex = mVexleyTile;
    }
    PlayerDatabase::execute("UPDATE PlayerData SET EventValue=1 WHERE EventName='VexleyPackShown'");
}

// Reads the sound and music switches back from the database after the sibling game. Without a
// stored row the sound flag stays as it was, while music counts as on; the volumes are touched
// only when a row exists.
void Screen_WorldSelect::_restoreSoundAfterSibling()
{
    SoundManager* sound = SoundManager::getInstancePtr();
    std::string audio;
    if (PlayerDatabase::firstText("SELECT Value FROM Settings WHERE Name='AudioOn'", {}, audio))
    {
        GameSettings::soundOn = audio == "1" || audio == "true";
        sound->setSoundVolume(GameSettings::soundOn ? 1.0f : 0.0f);
    }
    GameSettings::musicOn = true;
    std::string music;
    if (PlayerDatabase::firstText("SELECT Value FROM Settings WHERE Name='MusicOn'", {}, music))
    {
        GameSettings::musicOn = music == "1" || music == "true";
        sound->setMusicVolume(GameSettings::musicOn ? 1.0f : 0.0f);
    }
}

// Uses find() rather than the index operator, so asking about an unknown widget adds no entry to
// the map.
int Screen_WorldSelect::tileOfButton(int widgetId) const
{
    const auto found = mTileByButton.find(widgetId);
    return found == mTileByButton.end() ? -1 : found->second;
}

} // namespace Ondrel
