/*
 * Looks up keys in a property list and turns their values into numbers, vectors, strings, angles
 * and flags. The numeric reads check the type tag, then let ContentText parse the text and test
 * its range, and hand a refusal to `refuse`, which counts and logs it. The angle and flag reads go
 * through those reads, so they share the same checks. A missing key and a refused value both
 * return false; only the refusal count tells them apart. The reader holds a reference to the list,
 * which must outlive it.
 */
#include "GameKit/PropertyReader.h"

#include "Utilities/Logger.h"

namespace GameKit
{

using Kestovar::Property;
namespace ContentText = Kestovar::ContentText;

namespace
{

// Pi / 180, so 180 degrees become about 3.14159.
constexpr float DEGREES_TO_RADIANS = 0.017453292f;

// Whether the property's text is read: text values, and values stored with
// the read's own type tag.
bool readsText(const Property& property, int type)
{
    return property.getType() == Property::TYPE_STRING || property.getType() == type;
}

} // namespace

void PropertyReader::refuse(const std::string& key, const std::string& reason, const std::string& text)
{
    ++mRefusals;
    Kestovar::Logger::printf("ZQJ", Kestovar::Logger::Error, "%s: property \"%s\" %s: \"%s\"\n", mWhere.c_str(),
                             key.c_str(), reason.c_str(), text.c_str());
}

bool PropertyReader::read(const std::string& key, float& out, const Kestovar::FloatRange& range)
{
    const Property* property = mList.getValueForKey(key);
    if (property == nullptr)
    {
        return false;
    }
    // This way out skips the range test and counts no refusal, so 0 can be returned even where
    // `range` excludes it.
    if (!readsText(*property, Property::TYPE_FLOAT))
    {
        out = 0.0f;
        return true;
    }
    // `out` goes straight to the parser, so leaving it alone on a refusal depends on toFloat.
    const ContentText::Refusal refusal = ContentText::toFloat(property->asString(), out, range);
    if (!refusal.empty())
    {
        refuse(key, refusal, property->asString());
        return false;
    }
    return true;
}

bool PropertyReader::read(const std::string& key, int& out, const Kestovar::IntRange& range)
{
    const Property* property = mList.getValueForKey(key);
    if (property == nullptr)
    {
        return false;
    }
    // The tag decides, not the number: a 2.0 stored as a float gives 0 here, not 2.
    if (!readsText(*property, Property::TYPE_INT))
    {
        out = 0;
        return true;
    }
    const ContentText::Refusal refusal = ContentText::toInt(property->asString(), out, range);
    if (!refusal.empty())
    {
        refuse(key, refusal, property->asString());
        return false;
    }
    return true;
}

bool PropertyReader::read(const std::string& key, Kestovar::Vector2& out, const Kestovar::FloatRange& range)
{
    const Property* property = mList.getValueForKey(key);
    if (property == nullptr)
    {
        return false;
    }
    if (!readsText(*property, Property::TYPE_VECTOR2))
    {
        out = Kestovar::Vector2::Zero;
        return true;
    }
    // Parsed into a local array first, so `out` never receives just one coordinate of a refused
    // pair.
    float values[2] = {0.0f, 0.0f};
    int count = 0;
    const ContentText::Refusal refusal = ContentText::toFloats(property->asString(), values, 2, 2, count, range);
    if (!refusal.empty())
    {
        refuse(key, refusal, property->asString());
        return false;
    }
    out = Kestovar::Vector2(values[0], values[1]);
    return true;
}

// Takes any type's text with no check, so it cannot refuse and can be const.
bool PropertyReader::read(const std::string& key, std::string& out) const
{
    const Property* property = mList.getValueForKey(key);
    if (property == nullptr)
    {
        return false;
    }
    out = property->asString();
    return true;
}

bool PropertyReader::readDegrees(const std::string& key, float& out, const Kestovar::FloatRange& range)
{
    float degrees = 0.0f;
    // `range` is tested in degrees, before the conversion, so callers must give its limits in
    // degrees.
    if (!read(key, degrees, range))
    {
        return false;
    }
    out = degrees * DEGREES_TO_RADIANS;
    return true;
}

bool PropertyReader::readFlag(const std::string& key, bool& out)
{
    int value = 0;
    // The int local selects the integer read, with no range limit; -1 and 2 both count as true.
    if (!read(key, value))
    {
        return false;
    }
    out = value != 0;
    return true;
}

bool PropertyReader::readFlagOne(const std::string& key, bool& out)
{
    int value = 0;
    if (!read(key, value))
    {
        return false;
    }
    // A 2 sets `out` to false yet the method returns true: the result tells that a value was read,
    // not what it was.
    out = value == 1;
    return true;
}

} // namespace GameKit
