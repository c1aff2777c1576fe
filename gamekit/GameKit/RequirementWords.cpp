/*
 * Cuts a text into key and value strings and converts such values to numbers or name lists; input
 * that does not parse gives empty strings or zeros instead of an error.
 */
#include "GameKit/RequirementWords.h"

#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cstdio>

namespace GameKit
{

std::vector<RequirementWord> splitRequirementWords(const std::string& text)
{
    std::vector<RequirementWord> out;
    for (const std::string& word : Kestovar::StringHelper::split(text, ' '))
    {
        if (word.empty())
        {
            continue;
        }
        const std::vector<std::string> pieces = Kestovar::StringHelper::split(word, ':');
        RequirementWord entry;
        // "a:b:c" gives key "a" and value "b", the rest being dropped; "a" alone gets an empty
        // value.
        entry.mKey = pieces.empty() ? std::string() : pieces[0];
        entry.mValue = pieces.size() > 1 ? pieces[1] : std::string();
        out.push_back(entry);
    }
    return out;
}

int requirementInt(const std::string& value)
{
    int number = 0;
    // Only the start has to be a number: "12x" gives 12, "0x10" gives 16 and "010" gives 8.
    return std::sscanf(value.c_str(), "%i", &number) == 1 ? number : 0;
}

float requirementFloat(const std::string& value)
{
    float number = 0.0f;
    return std::sscanf(value.c_str(), "%f", &number) == 1 ? number : 0.0f;
}

std::vector<std::string> requirementNames(const std::string& value)
{
    std::vector<std::string> names = Kestovar::StringHelper::split(value, ',');
    names.erase(std::remove(names.begin(), names.end(), std::string()), names.end());
    return names;
}

} // namespace GameKit
