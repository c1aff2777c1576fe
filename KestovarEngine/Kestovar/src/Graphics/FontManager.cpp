#include "Graphics/FontManager.h"

#include "Containers/MemberCallback.h"
#include "Graphics/Textures/TextureManager.h"
#include "Utilities/Logger.h"

namespace Kestovar
{

FontManager* FontManager::getInstancePtr()
{
    static FontManager* instance = new FontManager();
    return instance;
}

BitmapFont* FontManager::getFont(const std::string& name) const
{
    auto it = mFonts.find(name);
    return it == mFonts.end() ? nullptr : it->second;
}

void FontManager::addFont(const std::string& name, const std::string& path)
{
    auto* font = new BitmapFont();
    BitmapFont*& slot = mFonts[name];
    // The replaced font is deleted; a read of it still under way is dropped.
    delete slot;
    slot = font;
    font->load(path, SharedPtr<Callback>(new MemberCallback<FontManager>(this, &FontManager::_fontLoaded)));
}

void FontManager::_fontLoaded(void* fontPointer)
{
    BitmapFont* font = *static_cast<BitmapFont**>(fontPointer);
    if (font->hasLoadFailed())
    {
        Logger::printf("Kestovar", Logger::Error, "font '%s' did not load completely\n", font->getFaceName().c_str());
    }
    // Pages named before a failure still get their textures, so whatever glyphs
    // were read can be drawn.
    for (const std::string& file : font->getPageFiles())
    {
        const std::string path = mTextureFolder + file;
        Logger::printf("Kestovar", Logger::Debug, "BitmapFont texture Filename: [%s]\n", path.c_str());
        font->appendTexture(
            TextureManager::getManager()->getTexture(path, SharedPtr<Callback>(), FileManager::PLATFORM_TAGGED, false));
    }
}

void FontManager::removeAllFonts()
{
    for (auto& entry : mFonts)
    {
        delete entry.second;
    }
    mFonts.clear();
}

} // namespace Kestovar
