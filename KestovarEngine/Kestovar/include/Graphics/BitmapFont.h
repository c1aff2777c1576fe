#pragma once

#include "Containers/Callback.h"
#include "Containers/SharedPtr.h"
#include "Graphics/GraphicsGL.h"
#include "Graphics/Textures/Texture.h"
#include "Utilities/Rect.h"
#include "Utilities/Vector2.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Kestovar
{

// A bitmap font read from an XML font description in the BMFont layout (root
// "font"). Every metric is multiplied by the file's draw scale when read, so
// callers apply only their own text scale. Measures, wraps and fits UTF-8
// text; the sprite batch draws it. Kerning is applied when measuring only.
class BitmapFont
{
public:
    struct GlyphInfo
    {
        uint32_t id = 0;
        Rect texCoords;     // upper-left corner and size, 0-1 texture coordinates
        Vector2 size;       // quad size in drawing units
        Vector2 offset;     // pen to the quad's upper-left corner
        float xAdvance = 0; // pen advance after the glyph
        int32_t page = 0;   // index into the font's textures
    };

    BitmapFont();
    ~BitmapFont();
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;

    // Reads the font file through the file manager. The callback is invoked
    // once the file has been read, with the address of a BitmapFont pointer
    // to this font; also when the read or the file failed, in which case
    // hasLoadFailed() is true (and the font keeps whatever it read before the
    // error).
    void load(const std::string& path, SharedPtr<Callback> loaded);
    void _xmlFileLoaded(void* readParameters);

    bool isLoaded() const { return mLoaded; }
    bool hasLoadFailed() const { return mLoadFailed; }

    // The glyph of the code point that starts at byte `index`, leaving `index`
    // on the sequence's last byte. A code point without a glyph gives '?'
    // (or, without that, the glyph with the smallest key, or a blank glyph 0).
    const GlyphInfo& getGlyph(std::size_t& index, const std::string& text) const;
    // The code point at `index` (0 at or past the end of the text and for a
    // sequence cut short by the end), advancing `index` the same way.
    uint32_t _getGlyphKey(std::size_t& index, const std::string& text) const;

    // Adds or replaces an image glyph: a picture drawn under a code point.
    // The rectangle is in pixels of the texture; size, offset and advance in
    // file units. An image taller than a line is scaled down to fit.
    void addGlyphKey(uint32_t key, const Rect& pixelRect, const Vector2& size, const Vector2& offset, float advance,
                     SharedPtr<Texture> texture);

    // Widest line and the height of all lines, times the scale.
    Vector2 measureString(const std::string& text, float scale) const;
    // The same without the blanks that end the lines (wrapping leaves them
    // there; they draw nothing): the room the text takes on the screen.
    Vector2 measureVisibleString(const std::string& text, float scale) const;
    Vector2 measureCharacter(uint32_t code, float scale) const;
    float _getKern(const GlyphInfo& first, const GlyphInfo& second) const;

    std::string wrapString(const std::string& text, float scale, float width) const;
    // Adds the line breaks it counts to `lines` (start it at 1).
    std::string wrapString(int& lines, const std::string& text, float scale, float width) const;
    std::string _wrapStringAtWord(int& lines, const std::string& text, float scale, float width) const;
    std::string _wrapStringAtChar(int& lines, const std::string& text, float scale, float width) const;

    // The text wrapped to fit the box, shrinking the scale when wrapping alone
    // is not enough; outScale is the scale to draw it at.
    std::string wrapStringInSize(float& outScale, const std::string& text, float scale, const Vector2& box) const;
    std::string _recursiveBinaryMeasure(float& outScale, const std::string& text, float upper, float lower,
                                        const Vector2& box) const;

    const std::string& getFaceName() const { return mFaceName; }
    float getLineHeight() const { return mLineHeight; }
    float getBase() const { return mBase; }
    float getDrawScale() const { return mDrawScale; }
    VertexColorBlendMode getBlendMode() const { return mBlendMode; }
    void setBlendMode(VertexColorBlendMode mode) { mBlendMode = mode; }
    int32_t getWrapMode() const { return mWrapMode; }
    void setWrapMode(int32_t mode) { mWrapMode = mode; }

    const std::vector<std::string>& getPageFiles() const { return mPageFiles; }
    // Null when there is no texture at that index.
    SharedPtr<Texture> getTexture(int32_t page) const;
    const std::vector<SharedPtr<Texture>>& getTextures() const { return mTextures; }
    // Page textures are attached by the font manager, in page order.
    void appendTexture(const SharedPtr<Texture>& texture) { mTextures.push_back(texture); }

    bool hasGlyph(uint32_t code) const { return mGlyphs.count(code) != 0; }
    const std::map<uint32_t, GlyphInfo>& getGlyphs() const { return mGlyphs; }
    // Kerning amount in drawing units, 0 when the pair has none.
    float getKerning(uint32_t first, uint32_t second) const;

private:
    static uint64_t kerningKey(uint32_t first, uint32_t second) { return (uint64_t(first) << 32) | second; }
    const GlyphInfo* findGlyph(uint32_t code) const;
    float measureWidth(const std::string& text, float scale) const { return measureString(text, scale).x; }
    void storeBlankGlyphs();
    bool readDocument(void* rootNode, const std::string& path);

    // Image glyphs whose texture had no size yet when they were added (its
    // file still on its way, as from a folder read on a later frame): their
    // pixel rectangles, turned into texture coordinates once the size is
    // known, before the glyph is drawn.
    void settleImageGlyphs() const;

    std::string mFaceName;
    std::map<uint32_t, GlyphInfo> mGlyphs;
    mutable std::map<uint32_t, Rect> mUnsizedImageGlyphs;
    std::map<uint64_t, float> mKernings;
    std::vector<std::string> mPageFiles;
    std::vector<SharedPtr<Texture>> mTextures;
    float mDrawScale = 1.0f;
    float mLineHeight = 0.0f;
    float mBase = 0.0f;
    int32_t mWrapMode = 1;
    VertexColorBlendMode mBlendMode = VertexColorBlendMultiply;
    SharedPtr<Callback> mLoadedCallback;
    // Cleared when the font dies, so a read that answers later is dropped.
    SharedPtr<bool> mAlive;
    bool mLoaded = false;
    bool mLoadFailed = false;
};

} // namespace Kestovar
