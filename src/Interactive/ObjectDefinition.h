#pragma once

#include "Utilities/PropertyList.h"
#include "Utilities/Vector2.h"

#include <libxml/tree.h>

#include <string>
#include <vector>

namespace Ondrel
{

// One "Sprite" element of an object definition file.
struct ObjectSpriteDefinition
{
    // Sprite animation file (".sprite") under "/Sprites/".
    std::string mFileName;
    // Position relative to the object, angle in degrees, size in world units.
    Kestovar::Vector2 mPosition;
    float mAngleDegrees = 0.0f;
    Kestovar::Vector2 mGridSize{1.0f, 1.0f};
    // The animation set on a main sprite once it has loaded and used to
    // measure it.
    std::string mSizeRefAnim = "test";
    bool mIsBackground = false;
    // Whether the file says "visible"; otherwise the sprite's own default
    // (visible) stands.
    bool mHasVisible = false;
    bool mVisible = true;

    static ObjectSpriteDefinition defaults() { return ObjectSpriteDefinition(); }
};

// What an object definition file (".hs", root "InteractiveObject") holds:
// closed polygons in object space, sprites and the object's default
// properties. Kinds read further elements of the same document themselves.
//
// Polygons wind clockwise (in world space, y up), so that the left normal of
// every edge, (-d.y, d.x), points out of the shape: particles are pushed out
// along it.
struct ObjectDefinition
{
    std::vector<std::vector<Kestovar::Vector2>> mShapes;
    std::vector<ObjectSpriteDefinition> mSprites;
    // Whether the file has a "Sprites" element at all (it must).
    bool mHasSprites = false;
    Kestovar::PropertyList mDefaultProperties;
    // A soft body's texture coordinate per point of the first shape (and
    // one for its centre) and its triangle strip of point numbers; written
    // as "UVs" and "VertIndices" when not empty. The floating kinds read
    // them themselves.
    std::vector<Kestovar::Vector2> mUVs;
    std::vector<int> mVertIndices;

    static ObjectDefinition defaults() { return ObjectDefinition(); }

    // Reads the root's "Shapes", "Sprites" and "DefaultProperties" children
    // (every one of each, in document order) over the defaults. A point or a
    // sprite whose values are refused is left out, with a log line naming
    // the file, the line and the attribute; a sprite file outside "/Sprites/"
    // is refused the same way. Returns false (logged) when the root is not
    // "InteractiveObject" or has no "Sprites" element; `out` then holds what
    // was read so far and must not be used.
    static bool read(const std::string& path, xmlNodePtr root, ObjectDefinition& out);

    // The definition as a formatted XML document (version "1.0"), children
    // in the order Shapes, Sprites, DefaultProperties (then UVs and
    // VertIndices when there are any). Sprites write every
    // attribute (visible only when mHasVisible).
    std::string write() const;
};

// True when the polygon winds clockwise (negative signed area, y up).
bool isClockwise(const std::vector<Kestovar::Vector2>& polygon);

} // namespace Ondrel
