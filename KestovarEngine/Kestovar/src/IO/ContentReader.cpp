#include "IO/ContentReader.h"

#include "Utilities/Logger.h"

#include <cstring>
#include <utility>

namespace Kestovar
{

namespace
{

std::string documentName(xmlNodePtr element)
{
    // The URL can be null, for instance when the document was parsed from memory without a name.
    if (element != nullptr && element->doc != nullptr && element->doc->URL != nullptr)
    {
        return reinterpret_cast<const char*>(element->doc->URL);
    }
    return "(unnamed document)";
}

} // namespace

// Only the pointer to the element is stored, so the document must outlive the reader.
ContentReader::ContentReader(std::string file, xmlNodePtr element) : mFile(std::move(file)), mElement(element) {}

ContentReader::ContentReader(xmlNodePtr element) : mFile(documentName(element)), mElement(element) {}

const char* ContentReader::elementName() const
{
    return mElement != nullptr && mElement->name != nullptr ? reinterpret_cast<const char*>(mElement->name) : "";
}

long ContentReader::line() const
{
    return mElement != nullptr ? static_cast<long>(xmlGetLineNo(mElement)) : 0;
}

// The node type is checked as well as the name, because libxml2 also gives text nodes a name,
// "text". The comparison is case-sensitive.
bool ContentReader::isElement(xmlNodePtr node, const char* name)
{
    return node != nullptr && node->type == XML_ELEMENT_NODE && node->name != nullptr &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

bool ContentReader::has(const char* name) const
{
    return mElement != nullptr && mElement->type == XML_ELEMENT_NODE &&
           xmlHasProp(mElement, reinterpret_cast<const xmlChar*>(name)) != nullptr;
}

std::string ContentReader::content() const
{
    if (mElement == nullptr)
    {
        return std::string();
    }
    // libxml2 returns a new string with the text of the node and its descendants, which has to be
    // released with xmlFree after copying.
    xmlChar* text = xmlNodeGetContent(mElement);
    if (text == nullptr)
    {
        return std::string();
    }
    std::string out(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return out;
}

// False means the attribute is missing, and out is then untouched. An attribute that is present
// but empty gives true and an empty string. No refusal is logged or counted here.
bool ContentReader::read(const char* name, std::string& out) const
{
    if (mElement == nullptr || mElement->type != XML_ELEMENT_NODE)
    {
        return false;
    }
    xmlChar* value = xmlGetProp(mElement, reinterpret_cast<const xmlChar*>(name));
    if (value == nullptr)
    {
        return false;
    }
    out = reinterpret_cast<const char*>(value);
    xmlFree(value);
    return true;
}

std::string ContentReader::text(const char* name, const std::string& fallback) const
{
    std::string out = fallback;
    read(name, out);
    return out;
}

// The parser writes out only when it accepts the text, so a refused value leaves what the caller
// had there. The float, bool and Color overloads work the same way.
bool ContentReader::read(const char* name, int& out, const IntRange& range)
{
    return readWith(name, [&](const std::string& text) { return ContentText::toInt(text, out, range); });
}

bool ContentReader::read(const char* name, float& out, const FloatRange& range)
{
    return readWith(name, [&](const std::string& text) { return ContentText::toFloat(text, out, range); });
}

bool ContentReader::read(const char* name, bool& out)
{
    return readWith(name, [&](const std::string& text) { return ContentText::toFlag(text, out); });
}

bool ContentReader::read(const char* name, Vector2& out, const FloatRange& range)
{
    float xy[2];
    // Least and most are both 2, so one number or three are refused. The local array keeps out
    // unchanged in that case.
    if (readFloats(name, xy, 2, 2, range) != 2)
    {
        return false;
    }
    out = Vector2(xy[0], xy[1]);
    return true;
}

bool ContentReader::read(const char* name, Color& out)
{
    return readWith(name, [&](const std::string& text) { return ContentText::toColor(text, out); });
}

// Returns how many numbers were stored, or 0 when the attribute is missing or refused. The out
// array needs room for most values, though toFloats stores no more than 8.
int ContentReader::readFloats(const char* name, float* out, int least, int most, const FloatRange& range)
{
    int count = 0;
    const bool accepted = readWith(
        name, [&](const std::string& text) { return ContentText::toFloats(text, out, least, most, count, range); });
    return accepted ? count : 0;
}

// The fallback parameter is this call's own copy and doubles as the output: it is overwritten on
// success and returned as it came otherwise. The number and flag getters do the same.
int ContentReader::integer(const char* name, int fallback, const IntRange& range)
{
    read(name, fallback, range);
    return fallback;
}

float ContentReader::number(const char* name, float fallback, const FloatRange& range)
{
    read(name, fallback, range);
    return fallback;
}

bool ContentReader::flag(const char* name, bool fallback)
{
    read(name, fallback);
    return fallback;
}

Vector2 ContentReader::vector2(const char* name, const Vector2& fallback, const FloatRange& range)
{
    Vector2 out = fallback;
    read(name, out, range);
    return out;
}

Color ContentReader::color(const char* name, const Color& fallback)
{
    Color out = fallback;
    read(name, out);
    return out;
}

// The problem text completes the sentence begun in the log line, as in: attribute "size" of <item>
// is not a whole number: "abc".
void ContentReader::refuse(const char* name, const std::string& problem)
{
    ++mRefusals;
    std::string text;
    // The raw text is fetched again so that the message can quote it; a missing attribute has
    // nothing to quote.
    if (!read(name, text))
    {
        Logger::printf("Kestovar", Logger::Error, "%s, line %ld: attribute \"%s\" of <%s> %s\n", mFile.c_str(), line(),
                       name, elementName(), problem.c_str());
        return;
    }
    Logger::printf("Kestovar", Logger::Error, "%s, line %ld: attribute \"%s\" of <%s> %s: \"%s\"\n", mFile.c_str(),
                   line(), name, elementName(), problem.c_str(), text.c_str());
}

void ContentReader::refuseContent(const std::string& problem)
{
    ++mRefusals;
    Logger::printf("Kestovar", Logger::Error, "%s, line %ld: the text of <%s> %s\n", mFile.c_str(), line(),
                   elementName(), problem.c_str());
}

bool ContentReader::sameName(const std::string& text, const char* name, Case match)
{
    if (match == Case::Exact)
    {
        return text == name;
    }
    // Comparing lengths first lets the loop index both strings without running past either end.
    const std::size_t length = std::strlen(name);
    if (text.size() != length)
    {
        return false;
    }
    for (std::size_t i = 0; i < length; ++i)
    {
        const auto a = static_cast<unsigned char>(text[i]);
        const auto b = static_cast<unsigned char>(name[i]);
        // Only ASCII letters are folded, whatever the locale: 'R' is 82 and becomes 114, 'r'.
        // Bytes above 127 have to match exactly.
        const auto lowerA = a >= 'A' && a <= 'Z' ? a + 32 : a;
        const auto lowerB = b >= 'A' && b <= 'Z' ? b + 32 : b;
        if (lowerA != lowerB)
        {
            return false;
        }
    }
    return true;
}

} // namespace Kestovar
