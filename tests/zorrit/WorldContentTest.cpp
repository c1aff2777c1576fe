// The sibling world's own content, as tools/make_zorrit_world.py and
// tools/worldgen make it: every effect picture the world loads by name is
// there and shows something, the algae's and the star seed's curves read and
// have their shapes, the seed's fill is clear at its top edge, and every sound
// group the world plays names a sound that is there.

#include "World/World.h"

#include "Math/Curve.h"

#include <gtest/gtest.h>

#include <SOIL/SOIL.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace
{

const fs::path kContent = fs::path(ZORRIT_SOURCE_DIR) / "content";

fs::path onDisk(const std::string& contentPath)
{
    return kContent / contentPath.substr(1);
}

TEST(WorldContentTest, EveryEffectPictureIsThereAndShowsSomething)
{
    const std::vector<std::string>& names = Zorrit::World::effectTextureNames();
    ASSERT_EQ(names.size(), 79u);
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        const fs::path path = onDisk(name);
        ASSERT_TRUE(fs::is_regular_file(path)) << "missing";
        int width = 0;
        int height = 0;
        int channels = 0;
        unsigned char* pixels = SOIL_load_image(path.c_str(), &width, &height, &channels, SOIL_LOAD_RGBA);
        ASSERT_NE(pixels, nullptr) << "does not decode";
        int visible = 0;
        for (int i = 0; i < width * height; ++i)
        {
            visible += pixels[4 * i + 3] > 16 ? 1 : 0;
        }
        SOIL_free_image_data(pixels);
        EXPECT_GT(visible, 4);
    }
}

std::unique_ptr<Kestovar::Curve> readCurve(const std::string& name)
{
    const fs::path path = onDisk(name);
    xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr)
    {
        return nullptr;
    }
    std::unique_ptr<Kestovar::Curve> curve(Kestovar::Curve::loadFromXml(xmlDocGetRootElement(doc)));
    xmlFreeDoc(doc);
    return curve;
}

TEST(WorldContentTest, TheAlgaeCurvesGrowWithABounceAndSway)
{
    const auto grow = readCurve("/Zorrit/Curves/zero_to_one_with_bounce.xml");
    ASSERT_NE(grow, nullptr);
    // From 0 past 1 and settling on 1, where it stays.
    EXPECT_FLOAT_EQ(grow->evaluate(0.0f), 0.0f);
    float highest = 0.0f;
    for (int i = 0; i <= 100; ++i)
    {
        highest = std::max(highest, grow->evaluate(float(i) / 100.0f));
    }
    EXPECT_GT(highest, 1.05f);
    EXPECT_FLOAT_EQ(grow->evaluate(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(grow->evaluate(3.0f), 1.0f);

    const auto rock = readCurve("/Zorrit/Curves/rocking_curve.xml");
    ASSERT_NE(rock, nullptr);
    rock->setPostLoop(Kestovar::CLT_Cycle);
    // One swing each way over a unit of time, repeated.
    EXPECT_NEAR(rock->evaluate(0.25f), 1.0f, 1e-5f);
    EXPECT_NEAR(rock->evaluate(0.75f), -1.0f, 1e-5f);
    EXPECT_NEAR(rock->evaluate(1.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(rock->evaluate(2.25f), 1.0f, 1e-5f);
}

TEST(WorldContentTest, TheStarSeedsCurvesAndFillTexture)
{
    // The bob repeats a small rise and fall; the pulse swells and settles at
    // the seed's own size.
    const auto bob = readCurve("/Zorrit/Curves/test_curve_1.xml");
    ASSERT_NE(bob, nullptr);
    bob->setPostLoop(Kestovar::CLT_Cycle);
    EXPECT_NEAR(bob->evaluate(0.0f), 0.0f, 1e-5f);
    EXPECT_GT(bob->evaluate(0.25f), 0.05f);
    EXPECT_LT(bob->evaluate(1.75f), -0.05f);
    EXPECT_NEAR(bob->evaluate(0.25f), -bob->evaluate(0.75f), 1e-5f);
    const auto pulse = readCurve("/Zorrit/Curves/StarScaleCurve.xml");
    ASSERT_NE(pulse, nullptr);
    EXPECT_FLOAT_EQ(pulse->evaluate(0.0f), 1.0f);
    EXPECT_GT(pulse->evaluate(0.05f), 1.1f);
    EXPECT_FLOAT_EQ(pulse->evaluate(5.0f), 1.0f);

    // The fill: clear along its top and bottom edges (what a clamped empty
    // level shows), opaque water between.
    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char* pixels = SOIL_load_image(onDisk("/Zorrit/Textures/rarer_water_tile.png").c_str(), &width, &height,
                                            &channels, SOIL_LOAD_RGBA);
    ASSERT_NE(pixels, nullptr);
    const auto alphaOfRow = [&](int y) { return pixels[4 * (width * y) + 3]; };
    EXPECT_EQ(alphaOfRow(0), 0);
    EXPECT_EQ(alphaOfRow(height - 1), 0);
    const unsigned char* middle = pixels + 4 * (width * (height / 2));
    EXPECT_EQ(middle[3], 255);
    EXPECT_GT(middle[2], middle[0]);
    SOIL_free_image_data(pixels);
}

TEST(WorldContentTest, EverySoundGroupTheWorldPlaysIsInTheList)
{
    const fs::path list = kContent / "Zorrit/Audio/sounds.xml";
    xmlDocPtr doc = xmlReadFile(list.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    ASSERT_NE(doc, nullptr);
    // Effect groups (outside the music list): id -> (loop, files).
    std::map<int, std::pair<bool, std::vector<std::string>>> groups;
    for (xmlNodePtr node = xmlDocGetRootElement(doc)->children; node != nullptr; node = node->next)
    {
        if (node->type != XML_ELEMENT_NODE || xmlStrcmp(node->name, BAD_CAST "Group") != 0)
        {
            continue;
        }
        xmlChar* id = xmlGetProp(node, BAD_CAST "id");
        xmlChar* loop = xmlGetProp(node, BAD_CAST "loop");
        auto& group = groups[std::stoi(reinterpret_cast<const char*>(id))];
        group.first = loop != nullptr && xmlStrcmp(loop, BAD_CAST "true") == 0;
        xmlFree(id);
        xmlFree(loop);
        for (xmlNodePtr sound = node->children; sound != nullptr; sound = sound->next)
        {
            if (sound->type == XML_ELEMENT_NODE)
            {
                xmlChar* file = xmlGetProp(sound, BAD_CAST "filename");
                group.second.emplace_back(file != nullptr ? reinterpret_cast<const char*>(file) : "");
                xmlFree(file);
            }
        }
    }
    xmlFreeDoc(doc);
    // The finger's tap and dig loop, and the pools boiling, melting,
    // freezing and condensing; the star seeds (full, full of steam, dead, a
    // drop), the bombs (fuse, blast), the momentary buttons (in, out) and the
    // loop while switches are on; the rays switched on, fired and their beam
    // loops; the fan and vacuum loops.
    const std::map<int, bool> played = {
        {0, false},   {1, true},    {50, false},  {51, false}, {52, false},  {53, false},  {10, false}, {11, false},
        {12, false},  {13, false},  {60, false},  {61, false}, {100, false}, {101, false}, {113, true}, {300, false},
        {301, false}, {310, false}, {311, false}, {320, true}, {321, true},  {250, true},  {260, true}, {261, true}};
    for (const auto& [id, loop] : played)
    {
        SCOPED_TRACE(id);
        auto found = groups.find(id);
        ASSERT_NE(found, groups.end());
        EXPECT_EQ(found->second.first, loop);
        ASSERT_FALSE(found->second.second.empty());
        for (const std::string& file : found->second.second)
        {
            EXPECT_TRUE(fs::is_regular_file(onDisk(file))) << file;
        }
    }
}

} // namespace
