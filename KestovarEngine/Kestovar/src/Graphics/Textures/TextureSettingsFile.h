#pragma once
// Reading one "Texture" element of the texture settings file.

#include "Graphics/Textures/TextureSettings.h"

#include <libxml/tree.h>

#include <string>

namespace Kestovar
{

// Fills `name` and `settings` (starting from the defaults) from the element's
// attributes, raising the dirty flags the attributes call for. False when the
// element has no "name".
bool readTextureSettingsElement(xmlNodePtr element, std::string& name, TextureSettings& settings);

} // namespace Kestovar
