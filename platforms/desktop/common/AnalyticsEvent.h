#pragma once

// An analytics event as the games' messages carry it: the property "Event"
// names it, and every other pair is its context. Both shells hand it to the
// analytics client alike.

#include "OnlineClients.h"

#include "Utilities/PropertyList.h"

#include <optional>
#include <string>

namespace Ondrel
{

struct AnalyticsEvent
{
    std::string name;
    TextDictionary context;
};

// The message's event: its context keeps the pairs whose key and text value
// are well-formed UTF-8, and "device_id" and "player_id" are "NULL". Nothing
// (with a line on standard output) when the message names no event.
std::optional<AnalyticsEvent> analyticsEventOf(const Kestovar::PropertyList& properties);

// Whether the text is well-formed UTF-8 (no overlong forms, surrogates or
// code points past U+10FFFF).
bool validUtf8(const std::string& text);

} // namespace Ondrel
