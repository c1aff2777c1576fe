/*
 * Supplies the defaults for textures: setData, writeToFile, reload and _applySettings do nothing,
 * and invalidate forgets the GL name without deleting it.
 */
#include "Graphics/Textures/Texture.h"

namespace Kestovar
{

Texture::Texture(const std::string& fileName, TextureType type) : fileName_(fileName), type_(type) {}

Texture::Texture(const std::string& fileName, const TextureSettings& settings, TextureType type)
    : fileName_(fileName), settings_(settings), type_(type)
{
}

Texture::~Texture() = default;

void Texture::setData(SharedPtr<ColorArray>) {}

void Texture::setData(SharedPtr<ColorArray>, int, int, int, int, int, int, int) {}

void Texture::writeToFile(const std::string&) {}

void Texture::reload(SharedPtr<Callback>, FileManager::PlatformPolicy) {}

void Texture::invalidate()
{
    name_ = NO_TEXTURE;
}

void Texture::_getData(SharedPtr<Callback> callback)
{
    if (callback)
    {
        // The callback runs before _getData returns, and params lives on the stack, so its address
        // must not be kept.
        TextureDataCallbackParameters params{this, imageBuffer_};
        callback->invoke(&params);
    }
}

void Texture::_applySettings() {}

} // namespace Kestovar
