/*
 * Splits cloud texts into key and value pairs, checks the keys, and converts and merges the two
 * flag-pair records. The templates in the header drive these functions: mergeText walks the result
 * of records, and the caller's parse and merge functions decide what enters the map. Merging only
 * raises flags, so a stale text cannot take progress away.
 */
#include "GameKit/CloudRecords.h"

#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace GameKit::CloudRecords
{

using Kestovar::StringHelper;

std::vector<std::pair<std::string, std::string>> records(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> result;
    for (const std::string& record : StringHelper::split(text, ';'))
    {
        const std::vector<std::string> parts = StringHelper::split(record, ':');
        if (parts.size() == 2)
        {
            result.emplace_back(parts[0], parts[1]);
        }
    }
    return result;
}

bool isTextKey(const std::string& key)
{
    if (key.empty() || key.size() > MAX_KEY_LENGTH)
    {
        return false;
    }
    return std::none_of(key.begin(), key.end(), [](char c) {
        // The cast matters where char is signed: UTF-8 bytes from 0x80 up would otherwise be
        // negative and count as control characters.
        return c == '\'' || c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
}

bool numberKey(const std::string& key, unsigned int& id)
{
    // strtoull itself accepts a sign, and would wrap "-1" to a huge value.
    if (key.empty() || key.size() > MAX_KEY_LENGTH || key[0] == '-' || key[0] == '+' || key[0] == ' ')
    {
        return false;
    }
    // strtoull leaves errno alone on success, so an old error would refuse a good key.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(key.c_str(), &end, 0);
    // The end check refuses trailing text such as "12ab"; the range check keeps the cast below
    // from truncating.
    if (errno != 0 || end != key.c_str() + key.size() || value > UINT_MAX)
    {
        return false;
    }
    id = static_cast<unsigned int>(value);
    return true;
}

long long number(const std::string& text)
{
    return std::strtoll(text.c_str(), nullptr, 0);
}

void refuse(const char* cloudKey, const std::string& keyText, const std::string& value, const char* why)
{
    Kestovar::Logger::printf("CloudRecords", Kestovar::Logger::Error, "cloud record %s:%s under %s refused: %s\n",
                             keyText.c_str(), value.c_str(), cloudKey, why);
}

bool mergeRecord(PackRecord& into, const PackRecord& other)
{
    const bool unlocked = raise(into.unlocked, other.unlocked);
    // raise stands left of || so that it runs even when unlocked already rose; the other order
    // would skip the played flag.
    return raise(into.played, other.played) || unlocked;
}

bool mergeRecord(FoundRecord& into, const FoundRecord& other)
{
    const bool unlocked = raise(into.unlocked, other.unlocked);
    return raise(into.viewed, other.viewed) || unlocked;
}

std::string packText(const PackRecord& record)
{
    return flag(record.unlocked, 'U', 'u') + flag(record.played, 'P', 'p');
}

std::string foundText(const FoundRecord& record)
{
    return flag(record.unlocked, 'U', 'u') + flag(record.viewed, 'V', 'v');
}

PackRecord readPack(const std::string& value)
{
    PackRecord record;
    // Any other letter, or an empty value, reads as 0.
    record.unlocked = startsWith(value, 'U') ? 1 : 0;
    record.played = secondIs(value, 'P') ? 1 : 0;
    return record;
}

FoundRecord readFound(const std::string& value)
{
    FoundRecord record;
    record.unlocked = startsWith(value, 'U') ? 1 : 0;
    record.viewed = secondIs(value, 'V') ? 1 : 0;
    return record;
}

} // namespace GameKit::CloudRecords
