// The result popup's particles. They are drawn tinted, so the puffs stay pale
// and let the tint show.

#include "UiImages.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

namespace UiGen
{

using namespace KestovarTools;

namespace
{

Rgba scaled(Rgba colour, float factor)
{
    return Rgba{std::min(1.0f, colour.r * factor), std::min(1.0f, colour.g * factor), std::min(1.0f, colour.b * factor),
                colour.a};
}

// A small rock for the 32 x 32 pebbles: a lumpy dark body with a lit top.
std::vector<Layer> pebble(Rgba body, int variant)
{
    const float tilt = 0.9f * static_cast<float>(variant);
    const float rx = 10.0f + static_cast<float>(variant % 3);
    const float ry = 7.0f + static_cast<float>((variant + 1) % 3);
    return {{ellipse(16, 17, rx, ry), scaled(body, 0.6f)},
            {moved(disc(16, 16, 6.0f + static_cast<float>(variant % 2)), 5.0f * std::cos(tilt), 3.0f * std::sin(tilt)),
             scaled(body, 0.6f)},
            {ellipse(16, 16, rx - 2.0f, ry - 2.0f), body},
            {ellipse(13, 13, rx * 0.45f, ry * 0.35f), scaled(body, 1.3f)}};
}

} // namespace

std::vector<Image> popupParticleImages()
{
    std::vector<Image> images;
    const auto add = [&images](const std::string& name, int size, std::function<std::vector<Layer>()> layers) {
        images.push_back({name, size, size, std::move(layers)});
    };
    // Steam puffs, white; dust clouds in the colours of dry soil.
    for (int n = 1; n <= 3; ++n)
        add("PARTICLE_BIG_STEAM_" + std::to_string(n) + ".png", 64,
            [n] { return puff(64, rgb(250, 252, 255, 170), n - 1); });
    for (int n = 1; n <= 7; ++n)
    {
        const int shade = 10 * (n % 3) - 10;
        add("particles_dust_cloud_" + std::to_string(n) + ".png", 64,
            [n, shade] { return puff(64, rgb(200 + shade, 170 + shade, 130 + shade, 180), n + 2); });
    }
    // Pebbles: darker A, paler B.
    for (int n = 1; n <= 3; ++n)
    {
        add("particles_dust_pebble_A" + std::to_string(n) + ".png", 32,
            [n] { return pebble(rgb(120 - 8 * n, 95 - 6 * n, 70 - 4 * n), n - 1); });
        add("particles_dust_pebble_B" + std::to_string(n) + ".png", 32,
            [n] { return pebble(rgb(165 - 8 * n, 145 - 6 * n, 125 - 4 * n), n + 2); });
    }
    // The mystery stage: a violet glow, a four-pointed sparkle, a puff.
    add("MD_stage_glow.png", 128, [] { return softGlow(64, 64, 64, rgb(220, 180, 255, 220), 10); });
    add("MD_stage_sparkle.png", 64, [] {
        std::vector<Layer> l = softGlow(32, 32, 32, rgb(255, 255, 255, 120), 5);
        l.push_back({triangle(32, 2, 36, 32, 28, 32), rgb(255, 255, 255)});
        l.push_back({triangle(32, 62, 28, 32, 36, 32), rgb(255, 255, 255)});
        l.push_back({triangle(2, 32, 32, 28, 32, 36), rgb(255, 255, 255)});
        l.push_back({triangle(62, 32, 32, 36, 32, 28), rgb(255, 255, 255)});
        l.push_back({disc(32, 32, 5), rgb(255, 255, 255)});
        return l;
    });
    add("magic_puff.png", 64, [] { return puff(64, rgb(235, 215, 255, 180), 10); });
    return images;
}

} // namespace UiGen
