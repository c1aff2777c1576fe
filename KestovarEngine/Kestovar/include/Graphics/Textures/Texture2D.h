#pragma once

#include "Graphics/Textures/Texture.h"

namespace Kestovar
{

class DecodedTexture;

// A texture loaded from an image file through the file manager: PNG or JPEG
// (libpng, libjpeg), a PVR version 2 container or a raw ".kestex" file.
class Texture2D : public Texture
{
public:
    Texture2D(const std::string& fileName, const TextureSettings& settings);
    ~Texture2D() override;

    // Reads and uploads the file. The callback receives the address of a
    // std::string holding the texture's file name once the file has been
    // dealt with: also when it could not be read or decoded, in which case
    // "NO_TEX.png" of the same folder stands in, or, when even that fails, the
    // texture is left without a GL texture (hasGLTexture() is false).
    void loadFromFile(SharedPtr<Callback> callback, FileManager::PlatformPolicy policy);
    void initFromFileName();

    void reload(SharedPtr<Callback> callback, FileManager::PlatformPolicy policy) override;
    void setData(SharedPtr<ColorArray> data) override;
    void setData(SharedPtr<ColorArray> data, int sx, int sy, int d_x, int dy, int width, int height,
                 int rowLength) override;
    // The pixel callback always answers; with a null pixel copy when the
    // texture is compressed or its pixels cannot be had.
    void _getData(SharedPtr<Callback> callback) override;
    void _applySettings() override;

    // Read callback of the file manager.
    void _fileLoaded(void* params);

    // width x height colours from the first width * height * 4 bytes.
    static SharedPtr<ColorArray> bufferFromImageData(const uint8_t* bytes, uint32_t width, uint32_t height);

    SharedPtr<Callback> dataCallback_;
    SharedPtr<Callback> loadCallback_;
    FileManager::PlatformPolicy policy_ = FileManager::PLATFORM_TAGGED;
    // 0 image, 1 PVR, 2 raw; set when data arrives.
    int32_t fileKind_ = 0;

private:
    void readFile(const std::string& path, const PropertyList& userData, FileManager::PlatformPolicy policy);
    // False, with nothing kept, when GL refuses the pixels (an image larger
    // than the context's maximum texture size once padded, no memory).
    bool uploadTexture(const DecodedTexture& decoded);
    // A missing, broken or refused file shows its folder's placeholder; when
    // the placeholder itself fails, the waiting callbacks are answered empty.
    void fallBack(const FileManager::ReadFileCallbackParameters& params, bool isPlaceholder, int initTex,
                  int keepBuffer);
    void finishLoad();
    void finishData(const SharedPtr<ColorArray>& pixels);
};

SharedPtr<Texture> createTexture2D(const std::string& fileName);
SharedPtr<Texture> createTexture2D(const std::string& fileName, const TextureSettings& settings);

} // namespace Kestovar
