/*
 * Turns a message's property list into a named event with a text dictionary. A pair that fails the
 * UTF-8 check is dropped alone and the rest of the event is kept. The check decodes one code point
 * at a time, because overlong forms and surrogates show only in the decoded value.
 */
#include "AnalyticsEvent.h"
#include "Utilities/Logger.h"

#include <cstdio>

namespace Ondrel
{

using namespace Kestovar;

std::optional<AnalyticsEvent> analyticsEventOf(const PropertyList& properties)
{
    const Property* event = properties.getValueForKey("Event");
    if (!event)
    {
        Kestovar::Logger::printf("Desktop", Kestovar::Logger::Warn,
                                 "Analytics error, no key 'Event' in message property list!\n");
        return std::nullopt;
    }
    AnalyticsEvent made;
    made.name = event->asString();
    for (const auto& [key, value] : properties)
    {
        if (key == "Event")
        {
            made.context["device_id"] = "NULL";
            made.context["player_id"] = "NULL";
        }
        else if (validUtf8(key) && validUtf8(value.asString()))
        {
            made.context[key] = value.asString();
        }
    }
    return made;
}

bool validUtf8(const std::string& text)
{
    size_t i = 0;
    while (i < text.size())
    {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        // The smallest code point that needs this many bytes; a smaller result means an overlong
        // form.
        unsigned minimum = 0;
        unsigned code = 0;
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        if ((lead & 0xE0) == 0xC0)
        {
            extra = 1;
            code = lead & 0x1F;
            minimum = 0x80;
        }
        else if ((lead & 0xF0) == 0xE0)
        {
            extra = 2;
            code = lead & 0x0F;
            minimum = 0x800;
        }
        else if ((lead & 0xF8) == 0xF0)
        {
            extra = 3;
            code = lead & 0x07;
            minimum = 0x10000;
        }
        else
        {
            return false;
        }
        // The last continuation byte sits at i + extra and must exist: a three-byte lead at index
        // 0 of a two-byte text gives 2 >= 2 and is refused before any read.
        if (i + static_cast<size_t>(extra) >= text.size())
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // C3 A9 decodes to 0xE9 and passes. C0 80 decodes to 0, below the minimum 0x80, ED A0 80
        // to the surrogate 0xD800, and F4 90 80 80 to 0x110000, so these three are refused.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

} // namespace Ondrel
