#pragma once

// The text records both games mirror progress through in the cloud
// key-value store: "key:value;" records in map order, nothing between them.
// Each game keeps its own record kinds and maps; this is the machinery they
// share: splitting a text, checking keys from outside, merging a record into
// a map field by field, and writing a map back out.
//
// Texts from the cloud are outside input: keys are checked before they can
// name a row, and every value reaches SQL bound.

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace GameKit::CloudRecords
{

// The longest key a record may carry.
constexpr size_t MAX_KEY_LENGTH = 256;

// The key:value records of a text; a record that does not split into exactly
// two parts at ":" is skipped.
std::vector<std::pair<std::string, std::string>> records(const std::string& text);

// A pack name, level key, achievement id or collectible name: not empty, at
// most MAX_KEY_LENGTH bytes, no quote and no control character.
bool isTextKey(const std::string& key);

// A whole number key in decimal, or hexadecimal after "0x", or octal after
// "0"; false for anything else.
bool numberKey(const std::string& key, unsigned int& id);

// The leading integer of a value (decimal, "0x" hexadecimal or "0" octal),
// 0 when there is none; saturates far out of range.
long long number(const std::string& text);

// One error line for a record that is left out.
void refuse(const char* cloudKey, const std::string& keyText, const std::string& value, const char* why);

// The first character of a flag pair: `set` when raised, `clear` otherwise.
inline std::string flag(uint8_t raised, char set, char clear)
{
    return std::string(1, raised ? set : clear);
}

inline bool startsWith(const std::string& text, char c)
{
    return !text.empty() && text[0] == c;
}

inline bool secondIs(const std::string& text, char c)
{
    return text.size() > 1 && text[1] == c;
}

// Raises a flag that is 0 in `into` and set in `other`; true when it did.
inline bool raise(uint8_t& into, uint8_t other)
{
    if (into == 0 && other != 0)
    {
        into = 1;
        return true;
    }
    return false;
}

// Keeps the larger of two numbers; true when `into` grew.
template <typename Number>
bool raiseTo(Number& into, Number other)
{
    if (other > into)
    {
        into = other;
        return true;
    }
    return false;
}

// The two record kinds both games keep alike: a level pack (unlocked,
// played) and a found item (unlocked, viewed), written as a pair of flag
// letters ("Up", "uV").
struct PackRecord
{
    uint8_t unlocked = 0;
    uint8_t played = 0;
};

struct FoundRecord
{
    uint8_t unlocked = 0;
    uint8_t viewed = 0;
};

// Raises the flags the other record has; true when one rose.
bool mergeRecord(PackRecord& into, const PackRecord& other);
bool mergeRecord(FoundRecord& into, const FoundRecord& other);

// "Up" and the like, and back: the first letter upper case when unlocked,
// the second when played (viewed).
std::string packText(const PackRecord& record);
std::string foundText(const FoundRecord& record);
PackRecord readPack(const std::string& value);
FoundRecord readFound(const std::string& value);

// Inserts the record under a new key, or merges it into the stored one with
// `merge(stored, incoming)`; true when the map changed.
template <typename Key, typename Record, typename Merge>
bool mergeInto(std::map<Key, Record>& map, const Key& key, const Record& record, Merge merge)
{
    auto found = map.find(key);
    if (found == map.end())
    {
        map.emplace(key, record);
        return true;
    }
    return merge(found->second, record);
}

// What a merge writes back to the database: each merged record as the map
// now holds it (a row that fell behind the map catches up), or only the
// records that changed the map, as they came (a record of zeros cannot
// bring back progress the database no longer holds).
enum class WriteBack
{
    EVERY_MERGED_RECORD,
    CHANGES_AS_RECEIVED,
};

// Merges each record of a text that `parse(keyText, value, key, record)`
// accepts and whose key `known(key)` finds in the player database into the
// map, and hands records to `writeBack(key, record)` as `policy` says. A name
// the database does not know is left out of the map, so it is never written
// back to the cloud either. True when the map changed.
template <typename Key, typename Record, typename Parse, typename Known, typename Merge, typename Write>
bool mergeText(const std::string& text, std::map<Key, Record>& map, Parse parse, Known known, Merge merge,
               WriteBack policy, Write writeBack)
{
    bool changed = false;
    for (const auto& [keyText, value] : records(text))
    {
        Key key;
        Record record;
        if (!parse(keyText, value, key, record) || !known(key))
        {
            continue;
        }
        const bool changedHere = mergeInto(map, key, record, merge);
        changed |= changedHere;
        if (policy == WriteBack::EVERY_MERGED_RECORD)
        {
            writeBack(key, map[key]);
        }
        else if (changedHere)
        {
            writeBack(key, record);
        }
    }
    return changed;
}

// The map as a text: each record as key, ":", `format(record)` and ";".
template <typename Key, typename Record, typename Format>
std::string serialize(const std::map<Key, Record>& map, Format format)
{
    std::string text;
    for (const auto& [key, record] : map)
    {
        if constexpr (std::is_same_v<Key, std::string>)
        {
            text += key;
        }
        else
        {
            text += std::to_string(key);
        }
        text += ":" + format(record) + ";";
    }
    return text;
}

} // namespace GameKit::CloudRecords
