/*
 * Builds one crowded level as a text map, loads it into a textured world and drives it with
 * touches that depend on nothing but the frame number, so each run gets the same input.
 * useContentTextures has to run first, then makeBusyWorld, and after that busyLevelTouches and
 * playFrame once per frame. The touch rows are written to match the rows of the map, so the two
 * have to change together.
 */
#include "support/game/WorldScenes.h"

#include "Progress/GameSettings.h"

#include "Graphics/Textures/TextureManager.h"
#include "IO/FileManager.h"

namespace Kestovar::Testing
{

namespace
{

constexpr int kWidth = 80;
constexpr int kHeight = 120;

// The centre of a cell.
Kestovar::Vector2 at(const Ondrel::World& world, float x, float y)
{
    // Rows count downwards while world y grows upwards, hence the minus sign; the half cell moves
    // from the corner to the centre. With cells of 0.8, cell (2, 3) lies at the origin plus (2.0,
    // -2.8).
    return world.mGrid->mOrigin +
           Kestovar::Vector2((x + 0.5f) * world.mGrid->mCellWidthAbs, -(y + 0.5f) * world.mGrid->mCellHeightAbs);
}

// A stroke of touch `id` from (x0, y) to (x1, y) over frames first..last.
void stroke(Ondrel::World& world, int frame, int id, int first, int last, float x0, float x1, float y)
{
    if (frame < first || frame > last)
    {
        return;
    }
    // Both fractions are divided by span, so last has to be greater than first. For frames 10 to
    // 40 and x from 6 to 74, frame 25 gives t = 0.5 and x = 40, with the previous point at about
    // 37.7.
    const float span = float(last - first);
    const float t = float(frame - first) / span;
    const float tBefore = float(frame - first - 1) / span;
    const Kestovar::Vector2 here = at(world, x0 + (x1 - x0) * t, y);
    if (frame == first)
    {
        world.handleTouchDown(id, here);
    }
    else
    {
        world.handleTouchMoved(id, here, at(world, x0 + (x1 - x0) * tBefore, y));
    }
    if (frame == last)
    {
        world.handleTouchUp(id, here);
    }
}

// A texture of the content folder, through the texture manager's cache.
Kestovar::SharedPtr<Kestovar::Texture> contentTexture(const std::string& path)
{
    return Kestovar::TextureManager::getManager()->getTexture(path, Kestovar::SharedPtr<Kestovar::Callback>(),
                                                              Kestovar::FileManager::PLATFORM_TAGGED, false);
}

} // namespace

std::string busyLevelMap()
{
    // Bands of rows from the top: the fluid (or material) of each band's
    // inside; the two columns on each side and the two rows at the top and
    // the bottom are rock.
    struct Band
    {
        // Exclusive: the first band whose endRow is greater than y wins, so the bands have to stay
        // in ascending order. Row 18 still gets soil from the band ending at 19, and row 19 is the
        // first row of water.
        int endRow;
        char fill;
    };
    constexpr Band kBands[] = {{17, 's'}, {19, '#'}, {34, 'w'}, {36, '#'}, {51, 'm'},
                               {53, '#'}, {68, 'p'}, {70, 'R'}, {85, 'l'}, {kHeight - 2, '#'}};
    std::string map;
    map.reserve(size_t((kWidth + 1) * kHeight));
    for (int y = 0; y < kHeight; ++y)
    {
        for (int x = 0; x < kWidth; ++x)
        {
            char c = 'R';
            if (y >= 2 && y < kHeight - 2 && x >= 2 && x < kWidth - 2)
            {
                for (const Band& band : kBands)
                {
                    if (y < band.endRow)
                    {
                        c = band.fill;
                        break;
                    }
                }
                // Inside the frame only the band of rows 68 and 69 is rock, so this opens columns
                // 36 to 43 there and nowhere else.
                if (c == 'R' && x >= 36 && x < 44)
                {
                    c = '#'; // the window the lava burns through
                }
                else if (y >= 85)
                {
                    // The pockets repeat every 16 columns and 12 rows. Coal fills 3 x 3 cells,
                    // first at columns 4 to 6 of rows 87 to 89; algae fills 4 x 3 cells, first at
                    // columns 10 to 13 of rows 90 to 92.
                    const int px = x % 16;
                    const int py = y % 12;
                    if (px >= 4 && px < 7 && py >= 3 && py < 6)
                    {
                        c = 'C';
                    }
                    else if (px >= 10 && px < 14 && py >= 6 && py < 9)
                    {
                        c = 'A';
                    }
                }
            }
            map += c;
        }
        map += '\n';
    }
    return map;
}

void busyLevelTouches(Ondrel::World& world, int frame)
{
    // Water onto mud, steam onto water, mud onto contaminated water.
    stroke(world, frame, 1, 10, 40, 6.0f, 74.0f, 35.0f);
    stroke(world, frame, 2, 60, 90, 74.0f, 6.0f, 18.0f);
    stroke(world, frame, 3, 120, 150, 6.0f, 74.0f, 52.0f);
    // Taps in the soil below the lava.
    if (frame >= 160 && frame % 20 == 0)
    {
        // The remainders keep taps within columns 8 to 71 and rows 95 to 114, inside the rock
        // frame. Frame 160 taps column 8 + 1120 % 64 = 40 and row 95 + 8 = 103.
        const Kestovar::Vector2 tap = at(world, float(8 + (frame * 7) % 64), float(95 + (frame / 20) % 20));
        world.handleTouchDown(4, tap);
        world.handleTouchUp(4, tap);
    }
}

void playFrame(Ondrel::World& world)
{
    world.preUpdate(Ondrel::OndrelConstants::PhysicsUpdateRate);
    world.update(Ondrel::OndrelConstants::PhysicsUpdateRate);
    world.postUpdate(Ondrel::OndrelConstants::PhysicsUpdateRate);
}

void useContentTextures()
{
    // The default handler outlives a single test, so the folder is added once per process; the
    // settings and fluid textures are loaded again on each call.
    static bool added = false;
    if (!added)
    {
        Kestovar::FileManager::getInstancePtr()->mDefaultHandler->addBasePath(KESTOVAR_CONTENT_DIR, 90);
        added = true;
    }
    Kestovar::TextureManager::getManager()->loadTextureSettings("/Data/textureSettings.xml");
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

} // namespace Kestovar::Testing
