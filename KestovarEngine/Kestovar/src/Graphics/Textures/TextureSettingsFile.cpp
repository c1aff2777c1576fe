#include "TextureSettingsFile.h"

#include "IO/XML.h"
#include "Utilities/StringHelper.h"

#include <cstdio>

namespace Kestovar
{

namespace
{

struct Choice
{
    const char* text;
    int value;
};

// The value of the first choice equal (case-insensitively) to the text.
bool choose(const std::string& text, const Choice* choices, size_t count, int& value)
{
    const std::string lower = StringHelper::toLower(text);
    for (size_t i = 0; i < count; ++i)
    {
        if (lower == choices[i].text)
        {
            value = choices[i].value;
            return true;
        }
    }
    return false;
}

const Choice kMinFilters[] = {{"nearest_mipmap_nearest", GL_NEAREST_MIPMAP_NEAREST},
                              {"linear_mipmap_nearest", GL_LINEAR_MIPMAP_NEAREST},
                              {"nearest_mipmap_linear", GL_NEAREST_MIPMAP_LINEAR},
                              {"linear_mipmap_linear", GL_LINEAR_MIPMAP_LINEAR},
                              {"nearest", GL_NEAREST},
                              {"linear", GL_LINEAR}};
const Choice kMagFilters[] = {{"nearest", GL_NEAREST}, {"linear", GL_LINEAR}};
const Choice kWraps[] = {{"clamp", GL_CLAMP_TO_EDGE}, {"clamp_to_edge", GL_CLAMP_TO_EDGE}, {"repeat", GL_REPEAT}};
const Choice kColorspaces[] = {{"r5g6b5", ColorspaceR5G6B5},     {"rgb565", ColorspaceR5G6B5},
                               {"r5g5b5a1", ColorspaceR5G5B5A1}, {"rgba5551", ColorspaceR5G5B5A1},
                               {"r4g4b4a4", ColorspaceR4G4B4A4}, {"rgba4444", ColorspaceR4G4B4A4}};

template <size_t N>
bool readChoice(xmlNodePtr element, const char* attribute, const Choice (&choices)[N], int& value)
{
    std::string text;
    return XML::getAttributeText(element, attribute, text) && choose(text, choices, N, value);
}

} // namespace

bool readTextureSettingsElement(xmlNodePtr element, std::string& name, TextureSettings& settings)
{
    settings = TextureSettings();
    if (!XML::getAttributeText(element, "name", name))
    {
        return false;
    }
    std::string text;
    if (XML::getAttributeText(element, "premultiplyAlpha", text))
    {
        settings.premultiplyAlpha = XML::parseBool(element, "premultiplyAlpha");
        settings.reloadNeeded = settings.reloadNeeded || settings.premultiplyAlpha;
    }
    if (XML::getAttributeText(element, "alphaScale", text))
    {
        float scale = 1.0f;
        if (std::sscanf(text.c_str(), "%f", &scale) == 1)
        {
            settings.alphaScale = scale;
        }
        settings.reloadNeeded = true;
    }
    int value = 0;
    if (readChoice(element, "minFilter", kMinFilters, value))
    {
        settings.minFilter = GLenum(value);
        settings.applyNeeded = true;
    }
    if (readChoice(element, "magFilter", kMagFilters, value))
    {
        settings.magFilter = GLenum(value);
        settings.applyNeeded = true;
    }
    if (readChoice(element, "wrapU", kWraps, value))
    {
        settings.wrapU = GLenum(value);
        settings.applyNeeded = true;
    }
    if (readChoice(element, "wrapV", kWraps, value))
    {
        settings.wrapV = GLenum(value);
        settings.applyNeeded = true;
    }
    if (readChoice(element, "colorspace", kColorspaces, value))
    {
        settings.colorspace = TextureInMemoryColorspace(value);
        settings.reloadNeeded = true;
    }
    if (XML::getAttributeText(element, "alwaysInMemory", text))
    {
        settings.alwaysInMemory = XML::parseBool(element, "alwaysInMemory");
    }
    XML::getAttributeText(element, "uncompressedExt", settings.uncompressedExt);
    return true;
}

} // namespace Kestovar
