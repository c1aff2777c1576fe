// Feeds arbitrary bytes to the cloud store's file reader and to the reader
// and merge of the progress records kept in it. Besides finding crashes, it
// checks that a merge of two texts is the same in either order and that
// merging a text with itself changes nothing, so two devices always agree.
//
// The first byte picks the record kind; the rest, split at its first
// newline, gives the two texts. All the bytes also serve as the store's
// file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "CloudKeyValueStore.h"
#include "CloudMergeChecks.h"
#include "HostLog.h"
#include "Progress/PlayerDataSerializer.h"
#include "Utilities/Logger.h"

using Ondrel::PlayerDataSerializer;

namespace
{

const char* const kKinds[] = {
    PlayerDataSerializer::CLOUD_LEVEL_PACK_INFO,       PlayerDataSerializer::CLOUD_LEVEL_INFO,
    PlayerDataSerializer::CLOUD_ACHIEVEMENT_INFO,      PlayerDataSerializer::CLOUD_COLLECTIBLE_INFO,
    PlayerDataSerializer::CLOUD_VEXLEY_CHALLENGE_INFO, PlayerDataSerializer::CLOUD_VEXLEY_FOOD_INFO};

const std::filesystem::path& storeFolder()
{
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-cloud-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
        {
            std::abort();
        }
        return std::filesystem::path(pattern);
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Kestovar::Logger::mMinimalSeverityToLog = Kestovar::Logger::Fatal + 1;
    Kestovar::Host::setLogSink([](Kestovar::Host::LogLevel, const std::string&) {});

    const FuzzCloud::Input input = FuzzCloud::split(data, size, 6);
    FuzzCloud::checkMerge(PlayerDataSerializer::mergeCloudTexts, kKinds[input.kind], input.first, input.second);

    // The bytes as the store's file: read, every value merged.
    const std::filesystem::path file = storeFolder() / Kestovar::Host::CloudKeyValueStore::FILE_NAME;
    if (FILE* out = std::fopen(file.c_str(), "wb"))
    {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    Kestovar::Host::CloudKeyValueStore store(storeFolder());
    for (const char* key : kKinds)
    {
        std::string value;
        if (store.getString(key, value))
        {
            const std::string text = PlayerDataSerializer::mergeCloudTexts(key, value, std::string());
            FuzzCloud::expectSame(text, PlayerDataSerializer::mergeCloudTexts(key, text, value), "stored value");
        }
    }
    store.poll();
    return 0;
}
