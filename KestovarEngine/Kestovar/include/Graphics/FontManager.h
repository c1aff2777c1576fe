#pragma once

#include "Graphics/BitmapFont.h"

#include <map>
#include <string>

namespace Kestovar
{

// The process-wide registry of bitmap fonts by name ("normal", "outlined"...).
// It owns its fonts and gives each font its page textures, read from
// mTextureFolder through the texture manager.
class FontManager
{
public:
    static FontManager* getInstancePtr();

    // Null for a name that was never added (or after removeAllFonts).
    BitmapFont* getFont(const std::string& name) const;
    // Registers a new font under the name at once (deleting a font registered
    // under it before) and loads it from the file; the font is filled in when
    // the file has been read.
    void addFont(const std::string& name, const std::string& path);
    // Load callback: the argument is the address of a BitmapFont pointer.
    void _fontLoaded(void* fontPointer);
    // Deletes every font; pointers handed out before become invalid.
    void removeAllFonts();

    // Put in front of every page file name; set by the game before adding fonts.
    std::string mTextureFolder;

private:
    FontManager() = default;

    std::map<std::string, BitmapFont*> mFonts;
};

} // namespace Kestovar
