/*
 * Writes a JSON value as text by recursion. The public functions check the outermost type, then
 * the array and dictionary writers append to one string and pass each element to appendValue,
 * which calls them again for nested containers.
 */
#include "KVQJSON.h"

#include <algorithm>

namespace Ondrel::Analytics
{

namespace
{

// Declared ahead because the container writers and this function call each other.
void appendValue(std::string& out, const nlohmann::json& value);

// A text as JSON: quoted and escaped. Plain printable ASCII, which needs no
// escape, is quoted here; anything else as the JSON library writes it.
void appendText(std::string& out, const std::string& text)
{
    // Bytes of multi-byte characters fail the range whether char is signed or not. An empty text
    // passes and becomes two quotes.
    const bool plain =
        std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7e && c != '"' && c != '\\'; });
    if (!plain)
    {
        // Invalid UTF-8 is replaced instead of making the library throw; valid non-ASCII
        // characters are written unescaped.
        out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return;
    }
    out += '"';
    out += text;
    out += '"';
}

void appendArray(std::string& out, const nlohmann::json& array)
{
    out += "[ ";
    size_t index = 0;
    for (const auto& item : array)
    {
        appendValue(out, item);
        // The index is raised before the test, so the last element gets the space: 1 and 2 give "[
        // ", "1", ", ", "2", " " and " ]".
        out += ++index < array.size() ? ", " : " ";
    }
    out += " ]";
}

void appendDictionary(std::string& out, const nlohmann::json& dictionary)
{
    out += "{ ";
    const size_t count = dictionary.size();
    size_t index = 0;
    for (const auto& [key, item] : dictionary.items())
    {
        ++index;
        appendText(out, key);
        out += " : ";
        appendValue(out, item);
        // A single entry, such as a under true, comes out as { "a" : 1  }.
        out += count < 2 || index == count ? " " : ", ";
    }
    out += " }";
}

void appendValue(std::string& out, const nlohmann::json& value)
{
    switch (value.type())
    {
        case nlohmann::json::value_t::object: appendDictionary(out, value); break;
        case nlohmann::json::value_t::array: appendArray(out, value); break;
        // Booleans become numbers here, so a reader cannot tell true from 1.
        case nlohmann::json::value_t::boolean: out += value.get<bool>() ? "1" : "0"; break;
        case nlohmann::json::value_t::null: out += "null"; break;
        case nlohmann::json::value_t::binary: out += "\"<binary>\""; break;
        case nlohmann::json::value_t::string: appendText(out, value.get_ref<const std::string&>()); break;
        default:
            // Texts quoted and escaped, numbers as their decimal text.
            out += value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            break;
    }
}

} // namespace

std::string KVQJSON::JSONStringFromArray(const nlohmann::json& array)
{
    // An empty result can only mean the wrong type, as even an array without elements yields its
    // brackets and spaces.
    if (!array.is_array())
        return {};
    std::string out;
    appendArray(out, array);
    return out;
}

std::string KVQJSON::JSONStringFromDictionary(const nlohmann::json& dictionary)
{
    if (!dictionary.is_object())
        return {};
    std::string out;
    appendDictionary(out, dictionary);
    return out;
}

} // namespace Ondrel::Analytics
