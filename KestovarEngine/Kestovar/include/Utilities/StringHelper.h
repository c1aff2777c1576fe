#pragma once

#include <string>
#include <vector>

namespace Kestovar
{

class PropertyList;
struct Vector2;

// Text conversion, splitting and path handling. Every function returns a new
// string and leaves its arguments unchanged.
class StringHelper
{
public:
    static const int mDefaultFloatToStrPrecision = 8;

    static std::string intToStr(int value);
    static std::string uIntToStr(unsigned int value);
    static std::string longToStr(long value);
    // Fixed point with mDefaultFloatToStrPrecision decimals: 1.5 -> "1.50000000".
    static std::string floatToStr(float value);
    // floatToStr of x, one blank, floatToStr of y.
    static std::string vector2ToStr(const Vector2& value);

    // Pieces between delimiters, appended to `out` (not cleared). An empty
    // piece before a delimiter is kept; nothing follows a final delimiter.
    static std::vector<std::string>& split(const std::string& text, char delimiter, std::vector<std::string>& out);
    static std::vector<std::string> split(const std::string& text, char delimiter);

    // Drops the first carriage return when it is the last character.
    static std::string cleanLineEnding(const std::string& text);

    // From the last '.' on (dot included); the whole text without a '.'.
    static std::string getExtension(const std::string& path);
    static std::string removeExtension(const std::string& path);
    static std::string changeExtension(const std::string& path, const std::string& extension);
    static bool stringContains(const std::string& text, const std::string& part);

    // Up to and including the last '/'; empty without one.
    static std::string getPath(const std::string& path);
    // After the last '/'; unchanged without one.
    static std::string removePath(const std::string& path);
    // a/b/c -> a/b/, a/b/ -> a/, a/ -> a, / -> empty.
    static std::string removeLastPathComponent(const std::string& path);
    // Joins with exactly one '/' where base ends or part starts with one.
    static std::string appendPath(const std::string& base, const std::string& part);

    // Byte-wise tolower, up to the first zero byte.
    static std::string toLower(const std::string& text);

    // Fills each '%' placeholder with the first value (in key order) whose key
    // begins with the placeholder's first character, keeping the rest of the
    // piece: "%d points" with d=300 gives "300 points". An unmatched '%' is
    // dropped; "%%" yields nothing.
    static std::string formatString(const std::string& format, const PropertyList& values);
};

} // namespace Kestovar
