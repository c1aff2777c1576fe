/*
 * Keeps one player's achievement percentages in a JSON file and answers requests through
 * callbacks. Each request wraps its work in a task that answer() posts or runs at once, so a
 * callback can come before the request returns. Authentication sets the flag that the later
 * requests test when their tasks run, not when they are made. No percentages are held in memory:
 * reporting and loading read the file again.
 */
#include "GameCentre.h"

#include "AtomicFile.h"
#include "HostLog.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace Kestovar::Host
{

GameCentre::GameCentre(GameCentreOptions options) : mOptions(std::move(options)) {}

void GameCentre::answer(std::function<void()> task)
{
    if (mOptions.post)
        mOptions.post(std::move(task));
    else
        task();
}

GameCentre::Achievements GameCentre::storedAchievements() const
{
    Achievements achievements;
    std::string bytes, error;
    std::error_code ec;
    if (!std::filesystem::exists(mOptions.file, ec))
        return achievements;
    if (!readWholeFile(mOptions.file, bytes, &error))
    {
        hostLog(LogLevel::Error, "game centre: " + error + "; starting afresh");
        return achievements;
    }
    // With exceptions off, broken JSON comes back as a discarded value instead of throwing.
    nlohmann::json document = nlohmann::json::parse(bytes, nullptr, false);
    if (document.is_discarded() || !document.is_object())
    {
        hostLog(LogLevel::Error, "game centre: '" + mOptions.file.string() + "' is not a JSON object; starting afresh");
        return achievements;
    }
    auto found = document.find("achievements");
    if (found == document.end() || !found->is_object())
        return achievements;
    for (auto it = found->begin(); it != found->end(); ++it)
    {
        if (it.value().is_number() && std::isfinite(it.value().get<double>()))
            achievements[it.key()] = it.value().get<double>();
    }
    return achievements;
}

bool GameCentre::save(const Achievements& achievements)
{
    nlohmann::json document;
    document["alias"] = mOptions.alias;
    // Set before the loop so that a reset, which saves an empty map, still writes {} here.
    document["achievements"] = nlohmann::json::object();
    for (const auto& [identifier, percent] : achievements)
        document["achievements"][identifier] = percent;
    std::string error;
    // The replace handler writes U+FFFD for invalid UTF-8 in the alias or an identifier, where the
    // default one would throw.
    if (!writeFileAtomically(mOptions.file, document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace),
                             error))
    {
        hostLog(LogLevel::Error, "game centre: " + error);
        return false;
    }
    return true;
}

void GameCentre::authenticate(std::function<void(bool, const std::string&)> done)
{
    const bool ok = mOptions.available && mOptions.playerSignedIn;
    // The task captures `this`, so the object must outlive the tasks it has posted.
    answer([this, ok, done = std::move(done)] {
        mAuthenticated = ok;
        if (done)
            done(ok, ok ? mOptions.alias : std::string());
    });
}

void GameCentre::reportAchievement(const std::string& identifier, double percent, std::function<void(bool)> done)
{
    answer([this, identifier, percent, done = std::move(done)] {
        bool ok = mOptions.available && mAuthenticated && std::isfinite(percent);
        if (ok)
        {
            Achievements achievements = storedAchievements();
            double& stored = achievements[identifier];
            // A new identifier starts at 0. With 40 stored, a report of 25 leaves 40 and one of
            // 130 stores 100.
            stored = std::max(stored, std::clamp(percent, 0.0, 100.0));
            ok = save(achievements);
        }
        if (done)
            done(ok);
    });
}

void GameCentre::loadAchievements(std::function<void(bool, const Achievements&)> done)
{
    answer([this, done = std::move(done)] {
        const bool ok = mOptions.available && mAuthenticated;
        // The map is a temporary that lasts only for this call; a callback that needs it later
        // must copy it.
        if (done)
            done(ok, ok ? storedAchievements() : Achievements());
    });
}

void GameCentre::resetAchievements(std::function<void(bool)> done)
{
    answer([this, done = std::move(done)] {
        const bool ok = mOptions.available && mAuthenticated && save(Achievements());
        if (done)
            done(ok);
    });
}

} // namespace Kestovar::Host
