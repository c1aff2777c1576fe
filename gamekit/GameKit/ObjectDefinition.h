#pragma once

#include "Utilities/PropertyList.h"
#include "Utilities/Vector2.h"

#include <libxml/tree.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace GameKit
{

// One "Sprite" element of an object definition file.
struct ObjectSpriteDefinition
{
    // Sprite animation file under the game's sprite root.
    std::string mFileName;
    // Position relative to the object, angle in degrees, size in world units.
    Kestovar::Vector2 mPosition;
    float mAngleDegrees = 0.0f;
    Kestovar::Vector2 mGridSize{1.0f, 1.0f};
    // The animation set on a main sprite once it has loaded and used to
    // measure it (main game).
    std::string mSizeRefAnim = "test";
    bool mIsBackground = false;
    // Whether the file says "visible"; otherwise the sprite's own default
    // (visible) stands.
    bool mHasVisible = false;
    bool mVisible = true;
    // Draw layer (sibling game): "mid" 1, "front" 2, anything else 0.
    int mDrawLayer = 0;

    static ObjectSpriteDefinition defaults() { return ObjectSpriteDefinition(); }
};

// How a game reads the one definition format: the two games agree on the
// elements and differ in what they insist on.
struct ObjectDefinitionRules
{
    // The root directory every sprite file must lie below.
    const char* mSpriteRoot = "/Sprites/";
    // A file without a "Sprites" element is refused.
    bool mSpritesRequired = true;
    // A point without a usable "pos", and a sprite without usable "pos",
    // "angle" and "gridSize", is left out; otherwise the missing values stay
    // at their defaults.
    bool mStrictAttributes = true;
    // The size of a sprite that gives no "gridSize".
    Kestovar::Vector2 mDefaultGridSize{1.0f, 1.0f};
    // "drawLayer" is read.
    bool mReadsDrawLayer = false;
};

// The main game's rules, and the sibling game's.
ObjectDefinitionRules mainGameObjectRules();
ObjectDefinitionRules siblingObjectRules();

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
    // Whether the file has a "Sprites" element at all.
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
    // (every one of each, in document order) over the defaults. A value that
    // does not parse is logged with the file, the line and the attribute; a
    // sprite file outside the rules' sprite root is refused and left out.
    // Returns false (logged) when the root is not "InteractiveObject", or has
    // no "Sprites" element where the rules ask for one; `out` then holds what
    // was read so far and must not be used.
    static bool read(const std::string& path, xmlNodePtr root, ObjectDefinition& out,
                     const ObjectDefinitionRules& rules = mainGameObjectRules());

    // The definition as a formatted XML document (version "1.0"), children
    // in the order Shapes, Sprites, DefaultProperties (then UVs and
    // VertIndices when there are any). Sprites write every attribute
    // (visible only when mHasVisible, drawLayer only when not 0).
    std::string write() const;
};

// --- What the object-file editors read and write back ----------------------

// The attributes of one "Sprite" element, names and value texts as the file
// gives them, in file order.
using SpriteAttributes = std::vector<std::pair<std::string, std::string>>;

// The "Sprite" children of the first "Sprites" element below the root
// "InteractiveObject" (depth first), in file order. Nothing for bytes that
// are not such a document.
std::vector<SpriteAttributes> readSpriteAttributes(const char* bytes, std::size_t length);

// A point as an edited object file writes it: "%f %f", at most 29
// characters ("-2.000000 -2.000000").
std::string editedPointText(const Kestovar::Vector2& point);

// An object file as the editors write it back (version "1.0", indented):
// "Shapes" always, one "Shape" per outline in order; "Sprites" only when
// there are sprite records, each written with its attributes as read;
// "DefaultProperties" always, keys in byte-wise order. Nothing else of the
// file that was read survives.
std::string writeEditedObjectFile(const std::vector<std::vector<Kestovar::Vector2>>& shapes,
                                  const std::vector<SpriteAttributes>& sprites, const Kestovar::PropertyList& defaults);

// The draw layer a "drawLayer" text names, compared lower-cased.
int drawLayerFromText(const std::string& text);

// True when the polygon winds clockwise (negative signed area, y up).
bool isClockwise(const std::vector<Kestovar::Vector2>& polygon);

} // namespace GameKit
