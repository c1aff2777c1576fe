#pragma once

// Property lists (XML or binary) read into and written from JSON values, the
// form the services work with: dictionaries become objects, arrays arrays,
// strings, booleans, integers and reals themselves; data and dates are read
// as texts (data as its bytes, dates as seconds since 1970) and never written.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace Ondrel::Assets
{

// Dates in property lists count from 2001-01-01, this many seconds after 1970.
inline constexpr double kPlistEpoch = 978307200.0;

// Frees a node of the property-list library (a plist_t) held by a unique_ptr.
struct PlistDeleter
{
    void operator()(void* node) const;
};

// Nothing when the bytes are not a property list, or nest deeper than 64.
std::optional<nlohmann::json> readPropertyList(std::string_view bytes);

// Whether a binary property list holds a text with a NUL character, which
// the property-list library cannot read safely; such a list is refused.
// False for anything that is not a binary property list.
bool binaryPropertyListHasNulInText(std::string_view bytes);

// Whether the bytes are well-formed UTF-8 without a NUL: a text that a
// property list can hold and give back unchanged.
bool isPropertyListText(std::string_view text);

// An XML property list; null values are left out.
std::string writeXmlPropertyList(const nlohmann::json& value);
// A binary property list (version 1.0 format); null values are left out.
std::string writeBinaryPropertyList(const nlohmann::json& value);

} // namespace Ondrel::Assets
