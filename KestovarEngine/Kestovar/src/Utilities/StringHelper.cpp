/*
 * Formats numbers as text, splits text and takes paths apart. The path methods are pure text work
 * on the last '/' or '.', and the file system is not consulted. split is the base of formatString,
 * which fills placeholders from a property list.
 */
#include "Utilities/StringHelper.h"

#include "Utilities/PropertyList.h"
#include "Utilities/Vector2.h"

#include <cctype>
#include <cstdio>

namespace Kestovar
{

namespace
{

// Runs snprintf twice: the first pass only measures, the second writes into a string of exactly
// that size, so no length limit applies.
template <class V>
std::string formatNumber(const char* format, V value)
{
    int length = std::snprintf(nullptr, 0, format, value);
    if (length <= 0)
    {
        return std::string();
    }
    // The extra character holds the terminating null that snprintf writes; the resize below drops
    // it again.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, value);
    text.resize(static_cast<size_t>(length));
    return text;
}

} // namespace

std::string StringHelper::intToStr(int value)
{
    return formatNumber("%i", value);
}

std::string StringHelper::uIntToStr(unsigned int value)
{
    return formatNumber("%u", value);
}

std::string StringHelper::longToStr(long value)
{
    return formatNumber("%li", value);
}

std::string StringHelper::floatToStr(float value)
{
    char format[16];
    // "%%" becomes a single '%', so a precision of 2 builds the format "%.2f".
    std::snprintf(format, sizeof(format), "%%.%if", mDefaultFloatToStrPrecision);
    return formatNumber(format, static_cast<double>(value));
}

std::string StringHelper::vector2ToStr(const Vector2& value)
{
    return floatToStr(value.x) + " " + floatToStr(value.y);
}

// Appends to out without clearing it. Empty pieces between delimiters are kept, but a delimiter at
// the end adds none: "a;;b;" gives "a", "" and "b". Empty text adds nothing.
std::vector<std::string>& StringHelper::split(const std::string& text, char delimiter, std::vector<std::string>& out)
{
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find(delimiter, start);
        if (end == std::string::npos)
        {
            out.push_back(text.substr(start));
            break;
        }
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

std::vector<std::string> StringHelper::split(const std::string& text, char delimiter)
{
    std::vector<std::string> out;
    split(text, delimiter, out);
    return out;
}

std::string StringHelper::cleanLineEnding(const std::string& text)
{
    size_t cr = text.find('\r');
    // The carriage return is cut only if the first one found is also the last character.
    if (cr != std::string::npos && cr + 1 == text.size())
    {
        return text.substr(0, cr);
    }
    return text;
}

std::string StringHelper::getExtension(const std::string& path)
{
    size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot);
}

std::string StringHelper::removeExtension(const std::string& path)
{
    size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string StringHelper::changeExtension(const std::string& path, const std::string& extension)
{
    // removeExtension drops the dot too, so the extension must bring its own: "a.png" with ".jpg"
    // gives "a.jpg".
    return removeExtension(path) + extension;
}

bool StringHelper::stringContains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

std::string StringHelper::getPath(const std::string& path)
{
    size_t slash = path.rfind('/');
    // The slash stays with the folder, so getPath followed by removePath joins back to the
    // original text.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string StringHelper::removePath(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string StringHelper::removeLastPathComponent(const std::string& path)
{
    std::string rest = path;
    while (true)
    {
        size_t slash = rest.rfind('/');
        if (slash == std::string::npos)
        {
            return rest;
        }
        if (slash + 1 != rest.size())
        {
            return rest.substr(0, slash + 1);
        }
        // Trailing slashes are dropped until a real component ends the text: "a/b//" shrinks to
        // "a/b" and then returns "a/".
        rest.pop_back();
    }
}

std::string StringHelper::appendPath(const std::string& base, const std::string& part)
{
    std::string head = base;
    if (!head.empty() && head.back() == '/')
    {
        head.pop_back();
    }
    std::string tail = part;
    if (!tail.empty() && tail.front() == '/')
    {
        tail.erase(0, 1);
    }
    // At most one slash was removed from each side, so "a/" and "/b" join as "a/b". An empty base
    // still yields a leading slash.
    return head + "/" + tail;
}

std::string StringHelper::toLower(const std::string& text)
{
    std::string lower(text.c_str());
    for (char& c : lower)
    {
        // tolower is undefined for negative values, which a plain char may hold, hence the cast to
        // unsigned char.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

// A '%' and the letter after it stand for the first entry whose key begins with that letter:
// "Level %l!" with "level" set to 3 gives "Level 3!".
std::string StringHelper::formatString(const std::string& format, const PropertyList& values)
{
    std::vector<std::string> pieces = split(format, '%');
    std::string result;
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        const std::string& piece = pieces[i];
        if (piece.empty())
        {
            continue;
        }
        // Piece 0 is the text before the first '%'. A format that starts with '%' has an empty
        // piece 0, so its placeholder is still piece 1.
        if (i == 0)
        {
            result += piece;
            continue;
        }
        bool filled = false;
        for (const auto& entry : values)
        {
            if (!entry.first.empty() && entry.first[0] == piece[0])
            {
                result += entry.second.asString();
                result.append(piece, 1, std::string::npos);
                filled = true;
                break;
            }
        }
        if (!filled)
        {
            // split already consumed the '%', so an unmatched "5%x" comes out as "5x".
            result += piece;
        }
    }
    return result;
}

} // namespace Kestovar
