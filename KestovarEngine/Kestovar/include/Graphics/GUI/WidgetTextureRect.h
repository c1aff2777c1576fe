#pragma once

#include "Containers/SharedPtr.h"
#include "Graphics/Textures/Texture.h"
#include "Utilities/Rect.h"

namespace Kestovar
{

// A texture a widget may draw: set and still referenced.
inline bool isWidgetTextureValid(const SharedPtr<Texture>& texture)
{
    return texture.get() != nullptr && texture.getReferenceCount() > 0;
}

// The part of the texture that holds its image, in texture coordinates.
inline Rect widgetTextureOwnRect(const SharedPtr<Texture>& texture)
{
    const Texture& t = *texture;
    return Rect(t.minU_, t.minV_, t.maxU_ - t.minU_, t.maxV_ - t.minV_);
}

// Rotates (finger - centre) into the frame of a widget drawn in the given
// orientation (the node's own rotation is not taken into account).
Vector2 widgetOrientationFrame(int orientation, const Vector2& offsetFromCentre);

} // namespace Kestovar
