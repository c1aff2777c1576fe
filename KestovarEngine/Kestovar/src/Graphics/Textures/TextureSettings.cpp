/*
 * Maps an in-memory colorspace to the OpenGL format and type that describe its pixel layout, and
 * prints a texture's settings as one debug line.
 */
#include "Graphics/Textures/TextureSettings.h"

#include "Utilities/Logger.h"

namespace Kestovar
{

void glFormatForColorspace(int32_t colorspace, GLenum& format, GLenum& type)
{
    switch (colorspace)
    {
        case ColorspaceR5G6B5:
            // This layout has no alpha bits, hence GL_RGB; the other cases carry alpha and use
            // GL_RGBA.
            format = GL_RGB;
            type = GL_UNSIGNED_SHORT_5_6_5;
            break;
        case ColorspaceR5G5B5A1:
            format = GL_RGBA;
            type = GL_UNSIGNED_SHORT_5_5_5_1;
            break;
        case ColorspaceR4G4B4A4:
            format = GL_RGBA;
            type = GL_UNSIGNED_SHORT_4_4_4_4;
            break;
        // A value without a case of its own is described as four 8-bit channels.
        default:
            format = GL_RGBA;
            type = GL_UNSIGNED_BYTE;
            break;
    }
}

void TextureSettings::debugLog() const
{
    Logger::printf("Kestovar", Logger::Debug,
                   "pA[%d] grey[%d] aS[%f] minF[%d] magF[%d] wrapU[%d] wrapV[%d] colorspace[%d] stayInMem[%d]\n",
                   premultiplyAlpha, grey, double(alphaScale), int(minFilter), int(magFilter), int(wrapU), int(wrapV),
                   int(colorspace), alwaysInMemory);
}

} // namespace Kestovar
