#pragma once

// The words of a level's requirement text, as both games' rules objects read
// them: words separated by spaces, each "key:value" (the value may be
// missing), list values separated by commas. Which keys mean what is each
// game's own.

#include <string>
#include <vector>

namespace GameKit
{

struct RequirementWord
{
    std::string mKey;
    std::string mValue;
};

// The non-empty words of the text, each split at its first ':' into key and
// value (the value ends at a second ':').
std::vector<RequirementWord> splitRequirementWords(const std::string& text);
// A "%i" number (decimal, 0x hexadecimal, leading-0 octal); 0 when the value
// does not start with one.
int requirementInt(const std::string& value);
// A "%f" number; 0 when the value does not start with one.
float requirementFloat(const std::string& value);
// The names of a comma list; empty pieces name nothing.
std::vector<std::string> requirementNames(const std::string& value);

} // namespace GameKit
