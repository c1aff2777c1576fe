/*
 * Converts object definition XML to and from memory by two separate routes. ObjectDefinition::read
 * walks the root's children, hands shapes and sprites to local helpers that apply the caller's
 * rules, and appends what they accept to one definition; write builds a fresh libxml2 tree from
 * such a definition. The editor route keeps each sprite as raw name and value texts:
 * readSpriteAttributes collects them and writeEditedObjectFile puts them back without applying
 * rules. The routes also print coordinates differently, shortest form in one and six decimals in
 * the other.
 */
#include "GameKit/ObjectDefinition.h"

#include "GameKit/ContentRoots.h"

#include "IO/ContentReader.h"
#include "IO/XML.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace GameKit
{

using Kestovar::ContentReader;
using Kestovar::FloatRange;
using Kestovar::Vector2;

namespace
{

// Shortest text that reads back as the same float.
std::string floatText(float value)
{
    // to_chars ignores the locale, so the decimal separator is a point everywhere. It writes no
    // terminating zero, which is why the string is cut at result.ptr. 0.1f gives "0.1".
    char buffer[32];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string vectorText(const Vector2& v)
{
    return floatText(v.x) + " " + floatText(v.y);
}

void readShapes(ContentReader& shapes, ObjectDefinition& out, const ObjectDefinitionRules& rules)
{
    shapes.forEachChild("Shape", [&](ContentReader& shape) {
        std::vector<Vector2> polygon;
        shape.forEachChild("Point", [&](ContentReader& point) {
            Vector2 position;
            // Dropping a point under strict rules closes the outline across the gap: with the
            // second of four points unusable, a triangle remains.
            if (!rules.mStrictAttributes)
            {
                // A coordinate that is missing or does not parse stays 0.
                point.read("pos", position);
                polygon.push_back(position);
            }
            else if (point.require("pos", position))
            {
                polygon.push_back(position);
            }
        });
        // A shape is appended even when none of its points was accepted, so shapes keep their
        // positions from the file, and users of mShapes must expect an empty polygon.
        out.mShapes.push_back(polygon);
    });
}

void readSprites(ContentReader& sprites, ObjectDefinition& out, const ObjectDefinitionRules& rules)
{
    sprites.forEachChild("Sprite", [&](ContentReader& element) {
        ObjectSpriteDefinition sprite = ObjectSpriteDefinition::defaults();
        // Set before the attributes are read, so under the sibling game's rules a sprite without
        // "gridSize" ends with a zero size, not the struct's (1, 1).
        sprite.mGridSize = rules.mDefaultGridSize;
        bool usable = true;
        if (rules.mStrictAttributes)
        {
            usable = element.require("filename", sprite.mFileName);
            // require stands left of && so that it runs even after an earlier attribute failed;
            // swapped, the first failure would keep the later attributes from being looked at.
            usable = element.require("pos", sprite.mPosition) && usable;
            usable = element.require("angle", sprite.mAngleDegrees) && usable;
            usable = element.require("gridSize", sprite.mGridSize) && usable;
        }
        else
        {
            element.read("filename", sprite.mFileName);
            element.read("pos", sprite.mPosition);
            element.read("angle", sprite.mAngleDegrees);
            element.read("gridSize", sprite.mGridSize);
        }
        // Checked only while the sprite is still usable, so one already dropped for a missing
        // attribute is not refused a second time for its path.
        if (usable && !ContentRoots::isInRoots(sprite.mFileName, {rules.mSpriteRoot}))
        {
            element.refuse("filename", std::string("is not a sprite file inside \"") + rules.mSpriteRoot + "\"");
            usable = false;
        }
        // From here on the attributes are optional under either set of rules: failing to read one
        // leaves usable alone and the default in place.
        element.read("sizeRefAnim", sprite.mSizeRefAnim);
        sprite.mIsBackground = element.flag("isBackground", false);
        // The result of the read is kept beside the value, so that write can leave "visible" out
        // again for a file that did not give it.
        sprite.mHasVisible = element.read("visible", sprite.mVisible);
        std::string layer;
        // With mReadsDrawLayer off the attribute is not looked at and mDrawLayer stays 0, so a
        // later write leaves it out.
        if (rules.mReadsDrawLayer && element.read("drawLayer", layer))
        {
            sprite.mDrawLayer = drawLayerFromText(layer);
        }
        if (usable)
        {
            out.mSprites.push_back(sprite);
        }
    });
}

} // namespace

bool ObjectDefinition::read(const std::string& path, xmlNodePtr root, ObjectDefinition& out,
                            const ObjectDefinitionRules& rules)
{
    if (root == nullptr || !ContentReader::isElement(root, "InteractiveObject"))
    {
        Kestovar::Logger::printf("ZQJ", Kestovar::Logger::Error,
                                 "%s: not an object definition (root element \"InteractiveObject\" expected)\n",
                                 path.c_str());
        return false;
    }
    ContentReader reader(path, root);
    // The null name lets children of different names through, and the lambda sorts them. Repeated
    // elements add to the same lists; other names are skipped, so mUVs and mVertIndices are not
    // filled here.
    reader.forEachChild(nullptr, [&](ContentReader& child) {
        if (ContentReader::isElement(child.element(), "Shapes"))
        {
            readShapes(child, out, rules);
        }
        else if (ContentReader::isElement(child.element(), "Sprites"))
        {
            // Set by the element's presence, not its content: an empty "Sprites" is enough for
            // mSpritesRequired below.
            out.mHasSprites = true;
            readSprites(child, out, rules);
        }
        else if (ContentReader::isElement(child.element(), "DefaultProperties"))
        {
            Kestovar::XML::parsePropertyList(child.element(), out.mDefaultProperties);
        }
    });
    if (rules.mSpritesRequired && !out.mHasSprites)
    {
        Kestovar::Logger::printf("ZQJ", Kestovar::Logger::Error,
                                 "%s: object definition without a \"Sprites\" element\n", path.c_str());
        return false;
    }
    return true;
}

std::string ObjectDefinition::write() const
{
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    xmlNodePtr root = xmlNewNode(nullptr, BAD_CAST "InteractiveObject");
    // From here the document owns the root and the nodes added below it, so the single xmlFreeDoc
    // at the end releases the whole tree.
    xmlDocSetRootElement(doc, root);

    xmlNodePtr shapes = xmlNewChild(root, nullptr, BAD_CAST "Shapes", nullptr);
    for (const std::vector<Vector2>& polygon : mShapes)
    {
        xmlNodePtr shape = xmlNewChild(shapes, nullptr, BAD_CAST "Shape", nullptr);
        for (const Vector2& point : polygon)
        {
            xmlNodePtr element = xmlNewChild(shape, nullptr, BAD_CAST "Point", nullptr);
            // libxml2 copies the value, so the temporary string only has to live until the end of
            // this statement.
            xmlNewProp(element, BAD_CAST "pos", BAD_CAST vectorText(point).c_str());
        }
    }

    xmlNodePtr sprites = xmlNewChild(root, nullptr, BAD_CAST "Sprites", nullptr);
    for (const ObjectSpriteDefinition& sprite : mSprites)
    {
        xmlNodePtr element = xmlNewChild(sprites, nullptr, BAD_CAST "Sprite", nullptr);
        xmlNewProp(element, BAD_CAST "filename", BAD_CAST sprite.mFileName.c_str());
        xmlNewProp(element, BAD_CAST "pos", BAD_CAST vectorText(sprite.mPosition).c_str());
        xmlNewProp(element, BAD_CAST "angle", BAD_CAST floatText(sprite.mAngleDegrees).c_str());
        xmlNewProp(element, BAD_CAST "gridSize", BAD_CAST vectorText(sprite.mGridSize).c_str());
        xmlNewProp(element, BAD_CAST "sizeRefAnim", BAD_CAST sprite.mSizeRefAnim.c_str());
        xmlNewProp(element, BAD_CAST "isBackground", BAD_CAST(sprite.mIsBackground ? "true" : "false"));
        if (sprite.mHasVisible)
        {
            xmlNewProp(element, BAD_CAST "visible", BAD_CAST(sprite.mVisible ? "true" : "false"));
        }
        // The reverse of drawLayerFromText. Layer 0 writes nothing and reads back as 0.
        if (sprite.mDrawLayer == 1 || sprite.mDrawLayer == 2)
        {
            xmlNewProp(element, BAD_CAST "drawLayer", BAD_CAST(sprite.mDrawLayer == 1 ? "mid" : "front"));
        }
    }

    Kestovar::XML::newPropertyList(root, mDefaultProperties, "DefaultProperties");

    if (!mUVs.empty())
    {
        xmlNodePtr uvs = xmlNewChild(root, nullptr, BAD_CAST "UVs", nullptr);
        for (const Vector2& uv : mUVs)
        {
            xmlNewProp(xmlNewChild(uvs, nullptr, BAD_CAST "UV", nullptr), BAD_CAST "pos",
                       BAD_CAST vectorText(uv).c_str());
        }
    }
    if (!mVertIndices.empty())
    {
        xmlNodePtr verts = xmlNewChild(root, nullptr, BAD_CAST "VertIndices", nullptr);
        for (int index : mVertIndices)
        {
            xmlNewProp(xmlNewChild(verts, nullptr, BAD_CAST "Vert", nullptr), BAD_CAST "index",
                       BAD_CAST std::to_string(index).c_str());
        }
    }

    xmlChar* bytes = nullptr;
    int length = 0;
    // libxml2 allocates the bytes, so they are copied into text before xmlFree releases them;
    // length does not count the terminating zero.
    xmlDocDumpFormatMemory(doc, &bytes, &length, 1);
    std::string text(reinterpret_cast<const char*>(bytes), size_t(length));
    xmlFree(bytes);
    xmlFreeDoc(doc);
    return text;
}

// Keeps texts instead of parsed values, so attributes for which ObjectSpriteDefinition has no
// field survive an edit. Unlike ObjectDefinition::read, it takes its sprites from one "Sprites"
// element only.
std::vector<SpriteAttributes> readSpriteAttributes(const char* bytes, std::size_t length)
{
    std::vector<SpriteAttributes> records;
    if (bytes == nullptr || length == 0)
    {
        return records;
    }
    Kestovar::XMLDocument document(bytes, length, "InteractiveObject");
    if (!document.isLoaded())
    {
        return records;
    }
    xmlNodePtr sprites = Kestovar::XML::getNode(document.getRootNode(), "Sprites");
    for (xmlNodePtr sprite = sprites != nullptr ? sprites->children : nullptr; sprite != nullptr; sprite = sprite->next)
    {
        // Whitespace between elements arrives as text nodes among the children and is passed over
        // here.
        if (!ContentReader::isElement(sprite, "Sprite"))
        {
            continue;
        }
        SpriteAttributes attributes;
        for (xmlAttrPtr attribute = sprite->properties; attribute != nullptr; attribute = attribute->next)
        {
            // An empty attribute can come back as null, from which no std::string may be built, so
            // it is recorded as "". The returned text is an allocation of its own, freed on each
            // turn.
            xmlChar* value = xmlNodeListGetString(sprite->doc, attribute->children, 1);
            attributes.emplace_back(reinterpret_cast<const char*>(attribute->name),
                                    value != nullptr ? reinterpret_cast<const char*>(value) : "");
            xmlFree(value);
        }
        records.push_back(std::move(attributes));
    }
    return records;
}

// Six decimals, whatever the value: 0.1f becomes "0.100000" and 0.0000001f becomes "0.000000".
// Unlike floatText, the result need not read back as the same float.
std::string editedPointText(const Vector2& point)
{
    char buffer[30];
    std::snprintf(buffer, sizeof(buffer), "%f %f", double(point.x), double(point.y));
    return buffer;
}

std::string writeEditedObjectFile(const std::vector<std::vector<Vector2>>& shapes,
                                  const std::vector<SpriteAttributes>& sprites, const Kestovar::PropertyList& defaults)
{
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    xmlNodePtr root = xmlNewNode(nullptr, BAD_CAST "InteractiveObject");
    xmlDocSetRootElement(doc, root);
    xmlNodePtr shapesElement = xmlNewChild(root, nullptr, BAD_CAST "Shapes", nullptr);
    for (const std::vector<Vector2>& shape : shapes)
    {
        xmlNodePtr element = xmlNewChild(shapesElement, nullptr, BAD_CAST "Shape", nullptr);
        for (const Vector2& point : shape)
        {
            xmlNewProp(xmlNewChild(element, nullptr, BAD_CAST "Point", nullptr), BAD_CAST "pos",
                       BAD_CAST editedPointText(point).c_str());
        }
    }
    // ObjectDefinition::write emits "Sprites" even for an empty list; here the element is left out
    // altogether.
    if (!sprites.empty())
    {
        xmlNodePtr spritesElement = xmlNewChild(root, nullptr, BAD_CAST "Sprites", nullptr);
        for (const SpriteAttributes& attributes : sprites)
        {
            xmlNodePtr sprite = xmlNewChild(spritesElement, nullptr, BAD_CAST "Sprite", nullptr);
            for (const auto& [name, value] : attributes)
            {
                xmlNewProp(sprite, BAD_CAST name.c_str(), BAD_CAST value.c_str());
            }
        }
    }
    Kestovar::XML::newPropertyList(root, defaults, "DefaultProperties");
    xmlChar* bytes = nullptr;
    int length = 0;
    xmlDocDumpFormatMemory(doc, &bytes, &length, 1);
    // A dump that yields no memory counts as zero characters, so the caller gets an empty text.
    std::string text(reinterpret_cast<const char*>(bytes), bytes != nullptr ? size_t(length) : 0u);
    xmlFree(bytes);
    xmlFreeDoc(doc);
    return text;
}

// The field initialisers of ObjectDefinitionRules are the main game's rules, so changing one there
// changes what this game accepts. siblingObjectRules sets every field itself and is not affected.
ObjectDefinitionRules mainGameObjectRules()
{
    return ObjectDefinitionRules();
}

ObjectDefinitionRules siblingObjectRules()
{
    ObjectDefinitionRules rules;
    rules.mSpriteRoot = "/Zorrit/Sprites/";
    rules.mSpritesRequired = false;
    rules.mStrictAttributes = false;
    rules.mDefaultGridSize = Vector2::Zero;
    rules.mReadsDrawLayer = true;
    return rules;
}

int drawLayerFromText(const std::string& text)
{
    std::string lower = text;
    // tolower is undefined for negative values other than EOF, so each character is taken as
    // unsigned char first. "Front" gives 2; " mid" with a leading blank matches nothing and gives
    // 0.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (lower == "mid")
    {
        return 1;
    }
    return lower == "front" ? 2 : 0;
}

// Sums the cross products of neighbouring points, the last paired with the first by the modulo;
// only the sign matters, so the sum is not halved. The unit square (0,0), (0,1), (1,1), (1,0)
// gives 0 - 1 - 1 + 0 = -2 and is clockwise. An empty or zero-area polygon sums to 0 and is not.
bool isClockwise(const std::vector<Vector2>& polygon)
{
    float twiceArea = 0.0f;
    for (size_t i = 0; i < polygon.size(); ++i)
    {
        const Vector2& a = polygon[i];
        const Vector2& b = polygon[(i + 1) % polygon.size()];
        twiceArea += a.x * b.y - b.x * a.y;
    }
    return twiceArea < 0.0f;
}

} // namespace GameKit
