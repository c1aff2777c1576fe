// The sibling result popup's social posts: the level results published as
// actions, one at a time, and the platform's answers.

#include "Screens/Screen_Popup.h"
#include "Screens/ZorritPlatformMessages.h"

#include "Progress/GameSettings.h"

#include "Achievements/AchievementManager.h"
#include "Database/DatabaseIterator.h"
#include "Messages/BroadcastManager.h"
#include "Text/TextManager.h"

namespace Zorrit
{

using namespace Kestovar;

namespace
{

constexpr int kSiblingDatabase = 1000;

// Gives the first column of the first row, or the fallback when the query finds no row.
int firstInt(int database, const std::string& sql, const SQLParams& params, int fallback)
{
    DatabaseIterator rows(database, sql, params);
    return rows.next() ? rows.getIntAtIndex(0) : fallback;
}

} // namespace

// Only queues the posts and asks whether there is a connection. The sending is driven by
// messageRx: reachability, then login, then one post after each published answer.
void Screen_Popup::_publishLevelResultsToFacebook()
{
    // Returning here leaves the completed achievements in their to-publish list, as the clearing
    // below is not reached.
    if (GameSettings::getAllowFacebookPublishing() != 1)
    {
        return;
    }
    if (!mCollectibleId.empty())
    {
        const int caption = firstInt(kSiblingDatabase, "SELECT ID FROM CollectibleInfo WHERE BaseName=?",
                                     SQLParams{SQLValue(mCollectibleId)}, -1);
        mSocial.add(GameKit::socialAction("find", "collectible", TextManager::getString("NAME_" + mCollectibleId),
                                          "Secret Files", caption));
    }
    if (mStars == 3)
    {
        // The level index counts from 0 and the post's number from 1, so index 0 is posted as 1.
        mSocial.add(GameKit::socialAction("tri_gnome", "level", GameSettings::currentLevelTitle(),
                                          GameSettings::currentLevelPackFacebookName,
                                          GameSettings::currentLevelIndex + 1));
    }
    AchievementManager* achievements = AchievementManager::getInstancePtr();
    for (const Achievement* achievement : achievements->getCompletedToPublish())
    {
        if (achievement == nullptr)
        {
            continue;
        }
        const int rowid = firstInt(kSiblingDatabase, "SELECT rowid FROM Achievements WHERE ID=?",
                                   SQLParams{SQLValue(achievement->identifier)}, -1);
        mSocial.add(GameKit::socialAction("succeed_in", "achievement",
                                          TextManager::getString(achievement->facebookDescription),
                                          "Zorrit Achievements", rowid));
    }
    // Cleared only after the loop has read the list, so that a later popup does not queue the same
    // achievements again.
    achievements->clearCompletedAchievementsToPublishToFacebook();
    // Set before the question goes out, so that an answer arriving during the send is still
    // accepted by messageRx.
    mAwaitingConnection = true;
    _send(MID_QueryReachability);
}

// Sends one post at most. When mSocial has no further post nothing is sent, and with no new answer
// to wait for the chain ends.
void Screen_Popup::_publishNextFacebookAction()
{
    PropertyList action;
    if (mSocial.next(action))
    {
        _send(MID_PublishFacebookAction, action);
    }
}

// Each awaiting flag is dropped when its answer is accepted, so a repeated or unrelated answer
// does not start the chain twice. The result is true only for the offline answer that discards the
// posts; every other path returns false.
bool Screen_Popup::messageRx(const Message& message)
{
    const PropertyList& properties = message.mProperties;
    switch (message.getId())
    {
        case MID_Reachability:
            // Only the answer to this popup's own question, while it has
            // posts to make.
            if (!mAwaitingConnection || mSocial.empty())
            {
                return false;
            }
            mAwaitingConnection = false;
            if (properties["IsConnected"].asInt() != 0)
            {
                // The flag goes up before the login request for the same reason as
                // mAwaitingConnection: the status is ignored without it.
                mAwaitingLogin = true;
                _send(MID_SocialLogin);
                return false;
            }
            // Without a connection the queued posts are dropped, which also makes later login
            // answers fail the empty test.
            mSocial.clear();
            return true;
        case MID_SocialLoginStatus:
            if (!mAwaitingLogin || mSocial.empty())
            {
                return false;
            }
            mAwaitingLogin = false;
            if (properties["isLoggedIn"].asInt() != 0)
            {
                // The queue is put back to its start before the first post is taken, so publishing
                // begins with the first action added.
                mSocial.rewind();
                _publishNextFacebookAction();
                return false;
            }
            {
                // Not logged in: nothing is published, the posts stay in mSocial, and the player
                // gets a notice carrying NOTICE_ID.
                PropertyList notice;
                notice.setValueForKey("DialogueType", Property(0));
                notice.setValueForKey("Header", Property(TextManager::getString("WHOOPS")));
                notice.setValueForKey("Body", Property(TextManager::getString("ERROR_OCCURED")));
                notice.setValueForKey("ID", Property(NOTICE_ID));
                pushDialogue(notice);
            }
            return false;
        case MID_ActionPublished:
            // Only while one of this popup's posts is with the shell.
            if (mSocial.inFlight())
            {
                // The answer's properties are not read, so the queue moves on whatever they say.
                _publishNextFacebookAction();
            }
            return false;
        default: return false;
    }
}

} // namespace Zorrit
