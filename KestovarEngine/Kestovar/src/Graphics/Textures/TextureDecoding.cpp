/*
 * Decodes a texture file by kind into a DecodedTexture that the caller can upload. The PVR and
 * KEST paths leave the pixels in the caller's file bytes where they can, while PNG and JPEG images
 * are edited in buffers that the result owns. The pixels pointer may therefore refer to either
 * place, so the file bytes and the DecodedTexture must both outlive the upload. Texture settings
 * affect the image path alone. A failed decode returns false with a reason in error, and the other
 * fields may then be partly filled.
 */
#include "TextureDecoding.h"

#include "Graphics/Textures/ImageFile.h"
#include "Graphics/Textures/PVRTCDecoder.h"
#include "Graphics/Textures/TextureFormats.h"
#include "Graphics/Textures/TexturePixels.h"
#include "Utilities/StringHelper.h"

namespace Kestovar
{

TextureFileKind textureFileKind(const std::string& path)
{
    const std::string extension = StringHelper::getExtension(path);
    if (extension == ".pvr")
    {
        return TextureFilePVR;
    }
    if (extension == ".kestex")
    {
        return TextureFileKEST;
    }
    return TextureFileImage;
}

namespace
{

bool decodePVR(const uint8_t* bytes, size_t length, bool driverTakesPVRTC, DecodedTexture& out)
{
    uint32_t width = 0, height = 0, internalFormat = 0, dataSize = 0;
    const char* why = nullptr;
    const uint8_t* data = loadPVR(bytes, length, width, height, internalFormat, dataSize, &why);
    if (data == nullptr)
    {
        out.error = why;
        return false;
    }
    out.width = width;
    out.height = height;
    out.pw = nextPowerOfTwo(width);
    out.ph = nextPowerOfTwo(height);
    if (driverTakesPVRTC)
    {
        // No copy is made here: pixels points just past the header inside the file's bytes.
        out.compressed = true;
        out.internalFormat = internalFormat;
        out.dataSize = dataSize;
        out.pixels = data;
        return true;
    }
    // The software decoder is given what remains after the header as its limit, not the whole file
    // length. A file of 84 bytes with a 52-byte header leaves 32.
    const size_t available = length - size_t(data - bytes);
    if (!decodePVRTC(data, available, width, height, internalFormat, out.rgba))
    {
        out.error = "PVRTC image sizes must be powers of two";
        return false;
    }
    out.format = GL_RGBA;
    out.type = GL_UNSIGNED_BYTE;
    out.pixels = out.rgba.data();
    return true;
}

bool decodeKEST(const uint8_t* bytes, size_t length, DecodedTexture& out)
{
    uint32_t width = 0, height = 0;
    int32_t colorspace = 0;
    const char* why = nullptr;
    const uint8_t* data = loadKEST(bytes, length, width, height, colorspace, &why);
    if (data == nullptr)
    {
        out.error = why;
        return false;
    }
    out.width = width;
    out.height = height;
    out.pw = nextPowerOfTwo(width);
    out.ph = nextPowerOfTwo(height);
    out.fileColorspace = colorspace;
    glFormatForColorspace(colorspace, out.format, out.type);
    // The block is already stored at the padded size pw by ph, and loadKEST has checked that all
    // of it is present, so it needs no padding or copy.
    out.pixels = data;
    return true;
}

bool decodeImage(const uint8_t* bytes, size_t length, const TextureSettings& settings, DecodedTexture& out)
{
    uint32_t width = 0, height = 0;
    if (!decodeImageFile(bytes, length, kMaxTextureImageSide, out.decodedImage, width, height, out.error))
    {
        return false;
    }
    uint8_t* image = out.decodedImage.data();
    out.width = width;
    out.height = height;
    out.pw = nextPowerOfTwo(out.width);
    out.ph = nextPowerOfTwo(out.height);
    // nextPowerOfTwo answers 0 for a size it cannot round up, which must not reach the packing or
    // padding below.
    if (out.pw == 0 || out.ph == 0)
    {
        out.error = "image too large";
        return false;
    }
    const size_t count = size_t(width) * size_t(height);
    // Both grey steps work in place on the decoded image. With both set, the custom conversion
    // starts from pixels that are already grey.
    if (settings.grey)
    {
        TexturePixels::toGrey(image, count);
    }
    if (settings.customGrey)
    {
        TexturePixels::toCustomGrey(image, count, settings.customGreyRed, settings.customGreyGreen,
                                    settings.customGreyBlue, settings.customGreyFactor);
    }
    const int32_t space = settings.colorspace;
    // This range test depends on the 16-bit colour spaces being consecutive in their enum. The
    // branch returns early so that alpha is not premultiplied a second time below.
    if (space >= ColorspaceR5G6B5 && space <= ColorspaceR4G4B4A4)
    {
        // The 16-bit layouts premultiply while packing.
        out.packed = TexturePixels::pack16(image, out.width, out.height, out.pw, out.ph, space,
                                           settings.premultiplyAlpha, settings.alphaScale);
        glFormatForColorspace(space, out.format, out.type);
        out.pixels = out.packed.data();
        return true;
    }
    if (settings.premultiplyAlpha)
    {
        TexturePixels::premultiply(image, count, settings.alphaScale, space);
    }
    out.format = GL_RGBA;
    out.type = GL_UNSIGNED_BYTE;
    // A 100 by 60 image is copied into a 128 by 64 buffer, while a 128 by 64 image is uploaded
    // straight from decodedImage.
    if (out.pw != out.width || out.ph != out.height)
    {
        out.rgba = TexturePixels::padRGBA(image, out.width, out.height, out.pw, out.ph);
        out.pixels = out.rgba.data();
    }
    else
    {
        out.pixels = image;
    }
    return true;
}

} // namespace

bool decodeTextureFile(const uint8_t* bytes, size_t length, TextureFileKind kind, const TextureSettings& settings,
                       bool driverTakesPVRTC, DecodedTexture& out)
{
    switch (kind)
    {
        case TextureFilePVR: return decodePVR(bytes, length, driverTakesPVRTC, out);
        case TextureFileKEST: return decodeKEST(bytes, length, out);
        case TextureFileImage:
        // A kind outside the enum is treated as an image too.
        default: return decodeImage(bytes, length, settings, out);
    }
}

} // namespace Kestovar
