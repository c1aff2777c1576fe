// Feeds arbitrary bytes to the sibling game's cloud record reader and merge,
// with the checks of CloudMergeChecks.h.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CloudMergeChecks.h"
#include "HostLog.h"
#include "Progress/PlayerDataSerializer.h"
#include "Utilities/Logger.h"

using Zorrit::PlayerDataSerializer;

namespace
{

// The input's kind is an index into this table, so its length must agree with the 4 given to
// split() below.
const char* const kKinds[] = {PlayerDataSerializer::CLOUD_LEVEL_PACK_INFO, PlayerDataSerializer::CLOUD_LEVEL_INFO,
                              PlayerDataSerializer::CLOUD_ACHIEVEMENT_INFO,
                              PlayerDataSerializer::CLOUD_COLLECTIBLE_INFO};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Fatal + 1;
    // The empty sink swallows host log lines, which have their own output apart from the logger's
    // severity limit.
    Kestovar::Host::setLogSink([](Kestovar::Host::LogLevel, const std::string&) {});

    // One input yields a kind and two texts, which are then merged as records of that kind.
    const FuzzCloud::Input input = FuzzCloud::split(data, size, 4);
    FuzzCloud::checkMerge(PlayerDataSerializer::mergeCloudTexts, kKinds[input.kind], input.first, input.second);
    return 0;
}
