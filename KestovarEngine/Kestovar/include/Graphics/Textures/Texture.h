#pragma once
// A GL texture object with what the engine knows about it. Textures are always
// held through SharedPtr<Texture>; the texture manager creates and caches them.

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "Graphics/Textures/TextureSettings.h"
#include "IO/FileManager.h"
#include "Utilities/Color.h"
#include "Utilities/Vector2.h"

#include <GLES/gl.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Kestovar
{

enum TextureType : int32_t
{
    TextureTypeTexture2D = 0,
    TextureTypeSubtexture = 1,
    TextureTypeRenderTexture2D = 2,
};

// Kept pixels: 8-bit RGBA, row by row.
using ColorArray = std::vector<Color>;

// Flags of an atlas image.
enum TextureFlags : uint32_t
{
    TextureFlagRotated = 1, // stored turned by a quarter
    TextureFlagHasOffset = 2,
};

// One atlas image: size in drawing units, its rectangle in the atlas's
// texture coordinates, its offset and flags.
struct TextureData
{
    uint32_t width = 0;
    uint32_t height = 0;
    float maxU = 0.0f;
    float maxV = 0.0f;
    float minU = 0.0f;
    float minV = 0.0f;
    Vector2 offset;
    uint32_t flags = 0;
};

class Texture;

// What a pixel-data callback receives. A null pixel copy means the pixels
// could not be had.
struct TextureDataCallbackParameters
{
    Texture* texture;
    SharedPtr<ColorArray> data;
};

class Texture
{
public:
    static constexpr GLuint NO_TEXTURE = 0xFFFFFFFFu;

    Texture(const std::string& fileName, TextureType type);
    Texture(const std::string& fileName, const TextureSettings& settings, TextureType type);
    virtual ~Texture();

    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Replaces the whole kept pixel copy.
    virtual void setData(SharedPtr<ColorArray> data);
    // Copies a rectangle of `data` (rows of rowLength colours) into the kept copy.
    virtual void setData(SharedPtr<ColorArray> data, int sx, int sy, int d_x, int dy, int width, int height,
                         int rowLength);
    virtual void writeToFile(const std::string& fileName);
    virtual void reload(SharedPtr<Callback> callback, FileManager::PlatformPolicy policy);
    // Forgets a GL name that a lost context took away, without deleting it.
    virtual void invalidate();
    virtual void _getData(SharedPtr<Callback> callback);
    virtual void _applySettings();

    // Hands the pixels to the callback as TextureDataCallbackParameters.
    void getData(SharedPtr<Callback> callback) { _getData(callback); }

    const std::string& getFileName() const { return fileName_; }
    TextureType getType() const { return type_; }
    // True while the texture has a GL texture to draw with.
    bool hasGLTexture() const { return name_ != NO_TEXTURE; }

    std::string fileName_;
    TextureSettings settings_;
    GLuint name_ = NO_TEXTURE;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    float maxU_ = 0.0f;
    float maxV_ = 0.0f;
    float minU_ = 0.0f;
    float minV_ = 0.0f;
    Vector2 size_;
    Vector2 offset_;
    uint32_t flags_ = 0;
    SharedPtr<ColorArray> imageBuffer_;
    TextureType type_;
};

} // namespace Kestovar
