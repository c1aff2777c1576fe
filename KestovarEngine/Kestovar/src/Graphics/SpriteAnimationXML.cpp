// Reading an "Animation" element of a sprite file and building its frames
// from the atlas.

#include "Graphics/SpriteAnimation.h"

#include "Graphics/Textures/TextureManager.h"
#include "GuardedCallback.h"
#include "IO/ContentReader.h"
#include "Utilities/Logger.h"

namespace Kestovar
{

namespace
{

// More copies of one frame than any animation needs; a bigger "repeat" is a
// content error rather than a request for gigabytes.
const int kMaxRepeat = 10000;

} // namespace

// Reads the element completely before returning, so its document may be freed afterwards, and then
// asks for the atlas. The loaded callback comes from finishLoad on success and on failure, and may
// arrive before this method returns.
void SpriteAnimation::loadFromXML(xmlNodePtr element, SharedPtr<Callback> loaded, const std::string& fileName)
{
    // Stored before any check, because every failure below ends in finishLoad, which needs it.
    mLoadedCallback = loaded;
    mFileName = fileName;
    mFrameImports.clear();

    ContentReader in(mFileName, element);
    std::string modeText, basePath, atlas;
    float fps = 0.0f;
    int loopCount = 0;
    in.require("name", mName);
    in.require("playbackMode", modeText);
    // Must be above zero, since buildFrames divides by it to get the duration.
    in.require("fps", fps, FloatRange::above(0.0f));
    in.require("loopCount", loopCount);
    in.require("textureBasePath", basePath);
    in.require("atlas", atlas);
    if (!in.ok())
    {
        finishLoad(false);
        return;
    }
    mPlaybackMode = playbackModeFromText(modeText);
    mFramesPerSecond = fps;
    mLoopCount = loopCount;
    mLoopsRemaining = mLoopCount;

    bool framesOk = true;
    in.forEachChild("Frame", [&](ContentReader& node) {
        // The remaining Frame elements are still visited after a bad one, so they are skipped
        // here.
        if (!framesOk)
        {
            return;
        }
        FrameImport frame;
        std::string name;
        int repeat = 0;
        // "offset" and "scale" may give one number: the second keeps its default.
        float offset[2] = {0.0f, 0.0f};
        float scale[2] = {1.0f, 1.0f};
        float angleRad = 0.0f;
        float angleDeg = 0.0f;
        float alpha = 1.0f;
        node.require("name", name);
        // The range keeps the later conversion to size_t from seeing a negative number.
        node.read("repeat", repeat, IntRange::between(0, kMaxRepeat));
        node.readFloats("offset", offset, 1, 2);
        node.readFloats("scale", scale, 1, 2);
        node.read("angleRad", angleRad);
        const bool hasDeg = node.read("angleDeg", angleDeg);
        const bool hasAlpha = node.read("alphaPercent", alpha);
        node.read("color", frame.colour);
        if (!(framesOk = node.ok()))
        {
            return;
        }
        // Joined as they are, so the base path must bring its own separator.
        frame.textureName = basePath + name;
        frame.offset = Vector2(offset[0], offset[1]);
        frame.scale = Vector2(scale[0], scale[1]);
        // Degrees win when both angles are given: 90 becomes about 1.5708 radians.
        frame.angle = hasDeg ? angleDeg * 0.017453292f : angleRad;
        // A factor on all four channels, not just alpha, with 1 as full strength: 0.5 turns 255
        // into 127.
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
        // "repeat" counts the extra copies, so 0 gives one frame and 2 gives three in a row.
        mFrameImports.insert(mFrameImports.end(), static_cast<size_t>(repeat) + 1, frame);
    });
    if (!framesOk)
    {
        // One bad frame rejects the whole animation, so the frames read before it are dropped as
        // well.
        mFrameImports.clear();
        finishLoad(false);
        return;
    }

    // The atlas may answer after this animation is gone, so the callback carries the mAlive flag
    // that the destructor clears.
    SharedPtr<Callback> onAtlas(
        new GuardedMemberCallback<SpriteAnimation>(this, &SpriteAnimation::_atlasLoaded, mAlive));
    TextureManager::getManager()->loadTextureAtlas(atlas, onAtlas);
}

void SpriteAnimation::_atlasLoaded(void* atlasParameters)
{
    auto* params = static_cast<TextureAtlasLoadedParameters*>(atlasParameters);
    if (!params->texture)
    {
        Logger::printf(kEngineChannel, Logger::Error,
                       "sprite file %s: animation '%s' has no atlas: %s could not be read\n", mFileName.c_str(),
                       mName.c_str(), params->imageListFileName.c_str());
        mFrameImports.clear();
        finishLoad(false);
        return;
    }
    // Frames are built only once the atlas is there, because their size, offset and rotation are
    // taken from its textures. Sprite::draw also skips an animation that has no atlas texture.
    mAtlasTexture = params->texture;
    buildFrames();
    finishLoad(true);
}

// Turns the imported descriptions into drawable frames in file order, replacing earlier ones.
void SpriteAnimation::buildFrames()
{
    TextureManager* manager = TextureManager::getManager();
    mFrames.clear();
    mFrames.reserve(mFrameImports.size());
    for (const FrameImport& import : mFrameImports)
    {
        SharedPtr<Texture> texture =
            manager->getTexture(import.textureName, SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED, false);
        // Only a warning: the frame is kept with whatever texture came back, so the number of
        // frames and the timing do not change.
        if (texture->getType() != TextureTypeSubtexture)
        {
            Logger::printf(kEngineChannel, Logger::Warn,
                           "sprite file %s: frame '%s' of animation '%s' is not in its atlas\n", mFileName.c_str(),
                           import.textureName.c_str(), mName.c_str());
        }
        AnimationFrame frame;
        frame.offset = import.offset;
        // The texture's own offset comes on top of the one from the file.
        if (texture->flags_ & TextureFlagHasOffset)
        {
            frame.offset += texture->offset_;
        }
        frame.angle = import.angle;
        // A picture stored rotated in the atlas is turned by a quarter turn when drawn.
        if (texture->flags_ & TextureFlagRotated)
        {
            frame.angle += 1.5707964f;
        }
        frame.size = texture->size_ * import.scale;
        frame.colour = import.colour;
        frame.texture = texture;
        mFrames.push_back(frame);
    }
    // Twelve frames at 24 per second last half a second. This must follow the loop, as repeated
    // frames are counted too.
    mDuration = static_cast<float>(mFrames.size()) / mFramesPerSecond;
    mFrameImports.clear();
}

void SpriteAnimation::finishLoad(bool ok)
{
    // Set before the callback, because Sprite::adopt asks for it there.
    mLoadFailed = !ok;
    if (mLoadedCallback)
    {
        // Adopt may release the last reference to a failed animation during this call, so only
        // locals are used from here on.
        SharedPtr<Callback> callback = mLoadedCallback;
        SpriteAnimation* self = this;
        callback->invoke(&self);
    }
}

} // namespace Kestovar
