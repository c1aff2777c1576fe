#pragma once

#include "Graphics/Textures/Texture.h"

namespace Kestovar
{

// One image of an atlas: draws with its atlas's GL texture and its own
// texture-coordinate rectangle. The parent may be dropped while nothing else
// holds the subtexture; it is fetched again through the texture manager.
class Subtexture : public Texture
{
public:
    Subtexture(const std::string& name, SharedPtr<Texture> parent, const TextureData& data);
    ~Subtexture() override;

    // A subtexture has no pixels of its own: both are broken invariants.
    void setData(SharedPtr<ColorArray> data) override;
    void writeToFile(const std::string& fileName) override;
    using Texture::setData;

    // Fetches the atlas texture from the texture manager (reading it when
    // needed) and takes its GL name.
    void reloadParent(SharedPtr<Callback> callback);
    // True while the atlas texture is missing or has no GL texture.
    bool parentNotLoaded() const;

    SharedPtr<Texture> parent_;
    std::string parentFileName_;
};

SharedPtr<Texture> createSubtexture(const std::string& name, SharedPtr<Texture> parent, const TextureData& data);

} // namespace Kestovar
