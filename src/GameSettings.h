#pragma once

#include "GameConstants.h"

#include <string>

namespace Ondrel
{

// The process-wide play state: which storyline, pack and level are in play,
// and the presentation flags that go with them. Static members only.
class GameSettings
{
public:
    GameSettings() = delete;

    static OndrelConstants::StorylineType currentStoryline;
    static std::string currentLevelPackName;
    static int currentLevelPackIndex;
    static std::string currentLevelName;
    static int currentLevelIndex;
    static bool currentLevelIsBonus;
    static bool currentLevelIsSecret;
    static bool greyscaleMode;
    // 0 on low-memory devices (reduced frame rate), else 1.
    static int TargetFramerate;
};

} // namespace Ondrel
