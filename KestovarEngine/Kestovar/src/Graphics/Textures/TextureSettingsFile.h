#pragma once
// Reading one "Texture" element of the texture settings file.

#include "Graphics/Textures/TextureSettings.h"

#include <string>

namespace Kestovar
{

class ContentReader;

// Fills `name` and `settings` (starting from the defaults) from the element's
// attributes, raising the dirty flags the attributes call for. Refused values
// are logged and leave the default. False (logged) when the element has no
// "name".
bool readTextureSettingsElement(ContentReader& in, std::string& name, TextureSettings& settings);

} // namespace Kestovar
