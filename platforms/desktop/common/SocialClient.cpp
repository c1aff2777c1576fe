/*
 * Plays the social network for the game on top of the host's local one. Login stores the network's
 * token with an expiry, and requests go out with that token. Session changes and answers reach the
 * listener later, through tasks that first check that this client still exists. Two helpers read
 * the albums from the shipped database and format level numbers for caption look-ups.
 */
#include "SocialClient.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>

namespace Ondrel
{

namespace
{

// A login lasts sixty days, as the network's long-lived tokens do.
constexpr long long kSessionSeconds = 60LL * 24 * 3600;

// Wall-clock seconds since 1970, the unit of the saved expiry, so that a session can be compared
// after a restart.
long long now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

LocalSocialClient::LocalSocialClient(Kestovar::Host::SocialNetwork& network, std::string scheme)
    : mNetwork(network), mScheme(std::move(scheme))
{
}

LocalSocialClient::~LocalSocialClient()
{
    *mAlive = false;
}

void LocalSocialClient::later(std::function<void(SocialClientListener&)> task)
{
    // mAlive dies with the client, so an expired pointer tells the task not to touch `this`. The
    // test must come before mListener is read, and the listener is the one set when the task runs.
    std::weak_ptr<bool> alive = mAlive;
    mNetwork.later([this, alive, task] {
        if (!alive.expired() && mListener)
            task(*mListener);
    });
}

void LocalSocialClient::setSession(const std::string& accessToken, long long expirationDate)
{
    mToken = accessToken;
    mExpiry = expirationDate;
}

// The clock alone is not enough: the network may have dropped a token whose sixty days are not
// over.
bool LocalSocialClient::isSessionValid() const
{
    return !mToken.empty() && mExpiry > now() && mNetwork.isTokenValid(mToken);
}

// The permissions asked for play no part in this login.
void LocalSocialClient::authorize(const std::vector<std::string>&)
{
    if (mNetwork.logIn())
    {
        mToken = mNetwork.token();
        mExpiry = now() + kSessionSeconds;
        later([](SocialClientListener& listener) { listener.sessionLoggedIn(); });
    }
    else
    {
        later([](SocialClientListener& listener) { listener.sessionNotLoggedIn(false); });
    }
}

void LocalSocialClient::logout()
{
    mNetwork.logOut();
    mToken.clear();
    mExpiry = 0;
    later([](SocialClientListener& listener) { listener.sessionLoggedOut(); });
}

bool LocalSocialClient::handlesScheme(const std::string& url) const
{
    return !mScheme.empty() && url.rfind(mScheme + "://", 0) == 0;
}

bool LocalSocialClient::handleOpenURL(const std::string& url)
{
    // The local network never sends the player away to log in, so a URL of
    // its scheme finishes nothing; it is taken all the same.
    return handlesScheme(url);
}

void LocalSocialClient::send(const std::string& key, SocialRequest request)
{
    // Replaces whatever token the caller put in, so a request carries the session current at
    // sending.
    request.accessToken = mToken;
    std::weak_ptr<bool> alive = mAlive;
    mNetwork.request(request, [this, alive, key](const Kestovar::Host::SocialNetwork::Answer& answer) {
        if (alive.expired() || !mListener)
            return;
        if (answer.ok)
            mListener->requestLoaded(key, answer.result);
        else
            mListener->requestFailed(key, answer.error, answer.authorisation);
    });
}

void LocalSocialClient::dialog(const std::string& name, const std::map<std::string, std::string>&)
{
    mDialogs.push_back(name);
}

// A database that cannot be opened or queried gives an empty list. Packs with a NULL album name
// drop out too, since SQL's comparison with NULL is not true.
std::vector<std::pair<std::string, int>> shippedAlbums(const std::string& database)
{
    std::vector<std::pair<std::string, int>> albums;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    {
        sqlite3_stmt* rows = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT p.FB_AlbumName, (SELECT COUNT(*) FROM LevelInfo l WHERE l.PackName = p.PackName)"
                               " FROM LevelPackInfo p WHERE p.FB_AlbumName <> '' ORDER BY p.ID",
                               -1, &rows, nullptr) == SQLITE_OK)
        {
            while (sqlite3_step(rows) == SQLITE_ROW)
            {
                const unsigned char* name = sqlite3_column_text(rows, 0);
                if (name)
                    albums.emplace_back(reinterpret_cast<const char*>(name), sqlite3_column_int(rows, 1));
            }
        }
        sqlite3_finalize(rows);
    }
    // SQLite usually hands out a connection even when opening fails, so it is closed on both
    // paths, after its statement is finalized.
    sqlite3_close(db);
    return albums;
}

// Level 5 gives " 05 " and level 100 gives " 100 ". The spaces keep a number from matching inside
// a longer one.
std::string likesLevelName(int level)
{
    char name[32];
    std::snprintf(name, sizeof name, " %02d ", level);
    return name;
}

} // namespace Ondrel
