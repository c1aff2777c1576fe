/*
 * Holds named values as text with a type and copies them into variables mapped to them. Rows of a
 * file and values set from code both pass through setValue, which checks the text, stores it and
 * then writes it to the mapped variables. The entries live in one static map shared by all
 * callers. A variable can be mapped only to an entry that already exists, so values must be loaded
 * or set before mapping.
 */
#include "Utilities/ValueTweaker.h"

#include "AtomicFile.h"

#include "IO/ContentText.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

namespace Kestovar
{

std::map<std::string, ValueTweaker::TweakableValue> ValueTweaker::mTweakables;

void ValueTweaker::TweakableValue::_fireMappings()
{
    for (auto& [owner, variable] : mMappings)
    {
        (void)owner;
        // The variables are untyped pointers, and mType alone picks the cast. This holds because
        // mapVariable refuses a different type and setValue does not change the type of an
        // existing entry.
        switch (mType)
        {
            case TYPE_STRING: *static_cast<std::string*>(variable) = mValueString; break;
            case TYPE_INT: *static_cast<int*>(variable) = asInt(); break;
            case TYPE_FLOAT: *static_cast<float*>(variable) = asFloat(); break;
            case TYPE_VECTOR2: *static_cast<Vector2*>(variable) = asVector2(); break;
            case TYPE_RECT: *static_cast<Rect*>(variable) = asRect(); break;
            case TYPE_COLOR: *static_cast<Color*>(variable) = asColor(); break;
        }
    }
}

void ValueTweaker::TweakableValue::removeMappingForOwner(void* owner)
{
    mMappings.erase(owner);
}

int ValueTweaker::TweakableValue::asInt() const
{
    int value = 0;
    // Only the exact type is parsed; an entry of another type, TYPE_STRING included, reads as 0.
    if (mType == TYPE_INT)
    {
        ContentText::scanInts(mValueString, &value, 1);
    }
    return value;
}

float ValueTweaker::TweakableValue::asFloat() const
{
    float value = 0.0f;
    if (mType == TYPE_FLOAT)
    {
        ContentText::scanFloats(mValueString, &value, 1);
    }
    return value;
}

Vector2 ValueTweaker::TweakableValue::asVector2() const
{
    float xy[2] = {0.0f, 0.0f};
    if (mType == TYPE_VECTOR2)
    {
        ContentText::scanFloats(mValueString, xy, 2);
    }
    return Vector2(xy[0], xy[1]);
}

Rect ValueTweaker::TweakableValue::asRect() const
{
    float v[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    if (mType == TYPE_RECT)
    {
        ContentText::scanFloats(mValueString, v, 4);
    }
    return Rect(v[0], v[1], v[2], v[3]);
}

Color ValueTweaker::TweakableValue::asColor() const
{
    if (mType != TYPE_COLOR)
    {
        return Color::White;
    }
    // Channels the text does not hold stay at white's 255.
    int v[4] = {255, 255, 255, 255};
    ContentText::scanInts(mValueString, v, 4);
    return Color(v[0], v[1], v[2], v[3]);
}

// Returns null if the value is acceptable, otherwise a string literal with the reason, which the
// caller must not free.
const char* ValueTweaker::_refusal(const std::string& name, const std::string& value, ValueDataType type)
{
    if (name.empty())
    {
        return "the name is empty";
    }
    // The numbers are read as the type's reader reads them; those it reads
    // must be numbers a variable can hold.
    int ints[4];
    float floats[4];
    bool saturated = false;
    switch (type)
    {
        case TYPE_STRING: return nullptr;
        case TYPE_INT:
        case TYPE_COLOR:
            // An int of 3000000000 is refused, since it exceeds 2147483647 and could only be
            // stored clamped. One number is checked for an int and up to four for a colour.
            ContentText::scanInts(value, ints, type == TYPE_INT ? 1 : 4, &saturated);
            return saturated ? "a number is beyond the range of whole numbers" : nullptr;
        case TYPE_FLOAT:
        case TYPE_VECTOR2:
        case TYPE_RECT: {
            const int count =
                ContentText::scanFloats(value, floats, type == TYPE_FLOAT ? 1 : (type == TYPE_RECT ? 4 : 2));
            // Only the first count floats were filled in; the rest are uninitialised and must not
            // be tested.
            for (int i = 0; i < count; ++i)
            {
                if (!std::isfinite(floats[i]))
                {
                    return "a number is not finite";
                }
            }
            return nullptr;
        }
    }
    return nullptr;
}

bool ValueTweaker::loadFromFile(const std::string& path)
{
    std::error_code error;
    // The overload with an error code reports failure by returning false, where the other would
    // throw.
    if (!std::filesystem::is_regular_file(path, error))
    {
        Logger::printf("Kestovar", Logger::Error, "tweakables file not found: %s\n", path.c_str());
        return false;
    }
    // Opened without waiting, and refused unless it is still a regular file.
    std::string bytes;
    if (!Host::readWholeFile(path, bytes))
    {
        Logger::printf("Kestovar", Logger::Error, "tweakables file is empty or unreadable: %s\n", path.c_str());
        return false;
    }
    std::istringstream in(bytes);
    std::string line;
    // The first line is consumed as a header, so a value placed there is not read.
    if (!std::getline(in, line)) // header
    {
        Logger::printf("Kestovar", Logger::Error, "tweakables file is empty or unreadable: %s\n", path.c_str());
        return false;
    }
    int lineNumber = 1;
    while (std::getline(in, line))
    {
        ++lineNumber;
        const std::vector<std::string> fields = StringHelper::split(line, ';');
        // split adds no piece after a final delimiter, so "name;string;" has two fields and is
        // skipped, as is a value that itself contains a semicolon.
        if (fields.size() != 3)
        {
            // Blank lines, with or without a carriage return, are passed over silently.
            if (!StringHelper::cleanLineEnding(line).empty())
            {
                Logger::printf("Kestovar", Logger::Info, "%s:%d: not a name;type;value line, skipped\n", path.c_str(),
                               lineNumber);
            }
            continue;
        }
        Logger::printf("Kestovar", Logger::Debug, "got elements! name[%s]  datatype[%s]  value[%s]\n",
                       fields[0].c_str(), fields[1].c_str(), fields[2].c_str());
        // The last argument puts the file and line in front of a refusal message. A refused row
        // does not stop the load or change its result.
        setValue(fields[0], fields[2], _StringToValueType(fields[1]), path + ":" + std::to_string(lineNumber) + ": ");
    }
    return true;
}

void ValueTweaker::setTweakableValue(const std::string& name, const std::string& value, ValueDataType type)
{
    setValue(name, value, type, std::string());
}

void ValueTweaker::setValue(const std::string& name, const std::string& value, ValueDataType type,
                            const std::string& where)
{
    // Checked before the lookup, so a refused value leaves the stored entry and its mapped
    // variables as they were.
    if (const char* problem = _refusal(name, value, type))
    {
        Logger::printf("Kestovar", Logger::Error, "%stweakable \"%s\" = \"%s\" refused: %s\n", where.c_str(),
                       name.c_str(), value.c_str(), problem);
        return;
    }
    auto it = mTweakables.find(name);
    if (it == mTweakables.end())
    {
        // The first value fixes the entry's type. Nothing is mapped to a new entry yet, so there
        // is nothing to fire.
        TweakableValue tweakable;
        tweakable.mType = type;
        tweakable.mValueString = value;
        mTweakables.emplace(name, std::move(tweakable));
        return;
    }
    // A value of another type is dropped without a message; accepting it would make _fireMappings
    // write through pointers of the wrong type.
    if (it->second.mType != type)
    {
        return;
    }
    it->second.mValueString = value;
    it->second._fireMappings();
}

void ValueTweaker::mapVariable(const std::string& name, void* variable, void* owner, ValueDataType type,
                               const char* typeName)
{
    auto it = mTweakables.find(name);
    if (it == mTweakables.end())
    {
        return;
    }
    if (it->second.mType != type)
    {
        std::printf("Error!  trying to map a %s to a tweakable (%s) with mismatched type: %d\n", typeName, name.c_str(),
                    static_cast<int>(it->second.mType));
        return;
    }
    // Mappings are keyed by owner, so a second variable from the same owner replaces the first for
    // this name. An owner can still map one variable to each of several names.
    it->second.mMappings[owner] = variable;
    // Gives the new variable the current value at once. The other variables mapped to this entry
    // are rewritten as well, which overwrites changes made to them directly.
    it->second._fireMappings();
}

void ValueTweaker::mapTweakableValue(const std::string& name, int* variable, void* owner)
{
    // This overload ties the pointer's type to its tag before the pointer becomes void*; a
    // mismatched tag would corrupt memory.
    mapVariable(name, variable, owner, TYPE_INT, "int");
}

void ValueTweaker::mapTweakableValue(const std::string& name, float* variable, void* owner)
{
    mapVariable(name, variable, owner, TYPE_FLOAT, "float");
}

void ValueTweaker::mapTweakableValue(const std::string& name, Vector2* variable, void* owner)
{
    mapVariable(name, variable, owner, TYPE_VECTOR2, "Vector2");
}

// Must be called before the owner's variables are destroyed, because a later setValue would
// otherwise write through dangling pointers.
void ValueTweaker::removeMappingsForOwner(void* owner)
{
    for (auto& entry : mTweakables)
    {
        entry.second.removeMappingForOwner(owner);
    }
}

// Letter case is ignored, and an unknown type name is taken as a string.
ValueTweaker::ValueDataType ValueTweaker::_StringToValueType(const std::string& typeName)
{
    const std::string lower = StringHelper::toLower(typeName);
    if (lower == "int")
    {
        return TYPE_INT;
    }
    if (lower == "float")
    {
        return TYPE_FLOAT;
    }
    if (lower == "vector2")
    {
        return TYPE_VECTOR2;
    }
    if (lower == "rect")
    {
        return TYPE_RECT;
    }
    if (lower == "color")
    {
        return TYPE_COLOR;
    }
    return TYPE_STRING;
}

} // namespace Kestovar
