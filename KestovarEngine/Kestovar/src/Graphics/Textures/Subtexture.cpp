/*
 * Presents a rectangle of an atlas as a texture of its own. Size, UV range, offset and flags come
 * from TextureData, while the GL name is borrowed from the parent and so is not deleted here.
 */
#include "Graphics/Textures/Subtexture.h"

#include "Graphics/Textures/TextureManager.h"
#include "Utilities/Assert.h"

namespace Kestovar
{

Subtexture::Subtexture(const std::string& name, SharedPtr<Texture> parent, const TextureData& data)
    : Texture(name, TextureTypeSubtexture), parent_(parent)
{
    KESTOVAR_ASSERT(parent_, "a subtexture needs its atlas texture");
    parentFileName_ = parent_->getFileName();
    size_ = Vector2(float(data.width), float(data.height));
    width_ = data.width;
    height_ = data.height;
    maxU_ = data.maxU;
    maxV_ = data.maxV;
    minU_ = data.minU;
    minV_ = data.minV;
    offset_ = data.offset;
    flags_ = data.flags;
    name_ = parent_->name_;
}

Subtexture::~Subtexture() = default;

SharedPtr<Texture> createSubtexture(const std::string& name, SharedPtr<Texture> parent, const TextureData& data)
{
    return SharedPtr<Texture>(new Subtexture(name, parent, data));
}

void Subtexture::setData(SharedPtr<ColorArray>)
{
    KESTOVAR_ASSERT(false, "setData on a subtexture");
}

void Subtexture::writeToFile(const std::string&)
{
    KESTOVAR_ASSERT(false, "writeToFile on a subtexture");
}

void Subtexture::reloadParent(SharedPtr<Callback> callback)
{
    // The atlas is asked for by its stored file name. name_ is a copy, so a new GL name in the
    // parent is not seen here until it is copied again.
    parent_ = TextureManager::getManager()->getTexture(parentFileName_, callback, FileManager::PLATFORM_TAGGED, false);
    name_ = parent_ ? parent_->name_ : NO_TEXTURE;
}

bool Subtexture::parentNotLoaded() const
{
    // A parent that exists but has no GL name counts as not loaded too.
    return !parent_ || parent_->name_ == NO_TEXTURE;
}

} // namespace Kestovar
