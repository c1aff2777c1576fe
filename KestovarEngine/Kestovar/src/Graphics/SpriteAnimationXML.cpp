// Reading an "Animation" element of a sprite file and building its frames
// from the atlas.

#include "Graphics/SpriteAnimation.h"

#include "Graphics/Textures/TextureManager.h"
#include "GuardedCallback.h"
#include "IO/XML.h"
#include "Utilities/Logger.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Kestovar
{

namespace
{

const char* const kChannel = "Kestovar";
// More copies of one frame than any animation needs; a bigger "repeat" is a
// content error rather than a request for gigabytes.
const int kMaxRepeat = 10000;

bool isElement(xmlNodePtr node, const char* name)
{
    return node && node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

void contentError(const std::string& file, xmlNodePtr node, const char* attribute, const char* problem)
{
    Logger::printf(kChannel, Logger::Error, "sprite file %s, line %d: attribute \"%s\" of <%s> %s\n", file.c_str(),
                   static_cast<int>(xmlGetLineNo(node)), attribute, reinterpret_cast<const char*>(node->name), problem);
}

bool requiredText(const std::string& file, xmlNodePtr node, const char* name, std::string& out)
{
    if (XML::getAttributeText(node, name, out))
    {
        return true;
    }
    contentError(file, node, name, "is missing");
    return false;
}

// Reads up to `count` finite floats ("%f %f"); the ones the text lacks keep
// their values. False when the first one cannot be read or one is not finite.
bool readFloats(const std::string& text, float* values, int count)
{
    float read[2] = {values[0], count > 1 ? values[1] : 0.0f};
    const int got =
        count > 1 ? std::sscanf(text.c_str(), "%f %f", &read[0], &read[1]) : std::sscanf(text.c_str(), "%f", &read[0]);
    if (got < 1)
    {
        return false;
    }
    for (int i = 0; i < got; ++i)
    {
        if (!std::isfinite(read[i]))
        {
            return false;
        }
        values[i] = read[i];
    }
    return true;
}

bool optionalFloats(const std::string& file, xmlNodePtr node, const char* name, float* values, int count, bool& present)
{
    std::string text;
    present = XML::getAttributeText(node, name, text);
    if (!present)
    {
        return true;
    }
    if (!readFloats(text, values, count))
    {
        contentError(file, node, name, "is not a number");
        return false;
    }
    return true;
}

} // namespace

void SpriteAnimation::loadFromXML(xmlNodePtr element, SharedPtr<Callback> loaded, const std::string& fileName)
{
    mLoadedCallback = loaded;
    mFileName = fileName;
    mFrameImports.clear();

    std::string modeText, fpsText, loopText, basePath, atlas;
    if (!requiredText(mFileName, element, "name", mName) ||
        !requiredText(mFileName, element, "playbackMode", modeText) ||
        !requiredText(mFileName, element, "fps", fpsText) || !requiredText(mFileName, element, "loopCount", loopText) ||
        !requiredText(mFileName, element, "textureBasePath", basePath) ||
        !requiredText(mFileName, element, "atlas", atlas))
    {
        finishLoad(false);
        return;
    }
    mPlaybackMode = playbackModeFromText(modeText);
    float fps = 0.0f;
    if (!readFloats(fpsText, &fps, 1) || !(fps > 0.0f))
    {
        contentError(mFileName, element, "fps", "is not a number above 0");
        finishLoad(false);
        return;
    }
    mFramesPerSecond = fps;
    if (std::sscanf(loopText.c_str(), "%d", &mLoopCount) != 1)
    {
        contentError(mFileName, element, "loopCount", "is not an integer");
        finishLoad(false);
        return;
    }
    mLoopsRemaining = mLoopCount;

    for (xmlNodePtr node = element->children; node; node = node->next)
    {
        if (!isElement(node, "Frame"))
        {
            continue;
        }
        FrameImport frame;
        std::string name;
        if (!requiredText(mFileName, node, "name", name))
        {
            finishLoad(false);
            return;
        }
        frame.textureName = basePath + name;

        int repeat = 0;
        std::string text;
        if (XML::getAttributeText(node, "repeat", text) &&
            (std::sscanf(text.c_str(), "%d", &repeat) != 1 || repeat < 0 || repeat > kMaxRepeat))
        {
            contentError(mFileName, node, "repeat", "is not a whole number from 0 to 10000");
            finishLoad(false);
            return;
        }
        bool present = false;
        float offset[2] = {0.0f, 0.0f};
        float scale[2] = {1.0f, 1.0f};
        float angleRad = 0.0f;
        float angleDeg = 0.0f;
        float alpha = 1.0f;
        bool hasDeg = false;
        bool hasAlpha = false;
        if (!optionalFloats(mFileName, node, "offset", offset, 2, present) ||
            !optionalFloats(mFileName, node, "scale", scale, 2, present) ||
            !optionalFloats(mFileName, node, "angleRad", &angleRad, 1, present) ||
            !optionalFloats(mFileName, node, "angleDeg", &angleDeg, 1, hasDeg) ||
            !optionalFloats(mFileName, node, "alphaPercent", &alpha, 1, hasAlpha))
        {
            finishLoad(false);
            return;
        }
        frame.offset = Vector2(offset[0], offset[1]);
        frame.scale = Vector2(scale[0], scale[1]);
        frame.angle = hasDeg ? angleDeg * 0.017453292f : angleRad;
        if (XML::getAttributeText(node, "color", text))
        {
            frame.colour = Color::parseColorFromStringRGBA(text);
        }
        if (hasAlpha)
        {
            // Each product truncated to a whole number, kept within 0-255.
            auto scaled = [alpha](uint8_t channel) {
                const float product = static_cast<float>(channel) * alpha;
                return product <= 0.0f ? 0 : (product >= 255.0f ? 255 : static_cast<int>(product));
            };
            Color& c = frame.colour;
            c = Color(scaled(c.r), scaled(c.g), scaled(c.b), scaled(c.a));
        }
        mFrameImports.insert(mFrameImports.end(), static_cast<size_t>(repeat) + 1, frame);
    }

    SharedPtr<Callback> onAtlas(
        new GuardedMemberCallback<SpriteAnimation>(this, &SpriteAnimation::_atlasLoaded, mAlive));
    TextureManager::getManager()->loadTextureAtlas(atlas, onAtlas);
}

void SpriteAnimation::_atlasLoaded(void* atlasParameters)
{
    auto* params = static_cast<TextureAtlasLoadedParameters*>(atlasParameters);
    if (!params->texture)
    {
        Logger::printf(kChannel, Logger::Error, "sprite file %s: animation '%s' has no atlas: %s could not be read\n",
                       mFileName.c_str(), mName.c_str(), params->imageListFileName.c_str());
        mFrameImports.clear();
        finishLoad(false);
        return;
    }
    mAtlasTexture = params->texture;
    buildFrames();
    finishLoad(true);
}

void SpriteAnimation::buildFrames()
{
    TextureManager* manager = TextureManager::getManager();
    mFrames.clear();
    mFrames.reserve(mFrameImports.size());
    for (const FrameImport& import : mFrameImports)
    {
        SharedPtr<Texture> texture =
            manager->getTexture(import.textureName, SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED, false);
        if (texture->getType() != TextureTypeSubtexture)
        {
            Logger::printf(kChannel, Logger::Warn, "sprite file %s: frame '%s' of animation '%s' is not in its atlas\n",
                           mFileName.c_str(), import.textureName.c_str(), mName.c_str());
        }
        AnimationFrame frame;
        frame.offset = import.offset;
        if (texture->flags_ & TextureFlagHasOffset)
        {
            frame.offset += texture->offset_;
        }
        frame.angle = import.angle;
        if (texture->flags_ & TextureFlagRotated)
        {
            frame.angle += 1.5707964f;
        }
        frame.size = texture->size_ * import.scale;
        frame.colour = import.colour;
        frame.texture = texture;
        mFrames.push_back(frame);
    }
    mDuration = static_cast<float>(mFrames.size()) / mFramesPerSecond;
    mFrameImports.clear();
}

void SpriteAnimation::finishLoad(bool ok)
{
    mLoadFailed = !ok;
    if (mLoadedCallback)
    {
        SharedPtr<Callback> callback = mLoadedCallback;
        SpriteAnimation* self = this;
        callback->invoke(&self);
    }
}

} // namespace Kestovar
