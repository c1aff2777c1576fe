#include "Utilities/ValueTweaker.h"

#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace Kestovar
{

std::map<std::string, ValueTweaker::TweakableValue> ValueTweaker::mTweakables;

void ValueTweaker::TweakableValue::_fireMappings()
{
    for (auto& [owner, variable] : mMappings)
    {
        (void)owner;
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
    if (mType == TYPE_INT)
    {
        std::sscanf(mValueString.c_str(), "%d", &value);
    }
    return value;
}

float ValueTweaker::TweakableValue::asFloat() const
{
    float value = 0.0f;
    if (mType == TYPE_FLOAT)
    {
        std::sscanf(mValueString.c_str(), "%f", &value);
    }
    return value;
}

Vector2 ValueTweaker::TweakableValue::asVector2() const
{
    Vector2 value;
    if (mType == TYPE_VECTOR2)
    {
        std::sscanf(mValueString.c_str(), "%f %f", &value.x, &value.y);
    }
    return value;
}

Rect ValueTweaker::TweakableValue::asRect() const
{
    Rect value(0.0f, 0.0f, 1.0f, 1.0f);
    if (mType == TYPE_RECT)
    {
        std::sscanf(mValueString.c_str(), "%f %f %f %f", &value.position.x, &value.position.y, &value.size.x,
                    &value.size.y);
    }
    return value;
}

Color ValueTweaker::TweakableValue::asColor() const
{
    if (mType != TYPE_COLOR)
    {
        return Color::White;
    }
    // Channels the text does not hold stay at white's 255.
    int r = 255;
    int g = 255;
    int b = 255;
    int a = 255;
    std::sscanf(mValueString.c_str(), "%d %d %d %d", &r, &g, &b, &a);
    return Color(r, g, b, a);
}

bool ValueTweaker::loadFromFile(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
    {
        Logger::printf("Kestovar", Logger::Error, "tweakables file not found: %s\n", path.c_str());
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line)) // header
    {
        Logger::printf("Kestovar", Logger::Error, "tweakables file is empty or unreadable: %s\n", path.c_str());
        return false;
    }
    int lineNumber = 1;
    while (std::getline(in, line))
    {
        ++lineNumber;
        const std::vector<std::string> fields = StringHelper::split(line, ';');
        if (fields.size() != 3)
        {
            if (!StringHelper::cleanLineEnding(line).empty())
            {
                Logger::printf("Kestovar", Logger::Info, "%s:%d: not a name;type;value line, skipped\n", path.c_str(),
                               lineNumber);
            }
            continue;
        }
        std::printf("got elements! name[%s]  datatype[%s]  value[%s]\n", fields[0].c_str(), fields[1].c_str(),
                    fields[2].c_str());
        setTweakableValue(fields[0], fields[2], _StringToValueType(fields[1]));
    }
    return true;
}

void ValueTweaker::setTweakableValue(const std::string& name, const std::string& value, ValueDataType type)
{
    auto it = mTweakables.find(name);
    if (it == mTweakables.end())
    {
        TweakableValue tweakable;
        tweakable.mType = type;
        tweakable.mValueString = value;
        mTweakables.emplace(name, std::move(tweakable));
        return;
    }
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
    it->second.mMappings[owner] = variable;
    it->second._fireMappings();
}

void ValueTweaker::mapTweakableValue(const std::string& name, int* variable, void* owner)
{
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

void ValueTweaker::removeMappingsForOwner(void* owner)
{
    for (auto& entry : mTweakables)
    {
        entry.second.removeMappingForOwner(owner);
    }
}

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
