#pragma once

// The analytics library's own JSON writer for the "data" field of event
// requests. It keeps the library's spacing: an array reads "[ a, b  ]" (the
// last element followed by a space, then " ]"), a dictionary
// "{ "k" : v  }"; an empty array "[  ]". Texts are escaped as JSON asks
// (quotes, backslashes and control characters), so a strict reader takes
// the result.

#include <nlohmann/json.hpp>

#include <string>

namespace Ondrel::Analytics
{

class KVQJSON
{
public:
    // An empty text for null (no input) or for a value that is not an array.
    static std::string JSONStringFromArray(const nlohmann::json& array);
    // An empty text for null (no input) or for a value that is not an object.
    static std::string JSONStringFromDictionary(const nlohmann::json& dictionary);
};

} // namespace Ondrel::Analytics
