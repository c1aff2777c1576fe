#pragma once

// The local stand-in for the platform's game centre: one local player and the
// completion percentage of each achievement they reported, kept in a JSON
// file in the user folder:
//
//   {"achievements":{"Kestovar.ondrel.ach_first_drop":100.0},"alias":"sam"}
//
// Answers (authentication, loading, reporting, resetting) come back through
// `post`, the way the platform answers on the main thread some time after the
// request; by default they run at once. A percentage never goes down: the
// service keeps the highest one reported, like the real thing.

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace Kestovar::Host
{

struct GameCentreOptions
{
    std::filesystem::path file;
    bool available = true;      // the service exists on this "device"
    bool playerSignedIn = true; // authentication succeeds
    std::string alias = "Player";
    std::function<void(std::function<void()>)> post; // empty: answer at once
};

class GameCentre
{
public:
    using Achievements = std::map<std::string, double>;

    explicit GameCentre(GameCentreOptions options);

    bool available() const { return mOptions.available; }
    bool isAuthenticated() const { return mAuthenticated; }
    const std::string& alias() const { return mOptions.alias; }

    // ok is false when the service is missing or the player is not signed in.
    void authenticate(std::function<void(bool ok, const std::string& alias)> done);
    // Needs an authenticated player; keeps the higher of the stored and the
    // new percentage and saves the file.
    void reportAchievement(const std::string& identifier, double percent, std::function<void(bool ok)> done);
    void loadAchievements(std::function<void(bool ok, const Achievements& achievements)> done);
    void resetAchievements(std::function<void(bool ok)> done);

    // What the file holds now (for tests and diagnostics).
    Achievements storedAchievements() const;

private:
    void answer(std::function<void()> task);
    bool save(const Achievements& achievements);

    GameCentreOptions mOptions;
    bool mAuthenticated = false;
};

} // namespace Kestovar::Host
