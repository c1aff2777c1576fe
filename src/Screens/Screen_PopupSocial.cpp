// What finishing a level earns beyond the stars: the pack and collectible
// achievements, the social posts of the result, and the like label.

#include "Screens/Screen_Popup.h"

#include "Drawing/LikeLabel.h"
#include "GameKit/ResultPopupKit.h"
#include "Progress/GameSettings.h"
#include "Progress/PlayerDatabase.h"
#include "Screens/MenuSupport.h"
#include "Screens/PlatformMessages.h"
#include "World/GameConstants.h"

#include "Achievements/AchievementManager.h"
#include "Database/DatabaseIterator.h"
#include "Graphics/BitmapFont.h"
#include "Graphics/FontManager.h"
#include "Graphics/GUI/Widget_Label.h"
#include "Text/TextManager.h"
#include "Utilities/Logger.h"

#include <algorithm>

namespace Ondrel
{

using namespace Kestovar;

namespace
{

constexpr const char* kPopupChannel = "Screen_Popup";
// The sibling game's player database.
constexpr int kSiblingDatabase = 1000;

// Reports the achievement as fully reached. The answer is passed through, and the checks below
// count a true one as a change.
bool report(const char* achievement)
{
    return AchievementManager::getInstancePtr()->reportAchievement(achievement, 100.0f, true);
}

} // namespace

// Returns how many reports were accepted, from 0 to 2. The pack's own achievement needs a pack and
// no challenge, while the sibling game is looked up on every call.
int Screen_Popup::_checkLevelPackCompletionAchievement()
{
    int changed = 0;
    const std::string& pack = GameSettings::currentLevelPackName;
    if (mChallengeID < 0 && !pack.empty())
    {
        // The pack is complete now when every other counted level of it is
        // finished and this play was this level's first finish: stored as its
        // one finish when the play screen wrote the result before the popup
        // came, none yet when it did not.
        int othersUnfinished = 0;
        PlayerDatabase::firstInt("SELECT COUNT(ID) FROM LevelInfo WHERE TimesFinished=0 AND PackName=?"
                                 " AND IgnoreInStarCount = 0 AND Name != ?",
                                 {SQLValue(pack), SQLValue(GameSettings::currentLevelName)}, othersUnfinished);
        DatabaseIterator row = PlayerDatabase::rows(
            "SELECT TimesFinished FROM LevelInfo WHERE PackName=? AND Name=? AND IgnoreInStarCount = 0",
            {SQLValue(pack), SQLValue(GameSettings::currentLevelName)});
        // A level that is left out of the star count gives no row here, so finishing it cannot
        // complete the pack.
        if (othersUnfinished == 0 && row.next() && row.getIntAtIndex(0) <= 1)
        {
            changed = report("ACH_AMO_TWO") ? 1 : 0;
        }
    }
    DatabaseIterator sibling(kSiblingDatabase, "SELECT TimesFinished FROM LevelInfo WHERE PackName=?",
                             SQLParams{SQLValue("LP_QJX_AMORINE")});
    while (sibling.next())
    {
        if (sibling.getIntAtIndex(0) >= 1)
        {
            changed += report("ACH_AMO_ONE") ? 1 : 0;
            // One finished level is enough. Stopping here keeps the achievement from being
            // reported again for each further one.
            break;
        }
    }
    return changed;
}

// Returns how many of two achievements were accepted: three stars on the whole pack, and all stars
// of the storyline. In both sums this play's mStars takes the place of the level's stored stars,
// so it does not matter whether the result has been written yet.
int Screen_Popup::_check3StarPackAchievement()
{
    const std::string& pack = GameSettings::currentLevelPackName;
    const std::string& level = GameSettings::currentLevelName;
    // A challenge, or a level outside any pack (the editor's), earns no pack
    // achievement: its stars are stored nowhere.
    if (mChallengeID >= 0 || pack.empty())
    {
        return 0;
    }
    int changed = 0;
    {
        int levels = 0;
        int sum = 0;
        DatabaseIterator rows =
            PlayerDatabase::rows("SELECT Name, Stars FROM LevelInfo WHERE PackName=?", {SQLValue(pack)});
        while (rows.next())
        {
            ++levels;
            if (rows.getStringAtIndex(0) != level)
            {
                sum += rows.getIntAtIndex(1);
            }
        }
        // With five levels, 12 stars on the other four and 3 now make the 15 that are needed. The
        // first test stops an empty pack, for which 0 >= 0 would hold.
        if (levels > 0 && sum + mStars >= 3 * levels)
        {
            changed = report("ACH_AMO_FIVE") ? 1 : 0;
        }
    }
    int stars = GameSettings::getStarCount(OndrelConstants::ST_TOBBEL);
    {
        DatabaseIterator row =
            PlayerDatabase::rows("SELECT Stars, IgnoreInStarCount FROM LevelInfo WHERE Name=? AND PackName=?",
                                 {SQLValue(level), SQLValue(pack)});
        if (row.next())
        {
            // The stored stars are taken out because this play's are added in the comparison
            // below. Leaving them in would count the level twice.
            stars -= row.getIntAtIndex(0);
            // The stars of such a level are not part of the storyline's sum, so it cannot complete
            // it. What the pack check found is still returned.
            if (row.getBoolAtIndex(1))
            {
                return changed;
            }
        }
    }
    int total = GameSettings::getTotalStarCount(OndrelConstants::ST_TOBBEL);
    if (PlayerDatabase::hasRow("SELECT ID FROM LevelPackInfo WHERE PackName=?", {SQLValue("LP_MYSTERY")}))
    {
        int mysteryLevels = 0;
        PlayerDatabase::firstInt("SELECT COUNT(ID) FROM LevelInfo WHERE PackName=?", {SQLValue("LP_MYSTERY")},
                                 mysteryLevels);
        // A mystery level counts with 2 stars fewer than the total has for it. Ten of them lower
        // the goal by 20.
        total -= 2 * mysteryLevels;
    }
    if (stars + mStars >= total)
    {
        changed += report("ACH_LITE_ALL_DUCKS") ? 1 : 0;
    }
    return changed;
}

int Screen_Popup::_checkCollectibleFoundAchievements()
{
    if (mIsVexleyCollectible)
    {
        return 0;
    }
    int all = 0;
    int found = 0;
    PlayerDatabase::firstInt("SELECT COUNT(ID) FROM CollectibleInfo", {}, all);
    PlayerDatabase::firstInt("SELECT COUNT(ID) FROM CollectibleInfo WHERE Unlocked=1", {}, found);
    const char* achievement = nullptr;
    // The count must match exactly, so an achievement is reported on the find that reaches its
    // number. One call reports one at most.
    if (found == 10)
        achievement = "ACH_10_COLLECTIBLES";
    else if (found == 1)
        achievement = "ACH_1_COLLECTIBLE";
    else if (found == all)
        achievement = "ACH_ALL_COLLECTIBLES";
    return achievement != nullptr && report(achievement) ? 1 : 0;
}

// Only fills the queue and then asks about the connection; nothing is posted from here. The posts
// leave one at a time through _publishNextFacebookAction(). Without the player's permission the
// queue stays as it is.
void Screen_Popup::_publishLevelResultsToFacebook()
{
    Logger::printf(kPopupChannel, Logger::Debug, "Screen_Popup::_publishLevelResultsToFacebook()\n");
    if (GameSettings::getAllowFacebookPublishing() != 1)
    {
        Logger::printf(kPopupChannel, Logger::Debug, "Facebook publishing NOT allowed by the user\n");
        return;
    }
    Logger::printf(kPopupChannel, Logger::Debug, "Facebook publishing is allowed by the user\n");
    if (mCollectibleID != -1)
    {
        // Ids and level indices count from 0, and the posts carry them plus one.
        mSocialActions.add(GameKit::socialAction("find", "collectible", mCollectibleName,
                                                 mIsVexleyCollectible ? "Vexley's Food Groups" : "Collectibles",
                                                 mCollectibleID + 1));
        Logger::printf(kPopupChannel, Logger::Debug, "post: found %s\n", mCollectibleName.c_str());
    }
    if (mStars == 3)
    {
        const std::string title = GameSettings::currentLevelTitle();
        mSocialActions.add(GameKit::socialAction("razaruz", "level", title, GameSettings::currentLevelPackFacebookName,
                                                 GameSettings::currentLevelIndex + 1));
        Logger::printf(kPopupChannel, Logger::Debug, "post: three stars in %s\n", title.c_str());
    }
    AchievementManager* achievements = AchievementManager::getInstancePtr();
    for (const Achievement* achievement : achievements->getCompletedToPublish())
    {
        if (achievement == nullptr)
            continue;
        // The row's number in the table serves as the number of the post, since an achievement is
        // identified by a text. It stays 0 when the query yields nothing.
        int rowid = 0;
        PlayerDatabase::firstInt("SELECT rowid FROM Achievements WHERE ID=?", {SQLValue(achievement->identifier)},
                                 rowid);
        const std::string title = TextManager::getString(achievement->facebookDescription);
        mSocialActions.add(GameKit::socialAction("succeed_in", "achievement", title, "Achievements", rowid));
        Logger::printf(kPopupChannel, Logger::Debug, "post: achievement %s\n", title.c_str());
    }
    // Cleared after the loop, which still reads the list, so that the next popup does not queue
    // the same achievements again.
    achievements->clearCompletedAchievementsToPublishToFacebook();
    // Sent last, when all posts are already queued, so that a reply finds them there.
    sendMessage(MID_ConnectionQuery);
}

void Screen_Popup::_publishNextFacebookAction()
{
    // A copy: the reply may arrive inside the broadcast and empty the queue.
    PropertyList action;
    if (mSocialActions.next(action))
    {
        sendMessage(MID_PublishSocialAction, action);
    }
}

void Screen_Popup::_updateFacebookLikeLabel(const std::string& format)
{
    if (Widget_Label* likeLabel = label(W_LIKE_LABEL))
    {
        likeLabel->setText(LikeLabel::fill(format, LikeLabel::countText(mLikeCount)));
    }
}

// Breaks the label's present text to fit its box, so it has to run after the text and the size
// were set. Without the label or the font nothing changes.
void Screen_Popup::_wrapLikeText()
{
    Widget_Label* likeLabel = label(W_LIKE_LABEL);
    const BitmapFont* font = FontManager::getInstancePtr()->getFont("normal");
    if (likeLabel == nullptr || font == nullptr)
    {
        return;
    }
    const Vector2 scale = likeLabel->getWorldScale();
    // The box is the label's base size times its world scale, the size it really takes up on the
    // screen.
    const Vector2 box(likeLabel->mBaseSize.x * scale.x, likeLabel->mBaseSize.y * scale.y);
    float textScale = MenuSupport::labelTextScale() * 0.9f;
    const std::string wrapped = font->wrapStringInSize(textScale, likeLabel->getText(), textScale, box);
    likeLabel->setText(wrapped);
    // The label gets the same scale that the wrapping worked with; with another one the line
    // breaks would no longer fit the box.
    likeLabel->mTextScale = textScale;
    likeLabel->mCurrentTextScale = textScale;
    likeLabel->_setTextTopLeft();
}

// Lets the label take over the room of the hidden like button. It first measures the box around
// both, then resizes the label if it is to be centred, and changes the text last because the
// wrapping depends on the new size.
void Screen_Popup::_hideLikeAndEnlargenLikeLabel()
{
    Widget* like = widget(W_LIKE);
    Widget_Label* likeLabel = label(W_LIKE_LABEL);
    bool any = false;
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    for (Widget* w : {like, static_cast<Widget*>(likeLabel)})
    {
        if (w == nullptr)
            continue;
        // The bounds are brought up to date before they are read, as the widget may have moved
        // since. The first widget found sets the box and the second can only widen it.
        w->_updateAABB();
        const AABB& box = w->mAABB;
        left = any ? std::min(left, box.mMin.x) : box.mMin.x;
        top = any ? std::min(top, box.mMin.y) : box.mMin.y;
        right = any ? std::max(right, box.mMax.x) : box.mMax.x;
        bottom = any ? std::max(bottom, box.mMax.y) : box.mMax.y;
        any = true;
    }
    if (mCentreLikeLabel && likeLabel != nullptr && any)
    {
        const Vector2 centre((left + right) / 2.0f, (top + bottom) / 2.0f);
        likeLabel->setLocalPosition(centre);
        likeLabel->setBaseSize(Vector2(right - left, bottom - top));
        // The home moves along, so that the slide in the buttons state ends at the new centre and
        // does not carry the label back.
        mLikeLabelHome = centre;
    }
    if (like != nullptr)
    {
        like->mVisible = false;
    }
    _updateFacebookLikeLabel(TextManager::getString("FACEBOOK_POST_LIKE"));
    _wrapLikeText();
}

} // namespace Ondrel
