/*
 * Turns a level's standing into lines on standard output, one path for the end of a run and one
 * for changes during it. The watch keeps the stars and verdict it last printed and compares each
 * new standing with them. Both paths flush after printing, so a reader on a pipe gets the line at
 * once.
 */
#include "LevelReport.h"

#include <cstdio>

namespace Kestovar::Desktop
{

void printLevelOutcome(const std::string& name, const std::optional<LevelStanding>& standing)
{
    if (!standing)
    {
        std::printf("level %s: not loaded\n", name.c_str());
        std::fflush(stdout);
        return;
    }
    const std::string found = standing->collectible.empty() ? std::string() : ", collectible " + standing->collectible;
    if (standing->won)
        std::printf("level %s: won, stars %d of %d%s\n", name.c_str(), standing->stars, standing->goals, found.c_str());
    else if (standing->lost)
        std::printf("level %s: lost (reason %d), stars %d of %d%s\n", name.c_str(), standing->failReason,
                    standing->stars, standing->goals, found.c_str());
    else
        std::printf("level %s: undecided, stars %d of %d%s\n", name.c_str(), standing->stars, standing->goals,
                    found.c_str());
    std::fflush(stdout);
}

// Frames without a standing leave the remembered state alone. That state starts at 0 stars and
// undecided, so a fresh level prints nothing until something changes.
void LevelWatch::afterFrame(uint64_t frame, const std::optional<LevelStanding>& standing)
{
    if (!standing)
        return;
    const int verdict = standing->won ? 1 : standing->lost ? 2 : 0;
    if (standing->stars == mStars && verdict == mVerdict)
        return;
    mStars = standing->stars;
    mVerdict = verdict;
    const char* text = verdict == 1 ? "won" : verdict == 2 ? "lost" : "undecided";
    std::printf("level %s at frame %llu: %s, stars %d of %d\n", mName.c_str(), static_cast<unsigned long long>(frame),
                text, standing->stars, standing->goals);
    std::fflush(stdout);
}

} // namespace Kestovar::Desktop
