/*
 * Loads a bitmap font from an XML description and answers lookups of glyphs, page textures and
 * kerning. load starts a file read that ends in _xmlFileLoaded, which parses the buffer, lets
 * readDocument fill the tables, sets the result flags and then tells the loaded callback. Lookups
 * decode UTF-8 text step by step through _getGlyphKey and search the shared glyph table.
 * addGlyphKey puts pictures into that same table; if a picture's texture has no size yet, its
 * coordinates are worked out by a later getGlyph call.
 */
#include "Graphics/BitmapFont.h"

#include "Graphics/Textures/Texture.h"
#include "GuardedCallback.h"
#include "IO/ContentReader.h"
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

// The second texcoords pair is the rectangle's width and height, not its far corner.
void logGlyph(const BitmapFont::GlyphInfo& g)
{
    Logger::printf(kEngineChannel, Logger::Debug,
                   " -> Glyph added: [%d]  size:[%f x %f]  texcoords:[%f,%f] -> [%f,%f]  offset:[x: %f, y: %f] "
                   "xadvance:[%f] page:[%d]\n",
                   static_cast<int>(g.id), g.size.x, g.size.y, g.texCoords.position.x, g.texCoords.position.y,
                   g.texCoords.size.x, g.texCoords.size.y, g.offset.x, g.offset.y, g.xAdvance, g.page);
}

} // namespace

// The flag lives on the heap apart from the font. load passes it to the read callback and the
// destructor clears it, so a read that finishes late can tell that the font is gone.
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
    // The parser has finished with the raw bytes by now, and this function owns them. Setting the
    // pointer to null keeps a later holder of params from freeing them again.
    delete[] params->buffer;
    params->buffer = nullptr;

    Logger::printf(kEngineChannel, Logger::Debug, "\n\nBitmapFont constructor - filename:%s\n",
                   params->actualPath.c_str());
    bool ok = false;
    if (!root)
    {
        Logger::printf(kEngineChannel, Logger::Error, "font file %s could not be read as a font (handler %s)\n",
                       params->path.c_str(), params->handlerName.c_str());
    }
    else
    {
        Logger::printf(kEngineChannel, Logger::Debug, "root element: %s\n", reinterpret_cast<const char*>(root->name));
        ok = readDocument(root, params->actualPath);
    }
    // The nodes that readDocument walks belong to doc, so it may be freed only after that call. It
    // is tested apart from root because a document can exist without a usable root.
    if (doc)
    {
        xmlFreeDoc(doc);
    }
    // The blank glyphs that end a string and break lines are always there,
    // so even a partly read font draws and measures sanely.
    storeBlankGlyphs();
    // Both flags are set before the callback runs, so the callback can already ask the font how
    // loading went.
    mLoaded = ok;
    mLoadFailed = !ok;

    if (mLoadedCallback)
    {
        // The callback may replace mLoadedCallback (or the font's owner may
        // reload it); keep this one alive for the call.
        SharedPtr<Callback> callback = mLoadedCallback;
        // The callback receives the address of a BitmapFont pointer, not the font itself, and has
        // to dereference twice.
        BitmapFont* self = this;
        callback->invoke(&self);
    }
}

// The order of the sections matters: "common" supplies the scales that glyphs and kernings are
// multiplied by, and the page list has to be complete before a glyph's page number can be checked.
// The first bad entry makes the result false, but what was stored up to then stays in the tables.
bool BitmapFont::readDocument(void* rootNode, const std::string& path)
{
    const ContentReader font(path, static_cast<xmlNodePtr>(rootNode));
    const FloatRange positive = FloatRange::above(0.0f);
    const FloatRange notNegative = FloatRange::atLeast(0.0f);
    bool ok = true;

    // "info" and "common": the scan ends at the first "common".
    Logger::printf(kEngineChannel, Logger::Debug, "\n\nBitmapFont constructor - finding texture properties\n");
    float scaleW = 1.0f;
    float scaleH = 1.0f;
    for (xmlNodePtr node = font.element()->children; node && ok; node = node->next)
    {
        if (node->type != XML_ELEMENT_NODE)
        {
            continue;
        }
        Logger::printf(kEngineChannel, Logger::Debug, "node name: %s\n", reinterpret_cast<const char*>(node->name));
        ContentReader in = font.at(node);
        if (ContentReader::isElement(node, "info"))
        {
            ok = in.require("face", mFaceName);
        }
        else if (ContentReader::isElement(node, "common"))
        {
            Logger::printf(kEngineChannel, Logger::Debug, "\n\nBitmapFont constructor - found common\n");
            float drawScale = 1.0f;
            float lineHeight = 0.0f;
            float base = 0.0f;
            in.read("drawScale", drawScale, positive);
            in.require("scaleW", scaleW, positive);
            in.require("scaleH", scaleH, positive);
            in.require("lineHeight", lineHeight);
            in.require("base", base);
            if (!in.ok())
            {
                return false;
            }
            // mDrawScale has to be set first, since the next two lines and the later glyph and
            // kerning sizes use it. A lineHeight of 32 with a drawScale of 0.5 is stored as 16.
            mDrawScale = drawScale;
            mLineHeight = lineHeight * mDrawScale;
            mBase = base * mDrawScale;
            Logger::printf(kEngineChannel, Logger::Debug, "after common\n");
            break;
        }
    }

    Logger::printf(kEngineChannel, Logger::Debug, "looping through sub categories\n");
    font.forEachChild("pages", [&](ContentReader& pages) {
        Logger::printf(kEngineChannel, Logger::Debug, "looping through pages\n");
        pages.forEachChild("page", [&](ContentReader& page) {
            std::string file;
            // A page's number is its position in mPageFiles, so entries are kept in document
            // order. After one failure the remaining pages are passed over, as ok is tested first.
            if (ok && (ok = page.require("file", file)))
            {
                Logger::printf(kEngineChannel, Logger::Debug, "found file name\n");
                mPageFiles.push_back(file);
                Logger::printf(kEngineChannel, Logger::Debug, "after page\n");
            }
        });
    });
    if (!ok)
    {
        return false;
    }

    xmlNodePtr chars = font.element()->children;
    while (chars && !ContentReader::isElement(chars, "chars"))
    {
        chars = chars->next;
    }
    if (chars != nullptr)
    {
        // With two page files the glyphs may name page 0 or 1.
        const IntRange pages = IntRange::between(0, static_cast<int>(mPageFiles.size()) - 1);
        font.at(chars).forEachChild("char", [&](ContentReader& in) {
            int id = 0, page = 0;
            float x = 0, y = 0, width = 0, height = 0, xoffset = 0, yoffset = 0, xadvance = 0;
            // The lambda cannot end the walk over the children, so after a failure it returns at
            // once for those that remain.
            if (!ok)
            {
                return;
            }
            in.require("id", id, IntRange::atLeast(0));
            in.require("x", x);
            in.require("y", y);
            in.require("width", width, notNegative);
            in.require("height", height, notNegative);
            in.require("xoffset", xoffset);
            in.require("yoffset", yoffset);
            in.require("xadvance", xadvance);
            if (in.require("page", page) && !pages.contains(page))
            {
                in.refuse("page", "names no page of the font");
            }
            if (!(ok = in.ok()))
            {
                return;
            }
            GlyphInfo glyph;
            glyph.id = static_cast<uint32_t>(id);
            // Texture coordinates are fractions of the sheet and take no draw scale: x 64 on a
            // sheet 256 wide gives 0.25, and width 32 gives 0.125. Size, offset and advance are in
            // drawing units and do take it.
            glyph.texCoords = Rect(x / scaleW, y / scaleH, width / scaleW, height / scaleH);
            glyph.size = Vector2(width, height) * mDrawScale;
            glyph.offset = Vector2(xoffset, yoffset) * mDrawScale;
            glyph.xAdvance = xadvance * mDrawScale;
            glyph.page = page;
            // If an id appears twice, the later entry replaces the earlier one.
            mGlyphs[glyph.id] = glyph;
            logGlyph(glyph);
        });
    }
    if (!ok)
    {
        return false;
    }

    storeBlankGlyphs();

    font.forEachChild("kernings", [&](ContentReader& kernings) {
        kernings.forEachChild("kerning", [&](ContentReader& in) {
            int first = 0, second = 0, amount = 0;
            if (!ok ||
                !(ok = in.require("first", first) && in.require("second", second) && in.require("amount", amount)))
            {
                return;
            }
            mKernings[kerningKey(static_cast<uint32_t>(first), static_cast<uint32_t>(second))] =
                static_cast<float>(amount) * mDrawScale;
            Logger::printf(kEngineChannel, Logger::Debug, "got kerning first(%d) second(%d) amt(%d) key(%d_%d)\n",
                           first, second, amount, first, second);
        });
    });
    return ok;
}

// Overwrites whatever the font file defined for the end of text (0), line feed, carriage return
// and the Unicode line separator (8232). Running it twice does no harm, which matters because a
// successful load calls it from both readDocument and _xmlFileLoaded.
void BitmapFont::storeBlankGlyphs()
{
    for (uint32_t code : {0u, 10u, 13u, 8232u})
    {
        GlyphInfo blank;
        blank.id = code;
        mGlyphs[code] = blank;
    }
}

// Leaves index on the last byte of the character, so a caller's ++index reaches the next one: a
// two-byte character at 0 moves index to 1. A result of 0 means the end of the text.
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
        // If three bytes are announced at index 4 of a text of 6 bytes, 4 + 3 exceeds 6, and
        // reading on would run past the end.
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

// Goes through the picture glyphs that were added before their texture had a size. An entry is
// dropped if its glyph or texture no longer exists, kept for the next call if the size is still
// unknown, and otherwise turned into coordinates and removed. The loop header has no increment
// because erase already returns the next entry.
void BitmapFont::settleImageGlyphs() const
{
    for (auto it = mUnsizedImageGlyphs.begin(); it != mUnsizedImageGlyphs.end();)
    {
        auto glyph = mGlyphs.find(it->first);
        const SharedPtr<Texture> texture =
            glyph == mGlyphs.end() ? SharedPtr<Texture>() : getTexture(glyph->second.page);
        if (!texture)
        {
            it = mUnsizedImageGlyphs.erase(it);
            continue;
        }
        if (texture->width_ <= 0 || texture->height_ <= 0)
        {
            ++it;
            continue;
        }
        const Vector2 pixels(static_cast<float>(texture->width_), static_cast<float>(texture->height_));
        // The glyph table is the font's own; only the coordinates it could
        // not know when the glyph was added are filled in here.
        const_cast<GlyphInfo&>(glyph->second).texCoords = Rect(it->second.position / pixels, it->second.size / pixels);
        it = mUnsizedImageGlyphs.erase(it);
    }
}

// Falls back in steps: the glyph itself, then '?', then the first glyph in the table, then a
// static blank. The blank is static because a reference to it is returned. Waiting picture glyphs
// are settled first, so the result carries its coordinates as soon as they can be known.
const BitmapFont::GlyphInfo& BitmapFont::getGlyph(std::size_t& index, const std::string& text) const
{
    static const GlyphInfo kBlank;
    if (!mUnsizedImageGlyphs.empty())
    {
        settleImageGlyphs();
    }
    const uint32_t code = _getGlyphKey(index, text);
    if (const GlyphInfo* glyph = findGlyph(code))
    {
        return *glyph;
    }
    Logger::printf(kEngineChannel, Logger::Debug, "Glyph with key: [%d] does not exist!\n", static_cast<int>(code));
    if (const GlyphInfo* question = findGlyph('?'))
    {
        return *question;
    }
    return mGlyphs.empty() ? kBlank : mGlyphs.begin()->second;
}

// A page number outside the list gives an empty pointer; settleImageGlyphs relies on this to drop
// an entry.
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
    // A picture taller than the line is shrunk to fit: height 64 in a line of 32 gives 0.5, which
    // halves size and advance but leaves the offset alone.
    if (size.y > mLineHeight && size.y > 0.0f)
    {
        fit = mLineHeight / size.y;
    }
    GlyphInfo glyph;
    glyph.id = key;
    // Forgets a rectangle still waiting from an earlier call with this key; otherwise
    // settleImageGlyphs would later write the old coordinates over the new glyph.
    mUnsizedImageGlyphs.erase(key);
    if (texture->width_ > 0 && texture->height_ > 0)
    {
        const Vector2 pixels(static_cast<float>(texture->width_), static_cast<float>(texture->height_));
        glyph.texCoords = Rect(pixelRect.position / pixels, pixelRect.size / pixels);
    }
    else
    {
        // The picture is still being read: its coordinates follow once it
        // has its size.
        mUnsizedImageGlyphs[key] = pixelRect;
    }
    glyph.size = size * fit * mDrawScale;
    glyph.offset = offset * mDrawScale;
    glyph.xAdvance = advance * fit * mDrawScale;
    int32_t page = -1;
    // A texture already in the list is reused, compared by pointer. New ones are appended at the
    // end, so the page numbers held by existing glyphs stay valid.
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
