/*
 * Translates the attributes of one texture element into settings, using tables that pair each
 * accepted word with its enum value. Words are matched without regard to case. Filter and wrap
 * values raise applyNeeded, while premultiplied alpha, alpha scale and colorspace raise
 * reloadNeeded.
 */
#include "TextureSettingsFile.h"

#include "IO/ContentReader.h"

namespace Kestovar
{

namespace
{

using Case = ContentReader::Case;

const ContentChoice<GLenum> kMinFilters[] = {{"nearest_mipmap_nearest", GL_NEAREST_MIPMAP_NEAREST},
                                             {"linear_mipmap_nearest", GL_LINEAR_MIPMAP_NEAREST},
                                             {"nearest_mipmap_linear", GL_NEAREST_MIPMAP_LINEAR},
                                             {"linear_mipmap_linear", GL_LINEAR_MIPMAP_LINEAR},
                                             {"nearest", GL_NEAREST},
                                             {"linear", GL_LINEAR}};
const ContentChoice<GLenum> kMagFilters[] = {{"nearest", GL_NEAREST}, {"linear", GL_LINEAR}};
const ContentChoice<GLenum> kWraps[] = {
    {"clamp", GL_CLAMP_TO_EDGE}, {"clamp_to_edge", GL_CLAMP_TO_EDGE}, {"repeat", GL_REPEAT}};
// Each layout can be written in two ways, such as "r5g6b5" and "rgb565".
const ContentChoice<TextureInMemoryColorspace> kColorspaces[] = {
    {"r5g6b5", ColorspaceR5G6B5},     {"rgb565", ColorspaceR5G6B5},     {"r5g5b5a1", ColorspaceR5G5B5A1},
    {"rgba5551", ColorspaceR5G5B5A1}, {"r4g4b4a4", ColorspaceR4G4B4A4}, {"rgba4444", ColorspaceR4G4B4A4}};

} // namespace

bool readTextureSettingsElement(ContentReader& in, std::string& name, TextureSettings& settings)
{
    // Whatever the caller's object held is dropped here, even if the element is then rejected for
    // lacking a name.
    settings = TextureSettings();
    if (!in.require("name", name))
    {
        return false;
    }
    if (in.read("premultiplyAlpha", settings.premultiplyAlpha))
    {
        // An explicit false asks for no reload; only a true value raises the flag.
        settings.reloadNeeded = settings.reloadNeeded || settings.premultiplyAlpha;
    }
    // Presence alone decides the reload here, so the flag goes up even when the value is refused
    // and alphaScale keeps its default.
    if (in.has("alphaScale"))
    {
        in.read("alphaScale", settings.alphaScale);
        settings.reloadNeeded = true;
    }
    if (in.read("minFilter", settings.minFilter, kMinFilters, Case::Any))
    {
        settings.applyNeeded = true;
    }
    if (in.read("magFilter", settings.magFilter, kMagFilters, Case::Any))
    {
        settings.applyNeeded = true;
    }
    if (in.read("wrapU", settings.wrapU, kWraps, Case::Any))
    {
        settings.applyNeeded = true;
    }
    if (in.read("wrapV", settings.wrapV, kWraps, Case::Any))
    {
        settings.applyNeeded = true;
    }
    if (in.read("colorspace", settings.colorspace, kColorspaces, Case::Any))
    {
        settings.reloadNeeded = true;
    }
    // Neither of the last two attributes raises a flag.
    in.read("alwaysInMemory", settings.alwaysInMemory);
    in.read("uncompressedExt", settings.uncompressedExt);
    return true;
}

} // namespace Kestovar
