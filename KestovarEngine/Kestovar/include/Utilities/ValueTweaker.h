#pragma once

#include "Utilities/Color.h"
#include "Utilities/Rect.h"
#include "Utilities/Vector2.h"

#include <map>
#include <string>

namespace Kestovar
{

// Named values that designers tune without rebuilding. Objects bind their own
// variables to a value by name; every change of the value (a file load or a
// set) is written into every bound variable at once. Owners remove their
// bindings in their destructors. Main thread only.
class ValueTweaker
{
public:
    enum ValueDataType
    {
        TYPE_STRING = 0,
        TYPE_INT = 1,
        TYPE_FLOAT = 2,
        TYPE_VECTOR2 = 3,
        TYPE_RECT = 4,
        TYPE_COLOR = 5
    };

    struct TweakableValue
    {
        ValueDataType mType = TYPE_STRING;
        // Owner -> address of its bound variable (one per owner).
        std::map<void*, void*> mMappings;
        std::string mValueString;

        // Writes the value, in its own type, into every bound variable in the
        // order of the owner pointers.
        void _fireMappings();
        void removeMappingForOwner(void* owner);

        // The text read in the value's type; another type's reader gives its
        // default (0, 0.0, (0, 0), corner (0, 0) size (1, 1), white). Fields
        // the text does not supply keep the default.
        int asInt() const;
        float asFloat() const;
        Vector2 asVector2() const;
        Rect asRect() const;
        Color asColor() const;
    };

    // Reads "name;type;value" lines from a plain file (not through the file
    // manager); the first line is a header. A file that cannot be read, or
    // that holds not even a header line, is logged, changes nothing and gives
    // false; lines without exactly three fields are skipped.
    static bool loadFromFile(const std::string& path);

    // Creates the value, or replaces the text of an existing value of the
    // same type and rewrites its bound variables. A value of another type is
    // left alone. An empty name, and a value holding a number that no
    // variable of its type can hold (an integer beyond int, NaN, an
    // infinity), are refused with a log line (naming the file and line when
    // the value comes from a file), so a bound variable never receives them.
    static void setTweakableValue(const std::string& name, const std::string& value, ValueDataType type);

    // Binds the owner's variable to an existing value of the matching type
    // and writes the current value into it. Unknown names are ignored; a
    // type mismatch prints an error and binds nothing.
    static void mapTweakableValue(const std::string& name, int* variable, void* owner);
    static void mapTweakableValue(const std::string& name, float* variable, void* owner);
    static void mapTweakableValue(const std::string& name, Vector2* variable, void* owner);

    static void removeMappingsForOwner(void* owner);

    // Type name of the file, any case: "int", "float", "vector2", "rect",
    // "color"; anything else is a string.
    static ValueDataType _StringToValueType(const std::string& typeName);

    static std::map<std::string, TweakableValue> mTweakables;

    // Why a name and value text are refused; null when they are accepted.
    static const char* _refusal(const std::string& name, const std::string& value, ValueDataType type);

private:
    static void setValue(const std::string& name, const std::string& value, ValueDataType type,
                         const std::string& where);
    static void mapVariable(const std::string& name, void* variable, void* owner, ValueDataType type,
                            const char* typeName);
};

} // namespace Kestovar
