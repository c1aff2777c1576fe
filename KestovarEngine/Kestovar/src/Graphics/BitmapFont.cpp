#include "Graphics/BitmapFont.h"

#include "Graphics/Textures/Texture.h"
#include "GuardedCallback.h"
#include "IO/FileManager.h"
#include "IO/XML.h"
#include "Text/UTF8Helper.h"
#include "Utilities/Assert.h"
#include "Utilities/Logger.h"
#include "Utilities/PropertyList.h"

#include <libxml/tree.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Kestovar
{

namespace
{

const char* const kChannel = "Kestovar";

bool isNamed(xmlNodePtr node, const char* name)
{
    return node && node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// Reads the named attributes of one element, reporting the first that is
// missing or unreadable as a content error of the file.
class AttributeReader
{
public:
    AttributeReader(xmlNodePtr node, const std::string& path) : mNode(node), mPath(path) {}

    bool text(const char* name, std::string& out)
    {
        if (XML::getAttributeText(mNode, name, out))
        {
            return true;
        }
        return fail(name, "is missing");
    }

    bool number(const char* name, float& out)
    {
        std::string value;
        if (!text(name, value))
        {
            return false;
        }
        float parsed = 0.0f;
        if (std::sscanf(value.c_str(), "%f", &parsed) != 1 || !std::isfinite(parsed))
        {
            return fail(name, "is not a number");
        }
        out = parsed;
        return true;
    }

    bool integer(const char* name, int& out)
    {
        std::string value;
        if (!text(name, value))
        {
            return false;
        }
        if (std::sscanf(value.c_str(), "%d", &out) != 1)
        {
            return fail(name, "is not an integer");
        }
        return true;
    }

    bool fail(const char* name, const char* problem)
    {
        Logger::printf(kChannel, Logger::Error, "font file %s, line %d: attribute \"%s\" of <%s> %s\n", mPath.c_str(),
                       static_cast<int>(xmlGetLineNo(mNode)), name, reinterpret_cast<const char*>(mNode->name),
                       problem);
        return false;
    }

private:
    xmlNodePtr mNode;
    const std::string& mPath;
};

void logGlyph(const BitmapFont::GlyphInfo& g)
{
    Logger::printf(kChannel, Logger::Debug,
                   " -> Glyph added: [%d]  size:[%f x %f]  texcoords:[%f,%f] -> [%f,%f]  offset:[x: %f, y: %f] "
                   "xadvance:[%f] page:[%d]\n",
                   static_cast<int>(g.id), g.size.x, g.size.y, g.texCoords.position.x, g.texCoords.position.y,
                   g.texCoords.size.x, g.texCoords.size.y, g.offset.x, g.offset.y, g.xAdvance, g.page);
}

} // namespace

BitmapFont::BitmapFont() : mAlive(new bool(true)) {}

BitmapFont::~BitmapFont()
{
    *mAlive = false;
}

void BitmapFont::load(const std::string& path, SharedPtr<Callback> loaded)
{
    mLoadedCallback = loaded;
    SharedPtr<Callback> onRead(
        new GuardedMemberCallback<BitmapFont>(this, &BitmapFont::_xmlFileLoaded, mAlive, &freeReadBuffer));
    FileManager::getInstancePtr()->readFile(path, onRead, PropertyList(), FileManager::PLATFORM_TAGGED);
}

void BitmapFont::_xmlFileLoaded(void* readParameters)
{
    auto* params = static_cast<FileManager::ReadFileCallbackParameters*>(readParameters);
    xmlDocPtr doc = nullptr;
    xmlNodePtr root = XML::loadDocMemory(params->buffer, params->length, "font", doc);
    delete[] params->buffer;
    params->buffer = nullptr;

    Logger::printf(kChannel, Logger::Debug, "\n\nBitmapFont constructor - filename:%s\n", params->actualPath.c_str());
    bool ok = false;
    if (!root)
    {
        Logger::printf(kChannel, Logger::Error, "font file %s could not be read as a font (handler %s)\n",
                       params->path.c_str(), params->handlerName.c_str());
    }
    else
    {
        Logger::printf(kChannel, Logger::Debug, "root element: %s\n", reinterpret_cast<const char*>(root->name));
        ok = readDocument(root, params->actualPath);
    }
    if (doc)
    {
        xmlFreeDoc(doc);
    }
    // The blank glyphs that end a string and break lines are always there,
    // so even a partly read font draws and measures sanely.
    storeBlankGlyphs();
    mLoaded = ok;
    mLoadFailed = !ok;

    if (mLoadedCallback)
    {
        // The callback may replace mLoadedCallback (or the font's owner may
        // reload it); keep this one alive for the call.
        SharedPtr<Callback> callback = mLoadedCallback;
        BitmapFont* self = this;
        callback->invoke(&self);
    }
}

bool BitmapFont::readDocument(void* rootNode, const std::string& path)
{
    xmlNodePtr root = static_cast<xmlNodePtr>(rootNode);

    // "info" and "common": the scan ends at the first "common".
    Logger::printf(kChannel, Logger::Debug, "\n\nBitmapFont constructor - finding texture properties\n");
    float scaleW = 1.0f;
    float scaleH = 1.0f;
    for (xmlNodePtr node = root->children; node; node = node->next)
    {
        if (node->type != XML_ELEMENT_NODE)
        {
            continue;
        }
        Logger::printf(kChannel, Logger::Debug, "node name: %s\n", reinterpret_cast<const char*>(node->name));
        AttributeReader read(node, path);
        if (isNamed(node, "info"))
        {
            if (!read.text("face", mFaceName))
            {
                return false;
            }
        }
        else if (isNamed(node, "common"))
        {
            Logger::printf(kChannel, Logger::Debug, "\n\nBitmapFont constructor - found common");
            float drawScale = 1.0f;
            std::string drawScaleText;
            if (XML::getAttributeText(node, "drawScale", drawScaleText) && !read.number("drawScale", drawScale))
            {
                return false;
            }
            float lineHeight = 0.0f;
            float base = 0.0f;
            if (!read.number("scaleW", scaleW) || !read.number("scaleH", scaleH) ||
                !read.number("lineHeight", lineHeight) || !read.number("base", base))
            {
                return false;
            }
            if (!(scaleW > 0.0f) || !(scaleH > 0.0f))
            {
                return read.fail("scaleW", "or \"scaleH\" is not above 0");
            }
            if (!(drawScale > 0.0f))
            {
                return read.fail("drawScale", "is not above 0");
            }
            mDrawScale = drawScale;
            mLineHeight = lineHeight * mDrawScale;
            mBase = base * mDrawScale;
            Logger::printf(kChannel, Logger::Debug, "after common\n");
            break;
        }
    }

    Logger::printf(kChannel, Logger::Debug, "looping through sub categories\n");
    for (xmlNodePtr pages = root->children; pages; pages = pages->next)
    {
        if (!isNamed(pages, "pages"))
        {
            continue;
        }
        Logger::printf(kChannel, Logger::Debug, "looping through pages\n");
        for (xmlNodePtr page = pages->children; page; page = page->next)
        {
            if (!isNamed(page, "page"))
            {
                continue;
            }
            std::string file;
            if (!AttributeReader(page, path).text("file", file))
            {
                return false;
            }
            Logger::printf(kChannel, Logger::Debug, "found file name\n");
            mPageFiles.push_back(file);
            Logger::printf(kChannel, Logger::Debug, "after page\n");
        }
    }

    xmlNodePtr chars = root->children;
    while (chars && !isNamed(chars, "chars"))
    {
        chars = chars->next;
    }
    for (xmlNodePtr node = chars ? chars->children : nullptr; node; node = node->next)
    {
        if (!isNamed(node, "char"))
        {
            continue;
        }
        AttributeReader read(node, path);
        int id = 0, page = 0;
        float x = 0, y = 0, width = 0, height = 0, xoffset = 0, yoffset = 0, xadvance = 0;
        if (!read.integer("id", id) || !read.number("x", x) || !read.number("y", y) || !read.number("width", width) ||
            !read.number("height", height) || !read.number("xoffset", xoffset) || !read.number("yoffset", yoffset) ||
            !read.number("xadvance", xadvance) || !read.integer("page", page))
        {
            return false;
        }
        if (id < 0)
        {
            return read.fail("id", "is negative");
        }
        if (width < 0.0f || height < 0.0f)
        {
            return read.fail("width", "or \"height\" is negative");
        }
        if (page < 0 || static_cast<size_t>(page) >= mPageFiles.size())
        {
            return read.fail("page", "names no page of the font");
        }
        GlyphInfo glyph;
        glyph.id = static_cast<uint32_t>(id);
        glyph.texCoords = Rect(x / scaleW, y / scaleH, width / scaleW, height / scaleH);
        glyph.size = Vector2(width, height) * mDrawScale;
        glyph.offset = Vector2(xoffset, yoffset) * mDrawScale;
        glyph.xAdvance = xadvance * mDrawScale;
        glyph.page = page;
        mGlyphs[glyph.id] = glyph;
        logGlyph(glyph);
    }

    storeBlankGlyphs();

    for (xmlNodePtr kernings = root->children; kernings; kernings = kernings->next)
    {
        if (!isNamed(kernings, "kernings"))
        {
            continue;
        }
        for (xmlNodePtr node = kernings->children; node; node = node->next)
        {
            if (!isNamed(node, "kerning"))
            {
                continue;
            }
            AttributeReader read(node, path);
            int first = 0, second = 0, amount = 0;
            if (!read.integer("first", first) || !read.integer("second", second) || !read.integer("amount", amount))
            {
                return false;
            }
            mKernings[kerningKey(static_cast<uint32_t>(first), static_cast<uint32_t>(second))] =
                static_cast<float>(amount) * mDrawScale;
            Logger::printf(kChannel, Logger::Debug, "got kerning first(%d) second(%d) amt(%d) key(%d_%d)\n", first,
                           second, amount, first, second);
        }
    }
    return true;
}

void BitmapFont::storeBlankGlyphs()
{
    for (uint32_t code : {0u, 10u, 13u, 8232u})
    {
        GlyphInfo blank;
        blank.id = code;
        mGlyphs[code] = blank;
    }
}

uint32_t BitmapFont::_getGlyphKey(std::size_t& index, const std::string& text) const
{
    if (index >= text.size())
    {
        return 0;
    }
    unsigned char bytes[4] = {static_cast<unsigned char>(text[index]), 0, 0, 0};
    const int count = UTF8Helper::getNumCodeBytes(bytes[0]);
    if (count > 1)
    {
        if (index + static_cast<size_t>(count) > text.size())
        {
            // A sequence cut short by the end of the text ends the text.
            index = text.size() - 1;
            return 0;
        }
        for (int k = 1; k < count; ++k)
        {
            bytes[k] = static_cast<unsigned char>(text[++index]);
        }
    }
    return static_cast<uint32_t>(UTF8Helper::decimalForUTF8Bytes(bytes, count > 1 ? count : 1));
}

const BitmapFont::GlyphInfo* BitmapFont::findGlyph(uint32_t code) const
{
    auto it = mGlyphs.find(code);
    return it == mGlyphs.end() ? nullptr : &it->second;
}

const BitmapFont::GlyphInfo& BitmapFont::getGlyph(std::size_t& index, const std::string& text) const
{
    static const GlyphInfo kBlank;
    const uint32_t code = _getGlyphKey(index, text);
    if (const GlyphInfo* glyph = findGlyph(code))
    {
        return *glyph;
    }
    Logger::printf(kChannel, Logger::Debug, "Glyph with key: [%d] does not exist!\n", static_cast<int>(code));
    if (const GlyphInfo* question = findGlyph('?'))
    {
        return *question;
    }
    return mGlyphs.empty() ? kBlank : mGlyphs.begin()->second;
}

SharedPtr<Texture> BitmapFont::getTexture(int32_t page) const
{
    if (page < 0 || static_cast<size_t>(page) >= mTextures.size())
    {
        return SharedPtr<Texture>();
    }
    return mTextures[page];
}

float BitmapFont::getKerning(uint32_t first, uint32_t second) const
{
    auto it = mKernings.find(kerningKey(first, second));
    return it == mKernings.end() ? 0.0f : it->second;
}

float BitmapFont::_getKern(const GlyphInfo& first, const GlyphInfo& second) const
{
    return getKerning(first.id, second.id);
}

void BitmapFont::addGlyphKey(uint32_t key, const Rect& pixelRect, const Vector2& size, const Vector2& offset,
                             float advance, SharedPtr<Texture> texture)
{
    KESTOVAR_ASSERT(texture, "addGlyphKey needs a texture");
    float fit = 1.0f;
    if (size.y > mLineHeight && size.y > 0.0f)
    {
        fit = mLineHeight / size.y;
    }
    GlyphInfo glyph;
    glyph.id = key;
    if (texture->width_ > 0 && texture->height_ > 0)
    {
        const Vector2 pixels(static_cast<float>(texture->width_), static_cast<float>(texture->height_));
        glyph.texCoords = Rect(pixelRect.position / pixels, pixelRect.size / pixels);
    }
    else
    {
        Logger::printf(kChannel, Logger::Error, "image glyph %u: texture %s has no size yet\n", key,
                       texture->getFileName().c_str());
    }
    glyph.size = size * fit * mDrawScale;
    glyph.offset = offset * mDrawScale;
    glyph.xAdvance = advance * fit * mDrawScale;
    int32_t page = -1;
    for (size_t i = 0; i < mTextures.size(); ++i)
    {
        if (mTextures[i].get() == texture.get())
        {
            page = static_cast<int32_t>(i);
            break;
        }
    }
    if (page < 0)
    {
        page = static_cast<int32_t>(mTextures.size());
        mTextures.push_back(texture);
    }
    glyph.page = page;
    mGlyphs[key] = glyph;
    logGlyph(glyph);
}

} // namespace Kestovar
