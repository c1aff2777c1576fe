// Pictures the screens ask for by name that no layout or atlas lists: the
// result popup's particles and each folder's placeholder. Each is in the
// content and decodes to an image with something to see.

#include <gtest/gtest.h>

#include <SOIL/SOIL.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

const fs::path kContent = fs::path(ONDREL_SOURCE_DIR) / "content";

// The popup loads these by number (PARTICLE_BIG_STEAM_1-3, dust clouds 1-7,
// pebbles A1-3 and B1-3) and by name.
std::vector<std::string> popupParticles()
{
    std::vector<std::string> names;
    for (int n = 1; n <= 3; ++n)
        names.push_back("PARTICLE_BIG_STEAM_" + std::to_string(n));
    for (int n = 1; n <= 7; ++n)
        names.push_back("particles_dust_cloud_" + std::to_string(n));
    for (int n = 1; n <= 3; ++n)
    {
        names.push_back("particles_dust_pebble_A" + std::to_string(n));
        names.push_back("particles_dust_pebble_B" + std::to_string(n));
    }
    for (const char* name :
         {"MD_stage_glow", "MD_stage_sparkle", "magic_star_yellow", "magic_star_green", "magic_puff"})
        names.push_back(name);
    return names;
}

// Decodes the file as the texture loader does and counts its visible pixels.
void expectPicture(const fs::path& path)
{
    SCOPED_TRACE(path.string());
    ASSERT_TRUE(fs::is_regular_file(path)) << "missing";
    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char* pixels = SOIL_load_image(path.c_str(), &width, &height, &channels, SOIL_LOAD_RGBA);
    ASSERT_NE(nullptr, pixels) << "does not decode";
    int visible = 0;
    for (int i = 0; i < width * height; ++i)
        visible += pixels[4 * i + 3] > 16 ? 1 : 0;
    SOIL_free_image_data(pixels);
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    EXPECT_GT(visible, width * height / 20) << "next to nothing to see";
}

TEST(ShippedPictures, ResultPopupParticlesAreThere)
{
    for (const std::string& name : popupParticles())
        expectPicture(kContent / "Textures" / (name + ".png"));
}

// A missing picture shows its folder's placeholder; without one it draws as
// nothing at all.
TEST(ShippedPictures, EachPictureFolderHasItsPlaceholder)
{
    for (const char* folder : {"Textures", "Fonts"})
        expectPicture(kContent / folder / "NO_TEX.png");
}

} // namespace
