#pragma once

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "Graphics/Textures/Texture.h"
#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"

#include <string>

namespace Zorrit
{

// The texture of a content file, read now, in the variant of the most
// specific device tag there is a file for; no one is called back.
inline Kestovar::SharedPtr<Kestovar::Texture> platformTexture(const std::string& path)
{
    return Kestovar::TextureManager::getManager()->getTexture(path, Kestovar::SharedPtr<Kestovar::Callback>(),
                                                              Kestovar::FileManager::PLATFORM_TAGGED, false);
}

} // namespace Zorrit
