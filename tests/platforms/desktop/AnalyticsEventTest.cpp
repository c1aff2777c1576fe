// The analytics event both shells read from a game's message: the UTF-8
// check that decides which pairs reach the analytics client.

#include "AnalyticsEvent.h"

#include <gtest/gtest.h>

#include <string>

namespace Ondrel::Testing
{
namespace
{

using Kestovar::Property;
using Kestovar::PropertyList;

TEST(AnalyticsEventTest, OnlyWellFormedUtf8Passes)
{
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"level_end", true},
        {"caf\xC3\xA9", true},           // two bytes
        {"\xE2\x82\xAC", true},          // three bytes
        {"\xF0\x9F\x92\xA7", true},      // four bytes
        {"\xF4\x8F\xBF\xBF", true},      // U+10FFFF, the last code point
        {"\xC0\x80", false},             // an overlong NUL
        {"\xE0\x80\xAF", false},         // an overlong slash
        {"\xED\xA0\x80", false},         // a surrogate
        {"\xF4\x90\x80\x80", false},     // past U+10FFFF
        {"\xC3", false},                 // cut short at the end
        {"\xE2\x82", false},             // cut short at the end
        {"\xC3\x28", false},             // a continuation byte missing
        {"\x80", false},                 // a lone continuation byte
        {"\xF8\x88\x80\x80\x80", false}, // a five-byte form
        {std::string("a\0b", 3), true},  // NUL is a code point like any other
    };
    for (const auto& [text, valid] : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(text));
        EXPECT_EQ(validUtf8(text), valid);
    }
}

TEST(AnalyticsEventTest, TheContextKeepsTheWellFormedPairsAndNamesNoDevice)
{
    PropertyList properties;
    properties.setValueForKey("Event", Property("level_end"));
    properties.setValueForKey("Level", Property(3));
    properties.setValueForKey("caf\xC3\xA9", Property("\xFF"));
    const std::optional<AnalyticsEvent> event = analyticsEventOf(properties);
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->name, "level_end");
    EXPECT_EQ(event->context, (TextDictionary{{"Level", "3"}, {"device_id", "NULL"}, {"player_id", "NULL"}}));

    properties = PropertyList();
    properties.setValueForKey("Level", Property(3));
    EXPECT_FALSE(analyticsEventOf(properties).has_value()) << "a message without \"Event\" has no event";
}

} // namespace
} // namespace Ondrel::Testing
