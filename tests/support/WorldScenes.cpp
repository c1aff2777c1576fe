/*
 * Generates a fixed level of fluids above rocky soil and turns it into a loaded world. The text
 * map is built in code, handed to the caller's level folder, and loaded into a world that already
 * holds its textures. Those are fetched by path through the shared texture manager, so
 * useContentTextures() has to run before makeBusyWorld().
 */
#include "support/WorldScenes.h"

#include "GameSettings.h"

#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"

namespace KestovarTest
{

using Kestovar::SharedPtr;
using Kestovar::Texture;
using Kestovar::TextureManager;

namespace
{

SharedPtr<Texture> contentTexture(const std::string& path)
{
    return TextureManager::getManager()->getTexture(path, SharedPtr<Kestovar::Callback>(),
                                                    Kestovar::FileManager::PLATFORM_TAGGED, false);
}

} // namespace

std::string busyLevelMap()
{
    constexpr int kColumns = 80;
    constexpr int kRows = 120;
    // Fluid bands of 14 rows each, top to bottom, with two empty rows above.
    const char bands[] = {'s', 'w', 'p', 'm', 'l'};
    std::string map;
    for (int y = 0; y < kRows; ++y)
    {
        std::string row(size_t(kColumns), '.');
        // Rows 2 to 71 hold the bands: row 15 gives 13 / 14 = 0, row 16 gives 1, and rows 72 and
        // 73 give 5 and stay empty. The y >= 2 test is needed because -2 / 14 also rounds to 0.
        const int band = (y - 2) / 14;
        if (y >= 2 && band < 5)
        {
            row.assign(size_t(kColumns), bands[band]);
        }
        else if (y >= 74)
        {
            for (int x = 0; x < kColumns; ++x)
            {
                // Soil with rock boulders, lit on top and shaded below, and
                // a dug basin in the middle.
                const int bx = x % 20;
                const int by = (y - 74) % 16;
                char c = '#';
                if (bx >= 6 && bx < 14 && by >= 4 && by < 12)
                {
                    c = by == 4 ? 'H' : (by == 11 ? 'S' : 'R');
                }
                // Comes after the boulder choice so that it cuts through rock too: the boulder in
                // columns 26 to 33 loses columns 30 to 33.
                if (x >= 30 && x < 50 && y < 90)
                {
                    c = '.';
                }
                row[size_t(x)] = c;
            }
        }
        map += row + "\n";
    }
    return map;
}

void useContentTextures()
{
    // The base path is added once per process, while the settings and fluid textures load again on
    // every call.
    static bool added = false;
    if (!added)
    {
        Kestovar::FileManager::getInstancePtr()->mDefaultHandler->addBasePath(KESTOVAR_SOURCE_CONTENT_DIR, 90);
        added = true;
    }
    TextureManager::getManager()->loadTextureSettings("/Data/textureSettings.xml");
    Ondrel::GameSettings::loadFluidTextures();
}

std::unique_ptr<Ondrel::World> makeBusyWorld(LevelFolder& levels)
{
    const std::string path = levels.addLevel("busy", busyLevelMap(), std::string("<Objects/>"));
    std::unique_ptr<Ondrel::World> world = makeWorld(90);
    for (const char* name :
         {"/Textures/dirt.jpg", "/Textures/rock.jpg", "/Textures/rock_hilight.jpg", "/Textures/rock_shadow.jpg"})
    {
        world->mMaterialTextures.push_back(contentTexture(name));
    }
    world->mBackgroundTile = contentTexture("/Textures/bg_tile.jpg");
    world->mBackgroundTileBright = contentTexture("/Textures/bg_tile_bright.jpg");
    if (!loadLevel(*world, path).mSuccess)
    {
        return nullptr;
    }
    return world;
}

} // namespace KestovarTest
