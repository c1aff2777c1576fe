#pragma once

// The social-network client the shell's FacebookManager speaks through: a
// session with an access token, login and logout, URLs opened into the
// application, dialogs, and requests that carry their kind, parameters and
// query text. Answers and session changes come back later, on the main
// thread, through the listener.
//
// LocalSocialClient is the client of the host's local network (the only
// network there is: no live service speaks these requests any more).

#include "SocialNetwork.h"

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Ondrel
{

using SocialRequest = Kestovar::Host::SocialNetwork::Request;

class SocialClientListener
{
public:
    virtual ~SocialClientListener() = default;
    virtual void sessionLoggedIn() = 0;
    virtual void sessionNotLoggedIn(bool cancelled) = 0;
    virtual void sessionLoggedOut() = 0;
    virtual void requestLoaded(const std::string& key, const nlohmann::json& result) = 0;
    // `authorisation`: the session was refused (its token is no good).
    virtual void requestFailed(const std::string& key, const std::string& error, bool authorisation) = 0;
};

class SocialClient
{
public:
    virtual ~SocialClient() = default;

    virtual void setListener(SocialClientListener* listener) = 0;
    // A saved session: its token and expiry (seconds since 1970).
    virtual void setSession(const std::string& accessToken, long long expirationDate) = 0;
    virtual bool isSessionValid() const = 0;
    virtual std::string accessToken() const = 0;
    virtual long long expirationDate() const = 0;
    virtual void authorize(const std::vector<std::string>& permissions) = 0;
    virtual void logout() = 0;
    // A URL opened into the application with the client's callback scheme.
    virtual bool handleOpenURL(const std::string& url) = 0;
    // Sends the request; its answer comes back with `key`.
    virtual void send(const std::string& key, SocialRequest request) = 0;
    virtual void dialog(const std::string& name, const std::map<std::string, std::string>& parameters) = 0;
};

class LocalSocialClient : public SocialClient
{
public:
    // `scheme`: the callback scheme of URLs meant for the client.
    LocalSocialClient(Kestovar::Host::SocialNetwork& network, std::string scheme);
    ~LocalSocialClient() override;

    void setListener(SocialClientListener* listener) override { mListener = listener; }
    void setSession(const std::string& accessToken, long long expirationDate) override;
    bool isSessionValid() const override;
    std::string accessToken() const override { return mToken; }
    long long expirationDate() const override { return mExpiry; }
    void authorize(const std::vector<std::string>& permissions) override;
    void logout() override;
    bool handleOpenURL(const std::string& url) override;
    void send(const std::string& key, SocialRequest request) override;
    void dialog(const std::string& name, const std::map<std::string, std::string>& parameters) override;

    // Whether the URL has the client's callback scheme.
    bool handlesScheme(const std::string& url) const;
    // The dialogs opened, by name, for the shell's tests.
    const std::vector<std::string>& dialogs() const { return mDialogs; }

private:
    // Runs on the main thread later; nothing when this client is gone.
    void later(std::function<void(SocialClientListener&)> task);

    Kestovar::Host::SocialNetwork& mNetwork;
    std::string mScheme;
    SocialClientListener* mListener = nullptr;
    std::string mToken;
    long long mExpiry = 0;
    std::vector<std::string> mDialogs;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

// The albums of the game's page that the local network stands for: one per
// level pack of the shipped database that names one, one photo per level.
std::vector<std::pair<std::string, int>> shippedAlbums(const std::string& database);

// The name a level of a pack goes by in the likes store: its number in two
// digits between spaces.
std::string likesLevelName(int level);

} // namespace Ondrel
