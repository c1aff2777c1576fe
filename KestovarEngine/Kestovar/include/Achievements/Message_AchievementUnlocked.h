#pragma once

#include <string>

#include "Messages/Message.h"

namespace Kestovar
{

// Sent (category 16, id 0) whenever an achievement's percentage changes, and
// for every started achievement when the platform service is resynchronised.
class Message_AchievementUnlocked : public Message
{
public:
    static const int kMessageCategory = 16;
    static const int kMessageId = 0;

    static const char* const kPropAchievementIdentifier;   // string
    static const char* const kPropAchievementGameCenterID; // string
    static const char* const kPropAchievementPercent;      // float

    Message_AchievementUnlocked(const std::string& identifier, const std::string& gameCenterID, float percent);
    ~Message_AchievementUnlocked() override;
};

} // namespace Kestovar
