// Makes the textures of the main game's world and its decorations: the fluid
// blobs the renderer merges, the heat haze, the background tiles seen behind
// and through the water, the terrain fills, the storyline band, the goal
// rooms, the shower curtain and the seaweed strand, and (WorldEffects.cpp) the
// effect particles. Everything is drawn from
// discs, stripes and seeded value noise (tileable where the texture repeats),
// so the same files come out on every run.
//
//   worldgen --out content/Textures [--zorrit-out content/Zorrit/Textures]
//   worldgen --zorrit-large build/content/Zorrit/Textures
//
// With --zorrit-out it also paints the sibling game's fluid bubbles there,
// the colour and alpha blobs its three fluids share, and its world's own
// textures (outlines, the phone's terrain fills and backdrops, orb pieces,
// wind ribbon) and the play screen's end cap. With --zorrit-large (alone) it
// paints only the sibling world's pictures for the high-resolution screens,
// too large for the repository: the build makes them in its content folder.
//
// PNG files keep straight alpha (the texture settings premultiply them on
// load); the tiles are JPEG.

#include "JpegWriter.h"
#include "PngWriter.h"
#include "WorldEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{

struct Rgba
{
    float r, g, b, a;
};

Rgba mix(const Rgba& a, const Rgba& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

float smoothstep(float e0, float e1, float x)
{
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Value noise on a lattice of `period` cells that wraps, so a texture of
// whole periods tiles; `seed` picks the lattice values.
float latticeValue(int x, int y, int period, uint32_t seed)
{
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return float(h & 0xFFFFu) / 65535.0f;
}

float valueNoise(float x, float y, int period, uint32_t seed)
{
    const int x0 = int(std::floor(x));
    const int y0 = int(std::floor(y));
    const float tx = smoothstep(0.0f, 1.0f, x - float(x0));
    const float ty = smoothstep(0.0f, 1.0f, y - float(y0));
    const float a = latticeValue(x0, y0, period, seed);
    const float b = latticeValue(x0 + 1, y0, period, seed);
    const float c = latticeValue(x0, y0 + 1, period, seed);
    const float d = latticeValue(x0 + 1, y0 + 1, period, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Octaves of value noise over a square texture of `side` pixels, tileable;
// 0 to 1.
float fractal(float px, float py, int side, int baseCells, uint32_t seed, int octaves = 4)
{
    float sum = 0.0f;
    float weight = 0.5f;
    float total = 0.0f;
    int cells = baseCells;
    for (int o = 0; o < octaves; ++o)
    {
        sum += weight * valueNoise(px * float(cells) / float(side), py * float(cells) / float(side), cells, seed + o);
        total += weight;
        weight *= 0.5f;
        cells *= 2;
    }
    return sum / total;
}

struct Image
{
    int width;
    int height;
    std::function<Rgba(float x, float y)> pixel; // (x, y) in pixels, y from the top
    bool jpeg = false;
};

std::vector<uint8_t> render(const Image& image, int channels)
{
    std::vector<uint8_t> out(size_t(image.width) * size_t(image.height) * size_t(channels));
    for (int y = 0; y < image.height; ++y)
    {
        for (int x = 0; x < image.width; ++x)
        {
            const Rgba c = image.pixel(float(x) + 0.5f, float(y) + 0.5f);
            const float values[4] = {c.r, c.g, c.b, c.a};
            for (int k = 0; k < channels; ++k)
            {
                out[(size_t(y) * size_t(image.width) + size_t(x)) * size_t(channels) + size_t(k)] =
                    uint8_t(std::lround(std::clamp(values[k], 0.0f, 1.0f) * 255.0f));
            }
        }
    }
    return out;
}

// A round blob of white: alpha (1 - r^2)^power inside the unit circle.
Image blob(int side, float power, float edge = 1.0f)
{
    return {side, side, [=](float x, float y) {
                const float dx = (x - side / 2.0f) / (side / 2.0f);
                const float dy = (y - side / 2.0f) / (side / 2.0f);
                const float r2 = (dx * dx + dy * dy) / (edge * edge);
                const float a = r2 < 1.0f ? std::pow(1.0f - r2, power) : 0.0f;
                return Rgba{1.0f, 1.0f, 1.0f, a};
            }};
}

// A blob whose colour and alpha are broken up by noise (murk, ooze, steam).
Image mottledBlob(int side, float power, float grey, float depth, uint32_t seed)
{
    const Image base = blob(side, power);
    return {side, side, [=](float x, float y) {
                const Rgba c = base.pixel(x, y);
                const float n = fractal(x, y, side, 4, seed);
                const float shade = grey + (1.0f - grey) * n;
                return Rgba{shade, shade, shade, c.a * (1.0f - depth + depth * n)};
            }};
}

// A tileable rocky surface between two colours.
Image surface(int side, const Rgba& dark, const Rgba& light, int cells, uint32_t seed, float speckle)
{
    return {side, side,
            [=](float x, float y) {
                const float n = fractal(x, y, side, cells, seed);
                const float fine = latticeValue(int(x), int(y), side, seed + 99);
                return mix(dark, light, std::clamp(n + speckle * (fine - 0.5f), 0.0f, 1.0f));
            },
            true};
}

// The storyline band: a dark sky strip with stars.
Image starBand()
{
    const int w = 256;
    const int h = 64;
    return {w, h,
            [=](float x, float y) {
                const Rgba sky = mix(Rgba{0.10f, 0.05f, 0.20f, 1.0f}, Rgba{0.25f, 0.12f, 0.35f, 1.0f}, y / float(h));
                const float star = latticeValue(int(x) / 2, int(y) / 2, w / 2, 41);
                return star > 0.985f ? Rgba{1.0f, 0.95f, 0.8f, 1.0f} : sky;
            },
            true};
}

// The goal room: a tiled alcove with a tub; the overlay is the tub's front
// rim, drawn over the character.
Image room(const Rgba& wall, const Rgba& tile, bool overlay)
{
    const int side = 128;
    return {side, side, [=](float x, float y) {
                const float cx = x - side / 2.0f;
                const bool inAlcove = std::fabs(cx) < 56.0f && y > 8.0f && y < 124.0f;
                const bool rim = y > 84.0f && y < 124.0f && std::fabs(cx) < 52.0f;
                if (overlay)
                {
                    if (!rim)
                    {
                        return Rgba{0.0f, 0.0f, 0.0f, 0.0f};
                    }
                    const float shade = 1.0f - 0.3f * smoothstep(84.0f, 124.0f, y);
                    return Rgba{0.95f * shade, 0.95f * shade, 0.97f * shade, 1.0f};
                }
                if (!inAlcove)
                {
                    return Rgba{0.0f, 0.0f, 0.0f, 0.0f};
                }
                const bool grout = std::fmod(x, 16.0f) < 1.5f || std::fmod(y, 16.0f) < 1.5f;
                return grout ? wall : tile;
            }};
}

// The cloth: one stripe pair per texture width (the curtain repeats it),
// with soft folds down its length.
Image curtain()
{
    const int w = 32;
    const int h = 128;
    return {w, h, [=](float x, float y) {
                const bool stripe = x < w / 2.0f;
                const Rgba base = stripe ? Rgba{0.93f, 0.95f, 0.97f, 1.0f} : Rgba{0.35f, 0.70f, 0.75f, 1.0f};
                const float fold = 0.9f + 0.1f * std::cos(x / float(w) * 6.2831853f);
                const float hem = y > h - 6.0f ? 0.8f : 1.0f;
                return Rgba{base.r * fold * hem, base.g * fold * hem, base.b * fold * hem, 1.0f};
            }};
}

// The strand: a green ribbon, bottom (base) to top (tip), narrowing to the
// tip, with a darker middle vein.
Image seaweed()
{
    const int w = 32;
    const int h = 128;
    return {w, h, [=](float x, float y) {
                const float along = 1.0f - y / float(h); // 0 at the base, 1 at the tip
                const float halfWidth = (w / 2.0f - 2.0f) * (1.0f - 0.7f * along);
                const float across = std::fabs(x - w / 2.0f);
                const float a = 1.0f - smoothstep(halfWidth - 1.5f, halfWidth, across);
                const float vein = 1.0f - 0.35f * (1.0f - smoothstep(0.0f, 2.5f, across));
                return Rgba{0.20f * vein, (0.55f + 0.2f * along) * vein, 0.25f * vein, a};
            }};
}

// A tuft of algae: a round clump with `lobes` bulges, dark green at the
// rim and lighter towards the middle; `turn` turns the lobes.
Image algaeTuft(int lobes, float turn)
{
    const int side = 32;
    return {side, side, [=](float x, float y) {
                const float cx = x - side / 2.0f;
                const float cy = y - side / 2.0f;
                const float r = std::sqrt(cx * cx + cy * cy);
                const float a = std::atan2(cy, cx);
                const float edge = 11.0f + 3.0f * std::cos(float(lobes) * a + turn);
                const float alpha = 1.0f - smoothstep(edge - 1.5f, edge, r);
                const float light = 1.0f - 0.55f * smoothstep(0.0f, edge, r);
                return Rgba{0.12f * light, (0.35f + 0.35f * light), 0.15f * light, alpha};
            }};
}

// The sibling play screen's end cap: a band of rock drawn past the level's
// top and bottom edges, lit along its level edge (the top row) and fading to
// dark at the far one.
Image endcap()
{
    const int width = 256;
    const int height = 64;
    return {width, height,
            [=](float x, float y) {
                const float n = fractal(x, y, width, 8, 53);
                const float fine = latticeValue(int(x), int(y), width, 152);
                const Rgba rock = mix(Rgba{0.20f, 0.20f, 0.24f, 1}, Rgba{0.48f, 0.49f, 0.54f, 1},
                                      std::clamp(n + 0.12f * (fine - 0.5f), 0.0f, 1.0f));
                const float depth = y / float(height);
                const float lip = y < 4.0f ? 1.35f : 1.0f;
                const float shade = lip * (1.0f - 0.6f * depth);
                return Rgba{rock.r * shade, rock.g * shade, rock.b * shade, 1.0f};
            },
            true};
}

struct Output
{
    const char* name;
    Image image;
};

// Writes the images into the folder, naming each file it writes.
bool writeAll(const std::string& folder, const std::vector<Output>& outputs)
{
    for (const Output& o : outputs)
    {
        const std::string path = folder + "/" + o.name;
        const bool ok = o.image.jpeg
                            ? KestovarTools::writeJpegRgb(path, o.image.width, o.image.height, render(o.image, 3), 92)
                            : KestovarTools::writePngRgba(path, o.image.width, o.image.height, render(o.image, 4));
        if (!ok)
        {
            return false;
        }
        std::printf("%s\n", path.c_str());
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const char* const usage = "usage: worldgen --out DIR [--zorrit-out DIR] | --zorrit-large DIR\n";
    std::string out;
    std::string zorritOut;
    std::string zorritLarge;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc)
        {
            out = argv[++i];
        }
        else if (std::strcmp(argv[i], "--zorrit-out") == 0 && i + 1 < argc)
        {
            zorritOut = argv[++i];
        }
        else if (std::strcmp(argv[i], "--zorrit-large") == 0 && i + 1 < argc)
        {
            zorritLarge = argv[++i];
        }
        else
        {
            std::fprintf(stderr, "%s", usage);
            return 2;
        }
    }
    if (out.empty() == zorritLarge.empty() || (!zorritLarge.empty() && !zorritOut.empty()))
    {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    if (!zorritLarge.empty())
    {
        return paintZorritLargeTextures(zorritLarge) ? 0 : 1;
    }

    const Rgba dirtDark{0.30f, 0.19f, 0.09f, 1.0f};
    const Rgba dirtLight{0.55f, 0.37f, 0.18f, 1.0f};
    const std::vector<Output> outputs = {
        // Fluids: the colour blob of large-memory devices, a smaller one for
        // the others, the alpha blob, the ooze murk and the steam puffs.
        {"water_color.png", blob(64, 1.6f)},
        {"water_color_gpu1.png", blob(32, 1.6f)},
        {"water_alpha.png", blob(32, 1.0f)},
        {"water_color_ooze.png", mottledBlob(64, 1.2f, 0.55f, 0.35f, 7)},
        {"steam_color.png", mottledBlob(64, 2.0f, 0.85f, 0.5f, 11)},
        {"steam_murk.png", mottledBlob(64, 1.4f, 0.7f, 0.6f, 13)},
        {"steam_alpha.png", blob(32, 2.0f)},
        {"coal_haze.png", blob(32, 2.5f)},
        // What is seen behind the terrain, and (brighter) through the water.
        {"bg_tile.jpg", surface(256, {0.06f, 0.08f, 0.13f, 1}, {0.16f, 0.20f, 0.30f, 1}, 4, 21, 0.05f)},
        {"bg_tile_bright.jpg", surface(256, {0.25f, 0.33f, 0.45f, 1}, {0.50f, 0.62f, 0.75f, 1}, 4, 21, 0.05f)},
        {"MD_stars_level_tile.jpg", starBand()},
        // Terrain fills.
        {"dirt.jpg", surface(256, dirtDark, dirtLight, 8, 31, 0.25f)},
        {"rock.jpg", surface(256, {0.30f, 0.31f, 0.35f, 1}, {0.52f, 0.53f, 0.58f, 1}, 6, 37, 0.12f)},
        {"rock_hilight.jpg", surface(256, {0.55f, 0.56f, 0.62f, 1}, {0.80f, 0.81f, 0.86f, 1}, 6, 41, 0.10f)},
        {"rock_shadow.jpg", surface(256, {0.12f, 0.12f, 0.15f, 1}, {0.25f, 0.25f, 0.29f, 1}, 6, 43, 0.10f)},
        // Goal rooms of the two characters.
        {"room.png", room({0.55f, 0.60f, 0.70f, 1}, {0.80f, 0.88f, 0.95f, 1}, false)},
        {"room_overlay.png", room({0.55f, 0.60f, 0.70f, 1}, {0.80f, 0.88f, 0.95f, 1}, true)},
        {"Vexley_Room.png", room({0.55f, 0.45f, 0.65f, 1}, {0.85f, 0.78f, 0.92f, 1}, false)},
        {"Vexley_Room_Overlay.png", room({0.55f, 0.45f, 0.65f, 1}, {0.85f, 0.78f, 0.92f, 1}, true)},
        // Algae tufts drawn over algae cells.
        {"ALGAE_S4_1.png", algaeTuft(5, 0.0f)},
        {"ALGAE_S4_2.png", algaeTuft(6, 0.7f)},
        {"ALGAE_S4_3.png", algaeTuft(7, 1.9f)},
        // Menu decorations.
        {"shower_curtain_01.png", curtain()},
        {"seaweed_strand.png", seaweed()},
    };
    if (!writeAll(out, outputs) || !paintWorldEffects(out))
    {
        return 1;
    }
    if (zorritOut.empty())
    {
        return 0;
    }
    // The sibling's steam, water and ooze all take these two: the colour blob
    // (also their murk) and the alpha blob.
    const std::vector<Output> zorritOutputs = {
        {"water_color.png", blob(64, 1.6f)},
        {"water_alpha.png", blob(32, 1.0f)},
        {"obj_endcap.jpg", endcap()},
    };
    return writeAll(zorritOut, zorritOutputs) && paintZorritBubbles(zorritOut) && paintZorritWorldTextures(zorritOut)
               ? 0
               : 1;
}
