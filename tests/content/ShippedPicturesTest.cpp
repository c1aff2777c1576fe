// Pictures the screens ask for by name that no layout or atlas lists: the
// result popup's particles, each folder's placeholder and the bonus levels'
// tilt prompt. Each is in the content and decodes to an image with something
// to see; a sprite's frames lie inside its atlas picture.

#include "ContentScan.h"

#include <gtest/gtest.h>

#include <SOIL/SOIL.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <map>
#include <sstream>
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

using Kestovar::Testing::ContentScan::attribute;

std::vector<xmlNodePtr> children(xmlNodePtr node, const char* name)
{
    std::vector<xmlNodePtr> found;
    for (xmlNodePtr child = node->children; child != nullptr; child = child->next)
    {
        if (child->type == XML_ELEMENT_NODE && xmlStrcmp(child->name, BAD_CAST name) == 0)
            found.push_back(child);
    }
    return found;
}

// The sprite has the animation, every frame it names is in its atlas, and the
// atlas's picture holds every frame's rectangle.
void expectSprite(const std::string& file, const std::string& animation)
{
    SCOPED_TRACE(file);
    xmlDocPtr sprite = xmlReadFile((kContent / file.substr(1)).c_str(), nullptr, XML_PARSE_NONET);
    ASSERT_NE(nullptr, sprite) << "missing or not XML";
    std::string atlasFile;
    std::vector<std::string> frames;
    for (xmlNodePtr node : children(xmlDocGetRootElement(sprite), "Animation"))
    {
        if (attribute(node, "name") != animation)
            continue;
        atlasFile = attribute(node, "atlas");
        for (xmlNodePtr frame : children(node, "Frame"))
            frames.push_back(attribute(node, "textureBasePath") + attribute(frame, "name"));
    }
    xmlFreeDoc(sprite);
    ASSERT_FALSE(frames.empty()) << "no animation " << animation;

    xmlDocPtr atlas = xmlReadFile((kContent / atlasFile.substr(1)).c_str(), nullptr, XML_PARSE_NONET);
    ASSERT_NE(nullptr, atlas) << atlasFile;
    xmlNodePtr list = xmlDocGetRootElement(atlas);
    const std::string picture = attribute(list, "file");
    const std::string base = attribute(list, "textureBasePath");
    std::map<std::string, std::vector<int>> rects;
    for (xmlNodePtr image : children(list, "Image"))
    {
        std::istringstream numbers(attribute(image, "rect"));
        std::vector<int> rect(4, -1);
        numbers >> rect[0] >> rect[1] >> rect[2] >> rect[3];
        rects[base + attribute(image, "name")] = rect;
    }
    xmlFreeDoc(atlas);
    expectPicture(kContent / picture.substr(1));
    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char* pixels = SOIL_load_image((kContent / picture.substr(1)).c_str(), &width, &height, &channels, 4);
    SOIL_free_image_data(pixels);
    for (const std::string& frame : frames)
    {
        ASSERT_EQ(1u, rects.count(frame)) << frame << " is not in " << atlasFile;
        const std::vector<int>& r = rects[frame];
        EXPECT_TRUE(r[0] >= 0 && r[1] >= 0 && r[2] > 0 && r[3] > 0 && r[0] + r[2] <= width && r[1] + r[3] <= height)
            << frame;
    }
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

// Bonus levels show it until the player tilts.
TEST(ShippedPictures, TiltPromptSpriteIsWhole)
{
    expectSprite("/Sprites/tilt_prompt.sprite", "IDLE");
}

} // namespace
