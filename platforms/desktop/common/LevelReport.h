#pragma once

// What a `--level` run of either program prints of its level, in the same
// words, for whoever plays, checks or records a level from the command line.
// Each program reads its own game's rules into a LevelStanding.

#include <cstdint>
#include <optional>
#include <string>

namespace Kestovar::Desktop
{

struct LevelStanding
{
    bool won = false;
    bool lost = false;
    int failReason = 0;
    int stars = 0;           // goal items filled
    int goals = 0;           // goal items the level has
    std::string collectible; // the collectible the play found; empty: none
};

// How the level stands when the run ends (nothing: it is not loaded):
//   level NAME: won, stars S of T
//   level NAME: lost (reason R), stars S of T
//   level NAME: undecided, stars S of T
// with ", collectible ID" after it when the play found one. A lost level
// restarts by itself a little later, so a run that ends after that reads as
// undecided.
void printLevelOutcome(const std::string& name, const std::optional<LevelStanding>& standing);

// A line each time the verdict or the stars of the run change:
//   level NAME at frame F: won, stars S of T
// A win in a run's last frames, or a goal item filled just before the win,
// is a solution that a change of rounding in the fluid step can tip.
class LevelWatch
{
public:
    explicit LevelWatch(std::string name) : mName(std::move(name)) {}

    void afterFrame(uint64_t frame, const std::optional<LevelStanding>& standing);
    const std::string& name() const { return mName; }

private:
    std::string mName;
    int mStars = 0;
    int mVerdict = 0;
};

} // namespace Kestovar::Desktop
